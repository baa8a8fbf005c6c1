// The camera arithmetic of the 3D views and the player: turning, moving and aiming a camera,
// the views' starting cameras, and freeing a camera's keyframes.
#pragma once

#include "records/camera.h"
#include "records/geometry.h"

// Degrees to radians and back as the heading reset computes them.
inline constexpr double kHeadingPi = 3.141596;
inline constexpr double kHeadingRadToDeg = 57.295718481943574;

// The starting direction of a view (its "move-axis kind"); all four use the same perspective
// projection.
enum class ViewKind : int { Front = 0, Top = 1, RightSide = 2, Perspective = 3 };

// The last look-at length set by zoom, wheel or roaming; 2000 after every reset.
extern float g_look_at_length;
// The camera of the 3D view whose tab is active (the eye of back-face tests and picking);
// null while there is none, when the perspective view's camera stands in.
extern Camera* g_active_camera;

// Frees a chain of camera keyframes from `first` on.
void free_camera_keyframe_chain(CameraKeyframe* first);
// Frees a camera's whole keyframe list and empties its head.
void free_camera_keyframes(Camera& camera);
// The same for the perspective view's camera; nothing while there is none.
void clear_camera_keyframes();

// Camera-space point turned by the orientation (no translation).
void camera_to_world(const Camera& camera, const double p[3], double out[3]);
// Applies the angle increments to the orientation (the increment follows the old orientation)
// and recomputes the world eye, target and up. The increments stay: a second update turns again.
void update_camera(Camera& camera);
// Adds the camera-space vector v, turned into world space, to the pivot.
void move_camera_pivot(Camera& camera, const double v[3]);
// The point (OpenGL coordinates) becomes the pivot; the camera-space eye z becomes the distance
// from the current world eye to it; then update_camera with the increments as they are.
void look_at_point(Camera& camera, Point5 p);
// Heading in degrees about y that looks from the world eye towards the world target.
double free_rotate_heading(const Camera& camera);
// Orientation identity, increments (0, heading, 0), update_camera: pitch and roll dropped.
void reset_camera_heading(Camera& camera);

// The starting camera of a view: no keyframes, identity orientation, pivot at the origin,
// target (0, 0, 0) and up (0, 1, 0) in camera space, eye (0, L/2, L) for the perspective view and
// (0, 0, L) for the others, the view's increments, then update_camera.
void reset_view_camera(Camera& camera, ViewKind kind, float look_at_length);

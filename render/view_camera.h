// The 3D views' camera arithmetic, projection and starting cameras, and the view settings read
// from Zelvik.ini. Plain GL + GLU: the views (wxGLCanvas) and the off-screen tests share it.
#pragma once

#include <string>

#include "fileio/view_state.h"
#include "records/geometry.h"
#include "scene/editor_state.h"

// Near and far planes of every 3D view, for drawing and picking alike.
inline constexpr double kViewNearPlane = 20.0;
inline constexpr double kViewFarPlane = 600000.0;

// Degrees to radians and back as the heading reset computes them.
inline constexpr double kHeadingPi = 3.141596;
inline constexpr double kHeadingRadToDeg = 57.295718481943574;

// The starting direction of a view (its "move-axis kind"); all four use the same perspective
// projection.
enum class ViewKind : int { Front = 0, Top = 1, RightSide = 2, Perspective = 3 };

// Settings of the [OPTION] section, read at every view reset.
extern float g_view_angle;          // VIEW_ANGLE, degrees of the vertical field of view
extern double g_visible_distance;   // VISIBLE_DISTANCE
extern int g_full_screen;           // FULL_SCREEN
// The last look-at length set by zoom, wheel or roaming; 2000 after every reset.
extern float g_look_at_length;
// The camera of the 3D view whose tab is active (the eye of back-face tests and picking);
// null while there is none, when the perspective view's camera stands in.
extern Camera* g_active_camera;

// The ranges the options allow; a settings file edited by hand is held to them.
inline constexpr int kTransformSpeedMin = 1, kTransformSpeedMax = 800;
inline constexpr int kViewAngleMin = 10, kViewAngleMax = 120;
inline constexpr int kSoundVolumeMax = 10;
inline constexpr int kVisibleDistanceMin = 10;
inline constexpr int kTextureSizeMin = 128, kTextureSizeMax = 8192;

// Reads TRANSFM_SPEED, MIPMAP, VIEW_ANGLE, TEXTURE_SIZE, BACKGROUND_SOUND, FULL_SCREEN,
// SOUND_VOLUME and VISIBLE_DISTANCE from the settings file at `path`, with their defaults,
// each held to its range.
void read_view_settings(const std::string& path);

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

// Projection of a frame: GL_PROJECTION = perspective(g_view_angle, width / height, near, far)
// times the camera's look-at; the model-view matrix is left alone; the matrix mode stays
// GL_PROJECTION.
void set_view_projection(const Camera& camera, int width, int height);

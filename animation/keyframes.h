// The animation control: recording keys from the current state of objects, walls, limbs and the
// camera, posing the whole scene at a time, and freeing key lists.
//
// Every SceneObject (scene objects, wall meshes, limbs) owns a time-sorted doubly linked list of
// ObjectKeyframe nodes, the camera a list of CameraKeyframe nodes. Times are seconds and are
// compared exactly. Posing rebuilds an object's current geometry from its stored initial shape
// with one matrix, so repeated posing never accumulates error.
#pragma once

#include <cstdint>

#include "animation/realtime_play.h"
#include "records/geometry.h"
#include "scene/limb_posing.h"

struct SceneObject;
struct Character;
struct Camera;

// The one animation clock (seconds). set_animation_time does not write it: callers set it.
extern double g_animation_time;
// The camera the camera-key routines work on; callers point it at the perspective view's camera
// (g_perspective_camera, the main camera) first.
extern Camera* g_current_camera;
// Switches of the keyframe dialog.
extern int g_animated_texture_on;   // recorded into every new key (initially 1)
extern int g_curve_path_on;         // object positions between keys follow a Catmull-Rom curve
extern int g_setting_path;          // the motion path is being recorded: the selected character stays
extern int g_camera_animation_on;   // camera keys are recorded and applied

// t wrapped into [0, L) toward zero (negative times stay negative); L = 0 (or not finite) leaves t.
double wrap_cycle_time(double t, double cycle_length);

// The go-to-time operation: the camera (when camera animation is on and the real-time loop is
// not running), every scene object, every wall object and every character (but the selected
// one while the path is being recorded), then the billboards and the selection centre. Large
// scenes are posed over several threads (animation/pose_workers.h) with the same results.
void set_animation_time(double t);

// Records the object's pose as a key at t; an existing key at exactly t is overwritten and keeps
// its time and attachment table. The first key of a non-limb (limb_flag 0) fixes its initial shape.
void insert_object_keyframe(double t, SceneObject* object, int limb_flag);
// The same for g_current_camera.
void insert_camera_keyframe(double t);
// Set Frame: refuses t < 0 with a message; keys for the camera (when on), the selected objects,
// the selected walls and the selected character.
void insert_keyframes_at_time(double t);
void insert_selected_object_keyframes(double t);
void insert_selected_wall_keyframes(double t);
void insert_character_keyframes(double t);
void insert_character_limb_keyframes(Character* character, double t);

// Sets the object's pose values and colours for t from its keys (no mesh rebuild); clamped to the
// first and last key.
void apply_object_keyframes(SceneObject* object, double t);
// Poses g_current_object at t (cyclic wrap, keys, mesh rebuilt); nothing without keys.
void apply_object_at_time(double t);
void apply_objects_at_time(double t);
void apply_walls_at_time(double t);
void apply_characters_at_time(double t);
void apply_character_at_time(Character* character, double t);
// The recursive limb posing: the root (number, 1-based) from its keys and offset, every other
// limb at its parent's attach point turned by its own orientation.
void apply_limb_tree_at_time(Character* character, int32_t root, double t);
void apply_child_limbs_at_time(Character* character, SceneObject* limb, double t, Point5 joint);
// The camera between its keys; outside its keyed span it stays where it is.
void apply_camera_keyframes(Camera* camera, double t);
// The perspective view's camera, then the billboards.
void apply_camera_at_time(double t);


// Frees every key list of the scene (camera, objects, walls, limbs).
void clear_all_keyframes();
// Clear Frames: the camera (when on), the selected objects, walls and character (0: all).
void clear_selected_keyframes();


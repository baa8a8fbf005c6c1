// Edits of recorded keys as a whole: range deletion, time insertion, reversal of the timing, the
// length of the whole animation (which sets the cycle lengths), and tying objects to a key.
//
// The camera takes part through g_current_camera while g_camera_animation_on is set (the length
// always counts its keys); walls take part in none of these.
#pragma once

#include "records/geometry.h"

struct Camera;
struct ObjectKeyframe;
struct SceneObject;

// The total time about which Reverse Timing mirrors key times.
extern double g_reverse_total_time;

// Keys with start <= time <= end are freed; with g_delete_time the later keys close the gap.
void delete_object_keyframes(SceneObject* object, double start, double end);
void delete_camera_keyframes(double start, double end);
// The camera (when on), the selected objects and the limbs of the selected character, stopping at
// the first limb without keys.
void delete_keyframes_in_range(double start, double end);

// Every key with time >= start moves by span (the list is not re-sorted).
void shift_object_keyframes(SceneObject* object, double start, double span);
void shift_camera_keyframes(double start, double span);
// The camera (when on), the selected objects, the limbs of the selected character (0: all).
void insert_time(double start, double span);

// Key j takes the content of key n - 1 - j and the time T - t(n - 1 - j); links stay.
void reverse_object_keyframe_times(SceneObject* object);
void reverse_keyframe_times(Camera* camera);
void reverse_timing(double total_time);

// The end of the whole animation (objects, the first limb of each character, the camera, sounds
// and narration); sets the cycle lengths of the objects, characters and the camera.
double get_animation_length();
// Steps of the length: walk the list, set the cycle length to each key's time, raise the maximum.
double last_object_key_time(SceneObject* object, double running_max);
double last_character_key_time(struct Character* character, double running_max);

// Tie Selected / Untie Selected at the first key at or after g_animation_time.
void attach_selected_objects();
void detach_selected_objects();
void attach_object_at_keyframe(SceneObject* object, ObjectKeyframe* key);
void detach_object_at_keyframe(SceneObject* object, ObjectKeyframe* key);

/*
 * Deletes, shifts and mirrors recorded keys in place, measures the animation, and enters objects
 * into a key's attachment table. Templates do the list work for object and camera keys alike, and
 * the public functions pick the lists to run them on. Deletion, insertion and reversal leave the
 * cycle lengths as they are; get_animation_length sets them from the keys. Some of the walks also
 * move g_current_camera, g_current_object or g_current_character, so a caller must not count on
 * these staying put.
 */
#include "animation/keyframe_editing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "animation/keyframes.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "records/camera.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_walk.h"
#include "scene/view_settings.h"

double g_reverse_total_time = 0.0;

namespace {

// The range delete of one list of either key kind: unlinks and frees the keys in [start, end].
template <typename Key>
void delete_in_range(Key*& head, double start, double end) {
    Key* k = head;
    while (k) {
        // Read first, because the key may be deleted below.
        Key* next = k->next;
        if (start <= k->time && k->time <= end) {
            if (k->previous) k->previous->next = k->next;
            else head = k->next;
            if (k->next) k->next->previous = k->previous;
            delete k;
        }
        k = next;
    }
    // With start <= end, a remaining key after start lies past end, so closing the gap keeps the
    // order: deleting 2 to 4 moves a key at 5 to 3.
    if (g_delete_time) {
        for (k = head; k; k = k->next)
            if (k->time > start) k->time -= end - start;
    }
}

template <typename Key>
void shift_from(Key* head, double start, double span) {
    // A key exactly at start moves as well: with start 2 and span 1.5 it goes to 3.5. The keys
    // after it move by the same amount, so a span of 0 or more keeps the list in order.
    for (Key* k = head; k; k = k->next)
        if (k->time >= start) k->time += span;
}

template <typename Key>
void reverse_list(Key* head) {
    // Copied first, because writing key j destroys content that key n - 1 - j still needs. If
    // memory runs out here, the list is untouched.
    std::vector<Key> copies;
    try {
        for (Key* k = head; k; k = k->next) copies.push_back(*k);
    } catch (const std::bad_alloc&) {
        message_box_ok("警告：tmp_time内存分配出错.");
        return;
    }
    const size_t n = copies.size();
    size_t j = 0;
    for (Key* k = head; k; k = k->next, ++j) {
        // The assignment below overwrites the links too, so the node's own are saved and put back.
        Key* next = k->next;
        Key* previous = k->previous;
        *k = copies[n - 1 - j];
        k->next = next;
        k->previous = previous;
        // Mirroring the times while swapping the ends keeps them ascending: with a total of 10,
        // keys at 0, 2 and 7 become 3, 8 and 10.
        k->time = g_reverse_total_time - copies[n - 1 - j].time;
    }
}

// The first key at or after t.
ObjectKeyframe* key_at_or_after(SceneObject* object, double t) {
    for (ObjectKeyframe* k = object ? object->keyframes : nullptr; k; k = k->next)
        if (k->time >= t) return k;
    return nullptr;
}

// The key that Tie and Untie work on and the objects entered into it, in the two selections.
template <typename F>
void for_each_tie(F&& f) {
    const ObjectSelection* s = g_object_selection;
    if (!s || s->active == 0 || !s->objects || !g_scene_objects) return;
    auto object = [](int32_t n) -> SceneObject* {
        // Selections hold numbers from 1. One out of range gives null, which attaching and
        // detaching ignore, as they do a null key.
        if (n < 1 || n > g_scene_object_count || n > kMaxSceneObjects) return nullptr;
        return &g_scene_objects[n - 1];
    };
    // With two or more objects the first supplies the key and the others are entered into it.
    if (s->object_count >= 2) {
        ObjectKeyframe* key = key_at_or_after(object(s->objects[0]), g_animation_time);
        for (int32_t i = 1; i < s->object_count; ++i) f(object(s->objects[i]), key);
    }
    const CharacterSelection* cs = g_character_selection;
    // With a limb selected, its key takes all the selected objects, the first included. Both
    // blocks can run in one call.
    if (s->object_count >= 1 && cs && cs->limb > 0) {
        ObjectKeyframe* key = key_at_or_after(character_limb(character_at(cs->character), cs->limb), g_animation_time);
        for (int32_t i = 0; i < s->object_count; ++i) f(object(s->objects[i]), key);
    }
}

}  // namespace

void delete_object_keyframes(SceneObject* object, double start, double end) {
    if (object) delete_in_range(object->keyframes, start, end);
}

void delete_camera_keyframes(double start, double end) {
    if (g_current_camera) delete_in_range(g_current_camera->keyframes, start, end);
}

void delete_keyframes_in_range(double start, double end) {
    if (g_camera_animation_on) delete_camera_keyframes(start, end);
    for_each_selected_object([&](SceneObject* o) { delete_object_keyframes(o, start, end); });
    if (!g_character_selection) return;
    Character* c = character_at(g_character_selection->character);
    if (!c) return;
    g_current_character = c;
    for (int32_t n = 1; SceneObject* limb = character_limb(c, n); ++n) {
        // Tested before this limb's own deletion, so a limb emptied here does not end the walk.
        if (!limb->keyframes) break;
        g_current_object = limb;
        delete_object_keyframes(limb, start, end);
    }
}

void shift_object_keyframes(SceneObject* object, double start, double span) {
    if (object) shift_from(object->keyframes, start, span);
}

void shift_camera_keyframes(double start, double span) {
    if (g_current_camera) shift_from(g_current_camera->keyframes, start, span);
}

void insert_time(double start, double span) {
    if (g_camera_animation_on) shift_camera_keyframes(start, span);
    for_each_selected_object([&](SceneObject* o) { shift_object_keyframes(o, start, span); });
    for_each_selected_character(
        [&](Character* c) { for_each_limb(c, [&](SceneObject* limb) { shift_object_keyframes(limb, start, span); }); });
}

void reverse_object_keyframe_times(SceneObject* object) {
    if (object) reverse_list(object->keyframes);
}

void reverse_keyframe_times(Camera* camera) {
    if (camera) reverse_list(camera->keyframes);
}

void reverse_timing(double total_time) {
    // Must be set before the lists are reversed, since reverse_list reads it.
    g_reverse_total_time = total_time;
    g_current_camera = g_perspective_camera;
    if (g_camera_animation_on) reverse_keyframe_times(g_current_camera);
    for_each_selected_object([](SceneObject* o) { reverse_object_keyframe_times(o); });
    for_each_selected_character(
        [](Character* c) { for_each_limb(c, [](SceneObject* limb) { reverse_object_keyframe_times(limb); }); });
}

double last_object_key_time(SceneObject* object, double running_max) {
    if (!object) return running_max;
    for (const ObjectKeyframe* k = object->keyframes; k; k = k->next) {
        // The last key's time is what remains after the walk; an object without keys keeps its old
        // cycle length.
        object->cycle_length = k->time;
        if (k->time >= running_max) running_max = k->time;
    }
    return running_max;
}

double last_character_key_time(Character* character, double running_max) {
    // The first limb stands for the whole character; keys of the other limbs are not read.
    SceneObject* first = character_limb(character, 1);
    if (!first) return running_max;
    for (const ObjectKeyframe* k = first->keyframes; k; k = k->next) {
        character->cycle_length = k->time;
        if (k->time >= running_max) running_max = k->time;
    }
    return running_max;
}

double get_animation_length() {
    double m = 0.0;
    if (g_scene_objects) {
        const int32_t count = used_objects();
        for (int32_t i = 0; i < count; ++i) {
            g_current_object = &g_scene_objects[i];
            m = last_object_key_time(g_current_object, m);
        }
    }
    double length = m > 0.0 ? m : 0.0;
    for (int32_t n = 1; g_characters && n <= used_characters(); ++n) {
        Character* c = &g_characters[n - 1];
        if (!character_limb(c, 1)) continue;
        g_current_character = c;
        m = last_character_key_time(c, m);
    }
    // The camera walk below overwrites m with its own key times, so the maximum so far must be in
    // length by now. With objects ending at 8 and the camera at 5, the length stays 8.
    if (m > length) length = m;
    g_current_camera = g_perspective_camera;
    if (g_current_camera) {
        for (const CameraKeyframe* k = g_current_camera->keyframes; k; k = k->next) {
            g_current_camera->cycle_length = k->time;
            m = k->time;
        }
    }
    if (m > length) length = m;
    length = std::max(length, get_sound_end());
    length = std::max(length, get_narration_end());
    return length;
}

void attach_object_at_keyframe(SceneObject* object, ObjectKeyframe* key) {
    if (!object || !key) return;
    // The whole table is scanned before a free entry is used: detaching leaves holes, so the
    // object's name may stand after one. With entries A, empty, B, attaching B returns at the
    // third and fills nothing.
    int free_entry = -1;
    for (int i = 0; i < kMaxKeyframeAttachments; ++i) {
        const char* name = key->attached_names[i];
        if (name[0] == '\0') {
            if (free_entry < 0) free_entry = i;
        } else if (std::strcmp(name, object->name) == 0) {
            return;
        }
    }
    if (free_entry < 0) {
        char text[96];
        std::snprintf(text, sizeof text, " 系缚的物体数目已经达到最大：%d!", kMaxKeyframeAttachments);
        message_box_ok(text);
        return;
    }
    // The copy takes the full source field, so the destination must be at least as large; its last
    // byte is then set to zero to end the name.
    static_assert(kKeyframeAttachmentNameSize >= kObjectNameSize);
    std::memcpy(key->attached_names[free_entry], object->name, kObjectNameSize);
    key->attached_names[free_entry][kKeyframeAttachmentNameSize - 1] = '\0';
    // The object's pose at the moment of tying is kept under the same index as its name.
    key->attached_positions[free_entry] = object->position;
    key->attached_orientations[free_entry] = object->orientation;
}

void detach_object_at_keyframe(SceneObject* object, ObjectKeyframe* key) {
    if (!object || !key) return;
    for (int i = 0; i < kMaxKeyframeAttachments; ++i) {
        if (key->attached_names[i][0] != '\0' && std::strcmp(key->attached_names[i], object->name) == 0) {
            // Clearing the first byte frees the entry; the old position and orientation stay until
            // the entry is filled again. Attaching enters a name at most once, so the search can
            // stop here.
            key->attached_names[i][0] = '\0';
            return;
        }
    }
}

void attach_selected_objects() { for_each_tie([](SceneObject* o, ObjectKeyframe* k) { attach_object_at_keyframe(o, k); }); }

void detach_selected_objects() { for_each_tie([](SceneObject* o, ObjectKeyframe* k) { detach_object_at_keyframe(o, k); }); }

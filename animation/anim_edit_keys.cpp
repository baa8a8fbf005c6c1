/*
 * Retimes the picked keys of an item live while a drag runs, and shifts the sound and narration
 * tracks once when it ends. The first step copies the item's keys into g_drag.base; later steps
 * compute times and poses from that copy, so repeated steps do not add up. A new selection,
 * dropped picks, or a step for another item or of the other kind ends the running drag first. The
 * picks are places in the list, not pointers, so they mean something only while that list keeps
 * its keys.
 */
#include "animation/anim_edit_keys.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animation/key_pose.h"
#include "animation/keyframes.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "scene/scene_object.h"

AnimEditKeyParts g_anim_edit_parts;

namespace {

// Kept ascending and without duplicates: the lookup is a binary search, and front() and back()
// stand for the earliest and latest picked key.
std::vector<int> g_picked;

enum class DragKind { kMove, kScale };

struct Drag {
    bool active = false;
    SceneObject* item = nullptr;
    DragKind kind = DragKind::kMove;
    // The item's keys as the drag found them, linked among themselves, and a record to pose
    // over them (what the track gave at a time before the drag).
    std::vector<ObjectKeyframe> base;
    std::unique_ptr<SceneObject> probe;
    double anchor = 0, spanFrom = 0, spanTo = 0;
    bool changed = false;
    double accepted = 0;  // the last accepted offset or factor
};
Drag g_drag;

double round_hundredths(double t) { return std::floor(t * 100.0 + 0.5) / 100.0; }

// A move adds the offset; a scale stretches the distance from the anchor. With anchor 2 and factor
// 1.5, a key at 4 goes to 2 + 2 * 1.5 = 5, while a key at 2 stays.
double map_time(DragKind kind, double anchor, double amount, double t) {
    return round_hundredths(kind == DragKind::kMove ? t + amount : anchor + (t - anchor) * amount);
}

int key_count(const SceneObject* item) {
    int n = 0;
    for (const ObjectKeyframe* k = item ? item->keyframes : nullptr; k; k = k->next) ++n;
    return n;
}

bool begin_drag(SceneObject* item, DragKind kind) {
    // A key added or removed since the last step calls for a fresh copy, because places in base
    // and in the live list must match.
    if (g_drag.active && g_drag.item == item && g_drag.kind == kind &&
        static_cast<int>(g_drag.base.size()) == key_count(item))
        return true;
    end_anim_edit_drag();
    const int count = key_count(item);
    // The picks may come from an item with more keys, so the largest place is checked before it
    // indexes base.
    if (!item || g_picked.empty() || g_picked.back() >= count) return false;
    g_drag.item = item;
    g_drag.kind = kind;
    g_drag.base.clear();
    g_drag.base.reserve(static_cast<size_t>(count));
    for (const ObjectKeyframe* k = item->keyframes; k; k = k->next) g_drag.base.push_back(*k);
    // The copied links still point into the live list. They are replaced once the vector is full,
    // when its elements no longer change address.
    for (size_t i = 0; i < g_drag.base.size(); ++i) {
        g_drag.base[i].previous = i ? &g_drag.base[i - 1] : nullptr;
        g_drag.base[i].next = i + 1 < g_drag.base.size() ? &g_drag.base[i + 1] : nullptr;
    }
    if (!g_drag.probe) g_drag.probe = std::make_unique<SceneObject>();
    g_drag.anchor = g_drag.spanFrom = g_drag.base[static_cast<size_t>(g_picked.front())].time;
    g_drag.spanTo = g_drag.base[static_cast<size_t>(g_picked.back())].time;
    g_drag.changed = false;
    g_drag.accepted = kind == DragKind::kMove ? 0.0 : 1.0;
    g_drag.active = true;
    return true;
}

bool apply_drag(SceneObject* item, DragKind kind, double amount) {
    if (!begin_drag(item, kind)) return false;
    const std::vector<ObjectKeyframe>& base = g_drag.base;
    std::vector<double> times(base.size());
    for (size_t i = 0; i < base.size(); ++i) times[i] = base[i].time;
    for (int i : g_picked) {
        times[static_cast<size_t>(i)] = map_time(kind, g_drag.anchor, amount, base[static_cast<size_t>(i)].time);
        // The negated test refuses a NaN time too. Nothing of the item has been written yet, so it
        // keeps the last accepted step.
        if (!(times[static_cast<size_t>(i)] >= 0.0)) return false;
    }
    // Keys at 1, 2 and 3 with the middle one moved by 1 would give 3 twice, so the step is
    // refused; so is a factor of 0 or below with two or more picks.
    for (size_t i = 1; i < times.size(); ++i)
        if (!(times[i - 1] < times[i])) return false;

    SceneObject& probe = *g_drag.probe;
    // Posing reads the keys and writes the probe, so the const_cast changes nothing in base. The
    // pointer is reset after the loop, before base can be cleared.
    probe.keyframes = const_cast<ObjectKeyframe*>(base.data());
    size_t i = 0;
    for (ObjectKeyframe* k = item->keyframes; k; k = k->next, ++i) {
        if (!anim_edit_key_selected(static_cast<int>(i))) continue;
        const ObjectKeyframe& from = base[i];
        k->time = times[i];
        // Starts again from the key's own pose, since an earlier step may have left interpolated
        // values here; parts whose box is off are then taken from the probe.
        copy_pose(*k, from);
        if (g_anim_edit_parts.coordinates && g_anim_edit_parts.colour) continue;
        apply_object_keyframes(&probe, k->time);
        if (!g_anim_edit_parts.coordinates) {
            k->aux_point = probe.aux_point;
            k->position = probe.position;
            k->scale = probe.scale;
            k->orientation = probe.orientation;
        }
        if (!g_anim_edit_parts.colour) {
            k->texture_animation_on = probe.texture_animation_on;
            k->visible = probe.visible;
            k->ambient = probe.ambient;
            k->diffuse = probe.diffuse;
            k->specular = probe.specular;
            k->emission = probe.emission;
            k->transparency = probe.transparency;
        }
    }
    probe.keyframes = nullptr;
    g_drag.accepted = amount;
    g_drag.changed = true;
    return true;
}

// The keys of a sorted list whose times lie in the span follow the drag's change; when one would
// fall before 0 s or two keys would meet (a list holds one key per time) the track stays whole.
template <class List, class Key>
bool remap_track(List& list, std::vector<Key> keys) {
    bool moved = false;
    for (Key& k : keys) {
        if (g_drag.spanFrom <= k.time && k.time <= g_drag.spanTo) {
            k.time = map_time(g_drag.kind, g_drag.anchor, g_drag.accepted, k.time);
            moved = true;
        }
    }
    // Past this point there is at least one key, so front() below is valid.
    if (!moved) return false;
    std::vector<double> times;
    for (const Key& k : keys) times.push_back(k.time);
    // Keys outside the span are compared as well. Squeezing about 1 by 0.2 rounds 1.01 to 1.00,
    // where it would meet a key at 1.
    std::sort(times.begin(), times.end());
    if (times.front() < 0.0 || std::adjacent_find(times.begin(), times.end()) != times.end()) return false;
    list.clear();
    for (const Key& k : keys) list.insert(k);
    return true;
}

}  // namespace

const std::vector<int>& anim_edit_selection() { return g_picked; }

bool anim_edit_key_selected(int index) { return std::binary_search(g_picked.begin(), g_picked.end(), index); }

void select_anim_edit_points(const SceneObject* item, double from, double to, bool add) {
    // Otherwise the next step would go on with the anchor and span of the old picks.
    end_anim_edit_drag();
    if (!add) g_picked.clear();
    if (to < from) std::swap(from, to);
    int i = 0;
    for (const ObjectKeyframe* k = item ? item->keyframes : nullptr; k; k = k->next, ++i)
        if (from <= k->time && k->time <= to && !anim_edit_key_selected(i))
            g_picked.insert(std::upper_bound(g_picked.begin(), g_picked.end(), i), i);
}

void free_anim_edit_selection() {
    end_anim_edit_drag();
    g_picked.clear();
}

bool move_anim_edit_points(SceneObject* item, double dt) { return apply_drag(item, DragKind::kMove, dt); }

bool scale_anim_edit_points(SceneObject* item, double factor) {
    return apply_drag(item, DragKind::kScale, factor);
}

void end_anim_edit_drag() {
    if (!g_drag.active) return;
    g_drag.active = false;
    // The span and anchor hold times from before the drag, which is where the sound and narration
    // keys still are.
    if (g_drag.changed && g_anim_edit_parts.sound) {
        if (remap_track(g_sound_keyframes, g_sound_keyframes.keys())) g_sound_keyframes.loadBuffers();
        remap_track(g_narration_keyframes, g_narration_keyframes.keys());
    }
    g_drag.base.clear();
    g_drag.item = nullptr;
}

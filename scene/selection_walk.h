// Walks over what the selections name, making each item the current object or character before
// handing it on, so the commands that work item by item share one bounds-checked walk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/wall.h"

namespace selection_walk_detail {

template <typename F>
void walk_object_list(const ObjectSelection* s, F& f) {
    if (!s || !s->objects || !g_scene_objects) return;
    for (int32_t i = 0; i < s->object_count; ++i) {
        const int32_t n = s->objects[i];
        if (n < 1 || n > g_scene_object_count || n > kMaxSceneObjects) continue;
        g_current_object = &g_scene_objects[n - 1];
        f(g_current_object);
    }
}

}  // namespace selection_walk_detail

// Characters in use, never past the block whatever a reader left in the count.
inline int32_t used_characters() { return std::clamp(g_character_count, 0, static_cast<int32_t>(kMaxCharacters)); }

// Scene objects in use, on the same terms.
inline int32_t used_objects() { return std::clamp(g_scene_object_count, 0, static_cast<int32_t>(kMaxSceneObjects)); }

// Every listed object of an object selection (one marked active), made current in turn.
template <typename F>
void for_each_selected_object(F&& f) {
    const ObjectSelection* s = g_object_selection;
    if (!s || s->active == 0) return;
    selection_walk_detail::walk_object_list(s, f);
}

// Every object the selection lists, whichever kind of selection holds the list.
template <typename F>
void for_each_listed_object(F&& f) {
    selection_walk_detail::walk_object_list(g_object_selection, f);
}

// Every selected wall that exists, its object made current in turn.
template <typename F>
void for_each_selected_wall(F&& f) {
    for (int place : g_walls.selectedWalls) {
        if (place < 0 || static_cast<size_t>(place) >= g_walls.walls.size()) continue;
        g_current_object = &g_walls.walls[static_cast<size_t>(place)].object;
        f(g_current_object);
    }
}

// The selected character, or every character when the selection names 0, each made current.
// Taking 0 as a table index would address the slot before the table; a number past the table
// ends the walk.
template <typename F>
void for_each_selected_character(F&& f) {
    const CharacterSelection* s = g_character_selection;
    if (!s || !g_characters) return;
    const int32_t count = used_characters();
    const int32_t first = s->character == 0 ? 1 : s->character;
    const int32_t last = s->character == 0 ? count : s->character;
    for (int32_t n = first; n <= last; ++n) {
        if (n < 1 || n > count) return;
        g_current_character = &g_characters[n - 1];
        f(g_current_character);
    }
}

// Every limb in use of a character, never past the limb block whatever a reader left in the count,
// each made current in turn.
template <typename F>
void for_each_limb(Character* c, F&& f) {
    if (!c || !c->limbs) return;
    const int32_t count = std::clamp(c->limb_count, 0, static_cast<int32_t>(kMaxLimbs));
    for (int32_t n = 1; n <= count; ++n) {
        g_current_object = &c->limbs[n - 1];
        f(g_current_object);
    }
}

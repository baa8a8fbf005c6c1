/*
 * Manages the character table and the limb blocks that hang from its slots. The table must exist
 * before a slot can be given its block; bounds and freeing then walk only the limbs that
 * used_limbs admits. Table and blocks come from calloc and go back through free, the blocks first
 * because only the slots point to them. Freeing moves both the character and the object cursor,
 * and making a block moves the object cursor.
 */
#include "scene/character.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui_services.h"
#include "scene/drawing_switch.h"

Character* g_characters = nullptr;
int32_t g_character_count = 0;
Character* g_current_character = nullptr;

// The turns run in the order x, y, z, each on the result of the one before, so another order gives
// another point. With only waist_angle_z set, to a quarter turn, the offset (1, 0, 0) becomes (0,
// 1, 0) and is added to the centre. Angles are in radians.
Point5 turn_by_waist_angles(const Character& c, double x0, double y0, double z0) {
    const double a1 = c.waist_angle_x, a2 = c.waist_angle_y, a3 = c.waist_angle_z;
    const double y1 = y0 * std::cos(a1) - z0 * std::sin(a1);
    const double z1 = z0 * std::cos(a1) + y0 * std::sin(a1);
    const double x2 = x0 * std::cos(a2) + z1 * std::sin(a2);
    const double z2 = z1 * std::cos(a2) - x0 * std::sin(a2);
    const double x3 = x2 * std::cos(a3) - y1 * std::sin(a3);
    const double y3 = y1 * std::cos(a3) + x2 * std::sin(a3);
    return Point5{c.centre.x + x3, c.centre.y + y3, c.centre.z + z2, 0.0, 0.0};
}

bool allocate_character_table() {
    if (g_characters) return true;
    g_character_count = 0;
    // calloc: the records are trivial; the readers fill the fields of the slots they take.
    auto* table = static_cast<Character*>(std::calloc(kMaxCharacters, sizeof(Character)));
    if (!table) {
        message_box_ok("没有足够的内存空间来创建新的角色.");
        return false;
    }
    for (int i = 0; i < kMaxCharacters; ++i) {
        table[i].limbs = nullptr;
        table[i].limb_count = 0;
        table[i].visible = 1;
        table[i].name_visible = 0;
        table[i].cyclic = 0;
    }
    // Published only once the slots have their defaults, so the global never points at a
    // half-prepared table.
    g_characters = table;
    return true;
}

// The new pointer simply replaces character->limbs, so a block already held has to be freed first.
// limb_count is left to the caller.
bool allocate_limb_block(Character* character) {
    if (!character) return false;
    // Zero-filled, so every array pointer, count, texture, key list and text starts empty.
    auto* block = static_cast<SceneObject*>(std::calloc(kMaxLimbs, sizeof(SceneObject)));
    if (!block) return false;
    character->limbs = block;
    for (int i = 0; i < kMaxLimbs; ++i) {
        g_current_object = &block[i];
        SceneObject& limb = block[i];
        limb.solid = 1;
        limb.visible = 1;
        limb.back_faces_visible = 1;
        limb.texture1_shown = 1;
        limb.texture2_shown = 1;
        limb.texture_animation_on = 1;
    }
    return true;
}

// Limbs in use, never past the block whatever a reader left in the count.
static int used_limbs(const Character& character) {
    if (!character.limbs) return 0;
    return std::clamp(character.limb_count, 0, kMaxLimbs);
}

void compute_character_bounds(Character* character) {
    if (!character) return;
    const int count = used_limbs(*character);
    if (count == 0) return;
    Point5* e = character->extremes;
    for (int n = 0; n < count; ++n) {
        SceneObject& limb = character->limbs[n];
        compute_object_bounds(&limb);
        const Point5* le = limb.extremes;
        // The first limb seeds all six extremes, discarding what an earlier call left; otherwise
        // the box could only grow.
        if (n == 0) {
            for (int k = 0; k < 6; ++k) e[k] = le[k];
            continue;
        }
        // Only the coordinate on the extreme's own axis is merged. With x minima of -2 and then
        // -5, e[kMinX].x ends at -5.
        if (le[kMinX].x <= e[kMinX].x) e[kMinX].x = le[kMinX].x;
        if (le[kMaxX].x >= e[kMaxX].x) e[kMaxX].x = le[kMaxX].x;
        if (le[kMinY].y <= e[kMinY].y) e[kMinY].y = le[kMinY].y;
        if (le[kMaxY].y >= e[kMaxY].y) e[kMaxY].y = le[kMaxY].y;
        if (le[kMinZ].z <= e[kMinZ].z) e[kMinZ].z = le[kMinZ].z;
        if (le[kMaxZ].z >= e[kMaxZ].z) e[kMaxZ].z = le[kMaxZ].z;
    }
}

void free_character(int number) {
    if (number == 0) {
        for (int n = 1; n <= g_character_count; ++n) free_character(n);
        return;
    }
    if (!g_characters || number < 1 || number > kMaxCharacters) return;
    Character& character = g_characters[number - 1];
    g_current_character = &character;
    if (!character.limbs) {
        character.limb_count = 0;
        return;
    }
    const int count = used_limbs(character);
    for (int n = 0; n < count; ++n) {
        g_current_object = &character.limbs[n];
        free_object_arrays(g_current_object);
        // The limbs own their keys; the block must not take them with it.
        free_object_keyframes(g_current_object);
    }
    // The cursor must not be left on a limb of the freed block.
    if (g_current_object >= character.limbs && g_current_object < character.limbs + kMaxLimbs)
        g_current_object = nullptr;
    std::free(character.limbs);
    character.limbs = nullptr;
    character.limb_count = 0;
}

void free_all_characters() {
    g_drawing_enabled = false;
    if (!g_characters && g_character_count == 0) return;
    // Runs over the whole capacity, not the count: a block in a slot past the count would be lost
    // with the table.
    for (int n = 1; n <= kMaxCharacters; ++n) free_character(n);
    std::free(g_characters);
    g_characters = nullptr;
    g_current_character = nullptr;
    g_character_count = 0;
}

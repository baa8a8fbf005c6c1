// Characters: bodies whose limbs are scene-object records, and the scene's character table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "records/character.h"
#include "scene/scene_object.h"

// One block of kMaxCharacters records; null until the first body or scene with characters is read.
extern Character* g_characters;
// Slots 1 to count are in use (index = number - 1); those with limb_count 0 are empty.
extern int32_t g_character_count;
// Working cursor of the material page, the waist dialog, the body writer, the cloth binding and
// free_character.
extern Character* g_current_character;

// The point at the offset (x, y, z) from the character's centre once the offset is turned as the
// waist ring is: about x by waist_angle_x, then about y, then about z. The waist ring is the
// offsets (cos t * waist_axis_x, waist_height, sin t * waist_axis_z).
Point5 turn_by_waist_angles(const Character& character, double x, double y, double z);

// Creates the table when absent (every slot without limbs, visible, name hidden, not cyclic) and
// sets the count to 0. False, after a message box, when memory runs out. An existing table stays.
bool allocate_character_table();
// Gives the character a new block of kMaxLimbs empty limbs. False when memory runs out or the
// character is null; the caller reports it.
bool allocate_limb_block(Character* character);
// Recomputes every limb's extremes and gathers the character's; nothing without limbs.
void compute_character_bounds(Character* character);
// Frees the limbs of character n (1-based), or of characters 1 to count for 0. The slot keeps its
// name and fields and becomes empty; the count is unchanged.
void free_character(int number);
// Frees every slot and the table and resets the globals. Always turns drawing off and leaves it off.
void free_all_characters();

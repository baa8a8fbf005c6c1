// The limb tree of a character: every limb has one parent and five child slots holding 1-based
// limb numbers of the same character (0 = none); `link_counter` holds the number of used slots
// when a linking operation tests the limit of five.
#pragma once

#include "scene/character.h"

// Rebuilds every limb's parent from the child slots and puts each used slot's attach point at
// that child's centre; a child listed twice ends under the later limb. A slot naming no limb of
// the character is cleared. Nothing for a null character.
void relink_limb_parents(Character* character);

// Links the limbs by their standard names (hip, low-trunk, ..., rfg-5-3, lfg-5-3), compared
// lower-cased; others stay roots. Attach points stay. Nothing for a null character.
void normalize_body_hierarchy(Character* character);

// For every character: makes its names unique, then keeps for each limb only the first slot of
// another limb that lists it; a limb's own slot listing itself is cleared, and a limb listed
// again loses the further slots and its parent.
void check_limb_child_links();

// The scene tree's drop of limb `dragged` on limb `target` (null: on nothing); the last limbs of
// those exact names are used. True when links changed. Messages: links across characters, a
// target with five children.
bool link_limb_as_child(const char* dragged, const char* target);

// 1-based number of the first limb without a parent after the link check; 0 for none or a null
// character. Leaves g_current_object at the last limb examined.
int find_root_limb(Character* character);

// The same linking over the object table (no earlier parent loses its slot when linking).
bool link_object_as_child(const char* child, const char* parent);

// Renames character `number` (1-based) until no other character with limbs has its name, then
// its limbs ("hip" of "Bob" becomes "Bob_hip") until no other limb of any character has theirs.
void make_character_names_unique(int number);

// The commands on the selected objects and the selected character as a whole: reset their
// centres, move them to the origin, store or restore their initial shape, activate them.
//
// The object operations work on the `objects` list of g_object_selection in list order (a
// selection of single vertices is not moved or re-shaped). The character operations work on the
// character g_character_selection names; character 0 stands for every character.
#pragma once

#include <cstdint>

struct Character;
struct SceneObject;

void recentre_selected_objects();
// Character centres follow their root limb (or the selected limb); the pivot follows them.
void recentre_selected_characters();
void move_selected_objects_to_origin();
void move_selected_characters_to_origin();
void store_selected_objects_initial_shape();
void store_selected_character_initial_shape();
void restore_selected_objects_initial_shape();
// Restores every limb and re-poses the character from its root limb down.
void restore_selected_character_initial_shape();
// flag 1 activates, 0 de-activates: cloth simulate flags, object and limb `solid`. A whole
// character (limb 0) has every limb set.
void set_selection_active(int32_t flag);
// The limb and every limb below it get `solid` = flag.
void set_limb_tree_active(Character* character, SceneObject* limb, int32_t flag);

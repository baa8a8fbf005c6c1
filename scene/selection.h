// The selection records: what is picked of the cloth, of the scene objects and of the characters,
// each behind a global pointer that is null while nothing of that kind is selected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "records/geometry.h"

class CObjectTriangleSelection;
class CCharacterTriangleSelection;

// Cloth entries, all numbers 1-based: cloth set, garment, panel, then the particle's grid row and column.
struct ClothVertexRef {
    int32_t cloth_set, garment, panel, row, column;
};
struct ClothPanelRef {
    int32_t cloth_set, garment, panel;
};
struct GarmentRef {
    int32_t cloth_set, garment;
};
// A single vertex of a scene object: object number 1-based, vertex index 0-based.
struct ObjectVertexRef {
    int32_t object, vertex;
};

// One layout serves the cloth and the object selection; a kind leaves the other kind's lists null
// with count 0. Each list is a malloc block of exactly its count of entries, null when empty; the
// functions below build and free them, so every builder keeps to that.
struct SelectionRecord {
    Point5 reference_point;  // centre of scaling and rotation, the selection mark (x, y, z)
    int32_t active;          // 1 in every object selection, 0 in every cloth selection
    ClothVertexRef* cloth_vertices;
    ClothPanelRef* panels;
    GarmentRef* garments;
    int32_t garment_count;
    int32_t panel_count;
    int32_t vertex_count;  // entries of cloth_vertices, or of object_vertices in an object selection
    int32_t object_count;
    int32_t* objects;      // 1-based numbers in g_scene_objects
    ObjectVertexRef* object_vertices;
};
using ClothSelection = SelectionRecord;
using ObjectSelection = SelectionRecord;
static_assert(std::is_trivial_v<SelectionRecord> && std::is_standard_layout_v<SelectionRecord>);
static_assert(offsetof(SelectionRecord, active) == 40 && offsetof(SelectionRecord, cloth_vertices) == 48);
static_assert(offsetof(SelectionRecord, garment_count) == 72 && offsetof(SelectionRecord, objects) == 88);

struct CharacterSelection {
    int32_t character;  // 1-based in g_characters; 0 every character
    int32_t limb;       // 1-based in its limb block; 0 the whole character
    Point5 pivot;       // reference point of character moves and limb rotations
};

extern ClothSelection* g_cloth_selection;
extern ObjectSelection* g_object_selection;
extern CharacterSelection* g_character_selection;
// Triangle tools of pick modes 22 and 101; the object and character clears delete them.
extern CObjectTriangleSelection* g_object_triangle_selection;
extern CCharacterTriangleSelection* g_character_triangle_selection;

// Deletes the object triangle tool, then the object selection with its lists. Never touches drawing.
void clear_object_selection();
// Deletes the limb triangle tool, then the character selection. Never touches drawing.
void clear_character_selection();
// With a cloth selection: drawing off, the record and its lists freed, drawing on (whatever it
// was before). Without one: nothing, drawing untouched.
void clear_cloth_selection();

// Builders. The ensure functions return the record of their kind, creating an empty one (object:
// active 1; cloth: active 0) when there is none; the appends add one entry at the end, creating
// the record first. All return null or false, changing nothing, when memory runs out.
ObjectSelection* ensure_object_selection();
ClothSelection* ensure_cloth_selection();
bool append_selected_object(int32_t object);
bool append_selected_object_vertex(ObjectVertexRef ref);
bool append_selected_cloth_vertex(ClothVertexRef ref);
bool append_selected_panel(ClothPanelRef ref);
bool append_selected_garment(GarmentRef ref);
// Ctrl-click in object mode: removes the object from the object list when listed (an emptied list
// is freed), else appends it.
bool toggle_selected_object(int32_t object);
// Replaces the character selection record (the limb triangle tool stays).
CharacterSelection* set_character_selection(int32_t character, int32_t limb, Point5 pivot);

// The scene's cloth store: the cloth-set table, its current-record cursors, and the creation
// and freeing of its records (the records themselves are in records/cloth_records.h).
#pragma once

#include <cstdint>

#include "records/cloth_records.h"

// The cloth store and the current-record cursors.
extern ClothSet* g_cloth_sets;  // a new[] table of g_cloth_set_count sets
extern int32_t g_cloth_set_count;
// Counts the changes that make the cloth another garment than the one simulated so far: a new or
// freed store, a panel built anew, a garment read. A simulation run starts afresh when it moved.
extern uint64_t g_cloth_generation;
extern ClothSet* g_current_cloth_set;
extern Garment* g_current_garment;
extern ClothPanel* g_current_panel;
extern int32_t g_current_garment_number;  // 1-based garment that the 2D pattern view edits

// Creation and freeing of the store. Numbers are 1-based and act on the current cloth set; the
// addressed records become current.
void create_cloth_set();
void free_panel(int panel);
void free_garment(int garment);
void clear_garment(int garment);
void free_flagged_panels(int garment);
void free_cloth_set();
void clear_cloth_set();
void free_all_cloth_sets();
void clear_all_cloth_sets();

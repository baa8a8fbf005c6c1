/*
 * Builds, empties and frees the cloth store: a table of sets, where a set holds garments, a
 * garment holds panels, seams and attachments, and a panel holds its grid rows. Records are
 * addressed by number through the cursors, so g_current_cloth_set must be set before a garment is
 * addressed, and g_current_garment before a panel. Freeing works from the inside out, while
 * clearing drops only panel contents and counts and keeps the slots for reuse.
 */
#include "scene/cloth_store.h"

#include <new>

#include "platform/ui_services.h"
#include "scene/drawing_switch.h"

ClothSet* g_cloth_sets = nullptr;
int32_t g_cloth_set_count = 0;
uint64_t g_cloth_generation = 0;
ClothSet* g_current_cloth_set = nullptr;
Garment* g_current_garment = nullptr;
ClothPanel* g_current_panel = nullptr;
int32_t g_current_garment_number = 1;

namespace {

// Takes the pointer by reference so that the owner's copy becomes null and a second call does
// nothing. The count must match the rows the table was made with, since the table does not record
// its length.
template <typename T>
void free_row_array(T**& rows, int count) {
    if (!rows) return;
    for (int r = 0; r < count; ++r) delete[] rows[r];
    delete[] rows;
    rows = nullptr;
}

void reset_panel_slot(ClothPanel& p) {
    // Value-initialised slots are all zero: null matrices, rows and triangles, zero frame points.
    p.grid_size = kDefaultGridSize;
}

// Frees the grid contents of one panel slot (the slot itself stays).
void free_panel_contents(ClothPanel& p) {
    delete[] p.triangles;
    p.triangles = nullptr;
    p.triangle_count = 0;
    // The row tables hold `rows` rows; a table whose rows were never allocated holds nulls.
    const int rows = p.rows > 0 ? p.rows : 0;
    free_row_array(p.node_states, rows);
    free_row_array(p.node_index, rows);
    Point5*** arrays[] = {&p.initial_positions, &p.previous_positions, &p.positions,
                          &p.previous_velocities, &p.velocities, &p.initial_normals,
                          &p.normals, &p.normal_derivatives, &p.internal_forces,
                          &p.external_forces, &p.cloth_collision_forces,
                          &p.object_collision_forces};
    for (Point5*** a : arrays) free_row_array(*a, rows);
    p.texture = nullptr;
}

// An out-of-range number or an absent array gives null, which the callers take as nothing to do.
ClothPanel* panel_slot(Garment* g, int panel) {
    if (!g || !g->panels || panel < 1 || panel > kMaxPanels) return nullptr;
    return &g->panels[panel - 1];
}

Garment* garment_slot(int garment) {
    if (!g_current_cloth_set || !g_current_cloth_set->garments || garment < 1 ||
        garment > kMaxGarments)
        return nullptr;
    return &g_current_cloth_set->garments[garment - 1];
}

}  // namespace

void create_cloth_set() {
    if (g_cloth_sets) return;
    ++g_cloth_generation;
    // A table (new[]) of one: the replay loader makes tables of many, freed the same way.
    ClothSet* set = new (std::nothrow) ClothSet[1]();
    if (!set) {
        message_box_ok(" 没有足够的内存空间来创建布料!");
        return;
    }
    // Registered before its garments exist: if a later allocation fails, the set stays reachable
    // and free_all_cloth_sets can still release what was made.
    g_cloth_sets = set;
    g_cloth_set_count = 1;
    g_current_cloth_set = set;

    set->garments = new (std::nothrow) Garment[kMaxGarments]();
    if (!set->garments) {
        message_box_ok(" 没有足够的内存空间来创建布料!");
        return;
    }
    set->garment_count = 0;

    for (int i = 0; i < kMaxGarments; ++i) {
        Garment& g = set->garments[i];
        g_current_garment = &g;
        g.panel_count = g.seam_count = g.attachment_count = 0;
        g.panels = nullptr;
        g.seams = nullptr;
        g.attachments = nullptr;
        g.panels = new (std::nothrow) ClothPanel[kMaxPanels]();
        if (!g.panels) {
            message_box_ok(" 没有足够的内存空间来创建面片!");
            return;
        }
        g.seams = new (std::nothrow) Seam[kMaxSeams]();
        if (!g.seams) {
            message_box_ok(" 没有足够的内存空间来创建缝合线!");
            return;
        }
        g.attachments = new (std::nothrow) Attachment[kMaxAttachments]();
        if (!g.attachments) {
            message_box_ok(" 没有足够的内存空间来创建附加线!");
            return;
        }
        for (int p = 0; p < kMaxPanels; ++p) reset_panel_slot(g.panels[p]);
    }
}

// Empties the slot without closing the gap, so panel_count and the numbers of the other panels
// stay valid.
void free_panel(int panel) {
    ClothPanel* p = panel_slot(g_current_garment, panel);
    if (!p) return;
    g_current_panel = p;
    free_panel_contents(*p);
}

void free_garment(int garment) {
    Garment* g = garment_slot(garment);
    if (!g) return;
    // free_panel finds its slot through g_current_garment, so the cursor has to move before the
    // loop.
    g_current_garment = g;
    const int count = g->panel_count < kMaxPanels ? g->panel_count : kMaxPanels;
    for (int p = 1; p <= count; ++p) free_panel(p);
    delete[] g->panels;
    delete[] g->seams;
    delete[] g->attachments;
    g->panels = nullptr;
    g->seams = nullptr;
    g->attachments = nullptr;
    g->panel_count = g->seam_count = g->attachment_count = 0;
}

// Walks all kMaxPanels slots rather than panel_count, so a grid in a slot beyond the count is
// dropped too. The seam and attachment arrays stay allocated; only their counts return to 0.
void clear_garment(int garment) {
    Garment* g = garment_slot(garment);
    if (!g) return;
    g_current_garment = g;
    if (g->panels) {
        for (int p = 1; p <= kMaxPanels; ++p) free_panel(p);
    }
    g->panel_count = g->seam_count = g->attachment_count = 0;
}

void free_flagged_panels(int garment) {
    Garment* g = garment_slot(garment);
    if (!g || !g->panels) return;
    g_current_garment = g;
    const int count = g->panel_count < kMaxPanels ? g->panel_count : kMaxPanels;
    for (int p = 1; p <= count; ++p) {
        // The rebuild flag and panel_count are not touched, so the flag still tells which panels
        // were emptied.
        if (g->panels[p - 1].rebuild) free_panel(p);
    }
}

// Frees what the set holds but not the set record, which is part of the g_cloth_sets table and
// goes with it in free_all_cloth_sets.
void free_cloth_set() {
    ClothSet* set = g_current_cloth_set;
    if (!set) return;
    if (set->garments) {
        const int count = set->garment_count < kMaxGarments ? set->garment_count : kMaxGarments;
        for (int n = 1; n <= count; ++n) free_garment(n);
        // Slots past the count were allocated with the store too.
        for (int n = count + 1; n <= kMaxGarments; ++n) free_garment(n);
    }
    delete[] set->garments;
    set->garments = nullptr;
    set->garment_count = 0;
}

void clear_cloth_set() {
    if (!g_current_cloth_set || !g_current_cloth_set->garments) return;
    for (int n = 1; n <= kMaxGarments; ++n) clear_garment(n);
}

// Each set is made current in turn because free_cloth_set works on the cursor. Drawing goes off
// before the first record is freed and is still off on return; turning it on again is left to the
// caller. Without a store nothing changes, not even the generation.
void free_all_cloth_sets() {
    if (!g_cloth_sets) return;
    ++g_cloth_generation;
    g_drawing_enabled = false;
    for (int i = 0; i < g_cloth_set_count; ++i) {
        g_current_cloth_set = &g_cloth_sets[i];
        free_cloth_set();
    }
    delete[] g_cloth_sets;
    g_cloth_sets = nullptr;
    g_cloth_set_count = 0;
    g_current_cloth_set = nullptr;
    g_current_garment = nullptr;
    g_current_panel = nullptr;
}

// Drawing is on at the end whatever it was before, so a caller that needs it off for longer must
// switch it off again. Without a store the switch is not touched.
void clear_all_cloth_sets() {
    if (!g_cloth_sets) return;
    g_drawing_enabled = false;
    for (int i = 0; i < g_cloth_set_count; ++i) {
        g_current_cloth_set = &g_cloth_sets[i];
        clear_cloth_set();
    }
    g_cloth_set_count = 0;
    g_current_cloth_set = nullptr;
    g_current_garment = nullptr;
    g_current_panel = nullptr;
    g_drawing_enabled = true;
}

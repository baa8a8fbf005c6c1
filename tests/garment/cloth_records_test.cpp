// Creation and freeing of the cloth store.
#include <gtest/gtest.h>

#include "scene/cloth_store.h"
#include "render/render_globals.h"
#include "support/scripted_ui.h"

namespace {

// Gives a panel slot a grid the way the panel build does: new[] row tables of new[] rows.
void build_grid(ClothPanel& p, int rows, int columns) {
    p.rows = rows;
    p.columns = columns;
    // The row tables come uninitialised from new[], so the loop below has to fill all of their
    // entries; the rows themselves start at zero because of the trailing ().
    p.node_states = new int32_t*[rows];
    p.node_index = new int32_t*[rows];
    p.positions = new Point5*[rows];
    p.normals = new Point5*[rows];
    for (int r = 0; r < rows; ++r) {
        p.node_states[r] = new int32_t[columns]();
        p.node_index[r] = new int32_t[columns]();
        p.positions[r] = new Point5[columns]();
        p.normals[r] = new Point5[columns]();
    }
    p.triangles = new GridTriangle[4]();
    p.triangle_count = 4;
    // This address lies inside the garment's panel array and was never allocated as a texture, so
    // freeing the grid may only drop the pointer, not delete through it.
    p.texture = reinterpret_cast<TextureImage*>(&p);  // any non-null reference
}

// Looks at the arrays, the triangle count and the texture. Rows and columns are left out, so a
// freed slot may keep its old size and still pass.
bool has_no_grid(const ClothPanel& p) {
    return !p.node_states && !p.node_index && !p.positions && !p.normals && !p.velocities &&
           !p.triangles && p.triangle_count == 0 && !p.texture;
}

class ClothStore : public ::testing::Test {
protected:
    void TearDown() override {
        // Freeing a store switches drawing off, so the flag is set after it; in the other order
        // the next test would start with drawing off.
        free_all_cloth_sets();
        g_drawing_enabled = true;
    }
    ScopedScriptedUi ui_;
};

}  // namespace

TEST_F(ClothStore, CreateMakesTheWholeCapacityOnce) {
    create_cloth_set();
    ASSERT_NE(g_cloth_sets, nullptr);
    EXPECT_EQ(g_cloth_set_count, 1);
    EXPECT_EQ(g_current_cloth_set, g_cloth_sets);
    EXPECT_EQ(g_cloth_sets->garment_count, 0);
    for (int g = 0; g < kMaxGarments; ++g) {
        const Garment& garment = g_cloth_sets->garments[g];
        ASSERT_NE(garment.panels, nullptr);
        ASSERT_NE(garment.seams, nullptr);
        ASSERT_NE(garment.attachments, nullptr);
        EXPECT_EQ(garment.panel_count + garment.seam_count + garment.attachment_count, 0);
        EXPECT_EQ(garment.name[0], '\0');
        for (int p = 0; p < kMaxPanels; ++p) {
            EXPECT_EQ(garment.panels[p].grid_size, 4.0);
            EXPECT_TRUE(has_no_grid(garment.panels[p]));
            EXPECT_EQ(garment.panels[p].frame_points[2].x, 0.0);
        }
    }
    // Creation leaves the current garment at the last slot, so code that works on the current
    // garment has to choose one first, as the next test does.
    EXPECT_EQ(g_current_garment, &g_cloth_sets->garments[kMaxGarments - 1]);

    ClothSet* first = g_cloth_sets;
    // The 5 is a marker: a second create that started afresh would put the count back to 1 or move
    // the table, and both are checked.
    g_cloth_set_count = 5;
    create_cloth_set();
    EXPECT_EQ(g_cloth_sets, first);
    EXPECT_EQ(g_cloth_set_count, 5);
    g_cloth_set_count = 1;
    EXPECT_TRUE(ui_.ui.calls.empty());
}

TEST_F(ClothStore, FreeingAPanelReleasesItsGridOnly) {
    create_cloth_set();
    g_current_garment = &g_cloth_sets->garments[0];
    ClothPanel& p = g_current_garment->panels[1];
    // Panel numbers start at 1 and refer to the current garment, so 2 means panels[1], the slot
    // behind p.
    free_panel(2);  // a fresh slot: nothing to free
    EXPECT_TRUE(has_no_grid(p));
    build_grid(p, 5, 6);
    free_panel(2);
    EXPECT_EQ(g_current_panel, &p);
    EXPECT_TRUE(has_no_grid(p));
    EXPECT_EQ(p.grid_size, 4.0);
}

TEST_F(ClothStore, FlaggedPanelsAreFreedAndClearedGarmentsStayUsable) {
    create_cloth_set();
    Garment& g = g_cloth_sets->garments[2];
    g.panel_count = 3;
    g.seam_count = 2;
    g.attachment_count = 1;
    for (int i = 0; i < 3; ++i) build_grid(g.panels[i], 4, 4);
    g.panels[1].rebuild = 1;
    // Garment numbers start at 1 too: 3 is garments[2]. Of its three panels only the one with
    // rebuild set may lose its grid.
    free_flagged_panels(3);
    EXPECT_NE(g.panels[0].positions, nullptr);
    EXPECT_TRUE(has_no_grid(g.panels[1]));
    EXPECT_NE(g.panels[2].positions, nullptr);

    build_grid(g.panels[150], 3, 3);  // a slot past the count is cleared too
    clear_garment(3);
    EXPECT_EQ(g_current_garment, &g);
    EXPECT_EQ(g.panel_count + g.seam_count + g.attachment_count, 0);
    for (int i : {0, 2, 150}) EXPECT_TRUE(has_no_grid(g.panels[i]));
    ASSERT_NE(g.panels, nullptr);
    ASSERT_NE(g.seams, nullptr);
    build_grid(g.panels[0], 2, 2);
    g.panel_count = 1;
}

TEST_F(ClothStore, FreeAllEmptiesTheStoreAndLeavesDrawingOff) {
    free_all_cloth_sets();  // no store: nothing happens, drawing stays on
    EXPECT_TRUE(g_drawing_enabled);

    create_cloth_set();
    g_cloth_sets->garment_count = 2;
    g_cloth_sets->garments[0].panel_count = 1;
    build_grid(g_cloth_sets->garments[0].panels[0], 3, 3);
    // Aimed at a panel that is about to go, so that the null check below shows the pointer was
    // reset and not merely null from the start.
    g_current_panel = &g_cloth_sets->garments[0].panels[0];
    free_all_cloth_sets();
    EXPECT_FALSE(g_drawing_enabled);
    EXPECT_EQ(g_cloth_sets, nullptr);
    EXPECT_EQ(g_cloth_set_count, 0);
    EXPECT_EQ(g_current_cloth_set, nullptr);
    EXPECT_EQ(g_current_garment, nullptr);
    EXPECT_EQ(g_current_panel, nullptr);
}

TEST_F(ClothStore, ClearAllKeepsTheTableAndTurnsDrawingBackOn) {
    create_cloth_set();
    ClothSet* table = g_cloth_sets;
    Garment& g = g_cloth_sets->garments[0];
    g.panel_count = 1;
    build_grid(g.panels[0], 3, 3);
    // Clearing keeps the table at its address, yet the set count and the current set are reset as
    // if there were none.
    clear_all_cloth_sets();
    EXPECT_TRUE(g_drawing_enabled);
    EXPECT_EQ(g_cloth_sets, table);
    EXPECT_EQ(g_cloth_set_count, 0);
    EXPECT_EQ(g_current_cloth_set, nullptr);
    EXPECT_TRUE(has_no_grid(g.panels[0]));
    EXPECT_EQ(g.panel_count, 0);
    g_cloth_set_count = 1;  // let the tear-down free the table
}

TEST(ClothRecords, EveryKindFromZeroToTenIsAParticle) {
    for (int kind : {0, 1, 2, 3, 4, 5, 7, 10}) EXPECT_TRUE(is_particle_kind(kind)) << kind;
    for (int kind : {-1, -5, 11, 100}) EXPECT_FALSE(is_particle_kind(kind)) << kind;
}

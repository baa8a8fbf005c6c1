#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "render/render_globals.h"
#include "scene/character.h"
#include "scene/selection.h"
#include "support/garment_frames.h"
#include "support/scripted_ui.h"

namespace {

// One cloth set whose first garment holds rectangles drawn in the 2D view, all flagged for
// rebuilding.
class PanelGridsTest : public testing::Test {
protected:
    void SetUp() override {
        create_cloth_set();
        g_current_cloth_set->garment_count = 1;
        garment().panel_count = 0;
    }
    void TearDown() override {
        clear_cloth_selection();
        free_all_cloth_sets();
    }
    static Garment& garment() { return g_cloth_sets[0].garments[0]; }
    static ClothPanel& panel(int n) { return garment().panels[n - 1]; }

    // A w x h rectangle with its first vertex at (x, y), as drawn.
    static ClothPanel& add_rectangle(double x, double y, double w, double h, char shape = 'p') {
        ClothPanel& p = garment().panels[garment().panel_count++];
        set_layout_rectangle(p, x, y, x + w, y + h);
        p.shape = shape;
        p.round_angle = 30.0;
        p.rebuild = 1;
        return p;
    }
    static void set_layout_line(PatternLine& line, int panel, Point2 from, Point2 to) {
        line.panel_number = panel;
        line.point_count = 2;
        line.layout_points[0] = from;
        line.layout_points[1] = to;
    }

    ScopedScriptedUi ui_;
};

}  // namespace

TEST_F(PanelGridsTest, RectangleBecomesAFlatGridOfOutlineAndInnerParticles) {
    ClothPanel& p = add_rectangle(20, 30, 100, 50);
    rebuild_edited_garments();

    EXPECT_DOUBLE_EQ(p.width, 124.0);
    EXPECT_DOUBLE_EQ(p.height, 74.0);
    EXPECT_EQ(p.rows, 31);
    EXPECT_EQ(p.columns, 18);
    EXPECT_DOUBLE_EQ(p.grid_outline[0].x, 12.0);
    EXPECT_DOUBLE_EQ(p.grid_outline[0].y, 12.0);
    EXPECT_EQ(p.rebuild, 0);
    EXPECT_EQ(p.simulate, 1);

    // Nodes 3..28 x 3..15 are particles, those on the rectangle's sides outline particles.
    int particles = 0;
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.columns; ++j) {
            SCOPED_TRACE(testing::Message() << i << "," << j);
            const bool inside = i >= 3 && i <= 28 && j >= 3 && j <= 15;
            const bool edge = inside && (i == 3 || i == 28 || j == 3 || j == 15);
            EXPECT_EQ(p.node_states[i][j], !inside ? kNodeOutside : edge ? kNodeKey : kNodeParticle);
            EXPECT_EQ(p.node_index[i][j], inside ? particles : -1);
            if (!inside) continue;
            ++particles;
            // Flat in the x-z plane at height 0, the layout y along z; the top side (y 80) lies
            // half a cell above the last node row, which moves onto it.
            EXPECT_DOUBLE_EQ(p.positions[i][j].x, 20.0 + (i - 3) * 4.0);
            EXPECT_DOUBLE_EQ(p.positions[i][j].y, 0.0);
            EXPECT_DOUBLE_EQ(p.positions[i][j].z, j == 15 ? 80.0 : 30.0 + (j - 3) * 4.0);
        }
    EXPECT_EQ(p.particle_count, particles);
    EXPECT_DOUBLE_EQ(p.centre.x, 70.0);
    EXPECT_DOUBLE_EQ(p.centre.z, 55.0);
    // Two triangles per cell, all corners particles.
    ASSERT_EQ(p.triangle_count, 25 * 12 * 2);
    for (int t = 0; t < p.triangle_count; ++t) {
        const GridTriangle& g = p.triangles[t];
        for (auto [r, c] : {std::pair{g.row0, g.column0}, {g.row1, g.column1}, {g.row2, g.column2}})
            EXPECT_GE(p.node_states[r][c], 0) << t;
    }
}

// The first outline point takes the node next to it, also when it lies half-way between nodes
// with neither tested node inside (the tip of a thin spike, whose own node lies beside them):
// it has no previous point to go by.
TEST_F(PanelGridsTest, OutlineVerticesTakeTheirNearestNodes) {
    const struct {
        const char* what;
        std::vector<Point2> outline;
        GridNode first;
    } cases[] = {
        {"rectangle corner on a node", {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, {3, 3}},
        {"spike tip half-way between rows", {{42, 3}, {0, 0}, {0, 1}}, {13, 4}},
        {"spike tip half-way between columns", {{3, 42}, {0, 0}, {1, 0}}, {4, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        free_all_cloth_sets();
        create_cloth_set();
        g_current_cloth_set->garment_count = 1;
        ClothPanel& p = garment().panels[garment().panel_count++];
        for (size_t k = 0; k < c.outline.size(); ++k) p.layout_outline[k] = c.outline[k];
        p.outline_count = static_cast<int32_t>(c.outline.size());
        p.shape = 'p';
        p.rebuild = 1;
        rebuild_edited_garments();
        ASSERT_NE(p.node_states, nullptr);
        EXPECT_EQ(p.node_states[c.first.row][c.first.column], kNodeKey);
        // The vertex stays where it was drawn.
        EXPECT_DOUBLE_EQ(p.initial_positions[c.first.row][c.first.column].x, c.outline[0].x + 12.0);
        EXPECT_DOUBLE_EQ(p.initial_positions[c.first.row][c.first.column].y, c.outline[0].y + 12.0);
        // No outline particle off at the grid's corner.
        for (int j = 0; j < p.columns; ++j) EXPECT_EQ(p.node_states[0][j], kNodeOutside) << j;
        for (int i = 0; i < p.rows; ++i) EXPECT_EQ(p.node_states[i][0], kNodeOutside) << i;
    }
}

TEST_F(PanelGridsTest, SeamAndAttachmentLinesBecomeParticlesOfTheirPanels) {
    add_rectangle(20, 30, 100, 50);
    add_rectangle(200, 0, 40, 40);
    garment().seam_count = 1;
    Seam& s = garment().seams[0];
    set_layout_line(s.line1, 1, {20, 30}, {120, 30});
    set_layout_line(s.line2, 2, {200, 40}, {240, 40});
    s.active = 1;
    garment().attachment_count = 1;
    set_layout_line(garment().attachments[0].line, 1, {20, 80}, {60, 80});
    rebuild_edited_garments();

    EXPECT_DOUBLE_EQ(s.line1.grid_points[0].x, 12.0);
    EXPECT_DOUBLE_EQ(s.line2.grid_points[1].y, 52.0);
    EXPECT_EQ(s.particles1.particle_count, 26);
    EXPECT_EQ(s.particles2.particle_count, 11);
    EXPECT_EQ(garment().attachments[0].particles.particle_count, 11);
    EXPECT_EQ(s.particles2.nodes[0].column, 13);
    EXPECT_TRUE(ui_.ui.calls.empty());
}

TEST_F(PanelGridsTest, CylinderRollsThePanelRoundAVerticalAxis) {
    ClothPanel& p = add_rectangle(0, 0, 100, 20, 'c');
    p.round_angle = 360.0;
    p.upright_angle = 0.0;
    rebuild_edited_garments();
    // init_panel_physics keeps the shape: the panel was drawn as a cone.
    ASSERT_EQ(p.shape, 'c');
    const double R = 100.0 / (2 * std::numbers::pi);
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.columns; ++j) {
            if (p.node_states[i][j] < 0) continue;
            const Point5& q = p.initial_positions[i][j];
            EXPECT_NEAR(std::hypot(q.x, q.z), R, 1e-9) << i << "," << j;
            EXPECT_NEAR(q.y, j * 4.0, 1e-9);
        }
}

TEST_F(PanelGridsTest, ConeStandsRoundTheOriginUnderACurrentSelection) {
    ClothPanel& p = add_rectangle(300, 0, 100, 20, 'c');
    p.round_angle = 180.0;
    p.upright_angle = 20.0;
    ensure_cloth_selection();
    rebuild_edited_garments();
    for (double v : {p.centre.x, p.centre.y, p.centre.z}) EXPECT_NEAR(v, 0.0, 1e-9);
    EXPECT_NEAR(p.min_x_point.x, -p.max_x_point.x, 1e-9);
    EXPECT_NEAR(p.min_y_point.y, -p.max_y_point.y, 1e-9);
    EXPECT_EQ(g_cloth_selection->reference_point.x, p.centre.x);
}

TEST_F(PanelGridsTest, MeshBuildRespectsTheRebuildFlagAndUnknownShapes) {
    ClothPanel& p = add_rectangle(20, 30, 100, 50);
    rebuild_edited_garments();
    p.initial_positions[5][5].x = 777.0;
    p.positions[5][5].x = 555.0;

    g_current_panel = &p;
    build_panel_mesh(1, 1);  // rebuild flag 0
    EXPECT_EQ(p.positions[5][5].x, 555.0);

    p.shape = 'x';
    p.rebuild = 1;
    build_panel_mesh(1, 1);
    EXPECT_EQ(p.initial_positions[5][5].x, 777.0);
    EXPECT_EQ(p.rebuild, 0);
}

TEST_F(PanelGridsTest, OnlyTheEditedPanelLosesItsMaterial) {
    ClothPanel& kept = add_rectangle(0, 0, 40, 40);
    ClothPanel& edited = add_rectangle(100, 0, 40, 40);
    rebuild_edited_garments();
    for (ClothPanel* q : {&kept, &edited}) {
        q->diffuse.x = 0.3;
        q->elasticity = 5000.0;
    }
    edited.rebuild = 1;
    rebuild_edited_garments();
    EXPECT_EQ(kept.diffuse.x, 0.3);
    EXPECT_EQ(kept.elasticity, 5000.0);
    EXPECT_EQ(edited.diffuse.x, 0.8);
    EXPECT_EQ(edited.elasticity, 20000.0);
    EXPECT_NE(edited.node_states, nullptr);
}

TEST_F(PanelGridsTest, InitialShapeIsAskedPerPickedPanelUntilCancel) {
    add_rectangle(0, 0, 40, 40);
    add_rectangle(100, 0, 40, 40);
    add_rectangle(200, 0, 40, 40);
    rebuild_edited_garments();
    for (int n : {1, 2, 3}) append_selected_panel({1, 1, n});
    int asked = 0;
    edit_initial_panel_shape([&](InitialShape& s) {
        if (++asked == 3) return false;
        s.shape = 1;
        s.round_angle = 90.0;
        return true;
    });
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(panel(1).shape, 'c');
    EXPECT_EQ(panel(1).round_angle, 90.0);
    EXPECT_EQ(panel(2).shape, 'c');
    EXPECT_EQ(panel(3).shape, 'p');
    EXPECT_EQ(panel(1).rebuild, 0);
    // Rebuilt in place: fabric and material stay.
    EXPECT_EQ(panel(1).diffuse.x, 0.8);
}

TEST_F(PanelGridsTest, PointTestsAgainstTheOutline) {
    ClothPanel& p = add_rectangle(20, 30, 100, 50);
    build_garment_grids(1);
    struct Case {
        double x, y;
        int layout;
    };
    for (const Case& c : {Case{50, 50, 1}, Case{20, 30, 1}, Case{60, 30, 1}, Case{120, 60, 1},
                          Case{10, 50, -1}, Case{130, 50, -1}, Case{10, 30, -1}, Case{10, 80, -1}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(point_in_panel_outline(p, c.x, c.y), c.layout);
        // The grid outline is the layout outline moved to (12, 12).
        EXPECT_EQ(point_in_panel_grid_outline(p, c.x - 8, c.y - 18), c.layout);
    }
}

namespace {

// The same, with a current character whose waist ring is 20 x 12 round (10, 100, -5).
class WaistPlacementTest : public PanelGridsTest {
protected:
    void SetUp() override {
        PanelGridsTest::SetUp();
        ASSERT_TRUE(allocate_character_table());
        g_character_count = 1;
        Character& c = g_characters[0];
        ASSERT_TRUE(allocate_limb_block(&c));
        c.limb_count = 1;
        c.centre = Point5{10, 0, -5, 0, 0};
        c.waist_height = 100;
        c.waist_axis_x = 20;
        c.waist_axis_z = 12;
        g_current_character = &c;
    }
    void TearDown() override {
        free_all_characters();
        g_drawing_enabled = true;
        PanelGridsTest::TearDown();
    }
    template <typename F>
    static void each_particle(const ClothPanel& p, F f) {
        for (int i = 0; i < p.rows; ++i)
            for (int j = 0; j < p.columns; ++j)
                if (p.node_states[i][j] >= 0) f(p.positions[i][j]);
    }
    static Point5 at_node(const ClothPanel& p, GridNode n) { return p.positions[n.row][n.column]; }
};

}  // namespace

// A flat panel with a waist line stands upright in front of the ring when its line hangs on the
// front stretch (180 to 360 degrees): its plane tangent to the ring two grid cells outside it,
// the line at the ring's height, centred on the ring and running as it is drawn from the right
// of the waist to its left; drawn the other way, the panel turns round so the line still does.
TEST_F(WaistPlacementTest, AFlatPanelStandsAtTheStretchOfItsWaistLine) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "line drawn right to left" : "line drawn left to right");
        free_all_cloth_sets();
        create_cloth_set();
        g_current_cloth_set->garment_count = 1;
        ClothPanel& p = add_rectangle(0, 0, 60, 40);
        garment().attachment_count = 1;
        Attachment& a = garment().attachments[0];
        set_layout_line(a.line, 1, reversed ? Point2{60, 40} : Point2{0, 40}, reversed ? Point2{0, 40} : Point2{60, 40});
        a.start_angle = 180;
        a.end_angle = 360;
        a.active = 1;
        rebuild_edited_garments();
        ASSERT_GT(a.particles.particle_count, 10);
        for (int k = 0; k < a.particles.particle_count; ++k) EXPECT_NEAR(at_node(p, a.particles.nodes[k]).y, 100.0, 1e-9);
        const Point5 first = at_node(p, a.particles.nodes[0]);
        const Point5 last = at_node(p, a.particles.nodes[a.particles.particle_count - 1]);
        EXPECT_LT(first.x, 10.0 - 25.0) << "the start, 180 degrees, is on the -x side";
        EXPECT_GT(last.x, 10.0 + 25.0);
        EXPECT_NEAR((first.x + last.x) / 2, 10.0, 1e-9);
        each_particle(p, [](const Point5& x) {
            EXPECT_NEAR(x.z, -5.0 - (12.0 + 8.0), 1e-9);
            EXPECT_GE(x.y, 60.0 - 1e-9);
            EXPECT_LE(x.y, 100.0 + 1e-9);
        });
    }
}

// Panels without waist lines share the ring from the front: of three, the first stands at 270
// degrees (in front), the second at 30, each centred at the ring's height on the ring two grid
// cells out. A cylinder stands on the ring's centre.
TEST_F(WaistPlacementTest, OtherPanelsShareTheRingAndACylinderStandsOnItsCentre) {
    ClothPanel& front = add_rectangle(0, 0, 40, 40);
    ClothPanel& back = add_rectangle(100, 0, 40, 40);
    ClothPanel& tube = add_rectangle(200, 0, 100, 20, 'c');
    tube.round_angle = 360.0;
    tube.upright_angle = 0.0;
    rebuild_edited_garments();
    each_particle(front, [](const Point5& x) { EXPECT_NEAR(x.z, -5.0 - 20.0, 1e-9); });
    for (auto [p, degrees] : {std::pair{&front, -90.0}, std::pair{&back, 30.0}}) {
        const double x = (p->min_x_point.x + p->max_x_point.x) / 2 - 10.0, z = (p->min_z_point.z + p->max_z_point.z) / 2 + 5.0;
        EXPECT_NEAR(std::atan2(z / 20.0, x / 28.0) * 180.0 / std::numbers::pi, degrees, 1e-6);
        EXPECT_NEAR((p->min_y_point.y + p->max_y_point.y) / 2, 100.0, 1e-9);
    }
    const double R = 100.0 / (2 * std::numbers::pi);
    each_particle(tube, [R](const Point5& x) { EXPECT_NEAR(std::hypot(x.x - 10.0, x.z + 5.0), R, 1e-9); });
    EXPECT_NEAR((tube.min_y_point.y + tube.max_y_point.y) / 2, 100.0, 1e-9);
}

// Picking in the 2D view, in the off-screen context at known pixels: hits fill the 2D pick by
// their name counts, a click in a drawing mode places the grid point under the pointer and a
// mouse move carries the last point along, seam and attachment lines stay on their panel, and
// clicks off every panel or on another panel are refused with their messages.
#include "render/pattern_picking.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "scene/cloth_store.h"
#include "render/pattern_drawing.h"
#include "render/picking.h"
#include "scene/grid_snap.h"
#include "scene/view_settings.h"
#include "support/gl_fixture.h"
#include "support/scripted_ui.h"

namespace {

// The visible area is 0..64 in both directions, one unit a pixel; grid spacing 8, so the grid
// points are at -8 + 8 i.
class PatternPickingTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        create_cloth_set();
        ASSERT_NE(g_cloth_sets, nullptr);
        g_cloth_sets[0].garment_count = 1;
        g_current_garment_number = 1;
        g_grid_size = 8.0f;
        g_grid_width = 64.0f;
        g_grid_height = 64.0f;
        std::fill(std::begin(g_pattern_pick), std::end(g_pattern_pick), -1);
        g_new_outline_count = 0;
        g_new_seam = Seam{};
        g_new_attachment = Attachment{};
        g_seam_draw_step = 1;
        glViewport(0, 0, 64, 64);
    }
    void TearDown() override {
        free_all_cloth_sets();
        g_mouse_mode = 0;
        g_grid_size = 30.0f;
        g_grid_width = 20000.0f;
        g_grid_height = 16000.0f;
    }

    // Panel n of garment 1: the rectangle (x0, y0) .. (x1, y1).
    void add_panel(double x0, double y0, double x1, double y1) {
        Garment& g = g_cloth_sets[0].garments[0];
        ClothPanel& p = g.panels[g.panel_count++];
        const Point2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        std::copy(corners, corners + 4, p.layout_outline);
        p.outline_count = 4;
    }

    // A selection pass one grid cell wide around (x, y) in the view's units.
    int select_at(double x, double y, const std::function<void()>& names) {
        GLint viewport[4] = {0, 0, 64, 64};
        glSelectBuffer(kSelectBufferSize, buffer.data());
        glRenderMode(GL_SELECT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPickMatrix(x, y, g_grid_size, g_grid_size, viewport);
        glOrtho(0, 64, 0, 64, -1000, 10000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glInitNames();
        names();
        glFlush();
        return glRenderMode(GL_RENDER);
    }

    // A click (preview 0) or mouse move (1) of a drawing mode at (x, y).
    void place(double x, double y, int preview) {
        const int hits = select_at(x, y, [] {
            name_panels_for_selection_2d(g_current_garment_number);
            name_grid_points_2d(0, 0);
        });
        if (hits > 0) pick_line_point_2d(hits, buffer.data(), buffer.size(), preview, 0.0f, 0.0f);
    }

    std::vector<GLuint> buffer = std::vector<GLuint>(kSelectBufferSize);
    ScopedScriptedUi scripted;
};

TEST(PatternPickItems, NameCountsFillTheirEntries) {
    create_cloth_set();
    struct Case {
        std::vector<uint32_t> names;
        int expected[kPatternPickSize];
    } cases[] = {
        {{3}, {3, -1, -1, -1, -1, -1, -1, -1, -1}},
        {{3, 2}, {3, 2, -1, -1, -1, -1, -1, -1, -1}},
        {{4, 1, 2}, {-1, -1, 4, 1, 2, -1, -1, -1, -1}},
        {{4, 1, 2, 7}, {-1, -1, 4, 1, 2, 7, -1, -1, -1}},
        {{5, 5, 5, 5, 2}, {-1, -1, -1, -1, -1, -1, 5, 2, -1}},
        {{5, 5, 5, 5, 2, 9}, {-1, -1, -1, -1, -1, -1, 5, 2, 9}},
    };
    for (const Case& c : cases) {
        std::fill(std::begin(g_pattern_pick), std::end(g_pattern_pick), -1);
        std::vector<uint32_t> record = {static_cast<uint32_t>(c.names.size()), 0, 0};
        record.insert(record.end(), c.names.begin(), c.names.end());
        pick_pattern_items_2d(1, record.data(), record.size());
        for (int i = 0; i < kPatternPickSize; ++i)
            EXPECT_EQ(g_pattern_pick[i], c.expected[i]) << "names " << c.names.size() << " entry " << i;
    }

    // A seam point after a vertex keeps the vertex; a record of seven names ends the walk; a
    // record claiming more names than the buffer holds is not read.
    std::fill(std::begin(g_pattern_pick), std::end(g_pattern_pick), -1);
    const std::vector<uint32_t> records = {2, 0, 0, 1, 3, 4, 0, 0, 0, 2, 1, 5, 7, 0, 0, 1, 2, 3, 4, 5, 6, 7, 1, 0, 0, 9};
    pick_pattern_items_2d(4, records.data(), records.size());
    const int expected[kPatternPickSize] = {1, 3, 0, 2, 1, 5, -1, -1, -1};
    for (int i = 0; i < kPatternPickSize; ++i) EXPECT_EQ(g_pattern_pick[i], expected[i]) << "entry " << i;
    const std::vector<uint32_t> cut = {40, 0, 0, 1};
    pick_pattern_items_2d(1, cut.data(), cut.size());
    EXPECT_EQ(g_pattern_pick[0], 1);
    free_all_cloth_sets();
}

TEST_F(PatternPickingTest, SelectPassPicksPanelVertexAndSeamPoint) {
    add_panel(8, 8, 40, 40);
    add_panel(48, 8, 60, 40);
    Garment& g = g_cloth_sets[0].garments[0];
    g.seam_count = 1;
    g.seams[0].line1.panel_number = 1;
    g.seams[0].line1.point_count = 2;
    g.seams[0].line1.layout_points[0] = {16, 24};
    g.seams[0].line1.layout_points[1] = {32, 24};
    g_mouse_mode = 2;
    auto pick_at = [&](double x, double y) {
        std::fill(std::begin(g_pattern_pick), std::end(g_pattern_pick), -1);
        const int hits = select_at(x, y, [] { name_garment_panels_2d(1); });
        pick_pattern_items_2d(hits, buffer.data(), buffer.size());
    };
    pick_at(54, 30);  // inside panel 2 only
    EXPECT_EQ(g_pattern_pick[0], 2);
    EXPECT_EQ(g_pattern_pick[1], -1);
    pick_at(40.5, 40.5);  // on the third corner of panel 1
    EXPECT_EQ(g_pattern_pick[0], 1);
    EXPECT_EQ(g_pattern_pick[1], 2);
    pick_at(32.5, 24.5);  // on the seam's second point, inside panel 1
    EXPECT_EQ(g_pattern_pick[0], 1);
    EXPECT_EQ(g_pattern_pick[2], 0);
    EXPECT_EQ(g_pattern_pick[3], 1);
    EXPECT_EQ(g_pattern_pick[4], 1);
    EXPECT_EQ(g_pattern_pick[5], 1);
    pick_at(4, 60);  // off everything
    EXPECT_TRUE(std::all_of(std::begin(g_pattern_pick), std::end(g_pattern_pick), [](int v) { return v == -1; }));
}

TEST_F(PatternPickingTest, OutlinePointsGoOnTheGridPointUnderThePointer) {
    g_mouse_mode = 40;
    place(17, 18, 1);  // a move before the first click changes nothing
    EXPECT_EQ(g_new_outline_count, 0);
    place(17, 18, 0);
    ASSERT_EQ(g_new_outline_count, 2) << "the first click stays, its copy follows the pointer";
    EXPECT_DOUBLE_EQ(g_new_outline.vertices[0].x, 16);
    EXPECT_DOUBLE_EQ(g_new_outline.vertices[0].y, 16);
    place(39, 47, 1);
    ASSERT_EQ(g_new_outline_count, 2);
    EXPECT_DOUBLE_EQ(g_new_outline.vertices[0].x, 16);
    EXPECT_DOUBLE_EQ(g_new_outline.vertices[1].x, 40);
    EXPECT_DOUBLE_EQ(g_new_outline.vertices[1].y, 48);
    place(39, 47, 0);
    EXPECT_EQ(g_new_outline_count, 3);
    // A full outline takes no more points.
    g_new_outline_count = kMaxAreaVertices;
    place(17, 18, 0);
    EXPECT_EQ(g_new_outline_count, kMaxAreaVertices);
    g_new_outline_count = 0;
}

TEST_F(PatternPickingTest, SeamLinesStayOnTheirPanel) {
    add_panel(8, 8, 40, 40);
    add_panel(48, 8, 64, 40);
    g_mouse_mode = 50;
    place(17, 17, 0);
    // The first click places the point and a copy that follows the mouse, on either line.
    ASSERT_EQ(g_new_seam.line1.point_count, 2) << "the first click of a first line places two points";
    EXPECT_EQ(g_new_seam.line1.panel_number, 1);
    for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(g_new_seam.line1.layout_points[i].x, 16);

    place(33, 25, 1);  // the moving last point
    EXPECT_DOUBLE_EQ(g_new_seam.line1.layout_points[1].x, 32);
    EXPECT_DOUBLE_EQ(g_new_seam.line1.layout_points[1].y, 24);
    EXPECT_DOUBLE_EQ(g_new_seam.line1.layout_points[0].x, 16);

    place(55, 25, 1);  // over the other panel: refused with the same-panel message
    EXPECT_DOUBLE_EQ(g_new_seam.line1.layout_points[1].x, 32);
    const auto messages = scripted.ui.texts("message");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "请将缝合线画在同一个布料片上,\n 或者按下鼠标右键结束画线!");

    g_seam_draw_step = 2;
    place(49, 9, 0);  // a corner of panel 2 is on it
    EXPECT_EQ(g_new_seam.line2.point_count, 2) << "the first click of a second line places two points";
    EXPECT_EQ(g_new_seam.line2.panel_number, 2);
}

TEST_F(PatternPickingTest, MoveWhoseSegmentLeavesThePanelKeepsThePoint) {
    // An L-shaped panel: a segment across its notch leaves it.
    Garment& g = g_cloth_sets[0].garments[0];
    ClothPanel& p = g.panels[g.panel_count++];
    const Point2 outline[6] = {{0, 0}, {56, 0}, {56, 24}, {24, 24}, {24, 56}, {0, 56}};
    std::copy(outline, outline + 6, p.layout_outline);
    p.outline_count = 6;
    g_mouse_mode = 60;
    place(41, 9, 0);
    ASSERT_EQ(g_new_attachment.line.point_count, 2);
    place(9, 49, 1);  // (40, 8) to (8, 48) crosses the notch
    EXPECT_DOUBLE_EQ(g_new_attachment.line.layout_points[1].x, 40);
    place(9, 9, 1);
    EXPECT_DOUBLE_EQ(g_new_attachment.line.layout_points[1].x, 8);
}

TEST_F(PatternPickingTest, ClickOffEveryPanelIsRefused) {
    add_panel(8, 8, 24, 24);
    for (int mode : {50, 60}) {
        g_mouse_mode = mode;
        scripted.ui.reset();
        place(49, 49, 0);
        const auto messages = scripted.ui.texts("message");
        ASSERT_EQ(messages.size(), 1u) << "mode " << mode;
        EXPECT_EQ(messages[0], "请在布料片上画线 !");
        EXPECT_EQ(g_new_seam.line1.point_count + g_new_attachment.line.point_count, 0);
    }
}

}  // namespace

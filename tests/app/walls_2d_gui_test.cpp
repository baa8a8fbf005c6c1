// A user draws the floor plan in the real main window's 2D design tab: Create > New Wall Line
// with three clicks and a right click makes a wall of the clicked points, 260 high and 10 thick;
// New Roaming Area stores its points with y negated; Select picks the wall, Move Selected and a
// drag move its outline, Delete removes it; Property opens the jump-area window only for a
// selected jump area; Insert New Vertex with nothing selected changes no geometry.
#include "view2d_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dialogs/jump_area_dialog.h"
#include "render/pattern_drawing.h"
#include "render/render_globals.h"
#include "scene/areas.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/scripted_ui.h"
#include "views/velmor_3d_view.h"

namespace {

class Walls2DGuiTest : public View2DFixture {
protected:
    void SetUp() override {
        View2DFixture::SetUp();
        if (HasFatalFailure()) return;
        clearPlan();
    }
    void TearDown() override {
        clearPlan();
        if (auto* dialog = find_top_level<CJumpAreaDialog>()) dialog->Hide();
        g_mouse_mode = 0;
        g_snap_to_grid = 1;
        g_drawing_enabled = true;
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        pump_events(4);
    }
    static void clearPlan() {
        g_walls.clearSelection();
        g_walls.clear();
        g_roaming_areas.clearSelection();
        g_roaming_areas.clear();
        g_jump_areas.clearSelection();
        g_jump_areas.clear();
    }
    // Draws a line of the current creation mode through the points and ends it.
    void drawLine(const std::vector<Point2>& points) {
        for (const Point2& p : points) view_click(view, pixel_of(p));
        view_right_click(view, pixel_of(points.back()));
    }
};

TEST_F(Walls2DGuiTest, TheFloorPlanAndPatternFileCommandsAreInTheMenuAndEnabled) {
    EXPECT_EQ(g_main_frame->GetMenuBar(), g_main_frame->Menu2D());
    for (int id : {kCmdNewWallLine, kCmdNewRoamingArea, kCmdNewJumpArea, kCmdOpen2DClothFile, kCmdSave2DClothFile,
                   kCmdNewSeamLines, kCmdNewWaistLine, kCmdGarmentInfo})
        EXPECT_TRUE(menu_item_enabled(id)) << id;
}

TEST_F(Walls2DGuiTest, AWallLineOfClickedPoints) {
    send_command(kCmdNewWallLine);
    EXPECT_EQ(g_mouse_mode, 45);
    EXPECT_EQ(view->CursorId(), 215);

    // One placed point and a right click make no wall.
    const Point2 a = grid_point(0.3, 0.4), b = grid_point(0.7, 0.4), c = grid_point(0.7, 0.7);
    drawLine({a});
    EXPECT_TRUE(g_walls.walls.empty());
    EXPECT_EQ(g_new_outline_count, 0);

    drawLine({a, b, c});
    ASSERT_EQ(g_walls.walls.size(), 1u);
    const CWall& wall = g_walls.walls[0];
    ASSERT_EQ(wall.outline.size(), 3u);
    const Point2 expected[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(wall.outline[i].x, expected[i].x) << "point " << i;
        EXPECT_DOUBLE_EQ(wall.outline[i].y, expected[i].y) << "point " << i;
    }
    EXPECT_FLOAT_EQ(wall.height, 260.0f);
    EXPECT_FLOAT_EQ(wall.thickness, 10.0f);
    EXPECT_EQ(wall.getName(), "墙面_0001");
    EXPECT_TRUE(wall.rebuild);

    // Drawn in black along its segments, nothing across the open side.
    std::vector<unsigned char> pixels = frame_pixels();
    ASSERT_FALSE(pixels.empty()) << "the view could not draw";
    EXPECT_TRUE(colour_near(pixels, pixel_of((a.x + b.x) / 2, a.y), {0, 0, 0}));
    EXPECT_TRUE(colour_near(pixels, pixel_of(b.x, (b.y + c.y) / 2), {0, 0, 0}));
    EXPECT_FALSE(colour_near(pixels, pixel_of((a.x + c.x) / 2, (a.y + c.y) / 2), {0, 0, 0}));

    // Select picks it at the middle of a segment and it is drawn in the highlight colour.
    send_command(kCmdSelect2D);
    view_click(view, pixel_of((a.x + b.x) / 2, a.y));
    EXPECT_EQ(g_walls.selectedWalls, std::vector<int>{0});
    EXPECT_TRUE(g_walls.selectedPoints.empty());
    pixels = frame_pixels();
    EXPECT_TRUE(colour_near(pixels, pixel_of((a.x + b.x) / 2, a.y), {255, 0, 0}));

    // Move Selected and a drag: the outline follows the pointer.
    g_snap_to_grid = 0;
    ASSERT_TRUE(view->SetMoveMode());
    const wxPoint from = pixel_of(c), to = from + wxPoint(20, -10);
    view_mouse(view, wxEVT_LEFT_DOWN, from);
    view_mouse(view, wxEVT_MOTION, to);
    view_mouse(view, wxEVT_LEFT_UP, to);
    const View2DBounds& bounds = view->Bounds();
    const double across = 20 * (bounds.right - bounds.left) / size.x, up = 10 * (bounds.top - bounds.bottom) / size.y;
    EXPECT_NEAR(g_walls.walls[0].outline[0].x, a.x + across, 1e-3);
    EXPECT_NEAR(g_walls.walls[0].outline[0].y, a.y + up, 1e-3);
    EXPECT_NEAR(g_walls.walls[0].outline[2].x, c.x + across, 1e-3);

    // Delete Selected, answered Yes, removes it.
    ScopedScriptedUi scripted;
    send_command(kCmdDeleteSelected);
    EXPECT_TRUE(g_walls.walls.empty());
    EXPECT_TRUE(g_walls.selectedWalls.empty());
}

TEST_F(Walls2DGuiTest, AreasAreStoredWithYNegatedAndPropertyOpensOnlyForJumpAreas) {
    g_show_areas = 0;
    send_command(kCmdNewRoamingArea);
    EXPECT_EQ(g_mouse_mode, 46);
    EXPECT_EQ(g_show_areas, 1) << "New Roaming Area shows the areas in 3D";
    const Point2 a = grid_point(0.2, 0.2), b = grid_point(0.45, 0.2), c = grid_point(0.45, 0.45);
    drawLine({a, b, c});
    ASSERT_EQ(g_roaming_areas.areas.size(), 1u);
    const AreaPolygon& area = g_roaming_areas.areas[0];
    ASSERT_EQ(area.count, 3);
    const Point2 drawn[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(area.vertices[i].x, drawn[i].x) << "vertex " << i;
        EXPECT_DOUBLE_EQ(area.vertices[i].y, -drawn[i].y) << "vertex " << i;
    }
    EXPECT_STREQ(area.name, "");
    // Shown where it was drawn, in the first roaming area's orange, closing edge included.
    const std::vector<unsigned char> pixels = frame_pixels();
    ASSERT_FALSE(pixels.empty()) << "the view could not draw";
    EXPECT_TRUE(colour_near(pixels, pixel_of((a.x + c.x) / 2, (a.y + c.y) / 2), {255, 178, 0}, 30));

    send_command(kCmdNewJumpArea);
    EXPECT_EQ(g_mouse_mode, 47);
    const Point2 d = grid_point(0.6, 0.6), e = grid_point(0.8, 0.6), f = grid_point(0.8, 0.8);
    drawLine({d, e, f});
    ASSERT_EQ(g_jump_areas.areas.size(), 1u);
    EXPECT_EQ(g_jump_areas.areas[0].count, 3);
    EXPECT_DOUBLE_EQ(g_jump_areas.areas[0].vertices[2].y, -f.y);

    // Insert New Vertex with nothing selected changes no geometry.
    g_show_areas = 0;
    send_command(kCmdInsertVertex);
    EXPECT_EQ(g_show_areas, 1);
    EXPECT_EQ(g_roaming_areas.areas[0].count, 3);
    EXPECT_EQ(g_jump_areas.areas[0].count, 3);

    // Property with a roaming area picked opens nothing; with a jump-area vertex picked it
    // opens the jump-area window.
    send_command(kCmdSelect2D);
    view_click(view, pixel_of((a.x + b.x) / 2, a.y));
    EXPECT_EQ(g_roaming_areas.selectedAreas, std::vector<int>{0});
    send_command(kCmdProperty);
    pump_events(2);
    EXPECT_EQ(find_top_level<CJumpAreaDialog>(), nullptr);

    view_click(view, pixel_of(e));
    ASSERT_EQ(g_jump_areas.selectedVertices.size(), 1u);
    EXPECT_EQ(g_jump_areas.selectedVertices[0].vertex, 1);
    EXPECT_TRUE(g_roaming_areas.selectedAreas.empty()) << "a click without Ctrl starts a new selection";
    send_command(kCmdProperty);
    pump_events(2);
    CJumpAreaDialog* dialog = find_top_level<CJumpAreaDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetParent(), view);
    // A second Property shows the same window again.
    dialog->Hide();
    send_command(kCmdProperty);
    pump_events(2);
    EXPECT_EQ(find_top_level<CJumpAreaDialog>(), dialog);
}

}  // namespace

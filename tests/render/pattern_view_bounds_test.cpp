// The 2D view's box: window pixels to pattern units, pan, zoom and wheel steps, and the rule
// that keeps at least 10 units and 10 to 200 grid cells across the width.
#include "render/view_2d_bounds.h"

#include <gtest/gtest.h>

#include "records/geometry.h"
#include "scene/grid_snap.h"
#include "scene/view_settings.h"

namespace {

class ViewBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_grid_size = 30.0f;
        g_view2d_aspect = 0.5f;
        g_transform_speed = 1.0;
    }
    void TearDown() override {
        g_grid_size = 30.0f;
        g_grid_width = 20000.0f;
        g_grid_height = 16000.0f;
        g_view2d_aspect = 1.0f;
        g_transform_speed = 1.0;
    }
};

TEST_F(ViewBoundsTest, WindowPixelsMapToTheBox) {
    View2DBounds b;
    b.left = -100, b.right = 300, b.bottom = 50, b.top = 250;
    struct Case {
        double px, py, x, y;
    } cases[] = {
        {0, 200, -100, 50},    // bottom-left corner (py counts downwards)
        {400, 0, 300, 250},    // top-right corner
        {100, 100, 0, 150},    // a quarter across, half way up
        {200, 150, 100, 100},
    };
    for (const Case& c : cases) {
        const Point2 p = window_to_world_2d(b, 400, 200, c.px, c.py);
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.px << "," << c.py;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.px << "," << c.py;
    }
}

TEST_F(ViewBoundsTest, AdaptKeepsWidthAspectAndCellCount) {
    struct Case {
        float left, right, gridBefore;
        float right_after, grid_after;
    } cases[] = {
        {0, 4, 30, 10, 1},          // below 10 units: exactly 10, grid 1
        {0, 20000, 30, 20000, 100}, // 666 cells: 20000 / 200
        {0, 2000, 30, 2000, 30},    // 66 cells: unchanged
        {0, 250, 30, 250, 25},      // 8 cells: 250 / 10
        {100, 50, 30, 110, 1},      // turned inside out by a zoom
    };
    for (const Case& c : cases) {
        View2DBounds b;
        b.left = c.left, b.right = c.right, b.bottom = -20;
        g_grid_size = c.gridBefore;
        adapt_2d_view_bounds(b);
        EXPECT_FLOAT_EQ(b.right, c.right_after) << c.left << ".." << c.right;
        EXPECT_FLOAT_EQ(g_grid_size, c.grid_after) << c.left << ".." << c.right;
        EXPECT_FLOAT_EQ(g_grid_width, b.right - b.left);
        EXPECT_FLOAT_EQ(b.top, b.bottom + (b.right - b.left) * 0.5f);
        EXPECT_FLOAT_EQ(g_grid_height, (b.right - b.left) * 0.5f);
    }
}

TEST_F(ViewBoundsTest, PanZoomAndWheel) {
    View2DBounds b;
    pan_2d_view(b, 10, -20);
    EXPECT_FLOAT_EQ(b.left, -1010);
    EXPECT_FLOAT_EQ(b.right, 990);
    EXPECT_FLOAT_EQ(b.bottom, -980);
    EXPECT_FLOAT_EQ(b.top, 1020);

    struct Zoom {
        float dx, dy, step;
    } zooms[] = {{3, 5, 5}, {-7, 2, -7}, {4, -4, -4}};
    for (const Zoom& z : zooms) {
        View2DBounds v;
        zoom_2d_view(v, z.dx, z.dy);
        EXPECT_FLOAT_EQ(v.left, -1000 + z.step);
        EXPECT_FLOAT_EQ(v.right, 1000 - z.step);
        EXPECT_FLOAT_EQ(v.top, 1000 - z.step);
    }

    g_transform_speed = 0.2;
    View2DBounds w;
    wheel_2d_view(w, 120);  // away from the user: zoom in by 24 units a side
    EXPECT_FLOAT_EQ(w.left, -976);
    EXPECT_FLOAT_EQ(w.right, 976);
    EXPECT_FLOAT_EQ(w.bottom, -976);
    wheel_2d_view(w, 0x10000 - 120);  // the delta is a signed 16-bit value
    EXPECT_FLOAT_EQ(w.left, -1000);
}

}  // namespace

// The animation edit window's scale motion: factors from the pixel motion, held in range, and 0
// on an axis the 2D Scale window switched off; and its resize, which keeps 2 units across and a
// grid of at least 1.
#include <gtest/gtest.h>

#include "render/anim_edit_ruler.h"
#include "render/view_2d_bounds.h"
#include "scene/grid_snap.h"

namespace {

TEST(AnimEditScaleFactors, FollowTheMotionWithinTheirRange) {
    struct Case {
        const char* name;
        float dx, dy;
        bool xOn, yOn;
        float fx, fy;
    };
    // Away from the limits a factor is 1 + motion / 1000, so 50 gives 1.05. A motion of 101 would
    // give 1.101 and meets the cap; -1000 would give 0 and is lifted to 1e-6, while -2000 passes
    // through as -1.
    const Case cases[] = {
        {"no motion", 0, 0, true, true, 1.0f, 1.0f},
        {"a thousandth per pixel", 50, -50, true, true, 1.05f, 0.95f},
        {"growth capped", 200, 101, true, true, 1.100001f, 1.100001f},
        {"shrunk to nothing", -1000, -999.9999f, true, true, 1e-6f, 1e-6f},
        {"turned over", -2000, 0, true, true, -1.0f, 1.0f},
        {"axes switched off", 50, 50, false, false, 0.0f, 0.0f},
        {"one axis off", 50, 50, true, false, 1.05f, 0.0f},
    };
    for (const Case& c : cases) {
        // No case expects -7, so a factor left unwritten fails, even on an axis that is off.
        float fx = -7, fy = -7;
        anim_edit_scale_factors(c.dx, c.dy, c.xOn, c.yOn, &fx, &fy);
        // The tolerance is smaller than 1e-6, so the smallest factor is still told apart from 0.
        EXPECT_NEAR(fx, c.fx, 3e-7) << c.name;
        EXPECT_NEAR(fy, c.fy, 3e-7) << c.name;
    }
}

TEST(AnimEditResize, KeepsTwoUnitsAcrossAndAGridOfAtLeastOne) {
    struct Case {
        const char* name;
        float left, right, gridBefore;
        float rightAfter, gridAfter;
    };
    // A window that is too narrow or reversed keeps its left edge and gets right = left + 2: left
    // 5 with right 0 ends at 7.
    const Case cases[] = {
        {"the window at its start", -100, 6200, 30, 6200, 31},
        {"narrower than 2", 0, 1, 30, 2, 1},
        {"narrower than 10", 0, 5, 30, 5, 1},
        {"turned inside out", 5, 0, 30, 7, 1},
    };
    // Both globals are put back after the loop; a failed EXPECT does not leave the test early.
    const float aspect = g_view2d_aspect, grid = g_grid_size;
    g_view2d_aspect = 0.5f;
    for (const Case& c : cases) {
        g_grid_size = c.gridBefore;
        View2DBounds b{c.left, c.right, 0, 0, -200, 200};
        adapt_2d_view_bounds(b, 2.0f);
        EXPECT_FLOAT_EQ(b.right, c.rightAfter) << c.name;
        EXPECT_FLOAT_EQ(b.top, (b.right - b.left) * 0.5f) << c.name;
        EXPECT_FLOAT_EQ(g_grid_size, c.gridAfter) << c.name;
    }
    g_view2d_aspect = aspect;
    g_grid_size = grid;
}

}  // namespace

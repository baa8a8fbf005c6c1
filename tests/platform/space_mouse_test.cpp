// The 3D mouse's button texts and the motions its events make of the view and of the selection,
// with each axis switch; and no source without the daemon.
#include "platform/space_mouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

TEST(SpaceMouse, ButtonTexts) {
    struct Case {
        int button;
        bool pressed;
        const char* text;
    };
    // Only 1 to 8 and 31 have names of their own here; 0, 9 and 30 give a question mark. The
    // comparison is exact, so the space that ends each pressed text and is absent from the
    // released ones counts too.
    for (const Case& c : {Case{1, true, "Button 1 Pressed "}, Case{8, true, "Button 8 Pressed "},
                          Case{31, true, "Fit Button Pressed "}, Case{9, true, "Button ? Pressed "},
                          Case{0, true, "Button ? Pressed "}, Case{3, false, "Button 3 Released"},
                          Case{31, false, "Fit Button Released"}, Case{30, false, "Button ? Released"}})
        EXPECT_EQ(space_mouse_button_text(c.button, c.pressed), c.text) << c.button;
}

TEST(SpaceMouse, ViewMotionFollowsTheSwitchedOnAxes) {
    SpaceMouseEvent e;
    e.kind = SpaceMouseEvent::kMotion;
    e.tx = 10, e.ty = 20, e.tz = 30, e.rx = 5, e.ry = -15, e.rz = 40;
    // The literal is about 1.9e-8 more than pi/180. Over 2000 units that makes roughly 0.00004,
    // far above the 1e-9 tolerance below, so writing pi/180 here would fail the test.
    const double rise = std::sin(0.01745331111111111) * 2000.0 * 5 * 0.2;
    struct Case {
        // Switches in the order tx, ty, tz, rx, ry, rz; 0 turns an axis off.
        int32_t axes[6];
        double eyeRise, pivot[3], yaw;
    };
    // With scale 0.1 the pivot is -10 * 0.1 = -1, -20 * 0.1 = -2 and 30 * 0.1 = 3, and the yaw is
    // -15 * 0.2 = -3. A switched-off axis zeroes its own part and leaves the others alone.
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1}, rise, {-1.0, -2.0, 3.0}, -3.0},
        {{0, 1, 1, 1, 1, 1}, rise, {0.0, -2.0, 3.0}, -3.0},
        {{1, 0, 1, 1, 1, 1}, rise, {-1.0, 0.0, 3.0}, -3.0},
        {{1, 1, 0, 1, 1, 1}, rise, {-1.0, -2.0, 0.0}, -3.0},
        {{1, 1, 1, 0, 1, 1}, 0.0, {-1.0, -2.0, 3.0}, -3.0},
        {{1, 1, 1, 1, 0, 1}, rise, {-1.0, -2.0, 3.0}, 0.0},
        {{1, 1, 1, 1, 1, 0}, rise, {-1.0, -2.0, 3.0}, -3.0},  // the view never rolls
        {{0, 0, 0, 0, 0, 0}, 0.0, {0.0, 0.0, 0.0}, 0.0},
    };
    for (const Case& c : cases) {
        const SpaceMouseViewMotion m = space_mouse_view_motion(e, c.axes, 2000.0, 0.1);
        const std::string axes = testing::PrintToString(std::vector<int>(c.axes, c.axes + 6));
        EXPECT_NEAR(m.eyeRise, c.eyeRise, 1e-9) << axes;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.pivot[k], c.pivot[k], 1e-9) << axes << k;
        EXPECT_NEAR(m.yaw, c.yaw, 1e-9) << axes;
    }
    EXPECT_NEAR(rise, 34.9, 0.1);  // one degree's rise at 2000 units, for 5 device units
}

TEST(SpaceMouse, SelectionMotionFollowsTheSwitchedOnAxes) {
    SpaceMouseEvent e;
    e.kind = SpaceMouseEvent::kMotion;
    e.tx = 10, e.ty = 20, e.tz = 30, e.rx = 5, e.ry = -15, e.rz = 40;
    // Round -1 leaves all six axes on; rounds 0 to 2 switch off a move and 3 to 5 a turn.
    for (int off = -1; off < 6; ++off) {
        int32_t axes[6] = {1, 1, 1, 1, 1, 1};
        if (off >= 0) axes[off] = 0;
        const SpaceMouseSelectionMotion m = space_mouse_selection_motion(e, axes);
        // Moves keep their size with x and y negated; turns are a fifth of the device value, so rz
        // 40 gives 8 and, unlike in the view, does count.
        const double move[3] = {-10, -20, 30}, turn[3] = {1, -3, 8};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.move[k], off == k ? 0.0 : move[k], 1e-9) << off << k;
            EXPECT_NEAR(m.turn[k], off == 3 + k ? 0.0 : turn[k], 1e-9) << off << k;
        }
    }
}

TEST(SpaceMouse, NoDaemonNoSource) {
    // With a daemon's socket present the result would depend on the machine, so the test is
    // skipped.
    if (std::filesystem::exists("/var/run/spnav.sock")) GTEST_SKIP() << "a spacenavd daemon runs here";
    EXPECT_EQ(open_space_mouse(), nullptr);
}

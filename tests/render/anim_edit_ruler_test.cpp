// The animation edit window's time ruler in an off-screen context, and the pan and zoom of its
// time window.
#include "render/anim_edit_ruler.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "animation/anim_edit_keys.h"
#include "render/view_2d_bounds.h"
#include "scene/grid_snap.h"
#include "scene/scene_object.h"
#include "support/gl_fixture.h"

namespace {

// 64 x 64 pixels over the initial window's bounds (-100 .. 6200 by -1000 .. 1000).
class AnimEditRulerTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // GL calls need the context, so the base class's SetUp comes first.
        glViewport(0, 0, 64, 64);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The projection spans the same bounds that near() uses to turn world points into pixels;
        // change both together.
        glOrtho(w.left, w.right, w.bottom, w.top, w.nearPlane, w.farPlane);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        for (ObjectKeyframe* k = item.keyframes; k;) {
            // The link is read before its key is deleted.
            ObjectKeyframe* next = k->next;
            delete k;
            k = next;
        }
    }
    void addKey(double time) {
        auto* key = new ObjectKeyframe{};
        key->time = time;
        // Walks the links to the first null one, so an empty list needs no special case. Keys are
        // appended as given, not sorted, so tests add them in time order.
        ObjectKeyframe** at = &item.keyframes;
        while (*at) at = &(*at)->next;
        *at = key;
    }
    // Whether a pixel within one of the world point's pixel is about (r, g, b).
    bool near(double x, double y, int r, int g, int b) {
        glFinish();
        // For example x = 950 gives 1050 / 6300 * 64 = 10.67, column 10, and y = 0 gives row 32. A
        // column covers about 98 units, hence the search of the neighbouring pixels.
        const int px = static_cast<int>((x - w.left) / (w.right - w.left) * 64);
        const int py = static_cast<int>((y - w.bottom) / (w.top - w.bottom) * 64);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // Points on the border, such as x = -100 in column 0, have neighbours outside the
                // picture.
                if (px + dx < 0 || py + dy < 0 || px + dx > 63 || py + dy > 63) continue;
                const auto p = gl_.pixel(px + dx, py + dy);
                if (std::abs(p[0] - r) < 30 && std::abs(p[1] - g) < 30 && std::abs(p[2] - b) < 30) return true;
            }
        return false;
    }
    AnimEditWindow w;
    SceneObject item{};
};

TEST_F(AnimEditRulerTest, KeysAtTheirTimesJoinedByRedLines) {
    addKey(0);
    addKey(5);
    addKey(10);
    draw_anim_edit_time_ruler(&item, w.left, w.right, w.bottom, w.top, w.start, w.end);
    // Keys at 0, 5 and 10 s of 0 .. 30 s lie at x -100, 950 and 2000.
    EXPECT_TRUE(near(950, 0, 0, 255, 0));
    // Column 21, well clear of the key in column 10, so the two checks cannot meet the same point.
    EXPECT_TRUE(near(2000, 0, 0, 255, 0));
    EXPECT_TRUE(near(1475, 0, 255, 0, 0)) << "the line between the second and third keys";
    EXPECT_FALSE(near(3500, 0, 255, 0, 0)) << "nothing after the last key";
    EXPECT_FALSE(near(3500, 0, 0, 255, 0));
    // The black base line near the bottom.
    EXPECT_TRUE(near(3000, -990, 0, 0, 0));
}

TEST_F(AnimEditRulerTest, APickedKeyShowsInTheHighlightColourOverItsGreenPoint) {
    addKey(0);
    addKey(5);
    addKey(10);
    // A range from 5 to 5 takes in just the middle key.
    select_anim_edit_points(&item, 5, 5, false);
    draw_anim_edit_time_ruler(&item, w.left, w.right, w.bottom, w.top, w.start, w.end);
    // The selection lives outside the fixture, so it is freed here; the pixels are already drawn
    // and can still be checked.
    free_anim_edit_selection();
    // The missing green is what shows the pick, since the red joining lines also reach this point.
    EXPECT_FALSE(near(950, 0, 0, 255, 0)) << "the picked key";
    EXPECT_TRUE(near(950, 0, 255, 0, 0));
    EXPECT_TRUE(near(2000, 0, 0, 255, 0)) << "a key not picked";
}

TEST_F(AnimEditRulerTest, WithoutAnItemOrAWindowOnlyTheRulerIsDrawn) {
    addKey(5);
    // The item has a key at 5 s, which would show at x = 950 if it were drawn.
    draw_anim_edit_time_ruler(nullptr, w.left, w.right, w.bottom, w.top, w.start, w.end);
    EXPECT_FALSE(near(950, 0, 0, 255, 0));
    // A window of no length places no key (it would divide by zero).
    draw_anim_edit_time_ruler(&item, w.left, w.right, w.bottom, w.top, 4, 4);
    EXPECT_FALSE(near(-100, 0, 0, 255, 0));
    EXPECT_TRUE(near(3000, -990, 0, 0, 0));
}

TEST(AnimEditWindow, PanAndZoomKeepTheTimeWindowAtOrAfterZeroAndAtLeastOneSecondLong) {
    const float grid = g_grid_size;
    g_view2d_aspect = 2000.0f / 6300.0f;
    // Panning shifts start, end and left by a tenth of a unit per pixel against the motion: -20
    // gives +2. A shift of -0.5 still moves the end to 29.5 while the start stops at 0, whereas -1
    // is dropped whole. Zooming takes the same tenth off the end only: 295 would leave 0.5 s and
    // is raised to 1 s, and 400 would put the end at -10 and is dropped.
    struct Case {
        const char* what;
        bool zoom;
        float dx, dy;
        float start, end, left;
    } cases[] = {
        {"a pan to the left moves the window later", false, -20, 0, 2, 32, -98},
        {"a pan that would start at -1 is ignored", false, 10, 0, 0, 30, -100},
        {"a pan to -0.5 s is kept at 0", false, 5, 0, 0, 29.5f, -100.5f},
        {"zoom by 200: 20 s off the end", true, 200, 0, 0, 10, -100},
        {"zoom by 295: not below 1 s", true, 295, 0, 0, 1, -100},
        {"zoom with the end before the start is ignored", true, 400, 0, 0, 30, -100},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so every row starts from 0 .. 30 s with left at -100.
        AnimEditWindow w;
        if (c.zoom) zoom_anim_edit_window(w, c.dx, c.dy);
        else pan_anim_edit_window(w, c.dx, c.dy);
        // Settling follows the pan or zoom, and the expected values hold for the two steps
        // together.
        settle_anim_edit_window(w);
        EXPECT_FLOAT_EQ(w.start, c.start) << c.what;
        EXPECT_FLOAT_EQ(w.end, c.end) << c.what;
        EXPECT_FLOAT_EQ(w.left, c.left) << c.what;
        EXPECT_GE(w.right - w.left, 10) << c.what;
    }
    g_grid_size = grid;
}

}  // namespace

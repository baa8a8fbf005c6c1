#include "render/motion_path_drawing.h"

#include "animation/keyframes.h"
#include "animation/motion_path.h"
#include "render/render_globals.h"
#include "support/gl_fixture.h"

#include <GL/gl.h>

namespace {

// One scene unit per pixel, the origin in the middle of the 64 x 64 picture, black background.
class MotionPathDrawing : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-32, 32, -32, 32, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        g_drawing_enabled = true;
        g_curve_path_on = 0;
        path.clear();
    }
    void TearDown() override { g_curve_path_on = 0; }
    bool red(int x, int y) {
        const auto p = gl_.pixel(x, y);
        return p[0] > 200 && p[1] < 50 && p[2] < 50;
    }
    CMotionPath path;
};

TEST_F(MotionPathDrawing, StraightSegmentsJoinThePointsInTheHighlightColour) {
    path.addPoint(Point5{-20, 10.5, 0, 0, 0});
    path.addTime(0);
    path.addPoint(Point5{20, 10.5, 0, 0, 0});
    path.addTime(1);
    path.draw();
    glFinish();
    EXPECT_TRUE(red(32, 42));
    EXPECT_TRUE(red(40, 42));
    EXPECT_FALSE(red(32, 22));
}

TEST_F(MotionPathDrawing, NothingForOnePointOrWithDrawingOff) {
    path.addPoint(Point5{0, 0.5, 0, 0, 0});
    path.addTime(0);
    path.draw();
    path.addPoint(Point5{20, 0.5, 0, 0, 0});
    path.addTime(1);
    g_drawing_enabled = false;
    path.draw();
    g_drawing_enabled = true;
    glFinish();
    for (int x = 30; x < 54; ++x) EXPECT_FALSE(red(x, 32)) << x;
}

TEST_F(MotionPathDrawing, TheCurveMarksItsPointsAndDrawsDashesThroughSamples) {
    // A vertical path; scene z goes to GL negated, so z = 10 lies inside the depth range.
    path.addPoint(Point5{0.5, -19.5, 0, 0, 0});
    path.addTime(0);
    path.addPoint(Point5{0.5, 20.5, 10, 0, 0});
    path.addTime(1);
    path.buildCurve();
    g_curve_path_on = 1;
    path.draw();
    glFinish();
    // The control points are marked (the last one sits at window row 52).
    EXPECT_TRUE(red(32, 52));
    // No straight segment is drawn with curve paths on: the curve's dashes pair the samples at
    // 0 and 0.1 s (rows 12.5 .. 15.1), 0.2 and 0.3 s, ..., leaving the stretch from 0.1 to 0.2 s
    // (rows 15.1 .. 18.6) empty.
    EXPECT_TRUE(red(32, 13));
    EXPECT_FALSE(red(32, 17));
}

}  // namespace

// The scene point under a window pixel, read back from a drawn depth buffer.
#include <GL/gl.h>
#include <GL/glu.h>

#include "render/unproject.h"
#include "scene/selection_transforms.h"
#include "support/gl_fixture.h"

namespace {

// 64 x 64 pixels, orthographic over x, y in -32..32 and depths 1..10; the modelview shifts by
// (8, 0, -4), and a quad at object z = -1 (eye depth 5) covers the left half of the window.
class UnprojectTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-32, 32, -32, 32, 1, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(8, 0, -4);
        glBegin(GL_QUADS);
        glVertex3d(-40, -40, -1);
        glVertex3d(-8, -40, -1);
        glVertex3d(-8, 40, -1);
        glVertex3d(-40, 40, -1);
        glEnd();
        glFinish();
    }
};

TEST_F(UnprojectTest, APixelOnTheQuadGivesItsObjectPointWithZNegated) {
    // Window (16, 16) from the top is GL row 48: eye (-16, 16), object (-24, 16, -1).
    Point5 out{7, 7, 7, 0.5, 0.25};
    unproject_screen_point(out, 16, 16);
    EXPECT_NEAR(out.x, -24.0, 1e-3);
    EXPECT_NEAR(out.y, 16.0, 1e-3);
    EXPECT_NEAR(out.z, 1.0, 1e-3);
    EXPECT_EQ(out.u, 0.5);
    EXPECT_EQ(out.v, 0.25);
}

TEST_F(UnprojectTest, EmptyBackgroundGivesTheOrigin) {
    Point5 out{7, 7, 7, 0.5, 0.25};
    unproject_screen_point(out, 48, 16);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.0);
    EXPECT_EQ(out.z, 0.0);
}

// A camera at height 100 looking down 45 degrees over the floor: each pixel row meets the floor
// plane at its own distance; the top row meets it only beyond the far plane.
TEST(UnprojectToFloor, TheCursorRayMeetsTheFloorPlaneInFrontOfTheEye) {
    OffscreenGL gl(64, 64);
    ASSERT_TRUE(gl.ok());
    gl.makeCurrent();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 100, 0, 0, 0, -100, 0, 1, 0);
    Point5 out{7, 7, 7, 0.5, 0.25};
    // The window's middle looks along the view axis: the floor 100 ahead (scene z +100).
    ASSERT_TRUE(unproject_to_floor(out, 32, 32));
    EXPECT_NEAR(out.x, 0.0, 1.0);
    EXPECT_EQ(out.y, 0.0);
    EXPECT_NEAR(out.z, 100.0, 4.0);
    EXPECT_EQ(out.u, 0.5);
    // The bottom row looks straight down; the top row almost along the horizon.
    ASSERT_TRUE(unproject_to_floor(out, 32, 63));
    EXPECT_NEAR(out.z, 0.0, 6.0);
    EXPECT_FALSE(unproject_to_floor(out, 32, 0));
}

}  // namespace

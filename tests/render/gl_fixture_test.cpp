// The off-screen context every drawing test relies on: drawing, reading back and picking.
#include "support/gl_fixture.h"

#include <GL/glu.h>

TEST_F(GLTest, DrawsReadsBackAndPicks) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(10, 10); glVertex2f(30, 10); glVertex2f(30, 30); glVertex2f(10, 30);
    glEnd();

    // The quad covers 10 to 30 both ways, so (20, 20) is well inside and (50, 50) well outside,
    // clear of edge rounding.
    auto inside = gl_.pixel(20, 20);
    auto outside = gl_.pixel(50, 50);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(outside[0], 0);

    GLuint hits[64];
    glSelectBuffer(64, hits);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(7);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    GLint viewport[4] = {0, 0, 64, 64};
    // The pick matrix must be multiplied in before glOrtho, so that it narrows the finished
    // projection to 2 x 2 pixels round (20, 20).
    gluPickMatrix(20, 20, 2, 2, viewport);
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glBegin(GL_QUADS);
    glVertex2f(10, 10); glVertex2f(30, 10); glVertex2f(30, 30); glVertex2f(10, 30);
    glEnd();
    glPopName();
    GLint count = glRenderMode(GL_RENDER);
    ASSERT_EQ(count, 1);
    // A hit record holds the name count, the least and greatest depth, then the names, so the
    // pushed 7 is at index 3.
    EXPECT_EQ(hits[0], 1u);  // one name in the record
    EXPECT_EQ(hits[3], 7u);
}

#include "render/unproject.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

// The current GL matrices and viewport, for unprojecting window pixel rows counted from the top.
struct GlProjection {
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
    GlProjection() {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    GLint glY(int y) const { return viewport[3] - y; }
    bool unproject(int x, int y, double depth, GLdouble (&p)[3]) const {
        return gluUnProject(x, glY(y), depth, modelview, projection, viewport, &p[0], &p[1], &p[2]) == GL_TRUE;
    }
};

}  // namespace

bool unproject_to_floor(Point5& out, int x, int y) {
    const GlProjection gl;
    GLdouble near[3], far[3];
    if (!gl.unproject(x, y, 0.0, near) || !gl.unproject(x, y, 1.0, far)) return false;
    const double dy = far[1] - near[1];
    if (std::abs(dy) < 1e-12) return false;
    // The floor must lie in front of the eye, within the view's depth range.
    const double t = -near[1] / dy;
    if (t < 0.0 || t > 1.0) return false;
    out.x = near[0] + t * (far[0] - near[0]);
    out.y = 0.0;
    out.z = -(near[2] + t * (far[2] - near[2]));
    return true;
}

void unproject_screen_point(Point5& out, int x, int y) {
    const GlProjection gl;
    GLfloat depth = 1.0f;
    glReadPixels(x, gl.glY(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    out.x = out.y = out.z = 0.0;
    // Exactly 0 or 1: nothing was drawn under the pixel.
    if (depth == 0.0f || depth == 1.0f) return;
    GLdouble p[3] = {0.0, 0.0, 0.0};
    if (!gl.unproject(x, y, depth, p)) return;
    out.x = p[0];
    out.y = p[1];
    out.z = -p[2];
}

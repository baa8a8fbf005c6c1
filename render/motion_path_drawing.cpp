/*
 * Draws a motion path in immediate mode: CMotionPath::draw joins the path's points with straight
 * segments or hands over to the curve, which CSplineCurve::draw samples by time.
 */
#include "render/motion_path_drawing.h"

#include <GL/gl.h>

#include <cstddef>

#include "animation/keyframes.h"
#include "animation/motion_path.h"
#include "scene/drawing_switch.h"

// Colour of highlighted marks: motion paths and splines.
double g_highlight_color[3] = {1.0, 0.0, 0.0};

namespace {

void vertex(const Point5& p) { glVertex3d(p.x, p.y, -p.z); }

}  // namespace

void CSplineCurve::draw() const {
    if (!g_drawing_enabled || controlPoints.size() < 2) return;
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    // Two above the smallest supported size; if the query writes nothing, range keeps 1 and the
    // size is 3.
    glPointSize(range[0] + 2.0f);
    glColor3d(g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]);
    glBegin(GL_POINTS);
    for (size_t i = 1; i < controlPoints.size(); ++i) vertex(controlPoints[i]);
    glEnd();
    // Sampling runs from the second control point's time to the last but one's, so every sample
    // has a neighbour on both sides.
    const double last = controlPoints[controlPoints.size() - 2].u;
    glBegin(GL_LINES);
    for (float t = static_cast<float>(controlPoints[1].u); t <= last; t += 0.1f) {
        vertex(evaluate(t));
        if (t + 0.1f == t) break;  // a time so large that the step is lost
    }
    glEnd();
}

void CMotionPath::draw() const {
    if (!g_drawing_enabled || points.size() < 2) return;
    glColor3d(g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]);
    // With the curve switched on but still empty, the straight segments stand in for it.
    if (!g_curve_path_on || curve.controlPoints.empty()) {
        glBegin(GL_LINES);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            vertex(points[i]);
            vertex(points[i + 1]);
        }
        glEnd();
    }
    if (g_curve_path_on) curve.draw();
}

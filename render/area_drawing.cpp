// The roaming and jump areas drawn in the views: closed loops on the floor in 3D, on the plan in
// the 2D view with their selection marks, and under their pick names.
#include <GL/gl.h>

#include <algorithm>

#include "render/motion_path_drawing.h"
#include "render/scene_overlays.h"
#include "scene/areas.h"

namespace {

// Bounds the stored count so that the loops below stay inside the vertex array. A negative count
// becomes 0; then no loop body runs and the modulo by count is never reached.
int used(const AreaPolygon& a) { return std::clamp<int>(a.count, 0, kMaxAreaVertices); }

// Areas keep y negated: the plan shows them the right way up.
void plan_vertex(const Point2& p) { glVertex3f(static_cast<float>(p.x), static_cast<float>(-p.y), 5.0f); }

void closed_loop_2d(const AreaPolygon& area) {
    const int count = used(area);
    glBegin(GL_LINES);
    // GL_LINES takes separate pairs: with 4 vertices the sides are 0-1, 1-2, 2-3 and 3-0, the
    // modulo closing the loop.
    for (int i = 0; i < count; ++i) {
        plan_vertex(area.vertices[i]);
        plan_vertex(area.vertices[(i + 1) % count]);
    }
    glEnd();
}

}  // namespace

// Stored y becomes z without the plan's negation, at height 5. Jump areas are green; in a plain
// set the first area is orange and the others black.
void CAreaSet::drawLoops(bool jump) const {
    for (size_t a = 0; a < areas.size(); ++a) {
        const AreaPolygon& area = areas[a];
        if (jump) glColor3d(0, 1, 0);
        else if (a == 0) glColor3d(1, 0.7, 0);
        else glColor3d(0, 0, 0);
        const int count = used(area);
        glBegin(GL_LINES);
        for (int i = 0; i < count; ++i) {
            const Point2& p = area.vertices[i];
            const Point2& q = area.vertices[(i + 1) % count];
            glVertex3f(static_cast<float>(p.x), 5.0f, static_cast<float>(p.y));
            glVertex3f(static_cast<float>(q.x), 5.0f, static_cast<float>(q.y));
        }
        glEnd();
    }
}

void CAreaSet::draw3D() const { drawLoops(false); }

void CJumpAreaSet::draw3D() const { drawLoops(true); }

void CAreaSet::drawLoops2D(bool jump) const {
    glLineWidth(smallest_line_width() + 1);
    for (size_t a = 0; a < areas.size(); ++a) {
        if (jump) glColor3d(0, 1, 0);
        else if (a == 0) glColor3d(1, 0.7, 0);
        else glColor3d(0, 0, 0);
        closed_loop_2d(areas[a]);
    }
    drawSelection2D();
}

void CAreaSet::draw2D() const { drawLoops2D(false); }

void CJumpAreaSet::draw2D() const { drawLoops2D(true); }

// Picked vertices take precedence over picked areas. While there are some, the vertices of every
// area are drawn black, the picked ones again in the highlight colour, and no area outline is
// marked.
void CAreaSet::drawSelection2D() const {
    glPointSize(smallest_point_size() + 5);
    if (!selectedVertices.empty()) {
        glColor3d(0, 0, 0);
        glBegin(GL_POINTS);
        for (const AreaPolygon& area : areas)
            for (int i = 0; i < used(area); ++i) plan_vertex(area.vertices[i]);
        glEnd();
        glColor3d(g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]);
        glBegin(GL_POINTS);
        for (const AreaVertexRef& r : selectedVertices) {
            // A reference whose area or vertex index lies outside the present lists is passed over
            // rather than used as an index.
            if (r.area < 0 || static_cast<size_t>(r.area) >= areas.size()) continue;
            const AreaPolygon& area = areas[static_cast<size_t>(r.area)];
            if (r.vertex >= 0 && r.vertex < used(area)) plan_vertex(area.vertices[r.vertex]);
        }
        glEnd();
        return;
    }
    if (selectedAreas.empty()) return;
    glColor3d(g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]);
    glLineWidth(smallest_line_width() + 1);
    for (int a : selectedAreas)
        if (a >= 0 && static_cast<size_t>(a) < areas.size()) closed_loop_2d(areas[static_cast<size_t>(a)]);
}

// A vertex carries three names (vertex_name, area, vertex) and an outline two (area_name, area),
// so the number of names in a hit also tells them apart. Pushes and pops balance, leaving the name
// stack as it was found.
void CAreaSet::drawForPick2D(uint32_t area_name, uint32_t vertex_name) const {
    for (size_t a = 0; a < areas.size(); ++a) {
        const AreaPolygon& area = areas[a];
        for (int i = 0; i < used(area); ++i) {
            // OpenGL does not allow name changes between glBegin and glEnd, so each vertex gets a
            // pair of its own.
            glPushName(vertex_name);
            glPushName(static_cast<GLuint>(a));
            glPushName(static_cast<GLuint>(i));
            glBegin(GL_POINTS);
            plan_vertex(area.vertices[i]);
            glEnd();
            glPopName();
            glPopName();
            glPopName();
        }
    }
    for (size_t a = 0; a < areas.size(); ++a) {
        const AreaPolygon& area = areas[a];
        if (used(area) < 1) continue;
        glPushName(area_name);
        glPushName(static_cast<GLuint>(a));
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < used(area); ++i) plan_vertex(area.vertices[i]);
        glEnd();
        glPopName();
        glPopName();
    }
}

void CAreaSet::drawForPick2D() const { drawForPick2D(78, 79); }

// Names other than the plain set's 78 and 79 keep hits on the two sets apart. The qualified call
// reaches the base's two-argument overload.
void CJumpAreaSet::drawForPick2D() const { CAreaSet::drawForPick2D(76, 77); }

// The walls' drawing and picking in the views: the outlines on the floor plan, the meshes under
// their pick names and the selection marks.
#include <GL/gl.h>

#include "render/motion_path_drawing.h"
#include "render/object_drawing.h"
#include "render/scene_overlays.h"
#include "scene/wall.h"

// Pushes no wall place itself: drawForPick3D has it on the name stack before the call.
void CWall::drawForPick() { name_object_geometry(&object); }

void CWallSet::drawForPick3D() {
    // Empties the name stack, so names left by the caller do not reach these hits; drawForPick2D
    // has no such call and adds to whatever is there.
    glInitNames();
    for (size_t w = 0; w < walls.size(); ++w) {
        glPushName(kWallPickName3D);
        glPushName(static_cast<GLuint>(w));
        walls[w].drawForPick();
        glPopName();
        glPopName();
    }
    glFlush();
}

void CWallSet::drawSelection3D() {
    glPointSize(smallest_point_size() + 5);
    glColor3d(g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]);
    forSelectedWalls([](CWall& w) {
        // draw_object_vertices takes no argument and relies on g_current_object, which stays at
        // the last selected wall afterwards.
        g_current_object = &w.object;
        draw_object_vertices();
    });
}

void CWallSet::drawSelectionCentre() {
    if (selectedWalls.empty()) return;
    glPointSize(smallest_point_size() + 5);
    glColor3d(0, 1, 0);
    glBegin(GL_POINTS);
    // Drawing coordinates negate the scene's z.
    glVertex3d(selectionCentre.x, selectionCentre.y, -selectionCentre.z);
    glEnd();
}

// The outline is an open line: three points give the segments 0-1 and 1-2, and nothing joins 2 to
// 0. Colour and line width are the caller's, so plain drawing, highlighting and picking can share
// it.
void CWall::drawOutline2D() const {
    if (outline.size() < 2) return;
    glBegin(GL_LINES);
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        glVertex3d(outline[i].x, outline[i].y, 0);
        glVertex3d(outline[i + 1].x, outline[i + 1].y, 0);
    }
    glEnd();
}

void CWallSet::draw2D() const {
    glColor3d(0, 0, 0);
    glLineWidth(smallest_line_width() + 1);
    for (const CWall& w : walls) w.drawOutline2D();
    drawSelection2D();
}

// Selected points take precedence: that branch returns before selected walls are highlighted.
void CWallSet::drawSelection2D() const {
    glPointSize(smallest_point_size() + 5);
    if (!selectedPoints.empty()) {
        glColor3d(0, 0, 0);
        glBegin(GL_POINTS);
        for (const CWall& w : walls)
            for (const Point2& p : w.outline) glVertex3d(p.x, p.y, 0);
        glEnd();
        glColor3d(g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]);
        glBegin(GL_POINTS);
        for (const WallPointRef& ref : selectedPoints) {
            // References to walls or points that do not exist are skipped. The sign is tested
            // before the cast, which would turn a negative place into a huge one.
            if (ref.wall < 0 || static_cast<size_t>(ref.wall) >= walls.size()) continue;
            const std::vector<Point2>& outline = walls[ref.wall].outline;
            if (ref.point < 0 || static_cast<size_t>(ref.point) >= outline.size()) continue;
            glVertex3d(outline[ref.point].x, outline[ref.point].y, 0);
        }
        glEnd();
        return;
    }
    if (selectedWalls.empty()) return;
    glColor3d(g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]);
    glLineWidth(smallest_line_width() + 1);
    for (int w : selectedWalls)
        if (w >= 0 && static_cast<size_t>(w) < walls.size()) walls[w].drawOutline2D();
}

// Points push three names (kind, wall, point) and outlines two (kind, wall), so a hit's kind tells
// which places follow.
void CWallSet::drawForPick2D() const {
    for (size_t w = 0; w < walls.size(); ++w) {
        const std::vector<Point2>& outline = walls[w].outline;
        for (size_t i = 0; i < outline.size(); ++i) {
            glPushName(kWallPointPickName2D);
            glPushName(static_cast<GLuint>(w));
            glPushName(static_cast<GLuint>(i));
            // GL accepts no name change between glBegin and glEnd, so each point needs its own
            // pair.
            glBegin(GL_POINTS);
            glVertex3d(outline[i].x, outline[i].y, 0);
            glEnd();
            glPopName();
            glPopName();
            glPopName();
        }
    }
    for (size_t w = 0; w < walls.size(); ++w) {
        glPushName(kWallPickName2D);
        glPushName(static_cast<GLuint>(w));
        walls[w].drawOutline2D();
        glPopName();
        glPopName();
    }
}

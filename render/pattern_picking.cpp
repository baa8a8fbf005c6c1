/*
 * Finds what lies under the pointer by OpenGL selection: the naming functions send pattern and
 * grid geometry under nested names, and the pick functions read the hit buffer that results. The
 * number of names in a record tells the kinds of item apart, so the pushes on one side and the
 * counts on the other form one contract, and the naming functions rely on an otherwise empty name
 * stack. One path fills g_pattern_pick; the other snaps a new outline, seam or attachment line to
 * a grid point, and for seams and attachments the panels must be named before the grid.
 */
#include "render/pattern_picking.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "scene/cursor_guard.h"
#include "scene/cloth_store.h"
#include "garment/panel_operations.h"
#include "platform/ui_services.h"
#include "render/object_drawing.h"
#include "render/pattern_drawing.h"
#include "scene/grid_snap.h"
#include "scene/view_settings.h"

namespace {

// The same height as in the drawing code, so that what is picked coincides with what is seen.
constexpr double kOutlineZ = 0.1;

int clamped(int count, int limit) { return std::clamp(count, 0, limit); }

// Each point has its own glBegin because the name stack cannot change between glBegin and glEnd.
// The strip is sent after the last pop, so a hit on a segment yields one name fewer than a hit on
// a point.
void name_line_points(const PatternLine& line) {
    const int n = clamped(line.point_count, kMaxLinePoints);
    for (int k = 0; k < n; ++k) {
        glPushName(static_cast<GLuint>(k));
        glBegin(GL_POINTS);
        glVertex3d(line.layout_points[k].x, line.layout_points[k].y, kOutlineZ);
        glEnd();
        glPopName();
    }
    if (n < 2) return;
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < n; ++k) glVertex3d(line.layout_points[k].x, line.layout_points[k].y, kOutlineZ);
    glEnd();
}

// One hit record: its names, or false when the record claims more than the buffer holds.
struct HitWalker {
    const uint32_t* hits;
    size_t words;
    size_t at = 0;
    bool next(uint32_t& count, const uint32_t*& names) {
        // A record is the name count, the minimum and maximum depth, then the names: with a count
        // of 2 it takes 5 words, and the names start at word 3.
        if (at + 3 > words) return false;
        count = hits[at];
        // Compared by subtraction because at + 3 + count could wrap for a huge count; the test
        // above keeps the difference from going below zero.
        if (count > words - at - 3) return false;
        names = hits + at + 3;
        at += 3 + count;
        return true;
    }
};

// The line `line` of the seam or attachment being drawn, on panel p (1-based) of the current
// garment: a click appends the grid point when it lies on the panel (the first click places it
// twice: it stays, and its copy follows the mouse until the next click or the end of the line);
// a mouse move puts the last point there when the new segment stays on the panel and, from four
// points on, does not cross the line itself.
void place_on_panel_line(PatternLine& line, int p, Point2 at, int preview, const char* otherPanel) {
    if (line.point_count > 0 && line.panel_number != p) {
        message_box_ok(otherPanel);
        return;
    }
    // A line without points takes the panel of each new hit, so a click that misses the outline
    // does not tie it to that panel for good.
    line.panel_number = p;
    ClothPanel* panel = pattern_panel(pattern_garment(g_current_garment_number), p);
    if (!panel) return;
    g_current_panel = panel;
    const int outline = clamped(panel->outline_count, kMaxOutlinePoints);
    const bool inside = point_in_outline_xy(at.x, at.y, outline, panel->layout_outline) == 1;
    auto append = [&line](Point2 q) {
        if (line.point_count < kMaxLinePoints) line.layout_points[line.point_count++] = q;
    };
    if (!preview) {
        if (!inside) return;
        append(at);
        // A click at A leaves [A, A], a move to B makes it [A, B], and a click at B appends the
        // next moving copy: [A, B, B].
        if (line.point_count == 1) append(at);
        return;
    }
    const int n = clamped(line.point_count, kMaxLinePoints);
    // A move needs one fixed point and one moving copy. A refused position leaves the copy where
    // it last was allowed.
    if (n < 2 || !inside) return;
    const Point2 from = line.layout_points[n - 2];
    if (segment_meets_outline(from.x, from.y, at.x, at.y, outline, panel->layout_outline) == -1) return;
    // Passing n - 1 leaves out the moving point itself: with n = 4 the new segment from point 2 is
    // tested against points 0 to 2. With three points the only earlier segment shares an end with
    // the new one.
    if (n >= 4 && segment_crosses_outline(from.x, from.y, at.x, at.y, n - 1, line.layout_points) == -1) return;
    line.layout_points[n - 1] = at;
}

}  // namespace

// In mouse mode 2 a vertex gets a name below the panel's, giving two-name records. The points and
// polygon after it carry the panel's name alone and give one-name records.
void name_panel_2d() {
    ClothPanel* panel = g_current_panel;
    if (!panel) return;
    const int n = clamped(panel->outline_count, kMaxOutlinePoints);
    const Point2* v = panel->layout_outline;
    if (g_mouse_mode == 2) {
        for (int k = 0; k < n; ++k) {
            glPushName(static_cast<GLuint>(k));
            glBegin(GL_POINTS);
            glVertex3d(v[k].x, v[k].y, kOutlineZ);
            glEnd();
            glPopName();
        }
    }
    glBegin(GL_POINTS);
    for (int k = 0; k < n; ++k) glVertex3d(v[k].x, v[k].y, kOutlineZ);
    glEnd();
    // A culled polygon produces no hit, so culling is off while the panel is sent and it can be
    // picked whichever way its outline winds.
    glDisable(GL_CULL_FACE);
    glBegin(GL_POLYGON);
    for (int k = 0; k < n; ++k) glVertex3d(v[k].x, v[k].y, kOutlineZ);
    glEnd();
    // Culling comes back according to the display switch, not to the state found on entry.
    if (g_draw_back_faces != 1) glEnable(GL_CULL_FACE);
}

// A seam hit carries seam, panel and half, plus the point if one was hit: 3 or 4 names. An
// attachment repeats its index four times before the panel, which makes 5 or 6 names and keeps it
// distinct from a seam. Point 2 of attachment 1 on panel 3 gives 1, 1, 1, 1, 3, 2.
void name_garment_lines_2d() {
    Garment* g = g_current_garment;
    if (!g) return;
    if (g->seams) {
        const int seams = clamped(g->seam_count, kMaxSeams);
        for (int j = 0; j < seams; ++j) {
            const Seam& seam = g->seams[j];
            glPushName(static_cast<GLuint>(j));
            glPushName(static_cast<GLuint>(seam.line1.panel_number));
            glPushName(1);
            name_line_points(seam.line1);
            // Two pops remove the half and the panel but leave the seam index in place for the
            // second half.
            glPopName();
            glPopName();
            glPushName(static_cast<GLuint>(seam.line2.panel_number));
            glPushName(2);
            name_line_points(seam.line2);
            glPopName();
            glPopName();
            glPopName();
        }
    }
    if (g->attachments) {
        const int attachments = clamped(g->attachment_count, kMaxAttachments);
        for (int k = 0; k < attachments; ++k) {
            const PatternLine& line = g->attachments[k].line;
            for (int i = 0; i < 4; ++i) glPushName(static_cast<GLuint>(k));
            glPushName(static_cast<GLuint>(line.panel_number));
            name_line_points(line);
            for (int i = 0; i < 5; ++i) glPopName();
        }
    }
}

// Panels are named from 1 here, the numbering draw_panel_2d compares with pick[0].
void name_garment_panels_2d(int garment) {
    const CCursorGuard keep;
    Garment* g = pattern_garment(garment);
    if (!g) return;
    g_current_garment = g;
    const int panels = clamped(g->panel_count, kMaxPanels);
    for (int i = 1; i <= panels; ++i) {
        g_current_panel = &g->panels[i - 1];
        glPushName(static_cast<GLuint>(i));
        name_panel_2d();
        glPopName();
    }
    name_garment_lines_2d();
}

// Names panels from 0, unlike name_garment_panels_2d; pick_line_point_2d adds the 1 back. In modes
// 50 and 60 name_panel_2d names no vertices, so two-name records are left to the grid points.
void name_panels_for_selection_2d(int garment) {
    const CCursorGuard keep;
    if (g_mouse_mode != 50 && g_mouse_mode != 60) return;
    Garment* g = pattern_garment(garment);
    if (!g) return;
    g_current_garment = g;
    const int panels = clamped(g->panel_count, kMaxPanels);
    for (int i = 1; i <= panels; ++i) {
        g_current_panel = &g->panels[i - 1];
        glPushName(static_cast<GLuint>(i - 1));
        name_panel_2d();
        glPopName();
    }
}

// Each intersection gets its column and row as names. With a spacing of 10, a width of 100 and a
// height of 50, i runs from 0 to 11 and j from 0 to 6, matching the drawn grid.
void name_grid_points_2d(int left, int bottom) {
    const float s = g_grid_size;
    if (!(s > 0) || !std::isfinite(s)) return;
    const float x0 = grid_origin_2d(static_cast<float>(left));
    const float y0 = grid_origin_2d(static_cast<float>(bottom));
    const int columns = static_cast<int>(std::trunc(g_grid_width / s)) + 1;
    const int rows = static_cast<int>(std::trunc(g_grid_height / s)) + 1;
    for (int i = 0; i <= columns; ++i) {
        glPushName(static_cast<GLuint>(i));
        for (int j = 0; j <= rows; ++j) {
            glPushName(static_cast<GLuint>(j));
            glBegin(GL_POINTS);
            glVertex3f(x0 + i * s, y0 + j * s, 0.0f);
            glEnd();
            glPopName();
        }
        glPopName();
    }
}

// Writes only the fields a record names and resets none, so old values have to be cleared
// beforehand. Records are taken in buffer order without regard to depth, and a later one
// overwrites an earlier: (2) followed by (2, 5) leaves panel 2, vertex 5. A count outside 1 to 6
// ends the walk but keeps what was already written.
void pick_pattern_items_2d(int hit_count, const uint32_t* hits, size_t words) {
    if (!g_cloth_sets || g_cloth_set_count < 1 || !hits) return;
    HitWalker walk{hits, words};
    int32_t* pick = g_pattern_pick;
    for (int h = 0; h < hit_count; ++h) {
        uint32_t count = 0;
        const uint32_t* n = nullptr;
        if (!walk.next(count, n)) return;
        auto at = [n](int i) { return static_cast<int32_t>(n[i]); };
        switch (count) {
            case 1: pick[0] = at(0); break;
            case 2: pick[0] = at(0), pick[1] = at(1); break;
            case 3: pick[2] = at(0), pick[3] = at(1), pick[4] = at(2); break;
            case 4: pick[2] = at(0), pick[3] = at(1), pick[4] = at(2), pick[5] = at(3); break;
            case 5: pick[6] = at(0), pick[7] = at(4); break;
            case 6: pick[6] = at(0), pick[7] = at(4), pick[8] = at(5); break;
            default: return;
        }
    }
}

// The corner has to be the one given to name_grid_points_2d, because the names are turned back
// into coordinates from it. With a spacing of 10 and left = 37 the origin is 20, so column 3
// becomes x = 50.
void pick_line_point_2d(int hit_count, const uint32_t* hits, size_t words, int preview, float left, float bottom) {
    if (!hits) return;
    const float s = g_grid_size;
    const float x0 = grid_origin_2d(left), y0 = grid_origin_2d(bottom);
    const int mode = g_mouse_mode;
    HitWalker walk{hits, words};
    int panel = -1;  // 1-based panel of the last panel hit, -1 none
    for (int h = 0; h < hit_count; ++h) {
        uint32_t count = 0;
        const uint32_t* n = nullptr;
        if (!walk.next(count, n)) return;
        if (count == 1) {
            // Where panels overlap, the last one recorded before the grid point wins.
            panel = static_cast<int>(n[0]) + 1;
            continue;
        }
        if (count != 2) continue;
        const Point2 at{x0 + static_cast<float>(n[0]) * s, y0 + static_cast<float>(n[1]) * s};
        // Seam and attachment points need a panel hit earlier in the buffer. Without one a click
        // shows the message and ends, while a mouse move just goes on to the next record.
        if ((mode == 50 || mode == 60) && panel == -1) {
            if (!preview) {
                message_box_ok("请在布料片上画线 !");
                return;
            }
            continue;
        }
        // These modes draw free outlines, so no panel is required and the first grid point hit
        // settles the matter.
        if (mode == 40 || (mode >= 45 && mode <= 47)) {
            if (!preview) {
                // The first click places the point twice: it stays where it was clicked and its
                // copy follows the pointer (else the first corner would be carried off).
                const int copies = g_new_outline_count == 0 ? 2 : 1;
                for (int c = 0; c < copies && g_new_outline_count < kMaxAreaVertices; ++c)
                    g_new_outline.vertices[g_new_outline_count++] = at;
            } else if (g_new_outline_count > 0) {
                g_new_outline.vertices[g_new_outline_count - 1] = at;
            }
            return;
        }
        if (mode == 50 && (g_seam_draw_step == 1 || g_seam_draw_step == 2)) {
            place_on_panel_line(g_seam_draw_step == 1 ? g_new_seam.line1 : g_new_seam.line2, panel, at, preview,
                                "请将缝合线画在同一个布料片上,\n 或者按下鼠标右键结束画线!");
            return;
        }
        if (mode == 60) {
            place_on_panel_line(g_new_attachment.line, panel, at, preview,
                                "请将附加线画在同一个布料片上,\n 或者按下鼠标右键结束画线!");
            return;
        }
        panel = -1;
    }
}

/*
 * Draws in immediate mode from the back forwards: the grid, the stored pattern, then whatever is
 * still being drawn with the mouse. draw_pattern_2d is the entry, and control passes through
 * draw_all_garments_2d and draw_garment_2d to the panel and line routines, which share the small
 * point and segment helpers. Garments and panels are looked up by 1-based number, while seams,
 * attachments and points in g_pattern_pick are 0-based, with -1 for none. The current colour, the
 * point size and the current-record pointers are shared state, so the order of calls matters.
 */
#include "render/pattern_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/gl_text.h"
#include "render/motion_path_drawing.h"
#include "scene/cursor_guard.h"
#include "scene/grid_snap.h"

AreaPolygon g_new_outline{};
int32_t& g_new_outline_count = g_new_outline.count;
Seam g_new_seam{};
Attachment g_new_attachment{};
int32_t g_seam_draw_step = 1;
int32_t g_show_vertices_2d = 0;
double g_line_colour_2d[3] = {0.0, 0.0, 0.0};

namespace {

// The seam colours of the 3D views' seam lines but their red and cyan, by seam index modulo 5:
// here red marks the pick and cyan the waist lines, and a seam must not pass for either.
constexpr double kSeamColours[5][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0.8, 0.18}, {1, 0.4, 0}};

// Keeps outlines and points off the grid's plane, z = 0.
constexpr double kOutlineZ = 0.1;

// The array starts at 1 so that a query that writes nothing still yields a usable width. A
// reported minimum of zero also becomes 1, because glLineWidth and glPointSize reject zero.
float smallest_line_width() {
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    return range[0] > 0 ? range[0] : 1.0f;
}

// The loops over a line's points take their bound from here, so a count that is negative or above
// kMaxLinePoints cannot index outside layout_points.
int line_count(const PatternLine& line) { return std::clamp(line.point_count, 0, kMaxLinePoints); }

void point_at(const Point2& p) { glVertex3d(p.x, p.y, kOutlineZ); }

void draw_points(const PatternLine& line) {
    glBegin(GL_POINTS);
    for (int i = 0; i < line_count(line); ++i) point_at(line.layout_points[i]);
    glEnd();
}

// The line stays open: n points give n - 1 separate pairs, so 4 points send 6 vertices.
void draw_segments(const PatternLine& line) {
    const int n = line_count(line);
    if (n < 2) return;
    glBegin(GL_LINES);
    for (int i = 0; i + 1 < n; ++i) {
        point_at(line.layout_points[i]);
        point_at(line.layout_points[i + 1]);
    }
    glEnd();
}

// An index outside the line draws nothing, which covers both -1 and a pick left over from a longer
// line.
void draw_single_point(const PatternLine& line, int index) {
    if (index < 0 || index >= line_count(line)) return;
    glBegin(GL_POINTS);
    point_at(line.layout_points[index]);
    glEnd();
}

// A line of the seam or attachment kind: its first point, its segments, with the vertex switch
// every point.
void draw_pattern_line(const PatternLine& line) {
    if (line_count(line) > 0) {
        glBegin(GL_POINTS);
        point_at(line.layout_points[0]);
        glEnd();
    }
    draw_segments(line);
    if (g_show_vertices_2d) draw_points(line);
}

// A line being drawn: points and segments in `colour`, the last segment in `last` when asked.
void draw_growing_line(const PatternLine& line, const double colour[3], const double* last) {
    const int n = line_count(line);
    glColor3dv(colour);
    draw_points(line);
    glBegin(GL_LINES);
    for (int i = 0; i + 1 < n; ++i) {
        // A colour set inside glBegin holds for the vertices after it, so only the final pair
        // changes: with n = 4 the pairs are i = 0, 1 and 2, and i = 2 switches.
        if (last && i + 2 == n) glColor3dv(last);
        point_at(line.layout_points[i]);
        point_at(line.layout_points[i + 1]);
    }
    glEnd();
}

}  // namespace

// The number is held against both the stored count and kMaxGarments, so callers may pass 0 or a
// stale number and need only test for null.
Garment* pattern_garment(int number) {
    if (!g_cloth_sets || g_cloth_set_count < 1 || !g_cloth_sets[0].garments) return nullptr;
    ClothSet& set = g_cloth_sets[0];
    if (number < 1 || number > std::min(set.garment_count, kMaxGarments)) return nullptr;
    return &set.garments[number - 1];
}

ClothPanel* pattern_panel(Garment* garment, int number) {
    if (!garment || !garment->panels || number < 1 || number > std::min(garment->panel_count, kMaxPanels))
        return nullptr;
    return &garment->panels[number - 1];
}

// With a spacing of 10, a corner at 37 gives 30 - 10 = 20 and one at -37 gives -30 - 10 = -40. A
// spacing that is zero, negative or NaN returns the corner unchanged.
float grid_origin_2d(float corner) {
    const float s = g_grid_size;
    if (!(s > 0)) return corner;
    return s * std::trunc(corner / s) - s;
}

// With a spacing of 10, a width of 100 and a height of 50, nx is 12 and ny is 5: 12 vertical lines
// span 110 units and 7 horizontal ones span 60. name_grid_points_2d builds the same lattice for
// picking, so the two have to change together.
void draw_grid_2d(int left, int bottom) {
    const float s = g_grid_size;
    // Zero, negative and NaN fail the first test. Infinity passes it, but would turn 0 * s into
    // NaN, hence the second.
    if (!(s > 0) || !std::isfinite(s)) return;
    const float x0 = grid_origin_2d(static_cast<float>(left));
    const float y0 = grid_origin_2d(static_cast<float>(bottom));
    const int ny = static_cast<int>(std::trunc(g_grid_height / s));
    const int nx = static_cast<int>(std::trunc(g_grid_width / s)) + 2;
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_LINES);
    for (int i = 0; i < nx; ++i) {
        glVertex3f(x0 + i * s, y0, 0.0f);
        glVertex3f(x0 + i * s, y0 + (ny + 1) * s, 0.0f);
    }
    for (int j = 0; j <= ny + 1; ++j) {
        glVertex3f(x0, y0 + j * s, 0.0f);
        glVertex3f(x0 + (nx - 1) * s, y0 + j * s, 0.0f);
    }
    glEnd();
}

void draw_panel_2d(int garment, int panel) {
    Garment* g = pattern_garment(garment);
    ClothPanel* p = pattern_panel(g, panel);
    if (!p) return;
    const int n = std::clamp(p->outline_count, 0, kMaxOutlinePoints);
    const bool current = garment == g_current_garment_number;
    if (current) glColor3dv(g_line_colour_2d);
    else glColor3d(0.7, 0.7, 0.7);
    auto edges = [&] {
        glBegin(GL_LINES);
        for (int i = 0; i < n; ++i) {
            point_at(p->layout_outline[i]);
            // The modulo closes the outline: with n = 4 the last pair joins point 3 to point 0.
            // For n = 0 the body does not run, so nothing is divided by zero.
            point_at(p->layout_outline[(i + 1) % n]);
        }
        glEnd();
    };
    auto points = [&] {
        glBegin(GL_POINTS);
        for (int i = 0; i < n; ++i) point_at(p->layout_outline[i]);
        glEnd();
    };
    edges();
    if (!current) return;
    if (g_show_vertices_2d) points();
    glColor3dv(g_highlight_color);
    const int* pick = g_pattern_pick;
    // The whole-garment flag makes every panel of the edited garment count as chosen, whatever
    // pick[0] holds.
    const bool chosen = pick[0] == panel || g_garment_picked_whole == 1;
    // The whole panel is marked only when nothing finer is picked: no seam (2), attachment (6) or
    // vertex (1). A picked vertex takes the other branch, where pick[1] < n drops an index past
    // the outline.
    if (pick[2] == -1 && pick[6] == -1 && chosen && pick[1] == -1) {
        points();
        edges();
    } else if (pick[1] != -1 && pick[5] == -1 && pick[6] == -1 && chosen && pick[1] < n) {
        glBegin(GL_POINTS);
        point_at(p->layout_outline[pick[1]]);
        glEnd();
    }
    glColor3dv(g_line_colour_2d);
}

// pick[2] is the seam, pick[4] its half (1 or 2) and pick[5] a point of that half; pick[6] is the
// attachment and pick[8] its point. pick_pattern_items_2d fills them in.
void draw_garment_lines_2d(int garment) {
    Garment* g = pattern_garment(garment);
    if (!g) return;
    const int* pick = g_pattern_pick;
    if (g->seams) {
        const int seams = std::clamp(g->seam_count, 0, kMaxSeams);
        for (int j = 0; j < seams; ++j) {
            const Seam& seam = g->seams[j];
            glColor3dv(kSeamColours[j % 5]);
            draw_pattern_line(seam.line1);
            draw_pattern_line(seam.line2);
            // A picked attachment takes precedence: while pick[6] is set, no seam is marked.
            if (j != pick[2] || pick[6] != -1) continue;
            const PatternLine* picked = pick[4] == 1 ? &seam.line1 : pick[4] == 2 ? &seam.line2 : nullptr;
            glColor3dv(g_highlight_color);
            // With no single point picked, the points of both halves light up, but only the picked
            // half gets highlighted segments.
            if (pick[5] == -1 && pick[1] == -1) {
                draw_points(seam.line1);
                draw_points(seam.line2);
                if (picked) draw_segments(*picked);
            } else if (pick[5] != -1 && picked) {
                draw_single_point(*picked, pick[5]);
            }
        }
    }
    if (g->attachments) {
        const int attachments = std::clamp(g->attachment_count, 0, kMaxAttachments);
        for (int k = 0; k < attachments; ++k) {
            const PatternLine& line = g->attachments[k].line;
            glColor3d(0.0, 1.0, 1.0);
            draw_pattern_line(line);
            if (k != pick[6]) continue;
            glColor3dv(g_highlight_color);
            if (pick[8] == -1) {
                draw_points(line);
                draw_segments(line);
            } else {
                draw_single_point(line, pick[8]);
            }
        }
    }
}

void draw_garment_2d(int garment) {
    Garment* g = pattern_garment(garment);
    if (!g) return;
    g_current_garment = g;
    const int panels = std::clamp(g->panel_count, 0, kMaxPanels);
    for (int p = 1; p <= panels; ++p) draw_panel_2d(garment, p);
    if (garment == g_current_garment_number) draw_garment_lines_2d(garment);
}

void draw_all_garments_2d() {
    if (!g_cloth_sets || g_cloth_set_count < 1) return;
    g_current_cloth_set = &g_cloth_sets[0];
    const int garments = std::clamp(g_current_cloth_set->garment_count, 0, kMaxGarments);
    for (int g = 1; g <= garments; ++g) draw_garment_2d(g);
    // draw_garment_2d leaves g_current_garment at the last garment drawn; this returns it to the
    // edited one if that exists.
    if (Garment* edited = pattern_garment(g_current_garment_number)) g_current_garment = edited;
}

void draw_new_outline_2d() {
    const int n = std::clamp(g_new_outline_count, 0, kMaxAreaVertices);
    if (n == 0) return;
    const Point2* v = g_new_outline.vertices;
    glColor3d(0, 0, 0);
    glBegin(GL_POINTS);
    for (int i = 0; i + 1 < n; ++i) point_at(v[i]);
    glColor3d(1, 0, 0);
    point_at(v[n - 1]);
    glEnd();
    glBegin(GL_LINES);
    glColor3d(0, 0, 0);
    for (int i = 0; i + 1 < n; ++i) {
        if (i + 2 == n) glColor3d(0.5, 0.5, 0.5);
        point_at(v[i]);
        point_at(v[i + 1]);
    }
    glEnd();
    if (n < 2) return;
    const Point2 a = v[n - 2], b = v[n - 1];
    char text[64];
    std::snprintf(text, sizeof text, "%.2fCM", std::hypot(b.x - a.x, b.y - a.y));
    // glRasterPos latches the colour current at this moment, the grey of the last segment, and is
    // not allowed between glBegin and glEnd. The label starts 2 units right of and above the
    // midpoint: for (0, 0) to (6, 8) it stands at (5, 6) and reads 10.00CM.
    glRasterPos3d((a.x + b.x) / 2 + 2, (a.y + b.y) / 2 + 2, kOutlineZ);
    draw_bitmap_text(text);
}

void draw_new_seam_2d() {
    static constexpr double kRed[3] = {1, 0, 0};
    static constexpr double kDarkRed[3] = {0.5, 0, 0};
    // Dark red marks the segment that follows the mouse, so the first half gives it up as soon as
    // the second has a point. An empty second half draws nothing.
    const bool secondEmpty = line_count(g_new_seam.line2) == 0;
    draw_growing_line(g_new_seam.line1, kRed, secondEmpty ? kDarkRed : nullptr);
    draw_growing_line(g_new_seam.line2, kRed, kDarkRed);
}

void draw_new_attachment_2d() {
    static constexpr double kRed[3] = {1, 0, 0};
    static constexpr double kDarkRed[3] = {0.5, 0, 0};
    draw_growing_line(g_new_attachment.line, kRed, kDarkRed);
}

void draw_pattern_2d(int left, int bottom) {
    const CCursorGuard keep;
    const float w = smallest_line_width();
    glLineWidth(w);
    draw_grid_2d(left, bottom);
    if (g_cloth_sets && g_cloth_set_count > 0) {
        g_current_cloth_set = &g_cloth_sets[0];
        if (Garment* g = pattern_garment(g_current_garment_number)) {
            g_current_garment = g;
            if (g->panels && g->panel_count > 0) g_current_panel = &g->panels[0];
        }
        // Points are 5 wider than the thinnest line so that they stand out from the edges through
        // them.
        glPointSize(w + 5);
        draw_all_garments_2d();
    }
    if (g_new_outline_count > 0) draw_new_outline_2d();
    if (line_count(g_new_seam.line1) > 0) draw_new_seam_2d();
    if (line_count(g_new_attachment.line) > 0) draw_new_attachment_2d();
    glLineWidth(w);
    glPointSize(w);
}

/*
 * Edits the layout coordinates of garment panels and of the seam and attachment lines lying on
 * them, steered by one shared pick array. A garment-level operation first resolves the working
 * garment into a global, then runs a rule per panel and after that one for the picked lines; both
 * read that global. Whole-panel moves, turns, scalings and snaps share a helper that hands the
 * outline and its lines to a callback with a common centre. Moves of a single vertex, a line or a
 * line point are checked with the outline tests at the end and are undone or dropped when they
 * fail.
 */
#include "garment/panel_operations.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "scene/cloth_store.h"
#include "scene/grid_snap.h"

// Empty has to be -1 because 0 is a valid index for vertices, seams, attachments and points. All
// nine elements are spelled out, since an element left out of the initialiser would start as 0 and
// count as picked.
int32_t g_pattern_pick[kPatternPickSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t g_garment_picked_whole = 0;

namespace {

// Bounds a stored count by the fixed size of its array, so loops stay inside the records: a
// negative count gives 0 and one above the slots gives the slot count.
int32_t used(int32_t count, int32_t slots) { return std::clamp(count, 0, slots); }

bool picked(int element) { return g_pattern_pick[element] != -1; }

// Garment g_current_garment_number of the first cloth set, made current with that set.
Garment* working_garment() {
    // The three current pointers and numbers are checked before anything is assigned, so on
    // failure the previous current set and garment stay in place. With 3 garments the numbers 1 to
    // 3 pass, and 3 selects garments[2].
    if (!g_cloth_sets || g_cloth_set_count < 1) return nullptr;
    ClothSet* set = &g_cloth_sets[0];
    const int32_t n = g_current_garment_number;
    if (!set->garments || n < 1 || n > used(set->garment_count, kMaxGarments)) return nullptr;
    g_current_cloth_set = set;
    g_current_garment = &set->garments[n - 1];
    return g_current_garment;
}

// Panel p of the current garment, made current; null when it does not exist.
ClothPanel* current_panel(int p) {
    // Works on the garment that is already current, so that has to be set first. On failure
    // g_current_panel keeps its former value, and callers must go by the returned pointer.
    Garment* g = g_current_garment;
    if (!g || !g->panels || p < 1 || p > used(g->panel_count, kMaxPanels)) return nullptr;
    g_current_panel = &g->panels[p - 1];
    return g_current_panel;
}

int outline_count(const ClothPanel& panel) { return used(panel.outline_count, kMaxOutlinePoints); }
int point_count(const PatternLine& line) { return used(line.point_count, kMaxLinePoints); }

// Every seam half and attachment line of the current garment lying on panel p.
void for_lines_on_panel(int p, const std::function<void(PatternLine&)>& f) {
    Garment* g = g_current_garment;
    if (!g) return;
    if (g->seams)
        for (int s = 0; s < used(g->seam_count, kMaxSeams); ++s) {
            // The halves are tested separately because a seam may join two panels or two places on
            // one panel; in the second case f runs once for line1 and once for line2.
            if (g->seams[s].line1.panel_number == p) f(g->seams[s].line1);
            if (g->seams[s].line2.panel_number == p) f(g->seams[s].line2);
        }
    if (g->attachments)
        for (int a = 0; a < used(g->attachment_count, kMaxAttachments); ++a)
            if (g->attachments[a].line.panel_number == p) f(g->attachments[a].line);
}

struct Centre {
    double x, y;
};

// Centre of the bounding box, not the mean of the points: x values 0, 1 and 10 give 5. It reads
// points[0] before looping, so count must be at least 1.
Centre box_centre(const Point2* points, int count) {
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int k = 1; k < count; ++k) {
        minX = std::min(minX, points[k].x), maxX = std::max(maxX, points[k].x);
        minY = std::min(minY, points[k].y), maxY = std::max(maxY, points[k].y);
    }
    return {(minX + maxX) / 2, (minY + maxY) / 2};
}

// Turns the points about c by an angle in radians. An offset of (1, 0) becomes (0, 1) after a
// quarter turn.
void rotate_points(Point2* points, int count, Centre c, double angle) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    for (int k = 0; k < count; ++k) {
        // Both offsets are taken before either coordinate is written, because the new y still
        // needs the old x.
        const double x = points[k].x - c.x, y = points[k].y - c.y;
        points[k].x = c.x + cs * x - sn * y;
        points[k].y = c.y + sn * x + cs * y;
    }
}

// Scales the distances from c: with c.x = 10 and a factor of 0.5, x = 14 becomes 12. A factor of 1
// changes nothing, and 0 puts all points on c.
void scale_points(Point2* points, int count, Centre c, double factor) {
    for (int k = 0; k < count; ++k) {
        points[k].x = c.x + factor * (points[k].x - c.x);
        points[k].y = c.y + factor * (points[k].y - c.y);
    }
}

void snap_point(Point2& p) { snap_to_2d_grid(p.x, p.y, &p.x, &p.y); }

// Mirror of panel p and its lines in x (axis 0) or y (axis 1) about its box centre.
void flip_panel(int p, int axis) {
    if (!working_garment()) return;
    ClothPanel* panel = current_panel(p);
    if (!panel) return;
    // Set before the outline is looked at, so a panel without outline points is flagged too.
    panel->rebuild = 1;
    const int n = outline_count(*panel);
    if (n == 0) return;
    const Centre c = box_centre(panel->layout_outline, n);
    // Reflection about c is 2c - q, so the doubled centre is worked out once. For a box from 2 to
    // 10 the sum is 12: 2 goes to 10 and 3 goes to 9, and the box itself stays where it was.
    const double sum = 2 * (axis == 0 ? c.x : c.y);
    auto mirror = [axis, sum](Point2& q) { (axis == 0 ? q.x : q.y) = sum - (axis == 0 ? q.x : q.y); };
    for (int k = 0; k < n; ++k) mirror(panel->layout_outline[k]);
    // The lines are mirrored about the panel's centre, not their own, which keeps them at the same
    // place relative to the outline.
    for_lines_on_panel(p, [&](PatternLine& line) {
        for (int k = 0; k < point_count(line); ++k) mirror(line.layout_points[k]);
    });
}

// Panel i is chosen: picked, or the whole garment is.
bool chosen(int i) { return g_pattern_pick[kPickPanel] == i || g_garment_picked_whole == 1; }
// Nothing finer than a panel is picked.
bool whole_panel_pick() { return !picked(kPickSeam) && !picked(kPickAttachment) && !picked(kPickVertex); }

// Whether the outline of `panel` keeps clear of every outline in the store and holds every
// point of the current garment's lines on panel p.
struct Box {
    double x0, y0, x1, y1;
    // The comparisons include equality, so boxes that only share a border still meet and go on to
    // the exact edge test. Ranges 0 to 4 and 4 to 9 meet; 0 to 4 and 5 to 9 do not.
    bool meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// Reads points[0] first, so callers have to rule out an empty outline.
Box box_of(const Point2* points, int count) {
    Box b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int k = 1; k < count; ++k) {
        b.x0 = std::min(b.x0, points[k].x), b.x1 = std::max(b.x1, points[k].x);
        b.y0 = std::min(b.y0, points[k].y), b.y1 = std::max(b.y1, points[k].y);
    }
    return b;
}

// Expects the vertex to be already at its new place in the panel, since it tests the outline as it
// stands; putting it back is up to the caller.
bool vertex_move_allowed(const ClothPanel& panel, int p) {
    const int n = outline_count(panel);
    const Point2* o = panel.layout_outline;
    if (n == 0) return true;
    // Outlines whose boxes stay apart cannot cross: only the others are tested edge by edge.
    const Box moved = box_of(o, n);
    // The walk over the store does not skip the panel being edited, and that is how an outline
    // crossing itself is found. Its neighbouring edges share an end point and an edge lies on its
    // own line, so neither counts as a crossing.
    for (int s = 0; g_cloth_sets && s < g_cloth_set_count; ++s) {
        const ClothSet& set = g_cloth_sets[s];
        for (int gi = 0; set.garments && gi < used(set.garment_count, kMaxGarments); ++gi) {
            const Garment& g = set.garments[gi];
            for (int q = 0; g.panels && q < used(g.panel_count, kMaxPanels); ++q) {
                const ClothPanel& other = g.panels[q];
                const int m = outline_count(other);
                if (m == 0 || !moved.meets(box_of(other.layout_outline, m))) continue;
                for (int k = 1; k <= n; ++k) {
                    const Point2& a = o[k - 1];
                    // k % n closes the outline: with n = 4 the edges are 0-1, 1-2, 2-3 and 3-0.
                    const Point2& b = o[k % n];
                    if (segment_meets_outline(a.x, a.y, b.x, b.y, m, other.layout_outline) == -1) return false;
                }
            }
        }
    }
    // Dereferenced below without a null test, so a current garment is a precondition; the caller
    // has one because its current_panel call succeeded.
    const Garment* g = g_current_garment;
    auto inside = [&](const Point2& q) { return point_in_outline_xy(q.x, q.y, n, o) == 1; };
    for (int s = 0; g->seams && s < used(g->seam_count, kMaxSeams); ++s) {
        const PatternLine& line = g->seams[s].line1;
        if (line.panel_number != p) continue;
        const int m = point_count(line);
        for (int k = 0; k < m; ++k) {
            if (!inside(line.layout_points[k])) return false;
            // In a concave outline two inside points can be joined by a segment that runs outside,
            // so testing the points alone would not be enough here.
            if (k > 0) {
                const Point2& a = line.layout_points[k - 1];
                const Point2& b = line.layout_points[k];
                if (segment_meets_outline(a.x, a.y, b.x, b.y, n, o) == -1) return false;
            }
        }
    }
    for (int s = 0; g->seams && s < used(g->seam_count, kMaxSeams); ++s) {
        const PatternLine& line = g->seams[s].line2;
        if (line.panel_number != p) continue;
        for (int k = 0; k < point_count(line); ++k)
            if (!inside(line.layout_points[k])) return false;
    }
    for (int a = 0; g->attachments && a < used(g->attachment_count, kMaxAttachments); ++a) {
        const PatternLine& line = g->attachments[a].line;
        if (line.panel_number != p) continue;
        for (int k = 0; k < point_count(line); ++k)
            if (!inside(line.layout_points[k])) return false;
    }
    return true;
}

// The picked seam of the current garment, or null.
Seam* picked_seam() {
    Garment* g = g_current_garment;
    const int s = g_pattern_pick[kPickSeam];
    if (!g || !g->seams || s < 0 || s >= used(g->seam_count, kMaxSeams)) return nullptr;
    return &g->seams[s];
}

Attachment* picked_attachment() {
    Garment* g = g_current_garment;
    const int a = g_pattern_pick[kPickAttachment];
    if (!g || !g->attachments || a < 0 || a >= used(g->attachment_count, kMaxAttachments)) return nullptr;
    return &g->attachments[a];
}

// The picked half of the picked seam, or null.
PatternLine* picked_seam_half() {
    Seam* seam = picked_seam();
    if (!seam) return nullptr;
    // A seam picked without a half gives null, and the line rules then leave the seam alone.
    const int half = g_pattern_pick[kPickSeamHalf];
    return half == 1 ? &seam->line1 : half == 2 ? &seam->line2 : nullptr;
}

// The outline a line lies on (made the current panel); null when its panel does not exist.
const ClothPanel* line_panel(const PatternLine& line) { return current_panel(line.panel_number); }

// Border points count as on the panel. A missing panel or an empty outline gives false, so a line
// without a usable panel cannot be moved.
bool on_panel(const ClothPanel* panel, const Point2& q) {
    return panel && point_in_outline_xy(q.x, q.y, outline_count(*panel), panel->layout_outline) == 1;
}

// Moves the whole line when every moved point stays on its panel; false (nothing moved) else.
bool move_whole_line(PatternLine& line, double dx, double dy) {
    const ClothPanel* panel = line_panel(line);
    const int m = point_count(line);
    // All points are checked before the first one is written, so a refused move leaves no
    // half-shifted line. On a panel from x = 0 to 10, points at 2 and 8 with dx = 3 would reach 5
    // and 11, so neither moves. A line without points returns true.
    for (int k = 0; k < m; ++k)
        if (!on_panel(panel, {line.layout_points[k].x + dx, line.layout_points[k].y + dy})) return false;
    for (int k = 0; k < m; ++k) line.layout_points[k].x += dx, line.layout_points[k].y += dy;
    return true;
}

// Moves point k; it returns when it leaves its panel.
void move_line_point(PatternLine& line, int k, double dx, double dy) {
    // The range test also turns away an empty pick of -1.
    if (k < 0 || k >= point_count(line)) return;
    const ClothPanel* panel = line_panel(line);
    // The new position is built in a copy and stored only if it passes, so there is nothing to
    // undo.
    const Point2 moved{line.layout_points[k].x + dx, line.layout_points[k].y + dy};
    if (on_panel(panel, moved)) line.layout_points[k] = moved;
}

// Whole picked lines that turn and scale: the seam half, and the attachment line.
void transform_picked_lines(const std::function<void(Point2*, int, Centre)>& f) {
    if (PatternLine* half = picked_seam_half()) {
        const bool secondHalfBlocked = g_pattern_pick[kPickSeamHalf] == 2 && picked(kPickAttachmentPoint);
        if (!picked(kPickAttachment) && !picked(kPickSeamPoint) && !picked(kPickVertex) && !secondHalfBlocked) {
            const int m = point_count(*half);
            if (m > 0) {
                // Called for its side effect of making the line's panel current; the result is not
                // needed. The centre passed on is that of the line itself, not of the panel.
                line_panel(*half);
                f(half->layout_points, m, box_centre(half->layout_points, m));
            }
        }
    }
    if (Attachment* attachment = picked_attachment()) {
        const int m = point_count(attachment->line);
        if (!picked(kPickAttachmentPoint) && m > 0) {
            line_panel(attachment->line);
            f(attachment->line.layout_points, m, box_centre(attachment->line.layout_points, m));
        }
    }
}

// Transforms of the whole panel p with its lines.
void transform_panel(int p, const std::function<void(Point2*, int, Centre)>& f) {
    ClothPanel* panel = current_panel(p);
    if (!panel) return;
    const int n = outline_count(*panel);
    if (n == 0) return;
    // Taken before f changes the outline and then reused for the lines. Turning an outline can
    // shift the centre of its box, so working it out again would move the lines against the panel.
    const Centre c = box_centre(panel->layout_outline, n);
    f(panel->layout_outline, n, c);
    for_lines_on_panel(p, [&](PatternLine& line) { f(line.layout_points, point_count(line), c); });
}

// Side of q against the line through a and b: the sign of the cross product, 0 on the line.
int side(const Point2& a, const Point2& b, double x, double y) {
    // Compared with zero exactly, without a tolerance. For a = (0, 0), b = (4, 0) and the point
    // (2, 3) the product is 4 * 3 = 12, so the side is 1. If a and b coincide the result is 0 for
    // finite points, so an edge of zero length crosses nothing.
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// Whether the segment crosses the edge (a, b): strictly opposite sides both ways.
bool crosses(double x0, double y0, double x1, double y1, const Point2& a, const Point2& b) {
    // This pair only shows that the segment straddles the endless line through a and b; the second
    // pair makes sure the edge straddles the segment's line too. Segment (0, 0)-(4, 4) and edge
    // (0, 4)-(4, 0) give sides -1 and 1, then 1 and -1, so they cross.
    const int s0 = side(a, b, x0, y0), s1 = side(a, b, x1, y1);
    if (s0 == 0 || s1 == 0 || s0 == s1) return false;
    const Point2 p{x0, y0}, q{x1, y1};
    const int t0 = side(p, q, a.x, a.y), t1 = side(p, q, b.x, b.y);
    return t0 != 0 && t1 != 0 && t0 != t1;
}

}  // namespace

void reset_2d_selection() {
    std::fill(std::begin(g_pattern_pick), std::end(g_pattern_pick), -1);
    g_garment_picked_whole = 0;
}

void flip_panels_left_right(int panel) { flip_panel(panel, 0); }
void flip_panels_up_down(int panel) { flip_panel(panel, 1); }

void move_garment_panels(float dx, float dy) {
    // working_garment sets the current garment that the call after it reads; without it the
    // operation would act on whichever garment was current before. The three functions below
    // follow the same pattern.
    if (working_garment()) move_panels_and_lines(dx, dy);
}

void rotate_garment_panels(float angle) {
    if (working_garment()) rotate_panels_and_lines(angle);
}

void scale_garment_panels(float factor) {
    if (working_garment()) scale_panels_and_lines(factor);
}

void snap_garment_panels() {
    if (working_garment()) snap_panels_and_lines();
}

// Needs no test against the outline, because outline and lines shift by the same amount.
void move_panel_outline(int panel, double dx, double dy) {
    transform_panel(panel, [dx, dy](Point2* points, int count, Centre) {
        for (int k = 0; k < count; ++k) points[k].x += dx, points[k].y += dy;
    });
}

void rotate_panel_outline(int panel, double angle) {
    transform_panel(panel, [angle](Point2* points, int count, Centre c) { rotate_points(points, count, c, angle); });
}

void scale_panel_outline(int panel, double factor) {
    transform_panel(panel, [factor](Point2* points, int count, Centre c) { scale_points(points, count, c, factor); });
}

void snap_panel_outline(int panel) {
    transform_panel(panel, [](Point2* points, int count, Centre) {
        // Points are snapped one by one, so the panel's shape can change slightly instead of
        // shifting as a whole.
        for (int k = 0; k < count; ++k) snap_point(points[k]);
    });
}

void move_panel_selection(int i, double dx, double dy) {
    ClothPanel* panel = current_panel(i);
    if (!panel) return;
    // A picked seam, attachment or vertex closes this branch even under select-all, so a finer
    // pick does not drag the whole panel along.
    if (whole_panel_pick() && chosen(i)) {
        panel->rebuild = 1;
        move_panel_outline(i, dx, dy);
        return;
    }
    const int v = g_pattern_pick[kPickVertex];
    // The vertex index belongs to the picked panel only, so select-all is not enough here;
    // otherwise the same index would move on the other panels as well.
    if (picked(kPickSeamPoint) || picked(kPickAttachment) || g_pattern_pick[kPickPanel] != i) return;
    if (v < 0 || v >= outline_count(*panel)) return;
    panel->rebuild = 1;
    // The vertex is moved first and tested afterwards because the check reads the outline from the
    // store; the saved point restores it exactly, without rounding from subtracting dx and dy.
    const Point2 old = panel->layout_outline[v];
    panel->layout_outline[v].x += dx;
    panel->layout_outline[v].y += dy;
    if (!vertex_move_allowed(*panel, i)) panel->layout_outline[v] = old;
    g_current_panel = panel;
}

void rotate_panel_if_selected(int i, double angle) {
    ClothPanel* panel = current_panel(i);
    // Leaves before the flag is set, so panels that are not chosen are not marked for a rebuild.
    // The panel has become current by then all the same.
    if (!panel || !whole_panel_pick() || !chosen(i)) return;
    panel->rebuild = 1;
    rotate_panel_outline(i, angle);
}

void scale_panel_if_selected(int i, double factor) {
    ClothPanel* panel = current_panel(i);
    if (!panel || !whole_panel_pick() || !chosen(i)) return;
    panel->rebuild = 1;
    scale_panel_outline(i, factor);
}

void snap_panel_selection(int i) {
    ClothPanel* panel = current_panel(i);
    if (!panel || !chosen(i)) return;
    if (whole_panel_pick()) {
        panel->rebuild = 1;
        snap_panel_outline(i);
        return;
    }
    const int v = g_pattern_pick[kPickVertex];
    if (picked(kPickSeamPoint) || picked(kPickAttachment) || v < 0 || v >= outline_count(*panel)) return;
    panel->rebuild = 1;
    snap_point(panel->layout_outline[v]);
}

void move_selected_line_points(double dx, double dy) {
    if (PatternLine* half = picked_seam_half()) {
        const bool secondHalfBlocked = g_pattern_pick[kPickSeamHalf] == 2 && picked(kPickAttachmentPoint);
        if (!secondHalfBlocked) {
            // With no finer pick the whole half moves; with a point picked only that point does.
            // Any other combination leaves the half where it is.
            if (!picked(kPickAttachment) && !picked(kPickSeamPoint) && !picked(kPickVertex)) {
                // A half that would leave its panel stops the whole move, attachments included.
                if (!move_whole_line(*half, dx, dy)) return;
            } else if (picked(kPickSeamPoint)) {
                move_line_point(*half, g_pattern_pick[kPickSeamPoint], dx, dy);
            }
        }
    }
    if (Attachment* attachment = picked_attachment()) {
        if (!picked(kPickAttachmentPoint))
            move_whole_line(attachment->line, dx, dy);
        else
            move_line_point(attachment->line, g_pattern_pick[kPickAttachmentPoint], dx, dy);
    }
}

void rotate_selected_lines(double angle) {
    transform_picked_lines([angle](Point2* points, int count, Centre c) { rotate_points(points, count, c, angle); });
}

void scale_selected_lines(double factor) {
    transform_picked_lines([factor](Point2* points, int count, Centre c) { scale_points(points, count, c, factor); });
}

void snap_selected_line_points() {
    // The element argument names the pick slot that holds the line's point. An empty slot snaps
    // the whole line, a valid index one point, and an index out of range nothing.
    auto snap_line = [](PatternLine& line, int element) {
        line_panel(line);
        const int k = g_pattern_pick[element];
        if (k == -1) {
            for (int j = 0; j < point_count(line); ++j) snap_point(line.layout_points[j]);
        } else if (k >= 0 && k < point_count(line)) {
            snap_point(line.layout_points[k]);
        }
    };
    if (PatternLine* half = picked_seam_half()) snap_line(*half, kPickSeamPoint);
    if (Attachment* attachment = picked_attachment()) snap_line(attachment->line, kPickAttachmentPoint);
}

void move_panels_and_lines(double dx, double dy) {
    Garment* g = g_current_garment;
    if (!g) return;
    // Panels go first, carrying their lines, and the line rule follows. No line is shifted twice,
    // because a picked seam or attachment rules out the whole-panel branch.
    for (int i = 1; i <= used(g->panel_count, kMaxPanels); ++i) move_panel_selection(i, dx, dy);
    move_selected_line_points(dx, dy);
}

void rotate_panels_and_lines(double angle) {
    Garment* g = g_current_garment;
    if (!g) return;
    // A panel turns its lines about the panel's centre, while the line rule below turns a picked
    // line about its own, so the two must not both act on one line; the pick tests see to that.
    for (int i = 1; i <= used(g->panel_count, kMaxPanels); ++i) rotate_panel_if_selected(i, angle);
    rotate_selected_lines(angle);
}

void scale_panels_and_lines(double factor) {
    Garment* g = g_current_garment;
    if (!g) return;
    for (int i = 1; i <= used(g->panel_count, kMaxPanels); ++i) scale_panel_if_selected(i, factor);
    scale_selected_lines(factor);
}

void snap_panels_and_lines() {
    Garment* g = g_current_garment;
    if (!g) return;
    for (int i = 1; i <= used(g->panel_count, kMaxPanels); ++i) snap_panel_selection(i);
    snap_selected_line_points();
}

int segment_crosses_outline(double x0, double y0, double x1, double y1, int count, const Point2* points) {
    // Starts at 1, so the edge from the last point back to the first is left out: 4 points give 3
    // edges. Fewer than 2 points give no edge and the result 1.
    for (int k = 1; k < count; ++k)
        if (crosses(x0, y0, x1, y1, points[k - 1], points[k])) return -1;
    return 1;
}

int segment_meets_outline(double x0, double y0, double x1, double y1, int count, const Point2* points) {
    // The modulo adds the closing edge, with 4 points the one from 3 to 0. An empty outline does
    // not enter the loop, so there is no modulo by zero.
    for (int k = 0; k < count; ++k)
        if (crosses(x0, y0, x1, y1, points[k], points[(k + 1) % count])) return -1;
    return 1;
}

int point_in_outline_xy(double x, double y, int count, const Point2* points, int* vertex) {
    if (vertex) *vertex = -1;
    if (count <= 0) return -1;
    // Vertices are compared exactly and before the edges, since the edge test would also accept
    // them but without reporting an index. Of duplicate vertices the lowest index is returned.
    for (int k = 0; k < count; ++k)
        if (points[k].x == x && points[k].y == y) {
            if (vertex) *vertex = k;
            return 1;
        }
    // Parity of the edges met by a ray going towards larger x. In the square from (0, 0) to (4,
    // 4), the point (1, 2) meets only the edge at x = 4 and is inside; (5, 2) meets none and is
    // outside.
    bool inside = false;
    for (int k = 0; k < count; ++k) {
        const Point2& a = points[k];
        const Point2& b = points[(k + 1) % count];
        // On the edge: collinear and within its box.
        if (side(a, b, x, y) == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) &&
            y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y))
            return 1;
        // An end at exactly height y counts as not above, so an outline passing through a vertex
        // at that height is counted once, not twice. Horizontal edges fail the test, which keeps
        // the division below from having a zero divisor.
        if ((a.y > y) != (b.y > y)) {
            const double cx = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x < cx) inside = !inside;
        }
    }
    return inside ? 1 : -1;
}

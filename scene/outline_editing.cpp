#include "scene/outline_editing.h"

#include <algorithm>
#include <cstring>

#include "scene/cloth_store.h"

namespace {

// The garment the 2D pattern view edits, made current; null when it does not exist.
Garment* edited_garment() {
    ClothSet* set = g_current_cloth_set;
    const int32_t n = g_current_garment_number;
    if (!set || !set->garments || n < 1 || n > set->garment_count || n > kMaxGarments) return nullptr;
    g_current_garment = &set->garments[n - 1];
    return g_current_garment;
}

int32_t used(int32_t count, int32_t slots) { return std::clamp(count, 0, slots); }

void remove_seam(Garment& g, int32_t n) {
    const int32_t count = used(g.seam_count, kMaxSeams);
    if (!g.seams || n < 1 || n > count) return;
    std::memmove(&g.seams[n - 1], &g.seams[n], sizeof(Seam) * static_cast<size_t>(count - n));
    g.seam_count = count - 1;
}

void remove_attachment(Garment& g, int32_t n) {
    const int32_t count = used(g.attachment_count, kMaxAttachments);
    if (!g.attachments || n < 1 || n > count) return;
    std::memmove(&g.attachments[n - 1], &g.attachments[n], sizeof(Attachment) * static_cast<size_t>(count - n));
    g.attachment_count = count - 1;
}

// Half h (1 or 2) of seam m of the edited garment; null when any of them does not exist.
PatternLine* seam_half(int32_t m, int32_t h) {
    Garment* g = edited_garment();
    if (!g || !g->seams || m < 1 || m > used(g->seam_count, kMaxSeams)) return nullptr;
    if (h == 1) return &g->seams[m - 1].line1;
    if (h == 2) return &g->seams[m - 1].line2;
    return nullptr;
}

PatternLine* attachment_line(int32_t m) {
    Garment* g = edited_garment();
    if (!g || !g->attachments || m < 1 || m > used(g->attachment_count, kMaxAttachments)) return nullptr;
    return &g->attachments[m - 1].line;
}

ClothPanel* edited_panel(int32_t p) {
    Garment* g = edited_garment();
    if (!g || !g->panels || p < 1 || p > used(g->panel_count, kMaxPanels)) return nullptr;
    g_current_panel = &g->panels[p - 1];
    return g_current_panel;
}

Point2 midpoint(Point2 a, Point2 b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Points n+1 to count (1-based) move down one place.
void remove_point(Point2* points, int32_t& count, int32_t slots, int32_t n) {
    const int32_t c = used(count, slots);
    if (n < 1 || n > c) return;
    std::memmove(&points[n - 1], &points[n], sizeof(Point2) * static_cast<size_t>(c - n));
    count = c - 1;
}

void insert_line_point(PatternLine& line, int32_t n) {
    const int32_t old_count = line.point_count;
    if (n < 1 || n > old_count || old_count >= kMaxLinePoints) return;
    // At the first point the new one goes second, which is the same as inserting before point 2.
    if (n == 1) n = 2;
    Point2* pts = line.layout_points;
    const int32_t c = old_count + 1;
    std::memmove(&pts[n], &pts[n - 1], sizeof(Point2) * static_cast<size_t>(c - n));
    // A one-point line has no second point: the new point doubles the first.
    const Point2 next = n < c ? pts[n] : pts[n - 2];
    pts[n - 1] = midpoint(pts[n - 2], next);
    line.point_count = c;
}

}  // namespace

void delete_seam(int32_t seam) {
    if (Garment* g = edited_garment()) remove_seam(*g, seam);
}

void delete_attachment(int32_t attachment) {
    if (Garment* g = edited_garment()) remove_attachment(*g, attachment);
}

void delete_panel(int32_t n) {
    Garment* g = g_current_garment;
    if (!g_current_cloth_set || !g || !g->panels) return;
    const int32_t count = used(g->panel_count, kMaxPanels);
    if (n < 1 || n > count) return;

    // The panel's grid arrays go with it; the vacated last slot must not share the moved
    // panel's arrays, or clearing the garment (which frees every slot) frees them twice.
    free_panel(n);
    std::memmove(&g->panels[n - 1], &g->panels[n], sizeof(ClothPanel) * static_cast<size_t>(count - n));
    ClothPanel& vacated = g->panels[count - 1];
    vacated = ClothPanel{};
    vacated.grid_size = kDefaultGridSize;
    g->panel_count = count - 1;

    if (g->seams) {
        for (int32_t s = used(g->seam_count, kMaxSeams); s >= 1; --s) {
            const Seam& seam = g->seams[s - 1];
            if (seam.line1.panel_number == n || seam.line2.panel_number == n) remove_seam(*g, s);
        }
        for (int32_t s = 0; s < used(g->seam_count, kMaxSeams); ++s) {
            Seam& seam = g->seams[s];
            if (seam.line1.panel_number > n) --seam.line1.panel_number;
            if (seam.line2.panel_number > n) --seam.line2.panel_number;
        }
    }
    if (g->attachments) {
        for (int32_t a = used(g->attachment_count, kMaxAttachments); a >= 1; --a) {
            if (g->attachments[a - 1].line.panel_number == n) remove_attachment(*g, a);
        }
        for (int32_t a = 0; a < used(g->attachment_count, kMaxAttachments); ++a) {
            PatternLine& line = g->attachments[a].line;
            if (line.panel_number > n) --line.panel_number;
        }
    }
}

void delete_outline_point(int32_t panel, int32_t point) {
    ClothPanel* p = edited_panel(panel);
    if (!p || point < 1 || point > used(p->outline_count, kMaxOutlinePoints)) return;
    p->rebuild = 1;
    remove_point(p->layout_outline, p->outline_count, kMaxOutlinePoints, point);
    if (p->outline_count < 3) delete_panel(panel);
}

void insert_outline_point(int32_t panel, int32_t n) {
    ClothPanel* p = edited_panel(panel);
    if (!p) return;
    const int32_t old_count = p->outline_count;
    if (n < 1 || n > old_count || old_count >= kMaxOutlinePoints) return;
    p->rebuild = 1;
    Point2* pts = p->layout_outline;
    const int32_t c = old_count + 1;
    std::memmove(&pts[n], &pts[n - 1], sizeof(Point2) * static_cast<size_t>(c - n));
    // Point 1 lands on the closing edge, between the last point and the old first one.
    const Point2 before = n >= 2 ? pts[n - 2] : pts[c - 1];
    pts[n - 1] = midpoint(before, pts[n]);
    p->outline_count = c;
}

void delete_seam_point(int32_t seam, int32_t half, int32_t point) {
    if (PatternLine* line = seam_half(seam, half))
        remove_point(line->layout_points, line->point_count, kMaxLinePoints, point);
}

void delete_attachment_point(int32_t attachment, int32_t point) {
    if (PatternLine* line = attachment_line(attachment))
        remove_point(line->layout_points, line->point_count, kMaxLinePoints, point);
}

void insert_seam_point(int32_t seam, int32_t half, int32_t point) {
    if (PatternLine* line = seam_half(seam, half)) insert_line_point(*line, point);
}

void insert_attachment_point(int32_t attachment, int32_t point) {
    if (PatternLine* line = attachment_line(attachment)) insert_line_point(*line, point);
}

/*
 * Edits the texture coordinates of cloth panels and scene objects as points on a flat square.
 * Select-buffer hits become a selection of grid nodes or uv entries, and move, scale and rotate
 * run over it through shared templates. Selections hold indices, not pointers, and each use checks
 * them against the record again, so entries that no longer exist are passed over. The rest keeps
 * the 2D view box and its grid in step with the window and decides which panel or object to edit.
 */
#include "scene/uv_edit.h"

#include <algorithm>
#include <cmath>

#include "scene/cloth_store.h"
#include "scene/grid_snap.h"
#include "scene/material_edits.h"
#include "scene/selection.h"
#include "scene/selection_walk.h"
#include "scene/view_settings.h"

namespace {

// Drag distances are multiplied by this, so a drag of 250 shifts a coordinate by 0.25.
constexpr double kPixelToUv = 0.001;

// Walks the hit records of a select buffer, handing each one's names to `f`; a record that claims
// more names than the buffer holds ends the walk.
template <typename F>
void for_each_hit(int hits, const uint32_t* buffer, int buffer_size, F&& f) {
    // Each record is a name count, two depth values and then the names, so a record with 4 names
    // takes 7 words.
    if (!buffer || hits <= 0) return;
    const size_t size = buffer_size > 0 ? static_cast<size_t>(buffer_size) : 0;
    size_t at = 0;
    for (int h = 0; h < hits; ++h) {
        if (at + 3 > size) return;
        const size_t names = buffer[at];
        // Comparing with what is left, rather than adding to `at`, means a huge name count cannot
        // overflow; the test above guarantees the subtraction does not go below zero.
        if (names > size - at - 3) return;
        f(buffer + at + 3, names);
        at += 3 + names;
    }
}

// Gives null instead of failing for a node outside the grid, which is how outdated selection
// entries drop out.
Point5* panel_position(ClothPanel& panel, GridNode n) {
    return panel_node_in_bounds(panel, n.row, n.column) ? &panel.positions[n.row][n.column] : nullptr;
}

UvPair* object_entry(SceneObject& object, int32_t entry) {
    return entry >= 0 && entry < object_uv_point_count(object) ? &object.uv1[entry] : nullptr;
}

// Each selected point's (u, v) that the record still holds, by reference.
template <typename F>
void for_each_selected(ClothPanel& panel, const PanelUvSelection& s, F&& f) {
    // The two overloads of this walk hide where u and v are stored, so the transforms below are
    // written once for panels and objects.
    for (const GridNode& n : s.nodes)
        if (Point5* p = panel_position(panel, n)) f(p->u, p->v);
}

template <typename F>
void for_each_selected(SceneObject& object, const ObjectUvSelection& s, F&& f) {
    for (int32_t e : s.entries)
        if (UvPair* p = object_entry(object, e)) f(p->u, p->v);
}

// Needs no centroid: every point gets the same shift, and an empty selection changes nothing.
template <typename Item, typename Selection>
void move_points(Item& item, const Selection& s, float dx, float dy) {
    const double du = static_cast<double>(dx) * kPixelToUv, dv = static_cast<double>(dy) * kPixelToUv;
    for_each_selected(item, s, [&](double& u, double& v) {
        u += du;
        v += dv;
    });
}

// Mean of the selected points, summed in single precision; false when none is left.
template <typename Item, typename Selection>
bool centroid(Item& item, const Selection& s, double& cu, double& cv) {
    float su = 0, sv = 0;
    int n = 0;
    for_each_selected(item, s, [&](double& u, double& v) {
        su += static_cast<float>(u);
        sv += static_cast<float>(v);
        ++n;
    });
    // Avoids dividing by zero; scaling and rotating then do nothing.
    if (n == 0) return false;
    cu = su / static_cast<float>(n);
    cv = sv / static_cast<float>(n);
    return true;
}

// The centroid is fixed before any point changes, and it is the point that stays in place. Values
// of u at 0.2 and 0.6 with factor 0.5 have centre 0.4 and become 0.3 and 0.5.
template <typename Item, typename Selection>
void scale_points(Item& item, const Selection& s, float fx, float fy) {
    double cu, cv;
    if (!centroid(item, s, cu, cv)) return;
    for_each_selected(item, s, [&](double& u, double& v) {
        u = (u - cu) * fx + cu;
        v = (v - cv) * fy + cv;
    });
}

// The angle is in radians. An offset of (0.1, 0) from the centroid turned by a quarter circle
// becomes (0, 0.1).
template <typename Item, typename Selection>
void rotate_points(Item& item, const Selection& s, float angle) {
    double cu, cv;
    if (!centroid(item, s, cu, cv)) return;
    const double c = std::cos(static_cast<double>(angle)), sn = std::sin(static_cast<double>(angle));
    for_each_selected(item, s, [&](double& u, double& v) {
        // Both offsets are taken before u is overwritten, because the new v depends on the old u
        // as well.
        const double du = u - cu, dv = v - cv;
        u = du * c - dv * sn + cu;
        v = du * sn + dv * c + cv;
    });
}

// n = whole cells across; fewer than 10 or more than 200 give a new spacing.
void adapt_grid_spacing() {
    // A spacing of zero or less counts as no cells and so gets replaced.
    const int cells = g_grid_size > 0 ? static_cast<int>(g_grid_width / g_grid_size) : 0;
    const int width = static_cast<int>(g_grid_width);
    // Whole-number division: a width of 2900 with spacing 500 has 5 cells and gets 290, while
    // spacing 10 has 290 cells and gets 14.
    if (cells < 10) g_grid_size = static_cast<float>(width / 10);
    else if (cells > 200) g_grid_size = static_cast<float>(width / 200);
}

// Limits the stored count to what the fixed maximum allows, and to zero without an array, so
// callers can use it directly as a loop or range limit.
int32_t used_garments(const ClothSet& set) {
    return set.garments ? std::clamp(set.garment_count, 0, static_cast<int32_t>(kMaxGarments)) : 0;
}

int32_t used_panels(const Garment& g) {
    return g.panels ? std::clamp(g.panel_count, 0, static_cast<int32_t>(kMaxPanels)) : 0;
}

}  // namespace

// The exact inverse of square_to_uv apart from rounding; v is scaled but not flipped.
Point2 uv_to_square(double u, double v) { return {u * kUvSquareSize, v * kUvSquareSize}; }

UvPair square_to_uv(Point2 square) { return {square.x / kUvSquareSize, square.y / kUvSquareSize}; }

// ---- points and edges -------------------------------------------------------------------------

bool panel_node_in_bounds(const ClothPanel& panel, int32_t row, int32_t column) {
    // The order matters: the row must be in range before positions[row] is read, and the row
    // pointer must be set before a caller indexes the column.
    return panel.positions && row >= 0 && row < panel.rows && column >= 0 && column < panel.columns &&
           panel.positions[row];
}

// Only nodes whose state is 0 to 9 count as editable points; both the listing and the picking go
// through this test.
bool is_panel_uv_point(const ClothPanel& panel, int32_t row, int32_t column) {
    if (!panel_node_in_bounds(panel, row, column) || !panel.node_states || !panel.node_states[row]) return false;
    const int32_t kind = panel.node_states[row][column];
    return kind >= 0 && kind <= 9;
}

// Points come out row by row, columns ascending within a row.
std::vector<GridNode> panel_uv_points(const ClothPanel& panel) {
    std::vector<GridNode> points;
    for (int32_t r = 0; r < panel.rows; ++r)
        for (int32_t c = 0; c < panel.columns; ++c)
            if (is_panel_uv_point(panel, r, c)) points.push_back({r, c});
    return points;
}

// Corners follow the order node 1, node 0, node 2 of the triangle, so corners[0] is not its first
// node. On false, some corners may already have been written and none should be used.
bool panel_triangle_corners(const ClothPanel& panel, int32_t t, Point2 corners[3]) {
    if (!panel.triangles || t < 0 || t >= panel.triangle_count) return false;
    const GridTriangle& g = panel.triangles[t];
    const GridNode nodes[3] = {{g.row1, g.column1}, {g.row0, g.column0}, {g.row2, g.column2}};
    for (int k = 0; k < 3; ++k) {
        if (!panel_node_in_bounds(panel, nodes[k].row, nodes[k].column)) return false;
        const Point5& p = panel.positions[nodes[k].row][nodes[k].column];
        corners[k] = uv_to_square(p.u, p.v);
    }
    return true;
}

// A missing array or a negative count reads as zero, so the bounds tests built on it reject every
// entry.
int32_t object_uv_point_count(const SceneObject& object) { return object.uv1 ? std::max(object.uv1_count, 0) : 0; }

// The corner indices come from uv1_faces and point into uv1, not into the mesh's vertices,
// although the face number is the mesh's own.
bool object_uv_face_corners(const SceneObject& object, int32_t f, Point2 corners[3]) {
    if (!object.uv1_faces || object_uv_point_count(object) == 0 || f < 0 || f >= object.face_count) return false;
    const ObjectFace& face = object.uv1_faces[f];
    const int32_t entries[3] = {face.c0, face.c1, face.c2};
    for (int k = 0; k < 3; ++k) {
        if (entries[k] < 0 || entries[k] >= object.uv1_count) return false;
        corners[k] = uv_to_square(object.uv1[entries[k]].u, object.uv1[entries[k]].v);
    }
    return true;
}

// ---- selections -------------------------------------------------------------------------------

void free_panel_uv_selection(PanelUvSelection& selection) { selection.nodes.clear(); }

void free_object_uv_selection(ObjectUvSelection& selection) { selection.entries.clear(); }

void select_panel_uv_points(int hits, const uint32_t* buffer, int buffer_size, uint32_t item_name,
                            const ClothPanel& panel, PanelUvSelection& selection) {
    // Returns before clearing, so a pick that hits nothing keeps the old selection.
    if (hits <= 0) return;
    // Without Ctrl a hit starts a new selection, and this happens before the mode test, so the old
    // one is cleared even in another mouse mode.
    if (!g_ctrl_down) free_panel_uv_selection(selection);
    if (g_mouse_mode != kPanelUvPickMode) return;
    for_each_hit(hits, buffer, buffer_size, [&](const uint32_t* names, size_t count) {
        // A panel point carries exactly four names: the pick mode, the item, the row and the
        // column. Hits with other names are ignored.
        if (count != 4 || names[0] != static_cast<uint32_t>(kPanelUvPickMode) || names[1] != item_name) return;
        const GridNode n{static_cast<int32_t>(names[2]), static_cast<int32_t>(names[3])};
        if (!is_panel_uv_point(panel, n.row, n.column)) return;
        // A point listed twice would be moved twice by one drag and would weigh double in the
        // centroid, so repeats are dropped.
        const bool listed = std::any_of(selection.nodes.begin(), selection.nodes.end(), [&](const GridNode& m) {
            return m.row == n.row && m.column == n.column;
        });
        if (!listed) selection.nodes.push_back(n);
    });
}

// Follows the panel version, with three names per point: the pick mode, the item and the uv entry.
void select_object_uv_points(int hits, const uint32_t* buffer, int buffer_size, uint32_t item_name,
                             const SceneObject& object, ObjectUvSelection& selection) {
    if (hits <= 0) return;
    if (!g_ctrl_down) free_object_uv_selection(selection);
    if (g_mouse_mode != kObjectUvPickMode) return;
    for_each_hit(hits, buffer, buffer_size, [&](const uint32_t* names, size_t count) {
        if (count != 3 || names[0] != static_cast<uint32_t>(kObjectUvPickMode) || names[1] != item_name) return;
        // Compared as unsigned before the cast, so a very large name is refused instead of turning
        // into a negative entry.
        if (names[2] >= static_cast<uint32_t>(object_uv_point_count(object))) return;
        const int32_t entry = static_cast<int32_t>(names[2]);
        if (std::find(selection.entries.begin(), selection.entries.end(), entry) == selection.entries.end())
            selection.entries.push_back(entry);
    });
}

// ---- transforms -------------------------------------------------------------------------------

void move_panel_uv_points(ClothPanel& panel, const PanelUvSelection& selection, float dx, float dy) {
    move_points(panel, selection, dx, dy);
}

void move_object_uv_points(SceneObject& object, const ObjectUvSelection& selection, float dx, float dy) {
    move_points(object, selection, dx, dy);
}

void scale_panel_uv_points(ClothPanel& panel, const PanelUvSelection& selection, float fx, float fy) {
    scale_points(panel, selection, fx, fy);
}

void scale_object_uv_points(SceneObject& object, const ObjectUvSelection& selection, float fx, float fy) {
    scale_points(object, selection, fx, fy);
}

void rotate_panel_uv_points(ClothPanel& panel, const PanelUvSelection& selection, float angle) {
    rotate_points(panel, selection, angle);
}

void rotate_object_uv_points(SceneObject& object, const ObjectUvSelection& selection, float angle) {
    rotate_points(object, selection, angle);
}

// A drag of 50 gives 1.05, and 200 would give 1.2 but is held to 1.100001. A drag of -1000 comes
// to about zero and is raised to 0.000001, because a factor of zero would put all points on one
// line that no later scaling could spread. An axis that is off gets exactly 1.
UvScaleFactors uv_scale_factors(float dx, float dy, bool x_on, bool y_on) {
    auto factor = [](float d, bool on) {
        if (!on) return 1.0f;
        const float f = 1.0f + d * 0.001f;
        if (std::fabs(f) <= 1e-6f) return 1e-6f;
        if (std::fabs(f) >= 1.100001f) return 1.100001f;
        return f;
    };
    return {factor(dx, x_on), factor(dy, y_on)};
}

// A drag of 1000 turns the points by one radian.
float uv_rotation_angle(float dx) { return dx * 0.001f; }

// ---- the view box -----------------------------------------------------------------------------

View2DBounds initial_uv_view() { return View2DBounds{-100, 2800, -100, 2600, -200, 200}; }

// Keeps the left and bottom edges and the width, and lets the height follow the window. A view
// 2900 wide in an 800 by 400 window has aspect 0.5, so its height becomes 1450 and the top sits
// that far above the bottom.
void resize_uv_view(View2DBounds& view, int width, int height) {
    if (width <= 0 || height <= 0) return;
    g_view2d_aspect = static_cast<float>(height) / static_cast<float>(width);
    // Written as a negated test so that a width that is not a number is also replaced by the
    // minimum of 2.
    if (!(view.right - view.left >= 2)) view.right = view.left + 2;
    g_grid_width = view.right - view.left;
    g_grid_height = g_grid_width * g_view2d_aspect;
    view.top = view.bottom + g_grid_height;
    // Must come after g_grid_width is set, since the spacing is judged against the new width.
    adapt_grid_spacing();
}

// The bounds are adapted after the pan, so that step works on the box already moved; zooming keeps
// the same order.
void pan_uv_view(View2DBounds& view, float dx, float dy) {
    pan_2d_view(view, dx, dy);
    adapt_2d_view_bounds(view);
}

void zoom_uv_view(View2DBounds& view, float dx, float dy) {
    zoom_2d_view(view, dx, dy);
    adapt_2d_view_bounds(view);
}

// ---- items the material pages hand over -------------------------------------------------------

ClothPanel* panel_of_uv_item(const PanelUvItem& item) {
    // Set, garment and panel numbers are 1-based and checked from the outside in, so each level is
    // indexed only once its parent is known to exist.
    if (!g_cloth_sets || item.cloth_set < 1 || item.cloth_set > g_cloth_set_count) return nullptr;
    ClothSet& set = g_cloth_sets[item.cloth_set - 1];
    if (item.garment < 1 || item.garment > used_garments(set)) return nullptr;
    Garment& g = set.garments[item.garment - 1];
    if (item.panel < 1 || item.panel > used_panels(g)) return nullptr;
    return &g.panels[item.panel - 1];
}

PanelUvItem choose_panel_uv_item(int32_t garment, int32_t panel, bool all_garments, bool all_panels) {
    PanelUvItem chosen;
    if (g_cloth_selection && g_cloth_selection->panels && g_cloth_selection->panel_count > 0) {
        const ClothPanelRef& r = g_cloth_selection->panels[0];
        chosen = {r.cloth_set, r.garment, r.panel};
        // When a panel selection exists, only its first entry counts. If that panel is gone the
        // result is a default item; the search below is not tried as a fallback.
        return panel_of_uv_item(chosen) ? chosen : PanelUvItem{};
    }
    if (!g_cloth_sets) return chosen;
    // The search does not stop at the first match, so the last one wins: with garment 1 present in
    // three cloth sets, the one in set 3 is chosen.
    for (int32_t s = 1; s <= g_cloth_set_count; ++s) {
        const ClothSet& set = g_cloth_sets[s - 1];
        const int32_t garments = used_garments(set);
        const int32_t first = all_garments ? 1 : std::max(garment, 1);
        // A garment number beyond the set's count makes the range empty: garment 5 in a set of 3
        // runs from 5 to 3 and yields nothing from that set.
        const int32_t last = all_garments ? garments : std::min(std::max(garment, 1), garments);
        for (int32_t g = first; g <= last; ++g) {
            // Asking for all garments or all panels settles on panel 1 of a garment; otherwise
            // numbers below 1 are raised to 1.
            const PanelUvItem candidate{s, g, all_panels || all_garments ? 1 : std::max(panel, 1)};
            if (panel_of_uv_item(candidate)) chosen = candidate;
        }
    }
    return chosen;
}

// Returns a 1-based object number, or 0 for none.
int32_t choose_object_uv_item(int32_t first, int32_t last) {
    if (g_object_selection && g_object_selection->active && g_object_selection->objects &&
        g_object_selection->object_count > 0) {
        // As with panels, the first selected object decides alone, and a stale number gives 0
        // rather than starting the range search.
        const int32_t n = g_object_selection->objects[0];
        return existing_object(n) ? n : 0;
    }
    int32_t chosen = 0;
    // The range is cut to the numbers in use and the last existing object wins: asked for -2 to 50
    // with 12 in use, it tries 1 to 12 and gives 12 if that one exists.
    for (int32_t n = std::max(first, 1); n <= std::min(last, used_objects()); ++n)
        if (existing_object(n)) chosen = n;
    return chosen;
}

/*
 * Moves the selected walls by editing their meshes, which it finds through 0-based indices in
 * g_walls; an index outside the table is skipped. Turning and dropping build one matrix for the
 * whole selection, so the walls keep their places relative to each other.
 */
#include "scene/pick_selection.h"

#include <algorithm>

#include "scene/scene_object.h"
#include "scene/selection_transforms.h"
#include "scene/wall.h"

namespace {

// The selected walls that exist, in selection order.
template <typename F>
void for_selected_walls(F f) {
    for (int w : g_walls.selectedWalls)
        if (w >= 0 && static_cast<size_t>(w) < g_walls.walls.size()) f(g_walls.walls[w].object);
}

}  // namespace

void transform_selected_walls(int32_t transform_code, Point5 translation, Point5 axis, double angle, double factor) {
    const Point5 centre = g_walls.selectionCentre;
    for_selected_walls([&](SceneObject& o) { transform_object_by_code(&o, transform_code, translation, centre, axis, angle, factor); });
}

void rotate_selected_walls(Quaternion q) {
    if (g_walls.selectedWalls.empty()) return;
    const Point5 c = g_walls.selectionCentre;
    Matrix4 m, r;
    matrix_identity(m);
    matrix_translate(m, -c.x, -c.y, -c.z);
    quat_to_matrix(q, r);
    matrix_multiply(m, r);
    matrix_translate(m, c.x, c.y, c.z);
    for_selected_walls([&](SceneObject& o) {
        Quaternion turned;
        // The product goes through a separate variable because the orientation is also an input to
        // it.
        quat_multiply(q, o.orientation, turned);
        o.orientation = turned;
        apply_matrix_to_object(&o, m);
    });
}

void drop_selected_walls_at(Point5 target) {
    if (g_walls.selectedWalls.empty()) return;
    bool first = true;
    Point5 r{};
    double floor = 0;
    for_selected_walls([&](SceneObject& o) {
        g_current_object = &o;
        recentre_object(&o);
        compute_object_bounds(&o);
        const double low = o.extremes[kMinY].y;
        if (first) {
            r = o.centre;
            floor = low;
            first = false;
            return;
        }
        // Later walls weigh more in this running midpoint: centres at x 0, 4 and 8 give 2, then 6
        // / 2 + 2 = 5. The result depends on selection order.
        r.x = (r.x + o.centre.x) / 2;
        r.y = (r.y + o.centre.y) / 2;
        r.z = (r.z + o.centre.z) / 2;
        floor = std::min(floor, low);
    });
    // Still true when no selected index named an existing wall, so there is nothing to measure or
    // move.
    if (first) return;
    // With the lowest point at 2 and the target at height 0, dy is -1.5 and that point ends at
    // 0.5.
    const double dx = target.x - r.x, dy = target.y + 0.5 - floor, dz = target.z - r.z;
    g_walls.selectionCentre.x += dx;
    g_walls.selectionCentre.y += dy;
    g_walls.selectionCentre.z += dz;
    Matrix4 m;
    matrix_identity(m);
    matrix_translate(m, dx, dy, dz);
    for_selected_walls([&](SceneObject& o) {
        g_current_object = &o;
        apply_matrix_to_object(&o, m);
    });
}

// Rasterisation of a panel's grid-frame outline into particle kinds, the outline's grid nodes,
// and the fabric constants of the panel.
#include <cmath>

#include "records/grid_snap.h"
#include "cloth/tarnet/tarnet_state.h"

namespace tarnet {
namespace {

// Clamps the stored count to 0..kMaxOutlinePoints, so loops over the outline stay within that cap
// and a negative count reads as an empty outline.
int outline_size(const ClothPanel& p) {
    if (p.outline_count < 0) return 0;
    return p.outline_count < kMaxOutlinePoints ? p.outline_count : kMaxOutlinePoints;
}

// The negated comparison also rejects NaN, which a plain `<= 0.0` test would let through.
bool grid_size_valid(const ClothPanel& p) {
    if (!(p.grid_size > 0.0)) {
        report("面片\"%s\"的网格间距 %g 无效, 必须大于 0.", p.name, p.grid_size);
        return false;
    }
    return true;
}

// 1 inside or on the outline, -1 outside; (x, y) in grid-frame units.
int point_in_outline(const Point2* v, int n, double x, double y) {
    // Corners are matched first because the edge tests below use strict ranges and would not
    // report a point lying exactly on one.
    for (int i = 0; i < n; ++i)
        if (v[i].x == x && v[i].y == y) return 1;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const double x1 = v[i].x, y1 = v[i].y;
        const double x2 = v[(i + 1) % n].x, y2 = v[(i + 1) % n].y;
        // Even-odd count of the edges crossed by a ray towards +x. An end lying on the ray counts
        // only for an edge whose other end has larger y, so a corner the outline passes through
        // counts once, not twice. For the diamond (2,0), (4,2), (2,4), (0,2) and the point (1,2),
        // only the edge (4,2)-(2,4) counts: 1 is odd, so inside.
        if (y == y1) {
            if (y == y2) {
                if ((x1 < x && x < x2) || (x2 < x && x < x1)) return 1;
                continue;
            }
            if (x < x1 && y < y2) ++count;
            continue;
        }
        if (y == y2) {
            if (x < x2 && y < y1) ++count;
            continue;
        }
        if (y1 == y2) continue;
        const double f = (y - y1) / (y2 - y1);
        const double d = x1 + f * (x2 - x1) - x;
        if (0.0 < f && f < 1.0) {
            if (d > 0.0) ++count;
            else if (d == 0.0) return 1;
        }
    }
    return (count % 2 == 1) ? 1 : -1;
}

// Nodes outside the matrices (an outline that breaks the three-cell margin) are left alone.
void set_kind(ClothPanel& p, GridNode n, int kind, bool keep_key) {
    if (n.row < 0 || n.column < 0 || n.row >= p.rows || n.column >= p.columns) return;
    int32_t& s = p.node_states[n.row][n.column];
    // Edge walks pass keep_key, so a corner's key kind survives whichever edge is walked later.
    if (keep_key && s == kNodeKey) return;
    s = kind;
}

int sign(double d) { return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0); }

// The index range of one axis of an edge walk.
void walk_range(double from, double to, double a, int& first, int& last) {
    // Rounds outwards at both ends; callers stop before `last` and drop positions off the edge.
    // From 1.2 to 3.5 with spacing 1 gives 1 and 4: k = 1, 2, 3 are tried and k = 1 fails the
    // range test on f.
    if (to > from) {
        first = static_cast<int>(std::floor(from / a));
        last = static_cast<int>(std::ceil(to / a));
    } else {
        first = static_cast<int>(std::ceil(from / a));
        last = static_cast<int>(std::floor(to / a));
    }
}

bool panel_ready_for_raster(const ClothPanel& p) {
    return p.node_states && grid_size_valid(p) && panel_fits_work_grids(p);
}

}  // namespace
}  // namespace tarnet

using namespace tarnet;

extern "C" {

void calcul_key_matrix() {
    if (!g_state.panel) return;
    ClothPanel& p = *g_state.panel;
    if (!panel_ready_for_raster(p)) return;
    const double a = p.grid_size;
    const int n = outline_size(p);
    const Point2* v = p.grid_outline;

    // Rows run along x and columns along y. Every node is overwritten, so this fill must precede
    // the corner and edge marking; an empty outline leaves all nodes at -1.
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) p.node_states[r][c] = point_in_outline(v, n, r * a, c * a);

    CNodeSnapper snapper(p);
    for (int i = 0; i < n; ++i) {
        const double x1 = v[i].x, y1 = v[i].y;
        const double x2 = v[(i + 1) % n].x, y2 = v[(i + 1) % n].y;
        const int su = sign(x2 - x1), sv = sign(y2 - y1);
        int kx0, kx1, ky0, ky1;
        walk_range(x1, x2, a, kx0, kx1);
        walk_range(y1, y2, a, ky0, ky1);

        set_kind(p, snapper.snap(x1, y1), kNodeKey, false);
        set_kind(p, snapper.snap(x2, y2), kNodeKey, false);

        const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
        // Walks the axis with the larger extent, so one step shifts the other coordinate by at
        // most one spacing and a steep edge leaves no gaps. Coincident points have both signs 0
        // and get no walk.
        if (su != 0 && dy <= dx) {
            for (int k = kx0; su > 0 ? k < kx1 : k > kx1; k += su) {
                const double x = k * a;
                const double f = (x - x1) / (x2 - x1);
                const double y = (y1 == y2) ? y2 : y1 + f * (y2 - y1);
                if (0.0 <= f && f <= 1.0) set_kind(p, snapper.snap(x, y), kNodeParticle, true);
            }
        } else if (sv != 0 && dy > dx) {
            for (int k = ky0; sv > 0 ? k < ky1 : k > ky1; k += sv) {
                const double y = k * a;
                const double f = (y - y1) / (y2 - y1);
                const double x = (x1 == x2) ? x2 : x1 + f * (x2 - x1);
                if (0.0 <= f && f <= 1.0) set_kind(p, snapper.snap(x, y), kNodeParticle, true);
            }
        }
    }
}

void cal_plg_index() {
    if (!g_state.panel) return;
    ClothPanel& p = *g_state.panel;
    if (!panel_ready_for_raster(p)) return;
    CNodeSnapper snapper(p);
    const int n = outline_size(p);
    // Entry i belongs to outline point i, under the same point cap as the key marking.
    for (int i = 0; i < n; ++i) p.outline_nodes[i] = snapper.snap(p.grid_outline[i].x, p.grid_outline[i].y);
}

void calcul_parameter() {
    if (!g_state.panel) return;
    ClothPanel& p = *g_state.panel;
    if (!grid_size_valid(p)) return;
    const double a = p.grid_size, t = p.thickness, rho = p.density, E = p.elasticity,
                 s = p.stretch_divisor;
    const double root = std::sqrt(0.5 * E * rho / s);

    // Half a grid square's area times thickness and density.
    p.particle_mass = 0.5 * a * a * rho * t;
    p.stretch_uu = p.stretch_vv = a * E * t / s;
    p.stretch_uv = p.stretch_vu = 0.5 * (p.stretch_uu + p.stretch_vv);
    p.damping_uu = p.damping_vv = 1000.0 * a * t * root;
    p.damping_uv = p.damping_vu = 0.5 * (p.damping_uu + p.damping_vv);
    // Cubic in thickness: doubling it makes bending 8 times larger but stretch only 2 times.
    p.bending_uu = p.bending_vv = 2000.0 * a * E * t * t * t / s;
    p.bending_uv = p.bending_vu = 0.5 * (p.bending_uu + p.bending_vv);
    p.twist_damping_uu = p.twist_damping_vv = 100.0 * a * t * t * root;
    p.twist_damping_uv = p.twist_damping_vu = 0.5 * (p.twist_damping_uu + p.twist_damping_vv);

    // Thickness cancels out, and a higher elasticity shortens the step. With a = 4 and t, rho, E
    // and s all 1, the mass is 8, each stretch value is 4, and base = 0.5 * 4 * sqrt(8 / 8) = 2.
    const double base = 0.5 * a * std::sqrt(p.particle_mass / (p.stretch_uu + p.stretch_vv));
    // Both steps are shared state, so each call replaces the values left by the panel before it.
    if (g_state.base_time_step) *g_state.base_time_step = base;
    if (g_state.time_step) *g_state.time_step = base;
}

}  // extern "C"

// The snap of grid-frame points to a panel's grid nodes, shared by the rasteriser (Tarnet) and
// the seam and attachment lines (Sutrel), which must agree on it node for node.
#pragma once

#include <cmath>
#include <cstdint>

#include "records/cloth_records.h"

// Kind of node (r, c); nodes beyond the matrices (or of a panel without them, or in a row that
// could not be allocated) count as outside.
inline int32_t grid_node_kind(const ClothPanel& p, int r, int c) {
    if (!p.node_states || r < 0 || c < 0 || r >= p.rows || c >= p.columns || !p.node_states[r]) return kNodeOutside;
    return p.node_states[r][c];
}

// Snaps the points of one walk (an outline, a line) to their nearest nodes. An exact half-way
// tie takes the lower index when node (r0, c0) is inside, else the upper one when
// (r0 + 1, c0 + 1) is inside, else the index of the walk's previous point; the first point has
// none and keeps the lower index, next to the point (node 0 could lie anywhere on the grid).
class CNodeSnapper {
public:
    explicit CNodeSnapper(const ClothPanel& p) : p_(p) {}

    GridNode snap(double x, double y) {
        const double u = x / p_.grid_size, v = y / p_.grid_size;
        const int r0 = static_cast<int>(std::floor(u));
        const int c0 = static_cast<int>(std::floor(v));
        const bool lower_inside = grid_node_kind(p_, r0, c0) >= 0;
        const bool upper_inside = grid_node_kind(p_, r0 + 1, c0 + 1) >= 0;
        const GridNode n{pick(u, r0, lower_inside, upper_inside, known_ ? previous_.row : r0),
                         pick(v, c0, lower_inside, upper_inside, known_ ? previous_.column : c0)};
        previous_ = n;
        known_ = true;
        return n;
    }

private:
    static int pick(double t, int i0, bool lower_inside, bool upper_inside, int fallback) {
        const double frac = t - i0;
        if (frac < 0.5) return i0;
        if (frac > 0.5) return i0 + 1;
        if (lower_inside) return i0;
        if (upper_inside) return i0 + 1;
        return fallback;
    }

    const ClothPanel& p_;
    GridNode previous_{0, 0};
    bool known_ = false;
};

// Particle normals of a panel's grid: rest normals, current normals and their rates.
#include <vector>

#include "cloth/tarnet/tarnet_state.h"

namespace tarnet {

namespace {

// The unit normal of the triangle (a, b, c) as (c - a) x (b - a), added to the sums of two nodes.
inline void add_triangle(const Point5& a, const Point5& b, const Point5& c, double* s0, double* s1) {
    const double ux = c.x - a.x, uy = c.y - a.y, uz = c.z - a.z;
    const double vx = b.x - a.x, vy = b.y - a.y, vz = b.z - a.z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len != 0.0) {
        const double inv = 1.0 / len;  // one division instead of three
        nx *= inv;
        ny *= inv;
        nz *= inv;
    }
    s0[0] += nx;
    s0[1] += ny;
    s0[2] += nz;
    s1[0] += nx;
    s1[1] += ny;
    s1[2] += nz;
}

}  // namespace

void panel_normals(const ClothPanel& p, Point5* const* X, Point5* out) {
    // Node P's ring triangles (P, ring k, ring k + 1) lie in the four grid squares around P, and
    // each is the ring triangle of the other end of its square's diagonal through P as well: so
    // every square's four triangles are made once and go to both ends of their diagonal.
    const int rows = p.rows, cols = p.columns;
    static std::vector<double> sums;  // written by the worker threads: not per thread
    sums.assign(3 * static_cast<size_t>(rows) * cols, 0.0);
    int32_t* const* s = p.node_states;
    // A row of squares adds to the nodes of its own row and the next.
    for_row_bands_apart(rows, cols, [&](int r_begin, int r_end) {
    for (int r = r_begin; r < r_end; ++r) {
        const int rd = r + 1 < rows ? r + 1 : r + 1 - rows;
        for (int c = 0; c < cols; ++c) {
            const int cr = c + 1 < cols ? c + 1 : c + 1 - cols;
            // A = (r, c), B below it, C right of it, D below-right.
            const bool a = s[r][c] >= 0, b = s[rd][c] >= 0, cc = s[r][cr] >= 0, d = s[rd][cr] >= 0;
            if (!d && !(a && b && cc)) continue;
            const Point5 &A = X[r][c], &B = X[rd][c], &C = X[r][cr], &D = X[rd][cr];
            double* sa = &sums[3 * (static_cast<size_t>(r) * cols + c)];
            double* sb = &sums[3 * (static_cast<size_t>(rd) * cols + c)];
            double* sc = &sums[3 * (static_cast<size_t>(r) * cols + cr)];
            double* sd = &sums[3 * (static_cast<size_t>(rd) * cols + cr)];
            if (a && d) {
                if (b) add_triangle(A, B, D, sa, sd);   // A's (below, below-right)
                if (cc) add_triangle(A, D, C, sa, sd);  // A's (below-right, right)
            }
            if (b && cc) {
                if (d) add_triangle(B, D, C, sb, sc);   // B's (right, up-right)
                if (a) add_triangle(B, C, A, sb, sc);   // B's (up-right, up)
            }
        }
    }
    });
    for_row_bands(rows, cols, [&](int r_begin, int r_end) {
        for (int r = r_begin; r < r_end; ++r)
            for (int c = 0; c < cols; ++c) {
                if (s[r][c] < 0) continue;
                const double* sum = &sums[3 * (static_cast<size_t>(r) * cols + c)];
                Point5 n = X[r][c];
                n.x = sum[0];
                n.y = sum[1];
                n.z = sum[2];
                out[static_cast<size_t>(r) * cols + c] = normalize_vector(n);
            }
    });
}

namespace {

void normals_and_rates(ClothPanel& p) {
    if (!panel_has_grid(p)) return;
    const double dt = g_state.time_step ? *g_state.time_step : 0.0;
    static std::vector<Point5> fresh;  // read by the worker threads: not per thread
    fresh.resize(static_cast<size_t>(p.rows) * p.columns);
    panel_normals(p, p.positions, fresh.data());
    for_row_bands(p.rows, p.columns, [&](int r_begin, int r_end) {
        for (int r = r_begin; r < r_end; ++r)
            for (int c = 0; c < p.columns; ++c) {
                if (p.node_states[r][c] < 0) continue;
                const Point5& n = fresh[static_cast<size_t>(r) * p.columns + c];
                divide_vector(subtract_vectors(n, p.normals[r][c]), dt, p.normal_derivatives[r][c]);
                p.normals[r][c] = n;
            }
    });
}

}  // namespace
}  // namespace tarnet

using namespace tarnet;

extern "C" {

void calcul_normal_o() {
    if (!g_state.panel) return;
    ClothPanel& p = *g_state.panel;
    if (!panel_has_grid(p)) return;
    static thread_local std::vector<Point5> rest, now;
    rest.resize(static_cast<size_t>(p.rows) * p.columns);
    now.resize(rest.size());
    panel_normals(p, p.initial_positions, rest.data());
    panel_normals(p, p.positions, now.data());
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            if (p.node_states[r][c] < 0) continue;
            p.initial_normals[r][c] = rest[static_cast<size_t>(r) * p.columns + c];
            p.normals[r][c] = now[static_cast<size_t>(r) * p.columns + c];
        }
}

void calcul_normal_dnormal() {
    if (g_state.panel) normals_and_rates(*g_state.panel);
}

void calcul_all_cloth_normal() {
    if (!g_state.cloth_sets || !g_state.cloth_set_count) return;
    for (int s = 0; s < *g_state.cloth_set_count; ++s) {
        ClothSet& set = g_state.cloth_sets[s];
        g_state.cloth_set = &set;
        if (!set.garments) continue;
        const int garments = set.garment_count < kMaxGarments ? set.garment_count : kMaxGarments;
        for (int g = 0; g < garments; ++g) {
            Garment& garment = set.garments[g];
            g_state.garment = &garment;
            if (!garment.panels) continue;
            const int panels = garment.panel_count < kMaxPanels ? garment.panel_count : kMaxPanels;
            for (int i = 0; i < panels; ++i) {
                g_state.panel = &garment.panels[i];
                normals_and_rates(garment.panels[i]);
            }
        }
    }
}

}  // extern "C"

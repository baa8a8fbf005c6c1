// Particle normals of a panel's grid: rest normals, current normals and their rates.
#include "cloth/tarnet/tarnet_state.h"

namespace tarnet {

Point5 node_normal(const ClothPanel& p, Point5* const* X, int r, int c) {
    // The ring: down, down-right, right, up-right, up, up-left, left, down-left, back to down.
    static const int ring[9][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1}, {-1, 0},
                                   {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const int rows = p.rows, cols = p.columns;
    const Point5& centre = X[r][c];
    Point5 sum = centre;
    sum.x = sum.y = sum.z = 0.0;
    bool any = false;
    // Away from the grid's border the wrap is no wrap: spare the divisions.
    const bool inner = r >= 1 && c >= 1 && r + 1 < rows && c + 1 < cols;
    const auto wrap = [inner](int i, int n) { return inner ? i : (i + n) % n; };
    for (int k = 0; k < 8; ++k) {
        const int ra = wrap(r + ring[k][0], rows), ca = wrap(c + ring[k][1], cols);
        const int rb = wrap(r + ring[k + 1][0], rows), cb = wrap(c + ring[k + 1][1], cols);
        if (p.node_states[ra][ca] < 0 || p.node_states[rb][cb] < 0) continue;
        const Point5 n = normalize_vector(
            cross_product(subtract_vectors(X[rb][cb], centre), subtract_vectors(X[ra][ca], centre)));
        sum = add_vectors(sum, n);
        any = true;
    }
    return any ? normalize_vector(sum) : sum;
}

namespace {

void normals_and_rates(ClothPanel& p) {
    if (!panel_has_grid(p)) return;
    const double dt = g_state.time_step ? *g_state.time_step : 0.0;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            if (p.node_states[r][c] < 0) continue;
            const Point5 n = node_normal(p, p.positions, r, c);
            divide_vector(subtract_vectors(n, p.normals[r][c]), dt, p.normal_derivatives[r][c]);
            p.normals[r][c] = n;
        }
}

}  // namespace
}  // namespace tarnet

using namespace tarnet;

extern "C" {

void calcul_normal_o() {
    if (!g_state.panel) return;
    ClothPanel& p = *g_state.panel;
    if (!panel_has_grid(p)) return;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            if (p.node_states[r][c] < 0) continue;
            p.initial_normals[r][c] = node_normal(p, p.initial_positions, r, c);
            p.normals[r][c] = node_normal(p, p.positions, r, c);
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

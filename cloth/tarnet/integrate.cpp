// The adaptive time step with its instability test, and explicit integration.
#include <cmath>

#include "cloth/tarnet/tarnet_state.h"

namespace tarnet {
namespace {

constexpr double kTimeStepFloor = 0.00001;

inline double force_difference(const ClothPanel& p, int r, int c, int qr, int qc) {
    const Point5& fi = p.internal_forces[r][c];
    const Point5& fe = p.external_forces[r][c];
    const Point5& gi = p.internal_forces[qr][qc];
    const Point5& ge = p.external_forces[qr][qc];
    const double dx = (fi.x + fe.x) - (gi.x + ge.x);
    const double dy = (fi.y + fe.y) - (gi.y + ge.y);
    const double dz = (fi.z + fe.z) - (gi.z + ge.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline double velocity_difference(const ClothPanel& p, int r, int c, int qr, int qc) {
    const Point5& a = p.velocities[r][c];
    const Point5& b = p.velocities[qr][qc];
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Lowers dt for the pairs of one panel; false when even the floor is too large.
bool adapt_panel(const ClothPanel& p, double& dt) {
    const double cell = p.width / p.rows;
    const double m = p.particle_mass;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            if (!is_movable_kind(p.node_states[r][c])) continue;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const int qr = r + dr, qc = c + dc;
                    // The grid margin keeps particles off the border; a pair across it is skipped.
                    if (qr < 0 || qc < 0 || qr >= p.rows || qc >= p.columns) continue;
                    if (!is_movable_kind(p.node_states[qr][qc])) continue;
                    const double H = 0.5 * force_difference(p, r, c, qr, qc) / m +
                                     velocity_difference(p, r, c, qr, qc);
                    if (H != 0.0 && 1.5 * cell / H < dt) {
                        dt = 1.5 * cell / H;
                        if (dt < kTimeStepFloor) dt = kTimeStepFloor;
                        if (dt * H > 500.0 * cell) return false;
                    }
                }
        }
    return true;
}

}  // namespace
}  // namespace tarnet

using namespace tarnet;

extern "C" {

void adapte_delta_flexible(int32_t* stable) {
    int32_t result = 1;
    if (g_state.base_time_step && g_state.time_step && g_state.cloth_set) {
        double dt = *g_state.base_time_step;
        ClothSet& set = *g_state.cloth_set;
        const int garments = !set.garments ? 0
                             : set.garment_count < kMaxGarments ? set.garment_count
                                                                : kMaxGarments;
        for (int g = 0; g < garments && result; ++g) {
            Garment& garment = set.garments[g];
            g_state.garment = &garment;
            if (!garment.panels) continue;
            const int panels = garment.panel_count < kMaxPanels ? garment.panel_count : kMaxPanels;
            for (int i = 0; i < panels; ++i) {
                ClothPanel& p = garment.panels[i];
                g_state.panel = &p;
                if (!p.simulate || !panel_has_grid(p) || p.rows < 1) continue;
                if (!adapt_panel(p, dt)) {
                    result = 0;
                    break;
                }
            }
        }
        *g_state.time_step = dt;
    }
    if (stable) *stable = result;
}

void calculat_new_position_velocity() {
    if (!g_state.panel || !g_state.time_step) return;
    ClothPanel& p = *g_state.panel;
    if (!panel_has_grid(p)) return;
    const double dt = *g_state.time_step;
    const double half_dt2 = 0.5 * dt * dt;
    const double m = p.particle_mass;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            if (!is_movable_kind(p.node_states[r][c])) continue;
            const Point5& fi = p.internal_forces[r][c];
            const Point5& fe = p.external_forces[r][c];
            double ax = 0.0, ay = 0.0, az = 0.0;
            if (m != 0.0) {
                ax = (fi.x + fe.x) / m;
                ay = (fi.y + fe.y) / m;
                az = (fi.z + fe.z) / m;
            }
            Point5& x = p.positions[r][c];
            Point5& v = p.velocities[r][c];
            x.x += dt * v.x;
            x.y += dt * v.y;
            x.z += dt * v.z;
            x.x += half_dt2 * ax;
            x.y += half_dt2 * ay;
            x.z += half_dt2 * az;
            p.previous_velocities[r][c] = v;
            v.x += dt * ax;
            v.y += dt * ay;
            v.z += dt * az;
        }
}

}  // extern "C"

#include <cmath>

#include "cloth/sutrel/sutrel_state.h"
#include "records/character.h"

namespace sutrel {
namespace {

// Moves particle (r, c) of the current panel onto T when it is within a quarter cell, else
// drives it towards T at speed 2 c. 1 when it snapped.
int pull_to_target(int r, int c, const Vec3& T, double dt) {
    ClothPanel& p = *g_state.panel;
    Point5& x = p.positions[r][c];
    Point5& ext = p.external_forces[r][c];
    const Vec3 F = total_force(p, r, c);
    const Vec3 D{T.x - x.x, T.y - x.y, T.z - x.z};
    const double L = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
    if (L <= 0.25 * (p.height / p.columns + p.width / p.rows)) {
        x.x = T.x;
        x.y = T.y;
        x.z = T.z;
        ext.x -= F.x;
        ext.y -= F.y;
        ext.z -= F.z;
        return 1;
    }
    const Vec3 u{D.x / L, D.y / L, D.z / L};
    const Point5& v = p.velocities[r][c];
    const double N = (2.0 * wave_speed(p) - (u.x * v.x + u.y * v.y + u.z * v.z)) *
                         p.particle_mass / dt -
                     (u.x * F.x + u.y * F.y + u.z * F.z);
    ext.x += N * u.x;
    ext.y += N * u.y;
    ext.z += N * u.z;
    return 0;
}

// The ring point at an angle (radians): on the waist ellipse, then turned about the waist centre
// by the three waist angles, about x, then y, then z.
Vec3 ring_point(const Character& b, double angle) {
    const double cx = b.centre.x, cy = b.centre.y, cz = b.centre.z;
    double x = cx + std::cos(angle) * b.waist_axis_x;
    double y = cy + b.waist_height;
    double z = cz + std::sin(angle) * b.waist_axis_z;
    double cs = std::cos(b.waist_angle_x), sn = std::sin(b.waist_angle_x);
    double y1 = cy + cs * (y - cy) - sn * (z - cz);
    double z1 = cz + cs * (z - cz) + sn * (y - cy);
    y = y1;
    z = z1;
    cs = std::cos(b.waist_angle_y);
    sn = std::sin(b.waist_angle_y);
    double x1 = cx + cs * (x - cx) + sn * (z - cz);
    z1 = cz + cs * (z - cz) - sn * (x - cx);
    x = x1;
    z = z1;
    cs = std::cos(b.waist_angle_z);
    sn = std::sin(b.waist_angle_z);
    x1 = cx + cs * (x - cx) - sn * (y - cy);
    y1 = cy + cs * (y - cy) + sn * (x - cx);
    return {x1, y1, z};
}

// Spreads the list's particles from start to end angle (degrees) round the current character's
// waist ring; long lists drive every second particle. The result is that of the last pull.
int attach_ring_to_body(double start, double end, const LineParticles& list, double dt) {
    const Character* body = g_state.character;
    ClothPanel* panel = garment_panel(list.panel_number);
    if (!body || !panel) return 0;
    g_state.panel = panel;
    const int n = list.particle_count;
    if (!panel->simulate || n <= 0) return 0;
    const int q = n > 29 ? 2 : 1;
    // A one-node ring has no angle step: its particle goes to the start angle.
    const double step = n > 1 ? (end - start) / (n - 1) : 0.0;
    int result = 0;
    for (int i = 0; i < n; i += q) {
        const double angle = start * 0.017453293 + i * step * 3.1415927 / 180.0;
        result = pull_to_target(list.nodes[i].row, list.nodes[i].column, ring_point(*body, angle), dt);
    }
    return result;
}

}  // namespace
}  // namespace sutrel

extern "C" {

int32_t attach_garment() {
    using sutrel::g_state;
    Garment* g = g_state.garment;
    if (!g || !g->attachments || !g_state.time_step) return 0;
    int32_t all_snapped = 1;
    for (int i = 0; i < g->attachment_count; ++i) {
        const Attachment& a = g->attachments[i];
        if (a.active != 1) continue;
        if (!sutrel::attach_ring_to_body(a.start_angle, a.end_angle, a.particles, *g_state.time_step))
            all_snapped = 0;
    }
    return all_snapped;
}

}  // extern "C"

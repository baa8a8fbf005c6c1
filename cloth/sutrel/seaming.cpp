#include <algorithm>
#include <cmath>

#include "cloth/sutrel/sutrel_state.h"

namespace sutrel {
namespace {

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 xyz(const Point5& p) { return {p.x, p.y, p.z}; }
void add(Point5& p, const Vec3& v, double k) {
    p.x += k * v.x;
    p.y += k * v.y;
    p.z += k * v.z;
}
// Position and normal snaps move x, y, z only: the fourth and fifth values of a particle's
// position are its own texture coordinates.
void copy_xyz(Point5& to, const Point5& from) {
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
}

struct Particle {
    ClothPanel& panel;
    int r, c;
    Point5& position() const { return panel.positions[r][c]; }
    Point5& velocity() const { return panel.velocities[r][c]; }
    Point5& normal() const { return panel.normals[r][c]; }
    Point5& external() const { return panel.external_forces[r][c]; }
    bool fixed() const { return panel.node_states[r][c] == kNodeFixed; }
    bool simulated() const { return panel.simulate != 0; }
};

// Drives A and B together at speed 3 c while apart; merges them once they are within a quarter
// of the two grid sizes.
void seam_pair_force(const Particle& A, const Particle& B, double dt) {
    const double mA = A.panel.particle_mass, mB = B.panel.particle_mass;
    const Vec3 FA = total_force(A.panel, A.r, A.c), FB = total_force(B.panel, B.r, B.c);
    const Vec3 xA = xyz(A.position()), xB = xyz(B.position());
    Vec3 u{xB.x - xA.x, xB.y - xA.y, xB.z - xA.z};
    const double e = std::sqrt(dot(u, u));
    if (e > 0.0) u = {u.x / e, u.y / e, u.z / e};
    const Vec3 vA = xyz(A.velocity()), vB = xyz(B.velocity());
    const double s = dot(u, Vec3{vA.x - vB.x, vA.y - vB.y, vA.z - vB.z});

    if (e > 0.25 * (A.panel.grid_size + B.panel.grid_size)) {
        const double J = 3.0 * wave_speed(A.panel);
        if (A.simulated() && B.simulated()) {
            const Vec3 w{mB * FA.x - mA * FB.x, mB * FA.y - mA * FB.y, mB * FA.z - mA * FB.z};
            const double K = ((J - s) * mA * mB / dt - dot(u, w)) / (mA + mB);
            add(A.external(), u, K);
            add(B.external(), u, -K);
        } else if (A.simulated()) {
            add(A.external(), u, (J / 2 - s) * mA / dt - dot(u, FA));
        } else if (B.simulated()) {
            add(B.external(), u, -((J / 2 - s) * mB / dt + dot(u, FB)));
        }
        return;
    }

    if (A.simulated() && B.simulated() && !A.fixed() && !B.fixed()) {
        const double m = mA + mB;
        auto mean = [&](Point5& a, Point5& b) {
            a.x = b.x = (mA * a.x + mB * b.x) / m;
            a.y = b.y = (mA * a.y + mB * b.y) / m;
            a.z = b.z = (mA * a.z + mB * b.z) / m;
        };
        mean(A.position(), B.position());
        mean(A.velocity(), B.velocity());
        const Vec3 G{(mA * FB.x - mB * FA.x) / m, (mA * FB.y - mB * FA.y) / m,
                     (mA * FB.z - mB * FA.z) / m};
        add(A.external(), G, 1.0);
        add(B.external(), G, -1.0);
    } else if (A.simulated() && !A.fixed()) {
        copy_xyz(A.position(), B.position());
        copy_xyz(A.normal(), B.normal());
        copy_xyz(A.velocity(), B.velocity());
        add(A.external(), FA, -1.0);
    } else if (B.simulated() && !B.fixed()) {
        copy_xyz(B.position(), A.position());
        copy_xyz(B.normal(), A.normal());
        copy_xyz(B.velocity(), A.velocity());
        add(B.external(), FB, -1.0);
    }
}

bool already_reported(const Garment* g, int seam) {
    for (const auto& r : g_state.reported_seams)
        if (r.garment == g && r.seam == seam) return true;
    return false;
}

// Pairs node k of one line with node k of the other; extra nodes of the longer list stay free.
// A seam on a panel the garment lacks is skipped, and reported the first time only.
void seaming_two_line(int seam, const LineParticles& l1, const LineParticles& l2, double dt) {
    ClothPanel* pa = garment_panel(l1.panel_number);
    ClothPanel* pb = garment_panel(l2.panel_number);
    if (!pa || !pb) {
        if (!already_reported(g_state.garment, seam)) {
            report("%s", kWrongPanelMessage);
            g_state.reported_seams.push_back({g_state.garment, seam});
        }
        return;
    }
    const int n = std::min(l1.particle_count, l2.particle_count);
    for (int k = 0; k < n; ++k) {
        seam_pair_force({*pa, l1.nodes[k].row, l1.nodes[k].column},
                        {*pb, l2.nodes[k].row, l2.nodes[k].column}, dt);
    }
}

}  // namespace
}  // namespace sutrel

extern "C" {

void seaming_garment() {
    using sutrel::g_state;
    Garment* g = g_state.garment;
    if (!g || !g->seams || !g_state.time_step) return;
    for (int i = 0; i < g->seam_count; ++i) {
        const Seam& s = g->seams[i];
        if (s.active == 1) sutrel::seaming_two_line(i, s.particles1, s.particles2, *g_state.time_step);
    }
}

}  // extern "C"

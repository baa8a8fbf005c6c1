// Cloth that comes to rest at its base time step: a default-fabric panel held at two corners,
// and the cotton and silk presets, stepped by the whole simulation step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "cloth_fixture.h"

namespace {

double length(const Point5& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Point5 minus(const Point5& a, const Point5& b) { return Point5{a.x - b.x, a.y - b.y, a.z - b.z, 0, 0}; }
double dot(const Point5& a, const Point5& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A flat side x side panel (three-node margin) at height y0 along x and z, held (fixed) at the
// two corners of its first row.
struct HangingPanel {
    ClothScene scene;
    PanelGrid grid;
    ClothPanel& p;
    int side;
    double y0;

    HangingPanel(int side_, double thickness, double density, double elasticity, double divisor,
                 double y = 200.0)
        : grid(scene.panels[0], side_ + 6, side_ + 6), p(scene.panels[0]), side(side_), y0(y) {
        grid.fill(3, side + 3, 3, side + 3);
        p.thickness = thickness;
        p.density = density;
        p.elasticity = elasticity;
        p.stretch_divisor = divisor;
        calcul_parameter();
        grid.place([&](int r, int c) { return Point5{r * 4.0, y0, c * 4.0, 0, 0}; });
        p.node_states[3][3] = kNodeFixed;
        p.node_states[3][side + 2] = kNodeFixed;
        calcul_normal_o();
    }
    explicit HangingPanel(int side_) : HangingPanel(side_, 1.5, 1.0, 20000.0, 0.08) {}

    // One whole step; false when it reported instability.
    bool step(double& used) {
        double frame = 0;
        int32_t cloth_hits = 0, object_hits = 0;
        return animate_cloth(&used, &cloth_hits, &object_hits, &frame) == 1;
    }

    bool particle(int r, int c) const { return p.node_states[r][c] >= 0; }

    // Kinetic + gravity (from the held height) + stretch + bending energy, in the model's own
    // terms: the internal forces are minus the gradient of the last two (with the normals held).
    double energy() const {
        const double m = p.particle_mass, g = scene.gravity;
        const double du = p.width / p.rows, dv = p.height / p.columns;
        double e = 0;
        for (int r = 1; r + 1 < p.rows; ++r)
            for (int c = 1; c + 1 < p.columns; ++c) {
                if (!particle(r, c)) continue;
                const Point5& x = p.positions[r][c];
                e += 0.5 * m * dot(p.velocities[r][c], p.velocities[r][c]) + m * g * (x.y - y0);
                const bool below = particle(r + 1, c), right = particle(r, c + 1);
                const bool above = particle(r - 1, c), left = particle(r, c - 1);
                const auto d1 = [&](Point5** X, int dr, int dc, double h) {
                    Point5 d = minus(X[r + dr][c + dc], X[r][c]);
                    return Point5{d.x / h, d.y / h, d.z / h, 0, 0};
                };
                Point5 xu{}, xru{}, xv{}, xrv{};
                if (below) {
                    xu = d1(p.positions, 1, 0, du);
                    xru = d1(p.initial_positions, 1, 0, du);
                    const double s = dot(xu, xu) - dot(xru, xru);
                    e += 0.25 * p.stretch_uu * s * s;
                }
                if (right) {
                    xv = d1(p.positions, 0, 1, dv);
                    xrv = d1(p.initial_positions, 0, 1, dv);
                    const double s = dot(xv, xv) - dot(xrv, xrv);
                    e += 0.25 * p.stretch_vv * s * s;
                }
                if (below && right) {
                    const double u = dot(xu, xv) - dot(xru, xrv);
                    e += 0.5 * p.stretch_uv * u * u;
                }
                const Point5& n = p.normals[r][c];
                const Point5& nr = p.initial_normals[r][c];
                const auto curvature = [&](Point5** X, int dr, int dc, double h) {
                    const Point5& a = X[r - dr][c - dc];
                    const Point5& b = X[r + dr][c + dc];
                    const Point5& o = X[r][c];
                    return Point5{(a.x - 2 * o.x + b.x) / (h * h), (a.y - 2 * o.y + b.y) / (h * h),
                                  (a.z - 2 * o.z + b.z) / (h * h), 0, 0};
                };
                if (above && below) {
                    const double k = std::fabs(dot(n, curvature(p.positions, 1, 0, du)) -
                                               dot(nr, curvature(p.initial_positions, 1, 0, du)));
                    e += p.bending_uu * k * k * k / 3;
                }
                if (left && right) {
                    const double k = std::fabs(dot(n, curvature(p.positions, 0, 1, dv)) -
                                               dot(nr, curvature(p.initial_positions, 0, 1, dv)));
                    e += p.bending_vv * k * k * k / 3;
                }
                if (below && right && particle(r + 1, c + 1)) {
                    const auto mixed = [&](Point5** X) {
                        const Point5 q = minus(minus(X[r + 1][c + 1], X[r][c + 1]),
                                               minus(X[r + 1][c], X[r][c]));
                        return Point5{q.x / (du * dv), q.y / (du * dv), q.z / (du * dv), 0, 0};
                    };
                    const double k = std::fabs(dot(n, mixed(p.positions)) - dot(nr, mixed(p.initial_positions)));
                    e += (p.bending_uv + p.bending_vu) * k * k * k / 3;
                }
            }
        return e;
    }

    // The largest relative stretch of a row or column edge against its rest length.
    double largest_stretch() const {
        double s = 0;
        for (int r = 0; r + 1 < p.rows; ++r)
            for (int c = 0; c + 1 < p.columns; ++c) {
                if (!particle(r, c)) continue;
                for (const auto& [dr, dc] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    if (!particle(r + dr, c + dc)) continue;
                    const double now = length(minus(p.positions[r + dr][c + dc], p.positions[r][c]));
                    const double rest = length(minus(p.initial_positions[r + dr][c + dc], p.initial_positions[r][c]));
                    s = std::fmax(s, now / rest - 1);
                }
            }
        return s;
    }

    double fastest() const {
        double v = 0;
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.columns; ++c)
                if (particle(r, c)) v = std::fmax(v, length(p.velocities[r][c]));
        return v;
    }
};

}  // namespace

// Released flat, the panel swings down and comes to rest hanging from its held edge. Every step
// keeps the base step and stays stable, and the energy never rises between samples 0.1 s apart.
TEST(TarnetSettling, DefaultFabricPanelHeldAtTwoCornersComesToRest) {
    HangingPanel h(40);
    const double base = h.scene.base_dt;
    ASSERT_EQ(base, 0.004);
    const int steps_per_sample = 25;  // 0.1 s
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer build checks memory, not the physics: the first 20 s only (no rest yet).
    const int samples = 200;
#else
    const int samples = 2000;  // 200 s
#endif
    double energy = h.energy();
    double largest_rise = -1e300;
    const double scale = h.p.particle_mass * h.scene.gravity * h.side * h.side * 4.0 * (h.side - 1);
    for (int s = 1; s <= samples; ++s) {
        for (int n = 0; n < steps_per_sample; ++n) {
            double used = 0;
            ASSERT_TRUE(h.step(used)) << "sample " << s;
            ASSERT_EQ(used, base) << "sample " << s;
        }
        const double now = h.energy();
        ASSERT_TRUE(std::isfinite(now));
        // The energy only falls, to within a millionth of lifting the whole panel by its length
        // (the bending energy is measured with the step's normals held).
        ASSERT_LE(now, energy + 1e-6 * scale) << "at " << s * 0.1 << " s, rise " << now - energy;
        largest_rise = std::fmax(largest_rise, now - energy);
        energy = now;
    }
    std::printf("largest energy rise %g (allowed %g), fastest %g, stretch %g\n", largest_rise,
                1e-6 * scale, h.fastest(), h.largest_stretch());
    if (samples < 2000) return;
    EXPECT_LT(h.fastest(), 0.1);
    EXPECT_LT(h.largest_stretch(), 0.12);
    // Hanging: every particle below the held edge, the far row about a panel length down.
    const double held = h.y0;
    h.grid.each_particle([&](int r, int c) {
        if (h.p.node_states[r][c] == kNodeFixed) return;
        EXPECT_LT(h.p.positions[r][c].y, held) << r << "," << c;
    });
    EXPECT_LT(h.p.positions[h.side + 2][h.side / 2 + 3].y, held - 0.9 * 4.0 * (h.side - 1));
}

// The fabric presets of the material page at their own (much smaller) base steps: stable, the
// base step kept, the panel bounded and falling away from its held edge.
TEST(TarnetSettling, CottonAndSilkPresetsStayStableAtTheirBaseSteps) {
    struct Preset {
        const char* name;
        double density, thickness, divisor, elasticity;
    } presets[] = {
        {"cotton", 1.5, 1000.5, 0.009999999776482582, 200000.0},
        {"silk", 1.2000000178813934, 800.4000119268894, 0.004999999888241291, 300000.0},
    };
    for (const Preset& k : presets) {
        HangingPanel h(20, k.thickness, k.density, k.elasticity, k.divisor);
        const double base = h.scene.base_dt;
        EXPECT_LT(base, 0.001) << k.name;
        const int steps = static_cast<int>(std::ceil(1.0 / base));  // 1 simulated second
        for (int n = 0; n < steps; ++n) {
            double used = 0;
            ASSERT_TRUE(h.step(used)) << k.name << " step " << n;
            ASSERT_EQ(used, base) << k.name << " step " << n;
        }
        EXPECT_TRUE(std::isfinite(h.energy())) << k.name;
        EXPECT_LT(h.fastest(), 100.0) << k.name;
        EXPECT_LT(h.largest_stretch(), 0.12) << k.name;
        EXPECT_LT(h.p.positions[22][13].y, h.y0 - 2.0) << k.name;
    }
}

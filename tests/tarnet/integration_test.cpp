// The adaptive time step and the explicit integration.
#include <gtest/gtest.h>

#include <cmath>

#include "cloth_fixture.h"

namespace {

// One step of the physics on every simulated panel of the scene (no seams, no collisions).
void step(ClothScene& scene, int32_t& stable) {
    for (int i = 0; i < scene.garment.panel_count; ++i) {
        scene.bind(&scene.panels[i]);
        calculate_panel();
        calculate_force_ex();
    }
    adapte_delta_flexible(&stable);
    for (int i = 0; i < scene.garment.panel_count; ++i) {
        scene.bind(&scene.panels[i]);
        calculat_new_position_velocity();
    }
}

}  // namespace

// With no air a flat panel falls freely: y = y0 - g t^2 / 2 for every particle, and the step
// keeps the base time step because all particles share force and velocity.
TEST(TarnetIntegration, FlatPanelFallsFreelyAtTheBaseStep) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 12, 11);
    ClothPanel& p = scene.panels[0];
    grid.fill(3, 9, 3, 8);
    calcul_parameter();
    const double base = scene.base_dt;
    scene.air = 0.0;
    const double y0 = 100.0;
    grid.place([&](int r, int c) { return Point5{r * 4.0, y0, c * 4.0, 0.25, 0.75}; });
    calcul_normal_o();
    int32_t stable = -1;
    const int steps = 250;
    for (int n = 0; n < steps; ++n) {
        step(scene, stable);
        ASSERT_EQ(stable, 1);
        ASSERT_EQ(scene.dt, base);
    }
    const double t = steps * base;
    grid.each_particle([&](int r, int c) {
        EXPECT_NEAR(p.positions[r][c].y, y0 - 10.0 * t * t / 2, 1e-9);
        EXPECT_NEAR(p.velocities[r][c].y, -10.0 * t, 1e-9);
        EXPECT_DOUBLE_EQ(p.positions[r][c].x, r * 4.0);
        EXPECT_EQ(p.positions[r][c].u, 0.25);
        EXPECT_EQ(p.positions[r][c].v, 0.75);
    });
}

// One step of a particle on a linear spring F = -k x, k / m = 100, from x = 1 at rest with
// dt = 0.01: x = 1 - 0.5 x 0.01^2 x 100 = 0.995 and v = -1, the old velocity kept.
TEST(TarnetIntegration, OneStepOfALinearSpring) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 7, 7);
    ClothPanel& p = scene.panels[0];
    grid.fill(3, 4, 3, 4);
    p.particle_mass = 2.0;
    scene.dt = 0.01;
    p.positions[3][3] = Point5{1.0, 0, 0, 0.5, 0.5};
    p.velocities[3][3] = Point5{0, 0.5, 0, 0, 0};
    p.internal_forces[3][3] = Point5{-200.0 * 1.0 + 50.0, 0, 0, 0, 0};
    p.external_forces[3][3] = Point5{-50.0, 0, 0, 0, 0};
    calculat_new_position_velocity();
    EXPECT_DOUBLE_EQ(p.positions[3][3].x, 0.995);
    EXPECT_DOUBLE_EQ(p.positions[3][3].y, 0.005);
    EXPECT_DOUBLE_EQ(p.velocities[3][3].x, -1.0);
    EXPECT_DOUBLE_EQ(p.velocities[3][3].y, 0.5);
    EXPECT_EQ(p.previous_velocities[3][3].x, 0.0);
    EXPECT_EQ(p.previous_velocities[3][3].y, 0.5);
    EXPECT_EQ(p.positions[3][3].u, 0.5);
}

TEST(TarnetIntegration, FixedAndHighKindsNeverMove) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 7, 7);
    ClothPanel& p = scene.panels[0];
    grid.fill(3, 4, 3, 6);
    p.node_states[3][3] = kNodeFixed;
    p.node_states[3][4] = 11;
    p.node_states[3][5] = 10;
    p.particle_mass = 1.0;
    scene.dt = 0.1;
    for (int c = 3; c < 6; ++c) {
        p.velocities[3][c] = Point5{1, 0, 0, 0, 0};
        p.external_forces[3][c] = Point5{0, -10, 0, 0, 0};
    }
    calculat_new_position_velocity();
    for (int c : {3, 4}) {
        EXPECT_EQ(p.positions[3][c].x, 0.0);
        EXPECT_EQ(p.velocities[3][c].y, 0.0);
    }
    EXPECT_DOUBLE_EQ(p.positions[3][5].x, 0.1);
    EXPECT_DOUBLE_EQ(p.velocities[3][5].y, -1.0);
}

namespace {

// Two particles next to each other on one row of a 4-unit grid, mass 12, base step 0.004.
struct Pair {
    ClothScene scene;
    PanelGrid grid{scene.panels[0], 8, 8};
    ClothPanel& p = scene.panels[0];
    Pair() {
        grid.fill(3, 4, 3, 5);
        p.particle_mass = 12.0;
        scene.base_dt = 0.004;
        scene.dt = 123.0;
    }
    int32_t adapt() {
        int32_t stable = -1;
        adapte_delta_flexible(&stable);
        return stable;
    }
};

}  // namespace

TEST(TarnetTimeStep, AdaptsToNeighbourDifferences) {
    struct Case {
        double dv;       // velocity difference of the pair
        double df;       // force difference of the pair
        double dt;       // expected step
        int stable;
    } cases[] = {
        {0.0, 0.0, 0.004, 1},            // equal particles keep the base step
        {1000.0, 0.0, 0.006, 1},         // 1.5 x 4 / 1000 is above the base step: kept 0.004
        {3000.0, 0.0, 0.002, 1},         // 1.5 x 4 / 3000
        {0.0, 24.0 * 6000.0, 0.001, 1},  // H = 0.5 x 144000 / 12 = 6000
        {1.0e6, 0.0, 0.00001, 1},        // 6e-6 floored; 1e-5 x 1e6 = 10 <= 2000
        {2.0e8 + 1.0, 0.0, 0.00001, 0},  // at the floor dt H > 500 x 4: unstable
    };
    for (const Case& k : cases) {
        Pair pair;
        pair.p.velocities[3][4].x = k.dv;
        pair.p.internal_forces[3][4].y = k.df;
        const double expected = k.dt > 0.004 ? 0.004 : k.dt;
        EXPECT_EQ(pair.adapt(), k.stable) << k.dv << " " << k.df;
        EXPECT_NEAR(pair.scene.dt, expected, 1e-15) << k.dv << " " << k.df;
    }
}

TEST(TarnetTimeStep, FixedParticlesAndPassivePanelsDoNotLowerTheStep) {
    Pair fixed;
    fixed.p.node_states[3][4] = kNodeFixed;
    fixed.p.velocities[3][4].x = 1e6;
    EXPECT_EQ(fixed.adapt(), 1);
    EXPECT_EQ(fixed.scene.dt, 0.004);

    Pair passive;
    passive.p.simulate = 0;
    passive.p.velocities[3][4].x = 1e6;
    EXPECT_EQ(passive.adapt(), 1);
    EXPECT_EQ(passive.scene.dt, 0.004);
}

// A pair lowers the step whichever of the eight neighbour directions it lies in, with the
// velocity and force differences spread over all three axes: dt = 1.5 cell / H exactly.
TEST(TarnetTimeStep, EveryNeighbourDirectionLowersTheStep) {
    const int directions[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (const auto& [dr, dc] : directions) {
        ClothScene scene;
        PanelGrid grid(scene.panels[0], 9, 9);
        ClothPanel& p = scene.panels[0];
        p.particle_mass = 12.0;
        scene.base_dt = 0.004;
        // The pair, and particles far enough away to form no pair with it or each other.
        p.node_states[4][4] = kNodeParticle;
        p.node_states[4 + dr][4 + dc] = kNodeParticle;
        p.node_states[0][0] = kNodeParticle;
        p.node_states[8][8] = kNodeParticle;
        p.velocities[0][0] = Point5{5000.0, 0, 0, 0, 0};
        p.velocities[8][8] = Point5{0, -5000.0, 0, 0, 0};
        p.velocities[4 + dr][4 + dc] = Point5{1200.0, -2400.0, 1600.0, 0, 0};
        p.internal_forces[4][4] = Point5{3000.0, 2000.0, -6000.0, 0, 0};
        p.external_forces[4][4] = Point5{0, -120.0, 0, 0, 0};
        p.external_forces[4 + dr][4 + dc] = Point5{0, -120.0, 0, 0, 0};
        const double H = 0.5 * std::sqrt(3000.0 * 3000.0 + 2000.0 * 2000.0 + 6000.0 * 6000.0) / 12.0 +
                         std::sqrt(1200.0 * 1200.0 + 2400.0 * 2400.0 + 1600.0 * 1600.0);
        int32_t stable = -1;
        adapte_delta_flexible(&stable);
        EXPECT_EQ(stable, 1) << dr << "," << dc;
        EXPECT_DOUBLE_EQ(scene.dt, 1.5 * 4.0 / H) << dr << "," << dc;
    }
}

// Panels stepped together keep their solves apart: each moves exactly as it does in a scene of
// its own. The second panel has the same grid and particles as the first but starts tilted,
// so it swings differently.
TEST(TarnetIntegration, PanelsSteppedTogetherMoveAsEachAlone) {
    const auto hang = [](ClothPanel& p, PanelGrid& grid, double tilt) {
        grid.fill(3, 13, 3, 13);
        calcul_parameter();
        const double cy = -std::sin(tilt), cz = std::cos(tilt);
        grid.place([&](int r, int c) { return Point5{r * 4.0, 200.0 + cy * c * 4.0, cz * c * 4.0, 0, 0}; });
        p.node_states[3][3] = kNodeFixed;
        p.node_states[3][12] = kNodeFixed;
        calcul_normal_o();
    };
    ClothScene alone;
    PanelGrid alone_grid(alone.panels[0], 16, 16);
    hang(alone.panels[0], alone_grid, 0.0);
    ClothScene together;
    together.garment.panel_count = 2;
    PanelGrid first(together.panels[0], 16, 16);
    PanelGrid second(together.panels[1], 16, 16);
    together.bind(&together.panels[1]);
    hang(together.panels[1], second, 0.6);
    together.bind(&together.panels[0]);
    hang(together.panels[0], first, 0.0);
    const auto step = [](ClothScene& scene) {
        scene.bind(&scene.panels[0]);
        double used = 0, frame = 0;
        int32_t cloth_hits = 0, object_hits = 0;
        return animate_cloth(&used, &cloth_hits, &object_hits, &frame);
    };
    for (int n = 0; n < 120; ++n) {
        ASSERT_EQ(step(alone), 1);
        ASSERT_EQ(step(together), 1);
        ASSERT_EQ(alone.dt, alone.base_dt);
        ASSERT_EQ(together.dt, together.base_dt);
    }
    const ClothPanel& a = alone.panels[0];
    const ClothPanel& b = together.panels[0];
    EXPECT_LT(a.positions[12][8].y, 200.0 - 1.0);  // it has swung down
    for (int r = 3; r < 13; ++r)
        for (int c = 3; c < 13; ++c) {
            EXPECT_EQ(a.positions[r][c].x, b.positions[r][c].x) << r << "," << c;
            EXPECT_EQ(a.positions[r][c].y, b.positions[r][c].y) << r << "," << c;
            EXPECT_EQ(a.velocities[r][c].z, b.velocities[r][c].z) << r << "," << c;
        }
}

// A flat default-fabric panel in uniform motion has damping and bending terms whose products
// with a uniform acceleration vanish: the step is the explicit one to the last bit.
TEST(TarnetIntegration, UniformMotionOfAStiffPanelIsTheExplicitStepExactly) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 12, 12);
    ClothPanel& p = scene.panels[0];
    grid.fill(3, 9, 3, 9);
    calcul_parameter();
    grid.place([](int r, int c) { return Point5{r * 4.0, 10.0, c * 4.0, 0, 0}; });
    const double dt = scene.dt;
    grid.each_particle([&](int r, int c) {
        p.velocities[r][c] = Point5{0.3, -1.7, 0.9, 0, 0};
        p.external_forces[r][c] = Point5{1.25, -120.0, 0.5, 0, 0};
    });
    calcul_normal_o();
    calculate_panel();  // internal forces 0 (flat, at rest length); damping terms 0 (uniform)
    calculat_new_position_velocity();
    const double m = p.particle_mass;
    grid.each_particle([&](int r, int c) {
        const double ax = (0.0 + 1.25) / m, ay = (0.0 + -120.0) / m;
        double x = r * 4.0, y = 10.0;
        x += dt * 0.3;
        x += 0.5 * dt * dt * ax;
        y += dt * -1.7;
        y += 0.5 * dt * dt * ay;
        EXPECT_EQ(p.positions[r][c].x, x) << r << "," << c;
        EXPECT_EQ(p.positions[r][c].y, y) << r << "," << c;
        EXPECT_EQ(p.velocities[r][c].y, -1.7 + dt * ay) << r << "," << c;
    });
}

// A free default-fabric panel with a small ripple, no gravity, no air: the explicit step blows
// up within a few steps at the base step; the semi-implicit one stays small for 2,000 steps.
TEST(TarnetIntegration, RippledPanelStaysBoundedAtTheBaseStep) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 26, 26);
    ClothPanel& p = scene.panels[0];
    grid.fill(3, 23, 3, 23);
    calcul_parameter();
    grid.place([](int r, int c) { return Point5{r * 4.0, 100.0, c * 4.0, 0, 0}; });
    calcul_normal_o();
    grid.each_particle([&](int r, int c) { p.positions[r][c].y += 0.01 * std::sin(1.3 * r + 0.7 * c); });
    scene.gravity = 0;
    scene.air = 0;
    double fastest = 0;
    for (int n = 0; n < 2000; ++n) {
        scene.bind(&p);
        calculate_panel();
        calculate_force_ex();
        scene.dt = scene.base_dt;
        calculat_new_position_velocity();
        grid.each_particle([&](int r, int c) {
            const Point5& v = p.velocities[r][c];
            fastest = std::fmax(fastest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
        });
        ASSERT_LT(fastest, 1.0) << "step " << n;
    }
}

// The solve over the grid's wrap (terms on the grid's border) and the one over plain offsets
// (a margin of outside nodes) agree: the same rippled, shearing panel, held at two corners,
// placed once against the grid's first row and column and once three nodes in, gets the same
// velocity change from one step at the base step, within the solve's tolerance.
TEST(TarnetIntegration, PanelOnTheGridBorderMovesAsOneInsideAMargin) {
    const int side = 10;
    const auto hang = [&](ClothScene& scene, ClothPanel& p, PanelGrid& grid, int at) {
        grid.fill(at, at + side, at, at + side);
        calcul_parameter();
        grid.place([&](int r, int c) { return Point5{(r - at) * 4.0, 200.0, (c - at) * 4.0, 0, 0}; });
        p.node_states[at][at] = kNodeFixed;
        p.node_states[at][at + side - 1] = kNodeFixed;
        calcul_normal_o();
        grid.each_particle([&](int r, int c) {
            const double u = r - at, v = c - at;
            p.positions[r][c].y += 0.02 * std::sin(1.3 * u + 0.7 * v);
            if (p.node_states[r][c] != kNodeFixed)
                p.velocities[r][c] = Point5{0.4 * std::sin(0.9 * v), 0.3 * std::cos(0.8 * u + 0.5 * v),
                                            0.4 * std::sin(1.1 * u), 0, 0};
        });
        scene.bind(&p);
    };
    ClothScene edge_scene, inner_scene;
    // The last rows and columns stay outside, so the wrap joins the panel to nothing.
    PanelGrid edge_grid(edge_scene.panels[0], side + 3, side + 3);
    PanelGrid inner_grid(inner_scene.panels[0], side + 6, side + 6);
    ClothPanel& edge = edge_scene.panels[0];
    ClothPanel& inner = inner_scene.panels[0];
    hang(edge_scene, edge, edge_grid, 0);
    hang(inner_scene, inner, inner_grid, 3);
    // At the base step, as the adaptive step would lower it for these shearing velocities.
    for (ClothScene* scene : {&edge_scene, &inner_scene}) {
        scene->bind(&scene->panels[0]);
        calculate_panel();
        calculate_force_ex();
        scene->dt = scene->base_dt;
        calculat_new_position_velocity();
    }
    double largest = 0, apart = 0;
    const auto length = [](double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); };
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const Point5& a = edge.velocities[r][c];
            const Point5& a0 = edge.previous_velocities[r][c];
            const Point5& b = inner.velocities[r + 3][c + 3];
            const Point5& b0 = inner.previous_velocities[r + 3][c + 3];
            largest = std::fmax(largest, length(b.x - b0.x, b.y - b0.y, b.z - b0.z));
            apart = std::fmax(apart, length((a.x - a0.x) - (b.x - b0.x), (a.y - a0.y) - (b.y - b0.y),
                                            (a.z - a0.z) - (b.z - b0.z)));
        }
    EXPECT_GT(largest, 0.0);
    EXPECT_LT(apart, 0.05 * largest);
}

// Internal and external forces of a panel's particles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cloth_fixture.h"

namespace {

double length(const Point5& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// A default-fabric panel on a 12 x 11 grid whose particles form a blob with a ragged border.
struct BlobPanel {
    ClothScene scene;
    PanelGrid grid{scene.panels[0], 12, 11};
    ClothPanel& p = scene.panels[0];
    BlobPanel() {
        for (int r = 3; r < 9; ++r)
            for (int c = 3; c < 8; ++c)
                if (!((r == 3 && c == 7) || (r == 8 && c == 3))) p.node_states[r][c] = (r + c) % 4 ? 1 : 0;
        calcul_parameter();
    }
    // Rest shape: a shallow bowl, so that bending terms have curvature to compare against.
    static Point5 rest(int r, int c) {
        const double x = r * 4.0, y = c * 4.0;
        return Point5{x, y, 0.01 * ((x - 20) * (x - 20) + (y - 20) * (y - 20)), 0, 0};
    }
    void prepare() {
        calcul_normal_o();
        calculate_panel();
    }
    double largest_force() {
        double m = 0;
        grid.each_particle([&](int r, int c) { m = std::fmax(m, length(p.internal_forces[r][c])); });
        return m;
    }
};

}  // namespace

TEST(TarnetInternalForce, ZeroAtRest) {
    BlobPanel b;
    b.grid.place(BlobPanel::rest);
    b.prepare();
    b.grid.each_particle([&](int r, int c) { EXPECT_EQ(length(b.p.internal_forces[r][c]), 0.0); });
}

TEST(TarnetInternalForce, ZeroAfterARigidMotion) {
    BlobPanel b;
    b.grid.place(BlobPanel::rest);
    // Rotate by 0.7 rad about the unit axis (2, 3, 6) / 7 and move.
    const double ax = 2.0 / 7, ay = 3.0 / 7, az = 6.0 / 7, t = 0.7;
    const double co = std::cos(t), si = std::sin(t), k = 1 - co;
    b.grid.each_particle([&](int r, int c) {
        const Point5 q = b.p.initial_positions[r][c];
        Point5& x = b.p.positions[r][c];
        x.x = (co + ax * ax * k) * q.x + (ax * ay * k - az * si) * q.y + (ax * az * k + ay * si) * q.z + 5;
        x.y = (ay * ax * k + az * si) * q.x + (co + ay * ay * k) * q.y + (ay * az * k - ax * si) * q.z - 7;
        x.z = (az * ax * k - ay * si) * q.x + (az * ay * k + ax * si) * q.y + (co + az * az * k) * q.z + 11;
    });
    b.prepare();
    EXPECT_LT(b.largest_force(), 1e-5);
}

TEST(TarnetInternalForce, FreePanelForcesSumToZeroForAnyDeformation) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    for (int trial = 0; trial < 5; ++trial) {
        BlobPanel b;
        b.grid.place(BlobPanel::rest);
        b.grid.each_particle([&](int r, int c) {
            Point5& x = b.p.positions[r][c];
            x.x += jitter(rng);
            x.y += jitter(rng);
            x.z += 2 * jitter(rng);
            b.p.velocities[r][c] = Point5{jitter(rng), jitter(rng), jitter(rng), 0, 0};
        });
        calcul_normal_o();
        // Current normals from another shape, so that the normal rates are not zero.
        b.grid.each_particle([&](int r, int c) { b.p.positions[r][c].z += jitter(rng); });
        calculate_panel();
        double sx = 0, sy = 0, sz = 0;
        b.grid.each_particle([&](int r, int c) {
            sx += b.p.internal_forces[r][c].x;
            sy += b.p.internal_forces[r][c].y;
            sz += b.p.internal_forces[r][c].z;
        });
        const double scale = b.largest_force();
        ASSERT_GT(scale, 1.0);
        EXPECT_LT(std::fabs(sx), 1e-9 * scale) << trial;
        EXPECT_LT(std::fabs(sy), 1e-9 * scale) << trial;
        EXPECT_LT(std::fabs(sz), 1e-9 * scale) << trial;
    }
}

// A flat strip stretched by 1 % along its rows: the ends are pulled inward with
// S (1.01^2 - 1) x 1.01 / a, the inner particles are in balance, and a fixed particle feels nothing.
TEST(TarnetInternalForce, StretchedStripPullsItsEndsInward) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 12, 9);
    ClothPanel& p = scene.panels[0];
    grid.fill(3, 9, 3, 6);
    p.node_states[5][5] = kNodeFixed;
    calcul_parameter();
    grid.place([](int r, int c) { return Point5{r * 4.0, c * 4.0, 0, 0, 0}; });
    grid.each_particle([&](int r, int c) { p.positions[r][c].x = r * 4.04; });
    calcul_normal_o();
    calculate_panel();
    const double pull = 1.5e6 * (1.01 * 1.01 - 1) * 1.01 / 4.0;
    for (int c = 3; c < 6; ++c) {
        EXPECT_NEAR(p.internal_forces[3][c].x, pull, 1e-6 * pull);
        EXPECT_NEAR(p.internal_forces[8][c].x, -pull, 1e-6 * pull);
        for (int r = 4; r < 8; ++r) EXPECT_NEAR(length(p.internal_forces[r][c]), 0.0, 1e-6 * pull);
    }
    EXPECT_EQ(length(p.internal_forces[5][5]), 0.0);
}

TEST(TarnetInternalForce, PanelBeyondTheWorkGridsIsRefusedUntouched) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 501, 4);
    ClothPanel& p = scene.panels[0];
    grid.fill(0, 501, 0, 4);
    grid.place([](int r, int c) { return Point5{r * 4.0, c * 4.0, 0, 0, 0}; });
    p.positions[500][3].x = 1.0;
    p.internal_forces[500][3].x = 42;
    calculate_panel();
    EXPECT_EQ(p.internal_forces[500][3].x, 42);
    EXPECT_EQ(p.previous_positions[500][3].x, 0.0);
    EXPECT_EQ(scene.messages.size(), 1u);
}

namespace {

// One particle with its normal along x, the default environment and the default fabric.
struct OneParticle {
    ClothScene scene;
    PanelGrid grid{scene.panels[0], 7, 7};
    ClothPanel& p = scene.panels[0];
    OneParticle() {
        grid.fill(3, 4, 3, 4);
        calcul_parameter();  // mass 12, time step 0.004
        p.normals[3][3] = Point5{1, 0, 0, 0, 0};
        p.positions[3][3] = Point5{0, 0, 0, 0, 0};
        calculate_panel();  // cell sizes 4 x 4; keeps the normal (no particle neighbours)
        p.normals[3][3] = Point5{1, 0, 0, 0, 0};
    }
    const Point5& force() {
        calculate_force_ex();
        return p.external_forces[3][3];
    }
    WindSource& wind(int n) {
        scene.winds.count = n;
        return scene.winds.records[n - 1];
    }
};

}  // namespace

TEST(TarnetExternalForce, GravityAlone) {
    OneParticle one;
    const Point5 f = one.force();
    EXPECT_EQ(f.x, 0.0);
    EXPECT_EQ(f.y, -120.0);
    EXPECT_EQ(f.z, 0.0);
}

TEST(TarnetExternalForce, AirDragIsCappedAndTangentialDragLimited) {
    OneParticle one;
    one.scene.gravity = 0;
    one.p.velocities[3][3] = Point5{2, 3, 0, 0, 0};
    // A = 8: k = min(8 x 0.1, 12 / 0.004) = 0.8; normal force -1.6; tangential at most 0.08.
    Point5 f = one.force();
    EXPECT_DOUBLE_EQ(f.x, -1.6);
    EXPECT_DOUBLE_EQ(f.y, -0.08);
    // A thick air is capped at m / dt = 3000 per unit of normal speed.
    one.scene.air = 1e9;
    f = one.force();
    EXPECT_DOUBLE_EQ(f.x, -6000.0);
    EXPECT_DOUBLE_EQ(f.y, -300.0);
}

TEST(TarnetExternalForce, WindsBlowInTheirTimeWindow) {
    struct Case {
        int type;
        Point5 position;
        double now;
        double expected_x;  // normal force along +x, k = 0.8
    } cases[] = {
        {0, {100, 0, 0, 0, 0}, 1.0, 0.8 * 5},   // point wind: towards its position
        {0, {-100, 0, 0, 0, 0}, 1.0, -0.8 * 5},
        {1, {-3, 0, 0, 0, 0}, 1.0, -0.8 * 5},   // directional: along its unit position
        {7, {3, 0, 0, 0, 0}, 1.0, 0.8 * 5},     // any non-zero type is directional
        {1, {3, 0, 0, 0, 0}, 2.0, 0.8 * 5},     // the end time itself still blows
        {1, {3, 0, 0, 0, 0}, 0.5, 0.8 * 5},     // and so does the start time
        {1, {3, 0, 0, 0, 0}, 2.001, 0.0},
        {1, {3, 0, 0, 0, 0}, 0.499, 0.0},
        {1, {0, 0, 0, 0, 0}, 1.0, 0.0},         // a zero direction adds nothing
    };
    for (const Case& k : cases) {
        OneParticle one;
        one.scene.now = k.now;
        WindSource& w = one.wind(1);
        w.type = k.type;
        w.position = k.position;
        w.start_time = 0.5;
        w.end_time = 2.0;
        w.speed = 5.0;
        const Point5 f = one.force();
        EXPECT_NEAR(f.x, k.expected_x, 1e-12) << k.type << " " << k.now;
        EXPECT_DOUBLE_EQ(f.y, -120.0);
    }
}

TEST(TarnetExternalForce, CollisionForcesAddExceptOnFixedParticles) {
    OneParticle one;
    one.grid.fill(3, 4, 4, 5, kNodeFixed);
    for (int c : {3, 4}) {
        one.p.cloth_collision_forces[3][c] = Point5{1, 2, 3, 0, 0};
        one.p.object_collision_forces[3][c] = Point5{10, 20, 30, 0, 0};
    }
    one.force();
    add_collision_force();
    EXPECT_EQ(one.p.external_forces[3][3].x, 11.0);
    EXPECT_EQ(one.p.external_forces[3][3].y, -120.0 + 22.0);
    EXPECT_EQ(one.p.external_forces[3][3].z, 33.0);
    EXPECT_EQ(length(one.p.external_forces[3][4]), 0.0);
}

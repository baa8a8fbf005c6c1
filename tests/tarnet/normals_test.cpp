// Particle normals and their rates.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "cloth_fixture.h"

namespace {

double length(const Point5& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

}  // namespace

TEST(TarnetNormals, FlatPanelHasOneUnitNormalAlongZ) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 10, 9);
    grid.fill(3, 7, 3, 6);
    grid.place([](int r, int c) { return Point5{r * 4.0, c * 4.0, 5.0, 0, 0}; });
    calcul_normal_o();
    const Point5 first = scene.panels[0].normals[3][3];
    EXPECT_NEAR(std::fabs(first.z), 1.0, 1e-12);
    grid.each_particle([&](int r, int c) {
        const Point5& n = scene.panels[0].normals[r][c];
        EXPECT_NEAR(n.x, first.x, 1e-12);
        EXPECT_NEAR(n.y, first.y, 1e-12);
        EXPECT_NEAR(n.z, first.z, 1e-12);
        EXPECT_NEAR(scene.panels[0].initial_normals[r][c].z, first.z, 1e-12);
    });
}

TEST(TarnetNormals, ParticleWithoutParticleNeighboursGetsZero) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 7, 7);
    grid.fill(3, 4, 3, 4);
    grid.place([](int r, int c) { return Point5{r * 4.0, c * 4.0, 0, 0, 0}; });
    scene.panels[0].normals[3][3] = Point5{9, 9, 9, 0, 0};
    calcul_normal_o();
    EXPECT_EQ(length(scene.panels[0].normals[3][3]), 0.0);
}

// Rows go round a closed cylinder (the row wrap joins the last row to the first), columns run
// along its axis y: every particle's normal is radial, pointing the same way (in or out) for all.
TEST(TarnetNormals, CylinderNormalsAreRadial) {
    const int around = 24;
    ClothScene scene;
    PanelGrid grid(scene.panels[0], around, 9);
    grid.fill(0, around, 3, 6);
    const double radius = 30.0;
    grid.place([&](int r, int c) {
        const double t = 2.0 * M_PI * r / around;
        return Point5{radius * std::cos(t), c * 4.0, radius * std::sin(t), 0, 0};
    });
    calcul_normal_o();
    double sense = 0.0;
    grid.each_particle([&](int r, int c) {
        const Point5& n = scene.panels[0].normals[r][c];
        const double t = 2.0 * M_PI * r / around;
        const double radial = n.x * std::cos(t) + n.z * std::sin(t);
        EXPECT_NEAR(length(n), 1.0, 1e-12);
        // The middle column has neighbours on both sides: exactly radial by symmetry.
        if (c == 4) {
            EXPECT_NEAR(std::fabs(radial), 1.0, 1e-12) << r;
        }
        if (sense == 0.0) sense = radial;
        EXPECT_GT(radial * sense, 0.0) << r << "," << c;
    });
}

// Each normal is the unit sum of the unit normals (b - P) x (a - P) of the triangles between
// consecutive particle neighbours a, b of P's ring of eight, taken here as it stands, on a
// curved, uneven panel with holes and particles on the grid's border (with the wrap), so that
// every kind of missing neighbour and corner occurs.
TEST(TarnetNormals, EachNormalSumsTheRingTrianglesOfItsParticleNeighbours) {
    const int rows = 11, cols = 10;
    ClothScene scene;
    PanelGrid grid(scene.panels[0], rows, cols);
    ClothPanel& p = scene.panels[0];
    grid.fill(0, 8, 0, 7);
    grid.fill(5, 11, 6, 10);
    for (const auto& [r, c] : {std::pair{3, 3}, std::pair{4, 3}, std::pair{0, 5}, std::pair{7, 0}, std::pair{6, 8}})
        p.node_states[r][c] = kNodeOutside;
    grid.place([](int r, int c) {
        return Point5{r * 4.0 + 0.3 * std::sin(2.1 * c), c * 4.0, 0.05 * (r * r - 0.5 * c * c) + 0.2 * std::cos(r * c), 0, 0};
    });
    calcul_normal_o();
    static const int ring[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const auto unit = [](double v[3]) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l != 0.0)
            for (int k = 0; k < 3; ++k) v[k] /= l;
    };
    int checked = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (p.node_states[r][c] < 0) continue;
            const Point5& P = p.positions[r][c];
            double sum[3] = {0, 0, 0};
            for (int k = 0; k < 8; ++k) {
                const int ra = (r + ring[k][0] + rows) % rows, ca = (c + ring[k][1] + cols) % cols;
                const int rb = (r + ring[k + 1][0] + rows) % rows, cb = (c + ring[k + 1][1] + cols) % cols;
                if (p.node_states[ra][ca] < 0 || p.node_states[rb][cb] < 0) continue;
                const Point5& a = p.positions[ra][ca];
                const Point5& b = p.positions[rb][cb];
                const double u[3] = {b.x - P.x, b.y - P.y, b.z - P.z}, v[3] = {a.x - P.x, a.y - P.y, a.z - P.z};
                double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                unit(n);
                for (int k2 = 0; k2 < 3; ++k2) sum[k2] += n[k2];
            }
            unit(sum);
            const Point5& got = p.normals[r][c];
            EXPECT_NEAR(got.x, sum[0], 1e-12) << r << "," << c;
            EXPECT_NEAR(got.y, sum[1], 1e-12) << r << "," << c;
            EXPECT_NEAR(got.z, sum[2], 1e-12) << r << "," << c;
            ++checked;
        }
    EXPECT_GT(checked, 60);
}

TEST(TarnetNormals, RatesAreZeroAtRestAndFollowTheTurn) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 10, 9);
    grid.fill(3, 7, 3, 6);
    grid.place([](int r, int c) { return Point5{r * 4.0, c * 4.0, 0, 0, 0}; });
    scene.dt = 0.01;
    calcul_normal_o();
    calcul_normal_dnormal();
    grid.each_particle([&](int r, int c) {
        EXPECT_EQ(length(scene.panels[0].normal_derivatives[r][c]), 0.0);
    });

    // Turn the panel by 90 degrees about x: the normal moves from +-z to -+y in one step.
    const Point5 before = scene.panels[0].normals[4][4];
    grid.each_particle([&](int r, int c) {
        Point5& x = scene.panels[0].positions[r][c];
        x = Point5{x.x, -x.z, x.y, 0, 0};
    });
    calcul_normal_dnormal();
    const Point5& rate = scene.panels[0].normal_derivatives[4][4];
    EXPECT_NEAR(rate.z, -before.z / 0.01, 1e-9);
    EXPECT_NEAR(rate.y, -before.z / 0.01, 1e-9);

    // A zero time step leaves the old rates.
    scene.dt = 0.0;
    grid.each_particle([&](int r, int c) { scene.panels[0].positions[r][c] = scene.panels[0].initial_positions[r][c]; });
    calcul_normal_dnormal();
    EXPECT_NEAR(scene.panels[0].normal_derivatives[4][4].y, -before.z / 0.01, 1e-9);
}

TEST(TarnetNormals, AllClothWalksEveryPanel) {
    ClothScene scene;
    scene.garment.panel_count = 2;
    PanelGrid a(scene.panels[0], 7, 7), b(scene.panels[1], 7, 7);
    for (PanelGrid* g : {&a, &b}) {
        g->fill(2, 5, 2, 5);
        g->place([](int r, int c) { return Point5{r * 4.0, 0, c * 4.0, 0, 0}; });
    }
    scene.panels[1].simulate = 0;
    calcul_all_cloth_normal();
    EXPECT_NEAR(std::fabs(scene.panels[0].normals[3][3].y), 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(scene.panels[1].normals[3][3].y), 1.0, 1e-12);
}

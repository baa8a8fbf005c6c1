// Particle normals and their rates.
#include <gtest/gtest.h>

#include <cmath>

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

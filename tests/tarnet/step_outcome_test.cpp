// What a simulation step leaves behind when it turns unstable, and which particle kinds the
// bounds take.
#include <gtest/gtest.h>

#include "cloth_fixture.h"

// One particle of the first panel races away from its neighbours: even the floor of the time step
// is too long, so the step reports instability. It still runs to its end with that floor: the
// second panel, a separate cloth at rest, falls freely for exactly 0.00001 s, and the step's
// bookkeeping is written as in a stable step.
TEST(SimulationStep, UnstableStepStillCompletesWithTheFlooredStep) {
    ClothScene scene;
    auto wild = flat_panel(scene, 0, 4, 4, 50.0);
    auto calm = flat_panel(scene, 1, 4, 4, 80.0);
    scene.garment.panel_count = 2;
    scene.bind(&scene.panels[0]);
    scene.gravity = 10.0;
    ClothPanel& p = scene.panels[0];
    p.velocities[4][4].x = 1e9;
    const Point5 start = p.positions[4][4];
    scene.step_count = 2;
    double used = -1, frame = 3.25;
    int32_t cloth_hits = 0, object_hits = 0;
    EXPECT_EQ(animate_cloth(&used, &cloth_hits, &object_hits, &frame), 0);
    EXPECT_EQ(used, 0.00001);
    EXPECT_EQ(scene.dt, 0.00001);
    EXPECT_EQ(scene.sim_time, 3.25);
    EXPECT_EQ(scene.step_count, 3);
    EXPECT_EQ(scene.in_step, 1);
    EXPECT_EQ(cloth_hits, -1);
    EXPECT_EQ(object_hits, -1);
    EXPECT_NE(p.positions[4][4].x, start.x);
    const double dt = 0.00001;
    calm->each_particle([&](int r, int c) {
        EXPECT_DOUBLE_EQ(scene.panels[1].positions[r][c].y, 80.0 - 0.5 * 10.0 * dt * dt) << r << "," << c;
        EXPECT_DOUBLE_EQ(scene.panels[1].velocities[r][c].y, -10.0 * dt) << r << "," << c;
        EXPECT_EQ(scene.panels[1].positions[r][c].x, r * 4.0);
    });
}

// The bounds take the particles of kinds 0 to 10 (outline, ordinary, contact, fixed and the
// rest up to 10); kinds above 10 and nodes outside the panel are left out, however far they lie.
TEST(SimulationStep, BoundsTakeKindsZeroToTenOnly) {
    struct Case {
        int32_t kind;
        bool counted;
    } cases[] = {{kNodeKey, true},      {kNodeParticle, true}, {kNodeContactA, true},
                 {kNodeContactB, true}, {kNodeFixed, true},    {kNodeHighestParticle, true},
                 {11, false},           {1000, false},         {kNodeOutside, false}};
    for (const Case& k : cases) {
        ClothScene scene;
        PanelGrid grid(scene.panels[0], 6, 6);
        grid.fill(2, 4, 2, 4);
        grid.place([](int r, int c) { return Point5{r * 4.0, 1.0, c * 4.0, 0, 0}; });
        ClothPanel& p = scene.panels[0];
        p.node_states[0][0] = k.kind;
        p.positions[0][0] = Point5{-500.0, -600.0, -700.0, 0, 0};
        get_panel_center_minmax();
        EXPECT_EQ(p.min_x_point.x, k.counted ? -500.0 : 8.0) << k.kind;
        EXPECT_EQ(p.min_y_point.y, k.counted ? -600.0 : 1.0) << k.kind;
        EXPECT_EQ(p.min_z_point.z, k.counted ? -700.0 : 8.0) << k.kind;
        EXPECT_EQ(p.max_x_point.x, 12.0) << k.kind;
        EXPECT_EQ(p.centre.x, k.counted ? -244.0 : 10.0) << k.kind;
    }
}

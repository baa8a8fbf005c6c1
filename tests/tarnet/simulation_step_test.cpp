// The simulation step (animate_cloth) and the bounds of panels, garments and cloth sets.
#include <gtest/gtest.h>

#include <memory>

#include "../collision/obstacles.h"
#include "cloth_fixture.h"

TEST(SimulationStep, WithBothSwitchesOffNoCollisionRuns) {
    ClothScene scene;
    auto grid = flat_panel(scene, 0, 4, 4, 50.0);
    scene.contacts = 42;
    scene.step_count = 5;
    double used = 0, frame = 7.5;
    int32_t cloth_hits = 3, object_hits = 4;
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(animate_cloth(&used, &cloth_hits, &object_hits, &frame), 1);
        EXPECT_EQ(cloth_hits, -1);
        EXPECT_EQ(object_hits, -1);
        EXPECT_EQ(used, scene.base_dt);  // a uniform fall: never lowered, never capped
    }
    EXPECT_EQ(scene.sim_time, 7.5);
    EXPECT_EQ(scene.step_count, 8);
    EXPECT_EQ(scene.contacts, 42);
    EXPECT_EQ(scene.max_speed, 0.0);
    EXPECT_EQ(scene.in_step, 1);
    EXPECT_LT(scene.panels[0].positions[5][5].y, 50.0);
}

// Detection runs once the counter exceeds the interval: with interval 1 from 0, in the third step
// and then every second one. A detection step writes the object hits, and a contact triangle's
// fixed corner keeps its kind through the step's contact reset. The panel lies weightless on the
// shell at exactly the object distance, so it is in contact at every detection and never moved.
TEST(SimulationStep, DetectionFollowsTheIntervalAndKeepsFixedKinds) {
    ClothScene scene;
    auto grid = flat_panel(scene, 0, 2, 2, 0.5);
    scene.object_distance = 0.5;
    ClothPanel& p = scene.panels[0];
    std::vector<GridTriangle> triangles = grid_triangles(p);
    p.triangles = triangles.data();
    p.triangle_count = static_cast<int32_t>(triangles.size());
    p.node_states[4][4] = kNodeFixed;
    scene.gravity = 0;
    ObstacleMesh box;
    ObstacleMesh::make_box(box, Point5{-20, -30, -20, 0, 0}, Point5{60, 0, 60, 0, 0});
    int32_t object_count = 1;
    bind_collision_data(&scene.self_distance, &scene.self_friction, &scene.set, &scene.set_count,
                        &scene.max_speed, &scene.dt, &box.object, &object_count, nullptr,
                        &scene.character_count, &scene.object_distance, &scene.object_friction,
                        &scene.contacts);
    scene.object_on = 1;
    scene.interval = 1;
    set_collision();
    std::vector<int> detected;
    for (int n = 1; n <= 7; ++n) {
        double used = 0, frame = 0;
        int32_t cloth_hits = 77, object_hits = 77;
        animate_cloth(&used, &cloth_hits, &object_hits, &frame);
        EXPECT_EQ(cloth_hits, 77);  // the cloth switch is off
        if (object_hits != 77) {
            detected.push_back(n);
            EXPECT_GT(object_hits, 0);
        }
        EXPECT_EQ(p.node_states[4][4], kNodeFixed);
    }
    EXPECT_EQ(detected, (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(p.node_states[3][3], kNodeContactA);
}

// Bounds of a known grid: panel 1 has particle (r, c) at (4r, 2(r - 3) + c, 4c), r 3..6 and
// c 3..5; panel 2 has no rows and gets the empty marker; panel 3 reaches beyond panel 1 on both
// sides of x, and the garment takes both of its x extremes.
TEST(SimulationStep, BoundsOfPanelsGarmentAndClothSet) {
    ClothScene scene;
    std::array<ClothPanel, 3> panels{};
    scene.garment.panels = panels.data();
    scene.garment.panel_count = 3;
    PanelGrid g1(panels[0], 8, 9);
    g1.fill(3, 7, 3, 6);
    g1.place([](int r, int c) { return Point5{r * 4.0, 2.0 * (r - 3) + c, c * 4.0, 0.5, 0.5}; });
    PanelGrid g3(panels[2], 5, 5);
    g3.fill(2, 3, 1, 4);
    g3.place([](int, int c) { return Point5{c == 1 ? -10.0 : c == 3 ? 90.0 : 20.0, 1.0, 16.0, 0, 0}; });
    panels[1].centre = Point5{1, 2, 3, 0, 0};

    scene.bind(&panels[0]);
    get_panel_center_minmax();
    EXPECT_EQ(panels[0].min_x_point.x, 12.0);
    EXPECT_EQ(panels[0].max_x_point.x, 24.0);
    EXPECT_EQ(panels[0].min_y_point.y, 3.0);   // (3, 3)
    EXPECT_EQ(panels[0].max_y_point.y, 11.0);  // (6, 5)
    EXPECT_EQ(panels[0].min_z_point.z, 12.0);
    EXPECT_EQ(panels[0].max_z_point.z, 20.0);
    EXPECT_EQ(panels[0].centre.x, 18.0);
    EXPECT_EQ(panels[0].centre.y, 7.0);
    EXPECT_EQ(panels[0].centre.z, 16.0);
    EXPECT_EQ(panels[0].min_x_point.u, 0.5);  // whole points are kept

    Garment& garment = scene.garment;
    get_garment_center_minmax();
    EXPECT_EQ(panels[1].min_x_point.x, kEmptyBoundsMark);
    EXPECT_EQ(panels[1].max_z_point.z, kEmptyBoundsMark);
    EXPECT_EQ(panels[1].centre.x, 1.0);
    EXPECT_EQ(garment.min_x_point.x, -10.0);
    EXPECT_EQ(garment.max_x_point.x, 90.0);
    EXPECT_EQ(garment.min_y_point.y, 1.0);
    EXPECT_EQ(garment.max_y_point.y, 11.0);
    EXPECT_EQ(garment.centre.x, 40.0);
    EXPECT_EQ(garment.centre.z, 16.0);

    get_cloth_center_minmax();
    EXPECT_EQ(scene.set.min_x_point.x, -10.0);
    EXPECT_EQ(scene.set.centre.y, 6.0);

    // A garment without panels, and a cloth set whose garments hold no particle.
    garment.panel_count = 0;
    get_cloth_center_minmax();
    EXPECT_EQ(garment.min_y_point.y, kEmptyBoundsMark);
    EXPECT_EQ(scene.set.max_x_point.x, kEmptyBoundsMark);
}

TEST(SimulationStep, BoundsReturnAtOnceWithoutTheirRecord) {
    ClothScene scene;
    Set_Tarnet_Data(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr);
    get_panel_center_minmax();
    get_garment_center_minmax();
    get_cloth_center_minmax();
    double used = -1;
    EXPECT_EQ(animate_cloth(&used, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(used, -1);
}

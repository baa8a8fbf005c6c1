// The collision library driven through Tarnet's step: cloth against a box (scene object) and a
// sphere (a body limb), cloth against cloth, and the bookkeeping of contacts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cloth_fixture.h"
#include "obstacles.h"

namespace {

// A bound cloth scene with obstacles: scene objects and one character whose limbs are given.
struct CollisionScene : ClothScene {
    std::vector<ObstacleMesh*> object_meshes, limb_meshes;
    std::vector<SceneObject> objects;
    int32_t object_count = 0;
    std::vector<SceneObject> limbs;
    std::vector<Character> characters;
    int32_t body_count = 0;
    std::vector<GridTriangle> triangles[2];
    std::unique_ptr<PanelGrid> grids[2];
    int32_t most_object_hits = 0, most_cloth_hits = 0;

    // A flat panel slot `i` of rows x columns particles, spacing a, inside the three-node margin
    // that keeps the grid's wrapped neighbours outside; particle (0, 0) lies at `origin`.
    PanelGrid& add_panel(int i, int rows, int columns, double a, Point5 origin) {
        grids[i] = std::make_unique<PanelGrid>(panels[i], rows + 6, columns + 6, a);
        grids[i]->fill(3, rows + 3, 3, columns + 3);
        bind(&panels[i]);
        calcul_parameter();
        grids[i]->place([&](int r, int c) {
            return Point5{origin.x + (r - 3) * a, origin.y, origin.z + (c - 3) * a, 0, 0};
        });
        calcul_normal_o();
        triangles[i] = grid_triangles(panels[i]);
        panels[i].triangles = triangles[i].data();
        panels[i].triangle_count = static_cast<int32_t>(triangles[i].size());
        garment.panel_count = std::max(garment.panel_count, i + 1);
        return *grids[i];
    }
    // Binds the collision library with the switches as they are, then Tarnet's collision set-up.
    void bind_collision() {
        objects.clear();
        for (ObstacleMesh* m : object_meshes) objects.push_back(m->object);
        object_count = static_cast<int32_t>(objects.size());
        limbs.clear();
        for (ObstacleMesh* m : limb_meshes) limbs.push_back(m->object);
        characters.assign(1, Character{});
        characters[0].limbs = limbs.empty() ? nullptr : limbs.data();
        characters[0].limb_count = static_cast<int32_t>(limbs.size());
        body_count = limbs.empty() ? 0 : 1;
        bind_collision_data(&self_distance, &self_friction, &set, &set_count, &max_speed, &dt,
                            objects.data(), &object_count, characters.data(), &body_count,
                            &object_distance, &object_friction, &contacts);
        set_collision();
    }
    // Steps until `seconds` of simulated time have passed; false when a step was unstable.
    bool run(double seconds, int max_steps = 20000) {
        double t = 0, used = 0, frame = 0;
        int32_t cloth_hits = 0, object_hits = 0;
        for (int n = 0; n < max_steps && t < seconds; ++n) {
            if (!animate_cloth(&used, &cloth_hits, &object_hits, &frame)) return false;
            t += used;
            most_object_hits = std::max(most_object_hits, object_hits);
            most_cloth_hits = std::max(most_cloth_hits, cloth_hits);
        }
        return t >= seconds;
    }
    template <typename F>
    void each(int i, F f) {
        grids[i]->each_particle([&](int r, int c) { f(panels[i], r, c); });
    }
};

}  // namespace

TEST(Collision, DroppedPanelRestsOnTheShellOfTheObjectDistanceOnABox) {
    CollisionScene scene;
    ObstacleMesh box;
    ObstacleMesh::make_box(box, Point5{-20, -30, -20, 0, 0}, Point5{60, 0, 60, 0, 0});
    scene.object_meshes = {&box};
    scene.add_panel(0, 10, 10, 4.0, Point5{0, 2.0, 0, 0, 0});
    scene.object_on = 1;
    scene.object_distance = 0.5;
    scene.bind_collision();
    ASSERT_TRUE(scene.run(1.5));
    // On the shell: from the object distance to 1.1 times it, where a pressed particle is held.
    scene.each(0, [](ClothPanel& p, int r, int c) {
        EXPECT_GE(p.positions[r][c].y, 0.5 - 0.01) << r << "," << c;
        EXPECT_LE(p.positions[r][c].y, 0.55 + 0.01) << r << "," << c;
        EXPECT_NEAR(p.velocities[r][c].y, 0.0, 0.05);
        EXPECT_NEAR(p.positions[r][c].x, (r - 3) * 4.0, 1e-6);
    });
}

// Falling fast, a particle crosses the thin detecting shell within one step; it must still end
// on top of the box, not inside it.
TEST(Collision, FastPanelDoesNotPassIntoTheBox) {
    CollisionScene scene;
    ObstacleMesh box;
    ObstacleMesh::make_box(box, Point5{-20, -30, -20, 0, 0}, Point5{60, 0, 60, 0, 0});
    scene.object_meshes = {&box};
    scene.add_panel(0, 6, 6, 4.0, Point5{0, 1.0, 0, 0, 0});
    scene.each(0, [](ClothPanel& p, int r, int c) { p.velocities[r][c].y = -400.0; });
    scene.object_on = 1;
    scene.object_distance = 0.02;
    scene.bind_collision();
    ASSERT_TRUE(scene.run(0.2));
    scene.each(0, [](ClothPanel& p, int r, int c) {
        EXPECT_GE(p.positions[r][c].y, 0.0) << r << "," << c;
        EXPECT_LT(p.positions[r][c].y, 0.1);
    });
}

// A body limb: a panel draped over a sphere drapes down its sides and no particle ends inside.
TEST(Collision, PanelDrapedOverASphereLimbStaysOutside) {
    CollisionScene scene;
    ObstacleMesh sphere;
    const Point5 centre{20, 0, 20, 0, 0};
    ObstacleMesh::make_sphere(sphere, centre, 12.0, 24, 32);
    scene.limb_meshes = {&sphere};
    scene.add_panel(0, 11, 11, 4.0, Point5{0, 12.5, 0, 0, 0});
    scene.object_on = 1;
    scene.object_distance = 0.3;
    scene.bind_collision();
    const double inner = ObstacleMesh::inscribed_radius(sphere, centre);
    double lowest_edge = 1e9;
    for (int part = 0; part < 3; ++part) {
        ASSERT_TRUE(scene.run(0.1));
        scene.each(0, [&](ClothPanel& p, int r, int c) {
            const Point5& x = p.positions[r][c];
            const double d = std::sqrt((x.x - centre.x) * (x.x - centre.x) +
                                       (x.y - centre.y) * (x.y - centre.y) +
                                       (x.z - centre.z) * (x.z - centre.z));
            EXPECT_GT(d, inner) << r << "," << c;
            if (r == 3) lowest_edge = std::fmin(lowest_edge, x.y);
        });
    }
    EXPECT_GT(scene.most_object_hits, 0);
    // The edge hangs below the middle, which rests on the top: the panel bends over the sphere.
    EXPECT_LT(lowest_edge, scene.panels[0].positions[8][8].y - 0.2);
}

// A 2 x 2 panel just above the box top, one particle fixed: the detection records the three
// movable ones and marks their triangles, the response supports them; once one has left, the
// next detection clears its force, kind and record.
TEST(Collision, ContactsAreClearedWhenParticlesLeave) {
    CollisionScene scene;
    ObstacleMesh box;
    ObstacleMesh::make_box(box, Point5{-20, -30, -20, 0, 0}, Point5{60, 0, 60, 0, 0});
    scene.object_meshes = {&box};
    scene.add_panel(0, 2, 2, 4.0, Point5{0, 0.01, 0, 0, 0});
    ClothPanel& p = scene.panels[0];
    p.node_states[4][4] = kNodeFixed;
    scene.object_on = 1;
    scene.object_distance = 0.02;
    scene.bind_collision();
    auto detect_and_respond = [&] {
        scene.bind(&p);
        calculate_panel();
        calculate_force_ex();
        begin_collision_detection();
        detect_object_contacts();
        const int32_t found = scene.contacts;
        EXPECT_EQ(respond_object_contacts(), found);
        EXPECT_EQ(respond_limb_contacts(), 0);
        return found;
    };
    ASSERT_EQ(detect_and_respond(), 3);
    for (int i = 0; i < 3; ++i) {
        const CollisionContact& record = get_contact_records()[i];
        EXPECT_EQ(record.cloth_set_number, 1);
        EXPECT_EQ(record.garment_number, 1);
        EXPECT_EQ(record.panel_number, 1);
        ASSERT_GE(record.triangle_index, 0);
        const GridTriangle& t = p.triangles[record.triangle_index];
        const bool corner = (t.row0 == record.row && t.column0 == record.column) ||
                            (t.row1 == record.row && t.column1 == record.column) ||
                            (t.row2 == record.row && t.column2 == record.column);
        EXPECT_TRUE(corner);
        EXPECT_EQ(p.node_states[record.row][record.column], kNodeContactA);
        EXPECT_DOUBLE_EQ(p.positions[record.row][record.column].y, 0.02);
        EXPECT_GT(p.object_collision_forces[record.row][record.column].y, 0.0);
    }
    EXPECT_EQ(p.node_states[4][4], kNodeFixed);
    EXPECT_EQ(p.object_collision_forces[4][4].y, 0.0);

    p.positions[3][3].y = 5.0;
    scene.bind(&p);
    begin_collision_detection();
    EXPECT_EQ(scene.contacts, 0);
    EXPECT_EQ(p.object_collision_forces[3][3].y, 0.0);
    EXPECT_EQ(p.node_states[3][3], kNodeParticle);
    EXPECT_EQ(detect_and_respond(), 2);
    EXPECT_EQ(p.object_collision_forces[3][3].y, 0.0);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(get_contact_records()[i].row == 3 && get_contact_records()[i].column == 3);
    EXPECT_EQ(p.node_states[4][4], kNodeFixed);
}

// Cloth against cloth: a panel falls onto a panel that is not simulated and rests at the
// cloth-self distance above it.
TEST(Collision, PanelRestsOnAnotherPanelAtTheClothDistance) {
    CollisionScene scene;
    scene.add_panel(0, 6, 6, 4.0, Point5{0, 1.0, 0, 0, 0});
    scene.add_panel(1, 8, 8, 4.0, Point5{-4, 0.0, -4, 0, 0});
    scene.panels[1].simulate = 0;
    scene.cloth_on = 1;
    scene.self_distance = 0.4;
    scene.bind_collision();
    ASSERT_TRUE(scene.run(1.0));
    EXPECT_GT(scene.most_cloth_hits, 0);
    scene.each(0, [](ClothPanel& p, int r, int c) {
        EXPECT_NEAR(p.positions[r][c].y, 0.4, 0.01) << r << "," << c;
    });
}

// Partners of an active seam are meant to meet: they are no cloth contact, their neighbours are.
TEST(Collision, SeamPartnersAreNoClothContact) {
    CollisionScene scene;
    scene.add_panel(0, 2, 2, 4.0, Point5{0, 0.1, 0, 0, 0});
    scene.add_panel(1, 2, 2, 4.0, Point5{0, 0.0, 0, 0, 0});
    Seam seam{};
    seam.active = 1;
    seam.particles1.panel_number = 1;
    seam.particles2.panel_number = 2;
    seam.particles1.particle_count = seam.particles2.particle_count = 2;
    seam.particles1.nodes[0] = seam.particles2.nodes[0] = GridNode{3, 3};
    seam.particles1.nodes[1] = seam.particles2.nodes[1] = GridNode{4, 3};
    scene.garment.seams = &seam;
    scene.garment.seam_count = 1;
    scene.cloth_on = 1;
    scene.self_distance = 0.5;
    scene.bind_collision();
    begin_collision_detection();
    detect_cloth_contacts();
    ASSERT_EQ(scene.contacts, 4);  // two pairs, a record for each side
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(get_contact_records()[i].column, 4);
        EXPECT_EQ(get_contact_records()[i].kind, kNodeContactB);
    }
    EXPECT_EQ(respond_cloth_contacts(), 2);
    EXPECT_NEAR(scene.panels[0].positions[4][4].y - scene.panels[1].positions[4][4].y, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(scene.panels[0].positions[3][3].y, 0.1);
}

// A default-fabric garment panel dropped centred across a long box, narrower than the panel,
// drapes over the top and down both long sides: every step stable, no particle ever inside the
// box, the middle resting on the top on the shell of the object distance and the overhanging
// sides bent down below it (the stiff default fabric then rocks on the top). The step starts at the base step
// and, near the box edges where the bending forces of neighbours differ sharply, the adaptive
// step may lower it, but never towards its floor.
TEST(Collision, GarmentDrapesOnABoxWithoutPenetrationAtTheBaseStep) {
    CollisionScene scene;
    ObstacleMesh box;
    // Top at 0, 40 wide along x and longer than the panel along z; the panel is 30 x 30
    // particles, 116 wide, so 38 hang over each long side.
    ObstacleMesh::make_box(box, Point5{38, -80, -40, 0, 0}, Point5{78, 0, 160, 0, 0});
    scene.object_meshes = {&box};
    scene.add_panel(0, 30, 30, 4.0, Point5{0, 3.0, 0, 0, 0});
    scene.object_on = 1;
    scene.object_distance = 1.0;
    scene.bind_collision();
    const double base = scene.base_dt;
    ASSERT_EQ(base, 0.004);
    const auto inside = [&](const Point5& x) {
        return x.x > 38 && x.x < 78 && x.z > -40 && x.z < 160 && x.y < 0 && x.y > -80;
    };
    ClothPanel& p = scene.panels[0];
    double used = 0, frame = 0, t = 0, closest_rest = 1e9, lowest_side = 1e9;
    int32_t cloth_hits = 0, object_hits = 0, most_hits = 0;
    for (int n = 0; t < 3.0; ++n) {
        ASSERT_EQ(animate_cloth(&used, &cloth_hits, &object_hits, &frame), 1) << "step " << n;
        ASSERT_GE(used, base / 10) << "step " << n;
        t += used;
        most_hits = std::max(most_hits, object_hits);
        scene.each(0, [&](ClothPanel& q, int r, int c) {
            ASSERT_FALSE(inside(q.positions[r][c])) << "step " << n << " at " << r << "," << c;
        });
        // How far the middle is from the shell: the object distance to 1.1 times it.
        const double y = p.positions[17][17].y;
        closest_rest = std::fmin(closest_rest, y < 1.0 ? 1.0 - y : y > 1.1 ? y - 1.1 : 0.0);
        for (int r : {3, 32}) lowest_side = std::fmin(lowest_side, p.positions[r][17].y);
    }
    EXPECT_GT(most_hits, 0);
    EXPECT_LT(closest_rest, 0.01);
    EXPECT_LT(lowest_side, -5.0);
}

// The collision set-up follows the switches: object collision on builds the obstacle trees and
// a detecting step supports the panel on the box; both switches off clears every recorded
// contact's kind and force and frees the trees, so the cloth falls through where the box was;
// on again, the trees come back.
TEST(Collision, SetUpFollowsTheSwitches) {
    CollisionScene scene;
    ObstacleMesh box;
    ObstacleMesh::make_box(box, Point5{-20, -30, -20, 0, 0}, Point5{60, 0, 60, 0, 0});
    scene.object_meshes = {&box};
    scene.add_panel(0, 2, 2, 4.0, Point5{0, 0.01, 0, 0, 0});
    scene.object_on = 1;
    scene.object_distance = 0.02;
    scene.bind_collision();
    EXPECT_EQ(get_obstacle_triangle_count(), 12);

    double used = 0, frame = 0;
    int32_t cloth_hits = 0, object_hits = 0;
    scene.step_count = 1;
    ASSERT_EQ(animate_cloth(&used, &cloth_hits, &object_hits, &frame), 1);
    EXPECT_EQ(object_hits, 4);
    scene.each(0, [](ClothPanel& q, int r, int c) {
        EXPECT_EQ(q.node_states[r][c], kNodeContactA) << r << "," << c;
        EXPECT_GT(q.object_collision_forces[r][c].y, 0.0) << r << "," << c;
    });

    scene.object_on = 0;
    set_collision();
    EXPECT_EQ(get_obstacle_triangle_count(), 0);
    scene.each(0, [](ClothPanel& q, int r, int c) {
        EXPECT_EQ(q.node_states[r][c], kNodeParticle) << r << "," << c;
        EXPECT_EQ(q.object_collision_forces[r][c].y, 0.0) << r << "," << c;
    });
    for (int n = 0; n < 50; ++n) {
        scene.step_count = 10;
        ASSERT_EQ(animate_cloth(&used, &cloth_hits, &object_hits, &frame), 1);
        EXPECT_EQ(object_hits, -1);
    }
    scene.each(0, [](ClothPanel& q, int r, int c) { EXPECT_LT(q.positions[r][c].y, -0.1) << r << "," << c; });

    scene.object_on = 1;
    set_collision();
    EXPECT_EQ(get_obstacle_triangle_count(), 12);
}

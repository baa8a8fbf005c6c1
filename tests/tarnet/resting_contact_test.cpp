// Cloth on an obstacle: a panel draped on a box or a sphere never enters it, steps at the base
// step once settled with no particle in contact moving into the obstacle, and slides or holds as
// Coulomb friction says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "../collision/obstacles.h"
#include "cloth_fixture.h"

namespace {

double length(const Point5& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// A side x side default-fabric panel (three-node margin), 4 apart, flat at height y over x, z in
// 0..4 (side - 1), with object collision on against `body`.
struct PanelOnBody {
    ClothScene scene;
    PanelGrid grid;
    ClothPanel& p;
    std::vector<GridTriangle> triangles;
    int32_t object_count = 1;

    PanelOnBody(int side, double y, ObstacleMesh& body, double shift = 0)
        : grid(scene.panels[0], side + 6, side + 6), p(scene.panels[0]) {
        grid.fill(3, side + 3, 3, side + 3);
        calcul_parameter();
        grid.place([&](int r, int c) { return Point5{(r - 3) * 4.0 + shift, y, (c - 3) * 4.0, 0, 0}; });
        calcul_normal_o();
        triangles = grid_triangles(p);
        p.triangles = triangles.data();
        p.triangle_count = static_cast<int32_t>(triangles.size());
        scene.collide_with_objects(&body.object, &object_count, 0.5);
    }
    double step() {
        double used = 0, frame = 0;
        int32_t cloth_hits = 0, object_hits = 0;
        EXPECT_EQ(animate_cloth(&used, &cloth_hits, &object_hits, &frame), 1);
        return used;
    }
    template <typename F>
    void each(F f) {
        grid.each_particle([&](int r, int c) { f(p.positions[r][c], p.velocities[r][c]); });
    }
};


// The largest speed into the obstacle of a particle in contact at the last detection.
double speed_into_obstacle(const ClothPanel& p, int32_t contacts) {
    double worst = 0;
    const CollisionContact* records = get_contact_records();
    for (int32_t i = 0; i < std::min(contacts, kMaxCollisionContacts); ++i) {
        const CollisionContact& c = records[i];
        if (c.kind != kNodeContactA) continue;
        const Point5& v = p.velocities[c.row][c.column];
        worst = std::fmax(worst, -(v.x * c.normal[0] + v.y * c.normal[1] + v.z * c.normal[2]));
    }
    return worst;
}

struct Obstacle {
    const char* name;
    void (*make)(ObstacleMesh&);
    bool (*inside)(const Point5&);
};

// A box whose 80 x 80 top lies under the middle of the 156-wide panel (38 hang over each side),
// and a sphere of radius 60 (inscribed radius 59.8) under its middle.
const Obstacle kObstacles[] = {
    {"box", [](ObstacleMesh& m) { ObstacleMesh::make_box(m, Point5{38, 50, 38, 0, 0}, Point5{118, 100, 118, 0, 0}); },
     [](const Point5& x) { return x.x > 38 && x.x < 118 && x.z > 38 && x.z < 118 && x.y > 50 && x.y < 100; }},
    {"sphere", [](ObstacleMesh& m) { ObstacleMesh::make_sphere(m, Point5{78, 40, 78, 0, 0}, 60, 40, 80); },
     [](const Point5& x) { return length(Point5{x.x - 78, x.y - 40, x.z - 78, 0, 0}) < 59.8; }},
};

}  // namespace

// Dropped from just above, a 40 x 40 panel drapes over the obstacle and settles there: no
// particle is ever inside it, and once settled no particle in contact moves into the obstacle and
// every step is the base step.
TEST(RestingContact, SettledPanelStepsAtTheBaseStep) {
    for (const Obstacle& o : kObstacles) {
        SCOPED_TRACE(o.name);
        ObstacleMesh body;
        o.make(body);
        PanelOnBody panel(40, 100.6, body);
        double t = 0, worst_into = 0, smallest_step = 1;
        while (t < 12.0) {
            const double dt = panel.step();
            t += dt;
            bool inside = false;
            panel.each([&](const Point5& x, const Point5&) { inside = inside || o.inside(x); });
            ASSERT_FALSE(inside) << "at " << t << " s";
            if (t < 9.0) continue;
            smallest_step = std::fmin(smallest_step, dt);
            worst_into = std::fmax(worst_into, speed_into_obstacle(panel.p, panel.scene.contacts));
        }
        EXPECT_EQ(smallest_step, panel.scene.base_dt);
        EXPECT_LT(worst_into, 1e-9);
    }
}


// Friction is Coulomb's: laid off the top of the sphere (its middle about 30 degrees from the
// top), a panel with the default friction (0.00001, next to none) slides down and off, and one
// with friction 1 (above tan 30 degrees) stays nearly where it landed. Neither ever enters it.
TEST(RestingContact, FrictionOnASphereIsCoulombs) {
    struct Case {
        double friction, least_slide, most_slide;
    };
    for (const Case& k : {Case{0.00001, 20.0, 1e9}, Case{1.0, 0.0, 4.0}}) {
        SCOPED_TRACE(k.friction);
        ObstacleMesh body;
        kObstacles[1].make(body);
        PanelOnBody panel(40, 100.6, body, 30.0);
        panel.scene.object_friction = k.friction;
        double t = 0, landed_x = 0;
        while (t < 6.0) {
            t += panel.step();
            bool inside = false;
            panel.each([&](const Point5& x, const Point5&) { inside = inside || kObstacles[1].inside(x); });
            ASSERT_FALSE(inside) << "at " << t << " s";
            if (t < 1.0) landed_x = panel.p.positions[23][23].x;
        }
        const double slide = panel.p.positions[23][23].x - landed_x;
        EXPECT_GE(slide, k.least_slide);
        EXPECT_LE(std::fabs(slide), k.most_slide);
    }
}

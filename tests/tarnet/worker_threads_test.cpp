// Large panels share their step out to worker threads: the cloth ends where it ends on one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../collision/obstacles.h"
#include "cloth_fixture.h"

namespace {

// A side x side default-fabric panel 4 apart, flat at height 200, held at the two corners of one
// edge; over a sphere under its free half when `on_sphere` (object collision on).
struct LargePanel {
    ClothScene scene;
    PanelGrid grid;
    ClothPanel& p;
    ObstacleMesh body;
    std::vector<GridTriangle> triangles;
    int32_t object_count = 1;
    int32_t most_contacts = 0;

    LargePanel(int side, bool on_sphere) : grid(scene.panels[0], side + 6, side + 6), p(scene.panels[0]) {
        grid.fill(3, side + 3, 3, side + 3);
        calcul_parameter();
        grid.place([](int r, int c) { return Point5{(r - 3) * 4.0, 200.0, (c - 3) * 4.0, 0, 0}; });
        p.node_states[3][3] = kNodeFixed;
        p.node_states[3][side + 2] = kNodeFixed;
        calcul_normal_o();
        if (!on_sphere) return;
        const double extent = 4.0 * (side - 1), radius = 0.3 * extent;
        ObstacleMesh::make_sphere(body, Point5{0.6 * extent, 199.0 - radius, 0.5 * extent, 0, 0}, radius, 40, 80);
        triangles = grid_triangles(p);
        p.triangles = triangles.data();
        p.triangle_count = static_cast<int32_t>(triangles.size());
        scene.collide_with_objects(&body.object, &object_count, 0.5);
    }
    // The positions after `steps` steps, with the simulated time last.
    std::vector<double> run(int steps) {
        double used = 0, frame = 0, t = 0;
        int32_t cloth_hits = 0, object_hits = 0;
        for (int n = 0; n < steps; ++n) {
            EXPECT_EQ(animate_cloth(&used, &cloth_hits, &object_hits, &frame), 1);
            t += used;
            most_contacts = std::max(most_contacts, scene.contacts);
        }
        std::vector<double> out;
        grid.each_particle([&](int r, int c) {
            out.insert(out.end(), {p.positions[r][c].x, p.positions[r][c].y, p.positions[r][c].z});
        });
        out.push_back(t);
        return out;
    }
};

struct ThreadCase {
    const char* name;
    int side;
    bool on_sphere;
    int steps;
};

// Free, and falling onto a sphere (the contacts' queries and supports too), large enough that
// every loop of the step is shared out.
const ThreadCase kThreadCases[] = {
    {"hanging 70 x 70", 70, false, 150},
    {"70 x 70 onto a sphere", 70, true, 200},
};

class TarnetWorkerThreads : public testing::Test {
protected:
    void TearDown() override { set_tarnet_worker_threads(0); }
};

}  // namespace

// The same panel stepped on one thread and on four ends at the same places (within 1e-6 after a
// fall of tens of units) at the same simulated time.
TEST_F(TarnetWorkerThreads, LargePanelEndsWhereItEndsOnOneThread) {
    for (const ThreadCase& k : kThreadCases) {
        SCOPED_TRACE(k.name);
        set_tarnet_worker_threads(1);
        LargePanel alone(k.side, k.on_sphere);
        const std::vector<double> one = alone.run(k.steps);
        set_tarnet_worker_threads(4);
        const std::vector<double> four = LargePanel(k.side, k.on_sphere).run(k.steps);
        EXPECT_EQ(alone.most_contacts > 0, k.on_sphere);
        ASSERT_EQ(one.size(), four.size());
        EXPECT_DOUBLE_EQ(one.back(), four.back());
        double worst = 0, fall = 0;
        for (size_t i = 0; i + 1 < one.size(); ++i) {
            worst = std::fmax(worst, std::fabs(one[i] - four[i]));
            if (i % 3 == 1) fall = std::fmax(fall, 200.0 - one[i]);
        }
        EXPECT_GT(fall, 1.0) << "the panel did not move";
        EXPECT_LT(worst, 1e-6);
    }
}

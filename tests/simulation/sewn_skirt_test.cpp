// The sewn skirt stepped by the program's simulation run, as the Compute Simulation window steps it.
#include <gtest/gtest.h>

#include <cmath>

#include "fileio/scene_files.h"
#include "garment/sewn_skirt_scene.h"
#include "simulation/simulation_driver.h"
#include "support/scripted_ui.h"

namespace {

class SewnSkirtTest : public testing::Test {
protected:
    void TearDown() override {
        free_scene_contents();
        g_sim_current_time = 0.0;
        g_cloth_collision_on = g_object_collision_on = 0;
    }
    ScopedScriptedUi scripted_;
};

}  // namespace

// Sewn and hung through the simulation window's run with object collision on: the two side
// seams close, the waist stays on its ring, no particle ever enters the body, no edge stretches
// by 20% from half a second after the seams closed and the step stays at least half the base
// step from a second after, and the skirt comes to rest (no particle faster than 0.1 per second)
// within 20 seconds.
TEST_F(SewnSkirtTest, SewsClosedHangsFromTheWaistAndComesToRest) {
    ASSERT_TRUE(sewn_skirt::build());
    CSimulationRun run;
    run.objectCollision = 1;
    ASSERT_NE(run.applyCollisionSwitches(), nullptr);
    run.timeLength = 20.0f;
    ASSERT_TRUE(run.start());
    double t = 0, closed_at = -1, rest_at = -1, smallest_step = 1, most_stretch = 0;
    while (run.running && rest_at < 0) {
        ASSERT_NE(run.tick(), SimulationTick::Crashed) << "at " << t << " s";
        const double dt = g_time_step;
        t += dt;
        bool inside = false;
        sewn_skirt::each_particle([&](ClothPanel& p, int r, int c) {
            inside = inside || sewn_skirt::inside_body(p.positions[r][c]);
        });
        ASSERT_FALSE(inside) << "at " << t << " s";
        if (closed_at < 0) {
            if (sewn_skirt::widest_seam_gap() < 0.01) closed_at = t;
            continue;
        }
        // The seams close at the sewing speed (three times the fabric's wave speed), and the
        // panels ring on for a while with the stretch the pull left: the stretch bound holds from
        // half a second later, the step (which those stretch forces set) from a second later.
        if (t < closed_at + 0.5) continue;
        most_stretch = std::fmax(most_stretch, sewn_skirt::largest_stretch());
        if (t < closed_at + 1.0) continue;
        smallest_step = std::fmin(smallest_step, dt);
        if (sewn_skirt::fastest() < 0.1) rest_at = t;
    }
    ASSERT_GT(closed_at, 0.0) << "the seams never closed";
    EXPECT_LT(closed_at, 2.0);
    EXPECT_GT(rest_at, 0.0) << "not at rest within 20 s";
    EXPECT_LT(most_stretch, 0.2);
    EXPECT_GE(smallest_step, 0.5 * g_base_time_step);
    EXPECT_LT(sewn_skirt::widest_seam_gap(), 0.01);
    EXPECT_LT(sewn_skirt::widest_waist_gap(), 0.1);
}

/*
 * Drives CSimulationRun through the calls a user's session makes: set the times and switches, call
 * start(), then tick() until running drops. The tick results, the public fields, the scripted
 * messages and the files on disk are then compared with what the run should have done. The cloth,
 * the clock and the collision flags are globals shared with the run, so a test builds its scene
 * before it starts a run and the fixture clears them afterwards. Collision switches are applied
 * before start() where a test needs the obstacle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cloth/collision/collision.h"
#include "fileio/scene_files.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "garment/draped_panel_scene.h"
#include "simulation/simulation_driver.h"
#include "garment/simulation_setup.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

class SimulationRunTest : public testing::Test {
protected:
    // A new run takes its finished time and its cloth collision switch from these globals, so
    // values left behind would change the starting state of the next test.
    void TearDown() override {
        free_scene_contents();
        g_sim_current_time = 0.0;
        g_cloth_collision_on = g_object_collision_on = 0;
    }

    // Ticks until the run ends (or a bound is reached); the ticks' results.
    static std::vector<SimulationTick> run_out(CSimulationRun& run, int bound = 2000) {
        // Stays empty when the run was not started, so a caller that reads ticks.back() needs a
        // successful start() first. If run.running is still true afterwards, the bound ended the
        // loop and not the run.
        std::vector<SimulationTick> ticks;
        while (run.running && bound-- > 0) ticks.push_back(run.tick());
        return ticks;
    }

    // Directory iteration has no defined order, so the names are sorted as text. That puts
    // drape_1_10.3d before drape_1_2.3d, and a list compared with this one must be sorted the same
    // way.
    static std::vector<std::string> files_in(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScopedScriptedUi scripted_;
    // Refers into scripted_, so it must stay declared after it.
    ScriptedUiServices& ui_ = scripted_.ui;
};

}  // namespace

// The edits and spins of the window keep the three times consistent; the finished time carries
// the wind clock (whole seconds) and the frame number with it.
TEST_F(SimulationRunTest, EditsAndSpinsKeepTheTimesInBounds) {
    // One row: the three times before the edit, the edit itself, and the times, frame number and
    // clock expected after it. A wantFrame of -1 with a wantClock of 0 means the edit left both
    // untouched.
    struct Case {
        const char* what;
        float length, finished, snap;
        void (*act)(CSimulationRun&);
        float wantLength, wantFinished, wantSnap;
        int wantFrame;
        double wantClock;
    };
    // Typing and spinning treat the upper bound differently: a finished time typed as 5 against a
    // length of 4 falls back to 0, while one spun from 3.98 by 0.04 stops at 4, which is frame 4 /
    // 0.04 = 100. A typed 2.5 is 62.5 intervals, so frame 62 and clock 2. The length never drops
    // below the finished time, and a snap interval can be typed to 0 but spins down no further
    // than 0.004.
    const Case cases[] = {
        {"length typed negative", 4, 1.5, 0.04, [](CSimulationRun& r) { r.editTimeLength(-1); }, 1.5, 1.5, 0.04, -1, 0},
        {"length typed below finished", 4, 1.5, 0.04, [](CSimulationRun& r) { r.editTimeLength(1); }, 1.5, 1.5, 0.04, -1, 0},
        {"length typed", 4, 1.5, 0.04, [](CSimulationRun& r) { r.editTimeLength(6); }, 6, 1.5, 0.04, -1, 0},
        {"finished typed negative", 4, 1.5, 0.04, [](CSimulationRun& r) { r.editFinishedTime(-2); }, 4, 0, 0.04, 0, 0},
        {"finished typed above length", 4, 1.5, 0.04, [](CSimulationRun& r) { r.editFinishedTime(5); }, 4, 0, 0.04, 0, 0},
        {"finished typed", 4, 0, 0.04, [](CSimulationRun& r) { r.editFinishedTime(2.5); }, 4, 2.5, 0.04, 62, 2},
        {"snap typed negative", 4, 0, 0.04, [](CSimulationRun& r) { r.editSnapInterval(-0.1f); }, 4, 0, 0, -1, 0},
        {"snap spun down", 4, 0, 0.04, [](CSimulationRun& r) { r.spinSnapInterval(-1); }, 4, 0, 0.03, -1, 0},
        {"snap spun below its floor", 4, 0, 0.01, [](CSimulationRun& r) { r.spinSnapInterval(-1); }, 4, 0, 0.004, -1, 0},
        {"snap spun up", 4, 0, 0.04, [](CSimulationRun& r) { r.spinSnapInterval(+1); }, 4, 0, 0.05, -1, 0},
        {"length spun below finished", 4, 3.98, 0.04, [](CSimulationRun& r) { r.spinTimeLength(-1); }, 3.98, 3.98, 0.04, -1, 0},
        {"length spun below 0", 0.02, 0, 0.04, [](CSimulationRun& r) { r.spinTimeLength(-1); }, 0, 0, 0.04, -1, 0},
        {"finished spun past length", 4, 3.98, 0.04, [](CSimulationRun& r) { r.spinFinishedTime(+1); }, 4, 4, 0.04, 100, 4},
        {"finished spun below 0", 4, 0.02, 0.04, [](CSimulationRun& r) { r.spinFinishedTime(-1); }, 4, 0, 0.04, 0, 0},
        {"finished spun up", 4, 1.0, 0.04, [](CSimulationRun& r) { r.spinFinishedTime(+1); }, 4, 1.04, 0.04, 26, 1},
    };
    for (const Case& c : cases) {
        // Rows that move the finished time leave the clock at up to 4, and the rows that must not
        // touch it expect 0, so it is reset for each row.
        g_sim_current_time = 0.0;
        CSimulationRun run;
        run.timeLength = c.length;
        run.finishedTime = c.finished;
        run.snapInterval = c.snap;
        c.act(run);
        EXPECT_FLOAT_EQ(run.timeLength, c.wantLength) << c.what;
        EXPECT_FLOAT_EQ(run.finishedTime, c.wantFinished) << c.what;
        EXPECT_FLOAT_EQ(run.snapInterval, c.wantSnap) << c.what;
        EXPECT_EQ(run.frameNumber, c.wantFrame) << c.what;
        // Compared exactly, unlike the times above, because the clock holds whole seconds.
        EXPECT_EQ(g_sim_current_time, c.wantClock) << c.what;
    }
}

// Without cloth, start() refuses and tick() does nothing but report Idle. With cloth, start() must
// leave the length beyond the finished time: at 5 s already simulated, it becomes 6.
TEST_F(SimulationRunTest, StartsFromTheSceneAndLengthensAFinishedRun) {
    g_sim_current_time = 0.0;
    CSimulationRun idle;
    EXPECT_FALSE(idle.start()) << "no cloth set";
    EXPECT_FALSE(idle.running);
    EXPECT_EQ(idle.tick(), SimulationTick::Idle);

    draped_panel::build(false);
    // The clock and the flag are set before the run is constructed, because the constructor is
    // what reads them.
    g_sim_current_time = 5.0;
    g_cloth_collision_on = 1;
    CSimulationRun run;
    EXPECT_FLOAT_EQ(run.finishedTime, 5.0f);
    EXPECT_EQ(run.clothCollision, 1);
    EXPECT_EQ(run.outputName, kNoFrameOutput);
    EXPECT_EQ(run.frameNumber, -1);
    EXPECT_TRUE(run.start());
    EXPECT_FLOAT_EQ(run.timeLength, 6.0f);
    EXPECT_TRUE(run.running);
}

// With an output name every snap writes garment 1 as <name>_1_<frame>.3d, frame 0 at the first
// step, then one more each time another snap interval of simulated time is crossed; each file is
// whole and reads back, and the run ends with its message once the time length is passed.
TEST_F(SimulationRunTest, EverySnapWritesOneWholeFramePerGarment) {
    draped_panel::build(false);
    const fs::path dir = fresh_test_folder("simulation_run");
    CSimulationRun run;
    run.timeLength = 0.2f;
    // The name is a path prefix without extension; the garment number, the frame number and .3d
    // are appended to it for each frame.
    run.setOutputName((dir / "drape").string());
    ASSERT_TRUE(run.start());
    const double startHeight = draped_panel::mean_height();
    const std::vector<SimulationTick> ticks = run_out(run);
    ASSERT_FALSE(run.running);
    EXPECT_EQ(ticks.back(), SimulationTick::Finished);
    EXPECT_EQ(ui_.texts("message"), std::vector<std::string>{"仿真完成."});
    // The run ends on the step that passes the length, so the finished time lands beyond 0.2 and
    // not on it.
    EXPECT_GT(run.finishedTime, 0.2f);
    EXPECT_LT(draped_panel::mean_height(), startHeight);

    const int snaps = static_cast<int>(std::count(ticks.begin(), ticks.end(), SimulationTick::Snapped));
    // The frame number starts at -1 and rises by one per snap, so frames 0 to 5 mean six Snapped
    // ticks.
    EXPECT_EQ(run.frameNumber + 1, snaps);
    EXPECT_GE(run.frameNumber, 5);
    std::vector<std::string> expected;
    for (int f = 0; f <= run.frameNumber; ++f) expected.push_back(frame_file_name("drape", 1, f));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_in(dir), expected) << "one file per snap and no temporary left";
    EXPECT_EQ(frame_file_name("drape", 1, 0), "drape_1_0.3d");

    // A second start continues: the time length grows by 2 s and the frames go on numbering.
    const int lastFrame = run.frameNumber;
    ASSERT_TRUE(run.start());
    EXPECT_FLOAT_EQ(run.timeLength, 2.2f);
    run.tick();
    run.stop();
    EXPECT_EQ(run.tick(), SimulationTick::Idle);
    // One step after the restart does not reach the next snap interval, so no new frame is
    // numbered.
    EXPECT_EQ(run.frameNumber, lastFrame);

    // The frames read back whole. A garment read is another garment: the next start is a new run.
    for (int f = 0; f <= lastFrame; ++f)
        EXPECT_TRUE(open_garment_frame(frame_file_name((dir / "drape").string(), 1, f), 2)) << f;
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.finishedTime, 0.0f);
    EXPECT_EQ(run.frameNumber, -1);
    // The length goes back to its initial value instead of growing by another 2 s, which shows
    // that the run was reset and not continued.
    EXPECT_EQ(run.timeLength, kFirstTimeLength);
}

// Covers two separate ways to write nothing: without an output name the frames are still counted,
// while with a name but a snap interval of 0 no snap happens and the frame number stays at -1.
TEST_F(SimulationRunTest, TheNoOutputNameAndANoSnapIntervalWriteNoFiles) {
    draped_panel::build(false);
    const fs::path dir = fresh_test_folder("simulation_run");
    std::error_code ec;
    const fs::path previous = fs::current_path();
    // Running from inside the empty folder makes a file written under a relative name, such as
    // drape, appear in the listing at the end.
    fs::current_path(dir);
    CSimulationRun unnamed;
    unnamed.timeLength = 0.1f;
    ASSERT_TRUE(unnamed.start());
    run_out(unnamed);
    EXPECT_GE(unnamed.frameNumber, 2);

    CSimulationRun noSnaps;
    noSnaps.setOutputName("drape");
    noSnaps.snapInterval = 0.0f;
    // Set by hand so that the second run has its 0.05 s ahead of it whatever the first run left in
    // the clock.
    noSnaps.finishedTime = 0.0f;
    noSnaps.timeLength = 0.05f;
    ASSERT_TRUE(noSnaps.start());
    const std::vector<SimulationTick> ticks = run_out(noSnaps);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), SimulationTick::Snapped), 0);
    EXPECT_EQ(noSnaps.frameNumber, -1);
    fs::current_path(previous, ec);
    EXPECT_TRUE(files_in(dir).empty());
}

// Either collision box on binds the collision library; both off clear every collision force.
TEST_F(SimulationRunTest, CollisionSwitchesBindTheLibraryOrClearTheForces) {
    CSimulationRun none;
    none.objectCollision = 1;
    // With no cloth the switch is refused and the global flag stays 0, even though the run's own
    // box is on.
    EXPECT_EQ(none.applyCollisionSwitches(), nullptr) << "no cloth set table";
    EXPECT_EQ(g_object_collision_on, 0);

    draped_panel::build(true);
    CSimulationRun run;
    run.objectCollision = 1;
    EXPECT_NE(run.applyCollisionSwitches(), nullptr);
    EXPECT_EQ(g_object_collision_on, 1);
    EXPECT_EQ(g_cloth_collision_on, 0);
    EXPECT_GT(get_obstacle_triangle_count(), 0);

    ClothPanel& p = draped_panel::panel();
    // Both force grids are filled with nonzero values first, so zeros found later can only come
    // from the clearing.
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            p.cloth_collision_forces[r][c] = {1, 2, 3, 0, 0};
            p.object_collision_forces[r][c] = {4, 5, 6, 0, 0};
        }
    run.objectCollision = 0;
    EXPECT_EQ(run.applyCollisionSwitches(), nullptr);
    EXPECT_EQ(g_object_collision_on, 0);
    int left = 0;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            const Point5 a = p.cloth_collision_forces[r][c], b = p.object_collision_forces[r][c];
            const bool zero = a.x == 0 && a.y == 0 && a.z == 0 && b.x == 0 && b.y == 0 && b.z == 0;
            // Only nodes that carry a particle are counted; the values at other grid nodes are not
            // checked.
            if (is_particle_kind(p.node_states[r][c])) left += !zero;
        }
    EXPECT_EQ(left, 0);
}

// The step loop with object collision on: the panel falls, its middle comes to rest on the box,
// and no particle is ever inside it.
TEST_F(SimulationRunTest, PanelDropsOntoTheBoxAndStaysOutside) {
    draped_panel::build(true);
    CSimulationRun run;
    run.objectCollision = 1;
    ASSERT_NE(run.applyCollisionSwitches(), nullptr);
    ASSERT_TRUE(run.start());
    const double startHeight = draped_panel::mean_height();
    for (int step = 0; step < 100; ++step) {
        ASSERT_NE(run.tick(), SimulationTick::Crashed);
        // An ASSERT inside a lambda returns from that call only, so after a failure the remaining
        // particles and steps are still visited.
        draped_panel::each_particle([&](const Point5& x) { ASSERT_FALSE(draped_panel::inside_box(x)) << step; });
    }
    EXPECT_TRUE(run.stable);
    EXPECT_LT(draped_panel::mean_height(), startHeight - 0.05);
    const ClothPanel& p = draped_panel::panel();
    const Point5 middle = p.positions[p.rows / 2][p.columns / 2];
    // The grid's middle node must end above the box top but within 0.2 of it, so a panel still
    // hanging in the air fails as well as one that sank in.
    EXPECT_GT(middle.y, draped_panel::kBoxTop);
    EXPECT_LT(middle.y, draped_panel::kBoxTop + 0.2);
}

// A step that reports instability is completed and counted; the next tick ends the run with the
// crash message, and Start goes on from the state the cloth was left in.
TEST_F(SimulationRunTest, InstabilityEndsTheRunAtTheNextTickWithTheCrashMessage) {
    draped_panel::build(false);
    ClothPanel& p = draped_panel::panel();
    p.velocities[p.rows / 2][p.columns / 2].x = 1e12;  // far beyond what the time step can follow
    CSimulationRun run;
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.tick(), SimulationTick::Snapped) << "the first step shows frame 0";
    EXPECT_FALSE(run.stable);
    EXPECT_TRUE(run.running);
    EXPECT_EQ(run.stepCount, 1);
    // Kept to show that the tick reporting the crash takes no step: time and step count stay where
    // the unstable step left them.
    const float reached = run.finishedTime;
    EXPECT_GT(reached, 0.0f);
    EXPECT_EQ(run.tick(), SimulationTick::Crashed);
    EXPECT_FALSE(run.running);
    EXPECT_EQ(run.stepCount, 1);
    EXPECT_EQ(run.finishedTime, reached);
    const std::vector<std::string> messages = ui_.texts("message");
    // Must stop the test on a mismatch, since messages[0] is read next.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "The dynamic clothing model crashed !\n\n There may be several reasons: \n"
              " 1. The 2D size of the clothing is too small for the character.\n"
              " 2. The directions of 2D seaming or attaching lines are wrong.\n"
              " 3. The 2D grid size of the clothing is too small. \n"
              " 4. The clothing has been deformed too much by wind or collisions or your transformation.\n\n"
              "  Please go back 2D design Interface to check and change your 2D design, or adjust the wind and "
              "others. \n\n");
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.stable);
    EXPECT_NE(run.tick(), SimulationTick::Crashed);
    // The step count carries on across the restart: one unstable step plus this one makes 2, while
    // start() has set stable back to true.
    EXPECT_EQ(run.stepCount, 2);
}

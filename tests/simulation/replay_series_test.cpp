// The replay without its window: the frame-number rules, the ruler range, a series loaded with
// one frame missing or damaged, and the playback steps forwards, backwards, once and looping.
#include "simulation/replay_series.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "render/render_globals.h"
#include "support/garment_frames.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// A typed edit finds the new value already in the series and only has to bring it into order. An
// up or down edit starts from a valid series and changes the value itself.
enum class Edit { FirstTyped, FirstUp, FirstDown, LastTyped, LastUp, LastDown, StepTyped, StepUp, StepDown };

struct RuleCase {
    const char* name;
    ReplaySeries before;  // first, current, step, last (the typed value already in place)
    Edit edit;
    ReplaySeries after;
};

// Turns a table row into the matching call; up and down become +1 and -1. The series is changed in
// place, so the caller hands in a copy of the row's starting values.
void apply(ReplaySeries& s, Edit edit) {
    switch (edit) {
        case Edit::FirstTyped: replay_first_frame_typed(s); break;
        case Edit::FirstUp: replay_first_frame_spun(s, +1); break;
        case Edit::FirstDown: replay_first_frame_spun(s, -1); break;
        case Edit::LastTyped: replay_last_frame_typed(s); break;
        case Edit::LastUp: replay_last_frame_spun(s, +1); break;
        case Edit::LastDown: replay_last_frame_spun(s, -1); break;
        case Edit::StepTyped: replay_frame_step_typed(s); break;
        case Edit::StepUp: replay_frame_step_spun(s, +1); break;
        case Edit::StepDown: replay_frame_step_spun(s, -1); break;
    }
}

}  // namespace

// Values out of range are drawn to the nearest allowed one, not refused: a first frame of 9 with
// the last at 5 becomes 5. A typed last frame of 7 with step 2 goes up to 8, and the current frame
// is pulled back when the last drops below it. Spinning the last frame moves it by a whole step, 8
// to 10 or 6.
TEST(ReplaySeriesRules, EachEditKeepsTheSeriesWhole) {
    const RuleCase cases[] = {
        {"typed first past the last", {9, 0, 1, 5}, Edit::FirstTyped, {5, 0, 1, 5}},
        {"first spun below zero", {0, 0, 1, 5}, Edit::FirstDown, {0, 0, 1, 5}},
        {"first spun up to the last", {5, 0, 1, 5}, Edit::FirstUp, {5, 0, 1, 5}},
        {"typed last lands on the series", {0, 0, 2, 7}, Edit::LastTyped, {0, 0, 2, 8}},
        {"typed last below the first", {3, 0, 1, 1}, Edit::LastTyped, {3, 0, 1, 3}},
        {"typed last holds the current frame", {0, 9, 1, 4}, Edit::LastTyped, {0, 4, 1, 4}},
        {"typed last shorter than a step", {0, 0, 4, 2}, Edit::LastTyped, {0, 0, 2, 2}},
        {"last spun up one step", {0, 0, 2, 8}, Edit::LastUp, {0, 0, 2, 10}},
        {"last spun down one step", {0, 0, 2, 8}, Edit::LastDown, {0, 0, 2, 6}},
        {"last spun down to the first", {2, 2, 1, 2}, Edit::LastDown, {2, 2, 1, 2}},
        {"typed step moves the last", {0, 0, 3, 5}, Edit::StepTyped, {0, 0, 3, 4}},
        {"typed step longer than the series", {0, 0, 9, 5}, Edit::StepTyped, {0, 0, 5, 6}},
        {"typed step of zero", {0, 0, 0, 5}, Edit::StepTyped, {0, 0, 1, 5}},
        {"step spun past the series", {0, 0, 5, 5}, Edit::StepUp, {0, 0, 5, 5}},
        {"step spun below one", {0, 0, 1, 5}, Edit::StepDown, {0, 0, 1, 5}},
        {"step spun keeps the last", {0, 0, 2, 5}, Edit::StepUp, {0, 0, 3, 5}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReplaySeries s = c.before;
        apply(s, c.edit);
        EXPECT_EQ(s.first_frame, c.after.first_frame);
        EXPECT_EQ(s.current_frame, c.after.current_frame);
        EXPECT_EQ(s.frame_step, c.after.frame_step);
        EXPECT_EQ(s.last_frame, c.after.last_frame);
        // Holds for every row whatever its expected values say: a step below 1 would not advance,
        // and first must not pass last.
        EXPECT_GE(s.frame_step, 1);
        EXPECT_LE(s.first_frame, s.last_frame);
    }
}

// The start is the first frame rounded down to a ten. The end is the next ten above the last
// frame, even when that is a ten itself: 10 gives 20. A series of one frame, such as 20 to 20,
// therefore still has a ruler of some length.
TEST(ReplaySeriesRules, RulerSpansWholeTensAroundTheSeries) {
    struct Case {
        int first, last, start, end;
    } const cases[] = {{0, 5, 0, 10}, {0, 0, 0, 10}, {13, 27, 10, 30}, {20, 20, 20, 30}, {0, 10, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        ReplaySeries s{c.first, c.first, 1, c.last};
        const ReplayRulerRange r = replay_ruler_range(s);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.end, c.end);
    }
}

// The count is (last - first) / step + 1 in whole numbers. With step 3 up to 10 the frames are 0,
// 3, 6 and 9, so 4; the remainder is dropped.
TEST(ReplaySeriesRules, EveryFrameUpToTheLastCounts) {
    EXPECT_EQ(replay_frame_count({0, 0, 1, 5}), 6);
    EXPECT_EQ(replay_frame_count({0, 0, 2, 5}), 3);
    EXPECT_EQ(replay_frame_count({0, 0, 3, 10}), 4);
    EXPECT_EQ(replay_frame_count({0, 0, 2, 8}), 5);
    EXPECT_EQ(replay_frame_count({4, 0, 1, 4}), 1);
}

class ReplayFramesTest : public testing::Test {
protected:
    // Writes frames 0 to 5 of garment 1, with x of the first particle growing by 10 a frame, so a
    // position tells which frame was loaded. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        dir_ = fresh_test_folder("replay_series");
        prefix_ = (dir_ / "run").string();
        ASSERT_TRUE(write_square_frames(prefix_, 0, 5, 10.0));
        ui_.ui.reset();
    }
    // The cloth sets and the drawing flag are global and outlive the fixture, so they are cleared
    // for the next test.
    void TearDown() override {
        free_all_cloth_sets();
        g_drawing_enabled = true;
    }
    std::string frame(int k) const { return frame_file_name(prefix_, 1, k); }
    // x of the first particle of the shown cloth set's panel.
    static double shown_x(int set) {
        const ClothPanel& p = g_cloth_sets[set - 1].garments[0].panels[0];
        for (int i = 0; i < p.rows; ++i)
            for (int j = 0; j < p.columns; ++j)
                if (p.node_states[i][j] >= 0) return p.positions[i][j].x;
        return -1;
    }

    // The shown sets and pictures of `ticks` timer steps (0 / -1 where a tick shows none).
    struct Run {
        std::vector<int> shown, pictures;
        int stoppedAt = -1;
    };
    // The tick that asks to stop is recorded too, and then the loop ends, so `ticks` is only an
    // upper limit. Series and playback are taken by reference to let the caller check the state
    // they end in.
    static Run run(ReplaySeries& s, ReplayPlayback& p, const ReplayFrames& frames, int ticks) {
        Run r;
        for (int t = 0; t < ticks && r.stoppedAt < 0; ++t) {
            const ReplayTick tick = replay_tick(s, p, frames);
            r.shown.push_back(tick.shown_set);
            r.pictures.push_back(tick.picture);
            if (tick.stop) r.stoppedAt = t;
        }
        return r;
    }

    fs::path dir_;
    std::string prefix_;
    ScopedScriptedUi ui_;
};

// Only frames that were read take up a set, so set numbers are packed and differ from frame
// indices; setOfIndex translates, with 0 for a frame that has no set. The damaged file is reported
// first, as the missing ones wait for the closing message.
TEST_F(ReplayFramesTest, DamagedAndMissingFramesAreReportedAndTheOthersLoad) {
    cut_file_in_half(frame(2));
    fs::remove(frame(4));
    ReplayFrames frames;
    ASSERT_TRUE(frames.load(prefix_, 1, {0, 0, 2, 4}));
    // Frames 0, 2, 4: the damaged one by its reader, the missing one in the load's own message.
    const std::vector<std::string> messages = ui_.ui.texts("message");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(frame(2)), std::string::npos);
    EXPECT_EQ(messages[1], frame(4) + "该文件不存在.");
    ASSERT_EQ(g_cloth_set_count, 1);
    EXPECT_EQ(frames.frameCount(), 3);
    EXPECT_EQ(frames.setOfIndex(0), 1);
    EXPECT_EQ(frames.setOfIndex(1), 0);
    EXPECT_EQ(frames.setOfIndex(2), 0);
    EXPECT_EQ(shown_x(1), 0.0);
    EXPECT_EQ(g_current_cloth_set, &g_cloth_sets[0]);

    // Step 1 over all six: five read, in order, each with its own frame.
    ui_.ui.reset();
    ASSERT_TRUE(frames.load(prefix_, 1, {0, 0, 1, 5}));
    ASSERT_EQ(g_cloth_set_count, 4);
    // Frames 2 and 4 have no set, so frame 3 becomes set 3 and frame 5 set 4; the x values 30 and
    // 50 below confirm it.
    const int expected[] = {1, 2, 0, 3, 0, 4};
    for (int m = 0; m < 6; ++m) EXPECT_EQ(frames.setOfIndex(m), expected[m]) << m;
    EXPECT_EQ(shown_x(3), 30.0);
    EXPECT_EQ(shown_x(4), 50.0);
    // A frame that did not read shows the one before it; frames outside the series are held in it.
    ReplaySeries s{0, 0, 1, 5};
    EXPECT_EQ(frames.setForFrame(s, 2), 2);
    EXPECT_EQ(frames.setForFrame(s, 4), 3);
    EXPECT_EQ(frames.setForFrame(s, 9), 4);
    EXPECT_EQ(frames.setForFrame(s, -3), 1);
}

// A load that finds no frame must not touch the store: the same table and the same two sets stay
// in place. The ReplayFrames object, on the other hand, no longer counts as loaded.
TEST_F(ReplayFramesTest, SeriesWithNoFrameLeavesTheStoreAsItWas) {
    ReplayFrames frames;
    ASSERT_TRUE(frames.load(prefix_, 1, {0, 0, 1, 1}));
    ClothSet* table = g_cloth_sets;
    ui_.ui.reset();
    // A wrong prefix: one message for the whole series, however long.
    EXPECT_FALSE(frames.load(prefix_ + "x", 1, {0, 0, 1, 40}));
    const std::vector<std::string> messages = ui_.ui.texts("message");
    ASSERT_EQ(messages.size(), 1u);
    // A result of 0 from rfind with position 0 means that the message starts with this text. The
    // list of missing files is cut short with dots, since 41 names would not make a readable
    // message.
    EXPECT_EQ(messages[0].rfind(frame_file_name(prefix_ + "x", 1, 0) + "该文件不存在.\n", 0), 0u);
    EXPECT_NE(messages[0].find("\n..."), std::string::npos);
    EXPECT_EQ(g_cloth_sets, table);
    EXPECT_EQ(g_cloth_set_count, 2);
    EXPECT_FALSE(frames.loaded());
    // Garment 2 was never written.
    EXPECT_FALSE(frames.load(prefix_, 2, {0, 0, 1, 1}));
    EXPECT_EQ(g_cloth_sets, table);
}

// A tick shows the current frame and then moves on. Past the end comes one tick that shows
// nothing; there playback either stops or, when looping, starts over. Play state 1 runs forwards,
// 2 backwards and 0 stays on the current frame. After a single run the current frame is back at
// the end it started from: 0 forwards, 5 backwards.
TEST_F(ReplayFramesTest, PlaybackStepsThroughTheSeries) {
    struct Case {
        const char* name;
        ReplaySeries series;
        ReplayPlayback playback;
        int ticks;
        std::vector<int> shown;
        std::vector<int> pictures;
        int stoppedAt;
        int currentAfter;
    };
    const Case cases[] = {
        {"forwards once", {0, 0, 1, 5}, {1, 0, 0}, 10, {1, 2, 3, 4, 5, 6, 0}, {-1, -1, -1, -1, -1, -1, -1}, 6, 0},
        {"forwards looping", {0, 0, 1, 5}, {1, 1, 0}, 9, {1, 2, 3, 4, 5, 6, 0, 1, 2}, {-1, -1, -1, -1, -1, -1, -1, -1, -1},
         -1, 2},
        {"backwards once", {0, 5, 1, 5}, {2, 0, 0}, 10, {6, 5, 4, 3, 2, 1, 0}, {-1, -1, -1, -1, -1, -1, -1}, 6, 5},
        {"backwards looping", {0, 5, 1, 5}, {2, 1, 0}, 8, {6, 5, 4, 3, 2, 1, 0, 6}, {-1, -1, -1, -1, -1, -1, -1, -1}, -1,
         4},
        {"every other frame", {0, 0, 2, 4}, {1, 0, 0}, 10, {1, 2, 3, 0}, {-1, -1, -1, -1}, 3, 0},
        {"pictures of each shown frame", {0, 0, 1, 5}, {1, 0, 1}, 10, {1, 2, 3, 4, 5, 6, 0}, {0, 1, 2, 3, 4, 5, -1}, 6,
         0},
        {"paused", {0, 2, 1, 5}, {0, 1, 0}, 3, {3, 3, 3}, {-1, -1, -1}, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayFrames frames;
        ReplaySeries s = c.series;
        ASSERT_TRUE(frames.load(prefix_, 1, s));
        ReplayPlayback p = c.playback;
        const Run r = run(s, p, frames, c.ticks);
        EXPECT_EQ(r.shown, c.shown);
        EXPECT_EQ(r.pictures, c.pictures);
        EXPECT_EQ(r.stoppedAt, c.stoppedAt);
        EXPECT_EQ(s.current_frame, c.currentAfter);
        // Stopping sets the play state to 0 in the caller's own object; a looping or paused run
        // keeps the state it was given.
        EXPECT_EQ(p.play_state, c.stoppedAt >= 0 ? 0 : c.playback.play_state);
        // Reaching an end ends the pictures.
        EXPECT_EQ(p.bmp_output, c.stoppedAt >= 0 ? 0 : c.playback.bmp_output);
    }
}

// During playback a frame without a set gives an empty tick and no picture, unlike setForFrame,
// which falls back to the frame before. Pictures are numbered by frame, not by set: after the gap,
// set 4 goes with picture 4, where before it set 3 went with picture 2.
TEST_F(ReplayFramesTest, PlaybackPassesOverAFrameThatDidNotRead) {
    cut_file_in_half(frame(3));
    ReplayFrames frames;
    ReplaySeries s{0, 0, 1, 5};
    ASSERT_TRUE(frames.load(prefix_, 1, s));
    ReplayPlayback p{1, 0, 1};
    const Run r = run(s, p, frames, 10);
    EXPECT_EQ(r.shown, (std::vector<int>{1, 2, 3, 0, 4, 5, 0}));
    EXPECT_EQ(r.pictures, (std::vector<int>{0, 1, 2, -1, 4, 5, -1}));
}

// The extension and the last two number parts, garment and frame, are taken off: a_b_2_0 gives
// a_b. One number alone is part of the name, so coat_7 stays whole. A dot in a folder name is not
// an extension, and the name itself may end up empty.
TEST(ReplaySeriesRules, ChosenFrameFileNamesItsSeries) {
    struct Case {
        const char* path;
        const char* prefix;
    } const cases[] = {
        {"/w/3维/run_1_12.3d", "/w/3维/run"},
        {"/w/3维/a_b_2_0.3d", "/w/3维/a_b"},
        {"/w/3维/coat.3d", "/w/3维/coat"},
        {"/w/3维/coat_7.3d", "/w/3维/coat_7"},
        {"/w/x.y/_1_2", "/w/x.y/"},
        {"/w/x.y/run", "/w/x.y/run"},
    };
    for (const Case& c : cases) EXPECT_EQ(frame_prefix_of(c.path), c.prefix) << c.path;
}

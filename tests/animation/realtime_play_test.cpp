// The real-time run without a window: its clock and wrap against a hand-driven clock, the sound
// and narration keys it starts, the scene it poses, and the walking step of the viewer with the
// roaming areas.
#include "animation/realtime_play.h"

#include "animation/keyframe_editing.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "animation_fixture.h"
#include "platform/sound.h"
#include "render/view_camera.h"
#include "scene/areas.h"
#include "support/test_files.h"

#include <cstdlib>

namespace {

// A narration output that keeps nothing: only the list's own bookkeeping is looked at.
class SilentOutput : public SpeechOutput {
public:
    void begin(const std::string&, int) override {}
    void write(const int16_t*, size_t) override {}
    void finish(const std::function<bool()>&) override {}
    void setPaused(bool) override {}
    void purge() override {}
};

class RealtimeRun : public AnimationScene {
protected:
    void SetUp() override {
        AnimationScene::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        g_sound_keyframes.clear();
        g_background_sound_on = 1;
        g_animation_length = kMinimumRunLength;
    }
    void TearDown() override {
        g_sound_keyframes.clear();
        if (g_sound_device) g_sound_device->setRecording(false);
        AnimationScene::TearDown();
    }
    // One pass at clock `ms`.
    void pass(uint32_t ms, bool recording = false) {
        clock = ms * 0.001;
        realtime_play_step(ms, start, recording, g_sound_keyframes, narration);
    }

    CNarrationKeyframeList narration{std::make_shared<SilentOutput>()};
    ScopedScriptedUi ui;
    double start = 0.0;
    double clock = 0.0;
};

TEST_F(RealtimeRun, RunLengthIsTheAnimationButAtLeastThirtySeconds) {
    set_run_length();
    EXPECT_EQ(g_animation_length, 30.0);  // no key at all
    keyed_box({0.0, 12.0}, {xyz(0, 0, 0), xyz(12, 0, 0)}, {0, 0});
    set_run_length();
    EXPECT_EQ(g_animation_length, 30.0);
    keyed_box({0.0, 45.0}, {xyz(0, 0, 0), xyz(45, 0, 0)}, {0, 0});
    set_run_length();
    EXPECT_EQ(g_animation_length, 45.0);
}

TEST_F(RealtimeRun, TimeFollowsTheClockAndWrapsAfterTheRunLength) {
    // A 12 s animation runs 30 s before it wraps.
    SceneObject* box = keyed_box({0.0, 12.0}, {xyz(0, 0, 0), xyz(12, 0, 0)}, {0, 0});
    set_run_length();
    start = 1.0;
    struct Step {
        uint32_t ms;
        double time;   // g_animation_time after the pass
        double start;  // the run's start after the pass
    } steps[] = {
        {1000, 0.0, 1.0}, {7000, 6.0, 1.0}, {13000, 12.0, 1.0}, {25000, 24.0, 1.0},
        {31000, 30.0, 1.0},  // the length itself does not wrap yet
        {31500, 0.0, 31.5},  // past it: back to 0 from now
        {34500, 3.0, 31.5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        pass(s.ms);
        EXPECT_DOUBLE_EQ(g_animation_time, s.time);
        EXPECT_DOUBLE_EQ(start, s.start);
    }
    // The scene is posed at the run's time: 3 s of the box's 12 s move.
    EXPECT_NEAR(box->centre.x, 3.0, 1e-9);
}

TEST_F(RealtimeRun, RecordingLeavesTheTimeAloneAndStillPoses) {
    SceneObject* box = keyed_box({0.0, 10.0}, {xyz(0, 0, 0), xyz(10, 0, 0)}, {0, 0});
    g_animation_time = 4.0;
    start = 0.0;
    pass(9000, true);
    EXPECT_EQ(g_animation_time, 4.0);
    EXPECT_EQ(start, 0.0);
    EXPECT_NEAR(box->centre.x, 4.0, 1e-9);
}

TEST_F(RealtimeRun, SoundAndNarrationKeysFireOnceWhenPlayCrossesTheirTime) {
    const auto dir = fresh_test_folder("realtime");
    write_wav(dir / "bell.wav");
    g_sound_keyframes.add(2.0, 0, 5.0, 10.0, (dir / "bell.wav").string().c_str());
    narration.add(3.0, 0, 0, 100, "你好", "");
    ASSERT_NE(g_sound_device, nullptr);
    ASSERT_EQ(g_sound_keyframes.keys()[0].loaded, 1);
    g_sound_device->clearEvents();
    g_sound_device->setRecording(true, &clock);

    start = 0.0;
    int spokenPasses = 0, firstSpoken = -1;
    for (uint32_t ms = 0; ms <= 3500; ms += 100) {
        pass(ms);
        if (narration.keys()[0].spoken) {
            ++spokenPasses;
            if (firstSpoken < 0) firstSpoken = static_cast<int>(ms);
        }
    }
    int starts = 0;
    double startedAt = -1;
    for (const SoundEvent& e : g_sound_device->events()) {
        if (e.kind == SoundEvent::Kind::Start && e.buffer == g_sound_keyframes.buffer(0)) {
            ++starts;
            startedAt = e.time;
        }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(startedAt, 2.1, 1e-9);  // the first pass inside the key's window
    EXPECT_EQ(firstSpoken, 3100);
    EXPECT_EQ(spokenPasses, 5);  // marked once and kept: 3.1 .. 3.5 s speak nothing again

    stop_realtime_sounds(g_sound_keyframes, narration);
    EXPECT_FALSE(g_sound_keyframes.buffer(0)->isPlaying());
}

// ---- Walking ---------------------------------------------------------------------------------

class WalkStep : public ::testing::Test {
protected:
    void SetUp() override {
        // At the origin, the eye 10 behind the pivot, looking towards -z.
        camera = Camera{};
        camera.orientation = Quaternion{0, 0, 0, 1};
        camera.local_eye[2] = 10.0f;
        camera.local_up[1] = 1.0f;
        update_camera(camera);
        savedAngle = g_view_angle;
        savedLookAt = g_look_at_length;
        g_look_at_length = 10.0f;
    }
    void TearDown() override {
        free_camera_keyframes(camera);
        g_view_angle = savedAngle;
        g_look_at_length = savedLookAt;
    }
    int step(int key, bool check = true, double speed = 1.0) {
        WalkInput in;
        in.key = key;
        return walk_camera_step(camera, in, move, speed, check, areas);
    }
    int drag(int dx, int dy, bool check = true) {
        WalkInput in;
        in.dragging = true;
        in.drag_dx = dx;
        in.drag_dy = dy;
        return walk_camera_step(camera, in, move, 1.0, check, areas);
    }
    static AreaPolygon square(double half) {
        AreaPolygon a{};
        const Point2 corners[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        for (const Point2& c : corners) a.vertices[a.count++] = c;
        return a;
    }

    Camera camera{};
    double move[3] = {0, 0, 0};
    CAreaSet areas;
    float savedAngle = 0, savedLookAt = 0;
};

TEST_F(WalkStep, KeysMoveAndTurnTheViewerByTheirTable) {
    struct Case {
        int key;
        double pivot[3];  // after one step from the start, speed 0.5
        double turn;      // y increment left in the camera
        float eyeY, targetY;
    };
    const float climb = static_cast<float>(std::sin(0.01745331111111111) * 10.0);
    const Case cases[] = {
        {'W', {0, 0, -10}, 0, 0, 0},
        {'S', {0, 0, 10}, 0, 0, 0},
        {'A', {-2.5, 0, 0}, 0, 0, 0},
        {'D', {2.5, 0, 0}, 0, 0, 0},
        {'E', {0, 0, 0}, 0, 2.5f, 2.5f},
        {'Q', {0, 0, 0}, 0, -2.5f, -2.5f},
        {kWalkKeyLeft, {0, 0, 0}, -0.5, 0, 0},
        {kWalkKeyRight, {0, 0, 0}, 0.5, 0, 0},
        {kWalkKeyUp, {0, 0, 0}, 0, climb, 0},
        {kWalkKeyDown, {0, 0, 0}, 0, -climb, 0},
        {'X', {0, 0, 0}, 0, 0, 0},
        {kWalkKeyNone, {0, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetUp();
        move[0] = move[1] = move[2] = 0;
        EXPECT_EQ(step(c.key, false, 0.5), 0);  // no cursor without the check
        EXPECT_NEAR(camera.pivot.x, c.pivot[0], 1e-9);
        EXPECT_NEAR(camera.pivot.y, c.pivot[1], 1e-9);
        EXPECT_NEAR(camera.pivot.z, c.pivot[2], 1e-9);
        EXPECT_DOUBLE_EQ(camera.angles[1], c.turn);
        EXPECT_FLOAT_EQ(camera.local_eye[1], c.eyeY);
        EXPECT_FLOAT_EQ(camera.local_target[1], c.targetY);
    }
}

TEST_F(WalkStep, TiltKeysKeepTheStepThePreviousOneLeft) {
    step('W', false);
    step(kWalkKeyUp, false);  // goes on walking forward
    EXPECT_NEAR(camera.pivot.z, -40.0, 1e-9);
    step(kWalkKeyLeft, false);
    const double before = y_angle(camera.orientation);
    step(kWalkKeyDown, false);  // and on turning
    EXPECT_NEAR(y_angle(camera.orientation) - before, -1.0, 1e-6);
}

TEST_F(WalkStep, DragSteersForwardAboveThePressPointAndTurnsSideways) {
    drag(0, -30, false);
    EXPECT_NEAR(camera.pivot.z, -30.0, 1e-9);
    drag(200, 0, false);
    EXPECT_NEAR(y_angle(camera.orientation), 2.0, 1e-6);
}

TEST_F(WalkStep, ViewAngleKeysStopAtTheirLimits) {
    struct Case {
        float from;
        int key;
        float to;
    } cases[] = {{60, 'M', 61}, {119.5f, 'M', 120}, {120, 'M', 120}, {60, 'N', 59}, {5.5f, 'N', 5}, {5, 'N', 5}};
    for (const Case& c : cases) {
        g_view_angle = c.from;
        step(c.key, false);
        EXPECT_FLOAT_EQ(g_view_angle, c.to) << c.from << " " << static_cast<char>(c.key);
    }
}

TEST_F(WalkStep, WithoutAreasEveryStepIsAllowed) {
    for (int i = 0; i < 20; ++i) EXPECT_EQ(step('W'), kWalkAllowedCursor);
    EXPECT_NEAR(camera.pivot.z, -400.0, 1e-9);
}

TEST_F(WalkStep, TheViewerStaysInsideTheRoamingArea) {
    areas.addArea(square(100));
    // The eye stands 10 behind the pivot; W walks 20 a step towards -z.
    bool refused = false;
    for (int i = 0; i < 20; ++i) {
        const double z = camera.pivot.z;
        const int cursor = step('W');
        if (cursor == kWalkRefusedCursor) {
            EXPECT_EQ(camera.pivot.z, z);  // the refused step is undone
            refused = true;
        }
        EXPECT_GE(camera.eye[2], -100.0f);
    }
    EXPECT_TRUE(refused);
    // Walking back in is allowed again.
    EXPECT_EQ(step('S'), kWalkAllowedCursor);
}

TEST_F(WalkStep, ARefusedStepUndoesItsTurn) {
    areas.addArea(square(100));
    while (step('W') == kWalkAllowedCursor) {
    }
    const double heading = y_angle(camera.orientation);
    const double z = camera.pivot.z;
    EXPECT_EQ(drag(300, -40), kWalkRefusedCursor);
    EXPECT_NEAR(y_angle(camera.orientation), heading, 1e-6);
    EXPECT_EQ(camera.pivot.z, z);
}

TEST_F(WalkStep, FurtherAreasAreHolesInTheFirst) {
    areas.addArea(square(1000));
    AreaPolygon hole = square(50);
    for (int i = 0; i < hole.count; ++i) hole.vertices[i].y -= 200;  // a hole ahead, around z = -200
    areas.addArea(hole);
    int allowed = 0;
    while (step('W') == kWalkAllowedCursor) ++allowed;
    EXPECT_LT(camera.eye[2], -100.0f);
    EXPECT_GT(camera.eye[2], -150.0f);
    EXPECT_GT(allowed, 0);
}

TEST_F(WalkStep, EyeLevelPutsTheViewerAtTheOldEyeLookingTheSameWay) {
    // Looking from (0, 0, 10) towards the origin, then walking off to the side and turning.
    camera.angles[1] = 90;
    update_camera(camera);
    const float eye[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
    const double heading = free_rotate_heading(camera);
    put_camera_at_eye_level(camera);
    EXPECT_EQ(g_look_at_length, 10.0f);
    EXPECT_NEAR(camera.pivot.x, eye[0], 1e-6);
    EXPECT_NEAR(camera.pivot.z, eye[2], 1e-6);
    EXPECT_NEAR(y_angle(camera.orientation), heading, 1e-4);
    EXPECT_EQ(camera.local_eye[2], 10.0f);
    EXPECT_EQ(camera.local_eye[1], 0.0f);
}

}  // namespace

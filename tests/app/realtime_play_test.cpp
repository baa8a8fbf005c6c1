// Real-time play in the program's window: the roam command starts the run, the timer plays the
// keyed scene while keys walk the viewer, and the command again, or a mode command, ends it.
#include "file_command_fixture.h"

#include <wx/event.h>

#include "animation/keyframes.h"
#include "render/picking.h"
#include "scene/areas.h"
#include "records/object_keyframe.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"

namespace {

class RealtimePlayTest : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        g_roaming_areas.clear();
        g_realtime_running = 0;
        g_last_key = -1;
        savedCamera = perspective_view()->GetCamera();
        savedLookAt = g_look_at_length;
        savedCheck = g_roam_collision_check;
        savedSpeed = g_transform_speed;
    }
    // The run leaves the camera where it walked and every mode off: the tests after these
    // find the view as it was.
    void TearDown() override {
        g_realtime_running = 0;
        pump_events(4);
        g_roaming_areas.clear();
        g_last_key = -1;
        CVelmor3DView* view = perspective_view();
        view->GetCamera() = savedCamera;
        view->m_moveCentreMode = view->m_moveSelectedMode = view->m_rotateSelectedMode = 0;
        view->m_scaleSelectedMode = view->m_lookAtMode = view->m_moveViewMode = view->m_zoomViewMode = 0;
        view->m_slideViewMode = 0;
        view->m_rotateViewMode = 1;
        g_look_at_length = savedLookAt;
        g_roam_collision_check = savedCheck;
        g_transform_speed = savedSpeed;
        FileCommandTest::TearDown();
    }

    // A box keyed to move 100 units along x over its first second.
    SceneObject* keyed_box() {
        SceneObject* box = add_box_object("mover", {0, 0, -500, 0, 0}, {20, 20, 20, 0, 0}, {0.2, 0.85, 0.25, 0, 0});
        EXPECT_NE(box, nullptr);
        if (!box) return nullptr;
        insert_object_keyframe(0.0, box, 0);
        insert_object_keyframe(1.0, box, 0);
        box->keyframes->next->position.x -= 100.0;
        return box;
    }

    // Events are handled until `done` holds (a bounded number of rounds); false if it never did.
    static bool pump_until(const std::function<bool()>& done, int rounds = 400) {
        for (int i = 0; i < rounds && !done(); ++i) pump_events(1);
        return done();
    }

    static bool roam_checked() {
        wxUpdateUIEvent update(wx_id(kCmdRoam));
        update.SetEventObject(g_main_frame);
        g_main_frame->GetEventHandler()->ProcessEvent(update);
        return update.GetChecked();
    }

    Camera savedCamera{};
    float savedLookAt = 0;
    int savedCheck = 1;
    double savedSpeed = 0;

    void key(wxEventType type, int code) {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetEventObject(perspective_view());
        perspective_view()->GetEventHandler()->ProcessEvent(event);
    }
};

TEST_F(RealtimePlayTest, RoamPlaysTheSceneUntilChosenAgain) {
    SceneObject* box = keyed_box();
    ASSERT_NE(box, nullptr);
    const double startX = box->centre.x;
    CVelmor3DView* view = perspective_view();
    const long framesBefore = view->FrameCount();

    ASSERT_TRUE(send_command(kCmdRoam));
    EXPECT_EQ(g_realtime_running, 1);
    EXPECT_EQ(g_status_prompt, "按住上下左右键进行漫游");
    EXPECT_TRUE(roam_checked());
    EXPECT_TRUE(pump_until([&] { return g_animation_time > 0.3 && box->centre.x > startX + 20; }));
    EXPECT_EQ(g_realtime_active, 1);
    EXPECT_GT(view->FrameCount(), framesBefore + 1);

    ASSERT_TRUE(send_command(kCmdRoam));
    EXPECT_EQ(g_realtime_running, 0);
    EXPECT_TRUE(pump_until([&] { return !view->RealTimeTimerRunning(); }));
    EXPECT_EQ(g_realtime_active, 0);
    EXPECT_FALSE(roam_checked());
    // Nothing plays any more.
    const double stoppedAt = g_animation_time;
    pump_events(10);
    EXPECT_EQ(g_animation_time, stoppedAt);
}

TEST_F(RealtimePlayTest, AModeCommandEndsTheRun) {
    ASSERT_TRUE(send_command(kCmdRoam));
    CVelmor3DView* view = perspective_view();
    EXPECT_TRUE(pump_until([&] { return g_realtime_active == 1; }));
    ASSERT_TRUE(send_command(kCmdViewMove));
    EXPECT_TRUE(pump_until([&] { return !view->RealTimeTimerRunning(); }));
    EXPECT_EQ(g_realtime_running, 0);
    EXPECT_EQ(g_realtime_active, 0);
}

TEST_F(RealtimePlayTest, HoldingWWalksForwardInsideTheRoamingArea) {
    // A square of 200 around the eye; each pass of W walks 20.
    CVelmor3DView* view = perspective_view();
    const Camera& camera = view->GetCamera();
    AreaPolygon area{};
    const double cx = camera.eye[0], cz = camera.eye[2];
    const Point2 corners[4] = {{cx - 100, cz - 100}, {cx + 100, cz - 100}, {cx + 100, cz + 100}, {cx - 100, cz + 100}};
    for (const Point2& c : corners) area.vertices[area.count++] = c;
    g_roaming_areas.addArea(area);
    g_roam_collision_check = 1;
    g_transform_speed = 1.0;

    ASSERT_TRUE(send_command(kCmdRoam));
    const double z0 = camera.pivot.z;
    key(wxEVT_KEY_DOWN, 'W');
    EXPECT_TRUE(pump_until([&] { return camera.pivot.z < z0 - 20; }));
    // Held on, the walk ends at the border and stays there.
    EXPECT_TRUE(pump_until([&] { return view->m_cursorId == 234; }, 2000));
    pump_events(10);
    EXPECT_TRUE(g_roaming_areas.isWalkable(Point5{camera.eye[0], camera.eye[1], camera.eye[2], 0, 0}));
    key(wxEVT_KEY_UP, 'W');
    ASSERT_TRUE(send_command(kCmdRoam));
    EXPECT_TRUE(pump_until([&] { return !view->RealTimeTimerRunning(); }));
}

TEST_F(RealtimePlayTest, EyeLevelRoamStartsTheRunAtTheEye) {
    CVelmor3DView* view = perspective_view();
    const Camera& camera = view->GetCamera();
    const float eye[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
    ASSERT_TRUE(send_command(kCmdFreeRoam));
    EXPECT_EQ(g_realtime_running, 1);
    EXPECT_NEAR(camera.pivot.x, eye[0], 1e-3);
    EXPECT_NEAR(camera.pivot.y, eye[1], 1e-3);
    EXPECT_NEAR(camera.pivot.z, eye[2], 1e-3);
    EXPECT_EQ(g_look_at_length, 10.0f);
    EXPECT_TRUE(pump_until([&] { return g_realtime_active == 1; }));
    ASSERT_TRUE(send_command(kCmdRoam));
    EXPECT_TRUE(pump_until([&] { return !view->RealTimeTimerRunning(); }));
}

}  // namespace

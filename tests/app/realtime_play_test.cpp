// Real-time play in the program's window: the roam command starts the run, the timer plays the
// keyed scene while keys walk the viewer, and the command again, or a mode command, ends it.
#include "file_command_fixture.h"

#include <wx/event.h>
#include <wx/uiaction.h>

#include "animation/keyframes.h"
#include "render/picking.h"
#include "scene/areas.h"
#include "records/object_keyframe.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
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

namespace {

// A user's click, through the display, in the middle of the perspective view.
void click_view_middle(CVelmor3DView* view) {
    display_click(view, wxPoint(view->GetClientSize().x / 2, view->GetClientSize().y / 2));
}

class PickAfterRoamTest : public RealtimePlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(PickAfterRoamTest, ClicksPickAgainOnceTheSelectModeIsChosen) {
    CVelmor3DView* view = perspective_view();
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    g_main_frame->Raise();
    pump_events(6);
    ASSERT_NE(add_box_object("box", {0, 0, 0, 0, 0}, {150, 150, 150, 0, 0}, {0.2, 0.8, 0.2, 0, 0}), nullptr);
    reset_view_camera(view->GetCamera(), ViewKind::Perspective, 2000.0f);
    g_main_frame->GetLayoutWindow(kLayoutSceneTree)->SetFocus();
    pump_events(4);
    send_command(kCmdSelectObject);
    click_view_middle(view);
    ASSERT_NE(g_object_selection, nullptr);
    send_command(kCmdDeselect);

    // A run with a walk key pressed and let go, ended by the command again.
    ASSERT_TRUE(send_command(GetParam()));
    EXPECT_TRUE(pump_until([&] { return g_realtime_active == 1; }));
    click_view_middle(view);
    wxUIActionSimulator hand;
    const wxPoint middle = view->ClientToScreen(wxPoint(view->GetClientSize().x / 2, view->GetClientSize().y / 2));
    hand.MouseDown();
    for (int i = 1; i <= 5; ++i) {
        hand.MouseMove(middle + wxPoint(0, -4 * i));
        pump_events(2);
    }
    hand.MouseUp();
    pump_events(4);
    hand.KeyDown('W');
    pump_events(6);
    hand.KeyUp('W');
    pump_events(6);
    ASSERT_TRUE(send_command(kCmdRoam));
    EXPECT_TRUE(pump_until([&] { return !view->RealTimeTimerRunning(); }));
    // The run took the pick mode, as every mode command does.
    EXPECT_EQ(g_mouse_mode, 0);
    click_view_middle(view);
    EXPECT_EQ(g_object_selection, nullptr);

    reset_view_camera(view->GetCamera(), ViewKind::Perspective, 2000.0f);
    send_command(kCmdSelectObject);
    EXPECT_EQ(g_mouse_mode, 23);
    click_view_middle(view);
    EXPECT_NE(g_object_selection, nullptr);
    send_command(kCmdDeselect);
    send_command(kCmdViewRotate);
}

INSTANTIATE_TEST_SUITE_P(RoamCommands, PickAfterRoamTest, ::testing::Values(kCmdRoam, kCmdFreeRoam));

}  // namespace

namespace {

// The shipped sample scene walked as a newcomer walks it: eye-level roaming starts inside the
// room and shows it, W walks the room in a few seconds, a long drag keeps the viewer inside, and
// while nothing moves the run draws nothing.
TEST_F(RealtimePlayTest, TheSampleSceneIsWalkedFromInsideItsRoom) {
    const std::filesystem::path sample =
        std::filesystem::path(ZELVIK_FIXTURES).parent_path().parent_path() / "data" / "场景" / "示例场景.scn";
    answer_file(sample);
    ASSERT_TRUE(send_command(kCmdOpenScene));
    CVelmor3DView* view = perspective_view();
    const Camera& camera = view->GetCamera();
    auto eye_inside = [&] {
        return g_roaming_areas.isWalkable(Point5{camera.eye[0], camera.eye[1], camera.eye[2], 0, 0});
    };
    EXPECT_TRUE(eye_inside());
    EXPECT_GT(camera.eye[1], 120.0f);
    EXPECT_LT(camera.eye[1], 200.0f);

    ASSERT_TRUE(send_command(kCmdFreeRoam));
    ASSERT_TRUE(pump_until([&] { return g_realtime_active == 1; }));
    EXPECT_TRUE(eye_inside());
    EXPECT_FLOAT_EQ(camera.eye[1], camera.target[1]);
    // The lower half of the frame is the room (floor, walls, table), not the background.
    const auto frame = perspective_view_frame();
    ASSERT_TRUE(frame.has_value());
    const float* sky = view->Background();
    const size_t half = frame->size() / 2 / 3;
    size_t background = 0;
    for (size_t i = 0; i < half; ++i) {
        const unsigned char* p = &(*frame)[i * 3];
        background += std::abs(p[0] - sky[0] * 255) < 8 && std::abs(p[1] - sky[1] * 255) < 8 &&
                      std::abs(p[2] - sky[2] * 255) < 8;
    }
    EXPECT_LT(background, half / 10);

    // Nothing moves: the run waits and draws nothing.
    pump_events(4);
    long frames = view->FrameCount();
    pump_events(20);
    EXPECT_EQ(view->FrameCount(), frames);

    // W walks 20 x speed a pass: 300 further into the room within 3 s of passes at 60 a second.
    const double z0 = camera.pivot.z;
    frames = view->FrameCount();
    key(wxEVT_KEY_DOWN, 'W');
    EXPECT_TRUE(pump_until([&] { return camera.pivot.z <= z0 - 300; }, 2000));
    key(wxEVT_KEY_UP, 'W');
    const long passes = view->FrameCount() - frames;
    EXPECT_LE(passes, 180);
    EXPECT_NEAR((z0 - camera.pivot.z) / passes, 20 * g_transform_speed, 20 * g_transform_speed);

    // A drag 200 pixels down and to the side, held: the viewer walks backwards turning until the
    // border stops it, inside, more than the near distance from the walls.
    const wxPoint press(300, 300);
    view_mouse(view, wxEVT_LEFT_DOWN, press);
    view_mouse(view, wxEVT_MOTION, press + wxPoint(150, 200));
    const float backFrom = camera.eye[2];
    pump_events(200);
    EXPECT_GT(camera.eye[2], backFrom + 200);
    view_mouse(view, wxEVT_LEFT_UP, press + wxPoint(150, 200));
    EXPECT_TRUE(eye_inside());
    EXPECT_LT(std::max(std::abs(camera.eye[0]), std::abs(camera.eye[2])), 500.0f - 5.0f - 20.0f);

    ASSERT_TRUE(send_command(kCmdRoam));
    EXPECT_TRUE(pump_until([&] { return !view->RealTimeTimerRunning(); }));
}

}  // namespace

// The 3D view's mouse, wheel and keys and its menu commands, driven by synthesized events: the
// drag arithmetic of every view and selection mode at its speed and axis switches, the zoom and
// wheel limits, the speed keys, the display switches' rules and the selection modes' conditions.
#include "views/velmor_3d_view.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cmath>
#include <fstream>

#include "widgets/menu_commands.h"
#include "platform/profile.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "scene/areas.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/scene_builders.h"
#include "tests/views/view_frames.h"

namespace {

// Puts a real 3D view of 200 x 200 pixels in a frame and feeds mouse, key and menu events straight
// to its handlers, then compares the camera, the selection, the walls and the prompts with worked
// values. Speed, mouse mode, selection and last key are globals that outlive a view, so the
// fixture resets several of them and the tests set what else they depend on. Where a drag moves
// something, the expected shift comes from the view's own CameraToWorld, so it does not depend on
// where the camera stands.
class ViewInteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Written before the view is made, because a view reads its settings in its constructor.
        // The temporary stream closes at the end of the statement, so the text is on disk by then.
        std::ofstream(settings_file_path()) << "[OPTION]\nTRANSFM_SPEED=1\n";
        frame_ = new wxFrame(nullptr, wxID_ANY, "interaction");
        view_ = new CVelmor3DView(frame_);
        show_filling(frame_, view_, wxSize(200, 200));
        pump();
        g_drop_onto_scene = 0;
        g_mouse_mode = 0;
    }
    void TearDown() override {
        clear_object_selection();
        // Destroy() puts off deleting a top-level window, so events are pumped before the object
        // table is freed.
        frame_->Destroy();
        pump();
        free_object_table();
        g_drop_onto_scene = 1;
        g_rotate_world_axes = 1;
        g_last_key = -1;
        g_mouse_mode = 0;
    }

    // Handled synchronously, without moving the real pointer. A wheel delta of 120 makes a
    // rotation of 120 one notch. No pressed button is set on motion events, so a drag relies on
    // the view remembering the press.
    void mouse(wxEventType type, int x, int y, int wheel = 0) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(view_);
        event.m_wheelRotation = wheel;
        event.m_wheelDelta = 120;
        view_->GetEventHandler()->ProcessEvent(event);
    }
    // A left drag from (x, y) by (dx, dy) pixels in `steps` equal moves.
    void drag(int x, int y, int dx, int dy, int steps = 1) {
        mouse(wxEVT_MOTION, x, y);
        mouse(wxEVT_LEFT_DOWN, x, y);
        // Each position is worked out from the start, multiplying before dividing, so rounding
        // does not add up and the last move lands exactly on the end point. The release there adds
        // no further movement.
        for (int i = 1; i <= steps; ++i) mouse(wxEVT_MOTION, x + dx * i / steps, y + dy * i / steps);
        mouse(wxEVT_LEFT_UP, x + dx, y + dy);
    }
    void key(wxEventType type, int code) {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetEventObject(view_);
        view_->GetEventHandler()->ProcessEvent(event);
    }
    void command(int id) {
        wxCommandEvent event(wxEVT_MENU, wx_id(id));
        event.SetEventObject(view_);
        view_->GetEventHandler()->ProcessEvent(event);
    }
    // The eye's direction around the pivot in degrees, from +z towards +x. It lies between -180
    // and 180, so a difference of two headings may need unwrapping.
    double heading() {
        const Camera& c = view_->GetCamera();
        return std::atan2(c.eye[0] - c.pivot.x, c.eye[2] - c.pivot.z) * 180 / M_PI;
    }

    wxFrame* frame_ = nullptr;
    CVelmor3DView* view_ = nullptr;
};

TEST_F(ViewInteractionTest, RotateViewTurnsByTheDragAndRaisesTheEyeByTheVerticalDrag) {
    g_transform_speed = 0.1;
    const double before = heading();
    drag(100, 100, 50, 0, 10);
    double turned = heading() - before;
    // A turn across the 180 degree seam shows up as nearly a full circle: from 178 to -177 reads
    // as -355, and adding 360 gives the true 5.
    if (turned > 180) turned -= 360;
    if (turned < -180) turned += 360;
    // Ten moves of 5 pixels at speed 0.1 turn 0.5 degrees each, 5 in all. The direction is left
    // open.
    EXPECT_NEAR(std::fabs(turned), 5.0, 1e-3);

    const float eyeY = view_->GetCamera().local_eye[1];
    drag(100, 100, 0, -10);  // upwards: dy = +10 x 0.1
    // 10 pixels x 0.1 is 1, times the sine of about one degree (0.01745) times the look-at length
    // of 2000: the eye drops by about 34.9 units.
    EXPECT_NEAR(view_->GetCamera().local_eye[1], eyeY - 10 * 0.1 * std::sin(0.01745331111111111) * 2000, 1e-3);
}

TEST_F(ViewInteractionTest, ZoomAndWheelKeepTheLookAtLengthAtLeastFive) {
    view_->SetViewZoomMode();
    EXPECT_EQ(g_status_prompt, "压下鼠标左键进行放大.");
    EXPECT_EQ(view_->m_cursorId, 217);
    g_transform_speed = 1;
    // At speed 1 a pixel is a unit of length: 2000 + 3000 = 5000. The next drag would give 5000 -
    // 6000 = -1000, which is raised to 5.
    drag(100, 100, 0, 3000);  // dy = -3000: the length grows
    EXPECT_FLOAT_EQ(g_look_at_length, 5000);
    drag(100, 100, 0, -6000);
    EXPECT_FLOAT_EQ(g_look_at_length, 5);
    EXPECT_FLOAT_EQ(view_->GetCamera().local_eye[2], 5);

    // The wheel writes the value before the raise to 5.
    g_look_at_length = 100;
    // One notch back at speed 1 takes off 120: 100 - 120 = -20 goes to the settings file, then the
    // length in use becomes 5. The notch forward starts from that 5 and gives 125.
    mouse(wxEVT_MOUSEWHEEL, 100, 100, -120);
    EXPECT_FLOAT_EQ(g_look_at_length, 5);
    EXPECT_EQ(read_profile_string(settings_file_path(), "OPTION", "LOOK_AT_LENGTH", ""), "-20.000000");
    mouse(wxEVT_MOUSEWHEEL, 100, 100, 120);
    EXPECT_FLOAT_EQ(g_look_at_length, 125);
}

TEST_F(ViewInteractionTest, MoveSelectedFollowsTheSwitchesAndTheViewAxes) {
    SceneObject* box = add_box_object("box", {0, 0, 0, 0, 0}, {50, 50, 50, 0, 0}, {1, 0, 0, 0, 0});
    // Selected objects are numbered from 1, so this is the box just added; selected walls are
    // numbered from 0.
    ASSERT_TRUE(append_selected_object(1));
    ASSERT_TRUE(view_->SetMoveSelectedMode());
    EXPECT_EQ(view_->m_cursorId, 227);
    g_transform_speed = 1;
    g_rotate_world_axes = 0;
    // Default switches (x on, y off, z on): a vertical drag moves along the view's depth only.
    drag(100, 100, 0, -40);
    EXPECT_NEAR(box->centre.y, 0, 1e-9);
    double w[3];
    const double v[3] = {0, 0, -40};
    view_->CameraToWorld(v, w);
    EXPECT_NEAR(box->centre.x, w[0], 1e-6);
    // The scene's z runs opposite to the z that CameraToWorld returns, hence the minus sign here
    // and in the wall test.
    EXPECT_NEAR(box->centre.z, -w[2], 1e-6);

    // Holding T moves the selection in a mode without a drag rule of its own (a pick mode).
    command(kCmdSelectObject);
    ASSERT_TRUE(append_selected_object(1));
    const double x = box->centre.x;
    key(wxEVT_KEY_DOWN, 'T');
    EXPECT_EQ(g_last_key, 84);
    drag(100, 100, 30, 0);
    key(wxEVT_KEY_UP, 'T');
    EXPECT_NE(box->centre.x, x);
    // -1 stands for no key held, so releasing T ends the temporary move.
    EXPECT_EQ(g_last_key, -1);
    // The arrow keys are a one-step drag of the speed.
    ASSERT_TRUE(view_->SetMoveSelectedMode());
    const double x2 = box->centre.x;
    key(wxEVT_KEY_DOWN, WXK_RIGHT);
    key(wxEVT_KEY_UP, WXK_RIGHT);
    double w2[3];
    const double right[3] = {1, 0, 0};
    view_->CameraToWorld(right, w2);
    EXPECT_NEAR(box->centre.x - x2, w2[0], 1e-6);
}

TEST_F(ViewInteractionTest, SelectedWallsMoveAndTurnWithTheDrag) {
    CWall wall;
    wall.appendPoint({-100, 0});
    wall.appendPoint({100, 0});
    g_walls.addWall(wall);
    g_walls.rebuildAll();
    // The selection is filled in by hand, so its centre has to be set as well: the rotation
    // further down turns about it.
    g_walls.selectedWalls = {0};
    g_walls.selectionCentre = g_walls.walls[0].object.centre;
    ASSERT_TRUE(view_->SetMoveSelectedMode());
    g_transform_speed = 1;
    const Point5 start = g_walls.walls[0].object.vertices[0];
    drag(100, 100, 20, 0);
    double w[3];
    const double v[3] = {20, 0, 0};
    view_->CameraToWorld(v, w);
    EXPECT_NEAR(g_walls.walls[0].object.vertices[0].x - start.x, w[0], 1e-6);
    EXPECT_NEAR(g_walls.walls[0].object.vertices[0].z - start.z, -w[2], 1e-6);

    // Rotate Selected turns the wall about the selection centre, by the drag about y.
    ASSERT_TRUE(view_->SetRotateSelectedMode());
    const Point5 c = g_walls.selectionCentre;
    const Point5 p = g_walls.walls[0].object.vertices[0];
    drag(100, 100, 90, 0);
    const Point5 q = g_walls.walls[0].object.vertices[0];
    // An unchanged distance from the centre in plan, an unchanged height and a shift of more than
    // one unit together show a turn about the vertical axis. The angle itself is not checked.
    EXPECT_NEAR(std::hypot(q.x - c.x, q.z - c.z), std::hypot(p.x - c.x, p.z - c.z), 1e-6);
    EXPECT_NEAR(q.y, p.y, 1e-6);
    EXPECT_GT(std::hypot(q.x - p.x, q.z - p.z), 1.0);
    // TearDown does not clear the walls, so each test that adds some does it itself.
    g_walls.clear();
}

TEST_F(ViewInteractionTest, AWallClickTogglesOnceHoweverOftenTheViewRedraws) {
    CWall wall;
    wall.appendPoint({-400, 0});
    wall.appendPoint({400, 0});
    g_walls.addWall(wall);
    g_walls.rebuildAll();
    view_->LookAtPoint({0, 150, 0, 0, 0});
    command(kCmdSelectWall);
    EXPECT_EQ(g_mouse_mode, 10);
    EXPECT_EQ(view_->m_cursorId, 2260);
    const wxSize size = view_->GetClientSize();
    mouse(wxEVT_LEFT_DOWN, size.x / 2, size.y / 2);
    mouse(wxEVT_LEFT_UP, size.x / 2, size.y / 2);
    EXPECT_EQ(g_walls.selectedWalls, (std::vector<int>{0}));
    // Drawing again without a new click must leave the selection alone. Only the second click,
    // below, takes the wall out.
    view_->RenderNow();
    view_->RenderNow();
    EXPECT_EQ(g_walls.selectedWalls, (std::vector<int>{0}));
    mouse(wxEVT_LEFT_DOWN, size.x / 2, size.y / 2);
    mouse(wxEVT_LEFT_UP, size.x / 2, size.y / 2);
    EXPECT_TRUE(g_walls.selectedWalls.empty());
    g_walls.clear();
}

TEST_F(ViewInteractionTest, ScaleAndRotateSelectedDrags) {
    SceneObject* box = add_box_object("box", {0, 0, 0, 0, 0}, {50, 50, 50, 0, 0}, {1, 0, 0, 0, 0});
    box->scale = {1, 1, 1, 0, 0};
    ASSERT_TRUE(append_selected_object(1));
    update_object_selection_centre();
    ASSERT_TRUE(view_->SetScaleSelectedMode());
    g_transform_speed = 1;
    drag(100, 100, 10, 0);  // d = 10: factor 1.1 on every axis
    EXPECT_NEAR(box->scale.x, 1.1, 1e-6);
    EXPECT_NEAR(box->scale.z, 1.1, 1e-6);
    drag(100, 100, -100, 0);  // d = -100: the factor 0.000001
    // Factors multiply: 1.1 x 0.000001 = 1.1e-6. Plain 1 + d / 100 would be 0 here, and a scale of
    // 0 could never be multiplied back to size.
    EXPECT_NEAR(box->scale.y, 1.1e-6, 1e-9);

    // Default rotate switches: only about y; a vertical drag turns nothing.
    ASSERT_TRUE(view_->SetRotateSelectedMode());
    const Quaternion start = box->orientation;
    drag(100, 100, 0, 30);
    EXPECT_NEAR(box->orientation.w, start.w, 1e-9);
    drag(100, 100, 30, 0);
    EXPECT_NEAR(box->orientation.x, 0, 1e-9);
    EXPECT_NEAR(box->orientation.z, 0, 1e-9);
    // 30 pixels at speed 1 are 30 degrees, and a quaternion holds the sine of half the angle: sin
    // 15 = 0.2588.
    EXPECT_NEAR(std::fabs(box->orientation.y), std::sin(15 * M_PI / 180), 1e-6);
}

TEST_F(ViewInteractionTest, SpeedKeysAndModesRefusedWithoutASelection) {
    g_transform_speed = 0.1;
    key(wxEVT_KEY_DOWN, '=');
    key(wxEVT_KEY_UP, '=');
    EXPECT_DOUBLE_EQ(g_transform_speed, 0.2);
    // Two presses without a release between them both count, as with a repeating key: 0.2 goes to
    // 0.1, then to 0.05.
    key(wxEVT_KEY_DOWN, '-');
    key(wxEVT_KEY_DOWN, '-');
    EXPECT_DOUBLE_EQ(g_transform_speed, 0.05);
    key(wxEVT_KEY_UP, '-');

    // Nothing selected: rotate and move the centre refuse and change nothing.
    view_->SetViewMoveMode();
    EXPECT_FALSE(view_->SetRotateSelectedMode());
    EXPECT_FALSE(view_->SetMoveCentreMode());
    // The refused modes leave the earlier one, moving the view, switched on.
    EXPECT_EQ(view_->m_moveViewMode, 1);
    // Look at the Selected without a selection is free rotation.
    view_->OnLookAtSelected();
    EXPECT_EQ(view_->m_rotateViewMode, 1);
    EXPECT_EQ(view_->m_lookAtMode, 0);
}

TEST_F(ViewInteractionTest, ShadingSwitchesKeepOneOnAndExtraDrawingIsShared) {
    // The flags are set directly, so that wireframe is the one shading left on. Its command then
    // cannot switch it off, and switching off smooth shading when that stands alone falls back to
    // wireframe.
    view_->m_wireframe = 1, view_->m_flatShading = 0, view_->m_smoothShading = 0, view_->m_showTextures = 0;
    command(kCmdDisplayWireframe);
    EXPECT_EQ(view_->m_wireframe, 1);
    EXPECT_EQ(g_status_prompt, " 线框显示模式");
    view_->m_wireframe = 0, view_->m_smoothShading = 1;
    command(kCmdDisplaySmoothShading);
    EXPECT_EQ(view_->m_smoothShading, 0);
    EXPECT_EQ(view_->m_wireframe, 1);
    EXPECT_EQ(g_show_wireframe, 1);

    command(kCmdDisplayCollisions);
    // One field holds the choice: 1 for collisions, 2 for the waist, -1 for none. Another command
    // replaces the value, and the same command again clears it.
    EXPECT_EQ(view_->m_extraDrawing, 1);
    command(kCmdDisplayWaist);
    EXPECT_EQ(view_->m_extraDrawing, 2);
    EXPECT_EQ(g_status_prompt, " 显示角色模型腰部.");
    command(kCmdDisplayWaist);
    EXPECT_EQ(view_->m_extraDrawing, -1);

    const int32_t axes = g_show_axes;
    command(kCmdDisplayAxes);
    EXPECT_EQ(g_show_axes, axes ? 0 : 1);
    command(kCmdDisplayAxes);
}

TEST_F(ViewInteractionTest, SelectionModesNeedTheirContent) {
    // Starting from the object mode's own number makes a refusal visible: the value has to stay as
    // it was.
    g_mouse_mode = 23;
    command(kCmdSelectClothVertex);  // no cloth sets
    EXPECT_EQ(g_mouse_mode, 23);
    g_mouse_mode = 0;
    command(kCmdSelectObject);  // neither objects nor jump areas
    EXPECT_EQ(g_mouse_mode, 0);
    g_jump_areas.areas.emplace_back();
    command(kCmdSelectObject);
    EXPECT_EQ(g_mouse_mode, 23);
    EXPECT_EQ(g_status_prompt, "物体选择模式，压下鼠标左键，拉出的方框来选择物体");
    EXPECT_EQ(view_->m_cursorId, 220);
    EXPECT_EQ(view_->m_rotateViewMode, 0);
    g_jump_areas.clear();

    // Select All Objects lists every object and shows the areas.
    add_box_object("a", {0, 0, 0, 0, 0}, {5, 5, 5, 0, 0}, {1, 0, 0, 0, 0});
    add_box_object("b", {100, 0, 0, 0, 0}, {5, 5, 5, 0, 0}, {1, 0, 0, 0, 0});
    g_show_areas = 0;
    command(kCmdSelectAllObjects);
    ASSERT_NE(g_object_selection, nullptr);
    EXPECT_EQ(g_object_selection->object_count, 2);
    // Midway between the two boxes, at x = 0 and x = 100.
    EXPECT_NEAR(g_object_selection->reference_point.x, 50, 1e-9);
    EXPECT_EQ(g_show_areas, 1);
}

TEST_F(ViewInteractionTest, AClickInObjectModePicksTheObjectUnderTheCursor) {
    add_box_object("box", {0, 0, 0, 0, 0}, {100, 100, 100, 0, 0}, {1, 0, 0, 0, 0});
    command(kCmdSelectObject);
    const wxSize size = view_->GetClientSize();
    mouse(wxEVT_LEFT_DOWN, size.x / 2, size.y / 2);
    mouse(wxEVT_LEFT_UP, size.x / 2, size.y / 2);
    ASSERT_NE(g_object_selection, nullptr);
    ASSERT_EQ(g_object_selection->object_count, 1);
    // A band over empty space keeps it; the context menu would offer the selection's commands.
    mouse(wxEVT_LEFT_DOWN, 2, 2);
    mouse(wxEVT_LEFT_UP, 4, 4);
    EXPECT_EQ(g_object_selection->object_count, 1);
    // The menu is built without being shown, and the caller owns it, hence the delete.
    wxMenu* menu = view_->BuildContextMenu();
    EXPECT_NE(menu->FindItem(wx_id(kCmdMoveCentre)), nullptr);
    delete menu;
}

}  // namespace

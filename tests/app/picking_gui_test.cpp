// A user's pick and drag in the real main window: the object mode chosen from the menu, a click
// on a box in the perspective view selects it, Move Selected from the menu and a drag move it by
// the drag's amount along the view's axes, and each step draws the view again.
#include "app_fixture.h"
#include "frame_events.h"

#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "render/picking.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "support/scene_builders.h"
#include "views/velmor_3d_view.h"

TEST(PickingInTheWindow, ClickSelectsTheBoxAndADragMovesIt) {
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(4);
    auto* view = dynamic_cast<CVelmor3DView*>(g_main_frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsShownOnScreen());
    SceneObject* box = add_box_object("box", {0, 0, 0, 0, 0}, {150, 150, 150, 0, 0}, {0.2, 0.8, 0.2, 0, 0});
    ASSERT_NE(box, nullptr);

    // The menu's object mode, then a click in the middle of the view, where the camera looks.
    send_command(kCmdSelectObject);
    EXPECT_EQ(g_mouse_mode, 23);
    const wxSize size = view->GetClientSize();
    const wxPoint middle(size.x / 2, size.y / 2);
    long frames = view->FrameCount();
    view_click(view, middle);
    EXPECT_GT(view->FrameCount(), frames);
    ASSERT_NE(g_object_selection, nullptr);
    ASSERT_EQ(g_object_selection->object_count, 1);
    EXPECT_EQ(g_object_selection->objects[0], 1);

    // Move Selected from the menu puts the view into its mode; a drag of 40 pixels to the right
    // in 8 moves, without the drop onto the scene, moves the box along the view's horizontal.
    send_command(kCmdMoveSelected);
    EXPECT_EQ(view->m_moveSelectedMode, 1);
    EXPECT_EQ(g_mouse_mode, 0);
    g_drop_onto_scene = 0;
    g_transform_speed = 0.5;
    const Point5 before = box->centre;
    frames = view->FrameCount();
    view_mouse(view, wxEVT_LEFT_DOWN, middle);
    for (int i = 1; i <= 8; ++i) view_mouse(view, wxEVT_MOTION, wxPoint(middle.x + 5 * i, middle.y));
    view_mouse(view, wxEVT_LEFT_UP, wxPoint(middle.x + 40, middle.y));
    EXPECT_GE(view->FrameCount() - frames, 9);  // a frame per move and one after the release

    double expected[3];
    const double v[3] = {40 * 0.5, 0, 0};
    view->CameraToWorld(v, expected);
    EXPECT_NEAR(box->centre.x - before.x, expected[0], 1e-6);
    EXPECT_NEAR(box->centre.y - before.y, 0, 1e-6);  // the y switch is off
    EXPECT_NEAR(box->centre.z - before.z, -expected[2], 1e-6);
    EXPECT_GT(std::abs(box->centre.x - before.x), 5.0);

    // The menu's check mark follows the view's mode.
    wxUpdateUIEvent update(wx_id(kCmdMoveSelected));
    update.SetEventObject(g_main_frame);
    g_main_frame->GetEventHandler()->ProcessEvent(update);
    EXPECT_TRUE(update.GetChecked());

    send_command(kCmdDeselect);
    send_command(kCmdViewRotate);
    g_drop_onto_scene = 1;
    free_object_table();
    g_transform_speed = 0.1;
}

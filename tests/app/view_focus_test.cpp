// Keyboard focus as the display hands it out: a real button press in a 3D view or in the 2D
// view (through the X server, not a posted event) gives that view the keys, taken from the
// scene tree that had them, so that a held W reaches the view and not the tree.
#include "app_fixture.h"
#include "frame_events.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "views/velmor_3d_view.h"
#include "render/picking.h"
#include "render/view_camera.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "support/scene_builders.h"

namespace {

struct FocusCase {
    int layout;
    const char* name;
};

class ViewFocusTest : public ::testing::TestWithParam<FocusCase> {};

TEST_P(ViewFocusTest, APressInTheViewTakesTheKeysFromTheTree) {
    ASSERT_NE(g_main_frame, nullptr);
    g_main_frame->SetActiveObject(GetParam().layout);
    g_main_frame->Raise();
    pump_events(8);
    wxWindow* view = g_main_frame->GetLayoutWindow(GetParam().layout);
    wxWindow* tree = g_main_frame->GetLayoutWindow(kLayoutSceneTree);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(view->IsShownOnScreen());
    tree->SetFocus();
    pump_events(8);
    ASSERT_EQ(wxWindow::FindFocus(), tree);

    display_click(view, wxPoint(view->GetClientSize().x / 3, view->GetClientSize().y / 3));
    EXPECT_EQ(wxWindow::FindFocus(), view);

    wxUIActionSimulator hand;
    g_last_key = -1;
    hand.KeyDown('W');
    pump_events(6);
    EXPECT_EQ(g_last_key, 'W');
    hand.KeyUp('W');
    pump_events(6);
    EXPECT_EQ(g_last_key, -1);
}

// The pick mode stays with the view while the keys visit the tree, through a quick second click
// too (a double click to the display); it goes when another view takes them.
TEST(ViewFocus, ThePickModeGoesOnlyWhenAnotherViewTakesTheKeys) {
    ASSERT_NE(add_box_object("box", {0, 0, 0, 0, 0}, {50, 50, 50, 0, 0}, {0.2, 0.8, 0.2, 0, 0}), nullptr);
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    g_main_frame->Raise();
    pump_events(8);
    wxWindow* view = g_main_frame->GetLayoutWindow(kLayoutPerspectiveView);
    for (int visit = 0; visit < 2; ++visit) {
        g_main_frame->GetLayoutWindow(kLayoutSceneTree)->SetFocus();
        pump_events(6);
        if (visit == 1) {
            ASSERT_TRUE(send_command(kCmdSelectObject));
        }
        display_click(view, wxPoint(view->GetClientSize().x / 3, view->GetClientSize().y / 3));
        ASSERT_EQ(wxWindow::FindFocus(), view) << visit;
    }
    EXPECT_EQ(g_mouse_mode, 23);

    g_main_frame->SetActiveObject(kLayout2DView);
    pump_events(8);
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(8);
    EXPECT_EQ(wxWindow::FindFocus(), view);
    EXPECT_EQ(g_mouse_mode, 0);
    send_command(kCmdViewRotate);
    free_object_table();
}

// A key let go while another window has the keys (the tree, a menu) never reaches the view: the
// view forgets it when it loses them, so that its next click picks again.
TEST(ViewFocus, AKeyLetGoElsewhereDoesNotStopThePicking) {
    ASSERT_NE(add_box_object("box", {0, 0, 0, 0, 0}, {300, 300, 300, 0, 0}, {0.2, 0.8, 0.2, 0, 0}), nullptr);
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    g_main_frame->Raise();
    pump_events(8);
    auto* view = dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutPerspectiveView));
    ASSERT_NE(view, nullptr);
    reset_view_camera(view->GetCamera(), ViewKind::Perspective, 2000.0f);
    const wxPoint middle(view->GetClientSize().x / 2, view->GetClientSize().y / 2);
    display_click(view, middle);
    ASSERT_EQ(wxWindow::FindFocus(), view);
    ASSERT_TRUE(send_command(kCmdSelectObject));

    wxUIActionSimulator hand;
    hand.KeyDown(WXK_ALT);
    pump_events(4);
    g_main_frame->GetLayoutWindow(kLayoutSceneTree)->SetFocus();
    pump_events(4);
    hand.KeyUp(WXK_ALT);
    pump_events(4);
    display_click(view, middle);
    EXPECT_EQ(g_last_key, -1);
    ASSERT_NE(g_object_selection, nullptr);
    EXPECT_EQ(g_object_selection->object_count, 1);
    send_command(kCmdDeselect);
    send_command(kCmdViewRotate);
    free_object_table();
}

INSTANTIATE_TEST_SUITE_P(Views, ViewFocusTest,
                         ::testing::Values(FocusCase{kLayoutPerspectiveView, "Perspective"},
                                           FocusCase{kLayoutTopView, "Top"}, FocusCase{kLayout2DView, "Design2D"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Selected > Animation Edit in the real main window: the window "动画编辑" opens with its four
// check boxes set and its ruler child showing the first selected wall's mesh, or the first
// selected object when there is one; a second command reuses the window.
#include "app_fixture.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include "app/main_frame.h"
#include "app/menu_commands.h"
#include "dialogs/animation_edit_dialog.h"
#include "render/anim_edit_ruler.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/scene_builders.h"
#include "views/animation_edit_view.h"

namespace {

void send_command(int id) {
    wxCommandEvent event(wxEVT_MENU, wx_id(id));
    event.SetEventObject(g_main_frame);
    g_main_frame->GetEventHandler()->ProcessEvent(event);
}

class AnimationEditGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        pump_events(4);
    }
    void TearDown() override {
        if (auto* dialog = find_top_level<CAnimationEditDialog>()) {
            dialog->SetItem(nullptr);
            dialog->Hide();
        }
        g_walls.clearSelection();
        g_walls.clear();
        clear_object_selection();
        free_object_table();
        g_mouse_mode = 0;
    }
};

TEST_F(AnimationEditGuiTest, ShowsTheSelectedWallElseTheSelectedObject) {
    CWall wall;
    wall.appendPoint({0, 0});
    wall.appendPoint({100, 0});
    g_walls.addWall(wall);
    g_walls.toggleWallSelection(0);
    send_command(kCmdAnimationEdit);
    pump_events(4);
    CAnimationEditDialog* dialog = find_top_level<CAnimationEditDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("动画编辑"));
    ASSERT_NE(dialog->Child(), nullptr);
    EXPECT_EQ(dialog->Child()->Item(), &g_walls.walls[0].object);
    for (int id : {CAnimationEditDialog::IDC_ALL, CAnimationEditDialog::IDC_COLOUR, CAnimationEditDialog::IDC_SOUND,
                   CAnimationEditDialog::IDC_COORDINATES}) {
        auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(id));
        ASSERT_NE(box, nullptr) << id;
        EXPECT_TRUE(box->GetValue()) << id;
    }
    // The ruler sits beside the boxes and follows the window's size.
    dialog->SetSize(900, 600);
    pump_events(2);
    EXPECT_EQ(dialog->Child()->GetPosition(), wxPoint(80, 3));
    EXPECT_EQ(dialog->Child()->GetSize(), wxSize(900 - 96, 600 - 83));

    // A selected object wins over the wall, in the same window.
    SceneObject* box = add_box_object("box", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {1, 1, 1, 0, 0});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(append_selected_object(g_scene_object_count));
    g_object_selection->active = 1;
    send_command(kCmdAnimationEdit);
    pump_events(2);
    EXPECT_EQ(find_top_level<CAnimationEditDialog>(), dialog);
    EXPECT_EQ(dialog->Child()->Item(), box);
}

TEST_F(AnimationEditGuiTest, ThePanOfTheRulerStopsAtTimeZero) {
    CWall wall;
    wall.appendPoint({0, 0});
    wall.appendPoint({100, 0});
    g_walls.addWall(wall);
    g_walls.toggleWallSelection(0);
    send_command(kCmdAnimationEdit);
    pump_events(4);
    CAnimationEditDialog* dialog = find_top_level<CAnimationEditDialog>();
    ASSERT_NE(dialog, nullptr);
    CAnimationEditWnd* ruler = dialog->Child();
    ruler->ResetView();
    EXPECT_EQ(ruler->m_panFlag, 1);
    // A drag to the right asks for an earlier start than 0 s: the window stays.
    ruler->m_dx = 20;
    ruler->m_dy = 0;
    ruler->ApplyMouseTransform();
    EXPECT_FLOAT_EQ(ruler->Window().start, 0);
    // A drag to the left moves it later.
    ruler->m_dx = -20;
    ruler->ApplyMouseTransform();
    EXPECT_FLOAT_EQ(ruler->Window().start, 2);
    EXPECT_FLOAT_EQ(ruler->Window().end, 32);
    // Move mode shows, it does not edit: the window stays.
    ruler->OnMoveSelected();
    ruler->ApplyMouseTransform();
    EXPECT_FLOAT_EQ(ruler->Window().start, 2);
    EXPECT_EQ(ruler->CursorId(), 232);

    // The window's menu: Select is the ruler's select mode, Grid turns the underlay on (the
    // window starts with it off). Select from the ruler's own context menu does nothing.
    auto menu = [](wxWindow* to, int id) {
        wxCommandEvent event(wxEVT_MENU, wx_id(id));
        event.SetEventObject(to);
        to->GetEventHandler()->ProcessEvent(event);
    };
    EXPECT_EQ(g_show_grid_2d, 0);
    menu(dialog, CAnimationEditDialog::kCmdShowGrid2D);
    EXPECT_EQ(g_show_grid_2d, 1);
    menu(dialog, CAnimationEditDialog::kCmdShowGrid2D);
    EXPECT_EQ(g_show_grid_2d, 0);
    g_mouse_mode = 0;
    menu(ruler, kCmdSelect2D);
    EXPECT_EQ(g_mouse_mode, 0);
    menu(dialog, kCmdSelect2D);
    EXPECT_EQ(g_mouse_mode, 103);
    EXPECT_EQ(ruler->CursorId(), 2301);
}

}  // namespace

// Selected > Animation Edit in the real main window: the window "动画编辑" opens with its four
// check boxes set and its ruler child showing the first selected wall's mesh, or the first
// selected object when there is one; a second command reuses the window.
#include "app_fixture.h"
#include "frame_events.h"
#include "keyframe_probes.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include <functional>

#include "animation/anim_edit_keys.h"
#include "animation/keyframes.h"
#include "animation/sound_keyframes.h"
#include "dialogs/animation/keyframe_animation_dialog.h"
#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "dialogs/animation_edit_dialog.h"
#include "dialogs/grid_size_2d_dialog.h"
#include "dialogs/move_2d_dialog.h"
#include "dialogs/rotate_2d_dialog.h"
#include "dialogs/scale_2d_dialog.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "render/view_camera.h"
#include "render/anim_edit_ruler.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"
#include "views/animation_edit_view.h"
#include "views/velmor_3d_view.h"

#include <wx/weakref.h>

namespace {

class AnimationEditGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        pump_events(4);
    }
    // Selected > Animation Edit with a wall selected: the window, null when none opened.
    CAnimationEditDialog* open_on_wall() {
        CWall wall;
        wall.appendPoint({0, 0});
        wall.appendPoint({100, 0});
        g_walls.addWall(wall);
        g_walls.toggleWallSelection(0);
        send_command(kCmdAnimationEdit);
        pump_events(4);
        return find_top_level<CAnimationEditDialog>();
    }

    void TearDown() override {
        if (auto* dialog = find_top_level<CAnimationEditDialog>()) {
            dialog->SetItem(nullptr);
            dialog->Hide();
            // Its tool windows stay out of the way of the window tests that follow.
            for (wxWindow* window : wxTopLevelWindows)
                if (window->GetParent() == dialog) window->Hide();
        }
        free_anim_edit_selection();
        g_sound_keyframes.clear();
        g_animation_time = 0;
        g_walls.clearSelection();
        g_walls.clear();
        clear_all_keyframes();
        clear_object_selection();
        free_object_table();
        g_mouse_mode = 0;
    }
};

TEST_F(AnimationEditGuiTest, ShowsTheSelectedWallElseTheSelectedObject) {
    CAnimationEditDialog* dialog = open_on_wall();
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

// A menu command as a window's menu or context menu sends it.
void menu_command(wxWindow* to, int id) {
    wxCommandEvent event(wxEVT_MENU, wx_id(id));
    event.SetEventObject(to);
    to->GetEventHandler()->ProcessEvent(event);
}

TEST_F(AnimationEditGuiTest, ThePanOfTheRulerStopsAtTimeZero) {
    CAnimationEditDialog* dialog = open_on_wall();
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
    EXPECT_EQ(g_show_grid_2d, 0);
    menu_command(dialog, CAnimationEditDialog::kCmdShowGrid2D);
    EXPECT_EQ(g_show_grid_2d, 1);
    menu_command(dialog, CAnimationEditDialog::kCmdShowGrid2D);
    EXPECT_EQ(g_show_grid_2d, 0);
    g_mouse_mode = 0;
    menu_command(ruler, kCmdSelect2D);
    EXPECT_EQ(g_mouse_mode, 0);
    menu_command(dialog, kCmdSelect2D);
    EXPECT_EQ(g_mouse_mode, 103);
    EXPECT_EQ(ruler->CursorId(), 2301);
}

TEST_F(AnimationEditGuiTest, TheRulersToolWindowsOpenOnceAndHideWhileDragging) {
    CAnimationEditDialog* dialog = open_on_wall();
    ASSERT_NE(dialog, nullptr);
    CAnimationEditWnd* ruler = dialog->Child();
    ruler->ResetView();
    struct Case {
        const char* name;
        wxWindow* from;
        int command;
        std::function<wxWindow*()> window;
        std::function<bool(wxWindow*)> isKind;
        int cursor;
        const char* prompt;
    };
    const Case cases[] = {
        {"move, from the window's menu", dialog, kCmdMoveSelected, [&] { return ruler->MoveWindow(); },
         [](wxWindow* w) { return dynamic_cast<CMove2DDialog*>(w) != nullptr; }, 232,
         "2维移动模式：通过鼠标左键或移动对话框进行移动"},
        {"scale, from the ruler", ruler, kCmdScaleSelected, [&] { return ruler->ScaleWindow(); },
         [](wxWindow* w) { return dynamic_cast<CScale2DDialog*>(w) != nullptr; }, 231,
         "2维缩放模式：通过鼠标左键或缩放对话框进行缩放"},
        {"rotate, from the ruler", ruler, kCmdRotateSelected, [&] { return ruler->RotateWindow(); },
         [](wxWindow* w) { return dynamic_cast<CRotate2DDialog*>(w) != nullptr; }, 230,
         "2维旋转模式：压下鼠标左键或使用旋转对话框进行旋转"},
    };
    for (const Case& c : cases) {
        menu_command(c.from, c.command);
        wxWindow* window = c.window();
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_TRUE(c.isKind(window)) << c.name;
        EXPECT_TRUE(window->IsShown()) << c.name;
        EXPECT_EQ(ruler->CursorId(), c.cursor) << c.name;
        EXPECT_EQ(g_status_prompt, c.prompt) << c.name;
        window->Hide();
        menu_command(c.from, c.command);
        EXPECT_EQ(c.window(), window) << c.name << ": made once";
        EXPECT_TRUE(window->IsShown()) << c.name;
    }

    // A drag hides all three (whatever mode it is in).
    wxMouseEvent press(wxEVT_LEFT_DOWN), move(wxEVT_MOTION), release(wxEVT_LEFT_UP);
    press.SetPosition({100, 100});
    move.SetPosition({120, 100});
    release.SetPosition({120, 100});
    for (wxMouseEvent* e : {&press, &move, &release}) ruler->GetEventHandler()->ProcessEvent(*e);
    for (const Case& c : cases) EXPECT_FALSE(c.window()->IsShown()) << c.name;

    // Grid Size does nothing from the window's menu; from the ruler each one replaces the last.
    menu_command(dialog, kCmdGridSize);
    EXPECT_EQ(ruler->GridSizeWindow(), nullptr);
    menu_command(ruler, kCmdGridSize);
    wxWeakRef<wxWindow> first = ruler->GridSizeWindow();
    ASSERT_TRUE(first);
    EXPECT_NE(dynamic_cast<CGridSize2DDialog*>(first.get()), nullptr);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(g_status_prompt, "设置2D网格");
    menu_command(ruler, kCmdGridSize);
    pump_events(2);
    EXPECT_FALSE(first);
    ASSERT_NE(ruler->GridSizeWindow(), nullptr);
    EXPECT_TRUE(ruler->GridSizeWindow()->IsShown());
}

TEST_F(AnimationEditGuiTest, KeysAndButtonsReachTheRuler) {
    CAnimationEditDialog* dialog = open_on_wall();
    ASSERT_NE(dialog, nullptr);
    CAnimationEditWnd* ruler = dialog->Child();
    ruler->ResetView();
    auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(CAnimationEditDialog::IDC_SOUND));
    ASSERT_NE(box, nullptr);
    box->SetFocus();
    pump_events(2);
    auto press = [&](int key) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetEventObject(box);
        dialog->GetEventHandler()->ProcessEvent(event);
    };
    auto lift = [&](int key) {
        wxKeyEvent event(wxEVT_KEY_UP);
        event.m_keyCode = key;
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    };
    // A key pressed while a box has the focus: the ruler takes it, D switching on its move mode.
    ASSERT_EQ(ruler->m_panFlag, 1);
    press('D');
    EXPECT_EQ(g_last_key, 'D');
    EXPECT_EQ(ruler->m_moveFlag, 1);
    EXPECT_EQ(ruler->m_panFlag, 0);
    lift('D');
    EXPECT_EQ(g_last_key, -1);
    // Ctrl is held until it is let go.
    press(WXK_CONTROL);
    EXPECT_EQ(g_ctrl_down, 1);
    lift(WXK_CONTROL);
    EXPECT_EQ(g_ctrl_down, 0);

    // A pan redraws the active 3D view at once.
    ruler->OnViewMove();
    auto* perspective = dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutPerspectiveView));
    ASSERT_NE(perspective, nullptr);
    const long frames = perspective->FrameCount();
    ruler->m_dx = -20;
    ruler->m_dy = 0;
    ruler->ApplyMouseTransform();
    EXPECT_GT(perspective->FrameCount(), frames);

    // The right button's release rebuilds the scene tree, with drawing on again after it.
    ScopedScriptedUi scripted;
    wxMouseEvent release(wxEVT_RIGHT_UP);
    release.SetPosition({50, 50});
    ruler->GetEventHandler()->ProcessEvent(release);
    EXPECT_EQ(scripted.ui.treeRebuilds, 1);
    EXPECT_TRUE(g_drawing_enabled);
}

// The keys of an object on the ruler, picked by a band, dragged later in time with a sound key
// inside their span, their span stretched, and the boxes that say what goes along.
TEST_F(AnimationEditGuiTest, ADragMovesAndScalesThePickedKeysOfTheScene) {
    // The chime names no file: reloading the sounds says so to the scripted messages.
    ScopedScriptedUi scripted;
    SceneObject* box = add_box_object("box", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {1, 1, 1, 0, 0});
    ASSERT_NE(box, nullptr);
    for (double t : {0.0, 5.0, 10.0}) {
        box->centre.x = t;
        box->position.x = -t;
        insert_object_keyframe(t, box, 0);
    }
    SoundKeyframe chime;
    chime.time = 6;
    g_sound_keyframes.insert(chime);
    ASSERT_TRUE(append_selected_object(g_scene_object_count));
    g_object_selection->active = 1;
    send_command(kCmdAnimationEdit);
    pump_events(4);
    auto* dialog = find_top_level<CAnimationEditDialog>();
    ASSERT_NE(dialog, nullptr);
    CAnimationEditWnd* ruler = dialog->Child();
    ASSERT_EQ(ruler->Item(), box);
    dialog->SetSize(900, 600);
    pump_events(2);
    g_last_key = -1;

    const wxSize size = ruler->GetClientSize();
    const AnimEditWindow& w = ruler->Window();
    auto pixel_of = [&](double t) {
        const double x = w.left + (w.right - w.left) * (t - w.start) / (w.end - w.start);
        return static_cast<int>(std::lround(size.x * (x - w.left) / (w.right - w.left)));
    };
    const int row = static_cast<int>(std::lround(size.y * w.top / (w.top - w.bottom)));
    auto drag = [&](wxPoint from, wxPoint to) {
        wxMouseEvent press(wxEVT_LEFT_DOWN), move(wxEVT_MOTION), release(wxEVT_LEFT_UP);
        press.SetPosition(from);
        move.SetPosition(to);
        move.SetLeftDown(true);
        release.SetPosition(to);
        for (wxMouseEvent* e : {&press, &move, &release}) ruler->GetEventHandler()->ProcessEvent(*e);
    };
    auto times = [&] {
        std::vector<double> out;
        for (const ObjectKeyframe* k = box->keyframes; k; k = k->next) out.push_back(k->time);
        return out;
    };

    // A band round the keys at 5 and 10 s picks them; one away from the keys' row picks nothing.
    menu_command(dialog, kCmdSelect2D);
    drag({pixel_of(4.5), row - 20}, {pixel_of(10) + 3, row + 20});
    EXPECT_EQ(anim_edit_selection(), (std::vector<int>{1, 2}));
    drag({pixel_of(4.5), row + 40}, {pixel_of(10) + 3, row + 60});
    EXPECT_TRUE(anim_edit_selection().empty());
    drag({pixel_of(10) + 3, row + 20}, {pixel_of(4.5), row - 20});
    ASSERT_EQ(anim_edit_selection(), (std::vector<int>{1, 2}));

    // Move: a drag of about 2 s to the right takes both keys and the chime at 6 s along; the
    // scene at 7 s stands where the key from 5 s put it, and the keyframe window marks the keys
    // where they now lie.
    send_command(kCmdKeyframeAnimation);
    pump_events(2);
    CKeyframeAnimationDialog* keyframes = CKeyframeAnimationDialog::Current();
    ASSERT_NE(keyframes, nullptr);
    menu_command(dialog, kCmdMoveSelected);
    const double secondsPerPixel = g_transform_speed * (w.end - w.start) / (w.right - w.left);
    const int pixels = static_cast<int>(std::lround(2.0 / secondsPerPixel));
    const double dt = std::floor(pixels * secondsPerPixel * 100 + 0.5) / 100;
    g_animation_time = 5 + dt;
    drag({300, 300}, {300 + pixels, 300});
    std::vector<double> moved = times();
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_DOUBLE_EQ(moved[0], 0);
    EXPECT_NEAR(moved[1], 5 + dt, 1e-9);
    EXPECT_NEAR(moved[2], 10 + dt, 1e-9);
    EXPECT_NEAR(dt, 2, 0.05);
    EXPECT_NEAR(box->position.x, -5, 1e-9);
    ASSERT_EQ(g_sound_keyframes.keys().size(), 1u);
    EXPECT_NEAR(g_sound_keyframes.keys()[0].time, 6 + dt, 1e-9);
    const std::vector<float> marks = key_marks(keyframes);
    auto marked = [&](double t) {
        return std::any_of(marks.begin(), marks.end(), [t](float m) { return std::fabs(m - t) < 1e-4; });
    };
    EXPECT_TRUE(marked(5 + dt));
    EXPECT_TRUE(marked(10 + dt));
    EXPECT_FALSE(marked(5));
    keyframes->Hide();

    // Scale, from the window's menu: one motion of 100 pixels stretches the span by 1.1 about
    // its first key.
    menu_command(dialog, kCmdScaleSelected);
    EXPECT_EQ(ruler->m_scaleFlag, 1);
    drag({300, 300}, {400, 300});
    moved = times();
    EXPECT_NEAR(moved[1], 5 + dt, 1e-9);
    EXPECT_NEAR(moved[2], std::floor((5 + dt + 5 * 1.1) * 100 + 0.5) / 100, 1e-9);

    // In move mode each D press moves them a hundredth of a second later.
    menu_command(dialog, kCmdMoveSelected);
    const std::vector<double> before = times();
    for (int press = 0; press < 2; ++press) {
        wxKeyEvent down(wxEVT_KEY_DOWN), up(wxEVT_KEY_UP);
        down.m_keyCode = up.m_keyCode = 'D';
        ruler->OnKeyDown(down);
        ruler->OnKeyUp(up);
    }
    moved = times();
    EXPECT_NEAR(moved[1], before[1] + 0.02, 1e-9);
    EXPECT_NEAR(moved[2], before[2] + 0.02, 1e-9);

    // The boxes: Coordinates off clears All; All on sets every box again.
    auto click = [&](int id, bool value) {
        auto* b = dynamic_cast<wxCheckBox*>(dialog->FindWindow(id));
        ASSERT_NE(b, nullptr);
        b->SetValue(value);
        wxCommandEvent e(wxEVT_CHECKBOX, id);
        e.SetInt(value);
        e.SetEventObject(b);
        b->GetEventHandler()->ProcessEvent(e);
    };
    auto ticked = [&](int id) { return dynamic_cast<wxCheckBox*>(dialog->FindWindow(id))->GetValue(); };
    click(CAnimationEditDialog::IDC_COORDINATES, false);
    EXPECT_FALSE(ticked(CAnimationEditDialog::IDC_ALL));
    EXPECT_FALSE(g_anim_edit_parts.coordinates);
    EXPECT_TRUE(g_anim_edit_parts.colour);
    click(CAnimationEditDialog::IDC_ALL, true);
    for (int id : {CAnimationEditDialog::IDC_COLOUR, CAnimationEditDialog::IDC_SOUND, CAnimationEditDialog::IDC_COORDINATES})
        EXPECT_TRUE(ticked(id)) << id;
    EXPECT_TRUE(g_anim_edit_parts.coordinates && g_anim_edit_parts.colour && g_anim_edit_parts.sound);
    click(CAnimationEditDialog::IDC_ALL, false);
    EXPECT_FALSE(g_anim_edit_parts.coordinates || g_anim_edit_parts.colour || g_anim_edit_parts.sound);
    click(CAnimationEditDialog::IDC_ALL, true);
}

}  // namespace

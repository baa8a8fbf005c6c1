// The keyframe window as other windows keep it up to date: a key pressed in the perspective view
// while it records against the clock is one of its ticks, and a pick in the view redraws its
// marks of the selection.
// Before the fixture, whose X11 headers define None.
#include "tree_clicks.h"
#include "dialog_controls.h"
#include "file_command_fixture.h"
#include "keyframe_probes.h"


#include "dialogs/animation/keyframe_animation_dialog.h"
#include "animation/keyframes.h"
#include "app/velmor_doc.h"
#include "app/velmor_tree_view.h"
#include "platform/clock.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/view_settings.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include <vector>

namespace {

void press_key(CVelmor3DView* view, int code) {
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = code;
    down.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(down);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = code;
    up.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(up);
}

class KeyframeWindowRefresh : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        reset();
    }
    void TearDown() override {
        CVelmorDoc* doc = g_main_frame->GetDocument();
        if (doc->m_keyframeWindow) doc->m_keyframeWindow->Destroy();
        doc->m_keyframeWindow = nullptr;
        pump_events(2);
        reset();
        FileCommandTest::TearDown();
        g_main_frame->SetActiveObject(kLayoutFrontView);
        pump_events(2);
    }
    void reset() {
        clear_all_keyframes();
        clear_object_selection();
        clear_character_selection();
        g_animation_time = 0.0;
        g_mouse_mode = 0;
    }
    CKeyframeAnimationDialog* openWindow() {
        EXPECT_TRUE(send_command(kCmdKeyframeAnimation));
        pump_events(4);
        CKeyframeAnimationDialog* w = CKeyframeAnimationDialog::Current();
        EXPECT_NE(w, nullptr);
        EXPECT_EQ(w, g_main_frame->GetDocument()->m_keyframeWindow);
        return w;
    }
};

TEST_F(KeyframeWindowRefresh, AKeyPressedWhileRecordingAgainstTheClockIsATick) {
    build_two_boxes();
    append_selected_object(1);
    update_object_selection_centre();
    SceneObject* box = &g_scene_objects[0];
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    CVelmor3DView* view = perspective_view();
    ASSERT_NE(view, nullptr);

    // Without recording a key press sets no key.
    press_key(view, 'K');
    EXPECT_TRUE(key_times(box).empty());

    toggle(w->Box(CKeyframeAnimationDialog::IDC_AUTO_SET));
    ASSERT_EQ(key_times(box), (std::vector<double>{0.0}));
    // Its clock as if 2.5 s had passed: the key press is the tick that reaches the thumb at 2 s.
    g_autoset_base_tick = static_cast<uint32_t>(time_get_time() - 2500u);
    const Point5 centre = box->centre;
    press_key(view, WXK_LEFT);
    const std::vector<double> keys = key_times(box);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_GE(keys[1], 2.5);
    EXPECT_EQ(w->TimeSlider().getPosition(), 4.0f);
    EXPECT_EQ(box->centre.x, centre.x) << "the arrow key is the tick, not a step of the selection";

    // Once the recording ends (its box off), the view's keys are its own again.
    toggle(w->Box(CKeyframeAnimationDialog::IDC_AUTO_SET));
    ASSERT_EQ(g_auto_set_keyframes, 0);
    g_autoset_base_tick = static_cast<uint32_t>(time_get_time() - 60000u);
    press_key(view, 'K');
    EXPECT_EQ(key_times(box).size(), 2u);
}

TEST_F(KeyframeWindowRefresh, APickInTheViewRedrawsTheMarksOfTheSelection) {
    build_two_boxes();
    insert_object_keyframe(1.0, &g_scene_objects[0], 0);
    insert_object_keyframe(3.0, &g_scene_objects[0], 0);
    insert_object_keyframe(5.0, &g_scene_objects[1], 0);
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(w->Radio(CKeyframeAnimationDialog::IDC_MARKS_SELECTED));
    EXPECT_TRUE(key_marks(w).empty());

    // The large green box fills the middle of the perspective view.
    CVelmor3DView* view = perspective_view();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(send_command(kCmdSelectObject));
    const wxSize size = view->GetClientSize();
    const wxPoint middle(size.x / 2, size.y / 2);
    view_click(view, middle);
    ASSERT_NE(g_object_selection, nullptr);
    ASSERT_EQ(g_object_selection->object_count, 1);
    ASSERT_EQ(g_object_selection->objects[0], 1);
    EXPECT_EQ(key_marks(w), (std::vector<float>{1.0f, 3.0f}));

    // With another filter chosen the pick leaves the marks alone.
    choose(w->Radio(CKeyframeAnimationDialog::IDC_MARKS_CAMERA));
    clear_object_selection();
    view_mouse(view, wxEVT_LEFT_DOWN, middle);
    view_mouse(view, wxEVT_LEFT_UP, middle);
    EXPECT_TRUE(key_marks(w).empty());
}

// A box keyed at x = 0 (0 s) and x = 100 (4 s); the window at 2 s.
TEST_F(KeyframeWindowRefresh, ASelectionInTheSceneTreeRedrawsTheMarksOfTheSelection) {
    build_two_boxes();
    insert_object_keyframe(1.0, &g_scene_objects[0], 0);
    insert_object_keyframe(5.0, &g_scene_objects[1], 0);
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(w->Radio(CKeyframeAnimationDialog::IDC_MARKS_SELECTED));
    EXPECT_TRUE(key_marks(w).empty());

    // The tree lists objects through their groups.
    CVelmorTreeView* tree = show_tree_with_group("boxes", {g_scene_objects[0].name, g_scene_objects[1].name});
    ASSERT_NE(tree, nullptr);
    const wxTreeItemId second = find_label(*tree, tree->GetRootItem(), g_scene_objects[1].name);
    ASSERT_TRUE(second.IsOk());
    click(*tree, second);
    ASSERT_NE(g_object_selection, nullptr);
    ASSERT_EQ(g_object_selection->object_count, 1);
    EXPECT_EQ(key_marks(w), (std::vector<float>{5.0f}));
}

TEST_F(KeyframeWindowRefresh, FileCommandsPutTheSceneBackAtTheWindowsTime) {
    build_two_boxes();
    SceneObject* box = &g_scene_objects[0];
    const double x0 = box->centre.x;
    insert_object_keyframe(0.0, box, 0);
    insert_object_keyframe(4.0, box, 0);
    box->keyframes->next->position.x -= 100.0;
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    w->m_startTime = 1.0f;
    w->m_currentTime = 2.0f;

    // A save stores the scene at time 0; afterwards the window's time is applied again.
    set_animation_time(0.0);
    refresh_keyframe_window_after_save();
    EXPECT_NEAR(box->centre.x, x0 + 50.0, 1e-6);
    EXPECT_EQ(g_animation_time, 2.0);
    EXPECT_EQ(w->TimeSlider().getPosition(), 2.0f);

    // A motion opened adds keys: the window goes to its start and marks them.
    insert_object_keyframe(3.0, &g_scene_objects[1], 0);
    refresh_keyframe_window_after_open();
    EXPECT_EQ(w->m_currentTime, 1.0f);
    EXPECT_EQ(g_animation_time, 1.0);
    EXPECT_NEAR(box->centre.x, x0 + 25.0, 1e-6);
    EXPECT_EQ(w->TimeSlider().getPosition(), 1.0f);
    EXPECT_EQ(key_marks(w), (std::vector<float>{0.0f, 3.0f, 4.0f}));

    // Without the window both do nothing.
    CVelmorDoc* doc = g_main_frame->GetDocument();
    doc->m_keyframeWindow->Destroy();
    doc->m_keyframeWindow = nullptr;
    pump_events(2);
    EXPECT_EQ(CKeyframeAnimationDialog::Current(), nullptr);
    refresh_keyframe_window_after_save();
    refresh_keyframe_window_after_open();
    EXPECT_EQ(g_animation_time, 1.0);
}

}  // namespace

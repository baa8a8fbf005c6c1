// The keyframe animation window as a user meets it: opened from the menu through the frame,
// recording keys on a selected object, playing on its timer, writing a picture of every frame
// and placing narration keys.
#include "file_command_fixture.h"
#include "dialog_controls.h"
#include "keyframe_probes.h"

#include "dialogs/animation/delete_keyframes_dialog.h"
#include "dialogs/animation/insert_time_dialog.h"
#include "dialogs/animation/keyframe_animation_dialog.h"
#include "animation/keyframe_capture.h"
#include "widgets/number_field_rows.h"
#include "animation/keyframes.h"
#include "animation/motion_path.h"
#include "dialogs/animation/narration_keyframe_dialog.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "app/velmor_doc.h"
#include "dialogs/image_size_dialog.h"
#include "dialogs/photo_progress_dialog.h"
#include "fileio/view_state.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "render/object_drawing.h"
#include "render/raytracer_binding.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/view_settings.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <cmath>
#include <map>

namespace {

// Yields null both when the document holds no window and when the one it holds is of another type.
// The pointer lives in the document, so the result is stale unless closeWindow clears it there
// together with the window.
CKeyframeAnimationDialog* keyframe_window() {
    return dynamic_cast<CKeyframeAnimationDialog*>(g_main_frame->GetDocument()->m_keyframeWindow);
}

// Only the sign of delta counts: it picks the up or the down event, and one call is one step
// however large the number. The event goes straight to the button's handlers, so the step comes
// from the window's handler and its fields. A missing button ends this helper alone, not the test
// that called it.
void spin(wxWindow* dialog, int id, int delta) {
    auto* button = dynamic_cast<wxSpinButton*>(dialog->FindWindow(wx_control_id(id)));
    ASSERT_NE(button, nullptr) << id;
    wxSpinEvent e(delta > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, button->GetId());
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

// A whole text typed into a field, then Enter.
void type(wxTextCtrl* edit, const std::string& text) {
    // ChangeValue raises no text event, so the Enter event below is the single notice the window
    // gets that the field has new content.
    edit->ChangeValue(wxString::FromUTF8(text));
    wxCommandEvent e(wxEVT_TEXT_ENTER, edit->GetId());
    e.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(e);
}

// Gives each test an empty animation and no keyframe window. The state under test is mostly global
// (keys, selection, narration, playing flags), so it is cleared both before and after a test, and
// also inside the tests that loop over cases.
class KeyframeWindow : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        resetAnimation();
    }
    void TearDown() override {
        // The window goes first, while the document, the scene and the keys it may refer to are
        // still there; the globals are cleared next, and the base fixture is taken down last.
        closeWindow();
        resetAnimation();
        FileCommandTest::TearDown();
        // The front view is the one the program starts with (the start-up test looks for it).
        g_main_frame->SetActiveObject(kLayoutFrontView);
        pump_events(2);
    }

    // The scene's objects stay; what goes is their keys, the selection, the tracks and the flags.
    // Tests that loop over cases call this before building the next scene. The perspective camera
    // can be null, hence the check before its keys are freed.
    void resetAnimation() {
        clear_all_keyframes();
        if (g_perspective_camera) free_camera_keyframes(*g_perspective_camera);
        clear_object_selection();
        clear_character_selection();
        g_sound_keyframes.clear();
        g_narration_keyframes.clear();
        g_motion_path.clear();
        g_camera_animation_on = 0;
        g_keyframe_repeat = 0;
        g_delete_time = 0;
        g_animation_time = 0.0;
    }

    // Every test starts from a new window, made by the command as the menu sends it.
    CKeyframeAnimationDialog* openWindow() {
        // These checks are EXPECT and not ASSERT because ASSERT returns without a value and cannot
        // be used in a function that returns a pointer. A failure therefore carries on, and each
        // caller has to test the result for null before using it.
        EXPECT_TRUE(menu_item_enabled(kCmdKeyframeAnimation));
        EXPECT_TRUE(send_command(kCmdKeyframeAnimation));
        pump_events(4);
        CKeyframeAnimationDialog* w = keyframe_window();
        EXPECT_NE(w, nullptr);
        return w;
    }

    // The same window without real-time play: one play step per tick.
    CKeyframeAnimationDialog* openSteppingWindow() {
        CKeyframeAnimationDialog* w = openWindow();
        // A toggle flips the box whatever its state, so it is sent only while real-time play is
        // on; otherwise this would switch it on. The null test is needed because openWindow can
        // come back with nothing.
        if (w && w->m_realTime) toggle(w->Box(CKeyframeAnimationDialog::IDC_REAL_TIME));
        return w;
    }

    void closeWindow() {
        CVelmorDoc* doc = g_main_frame->GetDocument();
        // Destroy on a top-level window defers the deletion to the event loop, so the document's
        // pointer is cleared at once and the events are pumped afterwards to let the window really
        // go. With the pointer null the next menu command makes a new window instead of showing
        // the old one again. Pointers a test still holds to the window are dead after this call.
        if (doc->m_keyframeWindow) doc->m_keyframeWindow->Destroy();
        doc->m_keyframeWindow = nullptr;
        pump_events(2);
    }

    // A selected box of the two-box scene.
    SceneObject* selectedBox() {
        // Selection numbers count from 1 while the scene array counts from 0: number 1 is
        // g_scene_objects[0], the object returned. The selection's centre is brought up to date
        // after the object joins it.
        build_two_boxes();
        append_selected_object(1);
        update_object_selection_centre();
        return &g_scene_objects[0];
    }

    // Runs the window's timer until the run stops (a bounded number of rounds).
    static void playToTheEnd(CKeyframeAnimationDialog* w) {
        // The bound keeps a run that never stops from hanging the test program; the loop just ends
        // and the caller's checks on the play state or the files then fail.
        for (int i = 0; i < 2000 && w->m_playState != CKeyframeAnimationDialog::kStopped; ++i) pump_events(1);
    }

    std::vector<std::string> messages() const { return ui.texts("message"); }
};

// ---- opening ---------------------------------------------------------------------------------

TEST_F(KeyframeWindow, OpensFromTheMenuOnceAndKeepsItsTimesWhenOpenedAgain) {
    // Set by hand so that the check below sees the window change it; left at 0 it would pass
    // without proving anything.
    g_realtime_running = 1;
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsShown());
    EXPECT_EQ(std::string(w->GetTitle().utf8_str()), "关键帧动画");
    EXPECT_EQ(g_realtime_running, 0) << "showing the window ends the real-time loop";
    EXPECT_EQ(g_status_prompt, " 关键帧动画");
    EXPECT_EQ(text(w->StartEdit()), "0");
    EXPECT_EQ(text(w->EndEdit()), "20");
    EXPECT_EQ(text(w->SetStepEdit()), "2");
    EXPECT_EQ(text(w->PlayStepEdit()), "0.04");
    EXPECT_EQ(w->TimeSlider().getRangeEnd(), 20.0f);
    EXPECT_TRUE(w->Box(CKeyframeAnimationDialog::IDC_PHOTO)->IsEnabled());

    // Close only hides the window. The command then shows the same object again, which is why the
    // typed 44 is still there and the pointer comparison holds.
    type(w->EndEdit(), "44");
    click(w, CKeyframeAnimationDialog::IDC_CLOSE);
    EXPECT_FALSE(w->IsShown());
    EXPECT_TRUE(send_command(kCmdKeyframeAnimation));
    EXPECT_EQ(keyframe_window(), w);
    EXPECT_TRUE(w->IsShown());
    EXPECT_EQ(text(w->EndEdit()), "44");
}

TEST_F(KeyframeWindow, ANewWindowsTimelineHoldsTheWholeAnimation) {
    // Each pair is the time of the last key and the end time a new window shows. Short animations
    // keep the default: a last key at 7.6 s still gives 20. A last key at 25.3 s lies beyond that,
    // and the end becomes 27.
    const std::pair<double, const char*> cases[] = {{0.0, "20"}, {7.6, "20"}, {25.3, "27"}};
    for (auto [length, end] : cases) {
        resetAnimation();
        SceneObject* o = selectedBox();
        insert_object_keyframe(0.0, o, 0);
        // A length of 0 would put a second key on the one already at time 0, so that case keeps a
        // single key. The keys have to be in place before the window opens, since the end time is
        // worked out for a new window.
        if (length > 0) insert_object_keyframe(length, o, 0);
        CKeyframeAnimationDialog* w = openWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(text(w->EndEdit()), end) << length;
        closeWindow();
        empty_scene();
    }
}

// ---- fields ----------------------------------------------------------------------------------

TEST_F(KeyframeWindow, EachFieldBoundsWhatIsTypedAndRefusesWhatIsNotANumber) {
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    using D = CKeyframeAnimationDialog;
    // Kept in a named string because the table below stores its c_str() pointers; a temporary
    // would leave them dangling.
    const std::string numberPrompt = std::string(field_number_prompt().utf8_str());
    auto range = [](double lo, double hi) { return std::string(field_number_range_prompt(lo, hi).utf8_str()); };
    // The start value is loaded into both the start and the current time, with the end at 30.
    // Typing a start of 50 gives 29, one second short of the end, and pulls the current time
    // along. An end of 0 with the start at 5 becomes 6, one second past the start. A current time
    // of 35 pushes the end out to 35, while one below the start is raised to the start. Text that
    // is not a number puts the old value back.
    struct Case {
        int field;
        const char* typed;
        float start;  // before
        const char* message;  // null: none
        const char* startShown;
        const char* endShown;
        const char* currentShown;
        const char* stepShown;   // set step
        const char* playShown;
    } cases[] = {
        {D::IDC_START_TIME, "50", 0, nullptr, "29", "30", "29", "2", "0.04"},
        {D::IDC_START_TIME, "abc", 0, numberPrompt.c_str(), "0", "30", "0", "2", "0.04"},
        {D::IDC_START_TIME, "", 3, numberPrompt.c_str(), "3", "30", "3", "2", "0.04"},
        {D::IDC_START_TIME, "-5", 3, nullptr, "0", "30", "3", "2", "0.04"},
        {D::IDC_START_TIME, "12.345", 0, nullptr, "12.35", "30", "12.35", "2", "0.04"},
        {D::IDC_END_TIME, "0", 0, nullptr, "0", "0.04", "0", "2", "0.04"},
        {D::IDC_END_TIME, "0", 5, nullptr, "5", "6", "5", "2", "0.04"},
        {D::IDC_END_TIME, "1e9", 0, nullptr, "0", "800000", "0", "2", "0.04"},
        {D::IDC_END_TIME, "x1", 0, numberPrompt.c_str(), "0", "30", "0", "2", "0.04"},
        {D::IDC_SET_STEP, "0", 0, nullptr, "0", "30", "0", "0.0001", "0.04"},
        {D::IDC_SET_STEP, "250", 0, nullptr, "0", "30", "0", "100", "0.04"},
        {D::IDC_PLAY_STEP, "0.004", 0, nullptr, "0", "30", "0", "2", "0.01"},
        {D::IDC_PLAY_STEP, "0.126", 0, nullptr, "0", "30", "0", "2", "0.13"},
        {D::IDC_PLAY_STEP, "fast", 0, numberPrompt.c_str(), "0", "30", "0", "2", "0.04"},
        {D::IDC_CURRENT_TIME, "35", 0, nullptr, "0", "35", "35", "2", "0.04"},
        {D::IDC_CURRENT_TIME, "-1", 2, nullptr, "2", "30", "2", "2", "0.04"},
        {D::IDC_CURRENT_TIME, "1", 2, nullptr, "2", "30", "2", "2", "0.04"},
    };
    // The range prompts of the cases above that type a number outside the field's limits.
    const std::map<std::pair<int, std::string>, std::string> rangePrompts = {
        {{D::IDC_START_TIME, "-5"}, range(0, D::kTimeMax)},
        {{D::IDC_END_TIME, "0"}, range(D::kEndMin, D::kTimeMax)},
        {{D::IDC_END_TIME, "1e9"}, range(D::kEndMin, D::kTimeMax)},
        {{D::IDC_SET_STEP, "250"}, range(0, D::kSetStepMax)},
        {{D::IDC_CURRENT_TIME, "-1"}, range(0, D::kTimeMax)},
    };
    for (const Case& c : cases) {
        // The fields are coupled, so each case reloads every one of them and the scene's time;
        // otherwise a value corrected in one case would change what the next expects. The messages
        // are cleared last, leaving only those the typing causes.
        w->m_startTime = c.start;
        w->m_currentTime = c.start;
        w->m_endTime = 30.0f;
        w->m_setStep = 2.0f;
        w->m_playStep = 0.04;
        w->TransferDataToWindow();
        g_animation_time = c.start;
        ui.reset();
        auto* edit = dynamic_cast<wxTextCtrl*>(w->FindWindow(wx_control_id(c.field)));
        ASSERT_NE(edit, nullptr);
        type(edit, c.typed);
        const std::string what = std::to_string(c.field) + " '" + c.typed + "'";
        // The lookup is by field and typed text, so one entry serves both cases that type an end
        // of 0. Some values are corrected in silence and have no entry: a start of 50 is within
        // the field's own limits and is only cut back to fit the end.
        const auto prompt = rangePrompts.find({c.field, c.typed});
        std::vector<std::string> expected;
        if (c.message) expected.push_back(c.message);
        if (prompt != rangePrompts.end()) expected.push_back(prompt->second);
        EXPECT_EQ(messages(), expected) << what;
        EXPECT_EQ(text(w->StartEdit()), c.startShown) << what;
        EXPECT_EQ(text(w->EndEdit()), c.endShown) << what;
        EXPECT_EQ(text(w->CurrentEdit()), c.currentShown) << what;
        EXPECT_EQ(text(w->SetStepEdit()), c.stepShown) << what;
        EXPECT_EQ(text(w->PlayStepEdit()), c.playShown) << what;
        // The ruler follows the fields, and the scene is posed at the shown time.
        const float rulerEnd = std::floor(w->m_endTime) == 0.0f ? 10.0f : std::floor(w->m_endTime);
        // The ruler ends on whole seconds. An end time of 30 gives 30, but 0.04 floors to 0, which
        // would leave no length, and the ruler is then expected to run to 10.
        EXPECT_EQ(w->TimeSlider().getRangeEnd(), rulerEnd) << what;
        EXPECT_EQ(w->TimeSlider().getPosition(), w->m_currentTime) << what;
        // The float is widened before comparing, because the scene's time is a double taken from
        // it: 12.35 as a float and 12.35 as a double are different numbers.
        EXPECT_EQ(g_animation_time, static_cast<double>(w->m_currentTime)) << what;
        // The next reading succeeds: every field now holds a number inside its limits.
        ui.reset();
        EXPECT_TRUE(w->TransferDataFromWindow()) << what;
        EXPECT_TRUE(messages().empty()) << what;
    }
}

TEST_F(KeyframeWindow, SpinsChangeTheirFieldByItsStep) {
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    using D = CKeyframeAnimationDialog;
    // The size of a step depends on the value it starts from. The set step goes from 2 to 2.1 but
    // from 0.2 to 0.24; the play step goes from 0.04 to 0.08 but from 0.01 to 0.02. Stepping down
    // stops at the smallest allowed value, 0.0001 for the set step and 0.01 for the play step,
    // without a message.
    struct Case {
        int spinId;
        float setStep;
        double playStep;
        int delta;
        int field;
        const char* shown;
    } cases[] = {
        {D::IDC_START_SPIN, 2, 0.04, +1, D::IDC_START_TIME, "1"},
        {D::IDC_START_SPIN, 2, 0.04, -1, D::IDC_START_TIME, "0"},  // not below 0
        {D::IDC_END_SPIN, 2, 0.04, -1, D::IDC_END_TIME, "19"},
        {D::IDC_SET_STEP_SPIN, 2, 0.04, +1, D::IDC_SET_STEP, "2.1"},
        {D::IDC_SET_STEP_SPIN, 0.2f, 0.04, +1, D::IDC_SET_STEP, "0.24"},
        {D::IDC_SET_STEP_SPIN, 0.04f, 0.04, -1, D::IDC_SET_STEP, "0.0001"},
        {D::IDC_PLAY_STEP_SPIN, 2, 0.04, +1, D::IDC_PLAY_STEP, "0.08"},
        {D::IDC_PLAY_STEP_SPIN, 2, 0.01, +1, D::IDC_PLAY_STEP, "0.02"},
        {D::IDC_PLAY_STEP_SPIN, 2, 0.04, -1, D::IDC_PLAY_STEP, "0.01"},
    };
    for (const Case& c : cases) {
        w->m_startTime = 0.0f;
        w->m_currentTime = 0.0f;
        w->m_endTime = 20.0f;
        w->m_setStep = c.setStep;
        w->m_playStep = c.playStep;
        w->TransferDataToWindow();
        spin(w, c.spinId, c.delta);
        auto* edit = dynamic_cast<wxTextCtrl*>(w->FindWindow(wx_control_id(c.field)));
        EXPECT_EQ(text(edit), c.shown) << c.spinId << " " << c.delta;
    }
    EXPECT_TRUE(messages().empty());

    // A value typed and neither entered nor left is the one the spin steps.
    const struct {
        // The typed number differs from the loaded one so that the result shows which was stepped.
        // With 0 loaded and 5 typed the start must become 6; a spin that worked from the stored
        // value would show 1.
        int spinId;
        int field;
        const char* typed;
        int delta;
        const char* shown;
    } typedCases[] = {
        {D::IDC_START_SPIN, D::IDC_START_TIME, "5", +1, "6"},
        {D::IDC_END_SPIN, D::IDC_END_TIME, "30", -1, "29"},
        {D::IDC_SET_STEP_SPIN, D::IDC_SET_STEP, "1", +1, "1.1"},
        {D::IDC_PLAY_STEP_SPIN, D::IDC_PLAY_STEP, "0.5", -1, "0.46"},
    };
    for (const auto& c : typedCases) {
        w->m_startTime = 0.0f;
        w->m_currentTime = 0.0f;
        w->m_endTime = 20.0f;
        w->m_setStep = 2;
        w->m_playStep = 0.04;
        w->TransferDataToWindow();
        auto* edit = dynamic_cast<wxTextCtrl*>(w->FindWindow(wx_control_id(c.field)));
        ASSERT_NE(edit, nullptr) << c.typed;
        edit->ChangeValue(c.typed);
        // ChangeValue leaves the field marked as unmodified. MarkDirty sets the mark that real
        // typing would, and with no Enter and no change of focus sent, that mark and the text are
        // the only traces of the edit.
        edit->MarkDirty();
        spin(w, c.spinId, c.delta);
        EXPECT_EQ(text(edit), c.shown) << c.typed;
    }
    EXPECT_TRUE(messages().empty());
}

// ---- recording and editing keys --------------------------------------------------------------

TEST_F(KeyframeWindow, RecordingInsertingTimeAndDeletingChangeTheSelectionsKeys) {
    // A null "from" means the case stops after recording; otherwise the insert flag decides
    // between the two dialogs. Inserting 3 s at 1 moves the keys at 2 and 4 to 5 and 7 and leaves
    // the one at 0. Deleting from 1 to 3 removes the key at 2; with closeGap the later key at 4
    // also moves back by the 2 s taken out, to 2.
    struct Case {
        const char* name;
        std::vector<float> setFrames;      // Set Frame at each current time in turn
        bool insert;                       // then insert time ...
        const char* from;                  // ... at / delete from
        const char* amount;                // ... length / delete to
        bool closeGap;
        std::vector<double> keys;
    } cases[] = {
        {"record", {0, 2, 5}, false, nullptr, nullptr, false, {0, 2, 5}},
        {"record again at a time that has a key", {2, 2}, false, nullptr, nullptr, false, {2}},
        {"insert time", {0, 2, 4}, true, "1", "3", false, {0, 5, 7}},
        {"insert time after every key", {0, 2}, true, "10", "3", false, {0, 2}},
        {"delete a span", {0, 2, 4}, false, "1", "3", false, {0, 4}},
        {"delete a span and its time", {0, 2, 4}, false, "1", "3", true, {0, 2}},
        {"delete nothing", {0, 2}, false, "5", "6", false, {0, 2}},
    };
    for (const Case& c : cases) {
        resetAnimation();
        empty_scene();
        SceneObject* o = selectedBox();
        CKeyframeAnimationDialog* w = openWindow();
        ASSERT_NE(w, nullptr);
        for (float t : c.setFrames) {
            // The time is typed before every click because Set Frame moves the current time on by
            // the set step. Without it, the case {2, 2} would record at 2 and 4 and never meet a
            // time that already has a key.
            type(w->CurrentEdit(), std::to_string(t));
            click(w, CKeyframeAnimationDialog::IDC_SET_FRAME);
        }
        if (c.from && c.insert) {
            click(w, CKeyframeAnimationDialog::IDC_INSERT_TIME);
            // The dialog is fetched and filled after the click has returned, with no need for the
            // event-loop helper that the modal dialogs further down require. ChangeValue raises no
            // event, so OK is what makes the dialog read its fields.
            CInsertTimeDialog* d = w->InsertTimeDialog();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->IsShown());
            d->StartEdit()->ChangeValue(c.from);
            d->LengthEdit()->ChangeValue(c.amount);
            click(d, wxID_OK);
        } else if (c.from) {
            click(w, CKeyframeAnimationDialog::IDC_CLEAR_FRAME);
            CDeleteKeyframesDialog* d = w->DeleteKeyframesDialog();
            ASSERT_NE(d, nullptr);
            d->StartEdit()->ChangeValue(c.from);
            d->EndEdit()->ChangeValue(c.amount);
            // The box is toggled only when it differs from what the case wants, whatever state the
            // dialog opens with.
            if (d->DeleteTimeBox()->GetValue() != c.closeGap) toggle(d->DeleteTimeBox());
            click(d, wxID_OK);
        }
        EXPECT_EQ(key_times(o), c.keys) << c.name;
        // The ruler marks exactly the keys there are.
        std::vector<float> marks;
        // Marks are floats and key times doubles, so the expected times are narrowed first.
        // key_marks returns its result sorted, and the table lists the keys in rising order, so
        // the two vectors can be compared directly.
        for (double k : c.keys) marks.push_back(static_cast<float>(k));
        EXPECT_EQ(key_marks(w), marks) << c.name;
        EXPECT_TRUE(messages().empty()) << c.name;
        closeWindow();
    }
}

TEST_F(KeyframeWindow, RecordingPastTheEndStretchesTheTimelineUpToItsCap) {
    selectedBox();
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    using D = CKeyframeAnimationDialog;
    // The end grows only when the next position would pass it. From 29 a step of 2 reaches 31,
    // beyond 30, so the end becomes 32 and the thumb goes to 31; from 10 the step reaches 12 and
    // the end stays. The cap differs by button: 100000 for Set Frame and 10000 for Set Path. From
    // 99999 the step would reach 100001, past even the stretched end, so the thumb returns to 0.
    struct Case {
        int button;
        float current, end, step;
        float endAfter, currentAfter;
    } cases[] = {
        {D::IDC_SET_FRAME, 29, 30, 2, 32, 31},
        {D::IDC_SET_FRAME, 10, 30, 2, 30, 12},
        // Stretched to the cap, the step passes the ruler's end and wraps to its start.
        {D::IDC_SET_FRAME, 99999, 99999.5f, 2, 100000, 0},
        {D::IDC_SET_PATH, 29, 30, 2, 32, 31},
        {D::IDC_SET_PATH, 9999, 9999.5f, 2, 10000, 0},
    };
    for (const Case& c : cases) {
        w->m_startTime = 0;
        w->m_endTime = c.end;
        w->m_setStep = c.step;
        w->m_currentTime = c.current;
        w->TransferDataToWindow();
        // The members, the text fields and the slider each hold the times. All three are set
        // alike, so the click starts from the same state whichever of them it reads. The range
        // takes the floor because the ruler ends on whole seconds.
        w->TimeSlider().setRange(0, std::floor(c.end));
        w->TimeSlider().setPosition(c.current);
        click(w, c.button);
        EXPECT_EQ(w->m_endTime, c.endAfter) << c.button << " at " << c.current;
        EXPECT_EQ(w->m_currentTime, c.currentAfter) << c.button << " at " << c.current;
        // Checked after both buttons: setting a path position must not leave the path flag raised
        // once the click is over.
        EXPECT_EQ(g_setting_path, 0);
    }
}

TEST_F(KeyframeWindow, SteppingPastEitherEndOfTheRulerWrapsToTheOther) {
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    // Range [0, 20], set step 2.
    w->TimeSlider().setPosition(19.0f);
    // The slider alone was moved, so the step is counted from the thumb and not from the current
    // time, which is still 0. 19 + 2 passes 20 and lands exactly on 0; the excess is not carried
    // over to 1.
    click(w, CKeyframeAnimationDialog::IDC_STEP_FORWARD);
    EXPECT_EQ(w->TimeSlider().getPosition(), 0.0f);
    EXPECT_EQ(w->m_currentTime, 0.0f);
    // 0 - 2 falls below the start and lands on 20, not on 18. The step after it is an ordinary
    // one, from 20 to 18.
    click(w, CKeyframeAnimationDialog::IDC_STEP_BACK);
    EXPECT_EQ(w->TimeSlider().getPosition(), 20.0f);
    EXPECT_EQ(w->m_currentTime, 20.0f);
    click(w, CKeyframeAnimationDialog::IDC_STEP_BACK);
    EXPECT_EQ(w->m_currentTime, 18.0f);
    click(w, CKeyframeAnimationDialog::IDC_GO_START);
    EXPECT_EQ(w->m_currentTime, 0.0f);
    click(w, CKeyframeAnimationDialog::IDC_GO_END);
    EXPECT_EQ(w->m_currentTime, 20.0f);
}

TEST_F(KeyframeWindow, ADroppedThumbPosesTheSceneAtItsTime) {
    SceneObject* o = selectedBox();
    const double x0 = o->centre.x;
    insert_object_keyframe(0.0, o, 0);
    // A key stores x with its sign turned against the object's centre, so -x0 stands for a centre
    // at x0. The second key is written as -(x0 + 10), which puts the box 10 further along x at 10
    // s.
    o->keyframes->position.x = -x0;
    insert_object_keyframe(10.0, o, 0);
    o->keyframes->next->position.x = -(x0 + 10.0);
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    w->TimeSlider().setPosition(2.5f);
    wxCommandEvent drop(EVT_TIME_SLIDER_NOTIFY, w->TimeSlider().GetId());
    // setPosition only moves the thumb in code, so the notice a real drop gives is built by hand:
    // the slider is its source, and the event's integer says that the thumb has changed.
    drop.SetEventObject(&w->TimeSlider());
    drop.SetInt(CTimeSlider::kThumbChangedCode);
    w->GetEventHandler()->ProcessEvent(drop);
    EXPECT_EQ(text(w->CurrentEdit()), "2.5");
    EXPECT_EQ(g_animation_time, 2.5);
    // A quarter of the way between the keys, 2.5 of 10 s, gives a quarter of the 10 units.
    EXPECT_NEAR(o->centre.x, x0 + 2.5, 1e-6);
}

TEST_F(KeyframeWindow, EachKeyMarkFilterMarksItsOwnKeys) {
    build_two_boxes();
    // Every key has a time of its own, so a mark tells whose key it is: 1 and 2 belong to the
    // first box, 3 to the second, 5 to the camera. Only the second box is selected, number 2
    // counting from 1.
    insert_object_keyframe(1.0, &g_scene_objects[0], 0);
    insert_object_keyframe(2.0, &g_scene_objects[0], 0);
    insert_object_keyframe(3.0, &g_scene_objects[1], 0);
    append_selected_object(2);
    // insert_camera_keyframe takes a time but no camera, so the current one is set first. Using
    // the perspective camera also means resetAnimation frees this key afterwards.
    g_current_camera = g_perspective_camera;
    insert_camera_keyframe(5.0);
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    // Camera keys switch camera animation on.
    EXPECT_EQ(key_marks(w), (std::vector<float>{1, 2, 3, 5}));
    EXPECT_EQ(g_camera_animation_on, 1);
    EXPECT_TRUE(w->Box(CKeyframeAnimationDialog::IDC_CAMERA)->GetValue());
    using D = CKeyframeAnimationDialog;
    const std::pair<int, std::vector<float>> cases[] = {
        {D::IDC_MARKS_OBJECTS, {1, 2, 3}},
        {D::IDC_MARKS_CHARACTERS, {}},
        {D::IDC_MARKS_CAMERA, {5}},
        {D::IDC_MARKS_SELECTED, {3}},
        {D::IDC_MARKS_ALL, {1, 2, 3, 5}},
    };
    for (const auto& [radio, marks] : cases) {
        choose(w->Radio(radio));
        EXPECT_EQ(key_marks(w), marks) << radio;
    }
    // The selection's marks follow the selection when it is released.
    choose(w->Radio(D::IDC_MARKS_SELECTED));
    // The filter is not chosen again after the command; the marks have to be redrawn by the
    // deselection itself.
    EXPECT_TRUE(send_command(kCmdDeselect));
    EXPECT_TRUE(key_marks(w).empty());
}

TEST_F(KeyframeWindow, TheClearingButtonsAskFirstAndClearWhatTheySay) {
    using D = CKeyframeAnimationDialog;
    const std::string all = "你确定要清除全部物体的动画吗 ?", selected = "你确定要清除全部所选物体的关键帧动画吗 ?";
    // The question is held by reference, so the two strings above must outlive the table.
    // Answering No leaves both boxes' keys, the narration and the marks as they were. Clear All
    // Animation removes the narration even with the background sound off, as its Yes case with 0
    // shows.
    struct Case {
        int button;
        MessageAnswer answer;
        int soundOn;  // g_background_sound_on: Clear All Frames clears the narration only with it
        const std::string& question;
        std::vector<double> selectedKeys, otherKeys;
        size_t narration, marks;
    } cases[] = {
        {D::IDC_CLEAR_ALL_ANIMATION, MessageAnswer::No, 1, all, {1}, {2}, 1, 2},
        {D::IDC_CLEAR_ALL_ANIMATION, MessageAnswer::Yes, 0, all, {}, {}, 0, 0},
        {D::IDC_CLEAR_ALL_FRAMES, MessageAnswer::No, 1, selected, {1}, {2}, 1, 2},
        {D::IDC_CLEAR_ALL_FRAMES, MessageAnswer::Yes, 1, selected, {}, {2}, 0, 0},
        {D::IDC_CLEAR_ALL_FRAMES, MessageAnswer::Yes, 0, selected, {}, {2}, 1, 0},
    };
    // resetAnimation does not cover this switch, so its value is saved here and put back after the
    // last case for the tests that follow.
    const int soundOn = g_background_sound_on;
    for (const Case& c : cases) {
        resetAnimation();
        empty_scene();
        SceneObject* o = selectedBox();
        insert_object_keyframe(1.0, o, 0);
        insert_object_keyframe(2.0, &g_scene_objects[1], 0);
        g_narration_keyframes.add(2.0, 0, 0, 100, "你好", "");
        g_background_sound_on = c.soundOn;
        CKeyframeAnimationDialog* w = openWindow();
        ASSERT_NE(w, nullptr);
        ui.reset();
        // The answer is queued before the click because the question comes up, and has to be
        // answered, while the click is being handled.
        ui.answers.push_back(c.answer);
        click(w, c.button);
        const std::string what = std::to_string(c.button) + (c.answer == MessageAnswer::Yes ? " yes" : " no");
        EXPECT_EQ(messages(), std::vector<std::string>{c.question}) << what;
        EXPECT_EQ(key_times(o), c.selectedKeys) << what;
        EXPECT_EQ(key_times(&g_scene_objects[1]), c.otherKeys) << what;
        EXPECT_EQ(g_narration_keyframes.keys().size(), c.narration) << what;
        EXPECT_EQ(key_marks(w).size(), c.marks) << what;
        EXPECT_EQ(w->m_playState, D::kStopped) << what;
        closeWindow();
    }
    g_background_sound_on = soundOn;
}

// ---- playing ---------------------------------------------------------------------------------

TEST_F(KeyframeWindow, PlayingTwoKeysSetFromTheWindowPassesTheMiddlePosition) {
    SceneObject* o = selectedBox();
    const double x0 = o->centre.x;
    CKeyframeAnimationDialog* w = openSteppingWindow();
    ASSERT_NE(w, nullptr);
    // A key at 0, the box 10 further along x, a key at 2.
    click(w, CKeyframeAnimationDialog::IDC_SET_FRAME);
    EXPECT_EQ(w->m_currentTime, 2.0f);
    // Set Frame has already moved the time on to 2, so moving the box now affects only the key
    // recorded next. The box has to move before the second click, or both keys would hold the same
    // place and the middle position would prove nothing.
    translate_object(o, Point5{10, 0, 0, 0, 0});
    update_object_selection_centre();
    click(w, CKeyframeAnimationDialog::IDC_SET_FRAME);
    ASSERT_EQ(key_times(o), (std::vector<double>{0.0, 2.0}));

    // Played from the start to an end at the middle time, on the window's timer.
    type(w->EndEdit(), "1");
    // The second Set Frame left the time beyond its key, so the run needs this return to 0. It
    // also shows that the first key kept the old place although the box was moved later.
    click(w, CKeyframeAnimationDialog::IDC_GO_START);
    EXPECT_NEAR(o->centre.x, x0, 1e-9);
    const long framesBefore = perspective_view()->FrameCount();
    click(w, CKeyframeAnimationDialog::IDC_PLAY);
    EXPECT_TRUE(w->TimerRunning());
    EXPECT_EQ(g_animation_playing, 1);
    playToTheEnd(w);
    EXPECT_EQ(w->m_playState, CKeyframeAnimationDialog::kStopped);
    EXPECT_FALSE(w->TimerRunning());
    EXPECT_EQ(g_animation_playing, 0);
    EXPECT_EQ(w->m_currentTime, 1.0f) << "a run without repeat ends exactly at the end time";
    // The end at 1 s is half of the 2 s between the keys, so the box has covered 5 of its 10
    // units.
    EXPECT_NEAR(o->centre.x, x0 + 5.0, 1e-4);
    EXPECT_EQ(text(w->CurrentEdit()), "1");
    // One frame drawn for every play step at least (25 steps to 1 s).
    EXPECT_GE(perspective_view()->FrameCount() - framesBefore, 25);
    EXPECT_GT(green_pixels_of_view(), 0);
}

TEST_F(KeyframeWindow, RunsEndOrWrapAtTheEndsOfTheTimeline) {
    CKeyframeAnimationDialog* w = openSteppingWindow();
    ASSERT_NE(w, nullptr);
    using D = CKeyframeAnimationDialog;
    // With a play step of 0.04, the run from 19.9 passes 19.94 and 19.98, and the third tick would
    // reach 20.02, so it stops at 20. Backward from 0.1 the third tick would reach -0.02 and stops
    // at 0. With repeat on, one tick from 19.98 goes past 20 and continues from 0, and one from
    // 0.02 continues from 20.
    struct Case {
        int button;
        bool repeat;
        float from;
        int ticks;
        float after;     // current time after the ticks
        bool playing;
    } cases[] = {
        {D::IDC_PLAY, false, 19.9f, 3, 20.0f, false},
        {D::IDC_PLAY_BACKWARD, false, 0.1f, 3, 0.0f, false},
        // A repeating run without real time starts again at the other end.
        {D::IDC_PLAY, true, 19.98f, 1, 0.0f, true},
        {D::IDC_PLAY_BACKWARD, true, 0.02f, 1, 20.0f, true},
    };
    for (const Case& c : cases) {
        // The window is shared by all the cases, so the repeat box keeps its state from one to the
        // next and is toggled only when it has to change.
        if ((w->m_repeat != 0) != c.repeat) toggle(w->Box(D::IDC_REPEAT));
        type(w->CurrentEdit(), std::to_string(c.from));
        click(w, c.button);
        // Ticks run here one by one; the timer's own events wait for an event loop.
        for (int i = 0; i < c.ticks; ++i) w->OnTick();
        EXPECT_NEAR(w->m_currentTime, c.after, 1e-5) << c.button << " repeat " << c.repeat;
        EXPECT_EQ(w->m_playState != D::kStopped, c.playing) << c.button << " repeat " << c.repeat;
        EXPECT_EQ(w->TimerRunning(), c.playing);
        // Two of the cases are still running here. Stop ends them so that the next case starts
        // from a halted window; on a run that has already ended it must be harmless.
        click(w, D::IDC_STOP);
        EXPECT_FALSE(w->TimerRunning());
    }
    EXPECT_EQ(g_keyframe_repeat, 1) << "the repeat box is remembered for the next window";
}

TEST_F(KeyframeWindow, ClosingOrDestroyingTheWindowEndsARun) {
    selectedBox();
    CKeyframeAnimationDialog* w = openSteppingWindow();
    ASSERT_NE(w, nullptr);
    type(w->CurrentEdit(), "4");
    click(w, CKeyframeAnimationDialog::IDC_PLAY);
    // One tick takes the run off the time it started from, so closing has both a running timer to
    // stop and a time to bring back to 0.
    w->OnTick();
    ASSERT_TRUE(w->TimerRunning());
    click(w, CKeyframeAnimationDialog::IDC_CLOSE);
    EXPECT_FALSE(w->IsShown());
    EXPECT_FALSE(w->TimerRunning());
    EXPECT_EQ(w->m_playState, CKeyframeAnimationDialog::kStopped);
    EXPECT_EQ(g_animation_playing, 0);
    EXPECT_EQ(w->m_currentTime, 0.0f) << "closing goes back to the start";

    // Recording against the clock, then the window destroyed (the frame's close does this).
    EXPECT_TRUE(send_command(kCmdKeyframeAnimation));
    // The window was only hidden by Close, so the same pointer is still valid and the boxes can be
    // used again.
    toggle(w->Box(CKeyframeAnimationDialog::IDC_AUTO_SET));
    EXPECT_EQ(g_auto_set_keyframes, 1);
    EXPECT_FALSE(w->Box(CKeyframeAnimationDialog::IDC_REAL_TIME)->GetValue());
    EXPECT_TRUE(w->TimerRunning());
    EXPECT_EQ(key_times(&g_scene_objects[0]).size(), 1u) << "recording starts with a key at the thumb";
    closeWindow();
    // After closeWindow the window must not be touched, so from here on only globals are checked.
    // They show that destroying it in the middle of a recording ends the recording as Stop would.
    EXPECT_EQ(g_auto_set_keyframes, 0);
    EXPECT_EQ(g_animation_playing, 0);
    EXPECT_EQ(g_keyframe_dialog, nullptr);
}

TEST_F(KeyframeWindow, RecordingAgainstTheClockSetsAKeyWhenTheClockPassesTheThumb) {
    SceneObject* o = selectedBox();
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    // Switching the box on records at once, at the thumb's place, 0, and then moves the thumb to
    // 2. From then on a tick sets a key only when the time since g_autoset_base_tick has reached
    // the thumb.
    toggle(w->Box(CKeyframeAnimationDialog::IDC_AUTO_SET));
    ASSERT_EQ(key_times(o), (std::vector<double>{0.0}));
    EXPECT_EQ(w->TimeSlider().getPosition(), 2.0f) << "the next key waits one set step ahead";
    g_autoset_base_tick = time_get_time();
    w->OnTick();  // the clock has not reached the thumb: nothing is set
    EXPECT_EQ(key_times(o).size(), 1u);
    // The recording's clock as if 2.5 s had passed since it started.
    g_autoset_base_tick = static_cast<uint32_t>(time_get_time() - 2500u);
    // The clock now reads about 2.5 s, past the thumb at 2. The base time is kept in 32 bits, and
    // unsigned subtraction wraps, so the difference stays 2500 ms even if the clock itself stands
    // below that.
    w->OnTick();
    const std::vector<double> keys = key_times(o);
    ASSERT_EQ(keys.size(), 2u);
    // The key carries the clock's time, not the thumb's 2. The check is a lower bound because a
    // little more time passes between setting the base and the tick. The thumb, in contrast,
    // advances by exactly one set step, to 4.
    EXPECT_GE(keys[1], 2.5);
    EXPECT_EQ(w->TimeSlider().getPosition(), 4.0f);
    // Stop ends the recording.
    click(w, CKeyframeAnimationDialog::IDC_STOP);
    EXPECT_EQ(g_auto_set_keyframes, 0);
    EXPECT_FALSE(w->Box(CKeyframeAnimationDialog::IDC_AUTO_SET)->GetValue());
    EXPECT_FALSE(w->TimerRunning());
}

// ---- pictures of the frames ------------------------------------------------------------------

TEST_F(KeyframeWindow, ViewCaptureWritesOneJpegPerPlayedFrameNamedByItsTime) {
    build_two_boxes();
    CKeyframeAnimationDialog* w = openSteppingWindow();
    ASSERT_NE(w, nullptr);
    type(w->EndEdit(), "0.12");
    type(w->CurrentEdit(), "0.08");
    answer_file(dir / "run.jpg");
    // Toggling the box asks for the file name straight away, which is why the answer is queued
    // first. The name is kept without its extension so that a frame number can be put between the
    // two.
    toggle(w->Box(CKeyframeAnimationDialog::IDC_VIEW_CAPTURE));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filter, "image file (*.jpg)|*.jpg||");
    EXPECT_EQ(ui.fileRequests[0].fileName, "*.jpg");
    EXPECT_EQ(g_photo_frame_base, (dir / "run").string());
    EXPECT_EQ(w->m_currentTime, 0.0f) << "the capture starts at the start time";
    // The direction is already set to forward although nothing runs yet; a test of the play state
    // alone would take this for a run, so the timer is checked as well.
    EXPECT_EQ(w->m_playState, CKeyframeAnimationDialog::kForward);
    EXPECT_FALSE(w->TimerRunning()) << "choosing the name starts nothing";

    click(w, CKeyframeAnimationDialog::IDC_PLAY);
    playToTheEnd(w);
    // Frames at 0.04, 0.08 and 0.12 s; the start frame is not captured.
    EXPECT_FALSE(std::filesystem::exists(dir / "run0.jpg"));
    // The client size is in logical units while the picture holds real pixels, so it is multiplied
    // by the content scale, which is above 1 on a high-density display.
    const wxSize size = perspective_view()->GetClientSize() * perspective_view()->GetContentScaleFactor();
    // The number in a name is the frame's time divided by the play step: 0.04, 0.08 and 0.12 s
    // give 1, 2 and 3.
    for (int n : {1, 2, 3}) {
        const std::filesystem::path picture = dir / ("run" + std::to_string(n) + ".jpg");
        ASSERT_TRUE(std::filesystem::exists(picture)) << picture;
        const Bytes bytes = read_file(picture);
        ASSERT_GE(bytes.size(), 2u);
        // FF D8 is the marker every JPEG file starts with, so these two bytes show the format
        // apart from whether the loader accepts the file.
        EXPECT_EQ(bytes[0], 0xFF) << picture;
        EXPECT_EQ(bytes[1], 0xD8) << picture;
        CImageFile image;
        ASSERT_TRUE(image.loadJpeg(picture.string()));
        EXPECT_EQ(image.width, size.x);
        EXPECT_EQ(image.height, size.y);
        // The green box in front of the camera is in the picture.
        int green = 0;
        for (int i = 0; i < image.width * image.height; ++i) {
            const uint8_t* p = image.pixels + i * 3;
            // The comparison adds 1 for a pixel whose green exceeds both red and blue by more than
            // 40, which leaves out grey and white ones. Pixels are read as three bytes each, with
            // no padding between rows.
            green += p[1] > p[0] + 40 && p[1] > p[2] + 40;
        }
        EXPECT_GT(green, 100) << picture;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "run4.jpg"));
    EXPECT_TRUE(messages().empty());
}

// A photo run: the ray tracer renders each played frame, one after the other, under the chosen
// stem with the frame's number on the play-step grid and the chosen extension.
TEST_F(KeyframeWindow, PhotoRunRendersEachFrameNamedByItsTime) {
    build_two_boxes();
    CKeyframeAnimationDialog* w = openSteppingWindow();
    ASSERT_NE(w, nullptr);
    type(w->EndEdit(), "0.08");
    bool answered = false;
    // The size dialog is modal, so the toggle below does not return until it is closed. The
    // function is therefore registered first and runs from the event loop; it returns false until
    // the dialog is found and true once it is dealt with.
    retry_from_event_loop([&] {
        CImageSizeDialog* d = find_modal<CImageSizeDialog>();
        if (!d) return false;
        // Setting a checkbox from code raises no event, so its handler is called by hand before
        // the custom width and height are filled in.
        d->CustomBox()->SetValue(true);
        d->OnCustom();
        d->WidthEdit()->SetValue("40");
        d->HeightEdit()->SetValue("30");
        answer_file(dir / "shot.bmp", 2);
        EXPECT_TRUE(d->OnOK());
        answered = true;
        return true;
    });
    toggle(w->Box(CKeyframeAnimationDialog::IDC_PHOTO));
    // Without this check a dialog that never came up would show only later, as missing pictures.
    ASSERT_TRUE(answered);
    EXPECT_EQ(g_photo_frame_base, (dir / "shot").string());
    EXPECT_EQ(g_photo_frame_suffix, ".bmp");
    EXPECT_EQ(w->m_playState, CKeyframeAnimationDialog::kForward);

    click(w, CKeyframeAnimationDialog::IDC_PLAY);
    for (int i = 0; i < 20000 && w->m_playState != CKeyframeAnimationDialog::kStopped; ++i) pump_events(1);
    // The last photo is saved by its progress window once the tracer has finished it.
    for (int i = 0; i < 20000 && !std::filesystem::exists(dir / "shot2.bmp"); ++i) pump_events(1);
    // Unlike the view capture, a photo run includes the start frame: 0, 0.04 and 0.08 s give the
    // numbers 0, 1 and 2.
    for (int n : {0, 1, 2}) {
        CImageFile picture;
        ASSERT_TRUE(picture.loadBmp((dir / ("shot" + std::to_string(n) + ".bmp")).string())) << n;
        EXPECT_EQ(picture.width, 40);
        EXPECT_EQ(picture.height, 30);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "shot3.bmp"));
    // The progress windows are destroyed and the events pumped before the render data is freed, so
    // that no window is left that could still use it.
    destroy_top_levels<CPhotoProgressDialog>();
    pump_events(4);
    free_photo_render_data();
}

TEST_F(KeyframeWindow, ACancelledOrUnwritableCaptureNameLeavesTheCaptureOff) {
    CKeyframeAnimationDialog* w = openSteppingWindow();
    ASSERT_NE(w, nullptr);
    auto* box = w->Box(CKeyframeAnimationDialog::IDC_VIEW_CAPTURE);
    // An empty entry stands for a file dialog that was cancelled. The box must then go back to
    // off, not stay ticked with no name to write to.
    ui.files.push_back(std::nullopt);
    toggle(box);
    EXPECT_FALSE(box->GetValue());
    EXPECT_EQ(w->m_viewCapture, 0);

    // A folder that is not there: one message, and the run stops instead of failing every frame.
    answer_file(dir / "missing" / "run.jpg");
    toggle(box);
    // The missing folder is not noticed when the name is chosen, so the box stays on here and the
    // failure comes only with the first picture.
    ASSERT_TRUE(box->GetValue());
    click(w, CKeyframeAnimationDialog::IDC_PLAY);
    playToTheEnd(w);
    // The new window's timeline of 20 s holds 500 play steps, so one message for each frame would
    // be plain to see here. The capture box is switched off along with the run.
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_FALSE(box->GetValue());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// ---- narration -------------------------------------------------------------------------------

TEST_F(KeyframeWindow, ANarrationKeyAddedFromTheWindowIsOnTheTrack) {
    CKeyframeAnimationDialog* w = openWindow();
    ASSERT_NE(w, nullptr);
    bool answered = false;
    // The narration dialog is modal too, so the click below blocks until this function has closed
    // it. OK inserts a key and leaves the dialog open; it takes Cancel to end it and let the click
    // return.
    retry_from_event_loop([&] {
        auto* d = find_modal<CNarrationKeyframeDialog>();
        if (!d) return false;
        d->TextEdit()->ChangeValue(wxString::FromUTF8("欢迎来到现场"));
        d->StartEdit()->ChangeValue("3.5");
        click(d, wxID_OK);      // 插入帧: the dialog stays open
        click(d, wxID_CANCEL);  // 关闭
        answered = true;
        return true;
    });
    click(w, CKeyframeAnimationDialog::IDC_INSERT_NARRATION);
    EXPECT_TRUE(answered);
    // ASSERT is needed here because the lines below read element 0, which does not exist if
    // nothing was inserted.
    ASSERT_EQ(g_narration_keyframes.keys().size(), 1u);
    EXPECT_DOUBLE_EQ(g_narration_keyframes.keys()[0].time, 3.5);
    EXPECT_STREQ(g_narration_keyframes.keys()[0].text, "欢迎来到现场");
    // The volume was not entered in the dialog, so 100 is the value a new key gets by default.
    EXPECT_EQ(g_narration_keyframes.keys()[0].volume, 100);
}

}  // namespace

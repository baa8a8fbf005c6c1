/*
 * Drives the insert-time, delete-keyframes, sound and narration dialogs through their own controls
 * and checks the tracks, the fields and the messages that result. A test fills the edit fields,
 * clicks or spins, then reads the global key tracks and the calls recorded by the scripted UI.
 * Tracks, selection, delete-time choice and animation time are global, so the fixture resets them
 * before and after each test, and the tables that need a clean track clear it again for each case.
 * A fake owner stands in for the keyframe animation dialog and counts what the span dialogs ask of
 * it.
 */
#include "app_fixture.h"
#include "dialog_controls.h"
#include "keyframe_probes.h"

#include "dialogs/animation/delete_keyframes_dialog.h"
#include "dialogs/animation/insert_time_dialog.h"
#include "widgets/number_field_rows.h"
#include "animation/keyframes.h"
#include "dialogs/animation/narration_keyframe_dialog.h"
#include "animation/narration_keyframes.h"
#include "dialogs/animation/sound_keyframe_dialog.h"
#include "animation/sound_keyframes.h"
#include "widgets/time_slider_ui.h"
#include "app/main_frame.h"
#include "fileio/scene_files.h"
#include "platform/paths.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The keyframe animation dialog as the two span dialogs see it.
struct FakeKeyframeDialog : CTimeRulerOwner {
    // Has to be set before a dialog asks for TimeSlider, which dereferences it; the fixture does
    // so in SetUp.
    CTimeSlider* slider = nullptr;
    // The two counters let a test tell an accepted OK, which refreshes the owner once, from a
    // refused one, which leaves it alone.
    int markRefreshes = 0;
    int shows = 0;
    CTimeSlider& TimeSlider() override { return *slider; }
    void SetTimeFromSlider(float) override {}
    void ShowFields() override { ++shows; }
    void RefreshAllKeyMarks() override { ++markRefreshes; }
};

// The narration dialog over a fixed voice list (or a failing engine).
class VoicedNarrationDialog : public CNarrationKeyframeDialog {
public:
    using CNarrationKeyframeDialog::CNarrationKeyframeDialog;
    // The names and the engine flag are read when the dialog asks for its voices, so a test
    // changes them before it calls OnInitDialog.
    std::vector<std::string> voices = {"zh", "en-us"};
    bool engine = true;

protected:
    // False means that the engine failed, which the dialog reports differently from a working
    // engine with an empty list.
    bool InstalledVoiceNames(std::vector<std::string>& names) override {
        names = voices;
        return engine;
    }
};

// Serves the sound and the narration track alike, since both offer keys() whose items have a time.
template <class List>
std::vector<double> track_times(const List& list) {
    std::vector<double> out;
    for (const auto& k : list.keys()) out.push_back(k.time);
    return out;
}

// The size is asserted first so that the loop can't index past the shorter list. A failed ASSERT
// leaves this helper only; the calling test goes on, which is why the text in what has to name the
// case.
void near_all(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " key " << i;
}

// Sends one arrow click straight to the button's handlers, without the event queue, so the field
// can be read on the next line. Only the sign of delta counts: a delta of 5 would still be one
// step.
void spin(wxSpinButton* button, int delta) {
    wxSpinEvent e(delta > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, button->GetId());
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

// A short silent 16-bit mono WAV file that the sound buffers load without complaint.
std::string silent_wav() {
    // The path is the same on each call and the file is written anew, so callers may ask for it as
    // often as they like.
    const std::string path = test_work_dir() + "/a.wav";
    std::ofstream out(path, std::ios::binary);
    // The numbers go out as they lie in memory, which is the order WAV wants on a little-endian
    // host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t samples = 1100;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk, 8
    // for the data header and the samples. Here that is 36 + 2200 = 2236.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is uncompressed PCM; the next 1 is the channel count.
    u16(1);
    u16(1);
    u32(11025);
    // Bytes per second must agree with the other fields: 11025 samples of 2 bytes in one channel
    // make 22050.
    u32(22050);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // 1100 samples at 11025 a second last about a tenth of a second.
    for (uint32_t i = 0; i < samples; ++i) u16(0);
    return path;
}

SoundKeyframe sound_key(double t, const char* path) {
    SoundKeyframe k;
    k.time = t;
    std::strcpy(k.path, path);
    // Differs from the 5 that the sound dialog shows by default, so a length taken from a key can
    // be told from a reset field.
    k.length = 2.0;
    return k;
}

NarrationKeyframe narration_key(double t, const char* say, const char* voice) {
    NarrationKeyframe k;
    k.time = t;
    std::strcpy(k.text, say);
    std::strcpy(k.voice, voice);
    // Voice index, rate and volume all differ from what the dialog shows without a key (0, 0 and
    // 100), so a test can see that the fields came from the key.
    k.voiceIndex = 1;
    k.rate = 3;
    k.volume = 40;
    return k;
}

class KeyframeDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        frame = new wxFrame(g_main_frame, wxID_ANY, "keyframes");
        // A child of the frame, so destroying the frame in TearDown frees the slider too; the
        // owner only borrows the pointer.
        owner.slider = new CTimeSlider(frame, 1266, 170);
        owner.slider->setup(0.0f, 30.0f, 10, 1, nullptr, {*wxRED, *wxGREEN}, 170);
    }
    void TearDown() override {
        frame->Destroy();
        pump_events(2);
        // Constructing a span dialog stores its owner in this global. The owner is a member of the
        // fixture and dies with it, so the pointer must not outlive the test.
        g_keyframe_dialog = nullptr;
        reset();
    }
    // Also called inside the table loops, where keys, boxes or selection left by one case would
    // change the expected times of the next.
    void reset() {
        clear_all_keyframes();
        free_scene_contents();
        clear_object_selection();
        clear_character_selection();
        g_sound_keyframes.clear();
        g_narration_keyframes.clear();
        g_camera_animation_on = 0;
        g_delete_time = 0;
        g_animation_time = 0.0;
    }
    // A selected box with keys at the times.
    SceneObject* keyed(std::initializer_list<double> times) {
        SceneObject* o = add_box_object("k", Point5{0, 0, 0, 0, 0}, Point5{1, 1, 1, 0, 0}, Point5{1, 1, 1, 0, 0});
        for (double t : times) insert_object_keyframe(t, o, 0);
        // The box just added is the last object, so the object count identifies it. Without the
        // selection the delete dialog would have no keys to work on, as it acts on selected
        // objects.
        append_selected_object(g_scene_object_count);
        return o;
    }
    // Picks the message boxes out of the recorded calls, in the order they came up; other calls,
    // such as file choices, are left out.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& c : scripted.ui.calls)
            if (c.kind == "message") out.push_back(c.text);
        return out;
    }

    ScopedScriptedUi scripted;
    wxFrame* frame = nullptr;
    FakeKeyframeDialog owner;
};

// ---- insert time --------------------------------------------------------------------------

TEST_F(KeyframeDialogs, InsertTimeAcceptsOrRefusesWhatIsTyped) {
    // Keys at or after the start move by the length. With start 2 and length 1.5 the key at 1
    // stays, 2 becomes 3.5 and 3 becomes 4.5. Blanks around a number are accepted. After a refused
    // start, text that is no number and a value below 0 turn into 0, while one above the range
    // stays as typed.
    struct Case {
        const char* start;
        const char* length;
        std::vector<double> keys;  // after OK
        const char* message;       // null: accepted
        const char* startShown;    // the start field afterwards
    } cases[] = {
        {"2", "1.5", {1, 3.5, 4.5}, nullptr, "2"},
        {" 0 ", "1", {2, 3, 4}, nullptr, " 0 "},
        {"", "1", {1, 2, 3}, "Please enter a number.", "0"},
        {"abc", "1", {1, 2, 3}, "Please enter a number.", "0"},
        {"-5", "1", {1, 2, 3}, "Please enter a number between 0 and 800000.", "0"},
        {"900000", "1", {1, 2, 3}, "Please enter a number between 0 and 800000.", "900000"},
        {"1", "0", {1, 2, 3}, "Please enter a number between 0.04 and 80000.", "1"},
        {"1", "90000", {1, 2, 3}, "Please enter a number between 0.04 and 80000.", "1"},
        {"1", "1x", {1, 2, 3}, "Please enter a number.", "1"},
    };
    for (const Case& c : cases) {
        reset();
        scripted.ui.calls.clear();
        // The owner lives for the whole test, so its counters have to start from 0 in each case.
        owner.markRefreshes = owner.shows = 0;
        SceneObject* o = keyed({1, 2, 3});
        auto* dialog = new CInsertTimeDialog(&owner, frame);
        EXPECT_EQ(g_keyframe_dialog, &owner);
        dialog->Show();
        // ChangeValue raises no text event, so a value put in this way is first read when OK is
        // handled.
        dialog->StartEdit()->ChangeValue(c.start);
        dialog->LengthEdit()->ChangeValue(c.length);
        click(dialog, wxID_OK);
        near_all(key_times(o), c.keys, std::string(c.start) + "/" + c.length);
        if (c.message) {
            EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.start << "/" << c.length;
            // A refused OK leaves the dialog open for correction, with the keys unmoved and the
            // owner not told.
            EXPECT_TRUE(dialog->IsShown());
            EXPECT_EQ(owner.shows, 0);
        } else {
            EXPECT_TRUE(messages().empty());
            EXPECT_FALSE(dialog->IsShown());
            // After an accepted OK the slider stands at the start of the inserted span.
            EXPECT_FLOAT_EQ(owner.slider->getPosition(), static_cast<float>(dialog->m_start));
            EXPECT_EQ(owner.markRefreshes, 1);
            EXPECT_EQ(owner.shows, 1);
        }
        EXPECT_EQ(text(dialog->StartEdit()), c.startShown) << c.start;
        dialog->Destroy();
    }
}

TEST_F(KeyframeDialogs, InsertTimeFieldsAndSpinsBoundTheirValues) {
    auto* dialog = new CInsertTimeDialog(&owner, frame);
    EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("插入关键帧"));
    EXPECT_EQ(text(dialog->StartEdit()), "0");
    EXPECT_EQ(text(dialog->LengthEdit()), "1");
    dialog->Show();
    // The length steps by 0.1 above 0.2 and by 0.04 below, whatever the start.
    dialog->LengthEdit()->ChangeValue("0.3");
    // Called by hand because ChangeValue sends no event that would make the dialog take the 0.3.
    dialog->OnLengthChange();
    std::vector<std::string> lengths;
    for (int i = 0; i < 5; ++i) {
        // From 0.3 the first step is 0.1 and gives 0.2; 0.2 itself already takes the small step,
        // so 0.16, 0.12, 0.08 and 0.04 follow.
        spin(dialog->LengthSpin(), -1);
        lengths.push_back(text(dialog->LengthEdit()));
    }
    EXPECT_EQ(lengths, (std::vector<std::string>{"0.2", "0.16", "0.12", "0.08", "0.04"}));
    // 0.04 - 0.04 would leave nothing to insert, so the field holds at its minimum.
    spin(dialog->LengthSpin(), -1);
    EXPECT_EQ(text(dialog->LengthEdit()), "0.04");  // not above 0 becomes 0.04
    spin(dialog->LengthSpin(), +1);
    EXPECT_EQ(text(dialog->LengthEdit()), "0.08");
    // The start never goes below 0.
    spin(dialog->StartSpin(), -1);
    EXPECT_EQ(text(dialog->StartEdit()), "0");
    spin(dialog->StartSpin(), +1);
    EXPECT_EQ(text(dialog->StartEdit()), "0.04");
    // Typed values: -5 brings the prompt and becomes 0; a long fraction is rounded.
    dialog->StartEdit()->ChangeValue("-5");
    dialog->OnStartChange();
    EXPECT_EQ(text(dialog->StartEdit()), "0");
    // Exactly one message so far: the spins that ran into their limits above stopped there
    // silently, and only the typed -5 prompted.
    EXPECT_EQ(messages(), std::vector<std::string>{"Please enter a number between 0 and 800000."});
    dialog->StartEdit()->ChangeValue("2.345");
    dialog->OnStartChange();
    EXPECT_EQ(text(dialog->StartEdit()), "2.35");
    // A length typed and not yet taken is what the spin steps.
    dialog->LengthEdit()->ChangeValue("3");
    // ChangeValue leaves the field marked as unmodified; MarkDirty makes it look typed by the
    // user. The step is then 3 + 0.1, and not one from the 0.08 taken before.
    dialog->LengthEdit()->MarkDirty();
    spin(dialog->LengthSpin(), +1);
    EXPECT_EQ(text(dialog->LengthEdit()), "3.1");
    // Close hides the dialog; it is kept with its values.
    click(dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
    // The member holds the rounded value, the same as the field shows, and not the 2.345 that was
    // typed.
    EXPECT_DOUBLE_EQ(dialog->m_start, 2.35);
    dialog->Destroy();
}

TEST_F(KeyframeDialogs, InsertTimeWorksWithoutAKeyframeWindow) {
    SceneObject* o = keyed({1, 2});
    // Without an owner there is no slider to move and nothing to refresh, but the keys still
    // shift. The length is left at its default 1, so the key at 2 goes to 3 and the one at 1,
    // before the start, stays.
    auto* dialog = new CInsertTimeDialog(nullptr, frame);
    dialog->Show();
    dialog->StartEdit()->ChangeValue("1.5");
    click(dialog, wxID_OK);
    near_all(key_times(o), {1, 3}, "standalone");
    dialog->Destroy();
}

// ---- delete keyframes ---------------------------------------------------------------------

TEST_F(KeyframeDialogs, DeleteKeyframesSpinsAndFieldsKeepTheSpanInOrder) {
    // Set beforehand so that the next check can tell a constructor that clears the choice from one
    // that leaves it.
    g_delete_time = 1;
    auto* dialog = new CDeleteKeyframesDialog(&owner, frame);
    EXPECT_EQ(g_delete_time, 0);  // made anew, the choice starts off
    EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("删除被选物体或角色关键帧"));
    dialog->Show();
    // The field being left keeps its value and the other one gives way. Leaving the end at 1 with
    // the start at 3 pulls the start to 1 - 0.04 = 0.96; leaving the start at 12 with the end at
    // 10 pushes the end to 12 + 1 = 13. A negative start becomes 0, an end of 0 becomes 0.04, and
    // values are rounded to two decimals.
    struct Case {
        const char* start;
        const char* end;
        int field;  // 0: the start field is left, 1: the end field
        const char* startAfter;
        const char* endAfter;
    } cases[] = {
        {"3", "1", 1, "0.96", "1"},
        {"12", "10", 0, "12", "13"},
        {"-2", "5", 0, "0", "5"},
        {"0", "0", 1, "0", "0.04"},
        {"0.5", "0.3", 1, "0.26", "0.3"},
        {"1.234", "4", 0, "1.23", "4"},
    };
    for (const Case& c : cases) {
        dialog->StartEdit()->ChangeValue(c.start);
        dialog->EndEdit()->ChangeValue(c.end);
        // The leave handlers are called directly, so the cases don't depend on where the keyboard
        // focus is.
        if (c.field == 0) dialog->OnStartLeave();
        else dialog->OnEndLeave();
        EXPECT_EQ(text(dialog->StartEdit()), c.startAfter) << c.start << ".." << c.end;
        EXPECT_EQ(text(dialog->EndEdit()), c.endAfter) << c.start << ".." << c.end;
    }
    // The end spun down from 0.04 stays there; the start spun past the end pushes it.
    dialog->StartEdit()->ChangeValue("0");
    dialog->EndEdit()->ChangeValue("0.04");
    dialog->OnEndLeave();
    spin(dialog->EndSpin(), -1);
    EXPECT_EQ(text(dialog->EndEdit()), "0.04");
    // The first step brings the start to 0.04, level with the end, and the second to 0.08, past
    // it. The push happens at the second step, to 0.08 + 1 = 1.08; a push at the first would have
    // left 1.04.
    spin(dialog->StartSpin(), +1);
    spin(dialog->StartSpin(), +1);
    EXPECT_EQ(text(dialog->StartEdit()), "0.08");
    EXPECT_EQ(text(dialog->EndEdit()), "1.08");
    EXPECT_TRUE(messages().empty());  // no range prompts in this dialog
    dialog->Destroy();
}

TEST_F(KeyframeDialogs, DeleteKeyframesTable) {
    // Both ends of the span belong to it: 2 to 3 removes the keys at 2 and at 3. Closing the gap
    // moves later keys back by the span's length, so 4 becomes 3. Sound and narration keys are
    // deleted or moved only when the sounds box is ticked; then the sound at 4 goes to 3 and the
    // narration at 5 to 4. A refused span changes none of the tracks.
    struct Case {
        const char* start;
        const char* end;
        bool closeGap, sounds;
        std::vector<double> keys, soundKeys, narrationKeys;
        const char* message;
    } cases[] = {
        {"2", "3", false, false, {1, 4}, {1, 2.5, 4}, {2, 5}, nullptr},
        {"2", "3", true, false, {1, 3}, {1, 2.5, 4}, {2, 5}, nullptr},
        {"2", "3", false, true, {1, 4}, {1, 4}, {5}, nullptr},
        {"2", "3", true, true, {1, 3}, {1, 3}, {4}, nullptr},
        {"0", "10", false, false, {}, {1, 2.5, 4}, {2, 5}, nullptr},
        {"x", "3", false, true, {1, 2, 3, 4}, {1, 2.5, 4}, {2, 5}, "Please enter a number."},
        {"2", "", false, true, {1, 2, 3, 4}, {1, 2.5, 4}, {2, 5}, "Please enter a number."},
        {"-1", "3", false, true, {1, 2, 3, 4}, {1, 2.5, 4}, {2, 5}, "开始时间不能小于0!"},
        {"3", "2", false, true, {1, 2, 3, 4}, {1, 2.5, 4}, {2, 5}, "终止时间不能小于开始时间!"},
    };
    for (const Case& c : cases) {
        reset();
        scripted.ui.calls.clear();
        SceneObject* o = keyed({1, 2, 3, 4});
        // The sounds name a real WAV file because an accepted case fails on any message, including
        // one about a file that won't load.
        for (double t : {1.0, 2.5, 4.0}) g_sound_keyframes.insert(sound_key(t, silent_wav().c_str()));
        for (double t : {2.0, 5.0}) g_narration_keyframes.insert(narration_key(t, "说", "zh"));
        auto* dialog = new CDeleteKeyframesDialog(&owner, frame);
        dialog->Show();
        dialog->StartEdit()->ChangeValue(c.start);
        dialog->EndEdit()->ChangeValue(c.end);
        // The boxes start unticked in each case, since a new dialog clears the choice, so one
        // toggle always turns them on.
        if (c.closeGap) toggle(dialog->DeleteTimeBox());
        if (c.sounds) toggle(dialog->DeleteSoundsBox());
        click(dialog, wxID_OK);
        const std::string what = std::string(c.start) + ".." + c.end;
        near_all(key_times(o), c.keys, what);
        near_all(track_times(g_sound_keyframes), c.soundKeys, what + " sounds");
        near_all(track_times(g_narration_keyframes), c.narrationKeys, what + " narration");
        if (c.message) {
            EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << what;
            // Here OK refuses a negative start or a reversed span and keeps the dialog open; it
            // doesn't correct them quietly as leaving a field does.
            EXPECT_TRUE(dialog->IsShown());
        } else {
            // Reports each unexpected message with its text, which a bare check for emptiness
            // would not show.
            for (const std::string& m : messages()) ADD_FAILURE() << what << ": " << m;
            EXPECT_FALSE(dialog->IsShown());
            EXPECT_FLOAT_EQ(owner.slider->getPosition(), static_cast<float>(dialog->m_start));
        }
        // The choice outlives the OK that used it; only the box, or a new dialog, changes it.
        EXPECT_EQ(g_delete_time, c.closeGap ? 1 : 0);
        dialog->Destroy();
    }
}

TEST_F(KeyframeDialogs, TheDeleteTimeChoiceStaysForLaterRangeDeletes) {
    auto* dialog = new CDeleteKeyframesDialog(&owner, frame);
    dialog->Show();
    toggle(dialog->DeleteTimeBox());
    EXPECT_EQ(g_delete_time, 1);
    // The span's keys don't matter here; the OK is needed to show that closing the dialog keeps
    // the choice.
    dialog->StartEdit()->ChangeValue("0");
    dialog->EndEdit()->ChangeValue("0.5");
    click(dialog, wxID_OK);
    EXPECT_FALSE(dialog->IsShown());
    // Shown again, the box shows the choice in force.
    dialog->m_deleteTime = 0;
    dialog->Show();
    EXPECT_TRUE(dialog->DeleteTimeBox()->GetValue());
    // The sound dialog's Delete Current closes the gap too.
    for (double t : {2.0, 3.0, 6.0}) g_sound_keyframes.insert(sound_key(t, silent_wav().c_str()));
    CSoundKeyframeDialog sound(frame);
    // Setting the member alone would leave the old time on display; the transfer writes 3 into the
    // start field before the click.
    sound.m_startTime = 3.0;
    sound.TransferDataToWindow();
    click(&sound, CSoundKeyframeDialog::IDC_DELETE_CURRENT);
    // The deletion covers 0.1 on either side of 3, a span of 0.2. The key at 2 lies before it and
    // stays; the one at 6 moves back to 5.8.
    near_all(track_times(g_sound_keyframes), {2.0, 5.8}, "closed gap");
    dialog->Destroy();
}

// ---- sound keys -----------------------------------------------------------------------------

TEST_F(KeyframeDialogs, SoundDialogOpensOnThePreviousKey) {
    {
        CSoundKeyframeDialog dialog(frame);
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("音效关键帧"));
        // These dialogs are never shown, so the handler that fills the fields is called by hand.
        dialog.OnShowWindow();
        EXPECT_EQ(text(dialog.StartEdit()), "0.1");
        EXPECT_EQ(text(dialog.LengthEdit()), "5");
        EXPECT_EQ(text(dialog.VolumeEdit()), "10");
        EXPECT_FALSE(dialog.LoopBox()->GetValue());
        EXPECT_TRUE(text(dialog.FileEdit()).empty());
    }
    // 0.05 lies before the 0.1 that the dialog starts from, so this is the key before it, and its
    // values replace the defaults.
    SoundKeyframe key = sound_key(0.05, "/tmp/x.wav");
    key.loop = 1;
    key.volume = 7;
    g_sound_keyframes.insert(key);
    CSoundKeyframeDialog dialog(frame);
    dialog.OnShowWindow();
    EXPECT_EQ(text(dialog.StartEdit()), "0.05");
    EXPECT_EQ(text(dialog.FileEdit()), "/tmp/x.wav");
    EXPECT_EQ(text(dialog.VolumeEdit()), "7");
    EXPECT_TRUE(dialog.LoopBox()->GetValue());
    // A looping key has no play length.
    EXPECT_FALSE(dialog.LengthEdit()->IsEnabled());
    EXPECT_FALSE(dialog.LengthSpin()->IsEnabled());
    EXPECT_FALSE(dialog.LengthLabel()->IsEnabled());
    EXPECT_EQ(dialog.LengthLabel()->GetId(), CSoundKeyframeDialog::IDC_LENGTH_LABEL);
    // Unticking the loop gives the length back at once, without reopening the dialog.
    toggle(dialog.LoopBox());
    EXPECT_TRUE(dialog.LengthEdit()->IsEnabled());
    EXPECT_TRUE(dialog.LengthSpin()->IsEnabled());
}

TEST_F(KeyframeDialogs, SoundInsertTable) {
    // The file's ending is compared without regard to case, and as a whole: .MP3 passes and .wave
    // does not. An empty path fails the same check. Start and length must be numbers from 0 to
    // 9000000000.
    struct Case {
        const char* file;
        const char* start;
        const char* length;
        bool added;
        const char* message;
    } cases[] = {
        {"/w/a.wav", "2", "3", true, nullptr},
        {"/w/a.MP3", "2", "3", true, nullptr},
        {"/w/a.wave", "2", "3", false, "出错: 音频文件不是'.wav或.mp3'格式!"},
        {"", "2", "3", false, "出错: 音频文件不是'.wav或.mp3'格式!"},
        {"/w/a.wav", "-1", "3", false, "Please enter a number between 0 and 9000000000."},
        {"/w/a.wav", "", "3", false, "Please enter a number."},
        {"/w/a.wav", "2", "-3", false, "Please enter a number between 0 and 9000000000."},
        {"/w/a.wav", "2", "abc", false, "Please enter a number."},
    };
    for (const Case& c : cases) {
        g_sound_keyframes.clear();
        scripted.ui.calls.clear();
        CSoundKeyframeDialog dialog(frame);
        dialog.FileEdit()->ChangeValue(wxString::FromUTF8(c.file));
        dialog.StartEdit()->ChangeValue(c.start);
        dialog.LengthEdit()->ChangeValue(c.length);
        dialog.VolumeEdit()->ChangeValue("8");
        // OK inserts the key rather than closing, so the track can be read straight after the
        // click.
        click(&dialog, wxID_OK);
        const std::string what = std::string(c.file) + " " + c.start + " " + c.length;
        if (c.added) {
            ASSERT_EQ(g_sound_keyframes.keys().size(), 1u) << what;
            const SoundKeyframe& k = g_sound_keyframes.keys()[0];
            EXPECT_EQ(k.time, 2.0);
            EXPECT_EQ(k.length, 3.0);
            EXPECT_EQ(k.volume, 8.0);
            EXPECT_STREQ(k.path, c.file);
            // The test creates no file at these paths, so other messages may appear; only the one
            // about the format would mean that the path was refused.
            for (const std::string& m : messages()) EXPECT_NE(m, "出错: 音频文件不是'.wav或.mp3'格式!");
        } else {
            EXPECT_TRUE(g_sound_keyframes.keys().empty()) << what;
            ASSERT_FALSE(messages().empty()) << what;
            // Only the first message is compared, so the check says nothing about later ones; the
            // track above must have stayed empty.
            EXPECT_EQ(messages()[0], c.message) << what;
        }
    }
}

TEST_F(KeyframeDialogs, SoundKeysAreBrowsedReplacedAndDeleted) {
    for (double t : {1.0, 4.0}) g_sound_keyframes.insert(sound_key(t, t == 1.0 ? "/w/one.wav" : "/w/four.wav"));
    CSoundKeyframeDialog dialog(frame);
    // No key stands at 2. Browsing goes by the time in the field, so Next finds the first later
    // key, at 4, and needs no current key to start from.
    dialog.StartEdit()->ChangeValue("2");
    click(&dialog, CSoundKeyframeDialog::IDC_NEXT);
    EXPECT_EQ(text(dialog.StartEdit()), "4");
    EXPECT_EQ(text(dialog.FileEdit()), "/w/four.wav");
    click(&dialog, CSoundKeyframeDialog::IDC_NEXT);  // none after: the fields stay
    EXPECT_EQ(text(dialog.StartEdit()), "4");
    // From 4 the search backwards has to pass over the key at 4 itself and stop at 1.
    click(&dialog, CSoundKeyframeDialog::IDC_PREVIOUS);
    EXPECT_EQ(text(dialog.StartEdit()), "1");
    EXPECT_EQ(text(dialog.FileEdit()), "/w/one.wav");
    // A key at the time of an existing one replaces it.
    dialog.FileEdit()->ChangeValue("/w/new.mp3");
    click(&dialog, wxID_OK);
    // Still two keys: the new one took the place of the key at 1. The track is in time order, so
    // it is the first item.
    ASSERT_EQ(g_sound_keyframes.keys().size(), 2u);
    EXPECT_STREQ(g_sound_keyframes.keys()[0].path, "/w/new.mp3");
    // Delete current takes the key within 0.1 of the shown time and resets the fields.
    dialog.StartEdit()->ChangeValue("4.05");
    click(&dialog, CSoundKeyframeDialog::IDC_DELETE_CURRENT);
    near_all(track_times(g_sound_keyframes), {1.0}, "deleted");
    // The start keeps the typed 4.05 and not the deleted key's 4, so browsing and spinning go on
    // from there.
    EXPECT_EQ(text(dialog.StartEdit()), "4.05");
    EXPECT_EQ(text(dialog.LengthEdit()), "5");
    EXPECT_TRUE(text(dialog.FileEdit()).empty());
    // Spins: start by 0.5, length and volume by 1.
    wxSpinButton* startSpin = static_cast<wxSpinButton*>(dialog.FindWindow(CSoundKeyframeDialog::IDC_START_SPIN));
    spin(startSpin, +1);
    // One step of 0.5 from the 4.05 that the deletion left in the field.
    EXPECT_EQ(text(dialog.StartEdit()), "4.55");
    spin(dialog.LengthSpin(), -1);
    // Steps down from 5, the default that the reset put back, not from the deleted key's length of
    // 2.
    EXPECT_EQ(text(dialog.LengthEdit()), "4");
}

TEST_F(KeyframeDialogs, SoundBrowseTakesTheChosenFileOrEmptiesTheField) {
    CSoundKeyframeDialog dialog(frame);
    dialog.FileEdit()->ChangeValue("/w/old.wav");
    // The scripted UI hands out its queued files in turn. With one queued, the first click gets it
    // and the second finds none, which counts as a cancelled choice.
    scripted.ui.files.push_back(std::string("/w/音效/boom.wav"));
    click(&dialog, wx_control_id(CSoundKeyframeDialog::IDC_BROWSE));
    EXPECT_EQ(text(dialog.FileEdit()), "/w/音效/boom.wav");
    ASSERT_FALSE(scripted.ui.calls.empty());
    click(&dialog, wx_control_id(CSoundKeyframeDialog::IDC_BROWSE));  // cancelled
    // Cancelling doesn't bring the earlier path back: the field ends up empty.
    EXPECT_TRUE(text(dialog.FileEdit()).empty());
}

// ---- narration keys ------------------------------------------------------------------------

TEST_F(KeyframeDialogs, NarrationDialogOpensAtTheAnimationTime) {
    g_animation_time = 12.0;
    VoicedNarrationDialog dialog(frame);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("解说词与语音关键帧"));
    // OnInitDialog comes first because it fills the voice list; a key's voice can be selected by
    // name only once the names are there.
    dialog.OnInitDialog();
    dialog.OnShowWindow();
    // Without an earlier key the start is the animation time plus 0.1, so 12 gives 12.1.
    EXPECT_EQ(text(dialog.StartEdit()), "12.1");
    EXPECT_EQ(text(dialog.TextEdit()), "解说词在这里");
    EXPECT_EQ(text(dialog.VolumeEdit()), "100");
    EXPECT_EQ(text(dialog.RateEdit()), "0");
    ASSERT_EQ(dialog.VoiceList()->GetCount(), 2u);
    EXPECT_EQ(dialog.VoiceList()->GetSelection(), 0);
    // With a key before: its values, its voice chosen by name.
    g_narration_keyframes.insert(narration_key(3.0, "开始", "en-us"));
    dialog.OnInitDialog();
    dialog.OnShowWindow();
    EXPECT_EQ(text(dialog.StartEdit()), "3");
    EXPECT_EQ(text(dialog.TextEdit()), "开始");
    EXPECT_EQ(text(dialog.VolumeEdit()), "40");
    EXPECT_EQ(text(dialog.RateEdit()), "3");
    EXPECT_EQ(dialog.VoiceList()->GetStringSelection(), "en-us");
    EXPECT_TRUE(messages().empty());
}

TEST_F(KeyframeDialogs, NarrationVoiceListFailures) {
    // The first message says that COM could not be initialised, the second that no voice package
    // is installed. The two must stay distinct, as the cure for each differs.
    struct Case {
        bool engine;
        std::vector<std::string> voices;
        const char* message;
    } cases[] = {{false, {}, "初始化COM组件失败!"}, {true, {}, "该机器没有安装语音包!"}};
    for (const Case& c : cases) {
        scripted.ui.calls.clear();
        g_narration_keyframes.clear();
        VoicedNarrationDialog dialog(frame);
        dialog.engine = c.engine;
        dialog.voices = c.voices;
        dialog.OnInitDialog();
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        // Either failure leaves the list empty but the dialog usable, so a key can still be
        // inserted without a voice.
        EXPECT_EQ(dialog.VoiceList()->GetCount(), 0u);
        // An insertion then stores an empty voice name.
        click(&dialog, wxID_OK);
        ASSERT_EQ(g_narration_keyframes.keys().size(), 1u);
        EXPECT_STREQ(g_narration_keyframes.keys()[0].voice, "");
    }
}

TEST_F(KeyframeDialogs, NarrationInsertTable) {
    // Both limits are allowed: volume 0, rate -10 and start 0 are stored. Volume and rate must be
    // whole numbers, so 8.5 is refused as not being an integer even though it lies in the range.
    // Each refused case has a single bad field, which ties its message to that field.
    struct Case {
        const char* say;
        const char* volume;
        const char* rate;
        const char* start;
        const char* message;  // null: stored
    } cases[] = {
        {"你好", "80", "-2", "5", nullptr},
        {"你好", "0", "-10", "0", nullptr},
        {"", "80", "0", "5", "解说词内容不能为空!"},
        {"你好", "101", "0", "5", "Please enter an integer between 0 and 100."},
        {"你好", "8.5", "0", "5", "Please enter an integer."},
        {"你好", "80", "11", "5", "Please enter an integer between -10 and 10."},
        {"你好", "80", "x", "5", "Please enter an integer."},
        {"你好", "80", "0", "-1", "Please enter a number between 0 and 9000000000."},
        {"你好", "80", "0", "9000000001", "Please enter a number between 0 and 9000000000."},
        {"你好", "80", "0", "", "Please enter a number."},
    };
    for (const Case& c : cases) {
        g_narration_keyframes.clear();
        scripted.ui.calls.clear();
        VoicedNarrationDialog dialog(frame);
        dialog.OnInitDialog();
        dialog.VoiceList()->SetSelection(1);
        // SetSelection sends no event, so the choice event is sent by hand; the dialog then takes
        // index 1 and the name en-us as it would after a click.
        wxCommandEvent chosen(wxEVT_CHOICE, CNarrationKeyframeDialog::IDC_VOICE);
        chosen.SetEventObject(dialog.VoiceList());
        dialog.VoiceList()->GetEventHandler()->ProcessEvent(chosen);
        dialog.TextEdit()->ChangeValue(wxString::FromUTF8(c.say));
        dialog.VolumeEdit()->ChangeValue(c.volume);
        dialog.RateEdit()->ChangeValue(c.rate);
        dialog.StartEdit()->ChangeValue(c.start);
        click(&dialog, wxID_OK);
        const std::string what = std::string(c.volume) + " " + c.rate + " " + c.start;
        if (c.message) {
            EXPECT_TRUE(g_narration_keyframes.keys().empty()) << what;
            // One message exactly, and no key: the check comes before anything is stored.
            EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << what;
            // The track is empty after a refusal, so the checks on its first key must be skipped.
            continue;
        }
        EXPECT_TRUE(messages().empty()) << what;
        ASSERT_EQ(g_narration_keyframes.keys().size(), 1u) << what;
        const NarrationKeyframe& k = g_narration_keyframes.keys()[0];
        EXPECT_STREQ(k.text, c.say);
        EXPECT_EQ(k.volume, std::stoi(c.volume));
        EXPECT_EQ(k.rate, std::stoi(c.rate));
        EXPECT_EQ(k.time, std::stod(c.start));
        EXPECT_EQ(k.voiceIndex, 1);
        EXPECT_STREQ(k.voice, "en-us");
    }
}

TEST_F(KeyframeDialogs, NarrationSpinsStopAtTheirLimits) {
    VoicedNarrationDialog dialog(frame);
    dialog.OnInitDialog();
    auto* volume = static_cast<wxSpinButton*>(dialog.FindWindow(CNarrationKeyframeDialog::IDC_VOLUME_SPIN));
    auto* rate = static_cast<wxSpinButton*>(dialog.FindWindow(CNarrationKeyframeDialog::IDC_RATE_SPIN));
    auto* start = static_cast<wxSpinButton*>(dialog.FindWindow(CNarrationKeyframeDialog::IDC_START_SPIN));
    spin(volume, +1);
    EXPECT_EQ(text(dialog.VolumeEdit()), "100");
    // 95 steps down from 100 would reach 5, but the spin stops at 10, although a volume down to 0
    // may be typed.
    for (int i = 0; i < 95; ++i) spin(volume, -1);
    EXPECT_EQ(text(dialog.VolumeEdit()), "10");
    // Seven steps up from 0 stop at 5, and the twelve down that follow stop at -5 where they would
    // have reached -7. Typed rates may go further, to 10 either way.
    for (int i = 0; i < 7; ++i) spin(rate, +1);
    EXPECT_EQ(text(dialog.RateEdit()), "5");
    for (int i = 0; i < 12; ++i) spin(rate, -1);
    EXPECT_EQ(text(dialog.RateEdit()), "-5");
    dialog.StartEdit()->ChangeValue("0.2");
    // Takes the 0.2 into the dialog, since ChangeValue raised no event. The spin down by 0.5 would
    // then give -0.3 and is held at 0.
    dialog.TransferDataFromWindow();
    spin(start, -1);
    EXPECT_EQ(text(dialog.StartEdit()), "0");
    spin(start, +1);
    EXPECT_EQ(text(dialog.StartEdit()), "0.5");
}

// What is typed is read as it changes: a spin then steps the typed value, not the one shown
// before; a text that is no number yet is passed over without a prompt and the spin steps the
// last number.
TEST_F(KeyframeDialogs, ATypedValueThenSpunStepsFromWhatWasTyped) {
    // Both dialogs have to outlive the table, which keeps bare pointers to their controls.
    CSoundKeyframeDialog sound(frame);
    VoicedNarrationDialog narration(frame);
    narration.OnInitDialog();
    auto spin_of = [](wxWindow* dialog, int id) { return static_cast<wxSpinButton*>(dialog->FindWindow(id)); };
    struct Case {
        const char* name;
        wxTextCtrl* edit;
        wxSpinButton* spin;
        const char* typed;
        int delta;
        const char* shown;
    };
    // The order matters: the fourth case types 7x into the field that the first one left at 3.5.
    // That text is passed over, so the spin gives 3.5 + 0.5 = 4.
    const Case cases[] = {
        {"sound start", sound.StartEdit(), spin_of(&sound, CSoundKeyframeDialog::IDC_START_SPIN), "3", +1, "3.5"},
        {"sound length", sound.LengthEdit(), sound.LengthSpin(), "2", -1, "1"},
        {"sound volume", sound.VolumeEdit(), spin_of(&sound, CSoundKeyframeDialog::IDC_VOLUME_SPIN), "4", +1, "5"},
        {"sound start, a text that is no number: from 3.5", sound.StartEdit(),
         spin_of(&sound, CSoundKeyframeDialog::IDC_START_SPIN), "7x", +1, "4"},
        {"narration start", narration.StartEdit(), spin_of(&narration, CNarrationKeyframeDialog::IDC_START_SPIN),
         "12", -1, "11.5"},
        {"narration volume", narration.VolumeEdit(), spin_of(&narration, CNarrationKeyframeDialog::IDC_VOLUME_SPIN),
         "40", +1, "41"},
        {"narration rate", narration.RateEdit(), spin_of(&narration, CNarrationKeyframeDialog::IDC_RATE_SPIN), "-2",
         -1, "-3"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.spin, nullptr) << c.name;
        // SetValue, unlike ChangeValue, raises the text event, so the dialog reads the new text
        // just as it does when a user types.
        c.edit->SetValue(c.typed);
        spin(c.spin, c.delta);
        EXPECT_EQ(text(c.edit), c.shown) << c.name;
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(KeyframeDialogs, NarrationDeleteCurrentTakesTheKeyWithinATenth) {
    // Seen from 5.05 the first key is 0.05 away and the second 0.15, so the limit of 0.1 takes
    // only the first.
    for (double t : {5.0, 5.2}) g_narration_keyframes.insert(narration_key(t, "说", "zh"));
    VoicedNarrationDialog dialog(frame);
    dialog.OnInitDialog();
    // Moves the selection off the first voice, so that the check below can see the deletion put it
    // back.
    dialog.VoiceList()->SetSelection(1);
    dialog.StartEdit()->ChangeValue("5.05");
    click(&dialog, CNarrationKeyframeDialog::IDC_DELETE_CURRENT);
    near_all(track_times(g_narration_keyframes), {5.2}, "narration delete");
    EXPECT_EQ(text(dialog.TextEdit()), "");
    EXPECT_EQ(text(dialog.VolumeEdit()), "100");
    EXPECT_EQ(text(dialog.RateEdit()), "0");
    EXPECT_EQ(text(dialog.StartEdit()), "5.05");
    EXPECT_EQ(dialog.VoiceList()->GetSelection(), 0);
    // Previous and Next walk the track from the shown time.
    click(&dialog, CNarrationKeyframeDialog::IDC_NEXT);
    EXPECT_EQ(text(dialog.StartEdit()), "5.2");
    EXPECT_EQ(text(dialog.TextEdit()), "说");
}

TEST_F(KeyframeDialogs, SoundAndNarrationDialogsRunModallyAndKeepTheirValues) {
    CSoundKeyframeDialog sound(frame);
    int runs = 0;
    // ShowModal doesn't return until the dialog ends, so the action is queued beforehand and runs
    // from the modal loop. It returns false while the dialog isn't up yet, to be tried again, and
    // true once it has acted.
    retry_from_event_loop([&] {
        auto* shown = find_modal<CSoundKeyframeDialog>();
        if (!shown) return false;
        ++runs;
        shown->EndModal(wxID_CANCEL);  // "关闭"
        return true;
    });
    EXPECT_EQ(sound.ShowModal(), wxID_CANCEL);
    // Proves that the queued action found the dialog and closed it, and did so once.
    EXPECT_EQ(runs, 1);
    EXPECT_DOUBLE_EQ(sound.m_startTime, 0.1);
    EXPECT_TRUE(g_sound_keyframes.keys().empty());  // closing changes no track

    VoicedNarrationDialog narration(frame);
    // Set after the dialog was constructed: the key stored at 2.1 below shows that the time is
    // read when the dialog opens.
    g_animation_time = 2.0;
    retry_from_event_loop([&] {
        auto* shown = find_modal<VoicedNarrationDialog>();
        if (!shown) return false;
        click(shown, wxID_OK);  // inserts and stays open
        EXPECT_TRUE(shown->IsShown());
        // OK doesn't end the modal loop in this dialog, so without this call ShowModal would go on
        // waiting.
        shown->EndModal(wxID_CANCEL);
        return true;
    });
    EXPECT_EQ(narration.ShowModal(), wxID_CANCEL);
    ASSERT_EQ(g_narration_keyframes.keys().size(), 1u);
    EXPECT_DOUBLE_EQ(g_narration_keyframes.keys()[0].time, 2.1);
    EXPECT_STREQ(g_narration_keyframes.keys()[0].text, "解说词在这里");
}

}  // namespace

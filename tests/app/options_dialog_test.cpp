/*
 * Drives the option dialog through its controls and compares them with the globals they set and
 * with the OPTION section of the settings file. Building a dialog reads that file, takes a default
 * for each absent key tested here, and sets controls and globals together. Slider moves and a
 * typed distance reach the globals at once; OK writes the file, while Cancel brings the stored
 * values back. Since the state is global and the file is shared, each test depends on the fixture
 * removing the file before and after it.
 */
#include "app_fixture.h"
#include "dialog_controls.h"

#include "app/main_frame.h"
#include "dialogs/options_dialog.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/view_settings.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/slider.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The settings file of the test's work directory, absent at the start and at the end.
class OptionDialogTest : public ::testing::Test {
protected:
    // Removing a file that does not exist is no error for std::filesystem::remove, so the first
    // test and those that write nothing pass through here as well.
    void SetUp() override { std::filesystem::remove(path_); }
    void TearDown() override { std::filesystem::remove(path_); }

    // The fallback -999 is a value no test stores, so a key that was never written can be told
    // from one that holds 0 or a default.
    int key(const char* name) { return read_profile_int(path_, "OPTION", name, -999); }
    void set_key(const char* name, const std::string& value) { write_profile_string(path_, "OPTION", name, value); }

    const std::string path_ = settings_file_path();
};

wxSlider* slider(wxWindow* dialog, int id) { return dialog_control<wxSlider>(dialog, id); }
wxChoice* sizes(wxWindow* dialog) { return dialog_control<wxChoice>(dialog, COptionDialog::kIdTextureSize); }

// SetValue moves the slider without sending an event, so the event a user's drag would send is
// built by hand and processed before the function returns. A failed ASSERT leaves only this
// helper, not the calling test.
void move_slider(wxWindow* dialog, int id, int position) {
    wxSlider* s = slider(dialog, id);
    ASSERT_NE(s, nullptr) << id;
    s->SetValue(position);
    wxCommandEvent moved(wxEVT_SLIDER, s->GetId());
    moved.SetInt(position);
    moved.SetEventObject(s);
    s->GetEventHandler()->ProcessEvent(moved);
}

// SetSelection sends no event either, and none is made up here: the size chosen this way is
// checked only after OK, where the dialog has to read it from the control.
void choose_size(wxWindow* dialog, int index) {
    sizes(dialog)->SetSelection(index);
}

}  // namespace

TEST_F(OptionDialogTest, WithoutASettingsFileTheDefaultsShow) {
    // Both globals start opposite to their defaults, so the ticked boxes below can only come from
    // the missing file and not from what the globals held before.
    g_mipmap = 0;
    g_background_sound_on = 0;
    COptionDialog dialog(g_main_frame);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("选项 Option"));
    EXPECT_EQ(slider(&dialog, COptionDialog::kIdSpeed)->GetValue(), 1);
    // The slider counts in tenths: stop 1 gives a speed of 0.1, and 250 in the next test gives
    // 25.0.
    EXPECT_DOUBLE_EQ(g_transform_speed, 0.1);
    EXPECT_EQ(slider(&dialog, COptionDialog::kIdViewAngle)->GetValue(), 60);
    EXPECT_FLOAT_EQ(g_view_angle, 60.0f);
    EXPECT_EQ(field_text(&dialog, COptionDialog::kIdDistance), "16000");
    EXPECT_DOUBLE_EQ(g_visible_distance, 16000.0);
    EXPECT_EQ(sizes(&dialog)->GetStringSelection(), "4096");
    EXPECT_EQ(g_texture_size, 4096);
    EXPECT_TRUE(is_checked(&dialog, COptionDialog::kIdMipmap));
    EXPECT_TRUE(is_checked(&dialog, COptionDialog::kIdBackgroundMusic));
    EXPECT_EQ(slider(&dialog, COptionDialog::kIdVolume)->GetValue(), 1);
    EXPECT_EQ(g_sound_volume, 1);
    EXPECT_FALSE(std::filesystem::exists(path_));  // opening writes nothing
}

// The first dialog lives in its own block, so it is gone before the second is built and the second
// can learn the choices only from what was stored.
TEST_F(OptionDialogTest, OkStoresWhatWasChosenAndTheNextDialogShowsIt) {
    set_key("FULL_SCREEN", "1");
    {
        COptionDialog dialog(g_main_frame);
        move_slider(&dialog, COptionDialog::kIdSpeed, 250);
        move_slider(&dialog, COptionDialog::kIdViewAngle, 90);
        move_slider(&dialog, COptionDialog::kIdVolume, 7);
        choose_size(&dialog, 3);
        type_into(&dialog, COptionDialog::kIdDistance, "5000");
        set_check(&dialog, COptionDialog::kIdMipmap, false);
        set_check(&dialog, COptionDialog::kIdBackgroundMusic, false);
        click_button(&dialog, wxID_OK);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    }
    EXPECT_EQ(key("TRANSFM_SPEED"), 250);
    EXPECT_EQ(key("VIEW_ANGLE"), 90);
    EXPECT_EQ(key("VISIBLE_DISTANCE"), 5000);
    EXPECT_EQ(key("TEXTURE_SIZE"), 1024);
    EXPECT_EQ(key("MIPMAP"), 0);
    EXPECT_EQ(key("BACKGROUND_SOUND"), 0);
    EXPECT_EQ(key("SOUND_VOLUME"), 7);
    EXPECT_EQ(key("FULL_SCREEN"), 1);  // read, never written
    EXPECT_EQ(g_full_screen, 1);

    COptionDialog again(g_main_frame);
    EXPECT_EQ(sizes(&again)->GetStringSelection(), "1024");
    EXPECT_EQ(slider(&again, COptionDialog::kIdSpeed)->GetValue(), 250);
    EXPECT_DOUBLE_EQ(g_transform_speed, 25.0);
    EXPECT_EQ(field_text(&again, COptionDialog::kIdDistance), "5000");
    EXPECT_FALSE(is_checked(&again, COptionDialog::kIdMipmap));
    EXPECT_FALSE(is_checked(&again, COptionDialog::kIdBackgroundMusic));
    EXPECT_EQ(slider(&again, COptionDialog::kIdVolume)->GetValue(), 7);
}

// Two kinds of key are covered: volume and angle are stored beforehand and must return to 3 and
// 45, while speed, distance and mipmap have no key and must return to their defaults 0.1, 16000
// and 1.
TEST_F(OptionDialogTest, ChangesTakeEffectAtOnceAndCancelPutsTheStoredOnesBack) {
    set_key("SOUND_VOLUME", "3");
    set_key("VIEW_ANGLE", "45");
    COptionDialog dialog(g_main_frame);
    move_slider(&dialog, COptionDialog::kIdVolume, 9);
    move_slider(&dialog, COptionDialog::kIdViewAngle, 100);
    move_slider(&dialog, COptionDialog::kIdSpeed, 30);
    type_into(&dialog, COptionDialog::kIdDistance, "777");
    set_check(&dialog, COptionDialog::kIdMipmap, false);
    EXPECT_EQ(g_sound_volume, 9);
    EXPECT_FLOAT_EQ(g_view_angle, 100.0f);
    EXPECT_DOUBLE_EQ(g_transform_speed, 3.0);
    EXPECT_DOUBLE_EQ(g_visible_distance, 777.0);
    EXPECT_EQ(g_mipmap, 0);

    click_button(&dialog, wxID_CANCEL);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(g_sound_volume, 3);
    EXPECT_FLOAT_EQ(g_view_angle, 45.0f);
    EXPECT_DOUBLE_EQ(g_transform_speed, 0.1);
    EXPECT_DOUBLE_EQ(g_visible_distance, 16000.0);
    EXPECT_EQ(g_mipmap, 1);
    // Cancel resets the controls as well as the globals, so a dialog object that is shown again
    // does not display the abandoned 9.
    EXPECT_EQ(slider(&dialog, COptionDialog::kIdVolume)->GetValue(), 3);
    EXPECT_EQ(key("VIEW_ANGLE"), 45);
    EXPECT_EQ(key("TRANSFM_SPEED"), -999);  // nothing written
}

// Limits are applied when the file is read, not when it is written: the file keeps the odd value
// while the controls show one in range. Text that is no number and a number too large for an int
// must also end inside the range, here at 1 and 120.
TEST_F(OptionDialogTest, ValuesOutOfRangeInTheFileAreBroughtIntoRange) {
    struct Case {
        const char* key;
        const char* stored;
        int slider_id;  // 0: none
        int shown;
    };
    const Case cases[] = {
        {"SOUND_VOLUME", "-5", COptionDialog::kIdVolume, 1},
        {"SOUND_VOLUME", "40", COptionDialog::kIdVolume, 10},
        {"TRANSFM_SPEED", "5000", COptionDialog::kIdSpeed, 800},
        {"TRANSFM_SPEED", "fast", COptionDialog::kIdSpeed, 1},
        {"VIEW_ANGLE", "3", COptionDialog::kIdViewAngle, 10},
        {"VIEW_ANGLE", "99999999999", COptionDialog::kIdViewAngle, 120},
    };
    for (const Case& c : cases) {
        // A fresh file for each case keeps the key of the case before from taking part.
        std::filesystem::remove(path_);
        set_key(c.key, c.stored);
        COptionDialog dialog(g_main_frame);
        EXPECT_EQ(slider(&dialog, c.slider_id)->GetValue(), c.shown) << c.key << "=" << c.stored;
    }
    std::filesystem::remove(path_);
    set_key("SOUND_VOLUME", "-5");
    // Called without a dialog, the reader turns -5 into 0, whereas the slider above showed 1 for
    // the same stored value. Global and slider therefore differ at this end of the range.
    read_option_settings(path_);
    EXPECT_EQ(g_sound_volume, 0);  // silence, shown at the slider's lowest stop

    const struct {
        const char* stored;
        const char* shown;
        int size;
    } textures[] = {{"3000", "2048", 2048}, {"64", "128", 128}, {"100000", "8192", 8192}, {"512", "512", 512}};
    // Sizes must come out as one of the list's entries: 64 rises to the lowest, 128, 100000 falls
    // to the highest, 8192, and 3000, between 2048 and 4096, becomes 2048.
    for (const auto& t : textures) {
        set_key("TEXTURE_SIZE", t.stored);
        COptionDialog dialog(g_main_frame);
        EXPECT_EQ(sizes(&dialog)->GetStringSelection(), t.shown) << t.stored;
        EXPECT_EQ(g_texture_size, t.size) << t.stored;
    }

    set_key("VISIBLE_DISTANCE", "2");
    COptionDialog dialog(g_main_frame);
    EXPECT_EQ(field_text(&dialog, COptionDialog::kIdDistance), "10");
}

// The typed values are one below the minimum, one above the maximum, a word and nothing. None may
// reach the global, which keeps the default 16000 even before OK is pressed.
TEST_F(OptionDialogTest, ADistanceOutsideItsRangeIsRefusedOnOk) {
    ScopedScriptedUi scripted;
    for (const char* typed : {"9", "2147483648", "far", ""}) {
        COptionDialog dialog(g_main_frame);
        // A return code of 0 set beforehand makes a refused OK visible: had the dialog closed, the
        // code would be wxID_OK.
        dialog.SetReturnCode(0);
        type_into(&dialog, COptionDialog::kIdDistance, typed);
        EXPECT_DOUBLE_EQ(g_visible_distance, 16000.0) << typed;
        click_button(&dialog, wxID_OK);
        EXPECT_EQ(dialog.GetReturnCode(), 0) << typed;
        EXPECT_FALSE(std::filesystem::exists(path_)) << typed;
    }
    std::vector<std::string> messages;
    for (const auto& call : scripted.ui.calls)
        if (call.kind == "message") messages.push_back(call.text);
    // Four dialogs give exactly four prompts, so typing a bad value and then pressing OK brings
    // one prompt in total, not one for each action.
    EXPECT_EQ(messages, std::vector<std::string>(4, "Please enter an integer between 10 and 2147483647."));
}

TEST_F(OptionDialogTest, TheMusicFollowsTheVolumeSliderAndTheMusicCheckAtOnce) {
    ScopedScriptedUi scripted;
    if (!prepare_background_player()) GTEST_SKIP() << "no sound device here";
    const auto folder = fresh_test_folder("options_dialog");
    write_wav(folder / "music.wav");
    ASSERT_EQ(g_background_player->loadFile(g_sound_device, (folder / "music.wav").string().c_str()), 1);
    set_key("SOUND_VOLUME", "3");
    {
        COptionDialog dialog(g_main_frame);
        move_slider(&dialog, COptionDialog::kIdVolume, 8);
        // Each slider stop is worth 300 in the player's volume: stop 8 gives -600, and the stored
        // stop 3, back after Cancel, gives -2100. Stop 10 would give 0.
        EXPECT_EQ(g_background_player->volume(), 8 * 300 - 3000);
        set_check(&dialog, COptionDialog::kIdBackgroundMusic, true);
        EXPECT_FALSE(g_background_player->looping());  // played once from its start
        click_button(&dialog, wxID_CANCEL);
        EXPECT_EQ(g_background_player->volume(), 3 * 300 - 3000);
    }
    // The player is a global that outlives the test, so the music loaded above is let go here.
    g_background_player->release();
}

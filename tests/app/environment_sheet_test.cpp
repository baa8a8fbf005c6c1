// The environment sheet in the program's frame: the Environment command and the scene tree's
// Property open it; its pages' controls write gravity, air viscosity, the views' background, the
// music setting, the lights and the winds at once, and the perspective view draws the change;
// numbers out of range are bounded, bad music files are refused, and a light or wind that another
// command removed is not written.
// The tree's header before the fixture's GLX header, whose X11 macros (None) would break it.
#include "dialogs/environment_sheet.h"
#include "app/velmor_doc.h"
#include "app/velmor_tree_view.h"
#include "dialog_controls.h"
#include "tree_clicks.h"
#include "file_command_fixture.h"
#include "garment/simulation_setup.h"
#include "platform/profile.h"
#include "scene/lights_winds.h"

#include <wx/radiobut.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Opens the sheet through the real command before each test, with default lights, no winds and a
// scripted colour chooser. The frame outlives a test, so state left in it or in the globals has to
// be reset here.
class EnvironmentSheet : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        // The records are reset before the command shows the sheet, so that the pages find the
        // default lights and no winds.
        set_default_lights();
        g_wind_count = 0;
        // Stands in for the colour dialog: it records the colour the page offered and returns the
        // scripted choice. It captures this fixture, so TearDown must clear it before the fixture
        // is destroyed.
        g_environment_colour_chooser = [this](wxWindow*, const wxColour& start) {
            shownColours.push_back(start);
            return chosenColour;
        };
        ASSERT_TRUE(send_command(kCmdEnvironment));
        frame = dynamic_cast<CEnvironmentPropertyFrame*>(g_main_frame->GetDocument()->m_environmentFrame);
        ASSERT_NE(frame, nullptr);
        sheet = frame->GetSheet();
        // The pages live as long as the program: each test starts them on the first records.
        sheet->m_lightsPage->SelectLight(1);
        sheet->m_windPage->SelectWind(1);
        pump_events(4);
    }
    void TearDown() override {
        g_environment_colour_chooser = nullptr;
        // The pointer is still null if SetUp stopped at one of its assertions; TearDown runs even
        // then.
        if (frame) frame->Hide();
        g_wind_count = 0;
        set_default_lights();
        g_main_frame->SetActiveObject(kLayoutPerspectiveView);
        FileCommandTest::TearDown();
    }

    // The swatch reacts to a mouse press, not to a button event. A failed assertion in here leaves
    // only this helper, and the test itself goes on.
    void click_swatch(wxWindow* page, int id) {
        wxWindow* swatch = page->FindWindow(wx_control_id(id));
        ASSERT_NE(swatch, nullptr);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(swatch);
        swatch->GetEventHandler()->ProcessEvent(down);
    }
    void choose_radio(wxWindow* page, int id) {
        auto* radio = dialog_control<wxRadioButton>(page, id);
        ASSERT_NE(radio, nullptr);
        // Setting the value from code raises no event in wx, so the event a real click would bring
        // is sent by hand.
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
        e.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(e);
    }

    CEnvironmentPropertyFrame* frame = nullptr;
    CEnvironmentPropertySheet* sheet = nullptr;
    // Empty means that the chooser is cancelled, which is the state each test starts with.
    std::optional<wxColour> chosenColour;
    std::vector<wxColour> shownColours;
};

// Pixels of the perspective view's back buffer that are close to a colour.
int pixels_near(unsigned char r, unsigned char g, unsigned char b) {
    // Counts over three bytes per pixel and allows 2 either way in each channel, so 151 to 155
    // count as 153. Returns -1 when no frame could be drawn, which callers must tell apart from 0
    // matching pixels.
    const auto pixels = perspective_view_frame();
    if (!pixels) return -1;
    int near = 0;
    for (size_t i = 0; i < pixels->size(); i += 3)
        near += std::abs((*pixels)[i] - r) <= 2 && std::abs((*pixels)[i + 1] - g) <= 2 && std::abs((*pixels)[i + 2] - b) <= 2;
    return near;
}

}  // namespace

TEST_F(EnvironmentSheet, TheCommandMakesOneFrameAndClosingOnlyHidesIt) {
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(g_status_prompt, "设置和调整环境参数");
    ASSERT_EQ(sheet->GetPageCount(), 3u);
    EXPECT_EQ(std::string(sheet->GetPageText(0).utf8_str()), "重力, 空气粘度, 背景颜色,音乐");
    EXPECT_EQ(std::string(sheet->GetPageText(1).utf8_str()), "光源");
    EXPECT_EQ(std::string(sheet->GetPageText(2).utf8_str()), "风源");
    EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), "环境");

    // Closing must not destroy the frame: the document keeps its pointer, and the command below
    // has to bring back the very same window.
    frame->Close();
    pump_events(2);
    EXPECT_FALSE(frame->IsShown());
    ASSERT_TRUE(send_command(kCmdEnvironment));
    EXPECT_EQ(g_main_frame->GetDocument()->m_environmentFrame, frame);
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(EnvironmentSheet, BackgroundColourChangesTheViewAndItsPixels) {
    CVelmor3DView* view = perspective_view();
    float* background = view->Background();
    background[0] = background[1] = background[2] = 0.6f;
    // The number of pixels the background covers. It is compared again after the change, so the
    // new colour must fill at least the same area and the old one must be gone.
    const int greyBefore = pixels_near(153, 153, 153);
    if (greyBefore < 0) GTEST_SKIP() << "the view could not draw";
    EXPECT_GT(greyBefore, 0);
    EXPECT_EQ(pixels_near(255, 0, 128), 0);

    // Cancel keeps the colour.
    sheet->SetSelection(CEnvironmentPropertySheet::kGravityPage);
    // No colour has been chosen yet, so this click is a Cancel. The chooser still has to open at
    // the view's own colour, 0.6 * 255 = 153.
    click_swatch(sheet->m_gravityPage, CEnvironmentGravityPage::IDC_BACKGROUND_SWATCH);
    ASSERT_EQ(shownColours.size(), 1u);
    EXPECT_EQ(shownColours[0], wxColour(153, 153, 153));
    EXPECT_FLOAT_EQ(background[0], 0.6f);

    chosenColour = wxColour(255, 0, 128);
    click_swatch(sheet->m_gravityPage, CEnvironmentGravityPage::IDC_BACKGROUND_SWATCH);
    EXPECT_FLOAT_EQ(background[0], 1.0f);
    EXPECT_FLOAT_EQ(background[1], 0.0f);
    EXPECT_FLOAT_EQ(background[2], 128 / 255.0f);
    EXPECT_GE(pixels_near(255, 0, 128), greyBefore);
    EXPECT_EQ(pixels_near(153, 153, 153), 0);

    // With the 2D tab active the right view's background is the one changed.
    auto* right = dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutRightView));
    ASSERT_NE(right, nullptr);
    // A copy of the three floats, since Background() points at the live values that the click
    // changes.
    const std::vector<float> rightBefore(right->Background(), right->Background() + 3);
    g_main_frame->SetActiveObject(kLayout2DView);
    pump_events(2);
    chosenColour = wxColour(0, 51, 255);
    click_swatch(sheet->m_gravityPage, CEnvironmentGravityPage::IDC_BACKGROUND_SWATCH);
    // The expected start colour is truncated to bytes, not rounded.
    EXPECT_EQ(shownColours.back(), wxColour(static_cast<unsigned char>(rightBefore[0] * 255),
                                            static_cast<unsigned char>(rightBefore[1] * 255),
                                            static_cast<unsigned char>(rightBefore[2] * 255)));
    // 51 / 255 = 0.2. The perspective view must keep its 1.0 from before, which shows that only
    // one view was written.
    EXPECT_FLOAT_EQ(right->Background()[1], 0.2f);
    EXPECT_FLOAT_EQ(right->Background()[2], 1.0f);
    EXPECT_FLOAT_EQ(background[0], 1.0f);
    for (int i = 0; i < 3; ++i) right->Background()[i] = rightBefore[i];
    background[0] = background[1] = background[2] = 0.6f;
}

TEST_F(EnvironmentSheet, GravityAndAirViscosityFields) {
    wxWindow* page = sheet->m_gravityPage;
    // Neither of the two values the check box writes, so both results must come from it: off gives
    // 0 and on gives 20, not the 9 that was there before.
    g_gravity = 9.0;
    set_check(page, CEnvironmentGravityPage::IDC_GRAVITY, false);
    EXPECT_EQ(g_gravity, 0.0);
    set_check(page, CEnvironmentGravityPage::IDC_GRAVITY, true);
    EXPECT_EQ(g_gravity, 20.0);

    // Zero is below the smallest viscosity accepted, so it is raised to 0.00001. The scaled global
    // must follow at 0.005 times the value, and the field shows the bounded number, not the typed
    // one.
    type_into(page, CEnvironmentGravityPage::IDC_AIR_VISCOSITY, "0");
    EXPECT_EQ(g_air_viscosity, 0.00001);
    EXPECT_DOUBLE_EQ(g_air_viscosity_scaled, 0.00001 * 0.005);
    EXPECT_EQ(field_text(page, CEnvironmentGravityPage::IDC_AIR_VISCOSITY), "1e-05");
    type_into(page, CEnvironmentGravityPage::IDC_AIR_VISCOSITY, "0.5");
    EXPECT_EQ(g_air_viscosity, 0.5);
    // One step up adds 0.001, and the spin writes the global at once.
    click_spin(page, CEnvironmentGravityPage::IDC_AIR_VISCOSITY_SPIN, true);
    EXPECT_NEAR(g_air_viscosity, 0.501, 1e-6);

    // Not a number: the prompt, and the value stays.
    type_into(page, CEnvironmentGravityPage::IDC_AIR_VISCOSITY, "abc");
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"Please enter a number."});
    EXPECT_NEAR(g_air_viscosity, 0.501, 1e-6);

    // The wind page edits the same global.
    type_into(sheet->m_windPage, CEnvironmentWindPage::IDC_AIR_VISCOSITY, "0.25");
    EXPECT_EQ(g_air_viscosity, 0.25);
    EXPECT_DOUBLE_EQ(g_air_viscosity_scaled, 0.25 * 0.005);
}

TEST_F(EnvironmentSheet, MusicFileIsCheckedAndWrittenToTheSettings) {
    wxWindow* page = sheet->m_gravityPage;
    const std::string ini = settings_file_path();
    const auto wav = dir / "music.wav";
    write_wav(wav);
    answer_file(wav);
    click_button(page, CEnvironmentGravityPage::IDC_MUSIC_BUTTON);
    // The choice is kept in its stored form, and the global, the field and the settings file must
    // all hold that same text.
    const std::string stored = to_stored_path(wav.string());
    EXPECT_EQ(g_background_sound_file, stored);
    EXPECT_EQ(field_text(page, CEnvironmentGravityPage::IDC_MUSIC_PATH), stored);
    EXPECT_EQ(read_profile_string(ini, "OPTION", "BACKGROUND_SOUND_FILE", ""), stored);
    ASSERT_FALSE(ui.fileRequests.empty());
    EXPECT_EQ(ui.fileRequests.back().filter,
              "Audio Files {*.mp3;*.wav}|*.mp3;*.wav|All Files {*.*}|*.*||");
    // The view's next scene open plays the chosen file, also one outside the work directory.
    ui.calls.clear();
    perspective_view()->LoadBackgroundMusic();
    EXPECT_TRUE(ui.texts("message").empty());

    // A damaged file, one that is missing, and Cancel: the old choice stays in the settings.
    const auto damaged = dir / "damaged.mp3";
    // Begins like an MP3 tag but ends after five bytes, so the name and the first letters look
    // right while the content cannot be loaded.
    write_file(damaged, Bytes{'I', 'D', '3', 0, 1});
    // Three answers are queued, and each pass of the loop uses one: damaged, missing, cancelled.
    answer_file(damaged);
    answer_file(dir / "missing.wav");
    ui.files.push_back(std::nullopt);
    for (int k = 0; k < 3; ++k) {
        ui.calls.clear();
        // With the settings file gone, the old path can be read back only if the click writes it
        // again. A refused file and a Cancel must therefore also save the choice that stays in
        // force.
        std::filesystem::remove(ini);
        click_button(page, CEnvironmentGravityPage::IDC_MUSIC_BUTTON);
        // The two bad files each bring one error message; the third pass, the Cancel, stays
        // silent.
        EXPECT_EQ(ui.texts("message"),
                  k < 2 ? std::vector<std::string>{"出错: 不能载入音频文件!"} : std::vector<std::string>{});
        EXPECT_EQ(g_background_sound_file, stored);
        EXPECT_EQ(field_text(page, CEnvironmentGravityPage::IDC_MUSIC_PATH), stored);
        EXPECT_EQ(read_profile_string(ini, "OPTION", "BACKGROUND_SOUND_FILE", ""), stored);
    }
    // The global outlives the test, so it is cleared to keep later tests from loading this one's
    // file.
    g_background_sound_file.clear();
}

TEST_F(EnvironmentSheet, SwitchingTheLightsOffDarkensTheBox) {
    build_two_boxes();
    // The lit box's green pixels are the yardstick for the rest of the test; a negative count
    // means that the view could not draw.
    const int green = green_pixels_of_view();
    if (green < 0) GTEST_SKIP() << "the view could not draw";
    ASSERT_GT(green, 1000);

    wxWindow* page = sheet->m_lightsPage;
    sheet->SetSelection(CEnvironmentPropertySheet::kLightsPage);
    sheet->m_lightsPage->SelectLight(1);
    EXPECT_EQ(field_text(page, CEnvironmentLightsPage::IDC_LIGHT_COUNT), "3");
    // Light numbers count from 1 and the records from 0, hence g_lights[n - 1]. The loop leaves
    // the page on light 3, and the steps after it act on that light.
    for (int n = 1; n <= 3; ++n) {
        type_into(page, CEnvironmentLightsPage::IDC_LIGHT_NUMBER, std::to_string(n));
        EXPECT_TRUE(is_checked(page, CEnvironmentLightsPage::IDC_ON)) << n;
        set_check(page, CEnvironmentLightsPage::IDC_ON, false);
        EXPECT_EQ(g_lights[n - 1].on, 0) << n;
    }
    // With all three lights off, less than a tenth of the green may remain.
    EXPECT_LT(green_pixels_of_view(), green / 10);

    // Light 3 on again lights the box; then its diffuse colour from the swatch.
    set_check(page, CEnvironmentLightsPage::IDC_ON, true);
    EXPECT_EQ(g_lights[2].on, 1);
    EXPECT_GT(green_pixels_of_view(), green / 10);
    chosenColour = wxColour(255, 0, 0);
    click_swatch(page, CEnvironmentLightsPage::IDC_COLOUR_SWATCH);
    // The chooser opens at the default diffuse colour, 0.8 * 255 = 204.
    EXPECT_EQ(shownColours.back(), wxColour(204, 204, 204));
    EXPECT_EQ(g_lights[2].diffuse.x, 1.0);
    EXPECT_EQ(g_lights[2].diffuse.y, 0.0);
    // Light 2 must keep its own colour. The default is a float widened to double, so the exact
    // comparison needs the same widening: 0.8f is not equal to 0.8.
    EXPECT_EQ(g_lights[1].diffuse.y, static_cast<double>(0.8f));
}

TEST_F(EnvironmentSheet, LightFieldsWriteTheCurrentLight) {
    wxWindow* page = sheet->m_lightsPage;
    sheet->m_lightsPage->SelectLight(2);

    // z typed as 100 is stored as -100; selecting the light again shows 100.
    type_into(page, CEnvironmentLightsPage::IDC_X, "1");
    type_into(page, CEnvironmentLightsPage::IDC_Y, "2");
    type_into(page, CEnvironmentLightsPage::IDC_Z, "100");
    EXPECT_EQ(g_lights[1].position.z, -500000.0);  // only APPLY writes the typed position
    click_button(page, CEnvironmentLightsPage::IDC_APPLY);
    EXPECT_EQ(g_lights[1].position.x, 1.0);
    EXPECT_EQ(g_lights[1].position.y, 2.0);
    EXPECT_EQ(g_lights[1].position.z, -100.0);
    // Going to another light and back makes the page read the record again instead of showing what
    // was typed.
    sheet->m_lightsPage->SelectLight(1);
    sheet->m_lightsPage->SelectLight(2);
    EXPECT_EQ(field_text(page, CEnvironmentLightsPage::IDC_Z), "100");
    // A step up adds 10 to the number shown, 100 to 110, and the record gets it with the sign
    // turned. Unlike typing, the spin writes without APPLY.
    click_spin(page, CEnvironmentLightsPage::IDC_Z_SPIN, true);
    EXPECT_EQ(g_lights[1].position.z, -110.0);

    choose_radio(page, CEnvironmentLightsPage::IDC_DIRECTION);
    EXPECT_EQ(g_lights[1].type, 1);
    set_check(page, CEnvironmentLightsPage::IDC_SHADOWS, true);
    EXPECT_EQ(g_lights[1].casts_shadows, 1);
    EXPECT_EQ(g_lights[0].casts_shadows, g_lights[2].casts_shadows);

    // Typed numbers outside 1..8: the range prompt, then light 1.
    type_into(page, CEnvironmentLightsPage::IDC_LIGHT_NUMBER, "0");
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"Please enter an integer between 1 and 8."});
    EXPECT_EQ(field_text(page, CEnvironmentLightsPage::IDC_LIGHT_NUMBER), "1");
    // The number spin below 1 wraps to the count.
    click_spin(page, CEnvironmentLightsPage::IDC_LIGHT_NUMBER_SPIN, false);
    EXPECT_EQ(field_text(page, CEnvironmentLightsPage::IDC_LIGHT_NUMBER), "3");

    // The count spin from 3 makes light 4, and the tree lists it.
    ui.reset();
    // Raising the count has to fill in the new record, not just the number: light 4 gets a name
    // and casts shadows.
    click_spin(page, CEnvironmentLightsPage::IDC_LIGHT_COUNT_SPIN, true);
    EXPECT_EQ(g_light_count, 4);
    EXPECT_STREQ(g_lights[3].name, "光源 4");
    EXPECT_EQ(g_lights[3].casts_shadows, 1);
    EXPECT_EQ(ui.treeRebuilds, 1);
    // Typed 12: the prompt, then 8.
    type_into(page, CEnvironmentLightsPage::IDC_LIGHT_COUNT, "12");
    // The count is bounded to the nearest limit, 12 to 8, whereas the light number above fell back
    // to 1.
    EXPECT_EQ(g_light_count, 8);
    EXPECT_EQ(field_text(page, CEnvironmentLightsPage::IDC_LIGHT_COUNT), "8");
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"Please enter an integer between 1 and 8."});
}

TEST_F(EnvironmentSheet, ALightOrWindRemovedMeanwhileIsNotWritten) {
    wxWindow* page = sheet->m_lightsPage;
    sheet->m_lightsPage->SelectLight(3);
    const SceneLight before = g_lights[2];
    // Another command drops light 3 while the page shows it.
    g_light_count = 2;
    set_check(page, CEnvironmentLightsPage::IDC_ON, false);
    // Comparing the whole record catches a write to any of its fields, not only to the switch that
    // was clicked.
    EXPECT_EQ(std::memcmp(&g_lights[2], &before, sizeof before), 0);
    // The page moved to what is there, showing light 1 as it is.
    EXPECT_EQ(field_text(page, CEnvironmentLightsPage::IDC_LIGHT_NUMBER), "1");
    // The click sent "off", but the box must now show light 1's own state, and light 1 must not
    // have taken the change either.
    EXPECT_TRUE(is_checked(page, CEnvironmentLightsPage::IDC_ON));
    EXPECT_EQ(g_lights[0].on, 1);

    // The same for APPLY, and the position fields show light 1 again.
    g_light_count = 3;
    sheet->m_lightsPage->SelectLight(3);
    g_light_count = 2;
    // The typed 77 belongs to the light that is gone. APPLY must neither store it in light 3 nor
    // carry it over to light 1, so the field returns to light 1's 600000.
    type_into(page, CEnvironmentLightsPage::IDC_X, "77");
    click_button(page, CEnvironmentLightsPage::IDC_APPLY);
    EXPECT_EQ(std::memcmp(&g_lights[2], &before, sizeof before), 0);
    EXPECT_EQ(g_lights[0].position.x, 600000.0);
    EXPECT_EQ(field_text(page, CEnvironmentLightsPage::IDC_X), "600000");

    wxWindow* windPage = sheet->m_windPage;
    type_into(windPage, CEnvironmentWindPage::IDC_WIND_COUNT, "2");
    sheet->m_windPage->SelectWind(2);
    // Wind 2 vanishes from the count just as the light did, while its record remains for
    // comparison.
    g_wind_count = 1;
    const WindSource windBefore = g_winds[1];
    // The page finds out about the missing wind during these edits. Neither the typed speed nor
    // the spin may reach the second record, and the page ends on wind 1.
    type_into(windPage, CEnvironmentWindPage::IDC_SPEED, "500");
    click_spin(windPage, CEnvironmentWindPage::IDC_X_SPIN, true);
    EXPECT_EQ(std::memcmp(&g_winds[1], &windBefore, sizeof windBefore), 0);
    EXPECT_EQ(field_text(windPage, CEnvironmentWindPage::IDC_WIND_NUMBER), "1");
}

TEST_F(EnvironmentSheet, WindPageMakesAndEditsWinds) {
    wxWindow* page = sheet->m_windPage;
    sheet->SetSelection(CEnvironmentPropertySheet::kWindPage);
    // Raising the count from 0 makes the wind, reports it by name and moves the page to it, so the
    // edits below write g_winds[0].
    type_into(page, CEnvironmentWindPage::IDC_WIND_COUNT, "1");
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"风1"});
    EXPECT_EQ(field_text(page, CEnvironmentWindPage::IDC_WIND_NUMBER), "1");
    type_into(page, CEnvironmentWindPage::IDC_START, "1.5");
    type_into(page, CEnvironmentWindPage::IDC_END, "4");
    type_into(page, CEnvironmentWindPage::IDC_SPEED, "250");
    choose_radio(page, CEnvironmentWindPage::IDC_POINT);
    type_into(page, CEnvironmentWindPage::IDC_X, "10");
    type_into(page, CEnvironmentWindPage::IDC_Z, "-30");
    // The position is taken over from its fields here, as on the lights page.
    click_button(page, CEnvironmentWindPage::IDC_APPLY);
    const WindSource& w = g_winds[0];
    EXPECT_EQ(w.start_time, 1.5);
    EXPECT_EQ(w.end_time, 4.0);
    EXPECT_EQ(w.speed, 250.0);
    EXPECT_EQ(w.type, 0);
    EXPECT_EQ(w.position.x, 10.0);
    // The winds keep the sign of z; the lights page stores it negated.
    EXPECT_EQ(w.position.z, -30.0);  // as typed
    // One step down takes 0.1 off the end time, 4 to 3.9; the tolerance allows for rounding.
    click_spin(page, CEnvironmentWindPage::IDC_END_SPIN, false);
    EXPECT_NEAR(w.end_time, 3.9, 1e-6);
    click_spin(page, CEnvironmentWindPage::IDC_SPEED_SPIN, false);
    click_spin(page, CEnvironmentWindPage::IDC_SPEED_SPIN, false);
    // The third click must stop at exactly 0: the speed does not turn negative.
    click_spin(page, CEnvironmentWindPage::IDC_SPEED_SPIN, false);
    EXPECT_EQ(w.speed, 0.0);
    // A number beyond the page's float fields is refused, not stored as infinity.
    type_into(page, CEnvironmentWindPage::IDC_SPEED, "1e300");
    EXPECT_EQ(ui.texts("message").back(), "Please enter a number.");
    EXPECT_EQ(w.speed, 0.0);
    // Too large for a float on the negative side as well. The refused field must not reach the
    // record, so APPLY leaves x at 10.
    type_into(page, CEnvironmentWindPage::IDC_X, "-1e39");
    click_button(page, CEnvironmentWindPage::IDC_APPLY);
    EXPECT_EQ(w.position.x, 10.0);

    // Typed 25 gives 20, a message per new wind; wind 1 stays as it was.
    ui.reset();
    type_into(page, CEnvironmentWindPage::IDC_WIND_COUNT, "25");
    EXPECT_EQ(g_wind_count, 20);
    EXPECT_EQ(field_text(page, CEnvironmentWindPage::IDC_WIND_COUNT), "20");
    // One wind existed already, so going from 1 to the limit of 20 makes 19 new ones.
    EXPECT_EQ(ui.texts("message").size(), 19u);
    EXPECT_STREQ(g_winds[19].name, "风20");
    EXPECT_EQ(w.position.x, 10.0);
    EXPECT_GE(ui.treeRebuilds, 1);
    // Number typed above the count: the last wind.
    type_into(page, CEnvironmentWindPage::IDC_WIND_NUMBER, "30");
    EXPECT_EQ(field_text(page, CEnvironmentWindPage::IDC_WIND_NUMBER), "20");
}

TEST_F(EnvironmentSheet, TreePropertyOpensTheLightOrWindPage) {
    // SetUp has already opened the frame; hiding it lets the test see that Property shows it
    // again.
    frame->Hide();
    g_wind_count = 2;
    // The winds are written straight into the records, without the page, so their names have to be
    // filled in here and the tree rebuilt by hand.
    for (int n = 1; n <= 2; ++n) std::snprintf(g_winds[n - 1].name, sizeof g_winds[n - 1].name, "风%d", n);
    g_winds[1].speed = 42;
    CVelmorTreeView* tree = g_scene_tree_view;
    ASSERT_NE(tree, nullptr);
    tree->RebuildTree();
    // Acts as a user would on one tree item: makes it current, checks that Property is offered for
    // it, then sends the command. Both events go to the tree's own handler.
    auto property = [&](const std::string& label) {
        const wxTreeItemId item = find_label(*tree, tree->GetRootItem(), label);
        EXPECT_TRUE(item.IsOk()) << label;
        tree->SelectSceneItem(item);
        tree->SetCurrentItem(item);
        wxUpdateUIEvent update(wx_id(CVelmorTreeView::ID_TREE_PROPERTY));
        update.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(update);
        // Both conditions are needed: the first says that a handler decided about the item at all,
        // the second that it decided to enable it.
        EXPECT_TRUE(update.GetSetEnabled() && update.GetEnabled()) << label;
        wxCommandEvent event(wxEVT_MENU, wx_id(CVelmorTreeView::ID_TREE_PROPERTY));
        event.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(event);
    };

    property("光源 2");
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(sheet->GetSelection(), CEnvironmentPropertySheet::kLightsPage);
    EXPECT_EQ(field_text(sheet->m_lightsPage, CEnvironmentLightsPage::IDC_LIGHT_NUMBER), "2");
    // The page's current record must move along with the number shown, since edits go to that
    // record.
    EXPECT_EQ(g_current_light_page, &g_lights[1]);

    property("风源 2");
    EXPECT_EQ(sheet->GetSelection(), CEnvironmentPropertySheet::kWindPage);
    EXPECT_EQ(field_text(sheet->m_windPage, CEnvironmentWindPage::IDC_WIND_NUMBER), "2");
    // The speed was set in the record only, so seeing 42 proves that the page loaded the wind it
    // switched to.
    EXPECT_EQ(field_text(sheet->m_windPage, CEnvironmentWindPage::IDC_SPEED), "42");

    // Other kinds leave Property to whoever handles them.
    const wxTreeItemId root = tree->GetRootItem();
    tree->SetCurrentItem(root);
    wxUpdateUIEvent update(wx_id(CVelmorTreeView::ID_TREE_PROPERTY));
    update.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(update);
    // For the root, the tree must not enable the command; leaving the event undecided is enough.
    EXPECT_FALSE(update.GetSetEnabled() && update.GetEnabled());
    // The tree still lists the two winds made here, so it is rebuilt once the count is back at
    // zero.
    g_wind_count = 0;
    tree->RebuildTree();
}

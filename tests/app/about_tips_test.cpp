#include "app_fixture.h"

#include "app/about_window.h"
#include "app/main_frame.h"
#include "app/tip_dialog.h"
#include "app/velmor_app.h"
#include "platform/profile.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

CVelmorApp& app() { return *static_cast<CVelmorApp*>(wxTheApp); }

// The tips file the dialog reads (relative to the work directory), written in GBK, with a
// write time of its own so that a replaced file gets a new stamp.
void write_tips(const std::string& utf8, int hours_ago) {
    const fs::path path = fs::path(test_work_dir()) / CTipOfTheDayDialog::kTipsFile;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << utf8_to_gbk(utf8);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hours_ago));
}

// The tip shown, with the line breaks of its wrapping taken out again.
std::string shown_tip(CTipOfTheDayDialog& dialog) {
    auto* text = dynamic_cast<wxStaticText*>(dialog.FindWindow(CTipOfTheDayDialog::kIdTipText));
    if (!text) return "<none>";
    wxString label = text->GetLabel();
    label.Replace("\n", " ");
    return std::string(label.utf8_str());
}

void next_tip(CTipOfTheDayDialog& dialog) {
    wxCommandEvent click(wxEVT_BUTTON, CTipOfTheDayDialog::kIdNextTip);
    click.SetEventObject(&dialog);
    dialog.FindWindow(CTipOfTheDayDialog::kIdNextTip)->GetEventHandler()->ProcessEvent(click);
}

// A dialog made, read and destroyed, as the program does at its end.
struct TipDialog {
    TipDialog() : dialog(new CTipOfTheDayDialog(g_main_frame)) {}
    ~TipDialog() { delete dialog; }
    CTipOfTheDayDialog* dialog;
};

class TipOfTheDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(fs::path(test_work_dir()) / "文档");
        write_app_profile_int("Tip", "FilePos", 0);
        write_app_profile_string("Tip", "TimeStamp", "");
        write_app_profile_int("Tip", "StartUp", 0);
    }
    void TearDown() override { fs::remove_all(fs::path(test_work_dir()) / "文档"); }
};

}  // namespace

TEST_F(TipOfTheDayTest, TipsFollowOneAnotherAndTheNextDialogGoesOnWhereTheLastStopped) {
    write_tips("; 注释\n第一条\n  缩进的不显示\n第二条\n第三条\n", 10);
    {
        TipDialog tips;
        EXPECT_EQ(tips.dialog->GetTitle(), wxString::FromUTF8("每天小提示"));
        EXPECT_TRUE(tips.dialog->ShowAtStartup());
        EXPECT_EQ(shown_tip(*tips.dialog), "第一条");
        next_tip(*tips.dialog);
        EXPECT_EQ(shown_tip(*tips.dialog), "第二条");
    }
    {
        TipDialog tips;
        EXPECT_EQ(shown_tip(*tips.dialog), "第三条");
        next_tip(*tips.dialog);
        EXPECT_EQ(shown_tip(*tips.dialog), "第一条");  // round to the start
    }
    // A newer file starts again at its first tip.
    write_tips("新的第一条\n新的第二条\n", 1);
    TipDialog tips;
    EXPECT_EQ(shown_tip(*tips.dialog), "新的第一条");
}

TEST_F(TipOfTheDayTest, AMissingEmptyOrUnreadableFileSaysSo) {
    struct Case {
        const char* name;
        const char* bytes;  // null: no file
        const char* shown;
        bool next;
    };
    const Case cases[] = {
        {"missing", nullptr, "Tips file does not exist in the prescribed directory", false},
        {"empty", "", "The tips file holds no tips", true},
        {"comments only", "; a\n\n b\n", "The tips file holds no tips", true},
        {"not gbk", "\xFF\xFE\xFF\n", "The tips file is not GBK text", true},
    };
    const fs::path path = fs::path(test_work_dir()) / CTipOfTheDayDialog::kTipsFile;
    for (const Case& c : cases) {
        fs::remove_all(path.parent_path());
        write_app_profile_int("Tip", "FilePos", 0);
        if (c.bytes) {
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << c.bytes;
        }
        TipDialog tips;
        EXPECT_EQ(shown_tip(*tips.dialog), c.shown) << c.name;
        EXPECT_EQ(tips.dialog->FindWindow(CTipOfTheDayDialog::kIdNextTip)->IsEnabled(), c.next) << c.name;
        if (c.next) next_tip(*tips.dialog);  // never reads round for ever
        EXPECT_EQ(shown_tip(*tips.dialog), c.shown) << c.name;
    }
    // An offset past the end of the file (one shortened within the same second) starts again.
    write_tips("only\n", 5);
    { TipDialog first; }
    write_app_profile_int("Tip", "FilePos", 9999);
    TipDialog tips;
    EXPECT_EQ(shown_tip(*tips.dialog), "only");
}

TEST_F(TipOfTheDayTest, TheStartUpCheckIsStoredOnClose) {
    write_tips("tip\n", 3);
    TipDialog tips;
    auto* check = dynamic_cast<wxCheckBox*>(tips.dialog->FindWindow(CTipOfTheDayDialog::kIdShowAtStartup));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->GetValue());
    check->SetValue(false);
    wxCommandEvent close(wxEVT_BUTTON, wxID_OK);
    close.SetEventObject(tips.dialog);
    tips.dialog->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(tips.dialog->ShowAtStartup());
    EXPECT_EQ(read_app_profile_int("Tip", "StartUp", -1), 1);

    TipDialog again;
    EXPECT_FALSE(again.dialog->ShowAtStartup());
}

TEST(AboutWindow, ShowsOnceWithItsLinksAndGoesAfterItsTime) {
    ASSERT_EQ(app().AboutWindow(), nullptr);  // the window tests start without it
    // Started with arguments: no About window.
    app().argc = 2;
    app().OnAbout();
    app().argc = 1;
    EXPECT_EQ(app().AboutWindow(), nullptr);

    app().OnAbout();
    CAboutDialog* about = app().AboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->IsShown());
    EXPECT_EQ(about->GetParent(), g_main_frame);
    EXPECT_EQ(about->ContactLine()->GetURL(), CAboutDialog::kContactUrl);
    EXPECT_EQ(about->WebLine()->GetURL(), CAboutDialog::kWebUrl);
    EXPECT_EQ(about->WebLine()->GetNormalColour(), wxColour(0, 0, 238));
    EXPECT_EQ(about->WebLine()->GetVisitedColour(), wxColour(85, 26, 139));
    app().OnAbout();
    EXPECT_EQ(app().AboutWindow(), about);  // created once
    // While it shows the program waits for the window's time: idle time asks for no more.
    EXPECT_TRUE(app().AboutTimerRunning());
    wxIdleEvent idle;
    g_main_frame->ProcessWindowEvent(idle);
    EXPECT_FALSE(idle.MoreRequested());

    const uint32_t shown = app().AboutTick();
    EXPECT_TRUE(app().CloseAboutWindowWhenDue(shown + 100000));
    EXPECT_EQ(app().AboutWindow(), about);
    // The tick counter wraps round; the time passed still counts.
    EXPECT_FALSE(app().CloseAboutWindowWhenDue(shown + 100001));
    EXPECT_EQ(app().AboutWindow(), nullptr);
    EXPECT_FALSE(app().AboutTimerRunning());
    EXPECT_FALSE(app().CloseAboutWindowWhenDue(shown + 200000));
    pump_events(2);
}

// The place of a top-level window in the display's stacking order (bottom first), found by its
// screen rectangle; -1 when no mapped window has it.
int stacking_place(Display* display, const wxRect& rect) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int place = -1;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return -1;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.x == rect.x &&
            a.y == rect.y && a.width == rect.width && a.height == rect.height)
            place = int(i);
    }
    if (children) XFree(children);
    return place;
}

TEST(AboutWindow, ComesUpInFrontOfTheMainWindow) {
    ASSERT_EQ(app().AboutWindow(), nullptr);
    app().OnAbout();
    // The main window comes up after it, as at start-up.
    g_main_frame->Raise();
    pump_events(6);
    CAboutDialog* about = app().AboutWindow();
    ASSERT_NE(about, nullptr);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const int aboutPlace = stacking_place(display, about->GetScreenRect());
    const int framePlace = stacking_place(display, g_main_frame->GetScreenRect());
    XCloseDisplay(display);
    ASSERT_GE(aboutPlace, 0);
    ASSERT_GE(framePlace, 0);
    EXPECT_GT(aboutPlace, framePlace);
    app().CloseAboutWindowWhenDue(app().AboutTick() + 100001);
    pump_events(2);
}

TEST(AboutWindow, APressWhileItShowsMakesTheTipOnce) {
    // Not at start-up, so the tip dialog is made but not run.
    write_app_profile_int("Tip", "StartUp", 1);
    ASSERT_EQ(app().TipDialog(), nullptr);
    auto press = [] {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetEventObject(g_main_frame);
        g_main_frame->GetEventHandler()->ProcessEvent(event);
    };
    press();
    pump_events(2);
    EXPECT_EQ(app().TipDialog(), nullptr);  // no About window: nothing

    app().OnAbout();
    press();
    pump_events(2);
    CTipOfTheDayDialog* tip = app().TipDialog();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->IsShown());
    EXPECT_NE(app().AboutWindow(), nullptr);  // the About window stays up
    wxKeyEvent key(wxEVT_KEY_DOWN);
    g_main_frame->GetEventHandler()->ProcessEvent(key);
    pump_events(2);
    EXPECT_EQ(app().TipDialog(), tip);
    app().CloseAboutWindowWhenDue(app().AboutTick() + 100001);
}

TEST(AboutWindow, AFailedLinkSaysWhy) {
    EXPECT_EQ(hyperlink_failure_text(2), "Unable to open hyperlink:\n\nThe specified file was not found.");
    EXPECT_EQ(hyperlink_failure_text(31),
              "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.");
    EXPECT_EQ(hyperlink_failure_text(99), "Unable to open hyperlink:\n\nUnknown Error (99) occurred.");
}

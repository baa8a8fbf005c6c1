// The browser windows and the Flash window as the user meets them: Help > User Guide shows the
// guide page shipped in data/, a double click on an object opens its web page, page addresses
// from files open only http(s) and existing files, and Flash files dropped or opened as scenes
// play (.flv) or say why they cannot (.swf).
#include "file_command_fixture.h"

#include "app/browser_dialog.h"
#include "dialogs/flash_dialog.h"
#include "app/hyperlink_text.h"
#include "scene/selection.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/webview.h>

#ifdef ZELVIK_HAVE_WX_MEDIA
#include <wx/mediactrl.h>
#endif

#include <cstring>
#include <functional>

namespace fs = std::filesystem;

namespace {

// WebKitGTK's sandbox needs user namespaces, which a test machine's container may not give.
const bool kWebSandboxOff = setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0) == 0;

const char* const kGuideName = "Ombra虚拟现实系统使用说明书.mht";

std::vector<std::string> messages(const ScriptedUiServices& ui) { return ui.texts("message"); }

bool wait_for(const std::function<bool()>& done, int rounds = 1000) {
    for (int i = 0; i < rounds && !done(); ++i) {
        pump_events(1);
        wxMilliSleep(10);
    }
    return done();
}

// The title of the page a browser shows once it has loaded ("" when it did not load).
std::string loaded_title(wxWebView* browser, const std::string& url) {
    if (!wait_for([&] { return !browser->IsBusy() && browser->GetCurrentURL() == wxString::FromUTF8(url); }))
        return {};
    wxString title;
    for (int tries = 0; tries < 50 && title.empty(); ++tries) {
        browser->RunScript("document.title", &title);
        if (title.empty()) pump_events(2);
    }
    return std::string(title.utf8_str());
}

std::string file_url(const fs::path& path) {
    return std::string(wxFileSystem::FileNameToURL(wxFileName(wxString::FromUTF8(path.string()))).utf8_str());
}

class BrowserAndFlash : public FileCommandTest {
protected:
    void TearDown() override {
        for (wxWindow* w : {static_cast<wxWindow*>(g_user_guide_dialog), static_cast<wxWindow*>(g_object_web_page_dialog),
                            static_cast<wxWindow*>(g_flash_dialog)})
            if (w) w->Destroy();
        g_user_guide_dialog = nullptr;
        g_object_web_page_dialog = nullptr;
        g_flash_dialog = nullptr;
        pump_events(4);
        fs::remove_all(test_work_dir() + "/文档");
        fs::remove_all(test_work_dir() + "/htm");
        FileCommandTest::TearDown();
    }

    static void write_page(const fs::path& path, const std::string& title) {
        const std::string html = "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" +
                                 title + "</body></html>";
        write_file(path, Bytes(html.begin(), html.end()));
    }

    // A one-second Flash video made by ffmpeg (a test tool); false when it cannot be made.
    bool make_flv(const fs::path& path) {
        const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v flv1 '" +
                                    path.string() + "' </dev/null";
        return std::system(command.c_str()) == 0 && fs::exists(path);
    }
};

TEST_F(BrowserAndFlash, OnlyWebAddressesAndExistingFilesArePages) {
    g_app_path = test_work_dir();
    const fs::path htm = fs::path(test_work_dir()) / "htm";
    write_page(htm / "page.htm", "p");
    write_page(dir / "mine.htm", "m");
    fs::create_directories(dir / "folder.htm");
    struct Case {
        std::string address;
        std::optional<std::string> url;
    } cases[] = {
        {"http://example.org/a.htm", "http://example.org/a.htm"},
        {"HTTPS://example.org/", "HTTPS://example.org/"},
        {"http:", std::nullopt},               // no server
        {"https:/x", std::nullopt},
        {"javascript:alert(1)", std::nullopt},  // other schemes never reach the desktop
        {"mailto:a@b.org", std::nullopt},
        {"ftp://example.org/a", std::nullopt},
        {"about:blank", std::nullopt},
        {"http://a.org/\nfile:///etc/passwd", std::nullopt},
        {"", std::nullopt},
        {(dir / "mine.htm").string(), file_url(dir / "mine.htm")},
        {file_url(dir / "mine.htm"), file_url(dir / "mine.htm")},
        {file_url(dir / "gone.htm"), std::nullopt},
        {(dir / "gone.htm").string(), std::nullopt},
        {(dir / "folder.htm").string(), std::nullopt},  // a folder is no page
        {"\\htm\\page.htm", file_url(htm / "page.htm")},  // stored, work-directory relative
        {"C:\\Ombra\\HTM\\PAGE.HTM", file_url(htm / "page.htm")},  // another machine's: found by name
    };
    for (const Case& c : cases) EXPECT_EQ(page_url_for(c.address), c.url) << c.address;
}

TEST_F(BrowserAndFlash, UserGuideShowsTheShippedGuidePage) {
    g_app_path = test_work_dir();
    const fs::path guide = fs::path(test_work_dir()) / "文档" / kGuideName;
    fs::create_directories(guide.parent_path());
    fs::copy_file((fs::path(ZELVIK_FIXTURES) / ".." / ".." / "data" / "文档" / kGuideName).lexically_normal(), guide);

    ASSERT_TRUE(send_command(kCmdUserGuide));
    ASSERT_NE(g_user_guide_dialog, nullptr);
    EXPECT_TRUE(g_user_guide_dialog->IsShown());
    EXPECT_EQ(g_user_guide_dialog->GetTitle(), wxString::FromUTF8("浏览器"));
    EXPECT_TRUE(messages(ui).empty());
    CBrowserPane* pane = g_user_guide_dialog->Pane();
    EXPECT_EQ(pane->CurrentUrl(), file_url(guide));
    if (wxWebView* browser = pane->Browser()) {
        // The archive is read by the browser itself: its page's title comes out.
        EXPECT_EQ(loaded_title(browser, pane->CurrentUrl()), "Ombra 虚拟现实系统使用说明书");
    } else {
        auto* outside = dynamic_cast<wxButton*>(pane->FindWindow(CBrowserPane::kIdOpenOutside));
        ASSERT_NE(outside, nullptr);
        EXPECT_TRUE(outside->IsEnabled());
    }

    // OK hides the window; the command shows the same window again.
    CUserGuideDialog* first = g_user_guide_dialog;
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(first->FindWindow(wxID_OK));
    first->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    EXPECT_FALSE(first->IsShown());
    ASSERT_TRUE(send_command(kCmdUserGuide));
    EXPECT_EQ(g_user_guide_dialog, first);
    EXPECT_TRUE(first->IsShown());

    // Without the page the user is told, and nothing is shown.
    first->Hide();
    fs::remove(guide);
    ASSERT_TRUE(send_command(kCmdUserGuide));
    ASSERT_EQ(messages(ui).size(), 1u);
    EXPECT_NE(messages(ui)[0].find(kGuideName), std::string::npos);
    EXPECT_FALSE(first->IsShown());
}

TEST_F(BrowserAndFlash, DoubleClickOnAnObjectOpensItsWebPage) {
    g_app_path = test_work_dir();
    const fs::path page = dir / "box page.htm";  // blanks in the link are dropped
    write_page(dir / "boxpage.htm", "box page");
    write_page(dir / "a b.c" / "my page.htm", "in a folder with a blank");
    write_page(fs::path(test_work_dir()) / "htm" / "pls-wait.htm", "wait");
    SceneObject* box = add_box_object("box", {0, 0, 0, 0, 0}, {150, 150, 150, 0, 0}, {0.2, 0.8, 0.2, 0, 0});
    ASSERT_NE(box, nullptr);
    CVelmor3DView* view = perspective_view();
    ASSERT_TRUE(send_command(kCmdSelectObject));
    const wxSize size = view->GetClientSize();
    const wxPoint middle(size.x / 2, size.y / 2);
    auto click = [&] {
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(middle);
            event.SetEventObject(view);
            view->GetEventHandler()->ProcessEvent(event);
        }
    };
    const int32_t interval = g_double_click_interval;
    g_double_click_interval = 60000;  // the test's own pace must not decide
    struct Case {
        std::string link;
        std::string url;              // "" : no window shown
        size_t messageCount;
    } cases[] = {
        {page.string(), file_url(dir / "boxpage.htm"), 0},
        {(dir / "a b.c" / "my page.htm").string(), file_url(dir / "a b.c" / "my page.htm"), 0},
        {"   ", "", 0},                        // an empty link opens nothing
        {"javascript:alert(1)", "", 1},        // refused, with a message
        {(dir / "missing.htm").string(), "", 1},
    };
    for (const Case& c : cases) {
        ui.reset();
        std::strncpy(box->link_path, c.link.c_str(), sizeof box->link_path - 1);
        if (g_object_web_page_dialog) g_object_web_page_dialog->Hide();
        g_last_click_time = -(1LL << 40);  // long ago
        click();
        ASSERT_NE(g_object_selection, nullptr) << c.link;
        EXPECT_TRUE(!g_object_web_page_dialog || !g_object_web_page_dialog->IsShown()) << "one click: " << c.link;
        click();
        EXPECT_EQ(messages(ui).size(), c.messageCount) << c.link;
        const bool shown = g_object_web_page_dialog && g_object_web_page_dialog->IsShown();
        EXPECT_EQ(shown, !c.url.empty()) << c.link;
        if (shown) {
            EXPECT_EQ(g_object_web_page_dialog->Pane()->CurrentUrl(), c.url);
        }
    }
    g_double_click_interval = interval;

    // Close: hidden, the waiting page in place of the old one; the button keeps to the corner.
    ASSERT_NE(g_object_web_page_dialog, nullptr);
    CObjectWebPageDialog* dialog = g_object_web_page_dialog;
    dialog->Show();
    dialog->SetSize(700, 560);
    pump_events(4);
    const wxButton* close = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetLabel(), wxString::FromUTF8("关闭"));
    EXPECT_EQ(close->GetRect(), wxRect(700 - 78, 560 - 73, 55, 20));
    EXPECT_EQ(dialog->Pane()->GetRect(), wxRect(5, 5, 700 - 23, 560 - 81));
    dialog->OnOK();
    EXPECT_FALSE(dialog->IsShown());
    if (dialog->Pane()->Browser()) {
        EXPECT_EQ(dialog->Pane()->CurrentUrl(), file_url(fs::path(test_work_dir()) / "htm" / "pls-wait.htm"));
    }
    send_command(kCmdDeselect);
    free_object_table();
}

TEST_F(BrowserAndFlash, FlashFilesPlayOrSayWhyTheyCannot) {
    fs::path video = dir / "clip.flv";
    const bool haveVideo = make_flv(video);
    write_file(dir / "movie.swf", Bytes{'F', 'W', 'S', 9});

    // Dropped or opened as a scene (filters 3 and 4), a Shockwave movie shows the window, which
    // says it has no player here; no message box comes on top.
    auto swf_notice_shown = [&] {
        return g_flash_dialog && g_flash_dialog->IsShown() &&
               g_flash_dialog->Notice().find("不能在 Linux 上播放") != std::string::npos;
    };
    g_main_frame->OpenFileByExtension((dir / "movie.swf").string());
    EXPECT_TRUE(swf_notice_shown());
    EXPECT_TRUE(messages(ui).empty());
    for (int filter : {3, 4}) {
        g_flash_dialog->Hide();
        ui.reset();
        answer_file(dir / "movie.swf", filter);
        ASSERT_TRUE(send_command(kCmdOpenScene));
        EXPECT_TRUE(swf_notice_shown()) << filter;
        EXPECT_TRUE(messages(ui).empty()) << filter;
        EXPECT_EQ(ui.treeRebuilds, 1);
    }

    // A missing video is reported.
    ui.reset();
    g_main_frame->OpenFileByExtension((dir / "gone.flv").string());
    EXPECT_EQ(messages(ui), std::vector<std::string>{"不能打开FLASH视频文件: gone.flv"});

    // A video plays in the same window, in the player's place.
    CFlashIntroDialog* dialog = g_flash_dialog;
    ASSERT_NE(dialog, nullptr);
#ifdef ZELVIK_HAVE_WX_MEDIA
    if (!haveVideo) GTEST_SKIP() << "ffmpeg could not make a Flash video";
    ui.reset();
    g_main_frame->OpenFileByExtension(video.string());
    EXPECT_EQ(g_flash_dialog, dialog);
    EXPECT_TRUE(messages(ui).empty());
    EXPECT_EQ(dialog->Notice(), "");
    EXPECT_EQ(dialog->MoviePath(), video.string());
    EXPECT_TRUE(wait_for([&] { return dialog->Loaded(); })) << "the player did not load the video";
    ASSERT_NE(dialog->Player(), nullptr);
    const wxSize client = dialog->GetClientSize();
    EXPECT_EQ(dialog->Player()->GetRect(), wxRect(0, 0, client.x, client.y - CFlashIntroDialog::kBottomStrip));
    // Closing only hides the window, and the video stops with it.
    dialog->Close();
    pump_events(4);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(g_flash_dialog, dialog);
    EXPECT_NE(dialog->Player()->GetState(), wxMEDIASTATE_PLAYING);
#endif
}

TEST_F(BrowserAndFlash, MovieCommandsGreetOrClose) {
    play_flash_file(g_main_frame, (dir / "movie.swf").string(), false);
    ASSERT_NE(g_flash_dialog, nullptr);
    struct Case {
        const char* command;
        const char* args;
        const char* message;  // null: none
        bool shownAfter;
    } cases[] = {
        {"bt", "enter", "欢迎进入系统！", true},
        {"bt", "leave", nullptr, true},
        {"fullscreen", "true", nullptr, true},
        {"quit", "", "您选择了退出！", false},
    };
    for (const Case& c : cases) {
        ui.reset();
        g_flash_dialog->Show();
        g_flash_dialog->OnMovieCommand(c.command, c.args);
        pump_events(2);
        EXPECT_EQ(messages(ui), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.command;
        EXPECT_EQ(g_flash_dialog->IsShown(), c.shownAfter) << c.command;
    }
}

TEST(HyperlinkText, FitsItsTextKeepingTheEdgeItsAlignmentNames) {
    auto* frame = new wxFrame(g_main_frame, wxID_ANY, "links", wxDefaultPosition, wxSize(600, 200));
    const wxRect box(100, 10, 300, 40);
    struct Case {
        long style;
        std::function<int(int width)> x;
    } cases[] = {
        {wxHL_ALIGN_LEFT, [&](int) { return box.x; }},
        {wxHL_ALIGN_CENTRE, [&](int width) { return box.x + (box.width - width) / 2; }},
        {wxHL_ALIGN_RIGHT, [&](int width) { return box.x + box.width - width; }},
    };
    for (const Case& c : cases) {
        auto* link = new CHyperlinkStatic(frame, wxID_ANY, "Zelvik", "https://zelvik.example.org/", box.GetPosition(),
                                          box.GetSize(), c.style);
        EXPECT_EQ(link->GetRect(), box) << c.style;  // no fitting until asked
        link->SetAdjustToFit(true);
        const wxRect fitted = link->GetRect();
        EXPECT_LT(fitted.width, box.width) << c.style;
        EXPECT_EQ(fitted.x, c.x(fitted.width)) << c.style;
        EXPECT_EQ(fitted.y, box.y) << c.style;
        link->Destroy();
    }

    // An empty address takes the text and an empty text the address; the address is the tip.
    struct Texts {
        std::string text, url, label, address;
    } texts[] = {
        {"", "https://a.example.org/", "https://a.example.org/", "https://a.example.org/"},
        {"https://b.example.org/", "", "https://b.example.org/", "https://b.example.org/"},
        {"Zelvik", "https://c.example.org/", "Zelvik", "https://c.example.org/"},
    };
    for (const Texts& t : texts) {
        auto* link = new CHyperlinkStatic(frame, wxID_ANY, t.text, t.url);
        EXPECT_EQ(std::string(link->GetLabel().utf8_str()), t.label);
        EXPECT_EQ(link->URL(), t.address);
        EXPECT_EQ(std::string(link->GetToolTipText().utf8_str()), t.address);
        EXPECT_EQ(link->GetNormalColour(), wxColour(0, 0, 238));
        EXPECT_EQ(link->GetVisitedColour(), wxColour(85, 26, 139));
        EXPECT_TRUE(link->Underlined());
        link->SetUnderline(false);
        EXPECT_FALSE(link->Underlined());
        link->SetURL("https://d.example.org/");
        EXPECT_EQ(std::string(link->GetToolTipText().utf8_str()), "https://d.example.org/");
        link->Destroy();
    }
    frame->Destroy();
    pump_events(2);
}

}  // namespace

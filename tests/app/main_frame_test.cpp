#include "app_fixture.h"

#include "app/main_frame.h"
#include "app/menu_commands.h"
#include "app/velmor_app.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "scene/scene_object.h"
#include "support/scene_builders.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/snglinst.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

std::vector<std::string> tab_captions(int tabsLayoutId) {
    auto* tabs = dynamic_cast<wxNotebook*>(g_main_frame->GetLayoutWindow(tabsLayoutId));
    std::vector<std::string> out;
    if (!tabs) return out;
    for (size_t i = 0; i < tabs->GetPageCount(); ++i) out.push_back(std::string(tabs->GetPageText(i).utf8_str()));
    return out;
}

CVelmorApp& app() { return *static_cast<CVelmorApp*>(wxTheApp); }

void write_settings(const std::string& text) {
    std::ofstream(test_work_dir() + "/Zelvik.ini") << text;
}

}  // namespace

TEST(StartUp, MakesTheFrameWithItsPanesTabsAndBars) {
    ASSERT_NE(g_main_frame, nullptr);
    EXPECT_EQ(wxTheApp->GetTopWindow(), g_main_frame);
    EXPECT_TRUE(g_main_frame->IsShown());
    EXPECT_EQ(g_app_path, test_work_dir());
    EXPECT_EQ(g_current_folder, test_work_dir());

    EXPECT_EQ(tab_captions(kLayoutRightTabs),
              (std::vector<std::string>{"二维设计", "前视景", "右视景", "顶视景", "透视景"}));
    EXPECT_EQ(tab_captions(kLayoutLeftTabs), (std::vector<std::string>{"场景内容", "资源", "作品"}));
    EXPECT_EQ(tab_captions(kLayoutResourceTabs),
              (std::vector<std::string>{"物体", "热点", "贴图", "角色", "动作", "音效"}));
    EXPECT_EQ(tab_captions(kLayoutWorksTabs), (std::vector<std::string>{"图片", "动画", "场景"}));
    auto* splitter = g_main_frame->Splitter();
    ASSERT_TRUE(splitter->IsSplit());
    EXPECT_EQ(splitter->GetWindow1(), g_main_frame->GetLayoutWindow(kLayoutLeftTabs));
    EXPECT_EQ(splitter->GetWindow2(), g_main_frame->GetLayoutWindow(kLayoutRightTabs));

    // A first start without a profile: the front view and the scene tree are active, the 2D
    // view's colour is white and every 3D view's a light grey.
    EXPECT_EQ(g_main_frame->GetActiveViewIndex(), CMainFrame::kViewFront);
    EXPECT_EQ(g_main_frame->GetActiveTab(kLayoutLeftTabs), kLayoutSceneTree);
    EXPECT_EQ(g_main_frame->GetMenuBar(), g_main_frame->Menu3D());
    for (int v = CMainFrame::kView2D; v <= CMainFrame::kViewTop; ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(g_main_frame->ViewBackground(v)[c], v == CMainFrame::kView2D ? 1.0f : 0.6f);

    EXPECT_EQ(g_main_frame->MainToolBar()->GetToolsCount(), 19u);
    EXPECT_EQ(g_main_frame->SideToolBar()->GetToolsCount(), 6u);
    EXPECT_EQ(g_main_frame->ComboToolBar()->GetToolsCount(), 9u);
    EXPECT_EQ(g_main_frame->Edit2DToolBar()->GetToolsCount(), 10u);
    EXPECT_EQ(g_main_frame->GetStatusBar()->GetStatusText(1), " Ombra Virtual Reality System ");
}

TEST(StartUp, ASecondInstanceIsRefused) {
    // A second process: the lock the running program holds is seen by a checker of the same
    // name, and the second start-up says so and stops. Exit code 0 means both held.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string folder = folder_of(app_profile_path());
        wxSingleInstanceChecker other("zelvik-" + wxGetUserId() + ".lock", wxString::FromUTF8(folder));
        ScriptedUiServices scripted;
        set_ui_services(&scripted);
        std::unique_ptr<wxSingleInstanceChecker> second;
        const bool refused = !acquire_single_instance(second) && !second &&
                             scripted.texts("message") == std::vector<std::string>{"程序已在运行!"};
        _exit(other.IsAnotherRunning() && refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The first copy is unaffected: it still runs with its frame.
    EXPECT_NE(g_main_frame, nullptr);
}

TEST(MainWindowTitle, FollowsTheSettingsAndTheSceneName) {
    const std::string longTitle(120, 'T');
    struct Case {
        const char* settings;  // null: no settings file
        std::string scene;
        std::string title;
    } cases[] = {
        {nullptr, "未命名场景", "Ombra虚拟现实仿真系统(单机版V2021-1104): 未命名场景"},
        {"[OPTION]\nTITLE=Zelvik Studio\n", "未命名场景", "Zelvik Studio(单机版V2021-1104): 未命名场景"},
        {"[OPTION]\nTITLE=Zelvik Studio\n", "/w/场景/house.scn", "Zelvik Studio(单机版V2021-1104): /w/场景/house.scn"},
        {"[option]\n title = A \n", "s", "A(单机版V2021-1104): s"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(test_work_dir() + "/Zelvik.ini");
        if (c.settings) write_settings(c.settings);
        g_scene_name = c.scene;
        app().SetMainWindowTitle();
        EXPECT_EQ(std::string(g_main_frame->GetTitle().utf8_str()), c.title) << (c.settings ? c.settings : "none");
    }
    // A TITLE too long for its buffer keeps its first 99 characters.
    write_settings("[OPTION]\nTITLE=" + longTitle + "\n");
    g_scene_name = "s";
    app().SetMainWindowTitle();
    EXPECT_EQ(std::string(g_main_frame->GetTitle().utf8_str()), std::string(99, 'T') + "(单机版V2021-1104): s");

    std::filesystem::remove(test_work_dir() + "/Zelvik.ini");
    g_scene_name = "未命名场景";
}

TEST(MainFrame, TheActiveTabNamesTheViewAndChoosesTheMenuBar) {
    struct Case {
        int layout;
        int viewIndex;
        bool menu2D;
    } cases[] = {
        {kLayout2DView, CMainFrame::kView2D, true},
        {kLayoutPerspectiveView, CMainFrame::kViewPerspective, false},
        {kLayout2DView, CMainFrame::kView2D, true},
        {kLayoutFrontView, CMainFrame::kViewFront, false},
        {kLayoutRightView, CMainFrame::kViewRight, false},
        {kLayoutTopView, CMainFrame::kViewTop, false},
    };
    for (const Case& c : cases) {
        g_main_frame->SetActiveObject(c.layout);
        pump_events(2);
        EXPECT_EQ(g_main_frame->GetActiveViewIndex(), c.viewIndex) << c.layout;
        EXPECT_EQ(g_main_frame->GetActiveView(), g_main_frame->GetLayoutWindow(c.layout));
        EXPECT_EQ(g_main_frame->GetMenuBar(), c.menu2D ? g_main_frame->Menu2D() : g_main_frame->Menu3D()) << c.layout;
    }
    // The two bars are different menus: the 2D one has the drawing commands, the 3D one the scene files.
    EXPECT_NE(g_main_frame->Menu2D()->FindItem(wx_id(kCmdNewPanel)), nullptr);
    EXPECT_EQ(g_main_frame->Menu3D()->FindItem(wx_id(kCmdNewPanel)), nullptr);
    EXPECT_NE(g_main_frame->Menu3D()->FindItem(wx_id(kCmdOpenScene)), nullptr);
    EXPECT_EQ(g_main_frame->Menu2D()->FindItem(wx_id(kCmdOpenScene)), nullptr);
    EXPECT_EQ(g_main_frame->Menu3D()->FindItem(wx_id(kCmdOpenScene))->GetItemLabelText(), wxString::FromUTF8("打开场景文件"));
    EXPECT_EQ(g_main_frame->Menu3D()->FindItem(wx_id(kCmdOpenScene))->GetAccel()->ToString(), "Ctrl+O");
}

TEST(MainFrame, CommandsNotBuiltStayDisabled) {
    for (wxMenuBar* bar : {g_main_frame->Menu3D(), g_main_frame->Menu2D()}) {
        g_main_frame->SetMenuBar(bar);
        for (size_t m = 0; m < bar->GetMenuCount(); ++m) bar->GetMenu(m)->UpdateUI(g_main_frame->GetEventHandler());
        for (int id : all_command_ids()) {
            const wxMenuItem* item = bar->FindItem(wx_id(id));
            if (!item) continue;
            EXPECT_EQ(item->IsEnabled(), id == kCmdExit) << id;
        }
    }
    g_main_frame->SetActiveObject(kLayoutFrontView);
    g_main_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    for (wxToolBar* bar : {g_main_frame->MainToolBar(), g_main_frame->SideToolBar(), g_main_frame->ComboToolBar(),
                           g_main_frame->Edit2DToolBar()})
        for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = bar->GetToolByPos(i);
            if (!tool->IsSeparator()) {
                EXPECT_FALSE(tool->IsEnabled()) << tool->GetId();
            }
        }
}

TEST(MainFrame, StateKeepsTheActiveViewAndTheColours) {
    float top[3] = {0.1f, 0.25f, 0.5f};
    g_main_frame->SetViewBackground(CMainFrame::kViewTop, top);
    g_main_frame->SetActiveObject(kLayoutTopView);
    ASSERT_TRUE(g_main_frame->SaveWindowState(CSmartFrameWnd::kStateSection));
    EXPECT_EQ(read_app_profile_int("Version 1.0", "activeView", -1), CMainFrame::kViewTop);
    EXPECT_EQ(read_app_profile_string("Version 1.0", "3DTopBackGrnd_g", ""), "0.25");
    EXPECT_EQ(read_app_profile_string("Version 1.0", "2DBackGrnd_r", ""), "1");
    EXPECT_EQ(read_app_profile_string("Version 1.0", "x1", "none"), "none");  // no placement

    top[0] = top[1] = top[2] = 0.0f;
    g_main_frame->SetActiveObject(kLayout2DView);
    ASSERT_TRUE(g_main_frame->LoadWindowState(CSmartFrameWnd::kStateSection));
    EXPECT_EQ(g_main_frame->GetActiveViewIndex(), CMainFrame::kViewTop);
    EXPECT_FLOAT_EQ(top[0], 0.1f);
    EXPECT_FLOAT_EQ(top[1], 0.25f);
    EXPECT_FLOAT_EQ(top[2], 0.5f);

    // Stored view numbers: 3 and anything unknown give the front view; a colour that is no
    // number reads as 0.
    for (int stored : {1, 2, 3, 4, 5, 0, 9}) {
        write_app_profile_int("Version 1.0", "activeView", stored);
        g_main_frame->LoadWindowState(CSmartFrameWnd::kStateSection);
        const int expected = stored >= 1 && stored <= 5 ? stored : CMainFrame::kViewFront;
        EXPECT_EQ(g_main_frame->GetActiveViewIndex(), expected) << stored;
    }
    write_app_profile_string("Version 1.0", "3DTopBackGrnd_r", "abc");
    g_main_frame->LoadWindowState(CSmartFrameWnd::kStateSection);
    EXPECT_FLOAT_EQ(top[0], 0.0f);
    g_main_frame->SetViewBackground(CMainFrame::kViewTop, nullptr);
}

TEST(MainFrame, AViewWindowTakesItsTab) {
    wxNotebook* tabs = g_main_frame->GetPaneParent(kLayoutPerspectiveView);
    ASSERT_NE(tabs, nullptr);
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    auto* view = new wxPanel(tabs);
    g_main_frame->InstallLayoutWindow(kLayoutPerspectiveView, view);
    EXPECT_EQ(tabs->GetPageCount(), 5u);
    EXPECT_EQ(tabs->GetPage(4), view);
    EXPECT_EQ(tabs->GetPageText(4), wxString::FromUTF8("透视景"));
    EXPECT_EQ(g_main_frame->GetLayoutWindow(kLayoutPerspectiveView), view);
    EXPECT_EQ(g_main_frame->GetActiveView(), view);
    EXPECT_EQ(g_main_frame->GetActiveViewIndex(), CMainFrame::kViewPerspective);

    // A window made elsewhere is not taken.
    auto* stray = new wxPanel(g_main_frame);
    g_main_frame->InstallLayoutWindow(kLayoutTopView, stray);
    EXPECT_NE(g_main_frame->GetLayoutWindow(kLayoutTopView), stray);
    stray->Destroy();
}

TEST(MainFrame, FileExitClosesTheWindowAndSavesItsState) {
    g_main_frame->SetActiveObject(kLayoutRightView);
    wxCommandEvent exit(wxEVT_MENU, wx_id(kCmdExit));
    exit.SetEventObject(g_main_frame);
    g_main_frame->GetEventHandler()->ProcessEvent(exit);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(g_main_frame));
    EXPECT_EQ(read_app_profile_int("Version 1.0", "activeView", -1), CMainFrame::kViewRight);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(g_main_frame, nullptr);
    // Later tests of this process get a new frame.
    (new CMainFrame)->Show();
    pump_events(4);
}

TEST(MainFrame, ScreenshotOfADrawnScene) {
    // A floor and three boxes in the perspective view.
    ASSERT_TRUE(add_box_object("floor", {0, -10, 0, 0, 0}, {600, 10, 600, 0, 0}, {0.55, 0.55, 0.5, 0, 0}));
    ASSERT_TRUE(add_box_object("red", {-250, 100, 0, 0, 0}, {100, 100, 100, 0, 0}, {0.9, 0.2, 0.15, 0, 0}));
    ASSERT_TRUE(add_box_object("green", {150, 150, -200, 0, 0}, {80, 150, 80, 0, 0}, {0.2, 0.8, 0.3, 0, 0}));
    ASSERT_TRUE(add_box_object("blue", {250, 60, 250, 0, 0}, {60, 60, 60, 0, 0}, {0.2, 0.3, 0.9, 0, 0}));
    compute_scene_bounds();
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    g_main_frame->Raise();
    wxWindow* view = g_main_frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(g_main_frame->IsShownOnScreen());

    // The view shows more than its background: the boxes' reds, greens and blues. A loaded
    // display may show the first frame late, so the window is taken again until it has.
    const wxRect rect = g_main_frame->GetScreenRect();
    wxBitmap shot(rect.GetSize());
    int red = 0, green = 0, blue = 0;
    for (int attempt = 0; attempt < 20 && (red <= 50 || green <= 50 || blue <= 50); ++attempt) {
        view->Refresh();
        pump_events(40);
        {
            wxMemoryDC memory(shot);
            wxScreenDC screen;
            memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        }
        const wxRect area(view->GetScreenPosition() - rect.GetPosition(), view->GetClientSize());
        const wxImage image = shot.ConvertToImage();
        red = green = blue = 0;
        for (int y = area.y; y < area.GetBottom(); y += 2)
            for (int x = area.x; x < area.GetRight(); x += 2) {
                const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                red += r > g + 40 && r > b + 40;
                green += g > r + 40 && g > b + 40;
                blue += b > r + 40 && b > g + 40;
            }
    }
    std::filesystem::create_directories(ZELVIK_TEST_OUTPUT);
    const std::string path = std::string(ZELVIK_TEST_OUTPUT) + "/main_window.png";
    ASSERT_TRUE(shot.SaveFile(path, wxBITMAP_TYPE_PNG));
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 50);
    EXPECT_GT(blue, 50);
    free_object_table();
}

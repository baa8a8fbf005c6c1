#include "app_fixture.h"
#include "frame_events.h"

#include "app/doc_template.h"
#include "app/info_dialog.h"
#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "app/progress_dialog.h"
#include "app/tool_bars.h"
#include "app/velmor_app.h"
#include "app/velmor_doc.h"
#include "app/wx_ui_services.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "render/render_globals.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"
#include "views/velmor_3d_view.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/snglinst.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/accel.h>

#include <libintl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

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

    EXPECT_EQ(g_main_frame->MainToolBar()->GetToolCount(), 19);
    EXPECT_EQ(g_main_frame->SideToolBar()->GetToolCount(), 6);
    EXPECT_EQ(g_main_frame->ComboToolBar()->GetToolCount(), 9);
    EXPECT_EQ(g_main_frame->Edit2DToolBar()->GetToolCount(), 10);
    // The document came with the frame, through the template.
    ASSERT_NE(g_main_frame->GetDocument(), nullptr);
    ASSERT_NE(app().DocTemplate(), nullptr);
    EXPECT_EQ(app().DocTemplate()->ResourceId(), 128);
}

// The program's language is Chinese whatever the system's locale: the toolkit's buttons and
// dialogs, GTK's own chooser texts, and numbers still written with a point.
TEST(StartUp, StockTextsAreChineseAndNumbersStayPlain) {
    wxMessageDialog box(nullptr, "text", "caption", wxYES_NO | wxCANCEL);
    use_stock_labels(box);
    const struct {
        wxString label;
        const char* start;
    } buttons[] = {{box.GetYesLabel(), "是"}, {box.GetNoLabel(), "否"}, {box.GetCancelLabel(), "取消"},
                   {box.GetOKLabel(), "确"}};
    for (const auto& b : buttons) EXPECT_TRUE(b.label.StartsWith(wxString::FromUTF8(b.start))) << b.label;
    EXPECT_EQ(wxGetTranslation("Choose colour"), wxString::FromUTF8("选择颜色"));
    EXPECT_EQ(wxGetTranslation("Did you know..."), wxString::FromUTF8("你知道吗..."));
    EXPECT_STREQ(dgettext("gtk30", "_Cancel"), "取消(_C)");
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", 1.5);
    EXPECT_STREQ(number, "1.50");
    EXPECT_EQ(wxString::Format("%.1f", 2.5), "2.5");

    // A chooser asked without a caption says what it does.
    EXPECT_EQ(chooser_caption("", false), wxString::FromUTF8("打开文件"));
    EXPECT_EQ(chooser_caption("", true), wxString::FromUTF8("另存为"));
    EXPECT_EQ(chooser_caption("Load Image File", false), "Load Image File");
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
    const std::unique_ptr<wxAcceleratorEntry> accel(g_main_frame->Menu3D()->FindItem(wx_id(kCmdOpenScene))->GetAccel());
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(accel->ToString(), "Ctrl+O");
}

// The enabled state of a command's menu item and tool bar buttons after an update-UI pass.
struct CommandState {
    bool inMenu = false, menuEnabled = false, menuChecked = false, inBar = false, barEnabled = false;
};

CommandState command_state(int id) {
    CommandState state;
    wxMenuBar* bar = g_main_frame->GetMenuBar();
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) bar->GetMenu(m)->UpdateUI(g_main_frame->GetEventHandler());
    if (const wxMenuItem* item = bar->FindItem(wx_id(id))) {
        state.inMenu = true;
        state.menuEnabled = item->IsEnabled();
        state.menuChecked = item->IsCheckable() && item->IsChecked();
    }
    for (CCommandToolBar* tools : {g_main_frame->MainToolBar(), g_main_frame->SideToolBar(),
                                   g_main_frame->ComboToolBar(), g_main_frame->Edit2DToolBar()}) {
        tools->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        if (tools->FindTool(wx_id(id))) {
            state.inBar = true;
            state.barEnabled = tools->GetToolEnabled(wx_id(id));
        }
    }
    return state;
}

TEST(MainFrame, ACommandIsEnabledWhenSomethingOnItsRoadCarriesItOut) {
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(2);
    // The document's commands and File > Exit work; commands of windows still to come do not.
    for (int id : {kCmdExit, kCmdDeleteSelected, kCmdDeleteAll, kCmdDeselect, kCmdResetCentre, kCmdMoveToOrigin,
                   kCmdRestoreInitialShape, kCmdSetInitialShape, kCmdInfoBox, kCmdRoamCollision,
                   kCmdBackgroundColour, kCmdViewMove, kCmdRotateSelected, kCmdComputeSimulation,
                   kCmdKeyframeAnimation, kCmdPlayBack, kCmdEditPaste, kCmdCreateVideo, kCmdSnapPhoto,
                   kCmdAnimationEdit, kCmdMaterials, kCmdEnvironment, kCmdOptions, kCmdAbout,
                   kCmdTipsOfTheDay, kCmdUserGuide, kCmdScanPhoto, kCmdOpenImageFile, kCmdSaveImageAs}) {
        const CommandState state = command_state(id);
        EXPECT_TRUE(state.inMenu || state.inBar) << id;
        EXPECT_TRUE(!state.inMenu || state.menuEnabled) << id;
        EXPECT_TRUE(!state.inBar || state.barEnabled) << id;
    }
    // Flipping a panel is the 2D view's: with a 3D view active nothing on the road carries it out.
    const CommandState off = command_state(kCmdFlipUpDown);
    EXPECT_TRUE(off.inMenu || off.inBar);
    EXPECT_FALSE(off.menuEnabled);
    EXPECT_FALSE(off.barEnabled);

    // Binding a command anywhere on the road enables its items; the active view comes first,
    // then the document, then the application.
    std::vector<std::string> calls;
    auto* view = g_main_frame->GetActiveView();
    auto onView = [&](wxCommandEvent&) { calls.push_back("view"); };
    auto onApp = [&](wxCommandEvent&) { calls.push_back("app"); };
    auto onDoc = [&](wxCommandEvent&) { calls.push_back("document"); };
    const int unbound = wx_id(kCmdFlipUpDown);
    view->Bind(wxEVT_MENU, onView, unbound);
    const CommandState on = command_state(kCmdFlipUpDown);
    EXPECT_TRUE(!on.inMenu || on.menuEnabled);
    EXPECT_TRUE(!on.inBar || on.barEnabled);
    g_main_frame->GetDocument()->Bind(wxEVT_MENU, onDoc, unbound);
    wxTheApp->Bind(wxEVT_MENU, onApp, unbound);
    EXPECT_TRUE(send_command(kCmdFlipUpDown));
    view->Unbind(wxEVT_MENU, onView, unbound);
    EXPECT_TRUE(send_command(kCmdFlipUpDown));
    g_main_frame->GetDocument()->Unbind(wxEVT_MENU, onDoc, unbound);
    EXPECT_TRUE(send_command(kCmdFlipUpDown));
    EXPECT_EQ(calls, (std::vector<std::string>{"view", "document", "app"}));
    wxTheApp->Unbind(wxEVT_MENU, onApp, unbound);
    EXPECT_FALSE(command_state(kCmdFlipUpDown).menuEnabled);
    EXPECT_FALSE(send_command(kCmdFlipUpDown));

    // A command of the 3D views goes to the view of the active tab, not to the others.
    auto* front = g_main_frame->GetLayoutWindow(kLayoutFrontView);
    calls.clear();
    auto onFront = [&](wxCommandEvent&) { calls.push_back("front"); };
    auto onPerspective = [&](wxCommandEvent&) { calls.push_back("perspective"); };
    front->Bind(wxEVT_MENU, onFront, unbound);
    view->Bind(wxEVT_MENU, onPerspective, unbound);
    send_command(kCmdFlipUpDown);
    g_main_frame->SetActiveObject(kLayoutFrontView);
    pump_events(2);
    send_command(kCmdFlipUpDown);
    // The 2D tab has no 3D view: there the command is the 2D view's own (nothing is picked, so
    // it flips nothing), never the 3D views'.
    g_main_frame->SetActiveObject(kLayout2DView);
    pump_events(2);
    EXPECT_TRUE(send_command(kCmdFlipUpDown));
    EXPECT_EQ(calls, (std::vector<std::string>{"perspective", "front"}));
    front->Unbind(wxEVT_MENU, onFront, unbound);
    view->Unbind(wxEVT_MENU, onPerspective, unbound);
    g_main_frame->SetMenuBar(g_main_frame->Menu3D());
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(2);
}

TEST(MainFrame, StatusPaneShowsThePromptOfTheCurrentMode) {
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    g_status_prompt = "压下鼠标左键进行旋转";
    pump_events(4);
    EXPECT_EQ(std::string(g_main_frame->GetStatusBar()->GetStatusText(1).utf8_str()), g_status_prompt);
    wxCommandEvent deselect(wxEVT_MENU, wx_id(kCmdDeselect));
    g_main_frame->GetEventHandler()->ProcessEvent(deselect);
    pump_events(4);
    EXPECT_EQ(std::string(g_main_frame->GetStatusBar()->GetStatusText(1).utf8_str()), " 释放所有被选物体.");
}

TEST(MainFrame, TheEditBarShowsTheLayoutOfItsDock) {
    CCommandToolBar* bar = g_main_frame->Edit2DToolBar();
    auto dock = [&](int direction) {
        g_main_frame->DockManager().GetPane(bar).Direction(direction).Row(1).Position(0);
        g_main_frame->DockManager().Update();
        pump_events(10);
    };
    EXPECT_EQ(bar->GetToolCount(), 10);  // at the left, as the frame docks it
    EXPECT_FALSE(bar->ShowsHorizontalLayout());
    dock(wxAUI_DOCK_TOP);
    EXPECT_EQ(bar->GetToolCount(), 12);
    EXPECT_NE(bar->FindTool(wx_id(kCmdNewSeamLines)), nullptr);
    dock(wxAUI_DOCK_LEFT);
    EXPECT_EQ(bar->GetToolCount(), 10);
    EXPECT_EQ(bar->FindTool(wx_id(kCmdNewWaistLine)), nullptr);

    // The combo bar sits on the main bar's row, right after it.
    const wxAuiPaneInfo& main = g_main_frame->DockManager().GetPane(g_main_frame->MainToolBar());
    const wxAuiPaneInfo& combo = g_main_frame->DockManager().GetPane(g_main_frame->ComboToolBar());
    EXPECT_EQ(combo.dock_direction, wxAUI_DOCK_TOP);
    EXPECT_EQ(combo.dock_row, main.dock_row);
    EXPECT_GT(combo.dock_pos, main.dock_pos);
    EXPECT_GE(g_main_frame->ComboToolBar()->GetPosition().x, g_main_frame->MainToolBar()->GetRect().GetRight());
    EXPECT_EQ(g_main_frame->ComboToolBar()->GetPosition().y, g_main_frame->MainToolBar()->GetPosition().y);
    EXPECT_EQ(g_main_frame->DockManager().GetPane(g_main_frame->SideToolBar()).dock_direction, wxAUI_DOCK_RIGHT);
    // Buttons carry their command's label as tool tip and as fly-by help.
    const wxAuiToolBarItem* open = g_main_frame->MainToolBar()->FindTool(wx_id(kCmdOpenScene));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetShortHelp(), wxString::FromUTF8("打开场景文件"));
    EXPECT_EQ(open->GetLongHelp(), wxString::FromUTF8("打开场景文件"));
    EXPECT_TRUE(open->GetBitmapBundle().IsOk());
    // The mouse over a button shows its text in the status bar, and leaving takes it away.
    CCommandToolBar* mainBar = g_main_frame->MainToolBar();
    const wxRect rect = mainBar->GetToolRect(wx_id(kCmdOpenScene));
    wxMouseEvent over(wxEVT_MOTION);
    over.SetPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    mainBar->GetEventHandler()->ProcessEvent(over);
    EXPECT_EQ(g_main_frame->GetStatusBar()->GetStatusText(0), wxString::FromUTF8("打开场景文件"));
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    mainBar->GetEventHandler()->ProcessEvent(leave);
    // (wx puts back the text it found, an empty one with its own end mark.)
    EXPECT_STREQ(g_main_frame->GetStatusBar()->GetStatusText(0).utf8_str().data(), "");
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

TEST(MainFrame, FileExitClosesEveryWindowAndSavesTheState) {
    g_main_frame->SetActiveObject(kLayoutRightView);
    ASSERT_NE(g_wait_window, nullptr);
    ASSERT_NE(g_info_window, nullptr);
    wxCommandEvent exit(wxEVT_MENU, wx_id(kCmdExit));
    exit.SetEventObject(g_main_frame);
    g_main_frame->GetEventHandler()->ProcessEvent(exit);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(g_main_frame));
    EXPECT_EQ(read_app_profile_int("Version 1.0", "activeView", -1), CMainFrame::kViewRight);
    // The hidden information and wait windows go too, so no window keeps the program alive.
    EXPECT_EQ(g_wait_window, nullptr);
    EXPECT_EQ(g_info_window, nullptr);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(g_main_frame, nullptr);
    EXPECT_TRUE(wxTopLevelWindows.empty());
    // Later tests of this process get a new document and frame.
    app().OnFileNew();
    pump_events(4);
    ASSERT_NE(g_main_frame, nullptr);
}

TEST(MainFrame, ClosingWithASceneAsksWhetherToSave) {
    ASSERT_TRUE(add_box_object("box", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {0.5, 0.5, 0.5, 0, 0}));
    ScopedScriptedUi scripted;
    // Cancel keeps the program; so does Yes when the save is cancelled.
    scripted.ui.answers = {MessageAnswer::Cancel, MessageAnswer::Yes};
    scripted.ui.files = {std::nullopt, std::nullopt};
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(g_main_frame->Close()) << attempt;
        EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(g_main_frame)) << attempt;
    }
    EXPECT_EQ(scripted.ui.texts("message"),
              (std::vector<std::string>{"将关闭程序， 保存现有场景吗 ?", "将关闭程序， 保存现有场景吗 ?"}));
    EXPECT_EQ(g_scene_object_count, 1);

    // While the real-time loop runs, closing only asks to end it.
    g_realtime_active = 1;
    g_realtime_quit = 0;
    scripted.ui.reset();
    scripted.ui.answers = {MessageAnswer::No, MessageAnswer::Yes};
    EXPECT_FALSE(g_main_frame->Close());
    EXPECT_EQ(g_realtime_quit, 0);
    EXPECT_FALSE(g_main_frame->Close());
    EXPECT_EQ(g_realtime_quit, 1);
    EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{"你确定要退出吗 ?", "你确定要退出吗 ?"}));
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(g_main_frame));
    g_realtime_active = 0;

    // No closes without saving.
    scripted.ui.reset();
    scripted.ui.answers = {MessageAnswer::No};
    EXPECT_TRUE(g_main_frame->Close());
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(g_main_frame));
    EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{"将关闭程序， 保存现有场景吗 ?"}));
    wxTheApp->ProcessIdle();
    EXPECT_EQ(g_main_frame, nullptr);
    EXPECT_EQ(g_scene_object_count, 0);  // the views took the scene with them
    app().OnFileNew();
    pump_events(4);
    ASSERT_NE(g_main_frame, nullptr);
}

TEST(MainFrame, ClosingRightAfterASaveDoesNotAsk) {
    ASSERT_TRUE(add_box_object("box", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {0.5, 0.5, 0.5, 0, 0}));
    ScopedScriptedUi scripted;
    const std::string path = test_work_dir() + "/closing after save.scn";
    scripted.ui.files = {path};
    ASSERT_TRUE(send_command(kCmdSaveScene));
    ASSERT_TRUE(std::filesystem::exists(path));
    // A change after the save: the question comes again.
    g_scene_objects[0].diffuse.x = 0.9;
    scripted.ui.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(g_main_frame->Close());
    EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{"将关闭程序， 保存现有场景吗 ?"}));
    // Saved again (under its name, no chooser): the window closes without a question.
    scripted.ui.reset();
    ASSERT_TRUE(send_command(kCmdSaveScene));
    EXPECT_TRUE(g_main_frame->Close());
    EXPECT_TRUE(scripted.ui.texts("message").empty()) << scripted.ui.texts("message").front();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(g_main_frame, nullptr);
    std::filesystem::remove(path);
    app().OnFileNew();
    pump_events(4);
    ASSERT_NE(g_main_frame, nullptr);
}

TEST(MainFrame, SessionEndSavesTheState) {
    g_main_frame->SetActiveObject(kLayoutTopView);
    write_app_profile_int("Version 1.0", "activeView", 0);
    wxCloseEvent query(wxEVT_QUERY_END_SESSION);
    query.SetCanVeto(true);
    wxTheApp->ProcessEvent(query);
    EXPECT_EQ(read_app_profile_int("Version 1.0", "activeView", -1), CMainFrame::kViewTop);
    EXPECT_NE(g_main_frame, nullptr);
}

TEST(MainFrame, ResetSceneEmptiesTheSceneAndResetsTheViews) {
    ScopedScriptedUi scripted;
    ASSERT_TRUE(add_box_object("box", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {0.5, 0.5, 0.5, 0, 0}));
    ASSERT_TRUE(append_selected_object(1));
    g_scene_name = "/w/场景/house.scn";
    auto* perspective = dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutPerspectiveView));
    auto* top = dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutTopView));
    ASSERT_TRUE(perspective && top);
    perspective->m_wireframe = 1;
    top->m_wireframe = 1;
    g_main_frame->ResetScene();
    EXPECT_EQ(g_scene_object_count, 0);
    EXPECT_EQ(g_object_selection, nullptr);
    EXPECT_EQ(g_scene_name, "未命名场景");
    EXPECT_EQ(std::string(g_main_frame->GetTitle().utf8_str()), "Ombra虚拟现实仿真系统(单机版V2021-1104): 未命名场景");
    EXPECT_EQ(perspective->m_wireframe, 0);
    EXPECT_EQ(top->m_wireframe, 0);
    EXPECT_TRUE(g_drawing_enabled);
    EXPECT_EQ(scripted.ui.treeRebuilds, 1);
}

TEST(MainFrame, FilesDroppedOnAViewOpenInDropOrder) {
    ScopedScriptedUi scripted;
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(4);
    auto centre_of = [](wxWindow* w) { return g_main_frame->ScreenToClient(w->GetScreenRect().GetPosition() + wxPoint(20, 20)); };
    const std::string folder = g_current_folder;
    const std::vector<std::string> files = {"/nowhere/one.txt", "/nowhere/two.avi"};
    // Anywhere but on a 3D view the files are left alone.
    EXPECT_FALSE(g_main_frame->OnDropFiles(centre_of(g_main_frame->GetLayoutWindow(kLayoutLeftTabs)), files));
    EXPECT_FALSE(g_main_frame->OnDropFiles(centre_of(g_main_frame->MainToolBar()), files));
    EXPECT_TRUE(scripted.ui.calls.empty());
    // On the view each is opened by its extension, in order: text is no kind the program opens,
    // and the video does not exist.
    EXPECT_TRUE(g_main_frame->OnDropFiles(centre_of(g_main_frame->GetLayoutWindow(kLayoutPerspectiveView)), files));
    const std::vector<std::string> said = scripted.ui.texts("message");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find(".txt"), std::string::npos);
    EXPECT_EQ(said[1], "不能打开影音文件.");
    g_current_folder = folder;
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

    // The view shows more than its background: the boxes' reds, greens and blues.
    int red = 0, green = 0, blue = 0;
    ASSERT_TRUE(shoot_main_window(
        view,
        [&](const wxImage& image, const wxRect& area) {
            red = green = blue = 0;
            for (int y = area.y; y < area.GetBottom(); y += 2)
                for (int x = area.x; x < area.GetRight(); x += 2) {
                    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                    red += r > g + 40 && r > b + 40;
                    green += g > r + 40 && g > b + 40;
                    blue += b > r + 40 && b > g + 40;
                }
            return red > 50 && green > 50 && blue > 50;
        },
        "main_window.png"));
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 50);
    EXPECT_GT(blue, 50);
    free_object_table();
}

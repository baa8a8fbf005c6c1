// The program's one top-level window: menus, dockable tool bars, status bar, and the client area
// split into the left tabs (scene tree, resource browsers, works) and the right tabs of the five
// views. Other windows of app/ reach the panes and views through g_main_frame; the views reach it
// as their CViewHost.
//
// Command routing: a menu or tool bar command, and its update-UI event, goes first to the active
// view (the window of the active view tab), then to the document, then to the frame, then to the
// application. A command item is enabled when a handler on that road answers its update-UI event,
// or else when one of them binds the command; otherwise it is disabled. So binding a command on
// the view, the document, the frame or the application is all it takes to enable its items.
#pragma once

#include "app/smart_frame_wnd.h"
#include "platform/space_mouse.h"
#include "platform/twain_client.h"
#include "views/view_host.h"

#include <wx/aui/framemanager.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class wxMenuBar;
class wxNotebook;
class wxSplitterWindow;
class wxBookCtrlEvent;
class CCommandToolBar;
class CSingleDocTemplate;
class CVelmorDoc;
class CVelmor3DView;
class CViewSpaceBallDialog;
class CObjectSpaceBallDialog;

// 0 while the 3D mouse moves the selection, 1 while it moves the view.
extern int g_spaceball_moves_view;

// The layout objects of the client area, by their ids.
enum LayoutId : int {
    kLayoutSplitter = 1,
    kLayoutLeftTabs = 2,
    kLayoutRightTabs = 3,
    kLayout2DView = 4,
    kLayoutPerspectiveView = 5,
    kLayoutFrontView = 6,
    kLayoutRightView = 7,
    kLayoutTopView = 8,
    kLayoutSceneTree = 9,
    kLayoutResourceTabs = 10,
    kLayoutObjectsForm = 11,
    kLayoutTexturesForm = 12,
    kLayoutHotSpotsForm = 13,
    kLayoutCharactersForm = 14,
    kLayoutMotionsForm = 15,
    kLayoutSoundsForm = 16,
    kLayoutWorksTabs = 17,
    kLayoutPicturesForm = 18,
    kLayoutAnimationsForm = 19,
    kLayoutScenesForm = 20,
};

// How each resource form is set up: its folder under the work directory (also its caption), its
// file filter (null: the form's default) and whether its tree lists files besides folders.
struct ResourceFormSetup {
    int layoutId;
    const char* folder;
    const char* filter;
    bool listsFiles;
};
const std::vector<ResourceFormSetup>& resource_form_setups();

// The size a scanned picture is shown at: up to 800 x 600 as it is, larger ones scaled by one
// factor to fit into 800 x 600 (fractions dropped).
wxSize scanned_picture_size(int width, int height);

class CMainFrame : public CSmartFrameWnd, public CViewHost, public CTwainClient {
public:
    // Bar ids; the windows get wx_id() of them.
    enum {
        ID_MAIN_TOOLBAR = 59392,
        ID_STATUS_BAR = 59393,
        ID_SIDE_TOOLBAR = 129,
        ID_COMBO_TOOLBAR = 131,
        ID_EDIT2D_TOOLBAR = 132,
    };

    // The frame of a document (which it then owns), made by the document template; the template
    // also makes the perspective view. Without a template the frame makes its views itself.
    explicit CMainFrame(std::unique_ptr<CVelmorDoc> document = nullptr, CSingleDocTemplate* docTemplate = nullptr);
    ~CMainFrame() override;

    CVelmorDoc* GetDocument() const { return m_document.get(); }

    // 1 the 2D view, 2 perspective, 3 front, 4 right side, 5 top, by the active right-hand tab.
    int GetActiveViewIndex() const override;
    // The window of the active right-hand tab.
    wxWindow* GetActiveView() const override;
    // The background colour of the active view tab (a 3D view or the 2D view), null without one.
    float* ActiveViewBackground();

    void SetMenu2D() override;
    void SetMenu3D() override;
    wxMenuBar* Menu2D() const { return m_menu2D; }
    wxMenuBar* Menu3D() const { return m_menu3D; }

    // The layout: the window of an object (null when none), the tab window a pane's window must
    // be made in, the layout object of a tab window's active tab, and activating an object (its
    // tab and the tabs above it).
    wxWindow* GetLayoutWindow(int layoutId) const;
    wxNotebook* GetPaneParent(int layoutId) const;
    int GetActiveTab(int tabsLayoutId) const;
    void SetActiveObject(int layoutId);
    // Puts a window (made with GetPaneParent(layoutId) as parent) into the tab of a pane in
    // place of what the tab held; the tab keeps its place and caption. This is how the views,
    // the scene tree and the resource forms come in.
    void InstallLayoutWindow(int layoutId, wxWindow* window);
    // A view's background colour (red, green, blue in 0..1), saved and restored with the
    // frame's state; a view passes its own three floats when it is installed.
    void SetViewBackground(int viewIndex, float* rgb) override;
    const float* ViewBackground(int viewIndex) const override { return m_background[viewIndex]; }

    // File > New Scene's reset: the scene emptied, the name "未命名场景" in the title, the current
    // folder made the current directory, the views reset, the tree rebuilt.
    void ResetScene() override;
    wxWindow* GetViewWindow(int viewIndex) const override;
    void SetMainWindowTitle() override;
    void CreateSharedWindows() override;
    wxDropTarget* CreateFileDropTarget() override;
    void SceneSelectionChanged() override;
    void CloseSeamingInfoWindow() override;
    // Docks `bar` on the side of `leftBar`, directly after it in its row.
    void DockBarNextTo(CCommandToolBar* bar, CCommandToolBar* leftBar);
    // Files dropped at a point of the window (client coordinates): opened in drop order when the
    // point lies on a 3D view, else ignored. True when they were opened.
    bool OnDropFiles(const wxPoint& point, const std::vector<std::string>& files);

    // Open a file by its extension
    // Opens a file handed over without a menu command (dropped on a 3D view, chosen in a resource
    // browser) by its extension; every outcome is shown to the user. UI thread only.
    void OpenFileByExtension(std::string path);
    // End of open a file by its extension

    bool SaveWindowState(const wxString& section) override;
    bool LoadWindowState(const wxString& section) override;

    // The frame's close: while the real-time loop runs it only asks "你确定要退出吗 ?" and, on
    // Yes, asks the loop to end (the loop then closes the window). Otherwise the document asks
    // whether to save and closes its windows, the shared information and wait windows go, and
    // the frame is destroyed, which ends the program.
    void OnClose(wxCloseEvent& event);
    // 空间球 > 操作被选 (33045) and 操作视景 (33047): which of the two the 3D mouse moves, and
    // the window of its axes (made once, owned by the frame); checked by the current choice.
    void OnSpaceBallSelected();
    void OnSpaceBallView();
    // The session ends: the window state is saved while every view still exists.
    void OnEndSession();

    // Scanner and 3D mouse
    // File > 扫描照片 (32991): the scanner layer started on first use ("Unable to load Twain
    // Driver." when it cannot start), the source chosen in CScanSourceDialog, one picture scanned.
    void OnScanPhoto();
    // Each scanned picture: shown in a new image window owned by the active view and kept as the
    // document's image window; pictures of 1, 4 or 8 bits become 24-bit ones through their table.
    void OnTwainImage(const DibBlock& dib, const TwImageInfo& info) override;
    int userSelect(const std::vector<TwIdentity>& sources, int current) override;
    // Opens the 3D mouse (once, at window creation); false when there is none. While one is open
    // a timer polls it.
    bool OpenSpaceMouse();
    // The device's pending events: button texts at the window's top-left corner, motion to
    // OnSpaceMouseMotion. Always true.
    bool OnSpaceWareMessage();
    // Motion goes to the active 3D view, else to the perspective view; nothing without one.
    virtual void OnSpaceMouseMotion(const SpaceMouseEvent& event);
    // Replaces the device (null: none); the timer follows.
    void SetSpaceMouseSource(std::unique_ptr<SpaceMouseSource> source);
    const std::string& SpaceMouseText() const { return m_spaceMouseText; }
    // End of scanner and 3D mouse

    wxSplitterWindow* Splitter() const { return m_splitter; }
    CCommandToolBar* MainToolBar() const { return m_mainToolBar; }
    CCommandToolBar* SideToolBar() const { return m_sideToolBar; }
    CCommandToolBar* ComboToolBar() const { return m_comboToolBar; }
    CCommandToolBar* Edit2DToolBar() const { return m_edit2DToolBar; }
    wxAuiManager& DockManager() { return m_dock; }

    // Whether a handler on the command road (active view, document, frame, application) binds
    // the command event of this window id.
    bool RouteBindsCommand(int wxId) const;

protected:
    bool TryBefore(wxEvent& event) override;
    bool TryAfter(wxEvent& event) override;

private:
    struct LayoutObject {
        wxString caption;
        int parent = 0;
        wxWindow* window = nullptr;
    };

    void OnCreate();
    void OnCreateClient();
    void Install3DViews();
    void UpdateMenuBar(wxMenuBar* bar);
    void OnViewTabChanged(wxBookCtrlEvent& event);
    void OnIdle(wxIdleEvent& event);
    int TabPageOf(int layoutId) const;
    // The handlers a routed event tries before the frame's own: the active view's, the document.
    std::vector<wxEvtHandler*> RouteBeforeFrame() const;

    std::unique_ptr<CVelmorDoc> m_document;
    CViewSpaceBallDialog* m_viewSpaceBall = nullptr;
    CObjectSpaceBallDialog* m_objectSpaceBall = nullptr;
    CSingleDocTemplate* m_template = nullptr;
    wxAuiManager m_dock;
    bool m_routing = false;

    std::map<int, LayoutObject> m_layout;
    wxSplitterWindow* m_splitter = nullptr;
    wxNotebook* m_rightTabs = nullptr;
    wxMenuBar* m_menu2D = nullptr;
    wxMenuBar* m_menu3D = nullptr;
    CCommandToolBar* m_mainToolBar = nullptr;
    CCommandToolBar* m_sideToolBar = nullptr;
    CCommandToolBar* m_comboToolBar = nullptr;
    CCommandToolBar* m_edit2DToolBar = nullptr;

    std::unique_ptr<SpaceMouseSource> m_spaceMouse;
    wxTimer m_spaceMouseTimer;
    std::string m_spaceMouseText;

    // Colours of views not installed yet live here; index 0 is unused.
    float m_ownBackground[6][3] = {};
    float* m_background[6] = {};
};

extern CMainFrame* g_main_frame;

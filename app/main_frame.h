// The program's one top-level window: menus, tool bars, status bar, and the client area split
// into the left tabs (scene tree, resource browsers, works) and the right tabs of the five views.
// Other windows reach the panes and views through g_main_frame.
#pragma once

#include "app/smart_frame_wnd.h"

#include <map>
#include <vector>

class wxMenuBar;
class wxNotebook;
class wxSplitterWindow;
class wxToolBar;
class wxBookCtrlEvent;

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

class CMainFrame : public CSmartFrameWnd {
public:
    // Bar ids; the windows get wx_id() of them.
    enum {
        ID_MAIN_TOOLBAR = 59392,
        ID_STATUS_BAR = 59393,
        ID_SIDE_TOOLBAR = 129,
        ID_COMBO_TOOLBAR = 131,
        ID_EDIT2D_TOOLBAR = 132,
    };
    // View indices, as GetActiveViewIndex gives them and the profile stores them.
    enum { kView2D = 1, kViewPerspective = 2, kViewFront = 3, kViewRight = 4, kViewTop = 5 };

    CMainFrame();
    ~CMainFrame() override;

    // 1 the 2D view, 2 perspective, 3 front, 4 right side, 5 top, by the active right-hand tab.
    int GetActiveViewIndex() const;
    // The window of the active right-hand tab.
    wxWindow* GetActiveView() const;

    void SetMenu2D();
    void SetMenu3D();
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
    void SetViewBackground(int viewIndex, float* rgb);
    const float* ViewBackground(int viewIndex) const { return m_background[viewIndex]; }

    bool SaveWindowState(const wxString& section) override;
    bool LoadWindowState(const wxString& section) override;

    wxSplitterWindow* Splitter() const { return m_splitter; }
    wxToolBar* MainToolBar() const { return m_mainToolBar; }
    wxToolBar* SideToolBar() const { return m_sideToolBar; }
    wxToolBar* ComboToolBar() const { return m_comboToolBar; }
    wxToolBar* Edit2DToolBar() const { return m_edit2DToolBar; }

private:
    struct LayoutObject {
        wxString caption;
        int parent = 0;
        wxWindow* window = nullptr;
    };

    void OnCreate();
    void OnCreateClient();
    wxToolBar* MakeToolBar(wxWindow* parent, int id, long style, const std::vector<int>& commands);
    void UpdateMenuBar(wxMenuBar* bar);
    void OnUpdateUnbuiltCommand(wxUpdateUIEvent& event);
    void OnViewTabChanged(wxBookCtrlEvent& event);
    int TabPageOf(int layoutId) const;

    std::map<int, LayoutObject> m_layout;
    wxSplitterWindow* m_splitter = nullptr;
    wxNotebook* m_rightTabs = nullptr;
    wxMenuBar* m_menu2D = nullptr;
    wxMenuBar* m_menu3D = nullptr;
    wxToolBar* m_mainToolBar = nullptr;
    wxToolBar* m_sideToolBar = nullptr;
    wxToolBar* m_comboToolBar = nullptr;
    wxToolBar* m_edit2DToolBar = nullptr;

    // Colours of views not installed yet live here; index 0 is unused.
    float m_ownBackground[6][3] = {};
    float* m_background[6] = {};
};

extern CMainFrame* g_main_frame;

// What the views and dialogs need of the window that holds them: which view is active, the
// layout's windows, the views' background colours kept with the window's state, the menu bar that
// follows the focused view, the scene tree, the document's sheets, the media and page windows and
// the keyframe window. The main frame implements it; views and dialogs see only this, so neither
// depends on the frame, the document or each other's windows.
#pragma once

#include <string>

class CVelmor3DView;
class wxDropTarget;
class wxString;
class wxWindow;
struct MaterialItemNumbers;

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

class CViewHost {
public:
    // View indices, as GetActiveViewIndex gives them and the profile stores them.
    enum { kView2D = 1, kViewPerspective = 2, kViewFront = 3, kViewRight = 4, kViewTop = 5 };

    virtual ~CViewHost() = default;

    // The window of the active view tab, and its index (any other tab gives the 2D view's).
    virtual wxWindow* GetActiveView() const = 0;
    virtual int GetActiveViewIndex() const = 0;

    // A view lends its own three floats (red, green, blue in 0..1) so that they are saved and
    // restored with the window's state; null hands them back when the view goes.
    virtual void SetViewBackground(int viewIndex, float* rgb) = 0;
    virtual const float* ViewBackground(int viewIndex) const = 0;

    // The menu bar of the 2D view and of the 3D views, installed when such a view takes the focus.
    virtual void SetMenu2D() = 0;
    virtual void SetMenu3D() = 0;

    // The window of a view by its index (null when it has none), for the commands that act on
    // one view whichever is active (the perspective view's saves).
    virtual wxWindow* GetViewWindow(int viewIndex) const = 0;
    // New Scene's reset of the scene, the name, the title and every view.
    virtual void ResetScene() = 0;
    // The window title again, after the scene name changed.
    virtual void SetMainWindowTitle() = 0;
    // Makes the program's information and wait windows when they are missing (the first 3D view
    // asks for them).
    virtual void CreateSharedWindows() = 0;
    // A drop target that opens the files dropped on a view by their extension, in drop order.
    virtual wxDropTarget* CreateFileDropTarget() = 0;
    // The scene's selection changed in a view (a pick): the scene tree follows it.
    virtual void SceneSelectionChanged() = 0;
    // The document's seaming information window closed, when it is open.
    virtual void CloseSeamingInfoWindow() = 0;

    // The top-level window itself, the parent of the sheets and progress windows it owns.
    virtual wxWindow* FrameWindow() = 0;
    // The window of a layout object (null when none).
    virtual wxWindow* GetLayoutWindow(int layoutId) const = 0;

    // The scene tree, when there is one: built again from the scene, or its selected item renamed.
    virtual void RebuildSceneTree() = 0;
    virtual void RenameSelectedTreeItem(const wxString& text) = 0;

    // The document's environment sheet shown (made on first use); its window, null without a
    // document.
    virtual wxWindow* ShowEnvironmentSheet() = 0;
    // The document's material sheet opened on a tree item's page; false when nothing opened.
    virtual bool OpenMaterialSheet(int treeKind, const MaterialItemNumbers& numbers) = 0;

    // The media and page windows, loaded on first use.
    virtual void PlayFlashFile(wxWindow* parent, const std::string& path, bool asVideo) = 0;
    virtual void PlayVideoFile(const std::string& path) = 0;
    virtual void OpenWebPage(wxWindow* parent, const std::string& link) = 0;

    // What the views tell the keyframe window, when there is one: the scene was saved (posed at
    // time 0), the selection's key marks changed, a key press while it records against the clock
    // (true when the window took it as its tick).
    virtual void KeyframesSaved() = 0;
    virtual void KeyMarksChanged() = 0;
    // Keys of the whole scene moved in time: every mark is redrawn.
    virtual void AllKeyMarksChanged() = 0;
    virtual bool KeyframeClockTick() = 0;

    // The tool windows the views open, made (not shown) as children of `parent`.
    enum ToolWindow { kToolMove2D, kToolScale2D, kToolRotate2D, kToolGridSize2D, kToolJumpArea };
    virtual wxWindow* MakeToolWindow(int tool, wxWindow* parent) = 0;
    // Whether a window is one of the 2D Move, Scale and Rotation windows.
    virtual bool IsTransformWindow2D(const wxWindow* window) const = 0;
    // The questions a view asks: a waist belt's angles (degrees) and height, the text of Create
    // 3D Texts (UTF-8); false when cancelled, the values then as they were.
    virtual bool AskWaistBelt(wxWindow* parent, double& startAngle, double& endAngle, double& height) = 0;
    virtual bool AskText3D(wxWindow* parent, std::string& text) = 0;
    // The 3D views' Snap Photo and Property (the material sheet on the page of what is selected).
    virtual void SnapPhoto(CVelmor3DView& view) = 0;
    virtual void OpenMaterialSheetOfSelection() = 0;
};

// The host of the program's views while it exists, else null.
extern CViewHost* g_view_host;

// The main window's title: the settings' title and the scene name.
wxString main_window_title();

// Invalidates the active view (the window of the active view tab); nothing without one.
void redraw_active_view();

// The video last played or made, where the next video chooser starts; empty before the first.
// It lives in the program, so it outlasts the media module and is there before it loads.
extern std::string g_last_video_path;

// The view (2D or 3D) that took the keyboard last, null before any did; only compared, never used.
extern const wxWindow* g_keyboard_view;

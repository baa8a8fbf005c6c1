// What the views need of the window that holds them: which view is active, the views' background
// colours kept with the window's state, and the menu bar that follows the focused view. The main
// frame implements it; the views see only this, so views/ does not depend on the frame.
#pragma once

class wxDropTarget;
class wxWindow;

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
};

// The host of the program's views while it exists, else null.
extern CViewHost* g_view_host;

// The view (2D or 3D) that took the keyboard last, null before any did; only compared, never used.
extern const wxWindow* g_keyboard_view;

// The OpenGL child of the animation edit window: the keyframe times of one wall's mesh or scene
// object on a time ruler whose window pans and zooms with the mouse, built like the 2D view
// (its own context, an orthographic projection, the 2D view's mode flags and status texts).
// Its select mode picks keys with a rubber band; its move mode drags the picked keys in time
// and its scale mode stretches their span (animation/anim_edit_keys.h).
#pragma once

#include "render/anim_edit_ruler.h"
#include "views/edit_canvas_2d.h"

struct SceneObject;
class wxMenu;

class CAnimationEditWnd : public CEditCanvas2D {
public:
    explicit CAnimationEditWnd(wxWindow* parent);
    ~CAnimationEditWnd() override;

    // Flags (pan on), the time window and bounds, no item, the status and cursor.
    void ResetView();
    // One frame now: context current, Draw, buffer swap.
    void Redraw();
    // Clear, the grid underlay while g_show_grid_2d is set, the ruler; nothing while
    // g_drawing_enabled is off.
    void Draw();
    // The left drag's motion (m_dx, m_dy) by the mode flags.
    void ApplyMouseTransform();
    // Select mode's pick over the band from `press` to `release` (window pixels): the keys
    // whose points lie in it, a few pixels round it, the earlier picks kept with `add`.
    void PickKeys(const wxPoint& press, const wxPoint& release, bool add);
    // The time of a window pixel column.
    double TimeAtPixel(int x) const;

    // A new item drops the picks.
    void SetItem(SceneObject* item);
    SceneObject* Item() const { return m_item; }
    const AnimEditWindow& Window() const { return m_window; }
    AnimEditWindow& Window() { return m_window; }

    // The context menu's and the window menu's modes.
    void OnSelect();
    void OnViewMove();
    void OnViewZoom();
    void OnMoveSelected();
    void OnScaleSelected();
    void OnRotateSelected();
    // Display > Grid Size: a new modeless grid window in place of the last one.
    void OnGridSize();
    // The window's 2D Move, Scale and Rotation tool windows, made once and shown (null before).
    wxWindow* MoveWindow() const { return m_moveWindow; }
    wxWindow* ScaleWindow() const { return m_scaleWindow; }
    wxWindow* RotateWindow() const { return m_rotateWindow; }
    wxWindow* GridSizeWindow() const { return m_gridSizeWindow; }
    // The scale factors of the last scale motion, with the axes switched off in the 2D Scale
    // window at 0; the time span takes the x factor.
    float ScaleX() const { return m_scaleX; }
    float ScaleY() const { return m_scaleY; }
    // The right-button menu: move and zoom the view, select, move, de-select.
    wxMenu* BuildContextMenu() const;

    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    float m_dx = 0, m_dy = 0;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    // Shows a tool window, made on its first use.
    template <int Tool>
    void ShowToolWindow(wxWindow*& window);
    void HideToolWindows();
    // Ends the key drag under way (the sound keys follow it) and starts the next afresh.
    void EndKeyDrag();

    wxWindow* m_moveWindow = nullptr;
    wxWindow* m_scaleWindow = nullptr;
    wxWindow* m_rotateWindow = nullptr;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    // The key drag so far: its whole move in world units and its whole scale factor.
    double m_dragMove = 0, m_dragFactor = 1;
    bool m_keyStep = false;
    bool m_keysMoved = false;  // since the drag began
    bool m_preview = false;
    bool m_contextReady = false;
    AnimEditWindow m_window;
    SceneObject* m_item = nullptr;
    bool m_leftDown = false, m_rightDown = false, m_pickRequest = false;
    wxPoint m_current, m_previous, m_press, m_release;
};

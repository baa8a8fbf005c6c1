/*
 * Shows an item's keyframe times on a ruler and lets the mouse or keys pick, shift and stretch
 * them. The input handlers turn motion into m_dx and m_dy, and ApplyMouseTransform routes these by
 * the base class's mode flag to the keys or to the visible window, then redraws this canvas and
 * the active 3D view. Picking has no mode flag: it is recognised by g_mouse_mode and done when the
 * left button comes up. A drag adds up its totals from its start, so EndKeyDrag must close it
 * before a mode change or a new press.
 */
#include "views/animation_edit_view.h"

#include <GL/gl.h>

#include <wx/dcclient.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>

#include "animation/anim_edit_keys.h"
#include "animation/keyframes.h"
#include "widgets/menu_commands.h"
#include "platform/ui_services.h"
#include "garment/panel_operations.h"
#include "render/gl_text.h"
#include "render/pattern_drawing.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "render/scene_overlays.h"
#include "render/view_camera.h"
#include "render/view_2d_bounds.h"
#include "scene/grid_snap.h"
#include "scene/view_settings.h"
#include "views/edit_window_keys.h"
#include "views/velmor_3d_view.h"
#include "widgets/ui_host.h"

namespace {

// The window's own select mode: it picks keys.
constexpr int kAnimEditSelectMode = 103;
// Pixels round a band (or a click) within which a key's point counts as in it.
constexpr int kKeyPickSlack = 4;

}  // namespace

CAnimationEditWnd::CAnimationEditWnd(wxWindow* parent)
    : CEditCanvas2D(parent) {
    Bind(wxEVT_PAINT, &CAnimationEditWnd::OnPaint, this);
    Bind(wxEVT_SIZE, &CAnimationEditWnd::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CAnimationEditWnd::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CAnimationEditWnd::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &CAnimationEditWnd::OnRightDown, this);
    Bind(wxEVT_RIGHT_UP, &CAnimationEditWnd::OnRightUp, this);
    Bind(wxEVT_MOTION, &CAnimationEditWnd::OnMouseMove, this);
    Bind(wxEVT_KEY_DOWN, &CAnimationEditWnd::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CAnimationEditWnd::OnKeyUp, this);
    // Adapts the argument-less mode methods to menu events. The event is not skipped, so a command
    // handled here goes no further up the window chain.
    auto bind = [this](int id, void (CAnimationEditWnd::*handler)()) {
        Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, wx_id(id));
    };
    bind(kCmdViewZoom, &CAnimationEditWnd::OnViewZoom);
    bind(kCmdMoveSelected, &CAnimationEditWnd::OnMoveSelected);
    bind(kCmdScaleSelected, &CAnimationEditWnd::OnScaleSelected);
    bind(kCmdRotateSelected, &CAnimationEditWnd::OnRotateSelected);
    bind(kCmdSnapToGrid, &CAnimationEditWnd::OnSnapToGrid);
    bind(kCmdGridSize, &CAnimationEditWnd::OnGridSize);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        free_anim_edit_selection();
        Redraw();
    }, wx_id(kCmdDeselect));
    // Move View and Select of the context menu are the window menu's: from here they stop,
    // rather than reach the frame.
    for (int id : {kCmdViewMove, kCmdSelect2D}) Bind(wxEVT_MENU, [](wxCommandEvent&) {}, wx_id(id));
    ResetView();
}

CAnimationEditWnd::~CAnimationEditWnd() {
    for (wxWindow* window : {m_gridSizeWindow, m_moveWindow, m_scaleWindow, m_rotateWindow})
        if (window) window->Destroy();
}

void CAnimationEditWnd::ResetView() {
    m_leftDown = m_rightDown = m_pickRequest = false;
    m_dx = m_dy = 0;
    m_window = AnimEditWindow{};
    m_item = nullptr;
    m_scaleX = m_scaleY = 1.0f;
    m_preview = false;
    free_anim_edit_selection();
    m_dragMove = 0;
    m_dragFactor = 1;
    reset_2d_selection();
    ResetEditState();
}

// The one-time GL set-up waits for the first successful MakeCurrent, because GL calls need a
// current context and there is none while the canvas is hidden.
void CAnimationEditWnd::Redraw() {
    if (!g_drawing_enabled || !MakeCurrent()) return;
    if (!m_contextReady) {
        m_contextReady = true;
        glEnable(GL_DEPTH_TEST);
        build_bitmap_font();
    }
    Draw();
    SwapBuffers();
}

void CAnimationEditWnd::Draw() {
    if (!g_drawing_enabled) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    ClearFrame();
    // The rubber band; its pick is made when the button comes up.
    if (g_last_key == -1 && g_mouse_mode == kAnimEditSelectMode && m_leftDown)
        DrawPixelRubberBand(m_press, m_current, width, height);
    m_pickRequest = false;
    const AnimEditWindow& w = m_window;
    // The rubber band loads a pixel projection of its own, so the world projection has to be set
    // after it, or the grid and ruler would be drawn in pixel units.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(w.left, w.right, w.bottom, w.top, w.nearPlane, w.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_POLYGON_SMOOTH);
    if (g_show_grid_2d) draw_grid_2d(static_cast<int>(w.left), static_cast<int>(w.bottom));
    draw_anim_edit_time_ruler(m_item, w.left, w.right, w.bottom, w.top, w.start, w.end);
    glFlush();
}

void CAnimationEditWnd::SetItem(SceneObject* item) {
    if (item != m_item) free_anim_edit_selection();
    m_item = item;
}

// Goes from pixel to world x to time, both steps linear. With a 500 pixel client, world 0 to 100
// and time 0 to 5, column 250 gives world 50 and time 2.5. Columns outside the client extrapolate,
// which PickKeys relies on when its slack passes the edge; the width is held at 1 or more to avoid
// a division by zero.
double CAnimationEditWnd::TimeAtPixel(int x) const {
    const AnimEditWindow& w = m_window;
    const int width = std::max(GetClientSize().x, 1);
    const double worldX = w.left + (w.right - w.left) * x / width;
    return w.start + (w.end - w.start) * (worldX - w.left) / (w.right - w.left);
}

// Tests the band in two steps: rows against the single line the keys lie on, then columns turned
// into a time range. With a height of 200, top 30 and bottom -10, that line falls on row 200 * 30
// / 40 = 150.
void CAnimationEditWnd::PickKeys(const wxPoint& press, const wxPoint& release, bool add) {
    const AnimEditWindow& w = m_window;
    const int height = std::max(GetClientSize().y, 1);
    // The keys lie on the line y = 0.
    const int keyRow = static_cast<int>(std::lround(height * (w.top - 0.0) / (w.top - w.bottom)));
    // Taking min and max lets the band be pulled in any direction. A plain click has press equal
    // to release, so the slack alone gives it an extent: a click at row 150 covers rows 146 to
    // 154.
    const int top = std::min(press.y, release.y) - kKeyPickSlack, bottom = std::max(press.y, release.y) + kKeyPickSlack;
    // A band that misses the key line picks nothing: it clears the earlier picks, or leaves them
    // alone when adding.
    if (keyRow < top || keyRow > bottom) {
        if (!add) free_anim_edit_selection();
        return;
    }
    const int left = std::min(press.x, release.x) - kKeyPickSlack, right = std::max(press.x, release.x) + kKeyPickSlack;
    select_anim_edit_points(m_item, TimeAtPixel(left), TimeAtPixel(right), add);
}

// Can be called with no drag under way: the totals go back to their neutral values, 0 for a move
// and 1 for a factor, and the host is told only if keys really changed since the last call.
void CAnimationEditWnd::EndKeyDrag() {
    end_anim_edit_drag();
    m_dragMove = 0;
    m_dragFactor = 1;
    // The keyframe window marks the keys where they now lie.
    if (m_keysMoved)
        if (g_view_host) g_view_host->AllKeyMarksChanged();
    m_keysMoved = false;
}

// In select mode no flag is set, so only the redraws at the end run; that is how the rubber band
// follows the mouse.
void CAnimationEditWnd::ApplyMouseTransform() {
    bool keysChanged = false;
    if (m_moveFlag) {
        // Along the ruler only: x is time.
        m_dragMove += g_move_x_on ? m_dx : 0.0f;
        const AnimEditWindow& w = m_window;
        // World units become time by the window's scale: a move of 20 in a window 100 units wide
        // that spans 10 seconds is 2 seconds. For a key step a result of -0.003 becomes -0.01,
        // while exactly 0 stays 0, so a step across the ruler moves nothing.
        double dt = m_dragMove * (w.end - w.start) / (w.right - w.left);
        // A key press moves the keys by at least the hundredth of a second the times keep.
        if (m_keyStep && dt != 0.0) dt = std::copysign(std::max(std::fabs(dt), 0.01), dt);
        keysChanged = move_anim_edit_points(m_item, dt);
    } else if (m_rotateFlag) {
    } else if (m_scaleFlag) {
        anim_edit_scale_factors(m_dx, m_dy, g_scale_x_on != 0, g_scale_y_on != 0, &m_scaleX, &m_scaleY);
        // An x factor of 0 stands for the axis being switched off. Multiplying it in would hold
        // the product at 0 for the rest of the drag. Otherwise the factors compound: 1.1 and then
        // 1.2 scale the span by 1.32 in total.
        if (m_scaleX != 0.0f) {
            m_dragFactor *= m_scaleX;
            keysChanged = scale_anim_edit_points(m_item, m_dragFactor);
        }
    } else if (m_panFlag) {
        pan_anim_edit_window(m_window, m_dx, m_dy);
        settle_anim_edit_window(m_window);
    } else if (m_zoomFlag) {
        zoom_anim_edit_window(m_window, m_dx, m_dy);
        settle_anim_edit_window(m_window);
    }
    // The scene takes the changed keys at once.
    if (keysChanged) {
        set_animation_time(g_animation_time);
        // Remembered until EndKeyDrag, so the key marks are refreshed once per drag instead of at
        // each motion.
        m_keysMoved = true;
    }
    Redraw();
    render_active_3d_view();
}

// The pointer comes in by reference, so a window made here is stored in the caller's member and
// shown again on later calls. Without a host it stays null and nothing is shown.
template <int Tool>
void CAnimationEditWnd::ShowToolWindow(wxWindow*& window) {
    // The tool windows belong to the animation edit window, not to this canvas inside it.
    if (!window && g_view_host) window = g_view_host->MakeToolWindow(Tool, wxGetTopLevelParent(this));
    if (!window) return;
    window->Show();
    window->Raise();
}

// Hidden, not destroyed, so ShowToolWindow can bring the same windows back. The grid size window
// is not among them and stays up during a drag.
void CAnimationEditWnd::HideToolWindows() {
    for (wxWindow* window : {m_moveWindow, m_scaleWindow, m_rotateWindow})
        if (window) window->Hide();
}

// Entering select mode starts from an empty selection, whereas the move, scale and rotate modes
// keep the picks they are to act on.
void CAnimationEditWnd::OnSelect() {
    EndKeyDrag();
    free_anim_edit_selection();
    m_pickRequest = false;
    EnterSelectMode(kAnimEditSelectMode);
    Redraw();
}

void CAnimationEditWnd::OnViewMove() {
    EndKeyDrag();
    EnterViewMoveMode();
}

void CAnimationEditWnd::OnViewZoom() {
    EndKeyDrag();
    EnterViewZoomMode();
}

void CAnimationEditWnd::OnMoveSelected() {
    EndKeyDrag();
    EnterMoveMode();
    ShowToolWindow<CViewHost::kToolMove2D>(m_moveWindow);
}

void CAnimationEditWnd::OnScaleSelected() {
    EndKeyDrag();
    EnterScaleMode();
    ShowToolWindow<CViewHost::kToolScale2D>(m_scaleWindow);
}

void CAnimationEditWnd::OnRotateSelected() {
    EndKeyDrag();
    EnterRotateMode();
    ShowToolWindow<CViewHost::kToolRotate2D>(m_rotateWindow);
}

void CAnimationEditWnd::OnGridSize() { OpenGridSizeWindow(wxGetTopLevelParent(this)); }

// The caller owns the returned menu; OnRightDown deletes it after use.
wxMenu* CAnimationEditWnd::BuildContextMenu() const {
    auto* menu = new wxMenu;
    // Only the zoom, move and de-select items have handlers in this window.
    menu->Append(wx_id(kCmdViewMove), wxString::FromUTF8("移动视景"));
    menu->Append(wx_id(kCmdViewZoom), wxString::FromUTF8("缩放视景"));
    menu->Append(wx_id(kCmdSelect2D), wxString::FromUTF8("选择对象"));
    menu->Append(wx_id(kCmdMoveSelected), wxString::FromUTF8("移动对象"));
    menu->Append(wx_id(kCmdDeselect), wxString::FromUTF8("取消选择"));
    return menu;
}

void CAnimationEditWnd::OnPaint(wxPaintEvent&) {
    // The paint DC is needed though nothing is drawn through it: on Windows, a paint handler that
    // makes none leaves the area invalid and paint events keep coming.
    wxPaintDC dc(this);
    Redraw();
}

void CAnimationEditWnd::OnSize(wxSizeEvent& event) {
    wxSize size;
    if (!NoteResize(event, size)) return;
    g_view2d_aspect = static_cast<float>(size.y) / static_cast<float>(size.x);
    // A resize keeps a width of at least 2 units (pans and zooms keep 10).
    AnimEditWindow& w = m_window;
    // Only right and top are copied back, so the lower left corner of the view stays put when the
    // window is resized.
    View2DBounds b{w.left, w.right, w.bottom, w.top, w.nearPlane, w.farPlane};
    adapt_2d_view_bounds(b, 2.0f);
    w.right = b.right;
    w.top = b.top;
    FitViewport(size);
    Redraw();
}

void CAnimationEditWnd::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    SetFocus();
    EndKeyDrag();
    m_leftDown = true;
    // Starting all three points at the press makes the first motion count from here, not from
    // wherever the mouse was last seen.
    m_press = m_current = m_previous = event.GetPosition();
    // Capture keeps motion and the button release coming when the drag leaves the canvas.
    if (!HasCapture()) CaptureMouse();
    Redraw();
}

void CAnimationEditWnd::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    if (HasCapture()) ReleaseMouse();
    m_release = m_current = event.GetPosition();
    // Cleared before the redraw below, so that frame no longer shows the rubber band.
    m_leftDown = m_rightDown = false;
    // Ctrl held keeps the earlier picks; any other key held stops the pick, as in the views.
    if ((g_last_key == -1 || g_last_key == WXK_CONTROL) && g_mouse_mode == kAnimEditSelectMode)
        PickKeys(m_press, m_release, event.ControlDown() || g_ctrl_down);
    EndKeyDrag();
    m_pickRequest = true;
    Redraw();
}

void CAnimationEditWnd::OnRightDown(wxMouseEvent& event) {
    m_rightDown = true;
    m_current = event.GetPosition();
    wxMenu* menu = BuildContextMenu();
    // Returns only once the menu has closed, which is why the menu can be deleted right after.
    PopupMenu(menu, event.GetPosition());
    delete menu;
    // The menu took the button's release: a tool window it opened must not go at the next move.
    m_rightDown = false;
    Redraw();
}

void CAnimationEditWnd::OnRightUp(wxMouseEvent& event) {
    event.Skip();
    // Keeps Redraw and Draw from doing anything while the tree is rebuilt; it must be on again
    // before the redraw at the end.
    g_drawing_enabled = false;
    m_rightDown = false;
    m_release = m_current = event.GetPosition();
    m_preview = true;
    ui_services().rebuildTree();
    g_drawing_enabled = true;
    Redraw();
}

void CAnimationEditWnd::OnMouseMove(wxMouseEvent& event) {
    m_previous = m_current;
    m_current = event.GetPosition();
    // Scale and select motions are taken as raw pixels.
    const double speed = g_mouse_mode == kAnimEditSelectMode || m_scaleFlag ? 1.0 : g_transform_speed;
    // Window y grows downwards and world y upwards, hence the swapped difference for m_dy. At
    // speed 0.5, going from (100, 120) to (110, 100) gives m_dx = 5 and m_dy = 10.
    m_dx = static_cast<float>((m_current.x - m_previous.x) * speed);
    m_dy = static_cast<float>((m_previous.y - m_current.y) * speed);
    if (m_leftDown || m_rightDown) HideToolWindows();
    if (m_leftDown) ApplyMouseTransform();
}

void CAnimationEditWnd::OnKeyDown(wxKeyEvent& event) {
    if (!note_edit_key_down(event)) return;
    float dx = 0, dy = 0;
    if (!edit_key_step(event.GetKeyCode(), dx, dy)) {
        event.Skip();
        return;
    }
    // A step key pressed in pan, zoom or select mode switches to move mode. This form of
    // SetModeFlag leaves the prompt and cursor as they were, but it does end select mode by
    // zeroing g_mouse_mode.
    if (!m_moveFlag && !m_rotateFlag && !m_scaleFlag) SetModeFlag(m_moveFlag);
    m_dx = dx;
    m_dy = dy;
    // Each press is a step of its own: the keys may change elsewhere before the next.
    EndKeyDrag();
    m_keyStep = true;
    ApplyMouseTransform();
    m_keyStep = false;
    EndKeyDrag();
}

void CAnimationEditWnd::OnKeyUp(wxKeyEvent& event) { note_edit_key_up(event); }

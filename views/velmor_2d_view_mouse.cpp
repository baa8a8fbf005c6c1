// Mouse, wheel and keys of the 2D view, and its right-button menus.
#include "views/velmor_2d_view.h"

#include <wx/menu.h>

#include <cmath>

#include "widgets/menu_commands.h"
#include "garment/panel_operations.h"
#include "render/pattern_drawing.h"
#include "render/picking.h"
#include "scene/areas.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "views/velmor_3d_view.h"
#include "widgets/ui_host.h"

namespace {

// A panel, seam, attachment line or the whole garment is picked.
bool pattern_picked() {
    // A slot holding -1 is empty. Walls and areas are not counted here; they keep selections of
    // their own.
    return g_pattern_pick[kPickPanel] != -1 || g_pattern_pick[kPickSeam] != -1 ||
           g_pattern_pick[kPickAttachment] != -1 || g_garment_picked_whole == 1;
}

}  // namespace

// The first matching branch wins, so a held C pans whatever the mode, while a held T moves the
// picks only when neither pan nor zoom is on. Pan and move take the world deltas and so follow the
// pointer; zoom, turn and scale take m_dx and m_dy, which for a drag are pixels times
// g_transform_speed.
void CVelmor2DView::ApplyMouseMotion() {
    const bool panKey = g_last_key == 'C';
    if (m_panFlag || panKey) {
        pan_2d_view(m_bounds, m_worldDx, m_worldDy);
        adapt_2d_view_bounds(m_bounds);
    } else if (m_zoomFlag) {
        zoom_2d_view(m_bounds, m_dx, m_dy);
        adapt_2d_view_bounds(m_bounds);
    } else if (m_moveFlag || g_last_key == 'T') {
        g_walls.moveSelection(m_worldDx, m_worldDy);
        // Areas keep their y negated on the plan.
        g_roaming_areas.moveSelection(m_worldDx, -m_worldDy);
        g_jump_areas.moveSelection(m_worldDx, -m_worldDy);
        if (pattern_picked()) move_garment_panels(m_worldDx, m_worldDy);
    } else if (m_rotateFlag) {
        // One unit of m_dx is one degree: 10 pixels to the right at speed 1 give -10 degrees,
        // about -0.1745 radians.
        const float angle = -m_dx * 0.017453292f;
        g_walls.rotateSelectedOutlines(angle);
        g_roaming_areas.rotateSelectedAreas(angle);
        g_jump_areas.rotateSelectedAreas(angle);
        if (pattern_picked()) rotate_garment_panels(angle);
    } else if (m_scaleFlag) {
        float factor = 1.0f + m_dx * 0.01f;
        // 10 pixels to the right at speed 1 scale by 1.1. A step of -100 would give 0 and flatten
        // the selection, with no later factor able to bring it back.
        if (std::fabs(factor) <= 1e-6f) factor = 1e-6f;
        g_walls.scaleSelectedOutlines(factor);
        g_roaming_areas.scaleSelectedAreas(factor);
        g_jump_areas.scaleSelectedAreas(factor);
        if (pattern_picked()) scale_garment_panels(factor);
    } else if (g_mouse_mode == 0) {
        return;
    }
    RenderNow();
}

void CVelmor2DView::OnLButtonDown(wxMouseEvent& event) {
    event.Skip();
    SetFocus();
    m_leftDown = true;
    m_press = m_current = m_previous = event.GetPosition();
    if (!HasCapture()) CaptureMouse();
}

// Two frames are drawn. m_pickRequest is on only for the first, whose pick pass may change the
// selection; snapping then works on the selection as the pick left it, and the second frame shows
// the result.
void CVelmor2DView::OnLButtonUp(wxMouseEvent& event) {
    event.Skip();
    if (HasCapture()) ReleaseMouse();
    m_leftDown = false;
    m_release = m_current = event.GetPosition();
    m_pickRequest = true;
    m_preview = 0;
    RenderNow();
    m_pickRequest = false;
    if (g_snap_to_grid) {
        if (pattern_picked()) snap_garment_panels();
        if (!g_walls.selectedPoints.empty() || !g_walls.selectedWalls.empty()) g_walls.snapSelectionToGrid();
        g_roaming_areas.snapSelectionToGrid();
        g_jump_areas.snapSelectionToGrid();
    }
    RenderNow();
}

void CVelmor2DView::OnMouseMove(wxMouseEvent& event) {
    m_previous = m_current;
    m_current = event.GetPosition();
    m_dx = static_cast<float>((m_current.x - m_previous.x) * g_transform_speed);
    m_dy = static_cast<float>((m_previous.y - m_current.y) * g_transform_speed);
    const wxSize size = GetClientSize();
    // The client width spans the bounds: 10 pixels in an 800 pixel wide window showing 400 units
    // are 5 units. Screen y grows downward, hence the swapped subtraction for y. A window without
    // size gives 0 instead of a division by zero.
    m_worldDx = size.x > 0 ? (m_current.x - m_previous.x) * (m_bounds.right - m_bounds.left) / size.x : 0.0f;
    m_worldDy = size.y > 0 ? (m_previous.y - m_current.y) * (m_bounds.top - m_bounds.bottom) / size.y : 0.0f;
    if (m_leftDown || m_rightDown) HideTransformWindows();
    if (m_leftDown) ApplyMouseMotion();
    // This runs with or without a button down, so the preview follows the pointer between clicks.
    if (IsCreationMode(g_mouse_mode) && g_pick_state == 0) {
        m_preview = 1;
        RenderNow();
    }
}

void CVelmor2DView::OnRButtonDown(wxMouseEvent& event) {
    if (FindFocus() != this) SetFocus();
    m_rightDown = true;
    m_current = event.GetPosition();
    if (IsCreationMode(g_mouse_mode)) return;
    // PopupMenu returns only once the menu is closed, so the menu, owned here, can be deleted
    // right after it.
    wxMenu* menu = BuildContextMenu();
    PopupMenu(menu, event.GetPosition());
    delete menu;
    // The menu took the button's release: a tool window it opened must not go at the next move.
    m_rightDown = false;
}

wxMenu* CVelmor2DView::BuildContextMenu() const {
    auto* menu = new wxMenu;
    auto add = [menu](int id, const char* label, bool checked) {
        menu->AppendCheckItem(wx_id(id), wxString::FromUTF8(label));
        menu->Check(wx_id(id), checked);
    };
    if (HasSelection2D()) {
        menu->SetTitle(wxString::FromUTF8("被 选 物 体 操 作"));
        add(kCmdMoveSelected, "移动", m_moveFlag);
        add(kCmdScaleSelected, "缩放", m_scaleFlag);
        add(kCmdRotateSelected, "旋转", m_rotateFlag);
        menu->Append(wx_id(kCmdDeleteSelected), wxString::FromUTF8("删除被选"));
        menu->Append(wx_id(kCmdDeselect), wxString::FromUTF8("取消选择"));
        menu->Append(wx_id(kCmdProperty), wxString::FromUTF8("属性"));
    } else {
        menu->SetTitle(wxString::FromUTF8("视 景 操 作"));
        add(kCmdViewMove, "移动", m_panFlag);
        add(kCmdViewZoom, "缩放", m_zoomFlag);
    }
    return menu;
}

void CVelmor2DView::OnMouseWheel(wxMouseEvent& event) {
    wheel_2d_view(m_bounds, event.GetWheelRotation());
    adapt_2d_view_bounds(m_bounds);
    RenderNow();
}

void CVelmor2DView::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    g_last_key = key;
    if (key == WXK_CONTROL) g_ctrl_down = 1;
    if (key == '=' || key == '+' || key == WXK_NUMPAD_ADD) g_transform_speed *= 2;
    else if (key == '-' || key == '_' || key == WXK_NUMPAD_SUBTRACT) g_transform_speed /= 2;
    // Ctrl+Z reaches Undo through the menu's accelerator; with Ctrl the arrows do nothing.
    if (g_ctrl_down || event.ControlDown()) {
        event.Skip();
        return;
    }
    // The arrows use the speed both as m_dx and m_dy and as world units: Up at speed 2 moves the
    // picks 2 units, and Right in rotate mode at speed 1 turns them by -1 degree. g_last_key now
    // holds the arrow, so C and T play no part.
    const float step = static_cast<float>(g_transform_speed);
    switch (key) {
        case WXK_LEFT: m_dx = -step, m_dy = 0; break;
        case WXK_UP: m_dx = 0, m_dy = step; break;
        case WXK_RIGHT: m_dx = step, m_dy = 0; break;
        case WXK_DOWN: m_dx = 0, m_dy = -step; break;
        default: event.Skip(); return;
    }
    m_worldDx = m_dx;
    m_worldDy = m_dy;
    ApplyMouseMotion();
}

void CVelmor2DView::OnKeyUp(wxKeyEvent& event) {
    event.Skip();
    const int key = event.GetKeyCode();
    if (key == WXK_CONTROL) g_ctrl_down = 0;
    // Deletion happens on release, and only if Delete was also the last key recorded as pressed.
    // The command goes to the top-level window as a menu event.
    if (key == WXK_DELETE && g_last_key == WXK_DELETE) {
        wxCommandEvent command(wxEVT_MENU, wx_id(kCmdDeleteSelected));
        command.SetEventObject(this);
        if (wxWindow* top = wxGetTopLevelParent(this)) top->GetEventHandler()->ProcessEvent(command);
    }
    // Ends the effect of a held C or T.
    g_last_key = -1;
}

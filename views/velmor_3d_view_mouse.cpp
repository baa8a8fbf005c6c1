// Mouse, wheel and keys in the 3D views: the mode switches with their prompts and cursors, the
// drag arithmetic that moves the camera or moves, turns and scales the selection, the drop onto
// the scene, the context menus and the double click on an object.
#include "views/velmor_3d_view.h"

#include <wx/menu.h>
#include <wx/window.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "widgets/menu_commands.h"
#include "cloth/tarnet/tarnet.h"
#include "scene/cloth_store.h"
#include "platform/profile.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_move.h"
#include "scene/selection_transforms.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "widgets/ui_host.h"
#include "views/space_mouse_motion.h"
#include "animation/realtime_play.h"

// While nonzero, a left drag or release in the move mode also runs DropOntoScene, and
// move_selection gets its dropped option as false.
int32_t g_drop_onto_scene = 1;
// Read by DropOntoScene after a render. A value with x, y or z exactly 0 counts as no landing
// point.
Point5 g_drop_point{};
// Object number of the first release of a possible double click. Numbers count from 1, and -1
// means none.
int32_t g_last_clicked_object = -1;
long long g_last_click_time = 0;
// Longest gap in milliseconds between two releases that still make a double click.
int32_t g_double_click_interval = 400;
int32_t g_show_frame_rate = 0;

namespace {

constexpr double kOneDegreeRadians = 0.01745331111111111;
// The code wxWidgets reports for T on a key-down event, the same with or without Shift.
constexpr int kKeyT = 84;

// Milliseconds of a steady clock, so a change of the system time cannot disturb the double-click
// test. Only differences between two values mean anything.
long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool lights_selected() { return g_all_lights_selected != 0 || g_selected_light >= 1; }
bool winds_selected() { return g_all_winds_selected != 0 || g_selected_wind >= 1; }
bool walls_selected() { return !g_walls.selectedWalls.empty(); }
bool any_pick_selection() {
    return g_object_selection || g_cloth_selection || g_character_selection || walls_selected();
}

Point5 point_of(const double v[3]) { return Point5{v[0], v[1], v[2], 0, 0}; }

// Turns every kind of selection by the x, y and z turns composed in that order.
void rotate_selection(const Quaternion q[3]) {
    // The y turn is combined with the x turn first, then the z turn with that result, so every
    // selected kind receives the same single quaternion. Swapping the factors would change the
    // result whenever more than one axis turns.
    Quaternion yx, r;
    quat_multiply(q[1], q[0], yx);
    quat_multiply(q[2], yx, r);
    if (g_cloth_selection) rotate_cloth_selection(r);
    if (g_character_selection) rotate_selected_limb(r);
    if (g_object_selection) rotate_selected_objects(r);
    g_walls.rotateSelected(r);
}

}  // namespace

// ---- Mode commands --------------------------------------------------------------------------

void CVelmor3DView::SetOnlyMode(int& flag) {
    // Entering a mode this way also stops realtime play and drops a pick mode in progress.
    // OnLookAtSelected calls SwitchModeFlags directly, and so leaves g_pick_state and g_mouse_mode
    // as they are.
    g_realtime_running = 0;
    g_pick_state = 0;
    g_mouse_mode = 0;
    SwitchModeFlags(flag);
}

void CVelmor3DView::SwitchModeFlags(int& flag) {
    m_moveCentreMode = m_moveSelectedMode = m_rotateSelectedMode = m_scaleSelectedMode = 0;
    m_lookAtMode = m_moveViewMode = m_slideViewMode = m_rotateViewMode = m_zoomViewMode = 0;
    // The flag is a reference to one of the members zeroed above, so it has to be set last. Set
    // earlier, it would be wiped and no mode would be on.
    flag = 1;
}

void CVelmor3DView::SetViewMoveMode() {
    SetOnlyMode(m_moveViewMode);
    m_cursorId = 221;
    g_status_prompt = "压下鼠标左键进行移动.";
}

void CVelmor3DView::SetViewSlideMode() {
    SetOnlyMode(m_slideViewMode);
    m_cursorId = 221;
    g_status_prompt = "压下鼠标左键进行移动.";
}

void CVelmor3DView::SetViewZoomMode() {
    SetOnlyMode(m_zoomViewMode);
    m_cursorId = 217;
    g_status_prompt = "压下鼠标左键进行放大.";
}

// Aims the camera at the reference point of the selection, or falls back to free rotation when no
// object, cloth or character is selected.
void CVelmor3DView::OnLookAtSelected() {
    g_realtime_running = 0;
    SwitchModeFlags(m_lookAtMode);
    if (!g_object_selection && !g_cloth_selection && !g_character_selection) {
        SetFreeRotateMode();
        return;
    }
    g_status_prompt = "盯住被选物";
    // With several kinds selected at once, an object wins over cloth and cloth over a character.
    const Point5 r = g_object_selection  ? g_object_selection->reference_point
                     : g_cloth_selection ? g_cloth_selection->reference_point
                                         : g_character_selection->pivot;
    // Scene z and camera z have opposite signs: a reference point at (1, 2, 3) is looked at as (1,
    // 2, -3).
    const Point5 p{r.x, r.y, -r.z, r.u, r.v};
    // A target already within 0.001 on all three axes is left alone, so repeating the command does
    // not set the camera up again.
    if (std::fabs(p.x - m_camera.target[0]) > 0.001 || std::fabs(p.y - m_camera.target[1]) > 0.001 ||
        std::fabs(p.z - m_camera.target[2]) > 0.001)
        LookAtPoint(p);
    RenderNow();
}

// A false return means the mode was refused before SetOnlyMode ran: the earlier mode, cursor and
// prompt stay in force. The scale, move and centre setters keep the same contract.
bool CVelmor3DView::SetRotateSelectedMode() {
    const bool areas = !g_roaming_areas.areas.empty() || !g_jump_areas.areas.empty();
    if (!g_object_selection && !g_cloth_selection && !g_character_selection && !areas && !walls_selected())
        return false;
    SetOnlyMode(m_rotateSelectedMode);
    m_cursorId = 223;
    g_status_prompt = "通过鼠标左键或旋转对话框进行旋转.";
    return true;
}

bool CVelmor3DView::SetScaleSelectedMode() {
    // Areas or walls alone enter the mode; only the two area selections together refuse it.
    const bool both_areas = !g_roaming_areas.selectedAreas.empty() && !g_jump_areas.selectedAreas.empty();
    if (!g_object_selection && !g_cloth_selection && !g_character_selection && both_areas) return false;
    SetOnlyMode(m_scaleSelectedMode);
    m_cursorId = 222;
    g_status_prompt = "通过鼠标左键和缩放对话框进行缩放.";
    return true;
}

bool CVelmor3DView::SetMoveSelectedMode() {
    const bool both_areas = !g_roaming_areas.selectedAreas.empty() && !g_jump_areas.selectedAreas.empty();
    if (!g_object_selection && !g_cloth_selection && !g_character_selection && !lights_selected() &&
        !winds_selected() && both_areas)
        return false;
    SetOnlyMode(m_moveSelectedMode);
    m_cursorId = 227;
    g_status_prompt = "通过鼠标左键和移动对话框进行移动";
    return true;
}

bool CVelmor3DView::SetMoveCentreMode() {
    if (!any_pick_selection()) return false;
    SetOnlyMode(m_moveCentreMode);
    m_cursorId = 229;
    g_status_prompt = " 通过鼠标左键和移动对话框来移动被选物体的中心点";
    RenderNow();
    return true;
}

// ---- Cursors and the context menus ------------------------------------------------------------

wxCursor CVelmor3DView::CursorOfId(int id) {
    // Ids without a case, such as the 2301 set on a right press, show the plain arrow.
    switch (id) {
        case 215: return wxCursor(wxCURSOR_PENCIL);
        case 217: return wxCursor(wxCURSOR_MAGNIFIER);
        case 220:
        case 225:
        case 226:
        case 2260: return wxCursor(wxCURSOR_CROSS);
        case 221:
        case 227: return wxCursor(wxCURSOR_SIZING);
        case 222: return wxCursor(wxCURSOR_SIZENWSE);
        case 223: return wxCursor(wxCURSOR_POINT_RIGHT);
        case 224:
        case 235: return wxCursor(wxCURSOR_HAND);
        case 229: return wxCursor(wxCURSOR_BULLSEYE);
        case 234: return wxCursor(wxCURSOR_NO_ENTRY);
        default: return wxCursor(wxCURSOR_ARROW);
    }
}

void CVelmor3DView::OnSetCursor(wxSetCursorEvent& event) { event.SetCursor(CursorOfId(m_cursorId)); }

// The caller owns the returned menu; OnRButtonUp deletes it after the popup closes. A selection
// gets the commands that act on it, and without one the camera modes are offered instead.
wxMenu* CVelmor3DView::BuildContextMenu() const {
    auto* menu = new wxMenu;
    auto add = [menu](int id, bool checked) {
        // The item must be appended before it is checked, because Check looks it up by its id.
        menu->AppendCheckItem(wx_id(id), wxString::FromUTF8(command_label(id)));
        menu->Check(wx_id(id), checked);
    };
    const bool rotateOrLook = m_rotateViewMode || m_lookAtMode;
    if (any_pick_selection()) {
        add(kCmdScaleSelected, m_scaleSelectedMode);
        add(kCmdRotateSelected, m_rotateSelectedMode);
        add(kCmdMoveSelected, m_moveSelectedMode);
        add(kCmdMoveCentre, m_moveCentreMode);
        add(kCmdRoam, g_realtime_running);
        add(kCmdViewRotate, rotateOrLook);
    } else {
        add(kCmdViewMove, m_moveViewMode);
        add(kCmdViewSlide, m_slideViewMode);
        add(kCmdViewZoom, m_zoomViewMode);
        add(kCmdViewRotate, rotateOrLook);
        add(kCmdRoam, g_realtime_running);
    }
    return menu;
}

// ---- Buttons and motion -----------------------------------------------------------------------

void CVelmor3DView::BindMouseHandlers() {
    Bind(wxEVT_LEFT_DOWN, &CVelmor3DView::OnLButtonDown, this);
    // GTK turns the second press of a quick pair into a double click: it is a press all the same.
    Bind(wxEVT_LEFT_DCLICK, &CVelmor3DView::OnLButtonDown, this);
    Bind(wxEVT_LEFT_UP, &CVelmor3DView::OnLButtonUp, this);
    Bind(wxEVT_MOTION, &CVelmor3DView::OnMouseMove, this);
    Bind(wxEVT_RIGHT_DOWN, &CVelmor3DView::OnRButtonDown, this);
    Bind(wxEVT_RIGHT_UP, &CVelmor3DView::OnRButtonUp, this);
    Bind(wxEVT_MOUSEWHEEL, &CVelmor3DView::OnMouseWheel, this);
    Bind(wxEVT_KEY_DOWN, &CVelmor3DView::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CVelmor3DView::OnKeyUp, this);
    Bind(wxEVT_SET_CURSOR, &CVelmor3DView::OnSetCursor, this);
    // When the system takes the capture away, no button release may follow, so the drag is ended
    // here. wxWidgets also expects a window that captures the mouse to handle this event.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_leftDrag = m_rightDrag = false; });
}

// GTK gives a drawing area no focus of its own on a click: the press takes the keys, as the
// views of the desktop's other programs do.
void CVelmor3DView::TakeFocusOnPress() {
    if (FindFocus() != this) SetFocus();
}

// A press just starts the drag; picking waits for the release in OnLButtonUp.
void CVelmor3DView::OnLButtonDown(wxMouseEvent& event) {
    TakeFocusOnPress();
    m_pressPoint = event.GetPosition();
    m_leftDrag = true;
    m_rightDrag = false;
    // The capture keeps motion and the release coming when the pointer leaves the view. The test
    // avoids capturing twice, and OnLButtonUp gives the capture back.
    if (!HasCapture()) CaptureMouse();
}

void CVelmor3DView::DropOntoScene() {
    // The view is marked changed and rendered before g_drop_point is read, so the selection is
    // placed by the point as it stands after this frame.
    g_view_changed = 1;
    RenderNow();
    if (g_drop_point.x == 0 || g_drop_point.y == 0 || g_drop_point.z == 0) return;
    if (g_object_selection) place_selected_objects_at(g_drop_point);
    if (g_character_selection) move_selected_characters_to(g_drop_point);
    if (walls_selected()) g_walls.dropSelectedAt(g_drop_point);
}

void CVelmor3DView::OnMouseMove(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    m_mousePoint = p;
    m_dragDx = m_dragDy = 0;
    if (m_leftDrag) {
        m_dragDx = static_cast<float>(p.x - m_previousMousePoint.x);
        // Window y grows downwards and drag y upwards, hence the minus. Going from (100, 200) to
        // (110, 195) gives dx 10 and dy 5, which a transform speed of 2 turns into 20 and 10.
        m_dragDy = static_cast<float>(-(p.y - m_previousMousePoint.y));
        if (g_drop_onto_scene && m_moveSelectedMode) DropOntoScene();
    }
    // Updated on moves without a button too, so the first step of a drag is measured from the
    // pointer's last position and does not jump.
    m_previousMousePoint = p;
    m_dragDx = static_cast<float>(m_dragDx * g_transform_speed);
    m_dragDy = static_cast<float>(m_dragDy * g_transform_speed);
    if (m_leftDrag) ApplyMouseMotion();
}

// Turns one step, m_dragDx and m_dragDy, into the action of the current mode. Mouse drags and the
// arrow keys both end here. The modes are tested in a fixed order and the first match returns, so
// the view modes come before those that change the selection.
void CVelmor3DView::ApplyMouseMotion() {
    const float dx = m_dragDx, dy = m_dragDy;
    // Modes with a single amount follow the larger of the two movements, cut to a whole number: dx
    // 3.7 and dy -5.2 give -5. Equal sizes take dy, and movements below 1 give 0.
    const int d = static_cast<int>(std::fabs(dx) > std::fabs(dy) ? dx : dy);
    const bool world = g_rotate_world_axes == 1;
    // The angles hold the turn of one step, as the rotate branch writes them. Moving, sliding and
    // zooming clear them so that an earlier turn is not left in the camera.
    auto zero_angles = [this] { m_camera.angles[0] = m_camera.angles[1] = m_camera.angles[2] = 0; };
    // A camera-space vector turned to scene coordinates; with world axes the switched-off
    // components are dropped.
    auto to_scene = [&](const double v[3], bool dropOff) {
        double w[3];
        CameraToWorld(v, w);
        // Mirrors z from the camera's world into scene coordinates, as OnLookAtSelected does in
        // the other direction.
        w[2] = -w[2];
        if (dropOff && world) {
            if (!g_move_x_on) w[0] = 0;
            if (!g_move_y_on) w[1] = 0;
            if (!g_move_z_on) w[2] = 0;
        }
        return point_of(w);
    };
    // The move switches on a camera-space drag vector.
    auto apply_move_switches = [](double v[3], float dx, float dy) {
        // A switched-off axis can hand its part of the drag to z. For a drag of (10, 4): with x
        // off and y and z on the vector is (0, 4, 10); with y off and x and z on it is (10, 0,
        // -4). With z off the depth is 0 whatever the others say.
        if (!g_move_x_on) {
            v[0] = 0;
            if (g_move_y_on && g_move_z_on) v[2] = dx;
        }
        if (!g_move_y_on) {
            v[1] = 0;
            if (g_move_z_on) v[2] = -dy;
        }
        if (!g_move_z_on) v[2] = 0;
    };

    if (m_moveViewMode) {
        // The drag is negated: the camera's pivot goes against the pointer's movement.
        const double v[3] = {-dx, -dy, 0};
        move_camera_pivot(m_camera, v);
        zero_angles();
        UpdateCamera();
        RenderNow();
        return;
    }
    if (m_slideViewMode) {
        const double v[3] = {0, 0, static_cast<double>(-d)};
        move_camera_pivot(m_camera, v);
        zero_angles();
        UpdateCamera();
        RenderNow();
        return;
    }
    if (m_zoomViewMode) {
        zero_angles();
        // Dragging up or right shortens the distance: from 100, a d of 7 leaves 93. The floor of 5
        // keeps it from reaching zero or turning negative, and OnMouseWheel uses the same floor.
        g_look_at_length -= static_cast<float>(d);
        if (g_look_at_length < 5) g_look_at_length = 5;
        SetLookAtLength(g_look_at_length);
        RenderNow();
        return;
    }
    if (m_rotateViewMode) {
        // With world axes a vertical drag shifts the eye's height instead of pitching the camera.
        // The shift grows with the distance: at a length of 200, a dy of 10 lowers the eye by
        // about 34.9.
        if (world) {
            m_camera.angles[0] = 0;
            m_camera.angles[1] = g_view_rotate_y_on ? dx : 0;
            m_camera.angles[2] = 0;
            if (g_view_rotate_x_on)
                m_camera.local_eye[1] -= static_cast<float>(dy * std::sin(kOneDegreeRadians) * g_look_at_length);
            UpdateCamera();
        } else {
            m_camera.angles[0] = g_view_rotate_x_on ? -dy : 0;
            m_camera.angles[1] = g_view_rotate_y_on ? dx : 0;
            m_camera.angles[2] = 0;
            UpdateCameraNoBillboards();
        }
        RenderNow();
        return;
    }
    // Holding T moves the selection even outside the move mode, until OnKeyUp resets g_last_key.
    // The view modes have returned by now, so T has no effect on them.
    if (m_moveSelectedMode || g_last_key == kKeyT) {
        double v[3] = {dx, dy, 0};
        // The top view skips the camera-space switches; to_scene still drops switched-off axes
        // there when world axes are on.
        if (m_moveAxisKind != ViewKind::Top) apply_move_switches(v, dx, dy);
        move_selection(to_scene(v, true), {.dropped = !g_drop_onto_scene});
        RenderNow();
        return;
    }
    if (m_moveCentreMode && any_pick_selection()) {
        double v[3] = {dx, dy, 0};
        if (!g_move_y_on) v[2] = -dy;
        // The switches apply once: here, in camera space, without world axes, or inside to_scene,
        // after the conversion, with them.
        if (!world) apply_move_switches(v, dx, dy);
        const Point5 w = to_scene(v, true);
        auto add = [&w](Point5& p) {
            p.x += w.x;
            p.y += w.y;
            p.z += w.z;
        };
        if (walls_selected()) add(g_walls.selectionCentre);
        if (g_object_selection) {
            add(g_object_selection->reference_point);
            // A single selected object also stores the new centre, and its axis points shift by
            // the same amount to stay around it. With several objects only the shared reference
            // point moves.
            if (g_object_selection->active && g_object_selection->object_count == 1 && g_scene_objects) {
                const int n = g_object_selection->objects[0];
                if (n >= 1 && n <= g_scene_object_count) {
                    SceneObject& o = g_scene_objects[n - 1];
                    o.centre = g_object_selection->reference_point;
                    for (Point5& a : o.axis_points) add(a);
                }
            }
        }
        if (CharacterSelection* cs = g_character_selection) {
            Character* c = g_characters && cs->character >= 1 && cs->character <= g_character_count
                               ? &g_characters[cs->character - 1]
                               : nullptr;
            // Limb numbers count from 1, and limb 0 stands for the whole character. The stored
            // centre is moved first and then copied to the pivot, so the two agree; if neither can
            // be found, the pivot moves alone.
            if (c && cs->limb >= 1 && c->limbs && cs->limb <= c->limb_count) {
                add(c->limbs[cs->limb - 1].centre);
                cs->pivot = c->limbs[cs->limb - 1].centre;
            } else if (c && cs->limb == 0) {
                add(c->centre);
                cs->pivot = c->centre;
            } else {
                add(cs->pivot);
            }
        }
        if (g_cloth_selection) add(g_cloth_selection->reference_point);
        RenderNow();
        return;
    }
    if (m_scaleSelectedMode) {
        // One unit of drag is one percent: a d of 25 scales by 1.25 and -10 by 0.9. A factor that
        // comes out at zero, near d = -100, is replaced by 0.000001, since a size scaled to zero
        // could not be scaled back.
        const float s = d * 0.01f;
        const int32_t on[3] = {g_scale_x_on, g_scale_y_on, g_scale_z_on};
        float factors[3];
        for (int k = 0; k < 3; ++k) {
            float f = 1 + s;
            if (std::fabs(f) <= 0.000001f) f = 0.000001f;
            factors[k] = on[k] ? f : 1.0f;
        }
        const Point5 zero{};
        if (g_object_selection || walls_selected()) {
            const Point5 centre = g_object_selection ? g_object_selection->reference_point : Point5{};
            for (int k = 0; k < 3; ++k) {
                // The axes are scaled one call at a time. The kind is kTransformScaleX + k, so the
                // x, y and z constants must stay consecutive and in that order.
                if (!on[k]) continue;
                if (g_object_selection)
                    transform_selected_objects(kTransformScaleX + k, zero, centre, zero, 0.0, factors[k]);
                g_walls.transformSelected(kTransformScaleX + k, zero, zero, 0.0, factors[k]);
            }
        }
        // Cloth is scaled by one factor, the z one, while the areas below use the x one. A
        // switched-off axis has factor 1 and so changes nothing.
        if (g_cloth_selection)
            transform_cloth_selection(kTransformScale, zero, g_cloth_selection->reference_point, zero, 0.0,
                                      factors[2]);
        if (!g_roaming_areas.selectedAreas.empty()) g_roaming_areas.scaleSelectedAreas(factors[0]);
        if (!g_jump_areas.selectedAreas.empty()) g_jump_areas.scaleSelectedAreas(factors[0]);
        RenderNow();
        return;
    }
    if (m_rotateSelectedMode) {
        // Vertical movement drives the x turn, and horizontal movement both y and z: dx 10 and dy
        // 5 with all switches on give -5, 10 and 10.
        const double angles[3] = {g_rotate_x_on ? -dy : 0.0, g_rotate_y_on ? dx : 0.0, g_rotate_z_on ? dx : 0.0};
        Quaternion q[3];
        for (int k = 0; k < 3; ++k) {
            double axis[3] = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
            // Without world axes the turn is about the camera's own axes, brought into scene
            // coordinates with z mirrored.
            if (!world) {
                double w[3];
                CameraToWorld(axis, w);
                axis[0] = w[0], axis[1] = w[1], axis[2] = -w[2];
            }
            quat_from_axis_angle(point_of(axis), angles[k], q[k]);
        }
        rotate_selection(q);
        RenderNow();
        return;
    }
    // No mode took the drag, but a pick may be under way: the redraw lets the rubber band of
    // DrawOverlay follow the pointer.
    if (g_mouse_mode != 0) RenderNow();
}

// Normals, bounds and the cloth's extents are recomputed once, when a button is released, rather
// than on each step of the drag.
void CVelmor3DView::RefreshAfterTransform() {
    if (!m_moveSelectedMode && !m_rotateSelectedMode && !m_scaleSelectedMode) return;
    if (g_object_selection) {
        compute_all_face_normals();
        compute_scene_bounds();
    }
    if (g_cloth_selection && g_cloth_sets && g_cloth_set_count > 0) {
        calcul_all_cloth_normal();
        get_cloth_center_minmax();
    }
}

void CVelmor3DView::OnLButtonUp(wxMouseEvent& event) {
    if (HasCapture()) ReleaseMouse();
    // The release point and the pending flag must be set before RenderNow below, whose pick pass
    // uses them. The host is told about the selection after that render, when the pick is done.
    m_releasePoint = event.GetPosition();
    m_pickPending = true;
    m_leftDrag = m_rightDrag = false;
    m_dragDx = m_dragDy = 0;
    RefreshAfterTransform();
    if (g_drop_onto_scene && m_moveSelectedMode) DropOntoScene();
    RenderNow();  // runs the pick pass
    if (g_view_host) g_view_host->SceneSelectionChanged();
    if (g_view_host) g_view_host->KeyMarksChanged();
    // Two releases on the same object within the interval make a double click.
    if (g_object_selection && g_object_selection->object_count > 0) {
        const long long now = now_ms();
        // A release after the interval starts a new pair. With 400 ms, releases on object 3 at
        // 1000 and 1300 open its link, while releases at 1000 and 1500 just record the second as a
        // new first click.
        if (now - g_last_click_time > g_double_click_interval) {
            g_last_click_time = now;
            g_last_clicked_object = g_object_selection->objects[0];
        } else if (g_object_selection->objects[0] == g_last_clicked_object) {
            g_last_click_time = now;
            const int n = g_last_clicked_object;
            if (g_view_host && g_scene_objects && n >= 1 && n <= g_scene_object_count)
                g_view_host->OpenWebPage(this, g_scene_objects[n - 1].link_path);
        }
    } else {
        // A release that leaves no object selected breaks the pair, so clicks on one object before
        // and after it do not combine.
        g_last_clicked_object = -1;
    }
}

void CVelmor3DView::OnRButtonDown(wxMouseEvent&) {
    TakeFocusOnPress();
    // OnMouseMove applies motion for the left drag alone. The right flag lets DrawSceneOverlays
    // mark the camera's target while a view mode is on.
    m_rightDrag = true;
    m_leftDrag = false;
    g_mouse_mode = 0;
    m_cursorId = 2301;
    SetFreeRotateMode();
}

void CVelmor3DView::OnRButtonUp(wxMouseEvent& event) {
    m_releasePoint = event.GetPosition();
    m_leftDrag = m_rightDrag = false;
    RefreshAfterTransform();
    if (!g_ctrl_down) {
        // Noted before the popup, because a command chosen from the menu can change the selection
        // before PopupMenu returns.
        const bool selectionMenu = any_pick_selection();
        wxMenu* menu = BuildContextMenu();
        PopupMenu(menu, event.GetPosition());
        delete menu;
        if (!selectionMenu && g_realtime_running) m_cursorId = 224;
    }
    RenderNow();
}

void CVelmor3DView::OnMouseWheel(wxMouseEvent& event) {
    m_dragDx = m_dragDy = 0;
    // The rotation is signed and usually 120 per notch: at a speed of 0.1, one notch away from the
    // user adds 12 to the distance.
    g_look_at_length += static_cast<float>(g_transform_speed * event.GetWheelRotation());
    char text[64];
    std::snprintf(text, sizeof text, "%f", g_look_at_length);
    write_profile_string(settings_file_path(), "OPTION", "LOOK_AT_LENGTH", text);
    m_camera.angles[0] = m_camera.angles[1] = m_camera.angles[2] = 0;
    if (g_look_at_length < 5) g_look_at_length = 5;
    SetLookAtLength(g_look_at_length);
    RenderNow();
}

// ---- Keys -------------------------------------------------------------------------------------

void CVelmor3DView::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    g_last_key = key;
    const int upper = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    if (upper == 'F') {
        g_show_frame_rate = g_show_frame_rate ? 0 : 1;
        RestartFrameRate();
    }
    // The +/= and -/_ keys of the main keyboard.
    if (key == '=' || key == '+') g_transform_speed *= 2.0;
    if (key == '-' || key == '_') g_transform_speed /= 2.0;
    if (key == WXK_CONTROL || key == WXK_RAW_CONTROL) {
        g_ctrl_down = 1;
        // DrawOverlay draws the rubber band only while g_last_key is -1, so in this mode Ctrl must
        // not count as a held key.
        if (g_mouse_mode == 23) g_last_key = -1;
    }
    event.Skip();
    // The keys above work during realtime play; the arrow keys stop here.
    if (g_realtime_running) return;
    // While the keyframe window records against the clock, each key press is one of its ticks.
    if (g_view_host && g_view_host->KeyframeClockTick()) return;
    const float speed = static_cast<float>(g_transform_speed);
    float dx = 0, dy = 0;
    switch (key) {
        case WXK_LEFT: dx = -speed; break;
        case WXK_UP: dy = speed; break;
        case WXK_RIGHT: dx = speed; break;
        case WXK_DOWN: dy = -speed; break;
        default: return;
    }
    // An arrow press equals a drag of one pixel. The speed is already in the values, so they go to
    // ApplyMouseMotion without the scaling OnMouseMove does.
    m_dragDx = dx;
    m_dragDy = dy;
    ApplyMouseMotion();
}

void CVelmor3DView::OnKeyUp(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_CONTROL || key == WXK_RAW_CONTROL) g_ctrl_down = 0;
    // Deletes on release, and only if Delete was also the last key pressed in this view; a release
    // whose press went elsewhere does nothing.
    if (key == WXK_DELETE && g_last_key == WXK_DELETE) {
        // Edit > Delete, carried out by whoever takes the command (the document).
        wxCommandEvent command(wxEVT_MENU, wx_id(kCmdDeleteSelected));
        command.SetEventObject(this);
        if (wxWindow* top = wxGetTopLevelParent(this)) top->GetEventHandler()->ProcessEvent(command);
    }
    // Ends a move with T held and lets the rubber band be drawn again.
    g_last_key = -1;
    m_dragDx = m_dragDy = 0;
    event.Skip();
}

// ---- The 3D mouse's move of the selection -----------------------------------------------------

void CVelmor3DView::MoveSelectionBy(double tx, double ty, double tz, double rx, double ry, double rz) {
    // z is negated going into camera space and mirrored again after the conversion. With a camera
    // that turns nothing, a tz of 5 becomes -5 and then 5 in the scene.
    const double v[3] = {tx, ty, -tz};
    double w[3];
    CameraToWorld(v, w);
    w[2] = -w[2];
    move_selection(point_of(w), {.areas = false});
    // The z angle is negated to match the mirrored axis below: with an unturned camera, -rz about
    // (0, 0, -1) is the same turn as rz about (0, 0, 1).
    const double angles[3] = {rx, ry, -rz};
    Quaternion q[3];
    for (int k = 0; k < 3; ++k) {
        const double axis[3] = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
        double a[3];
        CameraToWorld(axis, a);
        a[2] = -a[2];
        quat_from_axis_angle(point_of(a), angles[k], q[k]);
    }
    rotate_selection(q);
    RenderNow();
}

// ---- The 3D mouse in the perspective view -----------------------------------------------------

void move_perspective_view_by_space_mouse(CVelmor3DView& view, const SpaceMouseEvent& event) {
    // The device drives either the camera or the selection, never both in one event.
    if (g_spaceball_moves_view == 1) {
        const SpaceMouseViewMotion m =
            space_mouse_view_motion(event, g_spaceball_view_axes, g_look_at_length, g_transform_speed);
        Camera& camera = view.GetCamera();
        camera.local_eye[1] += static_cast<float>(m.eyeRise);
        double moved[3];
        camera_to_world(camera, m.pivot, moved);
        camera.pivot.x += moved[0];
        camera.pivot.y += moved[1];
        camera.pivot.z += moved[2];
        camera.angles[0] = 0;
        camera.angles[1] = m.yaw;
        camera.angles[2] = 0;
        view.UpdateCamera();
        // The camera is moved first and tested afterwards; the step is kept in moved so that it
        // can be subtracted again.
        if (g_roam_collision_check) {
            if (view.TestRoamingMove(camera.angles, moved)) {
                view.m_cursorId = 235;
            } else {
                // A step out of the roaming area is taken back (the eye keeps its height).
                camera.pivot.x -= moved[0];
                camera.pivot.y -= moved[1];
                camera.pivot.z -= moved[2];
                // The yaw was already applied by the first UpdateCamera, so it is undone by an
                // opposite turn: after 3, a turn of -3.
                camera.angles[1] = -m.yaw;
                view.UpdateCamera();
                view.m_cursorId = 234;
            }
        }
    } else {
        const SpaceMouseSelectionMotion m = space_mouse_selection_motion(event, g_spaceball_object_axes);
        view.MoveSelectionBy(m.move[0], m.move[1], m.move[2], m.turn[0], m.turn[1], m.turn[2]);
    }
    if (!g_realtime_running) view.RenderNow();
}

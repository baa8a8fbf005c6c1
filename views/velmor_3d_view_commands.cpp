// The 3D views' display switches, selection modes, constraint and small editing commands, with
// their status texts and check marks.
#include "views/velmor_3d_view.h"

#include "animation/keyframe_editing.h"
#include "widgets/menu_commands.h"
#include "cloth/collision/collision.h"
#include "cloth/tarnet/tarnet.h"
#include "scene/cloth_store.h"
#include "garment/simulation_setup.h"
#include "platform/ui_services.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/limbs.h"
#include "scene/object_commands.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "widgets/ui_host.h"

// Null until bind_collision_library first fills it, so a reader has to allow for there being no
// table before the first Activate or De-activate Selected.
CollisionContact* g_collision_contacts = nullptr;

namespace {

// The one status text of a toggle: on / off.
const char* on_off(int value, const char* on, const char* off) { return value ? on : off; }

// Any non-zero value counts as on, so the result is 0 or 1 whatever came in: 5 becomes 0, and the
// next call gives 1. The check rules and prompts rely only on zero against non-zero.
void toggle(int32_t& value) { value = value ? 0 : 1; }

// The collision library, then the cloth library, bound to the scene after the activity flags
// changed; the contact table is kept for the drawing of collided parts.
void bind_collision_library() {
    // Counts and settings go in by address, g_contact_count among them, so this call must name the
    // globals themselves and not local copies, which would be gone once the function returns.
    bind_collision_data(&g_cloth_self_distance, &g_cloth_self_friction, g_cloth_sets, &g_cloth_set_count, &g_max_speed,
                        &g_time_step, g_scene_objects, &g_scene_object_count, g_characters, &g_character_count,
                        &g_object_collision_distance, &g_object_collision_friction, &g_contact_count);
    bind_tarnet_data();
    // Runs only after both libraries have been bound to the scene arrays, and before the contact
    // table is fetched below.
    set_collision();
    (void)get_contact_capacity();
    (void)get_obstacle_triangle_count();
    // Fetched again after every set-up, so the pointer kept from an earlier activation is replaced
    // and not reused.
    g_collision_contacts = get_contact_records();
}

}  // namespace

// Works from one table: each row gives a command id, its handler and an optional check rule, and
// the loop below turns a row into a menu binding and an update-UI binding. A new display or
// selection command needs a row here, and the number in its mode() rule must equal the one its
// handler passes to EnterSelectionMode, or the check mark will not follow the mode.
void CVelmor3DView::BindViewCommands() {
    using Handler = void (CVelmor3DView::*)();
    // Rows live only while the binding runs; what the bound lambdas need later is copied out of
    // them.
    struct Command {
        int id;
        Handler handler;
        // The check rule; null for a command without a check mark.
        std::function<bool(const CVelmor3DView&)> checked;
    };
    // Captures the number by value, since the parameter is gone by the time the rule is asked. The
    // rule compares it with the shared g_mouse_mode, so at most one selection mode shows a check
    // mark.
    auto mode = [](int value) { return [value](const CVelmor3DView&) { return g_mouse_mode == value; }; };
    // Captures a reference to the variable itself, so the check mark follows its current value.
    // Pass only variables that outlive the view, such as the globals used below; a local or a
    // temporary would leave the rule with a dangling reference.
    auto flag = [](const int32_t& value) { return [&value](const CVelmor3DView&) { return value != 0; }; };
    const Command commands[] = {
        {kCmdDisplayWireframe, &CVelmor3DView::OnDisplayWireframe, [](const CVelmor3DView& v) { return v.m_wireframe != 0; }},
        {kCmdDisplayFlatShading, &CVelmor3DView::OnDisplayFlatShading,
         [](const CVelmor3DView& v) { return v.m_flatShading != 0; }},
        {kCmdDisplaySmoothShading, &CVelmor3DView::OnDisplaySmoothShading,
         [](const CVelmor3DView& v) { return v.m_smoothShading != 0; }},
        {kCmdDisplayTextures, &CVelmor3DView::OnDisplayTextures, [](const CVelmor3DView& v) { return v.m_showTextures != 0; }},
        {kCmdDisplaySelected, &CVelmor3DView::OnDisplaySelected, flag(g_show_selected)},
        {kCmdDisplayAxes, &CVelmor3DView::OnDisplayAxes, flag(g_show_axes)},
        {kCmdDisplaySeams, &CVelmor3DView::OnDisplaySeams, flag(g_show_seams)},
        {kCmdDisplayCollisions, &CVelmor3DView::OnDisplayCollisions,
         [](const CVelmor3DView& v) { return v.m_extraDrawing == 1; }},
        {kCmdDisplayWaist, &CVelmor3DView::OnDisplayWaist, [](const CVelmor3DView& v) { return v.m_extraDrawing == 2; }},
        {kCmdDisplayBackFaces, &CVelmor3DView::OnDisplayBackFaces, flag(g_draw_back_faces)},
        {kCmdDisplayAllWhileMoving, &CVelmor3DView::OnDisplayAllWhileMoving, flag(g_draw_all_while_moving)},
        {kCmdDisplayLights, &CVelmor3DView::OnDisplayLights, flag(g_show_lights)},
        {kCmdDisplayWinds, &CVelmor3DView::OnDisplayWinds, flag(g_show_winds)},
        {kCmdDisplayAreas, &CVelmor3DView::OnDisplayAreas, flag(g_show_areas)},
        {kCmdDisplayNormals, &CVelmor3DView::OnDisplayNormals, flag(g_show_normals)},
        {kCmdDisplayBoundingBoxes, &CVelmor3DView::OnDisplayBoundingBoxes, flag(g_show_bounding_boxes)},
        {kCmdSelectWall, &CVelmor3DView::OnSelectWall, mode(10)},
        {kCmdSelectClothVertex, &CVelmor3DView::OnSelectClothVertex, mode(11)},
        {kCmdSelectClothPanel, &CVelmor3DView::OnSelectClothPanel, mode(12)},
        {kCmdSelectGarment, &CVelmor3DView::OnSelectGarment, mode(13)},
        {kCmdSelectObjectVertex, &CVelmor3DView::OnSelectObjectVertex, mode(21)},
        {kCmdSelectObjectTriangle, &CVelmor3DView::OnSelectObjectTriangle, mode(22)},
        {kCmdSelectObject, &CVelmor3DView::OnSelectObject, mode(23)},
        {kCmdSelectBodySegment, &CVelmor3DView::OnSelectBodySegment, mode(100)},
        {kCmdSelectCharacterTriangle, &CVelmor3DView::OnSelectCharacterTriangle, mode(101)},
        {kCmdFixVertices, &CVelmor3DView::OnFixVertices, nullptr},
        {kCmdReleaseVertices, &CVelmor3DView::OnReleaseVertices, nullptr},
        {kCmdActivateSelected, &CVelmor3DView::OnActivateSelected, nullptr},
        {kCmdDeactivateSelected, &CVelmor3DView::OnDeactivateSelected, nullptr},
        {kCmdTieSelected, &CVelmor3DView::OnTieSelected, nullptr},
        {kCmdUntieSelected, &CVelmor3DView::OnUntieSelected, nullptr},
        {kCmdSelectAllObjects, &CVelmor3DView::OnSelectAllObjects, nullptr},
        {kCmdDeleteRoamingArea, &CVelmor3DView::OnDeleteRoamingArea, nullptr},
        {kCmdDeleteJumpArea, &CVelmor3DView::OnDeleteJumpArea, nullptr},
        {kCmdNormaliseBody, &CVelmor3DView::OnNormaliseBody, nullptr},
    };
    for (const Command& command : commands) {
        // The handler pointer is copied into the lambda because the table is destroyed when this
        // function returns, while the binding lasts as long as the view.
        Bind(wxEVT_MENU, [this, handler = command.handler](wxCommandEvent&) { (this->*handler)(); }, wx_id(command.id));
        Bind(
            wxEVT_UPDATE_UI,
            [this, checked = command.checked](wxUpdateUIEvent& event) {
                // Items stay enabled even when there is nothing to act on; the selection handlers
                // test for that themselves and return without changing the mode.
                event.Enable(true);
                // The rule is empty for plain commands. Calling an empty std::function would
                // throw, and a menu item that is not checkable must not be given a check state.
                if (checked) event.Check(checked(*this));
            },
            wx_id(command.id));
    }
    // Snap Photo and Property are bound apart from the table because they go to the view host and
    // not to a method of this view; without a host they do nothing.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (g_view_host) g_view_host->SnapPhoto(*this);
    }, wx_id(kCmdSnapPhoto));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, wx_id(kCmdSnapPhoto));
    Bind(wxEVT_MENU, [](wxCommandEvent&) {
        if (g_view_host) g_view_host->OpenMaterialSheetOfSelection();
    }, wx_id(kCmdProperty));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, wx_id(kCmdProperty));
}

// ---- Display switches -----------------------------------------------------------------------

void CVelmor3DView::ToggleShading(int& option, bool copyNow) {
    // Remembered before the flip, because the fallback below applies only when a switch is being
    // turned off.
    const bool wasOn = option != 0;
    option = option ? 0 : 1;
    // The sum is taken after the flip and relies on the four switches holding 0 or 1. Taking
    // option away leaves the number of other switches that are on.
    const int others = m_wireframe + m_flatShading + m_smoothShading + m_showTextures - option;
    // Wireframe is the fallback. With only flat shading on, turning it off gives others = 0, so
    // wireframe comes on. With only wireframe on, turning it off gives the same 0 and it is
    // switched straight back on, so the command leaves it as it was.
    if (wasOn && others == 0) m_wireframe = 1;
    // The texture command passes false and leaves the drawing switches to the copy made before
    // every frame; the other three shading commands also update them here.
    if (copyNow) {
        g_show_wireframe = m_wireframe;
        g_flat_shading = m_flatShading;
        g_smooth_shading = m_smoothShading;
        g_show_textures = m_showTextures;
    }
    RenderNow();
}

void CVelmor3DView::OnDisplayWireframe() {
    ToggleShading(m_wireframe, true);
    g_status_prompt = " 线框显示模式";
}

void CVelmor3DView::OnDisplayFlatShading() {
    ToggleShading(m_flatShading, true);
    g_status_prompt = " 平面阴影显示模式";
}

void CVelmor3DView::OnDisplaySmoothShading() {
    ToggleShading(m_smoothShading, true);
    g_status_prompt = " 光滑阴影显示模式";
}

void CVelmor3DView::OnDisplayTextures() {
    ToggleShading(m_showTextures, false);
    g_status_prompt = " 贴图显示模式";
}

void CVelmor3DView::OnDisplaySelected() {
    toggle(g_show_selected);
    g_status_prompt = on_off(g_show_selected, " 显示被选物体", " 隐藏被选物体.");
    RenderNow();
}

void CVelmor3DView::OnDisplayAxes() {
    toggle(g_show_axes);
    g_status_prompt = on_off(g_show_axes, " 在坐标系中显示x,y,z轴.", " 在坐标系中隐藏x,y,z轴.");
    RenderNow();
}

void CVelmor3DView::OnDisplaySeams() {
    toggle(g_show_seams);
    g_status_prompt = on_off(g_show_seams, " 显示缝合线和附加线", " 隐藏缝合线和附加线.");
    RenderNow();
}

void CVelmor3DView::OnDisplayCollisions() {
    // Collisions and waist share m_extraDrawing, so showing one hides the other: from 2 this gives
    // 1, and a second call gives -1, which is neither.
    m_extraDrawing = m_extraDrawing != 1 ? 1 : -1;
    g_status_prompt = m_extraDrawing == 1 ? " 用红色显示碰撞." : " 隐藏碰撞";
    RenderNow();
}

void CVelmor3DView::OnDisplayWaist() {
    m_extraDrawing = m_extraDrawing != 2 ? 2 : -1;
    g_status_prompt = m_extraDrawing == 2 ? " 显示角色模型腰部." : " 隐藏角色模型腰部.";
    // Asks the host's active view for a repaint through a paint event instead of drawing a frame
    // at once; false leaves the background unerased. Without a host or an active view only the
    // state and the prompt change.
    if (g_view_host)
        if (wxWindow* active = g_view_host->GetActiveView()) active->Refresh(false);
}

void CVelmor3DView::OnDisplayBackFaces() {
    toggle(g_draw_back_faces);
    g_status_prompt = on_off(g_draw_back_faces, " 显示物体的正面和方面", " 只显示物体的正面");
    RenderNow();
}

// No frame is drawn here, unlike the neighbouring switches: going by its prompt, the setting
// matters only while the viewpoint is moving.
void CVelmor3DView::OnDisplayAllWhileMoving() {
    toggle(g_draw_all_while_moving);
    g_status_prompt = on_off(g_draw_all_while_moving, " 视角移动时实时显示.", " 视角移动时实时显示部分网格 ");
}

void CVelmor3DView::OnDisplayLights() {
    toggle(g_show_lights);
    g_status_prompt = on_off(g_show_lights, "显示所有光源", "隐藏所有光源");
    RenderNow();
}

void CVelmor3DView::OnDisplayWinds() {
    toggle(g_show_winds);
    g_status_prompt = on_off(g_show_winds, "显示所有风源", "隐藏所有风源");
    RenderNow();
}

void CVelmor3DView::OnDisplayAreas() {
    toggle(g_show_areas);
    g_status_prompt = on_off(g_show_areas, "显示漫游和跳转区域", "隐藏漫游和跳转区域");
    RenderNow();
}

// Normals and bounding boxes set no prompt, so the status text of the previous command stays.
void CVelmor3DView::OnDisplayNormals() {
    toggle(g_show_normals);
    RenderNow();
}

void CVelmor3DView::OnDisplayBoundingBoxes() {
    toggle(g_show_bounding_boxes);
    RenderNow();
}

// ---- Selection modes ------------------------------------------------------------------------

void CVelmor3DView::EnterSelectionMode(int mouseMode, int cursorId, const char* prompt, bool keepPoints) {
    // Forces the display of selected items on, even if Display Selected had switched it off, so
    // that what is picked in the new mode can be seen.
    g_show_selected = 1;
    g_mouse_mode = mouseMode;
    m_cursorId = cursorId;
    // A pick still waiting from the previous mode is dropped, since it would otherwise be carried
    // out under the new g_mouse_mode.
    m_pickPending = false;
    // All nine view and transform flags go off, rotate-view included, so a left drag now belongs
    // to the selection mode alone. A new mode flag has to be cleared here too.
    m_moveCentreMode = m_moveSelectedMode = m_rotateSelectedMode = m_scaleSelectedMode = 0;
    m_lookAtMode = m_moveViewMode = m_slideViewMode = m_rotateViewMode = m_zoomViewMode = 0;
    // Only a request: a running real-time loop ends at its next pass.
    g_realtime_running = 0;
    g_status_prompt = prompt;
    // Setting both corners to the same point leaves an empty rectangle, so the last drag does not
    // carry over into the new mode. The two body modes pass true and keep their points.
    if (!keepPoints) m_pressPoint = m_releasePoint = wxPoint(0, 0);
    SetCursor(CursorOfId(m_cursorId));
    RenderNow();
}

void CVelmor3DView::OnSelectWall() {
    // With no walls the command leaves the current mode, cursor and selection untouched. The
    // cloth, object-vertex and object modes open with the same kind of test, made before anything
    // is cleared.
    if (g_walls.walls.empty()) return;
    g_walls.selectedWalls.clear();
    EnterSelectionMode(10, 2260, "墙体选择模式，压下鼠标左键，拉出的方框来选择墙体", false);
}

void CVelmor3DView::OnSelectClothVertex() {
    if (g_cloth_set_count <= 0) return;
    clear_cloth_selection();
    EnterSelectionMode(11, 226, " 面片群顶点选择模式：压下鼠标左键，拉出的方框来选择面片群的顶点", false);
}

void CVelmor3DView::OnSelectClothPanel() {
    if (g_cloth_set_count <= 0) return;
    clear_cloth_selection();
    EnterSelectionMode(12, 226, " 面片选择模式：压下鼠标左键，拉出的方框来选择面片.", false);
}

void CVelmor3DView::OnSelectGarment() {
    if (g_cloth_set_count <= 0) return;
    clear_cloth_selection();
    EnterSelectionMode(13, 226, " 布料选择模式：压下鼠标左键，拉出的方框来选择布料.", false);
}

void CVelmor3DView::OnSelectObjectVertex() {
    if (g_scene_object_count <= 0) return;
    clear_object_selection();
    EnterSelectionMode(21, 220, " 物体顶点选择模式：压下鼠标左键，拉出的方框来选择物体的顶点.", false);
}

void CVelmor3DView::OnSelectObjectTriangle() {
    clear_character_selection();
    EnterSelectionMode(22, 220, "选择物体三角片：压下鼠标左键，拉出的方框来选择物体三角片", false);
}

void CVelmor3DView::OnSelectObject() {
    // Jump areas count as well as objects, so the mode can be entered in a scene that holds only
    // jump areas.
    if (g_scene_object_count <= 0 && g_jump_areas.areas.empty()) return;
    clear_object_selection();
    EnterSelectionMode(23, 220, "物体选择模式，压下鼠标左键，拉出的方框来选择物体", false);
}

void CVelmor3DView::OnSelectBodySegment() {
    clear_character_selection();
    EnterSelectionMode(100, 225, "选择角色模式：压下鼠标左键，拉出的方框来选择角色", true);
}

void CVelmor3DView::OnSelectCharacterTriangle() {
    clear_character_selection();
    EnterSelectionMode(101, 225, "选择角色三角片模式：压下鼠标左键，拉出的方框来选择角色三角片", true);
}

// ---- Constraint and editing commands --------------------------------------------------------

void CVelmor3DView::OnFixVertices() {
    // The argument reads the opposite way to the command name: 0 fixes the selected cloth vertices
    // and 1 releases them.
    fix_selected_cloth_vertices(0);
    RenderNow();
    g_status_prompt = " 固定所有被选物体.";
}

void CVelmor3DView::OnReleaseVertices() {
    fix_selected_cloth_vertices(1);
    RenderNow();
    g_status_prompt = " 释放所有被选物体.";
}

void CVelmor3DView::OnActivateSelected() {
    set_selection_active(1);
    // Must follow the change of the activity flags, because the collision set-up is made from
    // them; the frame comes last so that it is drawn with the new state.
    bind_collision_library();
    RenderNow();
    g_status_prompt = " 激活被选物体";
}

void CVelmor3DView::OnDeactivateSelected() {
    set_selection_active(0);
    bind_collision_library();
    RenderNow();
    g_status_prompt = " 锁定被选物体";
}

void CVelmor3DView::OnTieSelected() { attach_selected_objects(); }

void CVelmor3DView::OnUntieSelected() { detach_selected_objects(); }

void CVelmor3DView::OnSelectAllObjects() {
    // Cleared before the test for an empty scene, so the old object selection goes even when there
    // is nothing to select. It also keeps objects already picked from being appended a second
    // time.
    clear_object_selection();
    if (g_scene_object_count <= 0 && g_roaming_areas.areas.empty() && g_jump_areas.areas.empty()) return;
    if (g_scene_objects && g_scene_object_count > 0) {
        // Object numbers in the selection start at 1, not 0. The first refusal by
        // append_selected_object ends the loop, and the objects added up to then stay selected.
        for (int32_t n = 1; n <= g_scene_object_count; ++n)
            if (!append_selected_object(n)) break;
        // Computed once after the loop, when the selection is complete, and not after each object.
        update_object_selection_centre();
    }
    g_roaming_areas.selectAll();
    g_jump_areas.selectAll();
    // Areas are made visible because they are now part of the selection.
    g_show_areas = 1;
}

void CVelmor3DView::OnDeleteRoamingArea() {
    g_roaming_areas.clear();
    if (g_view_host)
        if (wxWindow* active = g_view_host->GetActiveView()) active->Refresh(false);
}

void CVelmor3DView::OnDeleteJumpArea() {
    g_jump_areas.clear();
    if (g_view_host)
        if (wxWindow* active = g_view_host->GetActiveView()) active->Refresh(false);
}

// Character numbers in the selection start at 1, so character 2 is g_characters[1], and 0 means
// none. When no valid character and limb are picked, g_current_character keeps its earlier value
// and that body is normalised. The tree is rebuilt last, so that it is made from the changed
// hierarchy.
void CVelmor3DView::OnNormaliseBody() {
    if (g_character_selection && g_character_selection->character > 0 && g_character_selection->limb > 0 &&
        g_characters && g_character_selection->character <= g_character_count)
        g_current_character = &g_characters[g_character_selection->character - 1];
    normalize_body_hierarchy(g_current_character);
    ui_services().rebuildTree();
}

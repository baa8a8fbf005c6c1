/*
 * Carries out the document's menu commands on the scene, which lives in globals rather than in the
 * document. The constructor ties each command to a handler and sets the rules that enable and
 * check the menu entries. A typical handler changes the selection or the scene, or puts the 3D
 * views into a mode, then opens a tool window for the active view and sets the status prompt. Tool
 * windows are kept in plain pointers, so a handler must destroy or reuse the old window before it
 * stores a new one.
 */
#include "app/velmor_doc.h"

#include "dialogs/animation/keyframe_animation_dialog.h"
#include "animation/keyframes.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "app/optional_windows.h"
#include "dialogs/environment_sheet.h"
#include "widgets/image_window.h"
#include "app/info_dialog.h"
#include "app/main_frame.h"
#include "dialogs/material_sheet.h"
#include "widgets/menu_commands.h"
#include "dialogs/animation_edit_dialog.h"
#include "dialogs/create_video_dialog.h"
#include "widgets/dialog_helpers.h"
#include "dialogs/image_size_dialog.h"
#include "dialogs/move_3d_dialog.h"
#include "dialogs/rotate_3d_dialog.h"
#include "dialogs/scale_3d_dialog.h"
#include "dialogs/move_2d_dialog.h"
#include "dialogs/rotate_2d_dialog.h"
#include "dialogs/scale_2d_dialog.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "dialogs/garment/compute_simulation_window.h"
#include "dialogs/garment/initial_shape_dialog.h"
#include "dialogs/garment/replay_simulation_dialog.h"
#include "dialogs/garment/seaming_attachment_dialog.h"
#include "dialogs/garment/waist_param_dialog.h"
#include "garment/simulation_setup.h"
#include "scene/cloth_store.h"
#include "garment/panel_operations.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/object_commands.h"
#include "scene/outline_editing.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/triangle_selection.h"
#include "fileio/glyph_file.h"
#include "scene/text3d.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "views/velmor_2d_view.h"
#include "views/velmor_3d_view.h"

#include <wx/colordlg.h>
#include <wx/utils.h>

#include <vector>

namespace {

// The 3D view of the active tab, or null (the 2D tab, or no frame).
CVelmor3DView* active_3d_view() {
    return g_main_frame ? dynamic_cast<CVelmor3DView*>(g_main_frame->GetActiveView()) : nullptr;
}

// The four 3D views in the order perspective, front, top, right (those that exist).
std::vector<CVelmor3DView*> all_3d_views() {
    std::vector<CVelmor3DView*> views;
    if (!g_main_frame) return views;
    for (int layout : {kLayoutPerspectiveView, kLayoutFrontView, kLayoutTopView, kLayoutRightView})
        if (auto* view = dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(layout))) views.push_back(view);
    return views;
}

// Takes the pointer by reference so that the caller's member becomes null together with the
// window. A null pointer is accepted, so callers can destroy without asking first whether the
// window was ever opened.
void destroy_window(wxWindow*& window) {
    if (window) window->Destroy();
    window = nullptr;
}

// The one element of the edited garment that the 2D view picked: an attachment line's point or
// the line, else a seam half's point or the seam, else a panel's outline vertex. The pick holds
// 0-based positions (the panel 1-based); the edits take 1-based numbers.
void delete_2d_pick() {
    if (!g_cloth_sets || g_cloth_set_count < 1) return;
    // The 2D view picks in the first cloth set.
    g_current_cloth_set = &g_cloth_sets[0];
    // A pick of -1 means nothing is picked. The order of the tests is the priority: an attachment
    // hides a seam pick, and a seam hides a panel pick, so one call deletes one element. Inside
    // each, a picked point wins over the whole line.
    const int32_t* pick = g_pattern_pick;
    if (pick[kPickAttachment] != -1) {
        // With attachment 0 and point 2 picked, point 3 of attachment 1 goes; with the point at
        // -1, attachment 1 goes as a whole.
        if (pick[kPickAttachmentPoint] != -1)
            delete_attachment_point(pick[kPickAttachment] + 1, pick[kPickAttachmentPoint] + 1);
        else
            delete_attachment(pick[kPickAttachment] + 1);
    } else if (pick[kPickSeam] != -1) {
        // The seam half is passed on as it is held, while the seam and the point are shifted by
        // one.
        if (pick[kPickSeamPoint] != -1)
            delete_seam_point(pick[kPickSeam] + 1, pick[kPickSeamHalf], pick[kPickSeamPoint] + 1);
        else
            delete_seam(pick[kPickSeam] + 1);
    } else if (pick[kPickPanel] != -1 && pick[kPickVertex] != -1) {
        // Only the vertex is shifted: panel 2 with vertex 4 deletes outline point 5 of panel 2.
        delete_outline_point(pick[kPickPanel], pick[kPickVertex] + 1);
    }
}

// The 2D view when its tab is the active one, or null.
wxWindow* active_2d_view() {
    // The 2D view can exist while another tab is in front, so finding it is not enough; it must
    // also be the active view.
    wxWindow* view = g_main_frame ? g_main_frame->GetLayoutWindow(kLayout2DView) : nullptr;
    return view && g_main_frame->GetActiveView() == view ? view : nullptr;
}

}  // namespace

// Components must lie in 0 to 1. The product is cut, not rounded: 0.5 gives 127.5 and so 127. A
// value of 1.1 would give 280, which wraps to 24 in a byte.
BackgroundRgb background_to_rgb(const float* rgb) {
    auto component = [](float c) { return static_cast<unsigned char>(static_cast<int>(c * 255.0)); };
    return {component(rgb[0]), component(rgb[1]), component(rgb[2])};
}

// Maps 0 to 0.0, 51 to 0.2 and 255 to 1.0, writing three floats through the pointer, so a caller
// that passes a view's own colour changes it in place.
void rgb_to_background(BackgroundRgb colour, float* rgb) {
    rgb[0] = static_cast<float>(colour.r / 255.0);
    rgb[1] = static_cast<float>(colour.g / 255.0);
    rgb[2] = static_cast<float>(colour.b / 255.0);
}

// Events reach this object as a wxEvtHandler. The handler bound last is asked first, so the order
// of the update bindings for the same command matters. The closing OnDeselect also works without a
// main frame, because active_3d_view then gives null and the cursor step is left out.
CVelmorDoc::CVelmorDoc() {
    BindCommand(kCmdDeleteSelected, &CVelmorDoc::OnDeleteSelected);
    BindCommand(kCmdDeleteAll, &CVelmorDoc::OnDeleteAll);
    BindCommand(kCmdDeselect, &CVelmorDoc::OnDeselect);
    BindCommand(kCmdEditPaste, &CVelmorDoc::OnEditPaste);
    BindCommand(kCmdResetCentre, &CVelmorDoc::OnResetCentre);
    BindCommand(kCmdMoveToOrigin, &CVelmorDoc::OnMoveToOrigin);
    BindCommand(kCmdRestoreInitialShape, &CVelmorDoc::OnRestoreInitialShape);
    BindCommand(kCmdSetInitialShape, &CVelmorDoc::OnSetInitialShape);
    BindCommand(kCmdDoubleSpeed, &CVelmorDoc::OnDoubleSpeed);
    BindCommand(kCmdHalfSpeed, &CVelmorDoc::OnHalfSpeed);
    BindCommand(kCmdInfoBox, &CVelmorDoc::OnInfoBox);
    BindCommand(kCmdRoamCollision, &CVelmorDoc::OnRoamCollision);
    BindCommand(kCmdBackgroundColour, &CVelmorDoc::OnBackgroundColour);
    BindCommand(kCmdComputeSimulation, &CVelmorDoc::OnComputeSimulation);
    BindCommand(kCmdInitialPanelShape, &CVelmorDoc::OnInitialPanelShape);
    BindCommand(kCmdPlayBack, &CVelmorDoc::OnPlayBack);
    BindCommand(kCmdSeamingInfo, &CVelmorDoc::OnSeamingInfo);
    BindCommand(kCmdGarmentInfo, &CVelmorDoc::OnGarmentInfo);
    BindCommand(kCmdAnimationEdit, &CVelmorDoc::OnAnimationEdit);
    // The entry is greyed out while there is no cloth selection, because the command asks its
    // question for picked panels.
    wxEvtHandler::Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(g_cloth_selection != nullptr); },
        wx_id(kCmdInitialPanelShape));
    wxEvtHandler::Bind(wxEVT_UPDATE_UI, &CVelmorDoc::OnUpdateRoamCollision, this, wx_id(kCmdRoamCollision));
    // Every view has a colour of its own, the 2D view too.
    wxEvtHandler::Bind(
        wxEVT_UPDATE_UI,
        [](wxUpdateUIEvent& event) { event.Enable(g_main_frame && g_main_frame->ActiveViewBackground() != nullptr); },
        wx_id(kCmdBackgroundColour));

    BindCommand(kCmdViewMove, &CVelmorDoc::OnViewMove);
    BindCommand(kCmdViewSlide, &CVelmorDoc::OnViewSlide);
    BindCommand(kCmdViewZoom, &CVelmorDoc::OnViewZoom);
    BindCommand(kCmdViewRotate, &CVelmorDoc::OnViewRotate);
    BindCommand(kCmdLookAtSelected, &CVelmorDoc::OnLookAtSelected);
    BindCommand(kCmdRotateSelected, &CVelmorDoc::OnRotateSelected);
    BindCommand(kCmdScaleSelected, &CVelmorDoc::OnScaleSelected);
    BindCommand(kCmdMoveSelected, &CVelmorDoc::OnMoveSelected);
    BindCommand(kCmdMoveCentre, &CVelmorDoc::OnMoveCentre);
    BindCommand(kCmdKeyframeAnimation, &CVelmorDoc::OnKeyframeAnimation);
    BindCommand(kCmdCreateVideo, &CVelmorDoc::OnCreateVideo);
    BindCommand(kCmdSaveViewAsJpg, &CVelmorDoc::OnSaveViewAsJpg);
    BindCommand(kCmdFilePrint, &CVelmorDoc::OnFilePrint);
    BindCommand(kCmdFilePrintPreview, &CVelmorDoc::OnFilePrintPreview);
    BindCommand(kCmdPlayVideo, &CVelmorDoc::OnPlayVideo);
    for (int command : {kCmdSaveViewAsJpg, kCmdFilePrint, kCmdFilePrintPreview, kCmdPlayVideo})
        wxEvtHandler::Bind(
            wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(active_3d_view() != nullptr); },
            wx_id(command));
    BindCommand(kCmdWaistParameters, &CVelmorDoc::OnWaistParameters);
    BindCommand(kCmdEnvironment, &CVelmorDoc::OnEnvironment);
    BindCommand(kCmdMaterials, &CVelmorDoc::OnMaterials);
    BindCommand(kCmdUserGuide, &CVelmorDoc::OnUserGuide);
    BindCommand(kCmdOpenImageFile, &CVelmorDoc::OnOpenImageFile);
    BindCommand(kCmdSaveImageAs, &CVelmorDoc::OnSaveImageAs);
    // Check marks: the active 3D view's mode flag (Move Selected asks the perspective view when
    // no 3D view is active). Enabled while a 3D view can carry the command out.
    auto bind_check = [this](int command, int CVelmor3DView::*flag, bool perspectiveFallback) {
        // The flag and the fallback are captured by value, as the event arrives long after
        // bind_check has returned. The flag is a pointer to member, so one handler body serves
        // every mode.
        wxEvtHandler::Bind(
            wxEVT_UPDATE_UI,
            [flag, perspectiveFallback](wxUpdateUIEvent& event) {
                CVelmor3DView* view = active_3d_view();
                if (!view && perspectiveFallback && g_main_frame)
                    view = dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutPerspectiveView));
                event.Enable(view != nullptr);
                // The view is tested before the flag is read through it; without a view the entry
                // is both disabled and unchecked.
                event.Check(view && view->*flag != 0);
            },
            wx_id(command));
    };
    bind_check(kCmdViewMove, &CVelmor3DView::m_moveViewMode, false);
    bind_check(kCmdViewSlide, &CVelmor3DView::m_slideViewMode, false);
    bind_check(kCmdViewZoom, &CVelmor3DView::m_zoomViewMode, false);
    bind_check(kCmdViewRotate, &CVelmor3DView::m_rotateViewMode, false);
    bind_check(kCmdLookAtSelected, &CVelmor3DView::m_lookAtMode, false);
    bind_check(kCmdRotateSelected, &CVelmor3DView::m_rotateSelectedMode, false);
    bind_check(kCmdScaleSelected, &CVelmor3DView::m_scaleSelectedMode, false);
    // The only entry with the fallback: with no 3D view active it stays enabled and shows the
    // perspective view's mode.
    bind_check(kCmdMoveSelected, &CVelmor3DView::m_moveSelectedMode, true);
    bind_check(kCmdMoveCentre, &CVelmor3DView::m_moveCentreMode, false);
    // With the 2D view active the three transform commands open the 2D tool windows (bound
    // after the 3D checks, so asked first; other views pass on to them).
    for (int command : {kCmdRotateSelected, kCmdScaleSelected, kCmdMoveSelected})
        wxEvtHandler::Bind(
            wxEVT_UPDATE_UI,
            [](wxUpdateUIEvent& event) {
                // Without Skip the event stops here, and the earlier 3D check is not asked, so it
                // cannot disable the entry again. Skip hands the event on to that check when the
                // 2D view is not active.
                if (active_2d_view()) event.Enable(true);
                else event.Skip();
            },
            wx_id(command));

    // The 3D font, before any scene content exists; without its file the table stays empty.
    load_glyph_file(g_app_path + "/物体/英文字体/QOT3DFont.ojt");
    // Nothing is selected to begin with, lights included.
    OnDeselect();
}

// Closes the tool windows before the glyph table loaded by the constructor is freed.
// OnCloseDocument may have run before: it leaves null pointers behind, so a second pass finds
// nothing to destroy.
CVelmorDoc::~CVelmorDoc() {
    OnCloseDocument();
    close_user_guide();
    free_glyph_table();
}

// Adapts a handler without arguments to a menu event. The event itself is not handed over, so a
// handler cannot skip it and the command ends here. The binding sits on this same object, so the
// captured pointer does not outlive it.
void CVelmorDoc::BindCommand(int command, void (CVelmorDoc::*handler)()) {
    wxEvtHandler::Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, wx_id(command));
}

// True lets the closing go on, false keeps the program open. An empty or unchanged scene passes
// without a question; otherwise the user's answer decides.
bool CVelmorDoc::SaveModified() {
    // Each table is tested together with its count, so a null table or a zero count both mean that
    // there is no such content.
    const bool content = (g_scene_objects && g_scene_object_count > 0) || (g_cloth_sets && g_cloth_set_count > 0) ||
                         (g_characters && g_character_count > 0);
    if (!content) return true;
    auto* view = g_main_frame ? dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutPerspectiveView))
                              : nullptr;
    // Nothing to lose: the scene is as it was just saved.
    if (scene_unchanged_since_save()) return true;
    const MessageAnswer answer =
        ui_services().messageBox("将关闭程序， 保存现有场景吗 ?", MessageButtons::YesNoCancel, "");
    if (answer == MessageAnswer::Cancel) return false;
    // No gives true: the user gives up the changes and the closing goes on. Only Yes reaches the
    // save below.
    if (answer != MessageAnswer::Yes) return true;
    // A missing perspective view or a save that gives false stops the closing, so the scene is not
    // lost after the user asked to keep it.
    return view && view->SaveScene();
}

void CVelmorDoc::OnCloseDocument() {
    // The list holds the members' addresses, not their values, so destroy_window sets each member
    // itself to null. A new tool window that must end with the document belongs in this list.
    for (wxWindow** window :
         {&m_move2DWindow, &m_scale2DWindow, &m_rotate2DWindow, &m_replayWindow, &m_videoWindow, &m_simulationWindow,
          &m_seamingInfoWindow, &m_move3DWindow, &m_scale3DWindow, &m_rotate3DWindow, &m_imageWindow,
          &m_keyframeWindow, &m_animationEditWindow, &m_jumpAreaWindow, &m_waistWindow})
        destroy_window(*window);
    // The material and environment frames belong to the main frame's windows and end with it.
}

// Asks first, then deletes from each kind of selection in turn, so a mixed selection goes in one
// command. The inner block ends the busy cursor and the drawing stop before the redraw and the
// tree rebuild, which then work on the finished scene.
void CVelmorDoc::OnDeleteSelected() {
    g_status_prompt = " 删除被选物体.";
    if (message_box_yes_no("你确定要删除所选吗  ?") != MessageAnswer::Yes) return;
    {
        DrawingOff drawingOff;
        wxBusyCursor wait;
        g_walls.deleteSelected();
        g_roaming_areas.deleteSelected();
        g_jump_areas.deleteSelected();
        // The pick has to be read before the 2D selection is reset on the next line.
        delete_2d_pick();
        reset_2d_selection();
        delete_selected_panels();
        // Deletion comes before the clearing of the matching selection, here and for cloth and
        // objects: the selection is what tells the delete call what to remove.
        delete_selected_character();
        clear_character_selection();
        clear_cloth_selection();
        delete_selected_objects();
        // The emptied records drop out of the object table through a save and reopen.
        if (g_object_selection && g_object_selection->object_count >= 1) compact_object_table();
        // Must stay after the compaction test, which still reads the object count from this
        // selection.
        clear_object_selection();
    }
    // Also releases what the block did not touch, such as the mouse mode and the selected light.
    OnDeselect();
    redraw_active_view();
    ui_services().rebuildTree();
}

// Empties the scene after one question. Keyframe tracks go first, then the contents, then the
// textures, sounds and narration, all with drawing off.
void CVelmorDoc::OnDeleteAll() {
    if (message_box_yes_no("你确定要删除所有吗 ?") != MessageAnswer::Yes) return;
    {
        wxBusyCursor wait;
        DrawingOff drawingOff;
        // Every keyframe track: the camera's here, the objects', limbs' and walls' with them.
        clear_camera_keyframes();
        // Runs while the wall list still holds its walls, since each track is reached through the
        // wall's own object.
        for (CWall& wall : g_walls.walls) free_object_keyframes(&wall.object);
        free_scene_contents();
        if (g_texture_manager) g_texture_manager->deleteAllTextures();
        g_sound_keyframes.clear();
        g_narration_keyframes.clear();
    }
    // Selections may still name content that has just been freed, so they are dropped before the
    // tree is rebuilt and the view redrawn.
    OnDeselect();
    ui_services().rebuildTree();
    redraw_active_view();
    // Written last because OnDeselect puts its own text into the prompt.
    g_status_prompt = " 删除所有物体.";
}

// Brings every kind of selection back to none, along with the mouse mode and the lights. The
// constructor and both delete commands use it too, so a new kind of selection should be cleared
// here.
void CVelmorDoc::OnDeselect() {
    {
        DrawingOff drawingOff;
        g_mouse_mode = 0;
        clear_cloth_selection();
        clear_object_selection();
        clear_character_selection();
        g_all_lights_selected = 0;
        g_selected_light = 0;
        g_walls.clearSelection();
        g_roaming_areas.clearSelection();
        g_jump_areas.clearSelection();
        reset_2d_selection();
        // The member is a plain window pointer; the cast gives null when the dialog is not open,
        // and the step is left out. It follows the clearing calls so that the marks are refreshed
        // for the empty selection.
        if (auto* keyframes = dynamic_cast<CKeyframeAnimationDialog*>(m_keyframeWindow))
            keyframes->RefreshSelectedKeyMarks();
        redraw_active_view();
        g_status_prompt = " 释放所有被选物体.";
    }
    if (CVelmor3DView* view = active_3d_view()) view->m_cursorId = 2301;
}

// Pastes from the triangles picked on objects and on characters, not from a clipboard. Either
// selection may be absent. The tree is rebuilt after the block, once both have been handled.
void CVelmorDoc::OnEditPaste() {
    {
        DrawingOff drawingOff;
        if (g_object_triangle_selection) g_object_triangle_selection->createFromPickedTriangles();
        if (g_character_triangle_selection) g_character_triangle_selection->createFromPickedTriangles();
    }
    ui_services().rebuildTree();
    redraw_active_view();
}

// Objects and characters have separate calls that each work on their own selection, so both kinds
// are handled when both are selected.
void CVelmorDoc::OnResetCentre() {
    g_status_prompt = " 重置被选物的中心.";
    recentre_selected_objects();
    recentre_selected_characters();
    redraw_active_view();
}

void CVelmorDoc::OnMoveToOrigin() {
    g_status_prompt = " 重置被选物到世界坐标系中心.";
    move_selected_objects_to_origin();
    move_selected_characters_to_origin();
    redraw_active_view();
}

void CVelmorDoc::OnRestoreInitialShape() {
    g_status_prompt = " 把被选物初始形状设置为现状.";
    restore_selected_objects_initial_shape();
    restore_selected_character_initial_shape();
}

void CVelmorDoc::OnSetInitialShape() {
    g_status_prompt = " 把被选物现状设置为初始形状.";
    store_selected_objects_initial_shape();
    store_selected_character_initial_shape();
}

// The factor builds up from call to call: two calls give four times the speed, and two calls of
// OnHalfSpeed bring it back.
void CVelmorDoc::OnDoubleSpeed() { g_transform_speed *= 2.0; }

void CVelmorDoc::OnHalfSpeed() { g_transform_speed /= 2.0; }

void CVelmorDoc::OnInfoBox() {
    // The info window is a global that may not exist. A minimised window is restored first, as
    // showing alone need not bring it back to size.
    if (!g_info_window) return;
    if (g_info_window->IsIconized()) g_info_window->Iconize(false);
    g_info_window->Show();
}

// Any value above 0 counts as on: 2 becomes 0, while 0 or a negative value becomes 1.
// OnUpdateRoamCollision uses the same test, so the check mark agrees with the switch.
void CVelmorDoc::OnRoamCollision() { g_roam_collision_check = g_roam_collision_check > 0 ? 0 : 1; }

void CVelmorDoc::OnUpdateRoamCollision(wxUpdateUIEvent& event) {
    event.Enable(true);
    event.Check(g_roam_collision_check > 0);
}

// Changes the colour of the active view alone, whether that is a 3D view or the 2D view.
void CVelmorDoc::OnBackgroundColour() {
    g_status_prompt = "改变背景色.";
    if (!g_main_frame) return;
    wxWindow* view = g_main_frame->GetActiveView();
    // Points at the view's own floats rather than a copy: the dialog starts from them and the
    // choice is written back through this pointer.
    float* background = g_main_frame->ActiveViewBackground();
    if (!view || !background) return;
    const BackgroundRgb start = background_to_rgb(background);
    wxColourData data;
    data.SetColour(wxColour(start.r, start.g, start.b));
    wxColourDialog dialog(g_main_frame, &data);
    // Leaving the dialog without OK returns before anything is written, so the old colour stays
    // exactly as it was.
    if (dialog.ShowModal() != wxID_OK) return;
    const wxColour chosen = dialog.GetColourData().GetColour();
    rgb_to_background({chosen.Red(), chosen.Green(), chosen.Blue()}, background);
    view->Refresh(false);
}

// Ends the six transform windows and leaves the other tool windows open. Handlers that open a
// transform window call it first, because they overwrite these members and would otherwise lose
// the old window while it is still on screen.
void CVelmorDoc::CloseTransformWindows() {
    for (wxWindow** window :
         {&m_move2DWindow, &m_scale2DWindow, &m_rotate2DWindow, &m_move3DWindow, &m_scale3DWindow, &m_rotate3DWindow})
        destroy_window(*window);
}

// Move, slide and zoom act on the active 3D view alone and open no window, unlike rotation and the
// commands on the selection, which set all 3D views. With the 2D tab in front they do nothing.
void CVelmorDoc::OnViewMove() {
    if (CVelmor3DView* view = active_3d_view()) view->SetViewMoveMode();
}

void CVelmorDoc::OnViewSlide() {
    if (CVelmor3DView* view = active_3d_view()) view->SetViewSlideMode();
}

void CVelmorDoc::OnViewZoom() {
    if (CVelmor3DView* view = active_3d_view()) view->SetViewZoomMode();
}

// Closes the old transform windows, sets the mode in all 3D views, then opens the rotate window
// for the active one. OnLookAtSelected follows the same three steps and shares that window.
void CVelmorDoc::OnViewRotate() {
    CloseTransformWindows();
    // The front, right and top views keep their own (empty) View Rotate.
    for (CVelmor3DView* view : all_3d_views()) view->SetFreeRotateMode();
    OpenRotate3DWindow();
}

void CVelmorDoc::OnLookAtSelected() {
    CloseTransformWindows();
    for (CVelmor3DView* view : all_3d_views()) view->OnLookAtSelected();
    OpenRotate3DWindow();
}

// Both openers are called, but one at most opens a window: the first needs an active 3D view, the
// second an active 2D view. Scale and Move keep the same split.
void CVelmorDoc::OnRotateSelected() {
    CloseTransformWindows();
    for (CVelmor3DView* view : all_3d_views()) view->SetRotateSelectedMode();
    OpenRotate3DWindow();
    Open2DTransformWindow(kCmdRotateSelected);
}

void CVelmorDoc::OnScaleSelected() {
    CloseTransformWindows();
    for (CVelmor3DView* view : all_3d_views()) view->SetScaleSelectedMode();
    // The tool windows float over the frame of the view they act on and end with the document.
    if (CVelmor3DView* view = active_3d_view()) {
        // The dialog works on the view but is parented to the view's top-level window, which keeps
        // it floating above that window.
        m_scale3DWindow = new CScale3DDialog(view, wxGetTopLevelParent(view));
        place_beside(m_scale3DWindow, view);
        m_scale3DWindow->Show();
    }
    Open2DTransformWindow(kCmdScaleSelected);
}

void CVelmorDoc::OnMoveSelected() {
    CloseTransformWindows();
    for (CVelmor3DView* view : all_3d_views()) view->SetMoveSelectedMode();
    if (CVelmor3DView* view = active_3d_view()) {
        auto* window = new CMove3DDialog(view, wxGetTopLevelParent(view));
        // The same dialog class also serves Move Centre, which sets 1 here. The mode is set before
        // the window is shown, so it is in place for the first input.
        window->m_moveCentreMode = 0;
        m_move3DWindow = window;
        place_beside(window, view);
        window->Show();
    }
    Open2DTransformWindow(kCmdMoveSelected);
}

// Opens nothing without an active 3D view. Callers must have run CloseTransformWindows, since the
// member is overwritten here.
void CVelmorDoc::OpenRotate3DWindow() {
    if (CVelmor3DView* view = active_3d_view()) {
        m_rotate3DWindow = new CRotate3DDialog(view, wxGetTopLevelParent(view));
        place_beside(m_rotate3DWindow, view);
        m_rotate3DWindow->Show();
    }
}

void CVelmorDoc::OnMoveCentre() {
    // A centre can be moved only for cloth, an object, a character or a wall. A selected roaming
    // or jump area alone does not count, and the current tool windows then stay open.
    if (!g_cloth_selection && !g_object_selection && !g_character_selection && g_walls.selectedWalls.empty()) return;
    CloseTransformWindows();
    for (CVelmor3DView* view : all_3d_views()) view->SetMoveCentreMode();
    auto* window = new CMove3DDialog(active_3d_view(), nullptr);
    window->m_moveCentreMode = 1;
    // Kept in the same member as the Move Selected window, so the two replace each other and are
    // closed by the same calls.
    m_move3DWindow = window;
    place_beside(window, active_3d_view());
    window->Show();
    window->SetTitle(wxString::FromUTF8("移动中心点"));
    g_status_prompt = " 移动被选择物体的中心点: 按住鼠标左键或用对话框进行移动";
}

// Needs the 2D tab in front and does nothing otherwise. The caller has already closed the previous
// windows. A command other than rotate or scale opens the move window.
void CVelmorDoc::Open2DTransformWindow(int command) {
    if (!active_2d_view()) return;
    // Floating over the frame, ended with the document.
    wxWindow*& window = command == kCmdRotateSelected ? m_rotate2DWindow
                        : command == kCmdScaleSelected ? m_scale2DWindow
                                                       : m_move2DWindow;
    // The name is a reference to the chosen member, so the assignment stores the new window in the
    // document, where OnCloseDocument will find it.
    if (command == kCmdRotateSelected) window = new CRotate2DDialog(g_main_frame);
    else if (command == kCmdScaleSelected) window = new CScale2DDialog(g_main_frame);
    else window = new CMove2DDialog(g_main_frame);
    window->Show();
}

void CVelmorDoc::OnEnvironment() {
    g_status_prompt = "设置和调整环境参数";
    if (!m_environmentFrame) m_environmentFrame = new CEnvironmentPropertyFrame(g_main_frame);
    // A frame that is already open is left where the user put it; it is centred only when it comes
    // up from hidden.
    if (m_environmentFrame->IsShown()) return;
    m_environmentFrame->Centre();
    m_environmentFrame->Show();
}

void CVelmorDoc::OnMaterials() {
    g_status_prompt = "用对话框设置和调整材质参数";
    // The sheet is dereferenced at once, so open_material_sheet has to give one on every call. The
    // page is then chosen anew from the current selection, even if the sheet was already open.
    show_material_page_of_selection(*open_material_sheet(m_materialFrame));
}

void CVelmorDoc::OnUserGuide() { show_user_guide(g_main_frame); }

void CVelmorDoc::OnWaistParameters() {
    if (!g_characters || g_character_count < 1 || !g_current_character) return;
    // The old window goes first in either case, so with the 2D tab in front the command only
    // closes it and redraws.
    destroy_window(m_waistWindow);
    // The ring is drawn in the 3D view it is edited for; the 2D view shows no ring.
    if (CVelmor3DView* view = active_3d_view()) {
        // Set before the redraw below, which is what brings the ring onto the screen.
        view->m_extraDrawing = 2;
        m_waistWindow = new CWaistParamDialog(wxGetTopLevelParent(view));
        m_waistWindow->Show();
    }
    redraw_active_view();
    g_status_prompt = " 设置角色腰线的参数.";
}

void CVelmorDoc::OnCreateVideo() {
    g_status_prompt = " 生成AVI影音文件. ";
    // Starts a fresh dialog each time, so its parent is the view that is active now and not the
    // one of an earlier command.
    destroy_window(m_videoWindow);
    m_videoWindow = new CCreateVideoDialog(g_main_frame ? g_main_frame->GetActiveView() : nullptr);
    m_videoWindow->Show();
}

// This and the next three commands are passed on to the active 3D view. Their menu entries are
// disabled without one, and the test here covers a command that arrives all the same.
void CVelmorDoc::OnSaveViewAsJpg() {
    if (CVelmor3DView* view = active_3d_view()) view->OnSaveViewAsJpg();
}

void CVelmorDoc::OnFilePrint() {
    if (CVelmor3DView* view = active_3d_view()) view->OnFilePrint();
}

void CVelmorDoc::OnFilePrintPreview() {
    if (CVelmor3DView* view = active_3d_view()) view->OnFilePrintPreview();
}

void CVelmorDoc::OnPlayVideo() {
    if (CVelmor3DView* view = active_3d_view()) view->OnPlayVideo();
}

namespace {

// The toolkit's filter form: pairs of a description and a pattern, divided by bars. The first
// pair, all files, is the one offered at the start.
const char* const kImageFileFilter =
    "All files (*.*)|*.*|BMP (*.BMP)|*.BMP|GIF (*.GIF)|*.GIF|TGA (*.TGA)|*.TGA|JPG File (*.JPG)|*.JPG";

// Sizes the window to its picture before showing it, then restores it if minimised and brings it
// to the front. Used after opening and again after saving, when the window may already exist.
void show_image_window(CkvImage& image) {
    image.fitWindowToImage();
    image.Show();
    image.Iconize(false);
    image.Raise();
    image.Refresh();
}

}  // namespace

void CVelmorDoc::OnOpenImageFile() {
    g_status_prompt = " 打开图形文件";
    wxWindow* view = g_main_frame ? g_main_frame->GetActiveView() : nullptr;
    const auto choice =
        ui_services().chooseFileToOpen({"Load Image File", kImageFileFilter, join_path(g_app_path, "图片"), ""});
    if (!choice) return;
    wxBusyCursor wait;
    auto* image = new CkvImage(view ? view : static_cast<wxWindow*>(g_main_frame));
    m_imageWindow = image;
    // The window must exist before the file can be read into it. If the reading fails it is
    // destroyed unseen and the member set to null, so that OnSaveImageAs does not reach a dead
    // window.
    if (!image->loadFile(choice->path)) {
        image->Destroy();
        m_imageWindow = nullptr;
        return;
    }
    show_image_window(*image);
}

void CVelmorDoc::OnSaveImageAs() {
    auto* image = dynamic_cast<CkvImage*>(m_imageWindow);
    // Covers three cases with one message: no window, a window without pixels, and a picture with
    // an empty side.
    if (!image || !image->pixels || image->width <= 0 || image->height <= 0) {
        message_box_ok("没有图片要保存，请先打开图片.");
        return;
    }
    g_status_prompt = " 存储当前图像";
    CImageSizeDialog dialog(g_main_frame ? g_main_frame->GetActiveView() : nullptr);
    dialog.SetSaveImageMode(1);
    // The picture's own size, taken as it stands unless the user changes it.
    dialog.m_width = image->width;
    dialog.m_height = image->height;
    dialog.m_customSize = 1;
    // Has to follow the width and height set above, since the ratio is to be that of this picture.
    dialog.UpdateAspectRatio();
    if (dialog.ShowModal() != wxID_OK) return;
    wxBusyCursor wait;
    {
        DrawingOff drawingOff;
        // A picture whose size was left alone is not resampled: 800 by 600 confirmed as 800 by 600
        // keeps its pixels, and a change to either side resizes it.
        if (dialog.m_width != image->width || dialog.m_height != image->height)
            image->resize(dialog.m_width, dialog.m_height);
    }
    const std::string name(dialog.m_outputPath.utf8_str());
    // A save that failed has said why; the picture stays in its window rather than being lost.
    if (!image->saveFile(name)) return;
    // Reads the written file back, so the window shows the picture as stored, including what a
    // lossy format such as JPG changed.
    if (image->loadFile(name)) {
        show_image_window(*image);
    } else {
        // The reading back failed, so the window is closed and forgotten, and a later save reports
        // that there is no picture.
        image->Destroy();
        m_imageWindow = nullptr;
    }
}

void CVelmorDoc::OnKeyframeAnimation() {
    // The simulation, video and replay windows play the scene their own way: they end first.
    destroy_window(m_simulationWindow);
    destroy_window(m_videoWindow);
    destroy_window(m_replayWindow);
    // One window for the document's life: a second command shows the same one, its times and
    // key marks as they were.
    if (!m_keyframeWindow) {
        m_keyframeWindow = new CKeyframeAnimationDialog(g_main_frame);
        // Placed only when created; a later command leaves the window where the user moved it.
        place_beside(m_keyframeWindow, active_3d_view());
    }
    m_keyframeWindow->Show();
    // An open window may be hidden behind others, and showing it again would not bring it forward.
    m_keyframeWindow->Raise();
    redraw_active_view();
    g_status_prompt = " 关键帧动画";
}

// Closes the replay and video windows, but keeps its own window from one command to the next and
// only brings it forward.
void CVelmorDoc::OnComputeSimulation() {
    g_status_prompt = " 计算布料的变形";
    destroy_window(m_replayWindow);
    destroy_window(m_videoWindow);
    // Runs at each command, also when the window already exists, and before the window is created
    // or shown.
    bind_tarnet_data();
    if (!m_simulationWindow) {
        wxWindow* parent = g_main_frame ? g_main_frame->GetActiveView() : nullptr;
        // Falls back to the perspective view when no view is active. Without a main frame the
        // parent stays null.
        if (!parent && g_main_frame) parent = g_main_frame->GetLayoutWindow(kLayoutPerspectiveView);
        m_simulationWindow = new CComputeSimulationDialog(parent);
        place_beside(m_simulationWindow, parent);
    }
    m_simulationWindow->Show();
    m_simulationWindow->Raise();
}

// The 3D views' Edit > Initial Shape of Selected Panel: one question per picked panel.
void CVelmorDoc::OnInitialPanelShape() {
    g_status_prompt = " 编辑被选物体的形状";
    wxWindow* parent = g_main_frame ? g_main_frame->GetActiveView() : nullptr;
    // The editing code calls back for each picked panel and the dialog supplies the answer, which
    // keeps the dialog out of the garment code.
    edit_initial_panel_shape([parent](InitialShape& answer) {
        CInitialShapeDialog dialog(parent);
        // False tells the caller that there is no answer; the shape passed in is then left
        // untouched.
        if (dialog.ShowModal() != wxID_OK) return false;
        answer = dialog.Result();
        return true;
    });
    redraw_active_view();
}

void CVelmorDoc::OnPlayBack() {
    // The question comes only if there is cloth to lose. An answer other than Yes returns before
    // anything changes, with the other tool windows still open.
    if (g_cloth_sets && g_cloth_set_count > 0 &&
        message_box_yes_no("该操作将删除窗口中的所有面片，你确定这样做吗? ") != MessageAnswer::Yes)
        return;
    {
        DrawingOff drawingOff;
        free_all_cloth_sets();
        clear_cloth_selection();
    }
    destroy_window(m_simulationWindow);
    destroy_window(m_videoWindow);
    // The command's own earlier window goes as well, so each replay starts with a new dialog,
    // unlike the simulation window, which is reused.
    destroy_window(m_replayWindow);
    wxWindow* parent = active_3d_view();
    // With the 2D tab in front the replay is attached to the perspective view, and to the frame if
    // that is missing too.
    if (!parent && g_main_frame) parent = g_main_frame->GetLayoutWindow(kLayoutPerspectiveView);
    m_replayWindow = new CReplaySimulationDialog(parent ? parent : g_main_frame);
    place_beside(m_replayWindow, parent);
    m_replayWindow->Show();
    redraw_active_view();
    g_status_prompt = " 回放仿真动画.";
}

// One dialog serves walls and objects. The local function creates it at first use and later only
// points it at another item, so calling it twice opens no second window.
void CVelmorDoc::OnAnimationEdit() {
    auto show = [this](SceneObject* item) {
        auto* window = dynamic_cast<CAnimationEditDialog*>(m_animationEditWindow);
        // Parented to the frame, so that it closes with the program.
        if (!window) m_animationEditWindow = window = new CAnimationEditDialog(g_main_frame);
        window->SetItem(item);
        window->Show();
    };
    const std::vector<int>& walls = g_walls.selectedWalls;
    // Wall numbers are 0-based and are checked against the list before use, as an entry outside it
    // would read past the end.
    if (!walls.empty() && walls[0] >= 0 && static_cast<size_t>(walls[0]) < g_walls.walls.size())
        show(&g_walls.walls[walls[0]].object);
    // A selected object wins over a selected wall.
    const ObjectSelection* selection = g_object_selection;
    if (selection && selection->active && selection->object_count >= 1 && selection->objects) {
        // Object numbers are 1-based: number 3 is the element at index 2, and 0 or a number above
        // the count is ignored. With a wall selected too, this second call replaces the wall in
        // the dialog.
        const int number = selection->objects[0];
        if (g_scene_objects && number >= 1 && number <= g_scene_object_count) show(&g_scene_objects[number - 1]);
    }
}

void CVelmorDoc::OnGarmentInfo() {
    g_status_prompt = " 显示缝合线和附加线信息.";
    // The 2D view's command starts a fresh window each time, over the 2D view.
    destroy_window(m_seamingInfoWindow);
    // Attached to the 2D view if there is one, else to the main frame.
    wxWindow* parent = g_2d_view;
    m_seamingInfoWindow = new CSeamingAttachmentDialog(parent ? parent : g_main_frame);
    m_seamingInfoWindow->Show();
}

// Lets other code end the window without access to the member; with none open it does nothing.
void CVelmorDoc::CloseSeamingInfoWindow() { destroy_window(m_seamingInfoWindow); }

void CVelmorDoc::OnSeamingInfo() {
    // One window for the document's life; a later command shows it with the working garment.
    if (auto* window = dynamic_cast<CSeamingAttachmentDialog*>(m_seamingInfoWindow)) {
        // The window may come from OnGarmentInfo, since both commands share the member. It is then
        // reused here and keeps the parent it was created with.
        window->Reopen();
    } else {
        wxWindow* parent = active_3d_view();
        // Created but not yet visible; the two calls below show and raise a new window and a
        // reopened one alike.
        m_seamingInfoWindow = new CSeamingAttachmentDialog(parent ? parent : g_main_frame);
    }
    m_seamingInfoWindow->Show();
    m_seamingInfoWindow->Raise();
}

/*
 * Draws and edits the flat garment pattern, together with the plan of walls, roaming areas and
 * jump areas, in an OpenGL pane. A menu command sets g_mouse_mode, and each frame drawn by
 * RenderNow then reads that mode to decide whether a pick pass runs before the visible drawing.
 * Picks land in global selection state, which the editing commands read later. A line under
 * construction also lives in globals, and a release of the right button hands it to the finisher
 * of the current mode, which stores it in the garment or the plan. Drawing does nothing while
 * g_drawing_enabled is false, so code that changes the data turns the flag on again before it asks
 * for a frame.
 */
#include "views/velmor_2d_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <wx/dcclient.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"
#include "widgets/menu_commands.h"
#include "scene/cloth_store.h"
#include "fileio/dxf_pattern_import.h"
#include "garment/panel_operations.h"
#include "fileio/pattern_file.h"
#include "garment/simulation_setup.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "render/gl_text.h"
#include "render/pattern_drawing.h"
#include "render/pattern_picking.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "render/object_drawing.h"
#include "render/scene_overlays.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/areas.h"
#include "scene/grid_snap.h"
#include "scene/lights_winds.h"
#include "scene/outline_editing.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "views/velmor_3d_view.h"
#include "widgets/ui_host.h"

// The one 2D view, set by the constructor. The destructor clears it only if it still points to the
// view being destroyed, so a newer view keeps its place.
CVelmor2DView* g_2d_view = nullptr;

namespace {

// The line being drawn in the current creation mode, for Undo: null in the others.
int32_t* undo_count() {
    switch (g_mouse_mode) {
        case 40:
        case 45:
        case 46:
        case 47: return &g_new_outline_count;
        case 50: return g_seam_draw_step == 2 ? &g_new_seam.line2.point_count : &g_new_seam.line1.point_count;
        case 60: return &g_new_attachment.line.point_count;
        default: return nullptr;
    }
}

}  // namespace

CVelmor2DView::CVelmor2DView(wxWindow* parent)
    : CEditCanvas2D(parent) {
    g_2d_view = this;
    Bind(wxEVT_PAINT, &CVelmor2DView::OnPaint, this);
    Bind(wxEVT_SIZE, &CVelmor2DView::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &CVelmor2DView::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CVelmor2DView::OnKillFocus, this);
    Bind(wxEVT_LEFT_DOWN, &CVelmor2DView::OnLButtonDown, this);
    Bind(wxEVT_LEFT_UP, &CVelmor2DView::OnLButtonUp, this);
    Bind(wxEVT_RIGHT_DOWN, &CVelmor2DView::OnRButtonDown, this);
    Bind(wxEVT_RIGHT_UP, &CVelmor2DView::OnRButtonUp, this);
    Bind(wxEVT_MOTION, &CVelmor2DView::OnMouseMove, this);
    Bind(wxEVT_MOUSEWHEEL, &CVelmor2DView::OnMouseWheel, this);
    Bind(wxEVT_KEY_DOWN, &CVelmor2DView::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CVelmor2DView::OnKeyUp, this);
    BindCommands();
    // Runs before the first frame so that bounds, mouse points and modes have defined values when
    // a paint or size event arrives.
    ResetViewState();
    if (g_view_host) g_view_host->SetViewBackground(CViewHost::kView2D, m_background);
}

CVelmor2DView::~CVelmor2DView() {
    // The host holds a pointer to this view's own colour array, which dies with the view. It is
    // withdrawn only while it is still this array, so a colour registered by another view stays.
    if (g_view_host && g_view_host->ViewBackground(CViewHost::kView2D) == m_background)
        g_view_host->SetViewBackground(CViewHost::kView2D, nullptr);
    // The grid window, a child of the view, goes with it.
    if (g_2d_view == this) g_2d_view = nullptr;
    if (g_keyboard_view == this) g_keyboard_view = nullptr;
}

// Clears pattern and floor plan together. Code that switches modes goes through here, so no
// selection from the old mode is left for a transform command to act on.
void CVelmor2DView::ClearSelections2D() {
    reset_2d_selection();
    g_walls.clearSelection();
    g_roaming_areas.clearSelection();
    g_jump_areas.clearSelection();
}

void CVelmor2DView::ResetViewState() {
    m_leftDown = m_rightDown = m_pickRequest = false;
    m_preview = 0;
    m_current = m_previous = m_press = m_release = wxPoint(0, 0);
    m_dx = m_dy = 0;
    m_bounds = View2DBounds{};
    ClearSelections2D();
    ResetEditState();
}

void CVelmor2DView::InitContext() {
    // The set-up runs once per view. It issues GL calls, so the context must already be current,
    // which RenderNow sees to.
    if (m_contextReady) return;
    m_contextReady = true;
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Nearest filtering for minification also means that no mipmaps are needed; GL's default
    // minifying filter would treat a texture without them as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_DEPTH_TEST);
    // The bitmap font of this context, for the length of the segment being drawn.
    build_bitmap_font();
}

void CVelmor2DView::RenderNow() {
    // The flag is tested first, so a paint that arrives while data is being replaced touches
    // neither the context nor the data. MakeCurrent must succeed before any of the GL calls below.
    if (!g_drawing_enabled || !MakeCurrent()) return;
    InitContext();
    apply_scene_lights();
    DrawScene();
    SwapBuffers();
}

// Finds what lies under the mouse by redrawing the items in GL selection mode, where nothing
// reaches the screen and each item that touches a small window around the pointer leaves a record
// in the buffer. Select mode works on the pattern and the plan; in the creation modes the
// candidates are pattern items and grid points.
void CVelmor2DView::RunPickPass(int width, int height) {
    static GLuint buffer[kSelectBufferSize];
    GLint viewport[4] = {0, 0, width, height};
    // A hover preview looks under the pointer. A click looks midway between press and release, so
    // a slight slip of the hand is evened out: press (100, 100) and release (104, 102) give (102,
    // 101).
    const wxPoint centre = m_preview && !m_pickRequest ? m_current : (m_press + m_release) / 2;
    // The pick window is one grid cell in size, converted to pixels. With a grid of 5, a visible
    // width of 200 and a pane 800 pixels wide, it is 5 / 200 * 800 = 20 pixels.
    const double cellW = g_grid_size / (m_bounds.right - m_bounds.left) * width;
    const double cellH = g_grid_size / (m_bounds.top - m_bounds.bottom) * height;
    // Written as a negated comparison so that NaN is turned away as well as zero and negative
    // sizes. The return comes before selection mode is entered, and a pending pick request stays
    // pending for a later frame.
    if (!(cellW > 0) || !(cellH > 0)) return;
    // Used twice in select mode, because leaving GL_SELECT ends the record list and the next pass
    // has to start with an empty one.
    auto beginSelect = [&] {
        glSelectBuffer(kSelectBufferSize, buffer);
        glRenderMode(GL_SELECT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The pick matrix has to be multiplied in before glOrtho, since it narrows the finished
        // projection. GL counts y from the bottom and the mouse from the top, hence height -
        // centre.y: y = 50 in a pane 600 high becomes 550.
        gluPickMatrix(centre.x, height - centre.y, cellW, cellH, viewport);
        glOrtho(m_bounds.left, m_bounds.right, m_bounds.bottom, m_bounds.top, m_bounds.nearPlane, m_bounds.farPlane);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The name stack can be changed only in selection mode, so this must follow
        // glRenderMode(GL_SELECT).
        glInitNames();
    };
    beginSelect();
    // The cast cuts toward zero, so -212.6 becomes -212. DrawScene gives draw_pattern_2d the same
    // whole numbers, which keeps the grid points offered for picking in step with the pattern
    // drawing.
    const int left = static_cast<int>(m_bounds.left), bottom = static_cast<int>(m_bounds.bottom);
    const bool haveCloth = g_cloth_sets && g_cloth_set_count > 0;
    if (g_mouse_mode == 2) {
        // With Ctrl down the plan's selections are kept, and the hits below are processed on top
        // of them; without it each click starts from nothing.
        if (!g_ctrl_down) {
            g_walls.clearSelection();
            g_roaming_areas.clearSelection();
            g_jump_areas.clearSelection();
        }
        // The floor plan has a pass of its own: its records and the pattern's have the same
        // shapes (a wall's 71, w reads as panel 71's vertex w), so neither may see the other's.
        g_walls.drawForPick2D();
        g_roaming_areas.drawForPick2D();
        g_jump_areas.drawForPick2D();
        glFlush();
        // Going back to GL_RENDER returns the number of hit records, or a negative number when
        // they did not fit the buffer. The test for more than zero therefore ignores an
        // overflowing pass as well as an empty one.
        const int planHits = glRenderMode(GL_RENDER);
        if (planHits > 0) {
            g_walls.processPickHits2D(planHits, buffer, kSelectBufferSize);
            g_roaming_areas.processPickHits2D(planHits, buffer, kSelectBufferSize);
            g_jump_areas.processPickHits2D(planHits, buffer, kSelectBufferSize);
        }
        beginSelect();
        if (haveCloth) {
            reset_2d_selection();
            name_garment_panels_2d(g_current_garment_number);
        }
        glFlush();
        const int hits = glRenderMode(GL_RENDER);
        if (hits > 0) pick_pattern_items_2d(hits, buffer, kSelectBufferSize);
        // Cleared once the request is served; otherwise every later frame would repeat the pick
        // and replace the selection.
        m_pickRequest = false;
        // The dialog waits until the frame is drawn: a modal window inside a paint would re-enter it.
        if (g_pattern_pick[kPickAttachment] != -1 && g_pattern_pick[kPickAttachmentPoint] == -1)
            CallAfter([this] { EditPickedAttachment(); });
        if (g_view_host) g_view_host->SceneSelectionChanged();
        return;
    }
    // Outside select mode a single pass is enough: panels and grid points are named together, and
    // the hits yield a point for the line being drawn.
    name_panels_for_selection_2d(g_current_garment_number);
    name_grid_points_2d(left, bottom);
    glFlush();
    const int hits = glRenderMode(GL_RENDER);
    if (hits > 0) pick_line_point_2d(hits, buffer, kSelectBufferSize, m_preview, m_bounds.left, m_bounds.bottom);
    m_pickRequest = false;
}

void CVelmor2DView::DrawScene() {
    if (!g_drawing_enabled) return;
    ++m_frameCount;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    ClearFrame();

    const int mode = g_mouse_mode;
    // A g_last_key of -1 means that no key is held. While one is down, neither the rubber band nor
    // picking takes part in the frame.
    if (g_last_key == -1 && (mode == 2 || IsCreationMode(mode))) {
        // Seam lines and waist lines are placed point by point, so dragging shows no band in modes
        // 50 and 60.
        if (m_leftDown && mode != 50 && mode != 60) {
            // The rubber band from the press point to the pointer, at the thinnest line width.
            GLfloat range[2] = {1, 1};
            glGetFloatv(GL_LINE_WIDTH_RANGE, range);
            glLineWidth(range[0]);
            DrawPixelRubberBand(m_press, m_current, width, height);
        }
        if ((m_pickRequest || m_preview) && g_pick_state == 0) RunPickPass(width, height);
    }

    // A pick pass leaves its narrowed projection loaded, so the full view has to be set up again
    // before anything visible is drawn.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(m_bounds.left, m_bounds.right, m_bounds.bottom, m_bounds.top, m_bounds.nearPlane, m_bounds.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    UploadSceneTextures();
    // The plan of the scene's characters and objects, lit and textured, under the pattern.
    // Its depths are forgotten after it: a body standing in front of the pattern's plane would
    // hide the outlines and lines drawn over it.
    if (g_show_scene_in_2d) {
        draw_lit_pass();
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // The lit pass is over; outlines and lines are drawn in their plain colours from here on.
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_SMOOTH);
    draw_pattern_2d(static_cast<int>(m_bounds.left), static_cast<int>(m_bounds.bottom));
    g_walls.draw2D();
    g_roaming_areas.draw2D();
    g_jump_areas.draw2D();
    if (g_show_axes) draw_axes();
    glFlush();
}

void CVelmor2DView::UploadSceneTextures() {
    CTextureManager* manager = g_texture_manager;
    if (!manager) return;
    // The 3D views share one context, and the manager's uploaded flag is theirs. This view's
    // context holds copies under the same names, made again whenever the entries change; the
    // flag is left as it was, so the 3D context still takes textures loaded since its upload.
    std::vector<std::pair<const TextureImage*, const uint8_t*>> now;
    // An entry is remembered by the address of its image and of its pixels, so the list differs
    // when a texture is added, removed, reordered or given a new pixel block. No pixel data is
    // compared, which keeps the check cheap enough for each frame.
    now.reserve(manager->entries.size());
    for (const TextureImage* image : manager->entries) now.emplace_back(image, image->pixels);
    if (manager->glNames && manager->glNames == m_uploadedNames && now == m_uploadedTextures) return;
    // uploadTextures reports through the shared flag, so its old value is kept here, the result is
    // read, and the old value is put back at once.
    const int uploaded = manager->uploaded;
    manager->uploadTextures();
    const bool complete = manager->uploaded != 0;
    manager->uploaded = uploaded;
    // An incomplete upload is not recorded, so the comparison above fails again and the next frame
    // makes another attempt.
    if (!complete) return;
    m_uploadedNames = manager->glNames;
    m_uploadedTextures = std::move(now);
}

void CVelmor2DView::OnPaint(wxPaintEvent&) {
    // A paint handler must create a wxPaintDC even though GL does the drawing: on Windows the area
    // stays invalid without it and paint events keep coming.
    wxPaintDC dc(this);
    RenderNow();
}

void CVelmor2DView::OnSize(wxSizeEvent& event) {
    wxSize size;
    if (!NoteResize(event, size)) return;
    // The aspect is height over width, the inverse of the usual ratio: 800 by 600 gives 0.75. It
    // is set before the bounds are adapted, so that they are fitted to the new shape.
    g_view2d_aspect = static_cast<float>(size.y) / static_cast<float>(size.x);
    adapt_2d_view_bounds(m_bounds);
    FitViewport(size);
}

// Taking the focus makes this the view that receives keys, stops the real-time run and drops the
// cloth, object and character selections. The host then shows the 2D menu.
void CVelmor2DView::OnSetFocus(wxFocusEvent& event) {
    event.Skip();
    g_keyboard_view = this;
    g_realtime_running = 0;
    if (g_cloth_selection) clear_cloth_selection();
    if (g_object_selection) clear_object_selection();
    if (g_character_selection) clear_character_selection();
    if (g_view_host) g_view_host->SetMenu2D();
}

void CVelmor2DView::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    // A polyline being drawn does not survive a switch to another pane.
    g_new_outline_count = 0;
    // Nor does a held key: its release goes to the window that takes the keys.
    g_last_key = -1;
}

// The modes in which clicks build a line: 40 panel, 45 wall, 46 roaming area, 47 jump area, 50
// seam pair, 60 waist line. A new drawing mode has to be added here, in undo_count and in the
// switch of OnRButtonUp.
bool CVelmor2DView::IsCreationMode(int mode) {
    return mode == 40 || (mode >= 45 && mode <= 47) || mode == 50 || mode == 60;
}

bool CVelmor2DView::HasSelection2D() {
    // A slot of -1 means nothing of that kind is picked, so one other value is enough. A garment
    // picked as a whole is held in its own flag and is tested separately.
    for (int32_t entry : g_pattern_pick)
        if (entry != -1) return true;
    return g_garment_picked_whole == 1 || !g_walls.selectedPoints.empty() || !g_walls.selectedWalls.empty() ||
           !g_roaming_areas.selectedVertices.empty() || !g_roaming_areas.selectedAreas.empty() ||
           !g_jump_areas.selectedVertices.empty() || !g_jump_areas.selectedAreas.empty();
}

// ---- Modes ----------------------------------------------------------------------------------

void CVelmor2DView::SetViewMoveMode() { EnterViewMoveMode(); }

void CVelmor2DView::SetViewZoomMode() { EnterViewZoomMode(); }

// Returns false and leaves the current mode alone when nothing is selected, since there would be
// nothing to move. Rotation and scaling follow the same rule.
bool CVelmor2DView::SetMoveMode() {
    if (!HasSelection2D()) return false;
    EnterMoveMode();
    return true;
}

bool CVelmor2DView::SetRotateMode() {
    if (!HasSelection2D()) return false;
    EnterRotateMode();
    return true;
}

bool CVelmor2DView::SetScaleMode() {
    if (!HasSelection2D()) return false;
    EnterScaleMode();
    return true;
}

void CVelmor2DView::HideTransformWindows() {
    // The document's 2D Move, Scale and Rotation windows, children of the main window (the
    // animation edit window has its own); hidden, since the document keeps them.
    wxWindow* frame = wxGetTopLevelParent(this);
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetParent() == frame && window->IsShown() && g_view_host &&
            g_view_host->IsTransformWindow2D(window))
            window->Hide();
}

void CVelmor2DView::OnSelect() {
    HideTransformWindows();
    ClearSelections2D();
    m_pickRequest = false;
    m_preview = 0;
    EnterSelectMode(2);
    RenderNow();
}

// Common entry to the drawing modes. It empties all line buffers, so points left over from an
// abandoned line cannot join the new one. It does not touch g_seam_draw_step; OnNewSeamLines sets
// that itself before calling.
void CVelmor2DView::EnterCreationMode(int mode, const char* prompt) {
    ClearSelections2D();
    g_mouse_mode = mode;
    ClearModeFlags();
    m_pickRequest = false;
    g_new_outline_count = 0;
    g_new_seam.line1.point_count = g_new_seam.line2.point_count = 0;
    g_new_attachment.line.point_count = 0;
    g_status_prompt = prompt;
    SetCursorId(215);
    RenderNow();
}

void CVelmor2DView::OnNewPanel() {
    EnterCreationMode(40, "生成新面片：单击左键生成新顶点，单击右键结束绘制，Ctrl-Z撤销上一个顶点.");
}

void CVelmor2DView::OnNewWallLine() {
    EnterCreationMode(45, "生成新墙线：单击左键生成新顶点，单击右键结束绘制，Ctrl-Z撤销上一个顶点.");
}

void CVelmor2DView::OnNewRoamingArea() {
    // Areas are switched on first, so that the user sees what is being drawn even if they were
    // hidden.
    g_show_areas = 1;
    EnterCreationMode(46, "生成新漫游区域：单击左键生成新顶点，单击右键结束绘制，Ctrl-Z撤销上一个顶点.");
}

void CVelmor2DView::OnNewJumpArea() {
    EnterCreationMode(47, "生成新跳转区域：单击左键生成新顶点，单击右键结束绘制，Ctrl-Z撤销上一个顶点.");
}

void CVelmor2DView::OnProperty() {
    if (g_jump_areas.selectedVertices.empty() && g_jump_areas.selectedAreas.empty()) return;
    // The window is made on first use and kept in the member, so later calls only show it and
    // bring it to the front.
    if (!m_jumpAreaWindow && g_view_host) m_jumpAreaWindow = g_view_host->MakeToolWindow(CViewHost::kToolJumpArea, this);
    if (!m_jumpAreaWindow) return;
    m_jumpAreaWindow->Show();
    m_jumpAreaWindow->Raise();
}

void CVelmor2DView::OnNewSeamLines() {
    if (!g_cloth_sets) {
        message_box_ok("请先生成布料 !");
        return;
    }
    g_seam_draw_step = 1;
    EnterCreationMode(50, "生成第一条缝合线：单击左键生成新顶点，右键结束绘制，Ctrl-Z 撤销上一次操作");
}

void CVelmor2DView::OnFlipLeftRight() {
    g_status_prompt = " 将被选面片进行左右对称旋转";
    if (g_pattern_pick[kPickPanel] == -1 && g_garment_picked_whole != 1) return;
    // A whole garment picked without a panel names no panel to flip.
    if (g_pattern_pick[kPickPanel] != -1) flip_panels_left_right(g_pattern_pick[kPickPanel]);
    RenderNow();
}

void CVelmor2DView::OnFlipUpDown() {
    g_status_prompt = " 将被选面片上下对称旋转";
    if (g_pattern_pick[kPickPanel] == -1 && g_garment_picked_whole != 1) return;
    if (g_pattern_pick[kPickPanel] != -1) flip_panels_up_down(g_pattern_pick[kPickPanel]);
    RenderNow();
}

void CVelmor2DView::OnOpenClothFile() {
    FileChooserRequest request;
    request.filter = " 2D files (*.2d)|*.2d|2D DXF files (*.dxf)|*.dxf||";
    request.folder = join_path(g_app_path, "2维");
    request.fileName = "*.2d";
    const auto choice = ui_services().chooseFileToOpen(request);
    if (!choice) return;
    g_status_prompt = " 打开2维布料文件.";
    DrawingOff drawingOff;
    const bool created = !g_cloth_sets;
    if (created) {
        wxBusyCursor wait;
        create_cloth_set();
        if (!g_cloth_sets) return;
        // A store made just now has no garment to replace: the file goes into garment 1 without
        // the question.
        g_cloth_set_count = 1;
    }
    ClothSet& set = g_cloth_sets[0];
    g_current_cloth_set = &set;
    // Garment numbers start at 1, and count is the slot the file will fill. With three garments,
    // Yes reads into number 3 and replaces it, No reads into number 4, and Cancel leaves before
    // anything is changed.
    int count = set.garment_count;
    if (count < 1) {
        count = 1;
    } else {
        const MessageAnswer answer =
            ui_services().messageBox("替换最后一个布料?", MessageButtons::YesNoCancel, "");
        if (answer == MessageAnswer::Cancel) return;
        if (answer == MessageAnswer::No) ++count;
    }
    if (count > kMaxGarments) {
        char text[64];
        std::snprintf(text, sizeof text, "Can not load more than %d garments !", kMaxGarments);
        message_box_ok(text);
        return;
    }
    // The old count is kept because the new one is set before reading; the failure branch below
    // needs it to take the new slot back.
    const int before = set.garment_count;
    set.garment_count = count;
    bool read = false, opened = false;
    {
        wxBusyCursor wait;
        FileRefusal refusal;
        std::FILE* file = open_regular_file(choice->path, &refusal);
        opened = file != nullptr;
        if (!file && refusal.kind == FileRefusal::NotAFile) {
            // Filter indexes start at 1 in the order of the filter string, so 2 is the DXF entry;
            // other choices are read as .2d.
            message_refused_file(choice->path, refusal, choice->path);
        } else if (choice->filterIndex == 2) {
            if (!file) message_box_ok(choice->path + "文件不存在.");
            else read = import_dxf_garment(file, count, choice->path);
        } else if (file) {
            read = read_2d_garment_file(file, count, choice->path);
        }
        if (file) std::fclose(file);
        if (read) g_current_garment_number = count;
    }
    // A file that was refused leaves the garments as they were, without an empty new slot or a
    // store made for it.
    if (!read && opened) {
        if (created) free_all_cloth_sets();
        else set.garment_count = before;
    }
    // Must come before OnSelect, whose RenderNow would otherwise return without drawing.
    g_drawing_enabled = true;
    ui_services().rebuildTree();
    OnSelect();
}

void CVelmor2DView::OnSaveClothFile() {
    if (!g_cloth_sets && !g_scene_objects) {
        message_box_ok("没有可存储的对象.");
        return;
    }
    bind_tarnet_data();
    g_status_prompt = "保存2维设计文件";
    FileChooserRequest request;
    request.filter = "2D cloth files (*.2d)|*.2d||";
    request.folder = join_path(g_app_path, "2维");
    request.fileName = "*.2d";
    const auto choice = ui_services().chooseFileToSave(request);
    if (!choice || choice->filterIndex != 1 || !g_current_cloth_set) return;
    const std::string& chosen = choice->path;
    const size_t dot = chosen.rfind('.');
    const size_t slash = chosen.find_last_of('/');
    // A dot counts only after the last slash, so a folder such as a.b does not lend its dot to a
    // file without an extension. Endings other than 2d or 2D stay part of the stem.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                              (chosen.substr(dot + 1) == "2d" || chosen.substr(dot + 1) == "2D");
    // With three garments, shirt.2d becomes shirt_1.2d, shirt_2.2d and shirt_3.2d. A single
    // garment saved as plain shirt has no extension to keep, so it is numbered too and becomes
    // shirt_1.2d.
    const std::string stem = hasExtension ? chosen.substr(0, dot) : chosen;
    const int garments = std::clamp(g_current_cloth_set->garment_count, 0, kMaxGarments);
    for (int i = 1; i <= garments; ++i) {
        // One garment keeps the chosen name; several are numbered, so none overwrites another.
        const std::string path =
            garments == 1 && hasExtension ? chosen : stem + "_" + std::to_string(i) + ".2d";
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (!file) {
            message_box_ok("Error: 不能打开文件.");
            // A file that cannot be opened costs only its own garment; the loop goes on with the
            // others.
            continue;
        }
        write_2d_garment_file(file, i);
        std::fclose(file);
    }
}

void CVelmor2DView::OnNewWaistLine() {
    if (!g_cloth_sets) {
        message_box_ok(" 请先生成布料 !");
        return;
    }
    EnterCreationMode(60, "单击鼠标左键生成新顶点，右键结束绘制，Ctrl-Z撤销上一次操作");
}

void CVelmor2DView::OnGridSize() { OpenGridSizeWindow(this); }

void CVelmor2DView::OnUndo() {
    int32_t* count = undo_count();
    // Lowering the counter is the whole undo: the point's data stays in the buffer and is
    // overwritten by the next one. In seam mode an empty line is passed over without a message.
    if (count && *count > 0) --*count;
    else if (g_mouse_mode != 50) message_box_ok("对不起,不能撤销前一次操作 !");
    g_status_prompt = "撤销前一次操作";
    g_drawing_enabled = true;
    RenderNow();
}

// ---- Lines finished by the right button -----------------------------------------------------

void CVelmor2DView::FinishLine() {
    // Shared end of the finishers. The mouse mode is left as it is, so the next click can begin
    // another line of the same kind, and the preview is switched on for it.
    g_new_outline_count = 0;
    m_preview = 1;
    ui_services().rebuildTree();
    // OnRButtonUp turned drawing off, so it must be on again here or RenderNow would show nothing.
    g_drawing_enabled = true;
    RenderNow();
}

void CVelmor2DView::FinishPanel() {
    // The last point only follows the pointer and is not a placed corner: a count of 5 gives a
    // panel of 4 corners.
    if (g_new_outline_count > 0) --g_new_outline_count;
    if (!g_cloth_sets) {
        wxBusyCursor wait;
        create_cloth_set();
        if (!g_cloth_sets) {
            g_new_outline_count = 0;
            return;
        }
        g_cloth_set_count = 1;
        g_current_cloth_set = &g_cloth_sets[0];
        g_current_cloth_set->garment_count = 1;
    }
    ClothSet& set = g_cloth_sets[0];
    // The garment number is brought into 1 to kMaxGarments before it serves as an index, so 0
    // becomes garment 1 in slot 0.
    const int number = std::clamp(g_current_garment_number, 1, kMaxGarments);
    Garment& garment = set.garments[number - 1];
    set.garment_count = std::max(set.garment_count, number);
    g_current_garment = &garment;
    if (garment.panel_count == 0) std::snprintf(garment.name, sizeof garment.name, "面片群%d", number);
    if (garment.panel_count + 1 > kMaxPanels) {
        char text[64];
        std::snprintf(text, sizeof text, "不能生成大于 %d 个面片 !", kMaxPanels);
        message_box_ok(text);
        g_new_outline_count = 0;
        return;
    }
    // The outline keeps at most what a panel holds.
    const int points = std::min<int>(g_new_outline_count, kMaxOutlinePoints);
    // Fewer than three corners enclose nothing. The test stands before panel_count is raised, so a
    // rejected outline leaves no empty panel behind.
    if (points < 3) {
        g_new_outline_count = 0;
        return;
    }
    const int panelNumber = ++garment.panel_count;
    ClothPanel& panel = garment.panels[panelNumber - 1];
    g_current_panel = &panel;
    std::copy(g_new_outline.vertices, g_new_outline.vertices + points, panel.layout_outline);
    panel.outline_count = points;
    std::snprintf(panel.name, sizeof panel.name, "面片%d", panelNumber);
    panel.shape = 'p';
    panel.grid_size = g_grid_size;
    // Marks the panel as having only an outline so far; its grid is still to be made from that
    // outline and the grid size stored above.
    panel.rebuild = 1;
    FinishLine();
}

void CVelmor2DView::FinishWall() {
    // The last point follows the pointer: a wall needs two placed points besides it.
    const int points = std::clamp<int>(g_new_outline_count, 0, kMaxAreaVertices) - 1;
    if (points >= 2) {
        CWall wall;
        for (int i = 0; i < points; ++i) wall.appendPoint(g_new_outline.vertices[i]);
        wall.setThickness(10.0f);
        wall.setHeight(260.0f);
        g_walls.addWall(wall);
    }
    FinishLine();
}

void CVelmor2DView::FinishArea(CAreaSet& set) {
    const int points = std::clamp<int>(g_new_outline_count, 0, kMaxAreaVertices) - 1;
    if (points >= 2) {
        // Areas are stored with y negated.
        AreaPolygon area = g_new_outline;
        area.count = points;
        // Works on the copy, so the drawn outline itself is unchanged. A point drawn at (30, 40)
        // is stored as (30, -40); code that compares area vertices with 2D coordinates has to turn
        // the sign back.
        for (int i = 0; i < points; ++i) area.vertices[i].y = -area.vertices[i].y;
        area.name[0] = '\0';
        set.addArea(area);
    }
    FinishLine();
}

void CVelmor2DView::FinishSeamLine() {
    Garment* garment = pattern_garment(g_current_garment_number);
    if (g_seam_draw_step != 2) {
        if (g_new_seam.line1.point_count > 0) --g_new_seam.line1.point_count;
        g_seam_draw_step = 2;
        g_status_prompt = "绘制缝合线：单击鼠标左键生成新顶点，鼠标右键结束画线，Ctrl-Z撤销上一步操作.";
        FinishLine();
        return;
    }
    if (g_new_seam.line2.point_count > 0) --g_new_seam.line2.point_count;
    // A full seam table takes no more seams: the pair is dropped.
    if (garment && garment->seams && garment->seam_count < kMaxSeams) {
        g_current_garment = garment;
        g_new_seam.tag = 0;
        g_new_seam.active = 1;
        // The pair is copied into the table before the counters below are zeroed; the other way
        // round would store two empty lines.
        garment->seams[garment->seam_count++] = g_new_seam;
    }
    g_new_seam.line1.point_count = g_new_seam.line2.point_count = 0;
    g_seam_draw_step = 1;
    FinishLine();
}

void CVelmor2DView::FinishAttachment() {
    Garment* garment = pattern_garment(g_current_garment_number);
    if (g_new_attachment.line.point_count > 0) --g_new_attachment.line.point_count;
    // A full attachment table takes no more lines: the line is dropped.
    if (garment && garment->attachments && garment->attachment_count < kMaxAttachments) {
        g_current_garment = garment;
        g_new_attachment.active = 1;
        // A half turn, 0 to 180 degrees, is what AskWaistBelt is given to start from. The line is
        // stored only after that call, so the table receives the values as they stand then.
        g_new_attachment.start_angle = 0.0;
        g_new_attachment.end_angle = 180.0;
        if (g_view_host)
            g_view_host->AskWaistBelt(this, g_new_attachment.start_angle, g_new_attachment.end_angle,
                                      g_new_attachment.height);
        garment->attachments[garment->attachment_count++] = g_new_attachment;
    }
    g_new_attachment.line.point_count = 0;
    FinishLine();
}

void CVelmor2DView::EditPickedAttachment() {
    Garment* garment = pattern_garment(g_current_garment_number);
    const int k = g_pattern_pick[kPickAttachment];
    // This runs after the frame that made the pick, by which time the garment or its table may
    // have changed, so the index is checked again. It counts from 0, unlike the panel pick.
    if (!garment || !garment->attachments || k < 0 || k >= std::min(garment->attachment_count, kMaxAttachments))
        return;
    Attachment& attachment = garment->attachments[k];
    if (g_view_host) g_view_host->AskWaistBelt(this, attachment.start_angle, attachment.end_angle, attachment.height);
}

void CVelmor2DView::OnRButtonUp(wxMouseEvent& event) {
    event.Skip();
    m_rightDown = false;
    if (!IsCreationMode(g_mouse_mode)) return;
    // Keeps paints from reading tables that a finisher is in the middle of changing. FinishLine
    // turns drawing on for its own frame; the line after the switch covers the finishers that
    // return early.
    g_drawing_enabled = false;
    switch (g_mouse_mode) {
        case 40: FinishPanel(); break;
        case 50: FinishSeamLine(); break;
        case 60: FinishAttachment(); break;
        case 45: FinishWall(); break;
        case 46: FinishArea(g_roaming_areas); break;
        case 47: FinishArea(g_jump_areas); break;
    }
    g_drawing_enabled = true;
}

// ---- Editing commands -----------------------------------------------------------------------

void CVelmor2DView::OnCopyPanel() {
    g_status_prompt = " 复制被选面片";
    // Panel picks count from 1, so this turns away the empty value -1 as well as 0.
    if (!g_current_cloth_set || g_pattern_pick[0] < 1) return;
    Garment* garment = nullptr;
    const int number = g_current_garment_number;
    if (g_current_cloth_set->garments && number >= 1 && number <= std::min(g_current_cloth_set->garment_count, kMaxGarments))
        garment = &g_current_cloth_set->garments[number - 1];
    if (!garment || !garment->panels || g_pattern_pick[0] > garment->panel_count) return;
    g_current_garment = garment;
    if (garment->panel_count + 1 > kMaxPanels) {
        char text[64];
        std::snprintf(text, sizeof text, "打开面片数量%d过多!", kMaxPanels);
        message_box_ok(text);
        return;
    }
    const int copyNumber = ++garment->panel_count;
    // The slot's former contents are released before the assignment below overwrites the pointers
    // to them.
    free_panel(copyNumber);
    ClothPanel& copy = garment->panels[copyNumber - 1];
    // A member-wise copy, which for a moment leaves both panels pointing to the same grid arrays.
    // The pointers are set to null below without freeing, because the arrays belong to the source
    // panel.
    copy = garment->panels[g_pattern_pick[0] - 1];
    // The copy owns no grid: the rebuild makes its own from the outline.
    copy.rows = copy.columns = 0;
    copy.node_states = copy.node_index = nullptr;
    for (Point5*** rows : {&copy.initial_positions, &copy.previous_positions, &copy.positions,
                           &copy.previous_velocities, &copy.velocities, &copy.initial_normals, &copy.normals,
                           &copy.normal_derivatives, &copy.internal_forces, &copy.external_forces,
                           &copy.cloth_collision_forces, &copy.object_collision_forces})
        *rows = nullptr;
    copy.triangles = nullptr;
    copy.triangle_count = copy.particle_count = 0;
    copy.outline_count = std::clamp(copy.outline_count, 0, kMaxOutlinePoints);
    for (int i = 0; i < copy.outline_count; ++i) {
        // The small shift keeps the copy from lying exactly over its source: a corner at (10, 20)
        // goes to (13, 17).
        copy.layout_outline[i].x += 3;
        copy.layout_outline[i].y -= 3;
    }
    std::snprintf(copy.name, sizeof copy.name, "G%d_P%d", number, copyNumber);
    copy.rebuild = 1;
    g_current_panel = &copy;
    // The copy becomes the picked panel, so repeating the command copies the copy and each one
    // lands a further step away.
    g_pattern_pick[0] = copyNumber;
    ui_services().rebuildTree();
    RenderNow();
}

void CVelmor2DView::OnInsertVertex() {
    g_show_areas = 1;
    g_walls.insertVertexAfterSelected();
    g_roaming_areas.insertVertexBeforeSelected();
    g_jump_areas.insertVertexBeforeSelected();
    const int* pick = g_pattern_pick;
    // Just one of the three kinds gets a point, tried in the order outline, seam, attachment. The
    // panel number already starts at 1, while the seam and attachment indexes have 1 added. Panel
    // 2 with vertex 4 picked calls insert_outline_point(2, 5).
    if (pick[0] != -1 && pick[2] == -1 && pick[1] != -1) insert_outline_point(pick[0], pick[1] + 1);
    else if (pick[2] != -1 && pick[5] != -1) insert_seam_point(pick[2] + 1, pick[4], pick[5] + 1);
    else if (pick[6] != -1 && pick[8] != -1) insert_attachment_point(pick[6] + 1, pick[8] + 1);
    g_status_prompt = "在被选的顶点附近插入新顶点";
    RenderNow();
}

void CVelmor2DView::OnShowVertices() {
    g_show_vertices_2d = !g_show_vertices_2d;
    g_status_prompt = g_show_vertices_2d ? "显示所有顶点" : "隐藏所有顶点";
    RenderNow();
}

void CVelmor2DView::OnShowScene() {
    g_show_scene_in_2d = !g_show_scene_in_2d;
    g_status_prompt = "显示场景";
    RenderNow();
}

void CVelmor2DView::BindCommands() {
    // Wraps a handler without parameters as a menu handler. The event is not skipped, so a command
    // bound this way ends in this view.
    auto bind = [this](int id, auto handler) {
        Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, wx_id(id));
    };
    // The state is worked out anew at each update event from the function passed in, so menu marks
    // follow the mode variables without being told of a change.
    auto check = [this](int id, auto checked) {
        Bind(wxEVT_UPDATE_UI, [checked](wxUpdateUIEvent& event) {
            event.Enable(true);
            event.Check(checked());
        }, wx_id(id));
    };
    bind(kCmdSelect2D, &CVelmor2DView::OnSelect);
    bind(kCmdNewPanel, &CVelmor2DView::OnNewPanel);
    bind(kCmdNewSeamLines, &CVelmor2DView::OnNewSeamLines);
    bind(kCmdNewWaistLine, &CVelmor2DView::OnNewWaistLine);
    bind(kCmdNewWallLine, &CVelmor2DView::OnNewWallLine);
    bind(kCmdNewRoamingArea, &CVelmor2DView::OnNewRoamingArea);
    bind(kCmdNewJumpArea, &CVelmor2DView::OnNewJumpArea);
    bind(kCmdProperty, &CVelmor2DView::OnProperty);
    bind(kCmdGridSize, &CVelmor2DView::OnGridSize);
    bind(kCmdUndo2D, &CVelmor2DView::OnUndo);
    bind(kCmdFlipLeftRight, &CVelmor2DView::OnFlipLeftRight);
    bind(kCmdFlipUpDown, &CVelmor2DView::OnFlipUpDown);
    bind(kCmdOpen2DClothFile, &CVelmor2DView::OnOpenClothFile);
    bind(kCmdSave2DClothFile, &CVelmor2DView::OnSaveClothFile);
    bind(kCmdCopyPanel, &CVelmor2DView::OnCopyPanel);
    bind(kCmdInsertVertex, &CVelmor2DView::OnInsertVertex);
    bind(kCmdShowVertices2D, &CVelmor2DView::OnShowVertices);
    bind(kCmdSnapToGrid, &CVelmor2DView::OnSnapToGrid);
    bind(kCmdShowScene2D, &CVelmor2DView::OnShowScene);
    // The document's view and transform commands: this view takes its mode and passes the
    // command on, so the document still does its part (the 2D tool windows).
    auto forwarded = [this](int id, auto setter) {
        Bind(wxEVT_MENU, [this, setter](wxCommandEvent& event) {
            (this->*setter)();
            event.Skip();
        }, wx_id(id));
    };
    forwarded(kCmdViewMove, &CVelmor2DView::SetViewMoveMode);
    forwarded(kCmdViewZoom, &CVelmor2DView::SetViewZoomMode);
    forwarded(kCmdMoveSelected, &CVelmor2DView::SetMoveMode);
    forwarded(kCmdRotateSelected, &CVelmor2DView::SetRotateMode);
    forwarded(kCmdScaleSelected, &CVelmor2DView::SetScaleMode);
    bind(kCmdSaveViewAsJpg, &CVelmor2DView::OnSaveViewAsJpg);
    bind(kCmdFilePrint, &CVelmor2DView::OnFilePrint);
    bind(kCmdFilePrintPreview, &CVelmor2DView::OnFilePrintPreview);
    // Ahead of the document, which carries these out for the 3D views only.
    for (int id : {kCmdSaveViewAsJpg, kCmdFilePrint, kCmdFilePrintPreview})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, wx_id(id));
    bind(kCmdWallSize, &CVelmor2DView::OnWallSize);

    check(kCmdSelect2D, [] { return g_mouse_mode == 2; });
    check(kCmdNewPanel, [] { return g_mouse_mode == 40; });
    check(kCmdNewSeamLines, [] { return g_mouse_mode == 50; });
    check(kCmdNewWaistLine, [] { return g_mouse_mode == 60; });
    check(kCmdNewWallLine, [] { return g_mouse_mode == 45; });
    check(kCmdNewRoamingArea, [] { return g_mouse_mode == 46; });
    check(kCmdNewJumpArea, [] { return g_mouse_mode == 47; });
    check(kCmdShowVertices2D, [] { return g_show_vertices_2d != 0; });
    check(kCmdSnapToGrid, [] { return g_snap_to_grid != 0; });
    check(kCmdShowScene2D, [] { return g_show_scene_in_2d != 0; });
    check(kCmdViewMove, [this] { return m_panFlag != 0; });
    check(kCmdViewZoom, [this] { return m_zoomFlag != 0; });
    check(kCmdMoveSelected, [this] { return m_moveFlag != 0; });
    check(kCmdRotateSelected, [this] { return m_rotateFlag != 0; });
    check(kCmdScaleSelected, [this] { return m_scaleFlag != 0; });
    // The status text travels as an update event too: code here only assigns g_status_prompt, and
    // the next update shows it. The prompts are UTF-8, hence the explicit conversion.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) {
        event.Enable(true);
        event.SetText(wxString::FromUTF8(g_status_prompt));
    }, CVelmor3DView::kStatusPromptIndicator);
}

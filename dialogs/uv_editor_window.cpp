/*
 * Lays the triangles of a cloth panel or scene object over the square of its texture and lets the
 * user pick and drag their corners. The base window owns the view, input, OpenGL context and
 * frame; the derived ones find the item, draw it, name its points and change its coordinates.
 * LookUpItem must succeed before m_record is used, and Draw and ApplyMouseTransform see to that.
 * Button-up only sets m_released; the pick itself runs inside the next Draw. A drag goes through
 * ApplyMouseTransform, which also renders the active 3D view.
 */
#include "dialogs/uv_editor_window.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "widgets/menu_commands.h"
#include "dialogs/move_2d_dialog.h"
#include "dialogs/rotate_2d_dialog.h"
#include "dialogs/scale_2d_dialog.h"
#include "scene/cloth_store.h"
#include "garment/panel_operations.h"
#include "render/anim_edit_ruler.h"
#include "render/gl_text.h"
#include "render/object_drawing.h"
#include "render/pattern_drawing.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "render/scene_overlays.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/grid_snap.h"
#include "scene/lights_winds.h"
#include "scene/material_edits.h"
#include "scene/view_settings.h"
#include "views/edit_window_keys.h"
#include "views/velmor_3d_view.h"
#include "widgets/ui_host.h"

namespace {

// The headings of the right-button menu; they carry no handlers.
constexpr int kCmdViewHeading = 32993;
constexpr int kCmdSelectionHeading = 32994;

// Compares addresses and never reads the image, so it can be asked about a pointer whose image may
// be gone.
bool texture_is_live(const TextureImage* image) {
    if (!image || !g_texture_manager) return false;
    const auto& entries = g_texture_manager->entries;
    return std::find(entries.begin(), entries.end(), image) != entries.end();
}

// The square, the picked points and the pick targets all go through this one mapping, which keeps
// them aligned.
void square_vertex(double u, double v, double depth) {
    const Point2 p = uv_to_square(u, v);
    glVertex3d(p.x, p.y, depth);
}

// The textured square of the unit's corners: (0, 0), (1, 0), (1, 1), (0, 1).
template <typename Corner>
void draw_square(Corner&& corner) {
    static const double kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_POLYGON);
    for (const auto& c : kCorners) {
        // The texture coordinate has to be set before its vertex, as glVertex takes the one
        // current at that moment.
        corner(static_cast<float>(c[0]), static_cast<float>(c[1]));
        square_vertex(c[0], c[1], 0);
    }
    glEnd();
}

// Point size + 5 for the picked points, put back afterwards.
class BigPoints {
public:
    // The object must be made before glBegin and live past glEnd, since neither call here is
    // allowed in between. A size of 1 is drawn as 6.
    BigPoints() {
        glGetFloatv(GL_POINT_SIZE, &m_size);
        glPointSize(m_size + 5.0f);
    }
    ~BigPoints() { glPointSize(m_size); }

private:
    float m_size = 1;
};

}  // namespace

// ---- the shared window -------------------------------------------------------------------------

CUvEditWnd::CUvEditWnd(wxWindow* parent, int pickMode)
    : CEditCanvas2D(parent, wxCLIP_SIBLINGS | wxCLIP_CHILDREN), m_pickMode(pickMode) {
    Bind(wxEVT_PAINT, &CUvEditWnd::OnPaint, this);
    Bind(wxEVT_SIZE, &CUvEditWnd::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CUvEditWnd::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CUvEditWnd::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &CUvEditWnd::OnRightDown, this);
    Bind(wxEVT_RIGHT_UP, &CUvEditWnd::OnRightUp, this);
    Bind(wxEVT_MOTION, &CUvEditWnd::OnMouseMove, this);
    Bind(wxEVT_KEY_DOWN, &CUvEditWnd::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CUvEditWnd::OnKeyUp, this);
    // After each command: an item that command deleted is dropped before anything else can reach it.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        LookUpItem();
    });
    auto bind = [this](int id, void (CUvEditWnd::*handler)()) {
        Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, wx_id(id));
    };
    // These bindings serve the right-button menu, which pops up on this window; the frame's menu
    // bar has bindings of its own.
    bind(kCmdSelect2D, &CUvEditWnd::OnSelect);
    bind(kCmdViewMove, &CUvEditWnd::OnViewMove);
    bind(kCmdViewZoom, &CUvEditWnd::OnViewZoom);
    bind(kCmdMoveSelected, &CUvEditWnd::OnMoveSelected);
    bind(kCmdScaleSelected, &CUvEditWnd::OnScaleSelected);
    bind(kCmdRotateSelected, &CUvEditWnd::OnRotateSelected);
    bind(kCmdDeselect, &CUvEditWnd::OnDeselect);
    bind(kCmdGridSize, &CUvEditWnd::OnGridSize);
    bind(kCmdSnapToGrid, &CUvEditWnd::OnSnapToGrid);
    ResetView();
}

CUvEditWnd::~CUvEditWnd() {
    // The texture names live in this context only.
    if (!m_textures.empty() && m_context && m_context->SetCurrent(*this))
        for (const UploadedTexture& t : m_textures) glDeleteTextures(1, &t.name);
}

void CUvEditWnd::ResetView() {
    m_leftDown = m_rightDown = m_released = false;
    m_press = m_current = m_previous = m_release = wxPoint();
    m_dx = m_dy = 0;
    m_angle = 0;
    m_scale[0] = m_scale[1] = m_scale[2] = 1;
    m_view = initial_uv_view();
    reset_2d_selection();
    ResetEditState();
}

bool CUvEditWnd::HasItem() { return LookUpItem(); }

// Reached from ForgetItem after the record has been cleared, so a redraw on the way already finds
// no item.
void CUvEditWnd::ItemVanished() {
    FreeSelection();
    // Hidden after the event under way, never from inside a paint.
    if (wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this)))
        top->CallAfter([top] { top->Hide(); });
}

void CUvEditWnd::Redraw() {
    // Drawing is switched off while OnRightUp rebuilds the scene tree, and a paint arriving then
    // is dropped here.
    if (!g_drawing_enabled || !MakeCurrent()) return;
    // This setup needs a current context, so it waits for the first successful redraw instead of
    // running in the constructor.
    if (!m_contextReady) {
        m_contextReady = true;
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_DEPTH_TEST);
        // The font's lists of this context; the 3D views keep theirs.
        const unsigned shared = g_bitmap_font_base;
        build_bitmap_font();
        m_fontBase = g_bitmap_font_base;
        g_bitmap_font_base = shared;
        // The viewport counts device pixels: a client area of 400 by 300 at a scale of 1.5 gives
        // 600 by 450.
        const wxSize size = GetClientSize() * GetContentScaleFactor();
        glViewport(0, 0, size.x, size.y);
    }
    apply_scene_lights();
    const unsigned shared = g_bitmap_font_base;
    // The font base is one global for all windows, so this context's lists are put in place for
    // the length of Draw and the shared value is restored after it.
    g_bitmap_font_base = m_fontBase;
    Draw();
    g_bitmap_font_base = shared;
    SwapBuffers();
}

// Returns this context's texture name for an image, uploading it on first use. The cache entry
// records the pixel pointer and size, so an image loaded again under the same address is noticed
// and uploaded afresh. This context must be current. 0 means there is nothing to bind, and the
// callers then draw a plain square.
unsigned CUvEditWnd::TextureName(TextureImage* image) {
    // Names of images the manager has dropped or loaded again are freed first.
    for (size_t i = m_textures.size(); i-- > 0;) {
        const UploadedTexture& t = m_textures[i];
        // The liveness test stands first because the comparisons after it read through t.image,
        // which may point to an image already gone. Walking from the back lets erase run without
        // shifting entries still to be visited.
        if (texture_is_live(t.image) && t.image->pixels == t.pixels && t.image->width == t.width &&
            t.image->height == t.height)
            continue;
        glDeleteTextures(1, &t.name);
        m_textures.erase(m_textures.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!texture_is_live(image) || !image->pixels || image->width <= 0 || image->height <= 0) return 0;
    for (const UploadedTexture& t : m_textures)
        if (t.image == image) return t.name;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows are packed without padding: 3 RGB pixels take 9 bytes, which an alignment of 4 would
    // read as 12 and so skew the picture. The old setting is put back below for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (image->isCompressed()) {
        // Level 0 of the chain: the nearest filter reads no other.
        if (g_gl_compressed_tex_image2d_arb) {
            // Compressed data comes in blocks of 4 by 4 texels, rounded up on each side. A DXT1
            // image of 10 by 6 has 3 * 2 blocks of 8 bytes, 48 in all.
            const int block = image->format == kTextureFormatDxt1 ? 8 : 16;
            const int size = ((image->width + 3) / 4) * ((image->height + 3) / 4) * block;
            g_gl_compressed_tex_image2d_arb(GL_TEXTURE_2D, 0, image->format, image->width, image->height, 0, size,
                                            image->pixels);
        }
    } else {
        const bool rgba = image->format == kTextureFormatRgba;
        glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA : GL_RGB, image->width, image->height, 0,
                     rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, image->pixels);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    m_textures.push_back({image, image->pixels, image->width, image->height, name});
    return name;
}

// Finds the points under the dragged rectangle with OpenGL's selection mode, in which drawing
// yields hit records and no pixels. It overwrites both matrices, so Draw sets them up again
// afterwards.
void CUvEditWnd::RunPickPass(int width, int height) {
    static GLuint buffer[kSelectBufferSize];
    GLint viewport[4] = {0, 0, width, height};
    glSelectBuffer(kSelectBufferSize, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double cx = (m_press.x + m_release.x) / 2.0;
    // Mouse y grows downwards and OpenGL's upwards: at height 600, a drag from y 100 to 200 has
    // its centre at 450.
    const double cy = height - (m_press.y + m_release.y) / 2.0;
    // The 2 extra pixels give a plain click, whose width and height are 0, a small area to hit.
    // The pick matrix has to precede glOrtho, which then uses the same bounds as the visible
    // frame.
    gluPickMatrix(cx, cy, std::abs(m_release.x - m_press.x) + 2, std::abs(m_release.y - m_press.y) + 2, viewport);
    glOrtho(m_view.left, m_view.right, m_view.bottom, m_view.top, m_view.nearPlane, m_view.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const bool named = g_pick_state == 0 && g_mouse_mode == m_pickMode;
    if (named) PushPointNames();
    glFlush();
    // Leaving selection mode returns the number of hit records, or a negative number when the
    // buffer overflowed; in that case the pick is dropped and SelectPoints is not called.
    const int hits = glRenderMode(GL_RENDER);
    if (named && hits > 0) SelectPoints(hits, buffer, kSelectBufferSize);
}

void CUvEditWnd::Draw() {
    if (!g_drawing_enabled) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = std::max(viewport[2], 1), height = std::max(viewport[3], 1);
    ClearFrame();
    const bool item = LookUpItem();
    // In pick mode a held button draws the red rectangle and a finished drag runs the pick. Both
    // come before the main drawing, so new picks show in this same frame.
    if (g_last_key == -1 && g_mouse_mode == m_pickMode) {
        if (m_leftDown) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(m_view.left, m_view.right, m_view.bottom, m_view.top, m_view.nearPlane, m_view.farPlane);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            const Point2 a = window_to_world_2d(m_view, width, height, m_press.x, m_press.y);
            const Point2 b = window_to_world_2d(m_view, width, height, m_current.x, m_current.y);
            // The query returns the thinnest and the thickest line; the rectangle uses the
            // thinnest.
            GLfloat range[2] = {1, 1};
            glGetFloatv(GL_LINE_WIDTH_RANGE, range);
            glLineWidth(range[0]);
            glColor3f(1, 0, 0);
            glBegin(GL_LINE_LOOP);
            glVertex3d(a.x, a.y, kUvPointDepth);
            glVertex3d(b.x, a.y, kUvPointDepth);
            glVertex3d(b.x, b.y, kUvPointDepth);
            glVertex3d(a.x, b.y, kUvPointDepth);
            glEnd();
        }
        if (m_released) {
            if (item) RunPickPass(width, height);
            // Cleared with or without an item, so each release is used at most once.
            m_released = false;
        }
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(m_view.left, m_view.right, m_view.bottom, m_view.top, m_view.nearPlane, m_view.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the filled square slightly back in depth, so that the outline drawn at the same depth
    // is not hidden by it.
    glPolygonOffset(1.0f, 1.0f);
    if (item && g_show_texture_2d) DrawTextureSquare();
    if (g_show_grid_2d) draw_grid_2d(static_cast<int>(m_view.left), static_cast<int>(m_view.bottom));
    if (item) {
        DrawEdges();
        DrawSelection();
    } else {
        // With an empty list this still draws the red outline of the square.
        DrawEdgeLines({});
    }
    if (g_show_axes) draw_axes();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glFlush();
}

void CUvEditWnd::DrawEdgeLines(const std::vector<Point2>& triangles) {
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 0, 0);
    glBegin(GL_LINE_LOOP);
    square_vertex(0, 0, 0);
    square_vertex(1, 0, 0);
    square_vertex(1, 1, 0);
    square_vertex(0, 1, 0);
    glEnd();
    glColor3f(0, 1, 0);
    // The points are already positions on the square, three to a triangle, so they are not mapped
    // again. Leftover points are ignored: 7 points give two triangles.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        glBegin(GL_LINE_LOOP);
        for (size_t k = i; k < i + 3; ++k) glVertex3d(triangles[k].x, triangles[k].y, kUvPointDepth);
        glEnd();
    }
}

// Applies m_dx and m_dy, the step since the last mouse event or one key step, so a long drag adds
// up from small changes. Moving wins over scaling and scaling over turning. The view pans or zooms
// only when none of the three is on, and that works without an item too.
void CUvEditWnd::ApplyMouseTransform() {
    if (LookUpItem()) {
        if (m_moveFlag) {
            // An axis that is switched off contributes 0, so the points slide along the other one.
            MoveSelected(g_move_x_on ? m_dx : 0, g_move_y_on ? m_dy : 0);
        } else if (m_scaleFlag) {
            const UvScaleFactors f = uv_scale_factors(m_dx, m_dy, g_scale_x_on != 0, g_scale_y_on != 0);
            m_scale[0] = f.x;
            m_scale[1] = f.y;
            ScaleSelected(f.x, f.y);
        } else if (m_rotateFlag) {
            m_angle = uv_rotation_angle(m_dx);
            RotateSelected(m_angle);
        }
    }
    if (!m_moveFlag && !m_scaleFlag && !m_rotateFlag) {
        if (m_panFlag) pan_uv_view(m_view, m_dx, m_dy);
        else if (m_zoomFlag) zoom_uv_view(m_view, m_dx, m_dy);
    }
    Redraw();
    render_active_3d_view();
}

// ---- commands -----------------------------------------------------------------------------------

void CUvEditWnd::OnSelect() {
    FreeSelection();
    // Releases in other modes leave this flag set; without the reset, entering pick mode would at
    // once run a pick over an old rectangle.
    m_released = false;
    EnterSelectMode(m_pickMode);
    Refresh(false);
}

void CUvEditWnd::OnViewMove() { EnterViewMoveMode(); }

void CUvEditWnd::OnViewZoom() { EnterViewZoomMode(); }

void CUvEditWnd::OnMoveSelected() {
    EnterMoveMode();
    // Made on first use as a child of this window, then reused; HideToolWindows puts it away once
    // a drag begins.
    if (!m_moveWindow) m_moveWindow = new CMove2DDialog(this);
    m_moveWindow->Show();
}

void CUvEditWnd::OnScaleSelected() {
    EnterScaleMode();
    if (!m_scaleWindow) m_scaleWindow = new CScale2DDialog(this);
    m_scaleWindow->Show();
}

void CUvEditWnd::OnRotateSelected() {
    EnterRotateMode();
    if (!m_rotateWindow) m_rotateWindow = new CRotate2DDialog(this);
    m_rotateWindow->Show();
}

void CUvEditWnd::OnDeselect() {
    FreeSelection();
    Refresh(false);
}

void CUvEditWnd::OnGridSize() { OpenGridSizeWindow(this); }

// The caller owns the menu and must delete it, as OnRightDown does.
wxMenu* CUvEditWnd::BuildContextMenu() const {
    auto* menu = new wxMenu;
    auto item = [menu](int id, const char* label) { menu->Append(wx_id(id), wxString::FromUTF8(label)); };
    item(kCmdViewHeading, "视 景 操 作");
    item(kCmdSelectionHeading, "被 选 对 象 操 作");
    menu->Enable(wx_id(kCmdViewHeading), false);
    menu->Enable(wx_id(kCmdSelectionHeading), false);
    item(kCmdViewMove, "移动视景");
    item(kCmdViewZoom, "缩放视景");
    item(kCmdSelect2D, "选择对象");
    item(kCmdMoveSelected, "移动对象");
    item(kCmdScaleSelected, "缩放对象");
    item(kCmdRotateSelected, "旋转对象");
    item(kCmdDeselect, "取消选择");
    return menu;
}

// ---- mouse and keys -------------------------------------------------------------------------------

void CUvEditWnd::HideToolWindows() {
    if (m_rotateWindow) m_rotateWindow->Hide();
    if (m_scaleWindow) m_scaleWindow->Hide();
    if (m_moveWindow) m_moveWindow->Hide();
}

void CUvEditWnd::OnPaint(wxPaintEvent&) {
    // The paint DC is needed although OpenGL does the drawing: it marks the area as painted,
    // without which Windows would keep sending paint events.
    wxPaintDC dc(this);
    Redraw();
}

void CUvEditWnd::OnSize(wxSizeEvent& event) {
    wxSize size;
    if (!NoteResize(event, size)) return;
    resize_uv_view(m_view, size.x, size.y);
    FitViewport(size);
    Redraw();
}

void CUvEditWnd::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    SetFocus();
    // Setting m_previous here makes the first motion count from the press and not from wherever
    // the mouse was last seen.
    m_press = m_current = m_previous = event.GetPosition();
    m_leftDown = true;
    m_rightDown = false;
    // With the mouse captured, a release outside the window still arrives and ends the drag.
    if (!HasCapture()) CaptureMouse();
    Redraw();
}

void CUvEditWnd::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    if (HasCapture()) ReleaseMouse();
    m_leftDown = m_rightDown = false;
    m_release = m_current = event.GetPosition();
    // Must be set before Redraw, which carries out the pick.
    m_released = true;
    Redraw();
}

void CUvEditWnd::OnRightDown(wxMouseEvent& event) {
    m_current = event.GetPosition();
    wxMenu* menu = BuildContextMenu();
    PopupMenu(menu, event.GetPosition());
    // PopupMenu returns once the menu has closed, so the menu is no longer in use here.
    delete menu;
    m_rightDown = true;
    m_leftDown = false;
    Redraw();
}

void CUvEditWnd::OnRightUp(wxMouseEvent& event) {
    event.Skip();
    // Keeps this window from drawing while the tree is rebuilt; the Refresh below brings the
    // picture up to date.
    g_drawing_enabled = false;
    m_release = event.GetPosition();
    m_leftDown = m_rightDown = false;
    if (g_view_host) g_view_host->RebuildSceneTree();
    g_drawing_enabled = true;
    Refresh(false);
}

void CUvEditWnd::OnMouseMove(wxMouseEvent& event) {
    m_current = event.GetPosition();
    m_angle = 0;
    m_scale[0] = m_scale[1] = m_scale[2] = 1;
    m_dx = static_cast<float>(m_current.x - m_previous.x);
    // Reversed against x so that upwards is positive: from y 120 to y 100 gives +20.
    m_dy = static_cast<float>(m_previous.y - m_current.y);
    m_previous = m_current;
    // Picks and scalings take raw pixels; the other drags follow the transform speed.
    if (g_mouse_mode != m_pickMode && !m_scaleFlag) {
        m_dx = static_cast<float>(m_dx * g_transform_speed);
        m_dy = static_cast<float>(m_dy * g_transform_speed);
    }
    if (m_leftDown) {
        // The tool windows are hidden on each step of a drag, so they do not cover the points
        // being worked on.
        HideToolWindows();
        ApplyMouseTransform();
    }
    Redraw();
}

void CUvEditWnd::OnKeyDown(wxKeyEvent& event) {
    if (!note_edit_key_down(event)) return;
    m_angle = 0;
    m_scale[0] = m_scale[1] = m_scale[2] = 1;
    float dx = 0, dy = 0;
    if (!edit_key_step(event.GetKeyCode(), dx, dy)) {
        event.Skip();
        return;
    }
    // A step key with no operation chosen moves the picked points; without this,
    // ApplyMouseTransform would turn the step into a pan or zoom, or into nothing.
    if (!m_moveFlag && !m_rotateFlag && !m_scaleFlag) m_moveFlag = 1;
    m_dx = dx;
    m_dy = dy;
    ApplyMouseTransform();
}

void CUvEditWnd::OnKeyUp(wxKeyEvent& event) { note_edit_key_up(event); }

// ---- the panel editor -----------------------------------------------------------------------------

CPanelUVEditWnd::CPanelUVEditWnd(wxWindow* parent) : CUvEditWnd(parent, kPanelUvPickMode) {}

void CPanelUVEditWnd::SetItem(const PanelUvItem& item) {
    // Done first, because the picks name nodes of the panel being replaced.
    FreeSelection();
    m_item = item;
    m_record = panel_of_uv_item(item);
    // Kept so that LookUpItem can tell when the panel's grid has been made again.
    m_positions = m_record ? m_record->positions : nullptr;
    if (!m_record) m_item = PanelUvItem{};
    Refresh(false);
}

void CPanelUVEditWnd::ForgetItem() {
    const bool had = m_record != nullptr;
    m_item = PanelUvItem{};
    m_record = nullptr;
    m_positions = nullptr;
    // `had` limits the hiding of the window to the moment an item is really lost.
    if (had) ItemVanished();
}

bool CPanelUVEditWnd::LookUpItem() {
    if (!m_record) return false;
    // The panel is looked up again from its indices every time. The remembered pointer is only
    // compared, and it is read through only when both agree.
    ClothPanel* now = panel_of_uv_item(m_item);
    // Another record in the slot, or the panel freed: its grid is gone.
    if (now != m_record || !now->positions || !now->node_states) {
        ForgetItem();
        return false;
    }
    if (now->positions != m_positions) {
        // The grid was made again: the picked nodes named the old one.
        FreeSelection();
        m_positions = now->positions;
    }
    return true;
}

uint32_t CPanelUVEditWnd::ItemName() const {
    // Packs set, garment and panel into one number, as in a mixed-radix count: with limits of,
    // say, 10 garments and 100 panels, set 1, garment 2, panel 3 gives (1 * 10 + 2) * 100 + 3 =
    // 1203. It is unique as long as garment and panel stay below their limits.
    return static_cast<uint32_t>((m_item.cloth_set * kMaxGarments + m_item.garment) * kMaxPanels + m_item.panel);
}

void CPanelUVEditWnd::DrawTextureSquare() {
    ClothPanel& p = *m_record;
    glColor3f(1, 1, 1);
    // A name of 0, from textures being off, no texture or a failed check, leaves the square plain
    // white.
    const unsigned name = g_show_textures && p.texture ? TextureName(p.texture) : 0;
    if (name) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    draw_square([](float s, float t) { glTexCoord2f(s, t); });
    glDisable(GL_TEXTURE_2D);
}

void CPanelUVEditWnd::DrawEdges() {
    const ClothPanel& p = *m_record;
    std::vector<Point2> corners;
    // A negative count would become a huge size once converted, so it is raised to 0; 200
    // triangles reserve 600 points.
    corners.reserve(static_cast<size_t>(std::max(p.triangle_count, 0)) * 3);
    Point2 c[3];
    for (int32_t t = 0; t < p.triangle_count; ++t)
        if (panel_triangle_corners(p, t, c)) corners.insert(corners.end(), c, c + 3);
    DrawEdgeLines(corners);
}

void CPanelUVEditWnd::DrawSelection() {
    const ClothPanel& p = *m_record;
    BigPoints big;
    glColor3f(1, 0, 0);
    glBegin(GL_POINTS);
    for (const GridNode& n : m_selection.nodes)
        if (panel_node_in_bounds(p, n.row, n.column))
            square_vertex(p.positions[n.row][n.column].u, p.positions[n.row][n.column].v, kUvPointDepth);
    glEnd();
}

void CPanelUVEditWnd::PushPointNames() {
    const ClothPanel& p = *m_record;
    for (const GridNode& n : panel_uv_points(p)) {
        // Four names identify a point: pick mode, item, row and column. Names cannot be pushed
        // between glBegin and glEnd, so each point gets a pair of its own, and the four pops keep
        // the name stack from growing.
        glPushName(kPanelUvPickMode);
        glPushName(ItemName());
        glPushName(static_cast<GLuint>(n.row));
        glPushName(static_cast<GLuint>(n.column));
        glBegin(GL_POINTS);
        square_vertex(p.positions[n.row][n.column].u, p.positions[n.row][n.column].v, kUvPointDepth);
        glEnd();
        for (int k = 0; k < 4; ++k) glPopName();
    }
}

void CPanelUVEditWnd::SelectPoints(int hits, const uint32_t* buffer, int size) {
    // ItemName() is the same number pushed with the points, which ties the hit records to this
    // panel.
    select_panel_uv_points(hits, buffer, size, ItemName(), *m_record, m_selection);
}

void CPanelUVEditWnd::MoveSelected(float dx, float dy) { move_panel_uv_points(*m_record, m_selection, dx, dy); }

void CPanelUVEditWnd::ScaleSelected(float fx, float fy) { scale_panel_uv_points(*m_record, m_selection, fx, fy); }

void CPanelUVEditWnd::RotateSelected(float angle) { rotate_panel_uv_points(*m_record, m_selection, angle); }

// ---- the object editor ----------------------------------------------------------------------------

CObjectUVEditWnd::CObjectUVEditWnd(wxWindow* parent) : CUvEditWnd(parent, kObjectUvPickMode) {}

void CObjectUVEditWnd::SetItem(int32_t object) {
    FreeSelection();
    m_record = existing_object(object);
    m_item = m_record ? object : 0;
    // Two pointers are remembered: the coordinate set, whose change only drops the picks, and
    // below it the faces, whose change means another mesh.
    m_entries = m_record ? m_record->uv1 : nullptr;
    m_faces = m_record ? m_record->faces : nullptr;
    Refresh(false);
}

void CObjectUVEditWnd::ForgetItem() {
    const bool had = m_record != nullptr;
    m_item = 0;
    m_record = nullptr;
    m_entries = nullptr;
    m_faces = nullptr;
    if (had) ItemVanished();
}

bool CObjectUVEditWnd::LookUpItem() {
    if (!m_record) return false;
    // Another object in the slot comes with a mesh of its own.
    if (existing_object(m_item) != m_record || m_record->faces != m_faces) {
        ForgetItem();
        return false;
    }
    if (m_record->uv1 != m_entries) {
        // A new coordinate set: the picked entries named the old one.
        FreeSelection();
        m_entries = m_record->uv1;
    }
    return true;
}

void CObjectUVEditWnd::DrawTextureSquare() {
    const SceneObject& o = *m_record;
    glColor3f(1, 1, 1);
    // A layer counts only when textures are on and it has a picture, faces and its own switch at
    // 1. Coordinates are tested apart: without them the texture is still bound, but all four
    // corners share one texture coordinate.
    const bool layer1 = g_show_textures && o.texture1 && o.uv1_faces && o.texture1_shown == 1;
    const bool layer2 = g_show_textures && o.texture2 && o.uv2_faces && o.texture2_shown == 1;
    const bool coords1 = layer1 && o.uv1 && o.uv1_count != 0;
    const bool coords2 = layer2 && o.uv2 && o.uv2_count != 0;
    const bool multi = g_multitexture_supported && g_gl_active_texture_arb && g_gl_multi_tex_coord2f_arb;
    const unsigned name1 = layer1 ? TextureName(o.texture1) : 0;
    // The second layer needs multitexturing; without it only the first is shown.
    const unsigned name2 = multi && layer2 ? TextureName(o.texture2) : 0;
    if (multi) {
        const unsigned names[2] = {name1, name2};
        // Each unit is set explicitly, on or off, so nothing left from an earlier draw shows
        // through. Modulating multiplies both layers onto the white square.
        for (int unit = 0; unit < 2; ++unit) {
            g_gl_active_texture_arb(GL_TEXTURE0 + unit);
            if (names[unit]) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, names[unit]);
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            } else {
                glDisable(GL_TEXTURE_2D);
            }
        }
        draw_square([&](float s, float t) {
            if (name1 && coords1) g_gl_multi_tex_coord2f_arb(GL_TEXTURE0, s, t);
            if (name2 && coords2) g_gl_multi_tex_coord2f_arb(GL_TEXTURE1, s, t);
        });
        g_gl_active_texture_arb(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        // Unit 0 is made active again because later texture calls act on whichever unit is active.
        g_gl_active_texture_arb(GL_TEXTURE0);
    } else {
        if (name1) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, name1);
        }
        draw_square([&](float s, float t) {
            if (name1 && coords1) glTexCoord2f(s, t);
        });
    }
    glDisable(GL_TEXTURE_2D);
}

void CObjectUVEditWnd::DrawEdges() {
    const SceneObject& o = *m_record;
    std::vector<Point2> corners;
    Point2 c[3];
    // Without faces or coordinates the list stays empty and only the outline of the square
    // appears.
    if (o.uv1_faces && object_uv_point_count(o) > 0)
        for (int32_t f = 0; f < o.face_count; ++f)
            if (object_uv_face_corners(o, f, c)) corners.insert(corners.end(), c, c + 3);
    DrawEdgeLines(corners);
}

void CObjectUVEditWnd::DrawSelection() {
    const SceneObject& o = *m_record;
    const int32_t count = object_uv_point_count(o);
    BigPoints big;
    glColor3f(1, 0, 0);
    glBegin(GL_POINTS);
    // An entry outside the current count is passed over, so it never indexes beyond the coordinate
    // set.
    for (int32_t e : m_selection.entries)
        if (e >= 0 && e < count) square_vertex(o.uv1[e].u, o.uv1[e].v, kUvPointDepth);
    glEnd();
}

void CObjectUVEditWnd::PushPointNames() {
    const SceneObject& o = *m_record;
    const int32_t count = object_uv_point_count(o);
    for (int32_t e = 0; e < count; ++e) {
        // Three names here: pick mode, item and entry number. The loop pops as many as were
        // pushed, and both must change together.
        glPushName(kObjectUvPickMode);
        glPushName(ItemName());
        glPushName(static_cast<GLuint>(e));
        glBegin(GL_POINTS);
        square_vertex(o.uv1[e].u, o.uv1[e].v, kUvPointDepth);
        glEnd();
        for (int k = 0; k < 3; ++k) glPopName();
    }
}

void CObjectUVEditWnd::SelectPoints(int hits, const uint32_t* buffer, int size) {
    select_object_uv_points(hits, buffer, size, ItemName(), *m_record, m_selection);
}

// This and the two methods below use m_record unchecked; ApplyMouseTransform calls them only after
// LookUpItem has succeeded.
void CObjectUVEditWnd::MoveSelected(float dx, float dy) { move_object_uv_points(*m_record, m_selection, dx, dy); }

void CObjectUVEditWnd::ScaleSelected(float fx, float fy) { scale_object_uv_points(*m_record, m_selection, fx, fy); }

void CObjectUVEditWnd::RotateSelected(float angle) { rotate_object_uv_points(*m_record, m_selection, angle); }

/*
 * Common base of the 2D editing canvases: it owns the GL context, the mode flags, the cursor and
 * the frame set-up that derived canvases build on. The Enter methods keep at most one mode flag
 * set and update the prompt and cursor with it; select mode has none and is told by g_mouse_mode
 * instead. A derived canvas calls MakeCurrent before any GL work and NoteResize before
 * FitViewport.
 */
#include "views/edit_canvas_2d.h"

#include <GL/gl.h>

#include "render/picking.h"
#include "render/view_2d_bounds.h"
#include "scene/lights_winds.h"
#include "scene/view_settings.h"
#include "views/gl_canvas_setup.h"
#include "views/velmor_3d_view.h"
#include "widgets/ui_host.h"

CEditCanvas2D::CEditCanvas2D(wxWindow* parent, long extraStyle)
    : wxGLCanvas(parent, gl_canvas_attributes(16), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS | extraStyle) {
    // Swallows background erasing, which would flicker before each GL frame.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_SET_CURSOR, [this](wxSetCursorEvent& event) { event.SetCursor(CVelmor3DView::CursorOfId(m_cursorId)); });
}

CEditCanvas2D::~CEditCanvas2D() {
    g_status_prompt = "清除 ...";
    delete m_context;
}

// The context is made when the canvas first draws: the 2D view's tab is hidden at start-up.
bool CEditCanvas2D::MakeCurrent() {
    // A false return means there is no context to draw with, and callers must make no GL calls.
    if (!IsShownOnScreen()) return false;
    if (!m_context) m_context = new wxGLContext(this);
    return make_gl_current(m_context, *this);
}

// The size is in physical pixels, as glViewport needs: a client 400 wide at scale 1.5 gives 600.
// An empty size returns false and leaves the global view size as it was, so callers can divide by
// it after a true return.
bool CEditCanvas2D::NoteResize(wxSizeEvent& event, wxSize& size) {
    event.Skip();
    size = GetClientSize() * GetContentScaleFactor();
    if (size.x <= 0 || size.y <= 0) return false;
    g_view_width = size.x;
    g_view_height = size.y;
    return true;
}

void CEditCanvas2D::FitViewport(const wxSize& size) {
    if (!MakeCurrent()) return;
    glViewport(0, 0, size.x, size.y);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
}

void CEditCanvas2D::SetCursorId(int id) {
    m_cursorId = id;
    SetCursor(CVelmor3DView::CursorOfId(id));
}

void CEditCanvas2D::ResetEditState() {
    m_moveFlag = m_rotateFlag = m_scaleFlag = m_zoomFlag = 0;
    m_panFlag = 1;
    m_background[0] = m_background[1] = m_background[2] = 1.0f;
    g_pick_state = 0;
    g_measure_point_a = g_measure_point_b = Point5{};
    set_default_lights();
    g_status_prompt = "旋转，压住鼠标左键来进行旋转";
    SetCursorId(221);
}

void CEditCanvas2D::ClearModeFlags() { m_moveFlag = m_rotateFlag = m_scaleFlag = m_panFlag = m_zoomFlag = 0; }

// The flag is a reference to one of the members just cleared, so it has to be set after the
// clearing. Zeroing g_mouse_mode leaves any select mode.
void CEditCanvas2D::SetModeFlag(int& flag) {
    ClearModeFlags();
    flag = 1;
    g_mouse_mode = 0;
}

void CEditCanvas2D::SetModeFlag(int& flag, const char* prompt, int cursor) {
    SetModeFlag(flag);
    g_status_prompt = prompt;
    SetCursorId(cursor);
}

void CEditCanvas2D::EnterViewMoveMode() { SetModeFlag(m_panFlag, "压下鼠标左键进行移动", 221); }

void CEditCanvas2D::EnterViewZoomMode() { SetModeFlag(m_zoomFlag, "压下鼠标左键进行放大", 217); }

void CEditCanvas2D::EnterMoveMode() {
    SetModeFlag(m_moveFlag, "2维移动模式：通过鼠标左键或移动对话框进行移动", 232);
}

void CEditCanvas2D::EnterScaleMode() {
    SetModeFlag(m_scaleFlag, "2维缩放模式：通过鼠标左键或缩放对话框进行缩放", 231);
}

void CEditCanvas2D::EnterRotateMode() {
    SetModeFlag(m_rotateFlag, "2维旋转模式：压下鼠标左键或使用旋转对话框进行旋转", 230);
}

// With all flags clear a drag transforms nothing; the caller's mode number tells its own canvas
// that the drag is a pick.
void CEditCanvas2D::EnterSelectMode(int mouseMode) {
    ClearModeFlags();
    g_mouse_mode = mouseMode;
    g_status_prompt = "2维物体选择模式：由鼠标左键拉出的方框选择2维物体";
    SetCursorId(2301);
}

void CEditCanvas2D::OnSnapToGrid() {
    g_snap_to_grid = !g_snap_to_grid;
    g_status_prompt = g_snap_to_grid ? "抓点模式打开" : "抓点模式关闭";
}

void CEditCanvas2D::OpenGridSizeWindow(wxWindow* parent) {
    if (m_gridSizeWindow) m_gridSizeWindow->Destroy();
    m_gridSizeWindow = g_view_host ? g_view_host->MakeToolWindow(CViewHost::kToolGridSize2D, parent) : nullptr;
    if (m_gridSizeWindow) m_gridSizeWindow->Show();
    g_status_prompt = "设置2D网格";
}

void CEditCanvas2D::ClearFrame() const {
    glClearColor(m_background[0], m_background[1], m_background[2], 0.2f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Lets a later primitive at equal depth draw over an earlier one.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
}

// Flips y because window rows count from the top and this projection from the bottom: in a height
// of 400, row 100 is drawn at 300. Both matrices are left changed, so the caller must load its own
// afterwards.
void CEditCanvas2D::DrawPixelRubberBand(const wxPoint& press, const wxPoint& current, int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glBegin(GL_LINE_LOOP);
    glVertex2i(press.x, height - press.y);
    glVertex2i(current.x, height - press.y);
    glVertex2i(current.x, height - current.y);
    glVertex2i(press.x, height - current.y);
    glEnd();
}

void render_active_3d_view() {
    if (!g_view_host) return;
    int index = g_view_host->GetActiveViewIndex();
    // Any other active index falls back to the right view.
    if (index != CViewHost::kViewPerspective && index != CViewHost::kViewFront && index != CViewHost::kViewTop)
        index = CViewHost::kViewRight;
    if (auto* view = dynamic_cast<CVelmor3DView*>(g_view_host->GetViewWindow(index))) view->RenderNow();
}

#include "views/velmor_3d_view.h"

#include <GL/gl.h>

#include <wx/dcclient.h>

#include "fileio/scene_files.h"
#include "cloth/tarnet/tarnet.h"
#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "garment/simulation_setup.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/ui_services.h"
#include "render/gl_text.h"
#include "render/frame_capture.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "render/unproject.h"
#include "scene/areas.h"
#include "scene/billboards.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "views/gl_canvas_setup.h"
#include "widgets/ui_host.h"

int g_view_width = 0;
int g_view_height = 0;
const wxWindow* g_keyboard_view = nullptr;

namespace {

// One context for every 3D view, so textures are uploaded once. It and the texture manager
// belong to the views together: the last view destroyed deletes them, so no view can draw with
// a texture manager that is gone.
wxGLContext* s_context = nullptr;
int s_view_count = 0;

}  // namespace

wxBEGIN_EVENT_TABLE(CVelmor3DView, wxGLCanvas)
    EVT_PAINT(CVelmor3DView::OnPaint)
    EVT_SIZE(CVelmor3DView::OnSize)
    EVT_SET_FOCUS(CVelmor3DView::OnSetFocus)
    EVT_KILL_FOCUS(CVelmor3DView::OnKillFocus)
    EVT_ERASE_BACKGROUND(CVelmor3DView::OnEraseBackground)
wxEND_EVENT_TABLE()

CVelmor3DView* CVelmor3DView::CreateObject(wxWindow* parent) { return new CVelmor3DView(parent); }

CVelmor3DView::CVelmor3DView(wxWindow* parent) : CVelmor3DView(parent, ViewKind::Perspective) {}

CVelmor3DView::CVelmor3DView(wxWindow* parent, ViewKind kind)
    : wxGLCanvas(parent, gl_canvas_attributes(24), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      m_kind(kind),
      m_moveAxisKind(kind) {
    Construct();
}

void CVelmor3DView::Construct() {
    ++s_view_count;
    if (!g_texture_manager) g_texture_manager = new CTextureManager;
    if (g_view_host) g_view_host->CreateSharedWindows();
    if (!s_context) s_context = new wxGLContext(this);
    if (m_kind == ViewKind::Perspective) {
        g_perspective_camera = &m_camera;
        g_perspective_background = m_background;
    }
    // The status bar's prompt indicator shows the prompt of the current mode.
    Bind(
        wxEVT_UPDATE_UI,
        [](wxUpdateUIEvent& event) {
            event.Enable(true);
            event.SetText(wxString::FromUTF8(g_status_prompt));
        },
        kStatusPromptIndicator);
    CVelmor3DView::ResetViewState();
    BindFileCommands();
    BindViewCommands();
    BindMouseHandlers();
    BindRealtimeCommands();
}

CVelmor3DView::~CVelmor3DView() {
    if (g_keyboard_view == this) g_keyboard_view = nullptr;
    if (m_realtimeTimer.IsRunning()) g_realtime_running = g_realtime_active = 0;
    g_status_prompt = "清除 ...";
    g_drawing_enabled = false;
    free_scene_contents();
    if (g_background_player) {
        g_background_player->stop();
        delete g_background_player;
        g_background_player = nullptr;
    }

    free_camera_keyframes(m_camera);
    if (g_perspective_camera == &m_camera) {
        g_perspective_camera = nullptr;
        g_perspective_background = nullptr;
    }
    if (g_active_camera == &m_camera) g_active_camera = nullptr;
    if (g_view_host && g_view_host->ViewBackground(ViewIndex()) == m_background)
        g_view_host->SetViewBackground(ViewIndex(), nullptr);

    if (--s_view_count == 0) {
        // The texture names live in the shared context: free them there while it still exists.
        MakeCurrent();
        delete g_texture_manager;
        g_texture_manager = nullptr;
        delete g_gl_text;
        g_gl_text = nullptr;
        delete s_context;
        s_context = nullptr;
    }
    g_drawing_enabled = true;
}

int CVelmor3DView::ViewIndex() const {
    switch (m_kind) {
        case ViewKind::Front: return CViewHost::kViewFront;
        case ViewKind::RightSide: return CViewHost::kViewRight;
        case ViewKind::Top: return CViewHost::kViewTop;
        case ViewKind::Perspective: break;
    }
    return CViewHost::kViewPerspective;
}

void CVelmor3DView::ResetWorkState() {
    m_leftDrag = m_rightDrag = m_pickPending = false;
    m_mousePoint = m_previousMousePoint = m_pressPoint = m_releasePoint = wxPoint(0, 0);
    m_dragDx = m_dragDy = 0;
}

void CVelmor3DView::SetModesRotateOnly() { SwitchModeFlags(m_rotateViewMode); }

void CVelmor3DView::ResetDisplayOptions() {
    m_wireframe = 0;
    m_smoothShading = 1;
    m_flatShading = 1;
    m_showTextures = 1;
    m_extraDrawing = -1;
    m_background[0] = m_background[1] = m_background[2] = 0.6f;
    m_cursorId = -1;
}

void CVelmor3DView::ResetSideView(ViewKind kind) {
    m_moveAxisKind = kind;
    g_show_axes = 1;
    ResetWorkState();
    reset_view_camera(m_camera, kind, g_look_at_length);
    SetModesRotateOnly();
    ResetDisplayOptions();
}

void CVelmor3DView::ResetViewState() {
    g_show_axes = 1;
    m_moveAxisKind = ViewKind::Perspective;
    m_extraDrawing = -1;
    ResetWorkState();

    g_look_at_length = 2000.0f;
    reset_view_camera(m_camera, ViewKind::Perspective, g_look_at_length);

    SetModesRotateOnly();
    g_pick_state = 0;
    g_measure_point_a = g_measure_point_b = Point5{};
    set_default_lights();
    clear_wind_sources();
    ResetDisplayOptions();
    // The cloth library keeps these addresses and starts from its defaults written through them.
    set_default_environment_data(&g_air_viscosity, &g_air_viscosity_scaled, &g_gravity, &g_cloth_self_distance,
                                 &g_cloth_self_friction, &g_object_collision_distance, &g_object_collision_friction,
                                 &g_object_collision_on, &g_cloth_collision_on);
    read_view_settings(settings_file_path());

    g_status_prompt = "压下鼠标左键进行旋转";
    m_cursorId = 224;
}

void CVelmor3DView::UpdateCamera() {
    update_camera(m_camera);
    update_billboards();
}

void CVelmor3DView::UpdateCameraNoBillboards() { update_camera(m_camera); }

void CVelmor3DView::CameraToWorld(const double p[3], double out[3]) const { camera_to_world(m_camera, p, out); }

void CVelmor3DView::SetLookAtLength(float length) {
    m_camera.local_eye[2] = length;
    UpdateCamera();
}

void CVelmor3DView::LookAtPoint(Point5 p) { look_at_point(m_camera, p); }

void CVelmor3DView::SetFreeRotateMode() {
    g_realtime_running = 0;
    g_pick_state = 0;
    g_mouse_mode = 0;
    SetModesRotateOnly();
    reset_camera_heading(m_camera);
    RenderNow();
    g_status_prompt = "旋转视景。 通过鼠标左键来旋转";
    m_cursorId = 224;
}

void CVelmor3DView::OnSpaceMouseMotion(int, int, int, int, int, int) {}

bool CVelmor3DView::MakeCurrent() { return make_gl_current(s_context, *this); }

void CVelmor3DView::InitContext() {
    if (m_contextChecked) return;
    m_contextChecked = true;
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    // The warnings wait until the frame is over: a modal box inside a paint would re-enter it.
    const MultitextureCheck multitexture = init_multitexture(gl_proc_address);
    if (multitexture != MultitextureCheck::Supported) {
        const std::string text = multitexture == MultitextureCheck::ExtensionMissing
                                     ? " 图形卡OpenGL驱动程序没有装好或不支持多重贴图功能!"
                                     : "wglGetProcAddress() Error";
        CallAfter([text] { ui_services().messageBox(text, MessageButtons::Ok, "WHOOPS!"); });
    }
    init_texture_compression(gl_proc_address);
    if (!g_texture_compression_supported)
        CallAfter([] { ui_services().messageBox("显示卡OpenGL不支持DDS压缩贴图!", MessageButtons::Ok, "出错"); });
}

void CVelmor3DView::RenderNow() {
    if (!MakeCurrent()) return;
    InitContext();
    // The context is shared, so the viewport is this window's again at every frame.
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    glViewport(0, 0, size.x, size.y);
    apply_scene_lights();
    DrawScene();
    SwapBuffers();
}

bool CVelmor3DView::SaveViewAsBmp(const std::string& path) {
    const wxSize size = DrawIntoBackBuffer();
    return size.x > 0 && save_read_buffer_as_bmp(path, size.x, size.y);
}

void CVelmor3DView::DrawScene() {
    if (!g_drawing_enabled) return;
    g_show_wireframe = m_wireframe;
    g_flat_shading = m_flatShading;
    g_smooth_shading = m_smoothShading;
    g_show_textures = m_showTextures;
    ++m_frameCount;
    // Picks that toggle (walls; objects with Ctrl held) run only in the frame after a button
    // release: any other frame, a repaint say, would toggle the same items back.
    const bool toggles = g_mouse_mode == 10 || (g_ctrl_down && g_mouse_mode >= 21 && g_mouse_mode <= 23);
    if (pick_pass_due() && (m_pickPending || !toggles)) {
        run_pick_pass(m_camera, m_pressPoint.x, m_pressPoint.y, m_releasePoint.x, m_releasePoint.y);
        m_pickPending = false;
    }
    const bool moving = m_leftDrag || m_rightDrag || g_animation_playing;
    draw_view_scene(m_camera, m_background, moving);
    DrawSceneOverlays();
    // Probe frame: the scene point under the cursor, through the depth of this frame.
    if (g_view_changed) {
        unproject_screen_point(g_drop_point, m_mousePoint.x, m_mousePoint.y);
        m_probeOnFloor = unproject_to_floor(m_probeFloorPoint, m_mousePoint.x, m_mousePoint.y);
        g_view_changed = 0;
    }
    DrawOverlay();
}

void CVelmor3DView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    RenderNow();
}

void CVelmor3DView::OnSize(wxSizeEvent& event) {
    event.Skip();
    const wxSize size = GetClientSize();
    g_view_width = size.x;
    g_view_height = size.y;
}

void CVelmor3DView::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    // The release of a key held now goes to whichever window takes the keys (the tree, a menu):
    // held on, it would keep the pick pass off for good.
    g_last_key = -1;
    g_ctrl_down = 0;
    m_dragDx = m_dragDy = 0;
}

void CVelmor3DView::OnSetFocus(wxFocusEvent& event) {
    event.Skip();
    // What the 2D editor changed takes shape here: the garments of the first cloth set (bound to
    // the cloth library) and the walls are rebuilt.
    rebuild_edited_garments();
    g_drawing_enabled = false;
    g_walls.rebuildAll();
    // The pick mode is another view's when the keys come from it. Coming back from the scene
    // tree, a tool window or a dialog keeps it: the select commands reached this view meanwhile.
    if (g_keyboard_view && g_keyboard_view != this) g_mouse_mode = 0;
    g_keyboard_view = this;
    m_cursorId = 2301;
    g_drawing_enabled = true;
    g_active_camera = &m_camera;
    if (g_view_host) g_view_host->SetMenu3D();
}

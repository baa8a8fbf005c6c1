/*
 * Runs the presentation player: one OpenGL window that shows either a menu screen of picture
 * buttons or a loaded scene, and lets the visitor walk, turn or follow a camera tour. A click goes
 * through OnHudButton to the action of the button's link, which can set the global play mode and
 * arm a one-shot timer; PlayPass then advances the scene, moves the camera, draws and arms the
 * timer again. While the view lives it stands in for the program's main camera and scene texture
 * manager, which the destructor puts back. Window drawing goes through RenderNow, which makes the
 * context current first.
 */
#include "views/player_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "animation/keyframe_editing.h"
#include "animation/keyframes.h"
#include "animation/motion_path.h"
#include "animation/narration_keyframes.h"
#include "animation/realtime_play.h"
#include "animation/sound_keyframes.h"
#include "cloth/tarnet/tarnet.h"
#include "fileio/scene_files.h"
#include "garment/simulation_setup.h"
#include "platform/clock.h"
#include "platform/desktop_open.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/ui_services.h"
#include "render/frame_capture.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "render/player_buttons.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "render/thumbnail_renderer.h"
#include "render/view_camera.h"
#include "scene/areas.h"
#include "scene/billboards.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"
#include "views/gl_canvas_setup.h"
#include "views/velmor_3d_view.h"
#include "views/walk_keys.h"
#include "widgets/ui_host.h"

namespace {

constexpr int kCursorDefault = 2301;
constexpr int kCursorOverButton = 290;
constexpr int kCursorRotate = 224;
constexpr double kMinimumTourLength = 10.0;
// The player keeps TRANSFM_SPEED in hundredths (its wheel steps by it), the editor in tenths:
// walking and turning scale it back, so one setting walks as fast in both.
constexpr double kWalkSpeedScale = 10.0;

// Texture names are made in whichever context is current, so the caller must have the right one
// current. A manager whose `uploaded` is not 0 is left alone, which makes this cheap enough to
// call on every frame.
void upload_pending(CTextureManager* manager) {
    if (manager && manager->uploaded == 0) manager->uploadTextures();
}

// A stored-form path that exists, found ignoring letter case as the links are upper-cased.
std::string existing_or_formed(const std::string& local) {
    // With no match the path comes back as it was formed, so a result is no proof that the file
    // exists; OpenLocalLink tests for that itself.
    if (auto found = find_local_path(local)) return *found;
    return local;
}

void change_directory(const std::string& folder) {
    // The error code form does not throw: when the folder cannot be entered, the working directory
    // simply stays as it was.
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
}

// The saved copy and the live camera share one keyframe list: only the pose is copied.
void copy_pose(const Camera& from, Camera& to) {
    CameraKeyframe* keys = to.keyframes;
    to = from;
    to.keyframes = keys;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CPlayerView, wxGLCanvas)
    EVT_PAINT(CPlayerView::OnPaint)
    EVT_SIZE(CPlayerView::OnSize)
    EVT_SET_FOCUS(CPlayerView::OnSetFocus)
    EVT_ERASE_BACKGROUND(CPlayerView::OnEraseBackground)
    EVT_LEFT_DOWN(CPlayerView::OnLButtonDown)
    EVT_LEFT_UP(CPlayerView::OnLButtonUp)
    EVT_RIGHT_DOWN(CPlayerView::OnRButtonDown)
    EVT_RIGHT_UP(CPlayerView::OnRButtonUp)
    EVT_MOTION(CPlayerView::OnMouseMove)
    EVT_MOUSEWHEEL(CPlayerView::OnMouseWheel)
    EVT_KEY_DOWN(CPlayerView::OnKeyDown)
    EVT_KEY_UP(CPlayerView::OnKeyUp)
    EVT_SET_CURSOR(CPlayerView::OnSetCursor)
wxEND_EVENT_TABLE()

CPlayerView* CPlayerView::CreateObject(wxWindow* parent) { return new CPlayerView(parent); }

// Each global taken over here has its old value saved first, and the destructor hands it back. A
// new global borrowed by the player needs the same pair.
CPlayerView::CPlayerView(wxWindow* parent)
    : wxGLCanvas(parent, gl_canvas_attributes(24), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS) {
    // Texture names belong to a context. The player draws in a context of its own, so beside
    // the editor's views (whose shared manager names textures in theirs) it keeps its own scene
    // manager while it lives; alone it simply makes the program's one.
    m_previousSceneTextures = g_texture_manager;
    g_texture_manager = new CTextureManager;
    if (!g_player_texture_manager) {
        // Made only when nobody else has one; the flag tells the destructor whether this view is
        // the owner and must delete it.
        g_player_texture_manager = new CTextureManager;
        m_ownsPlayerTextures = true;
    }
    m_context = new wxGLContext(this);
    // Camera files and scene view states are read into the main camera: while the player shows,
    // that is this one.
    m_previousPerspectiveCamera = g_perspective_camera;
    m_previousPerspectiveBackground = g_perspective_background;
    g_perspective_camera = &m_camera;
    g_perspective_background = m_background;
    m_previousCurrentCamera = g_current_camera;
    g_current_camera = &m_camera;
    g_player_menu_screen = 1;
    g_player_in_scene = 0;
    g_player_play_mode = kPlayWalk;
    ResetViewState();
    m_playTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PlayPass(); }, m_playTimer.GetId());
    // When the system takes the capture away no button-up event arrives, so the drag is ended
    // here; otherwise PlayPass would go on steering with a button that is no longer held.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_leftDown = m_rightDown = false; });
}

CPlayerView::~CPlayerView() {
    // The order matters from here on: no timer pass and no sound may run on a scene that is being
    // freed, and drawing stays off until the end.
    m_playTimer.Stop();
    stop_realtime_sounds(g_sound_keyframes, g_narration_keyframes);
    g_drawing_enabled = false;
    free_scene_contents();
    g_motion_path.clear();
    free_camera_keyframes(m_camera);
    // The list has just been freed through the live camera, so the saved copy must not keep a
    // pointer to it.
    m_savedCamera.keyframes = nullptr;
    // The globals go back only if they still point at this view's camera; if another window has
    // set its own since, that choice stands.
    if (g_perspective_camera == &m_camera) {
        g_perspective_camera = m_previousPerspectiveCamera;
        g_perspective_background = m_previousPerspectiveBackground;
    }
    if (g_current_camera == &m_camera) g_current_camera = m_previousCurrentCamera;
    if (g_active_camera == &m_camera) g_active_camera = nullptr;
    // The buttons, the back image and the progress bar only point at pictures and do not own them,
    // so the pointers are cleared before the managers go.
    for (int i = 0; i < g_hud_button_count; ++i) g_hud_buttons[i].texture = g_hud_buttons[i].hoverTexture = nullptr;
    g_hud_button_count = 0;
    g_player_back_image = g_player_progress_bar = nullptr;
    g_player_in_scene = 0;
    g_player_menu_screen = 1;
    // The texture names live in this view's context: freed there, by whoever made the manager.
    const bool current = MakeCurrent();
    // Without this context current the names would be freed in another one: they are dropped.
    auto forget_names = [current](CTextureManager* manager) {
        if (current || !manager) return;
        // Only the table in memory is freed. With a null table left behind, the manager has no
        // names to delete in a foreign context.
        delete[] manager->glNames;
        manager->glNames = nullptr;
    };
    forget_names(g_texture_manager);
    if (m_ownsPlayerTextures) {
        forget_names(g_player_texture_manager);
        delete g_player_texture_manager;
        g_player_texture_manager = nullptr;
    }
    delete g_texture_manager;
    g_texture_manager = m_previousSceneTextures;
    // The context goes after both managers, because their texture names are deleted in it.
    delete m_context;
    g_drawing_enabled = true;
}

// Puts the view and the shared scene settings (lights, winds, environment) in their starting
// state. It leaves the play mode and the loaded scene alone.
void CPlayerView::ResetViewState() {
    m_leftDown = m_rightDown = false;
    m_mousePoint = m_previousMousePoint = m_pressPoint = m_releasePoint = wxPoint(0, 0);
    m_motionX = m_motionY = 0;
    g_mouse_mode = 0;
    g_show_axes = 1;
    m_eyeDistance = g_look_at_length;
    // The perspective view's starting camera, (0, -45, 0) degrees, then turned down by 20.
    reset_view_camera(m_camera, ViewKind::Perspective, g_look_at_length);
    m_camera.local_eye[0] = m_camera.local_eye[1] = 0;
    m_camera.local_eye[2] = m_eyeDistance;
    m_camera.angles[0] = 20, m_camera.angles[1] = 0, m_camera.angles[2] = 0;
    update_camera(m_camera);
    // update_camera has already turned the view by these 20 degrees. Left in place, the angle
    // would be applied a second time by the next update.
    m_camera.angles[0] = 0;
    m_wireframe = 0;
    m_smoothShading = 1;
    m_showTextures = 1;
    set_default_lights();
    clear_wind_sources();
    m_background[0] = m_background[1] = m_background[2] = 0.6f;
    set_default_environment_data(&g_air_viscosity, &g_air_viscosity_scaled, &g_gravity, &g_cloth_self_distance,
                                 &g_cloth_self_friction, &g_object_collision_distance, &g_object_collision_friction,
                                 &g_object_collision_on, &g_cloth_collision_on);
    // From now on RestoreCamera has a valid pose to return to, even before a scene or a tour was
    // read.
    copy_pose(m_camera, m_savedCamera);
}

void CPlayerView::ReadOptions() {
    const int count = read_player_options(settings_file_path());
    // The distance is taken after the options are read, so that the eye, the saved pose and
    // g_look_at_length all start from the same value.
    m_eyeDistance = g_look_at_length;
    m_camera.local_eye[2] = m_eyeDistance;
    UpdateCamera();
    SaveCamera();
    // The count must be set before ReadHudButtons, which reads that many buttons, and the layout
    // comes last because it places the buttons just read.
    g_hud_button_count = count;
    ReadHudButtons();
    LayoutButtons();
}

void CPlayerView::ReadHudButtons() { read_hud_buttons(settings_file_path(), g_hud_button_count); }

void CPlayerView::LayoutButtons() {
    // Button rectangles are laid out in client pixels, the unit of mouse positions, and depend on
    // the window size, so OnSize calls this again.
    const wxSize size = GetClientSize();
    layout_hud_buttons(g_hud_buttons, g_hud_button_count, size.x, size.y);
}

void CPlayerView::ReadAngleScale() { read_player_angle_scale(settings_file_path()); }

bool CPlayerView::MakeCurrent() { return make_gl_current(m_context, *this); }

void CPlayerView::InitContext() {
    // Runs once, on the first draw rather than in the constructor: the GL calls and the extension
    // lookups need a current context, and that needs the window to be on screen.
    if (m_contextChecked) return;
    m_contextChecked = true;
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // A presentation says nothing about the driver: a missing extension only draws less.
    init_multitexture(gl_proc_address);
    init_texture_compression(gl_proc_address);
}

void CPlayerView::RenderNow() {
    if (!MakeCurrent()) return;
    InitContext();
    // The viewport is in physical pixels: a client area of 800 x 600 at a content scale of 2 gives
    // 1600 x 1200.
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    glViewport(0, 0, size.x, size.y);
    apply_scene_lights();
    if (g_player_in_scene) DrawScene();
    else DrawMenuScreen();
    SwapBuffers();
}

// Asks the system for the pointer instead of keeping the last mouse event, so hovering is judged
// correctly in frames that the timer draws while the mouse rests.
wxPoint CPlayerView::PointerPosition() const { return ScreenToClient(wxGetMousePosition()); }

// Draws the buttons of one type and picks the mouse cursor on the way. `coords` holds the texture
// corners in the order of the vertices below: (x1, y1), (x1, y2), (x2, y2), (x2, y1). The overlay
// state must already be set.
void CPlayerView::DrawButtons(int type, bool activeCamera, const float (&coords)[4][2]) {
    const wxSize size = GetClientSize();
    const wxPoint pointer = PointerPosition();
    bool hovered = false;
    for (int i = 0; i < g_hud_button_count; ++i) {
        const HudButton& b = g_hud_buttons[i];
        // A button without a picture is neither drawn nor counted as hovered.
        if (b.type != type || !b.texture) continue;
        const bool inside = hud_button_hit(b, pointer.x, size.y, pointer.y);
        hovered = hovered || inside;
        // During a tour, buttons whose link holds CAMERA stay lit without the pointer on them.
        // Only real hovering changes the cursor, which is why `hovered` is kept apart from
        // `active`.
        const bool active = inside || (activeCamera && hud_link_holds(b.link, "CAMERA"));
        // A button with no hover picture keeps its normal one when lit.
        const TextureImage* picture = active && b.hoverTexture ? b.hoverTexture : b.texture;
        glBindTexture(GL_TEXTURE_2D, picture->glName);
        glBegin(GL_QUADS);
        glTexCoord2f(coords[0][0], coords[0][1]);
        glVertex2i(b.x1, b.y1);
        glTexCoord2f(coords[1][0], coords[1][1]);
        glVertex2i(b.x1, b.y2);
        glTexCoord2f(coords[2][0], coords[2][1]);
        glVertex2i(b.x2, b.y2);
        glTexCoord2f(coords[3][0], coords[3][1]);
        glVertex2i(b.x2, b.y1);
        glEnd();
    }
    m_cursorId = hovered ? kCursorOverButton : kCursorDefault;
}

// Window coordinates, white, textured, blended and alpha-tested: the state of both button passes.
static void begin_window_overlay(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The origin is the bottom left corner with y growing upwards, while mouse positions count
    // from the top; that is why the hit test is given the window height.
    gluOrtho2D(0, width, 0, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    // Without the depth test the overlay covers the scene whatever depths were drawn before it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Enabling and binding textures act on the active texture unit, so unit 0 is chosen first in
    // case the scene drawing left another one active.
    if (g_multitexture_supported && g_gl_active_texture_arb) g_gl_active_texture_arb(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    // Fully transparent texels are dropped, the others are blended by their alpha.
    glAlphaFunc(GL_GREATER, 0.0f);
}

// Lighting and face culling are not turned on again here; DrawScene sets culling itself at the
// start of each frame.
static void end_window_overlay() {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}

void CPlayerView::DrawMenuScreen() {
    if (!g_drawing_enabled) return;
    // Set here as well as in DrawButtons, because the buttons are drawn only while
    // g_player_menu_screen is on.
    m_cursorId = kCursorDefault;
    upload_pending(g_texture_manager);
    upload_pending(g_player_texture_manager);
    glClearColor(m_background[0], m_background[1], m_background[2], 0.2f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const wxSize size = GetClientSize();
    begin_window_overlay(size.x, size.y);
    if (g_player_back_image) {
        glBindTexture(GL_TEXTURE_2D, g_player_back_image->glName);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2i(0, 0);
        glTexCoord2f(0, 1);
        glVertex2i(0, size.y);
        glTexCoord2f(1, 1);
        glVertex2i(size.x, size.y);
        glTexCoord2f(1, 0);
        glVertex2i(size.x, 0);
        glEnd();
    }
    static const float kMenuCoords[4][2] = {{0, 0.02f}, {0, 1}, {1, 0.99f}, {1, 0}};
    if (g_player_menu_screen) DrawButtons(kHudMenuButton, false, kMenuCoords);
    end_window_overlay();
    glFlush();
}

// Draws the scene into the current context, for the window and for RenderToBmpFile alike. The
// caller makes the context current and sets viewport and lights beforehand.
void CPlayerView::DrawScene() {
    if (!g_drawing_enabled) return;
    upload_pending(g_texture_manager);
    // The buttons' pictures are not drawn off screen.
    if (!m_offScreen) upload_pending(g_player_texture_manager);
    // Read back from GL instead of taken from the window, since an off-screen picture has a size
    // of its own.
    glGetIntegerv(GL_VIEWPORT, g_gl_viewport);
    if (g_draw_back_faces) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    // The drawing code reads these switches from globals that do not belong to this view, so its
    // own settings are copied in before each frame.
    g_show_wireframe = m_wireframe;
    g_smooth_shading = m_smoothShading;
    g_show_textures = m_showTextures;
    // The perspective view's frame: the distance sort, the clear, the projection, the cheap
    // outlines while a button is held or keys play, else the wireframes and the shaded passes.
    draw_view_scene(m_camera, m_background, m_leftDown || m_rightDown || g_animation_playing);
    glDisable(GL_CULL_FACE);
    // Off screen the buttons' pictures do not exist (they live in the window's context).
    if (m_offScreen) return;
    static const float kSceneCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    begin_window_overlay(g_gl_viewport[2], g_gl_viewport[3]);
    DrawButtons(kHudSceneButton, g_player_play_mode == kPlayAuto, kSceneCoords);
    end_window_overlay();
    glFlush();
}

void CPlayerView::UpdateCamera() {
    update_camera(m_camera);
    // The increments are spent: a later recompute must not turn by them again.
    m_camera.angles[0] = m_camera.angles[1] = m_camera.angles[2] = 0;
}

void CPlayerView::SaveCamera() { copy_pose(m_camera, m_savedCamera); }

// The keyframe list of the live camera is not touched, so a tour stays loaded when the view goes
// back to its starting pose.
void CPlayerView::RestoreCamera() { copy_pose(m_savedCamera, m_camera); }

void CPlayerView::RestartTime() {
    g_animation_time = 0;
    // Taking the present moment as the start makes the run begin again at 0. The length is not set
    // here; the callers do that, as a minimum applies to some runs only.
    g_realtime_start = clock_seconds(time_get_time());
    set_animation_time(0);
}

// In the scene folder HOUSE the name TOUR.CAM becomes HOUSE\CAM\TOUR.CAM below the work directory.
// The keys land in this view's camera, since g_perspective_camera points to it. False means the
// path was refused and nothing was read.
bool CPlayerView::LoadTourCamera(const std::string& name) {
    const std::string path = player_work_path(g_player_scene_folder.empty() ? "CAM\\" + name
                                                                             : g_player_scene_folder + "\\CAM\\" + name);
    if (path.empty()) return false;
    open_camera_file(existing_or_formed(path));
    return true;
}

// Tries the buttons in index order, so where two overlap both can act on one click, unless the
// first one's action ends the scan. `y` counts from the top of the window.
void CPlayerView::OnHudButton(int x, int y) {
    const int height = GetClientSize().y;
    for (int i = 0; i < g_hud_button_count; ++i) {
        HudButton& b = g_hud_buttons[i];
        if (!hud_button_hit(b, x, height, y)) continue;
        const HudLink link = parse_hud_link(b.link);
        // Looked up again for each button, because an action earlier in the scan may have left the
        // scene.
        if (g_player_in_scene) {
            if (b.type != kHudSceneButton) continue;
            const SceneLinkAction action = scene_link_action(b.link);
            switch (action) {
                case SceneLinkAction::Local: OpenLocalLink(b.link); break;
                case SceneLinkAction::Internet: OpenInternetLink(b.link); break;
                case SceneLinkAction::NoAction: break;
                case SceneLinkAction::Reset:
                    g_animation_time = 0;
                    g_realtime_start = clock_seconds(time_get_time());
                    g_animation_length = get_animation_length();
                    // This spends angle increments that are still waiting; the pose it gives is
                    // then replaced by the saved one. The play mode stays as it is.
                    UpdateCamera();
                    RestoreCamera();
                    Refresh();
                    break;
                case SceneLinkAction::Camera:
                    if (!LoadTourCamera(link.a)) break;
                    RestartTime();
                    // The wheel may have changed the look-at length since. It goes back to the
                    // view's own distance before StartAutoPlay aims the camera with it.
                    g_look_at_length = m_eyeDistance;
                    // The pose at the start of the tour becomes the one that Reset returns to.
                    SaveCamera();
                    // Keys that end at 6 seconds give a run of 10, keys that end at 25 keep 25.
                    g_animation_length = std::max(get_animation_length(), kMinimumTourLength);
                    StartAutoPlay();
                    break;
                case SceneLinkAction::Return: BackToMenu(); break;
                case SceneLinkAction::Exit:
                    // The window that hosts the player closes, after this click is done.
                    if (wxWindow* top = wxGetTopLevelParent(this)) top->GetEventHandler()->CallAfter([top] { top->Close(); });
                    break;
                case SceneLinkAction::AutoPlay: StartAutoPlay(); break;
                case SceneLinkAction::Walk:
                    // The length in force is kept and only raised to the minimum; the keys are not
                    // measured again for a walk.
                    g_animation_length = std::max(g_animation_length, kMinimumTourLength);
                    StartWalk();
                    break;
                case SceneLinkAction::Rotate:
                    if (!LoadTourCamera(link.a)) break;
                    RestartTime();
                    g_look_at_length = m_eyeDistance;
                    SaveCamera();
                    g_animation_length = get_animation_length();
                    StartRotate();
                    break;
            }
            if (scene_link_ends_scan(action)) return;
            continue;
        }
        if (b.type != kHudMenuButton || !g_player_menu_screen) continue;
        const MenuLinkAction action = menu_link_action(b.link);
        if (action == MenuLinkAction::Local) {
            OpenLocalLink(b.link);
            // The working directory is set again to the current folder after the document was
            // opened, and the scan goes on with the next button.
            change_directory(g_current_folder);
            continue;
        }
        if (action == MenuLinkAction::Scene) {
            // The scene has taken the place of the menu, so the remaining menu buttons must not
            // see this click.
            EnterScene(link.a);
            return;
        }
    }
}

// Shows the scene `name`, kept as a folder with a file of the same name in it: HOUSE stands for
// HOUSE/HOUSE.scn below the work directory. The file is read only when it is not the scene already
// loaded.
void CPlayerView::EnterScene(const std::string& name) {
    const std::string folder = player_work_path(name);
    if (folder.empty()) return;  // a name leaving the work directory opens nothing
    g_player_scene_folder = name;
    g_current_folder = existing_or_formed(folder);
    change_directory(g_current_folder);
    const std::string path = existing_or_formed(join_path(g_current_folder, name + ".scn"));
    // BackToMenu leaves the scene in memory, so entering the same one again skips the reading and
    // goes straight to the saved pose below.
    if (path != g_scene_name) {
        wxBusyCursor wait;
        g_player_menu_screen = 0;
        if (wxWindow* top = wxGetTopLevelParent(this)) top->Raise();
        SetFocus();
        // A paint that comes in while the file is read must not draw a half-built scene.
        g_drawing_enabled = false;
        // Textures are freed in this view's context, where they were named.
        MakeCurrent();
        // The scene goes with its textures: objects must never keep pictures that are gone.
        if (g_player_clear_textures) clear_scene_for_replace();
        const bool opened = open_scene_file(path);
        g_drawing_enabled = true;
        if (!opened) {
            // The reader said why; the visitor stays on the menu screen.
            g_player_menu_screen = 1;
            Refresh();
            return;
        }
        ReadAngleScale();
        RestartTime();
        // Eye distance, update, then save: the pose saved here is the one that RestoreCamera
        // brings back below and at each later entry.
        m_camera.local_eye[2] = m_eyeDistance;
        UpdateCamera();
        SaveCamera();
        g_scene_name = path;
        if (wxWindow* top = wxGetTopLevelParent(this)) top->SetLabel(main_window_title());
        g_animation_length = get_animation_length();
    }
    RestoreCamera();
    g_drawing_enabled = true;
    // Must be set before ArmPlayTimer, which does nothing outside a scene.
    g_player_in_scene = 1;
    g_animation_length = get_animation_length();
    update_billboards();
    g_realtime_start = clock_seconds(time_get_time());
    ArmPlayTimer();
    Refresh();
}

// The two parts of the link are joined as folder and file, DOC and PLAN.TXT giving DOC\PLAN.TXT; a
// single part is used alone. A refused path or a missing file is passed over without a message.
void CPlayerView::OpenLocalLink(const std::string& link) {
    const HudLink place = split_hud_link(link);
    const std::string path = player_work_path(place.b.empty() ? place.a : place.a + "\\" + place.b);
    if (path.empty()) return;
    const std::string local = existing_or_formed(path);
    std::error_code ec;
    if (!std::filesystem::exists(local, ec)) return;
    open_with_desktop(local);
}

void CPlayerView::OpenInternetLink(const std::string& link) {
    // The whole address after the keyword: the split would cut "http://..." at its colon.
    const size_t colon = link.find(':');
    // A link without a colon, or with nothing after it, opens nothing.
    if (colon == std::string::npos) return;
    std::string address = link.substr(colon + 1);
    if (address.empty()) return;
    // An address that names its own scheme is kept as it is; any other is taken as a plain web
    // address.
    if (address.find("://") == std::string::npos) address = "http://" + address;
    if (g_view_host) g_view_host->OpenWebPage(this, address);
}

// Hides the scene but does not free it, so that EnterScene can show it again without reading it.
void CPlayerView::BackToMenu() {
    g_player_menu_screen = 1;
    g_player_in_scene = 0;
    m_playTimer.Stop();
    // The run ends with the scene: its music, sounds and narration fall silent.
    stop_realtime_sounds(g_sound_keyframes, g_narration_keyframes);
    Refresh();
}

void CPlayerView::StartAutoPlay() {
    if (!g_player_in_scene || g_player_sex < 1) return;
    // Turns still waiting from a drag are applied now, before the tour takes the camera over.
    UpdateCamera();
    // A tour already under way is not set up a second time; it goes on with the time and keys its
    // caller has just set.
    if (g_camera_animation_on) return;
    g_mouse_mode = 0;
    m_walking = m_rotating = false;
    if (g_player_sex != 0) g_camera_animation_on = 1;
    m_motionX = m_motionY = 0;
    // Done after the increments are spent and before the first pass, so the tour starts with the
    // camera aimed at its target.
    face_camera_to_target(m_camera, g_look_at_length);
    // A tour lasts at least 10 seconds, as its button set it: a scene without keys must not
    // leave the run a length of 0.
    g_animation_length = std::max(get_animation_length(), kMinimumTourLength);
    g_player_play_mode = kPlayAuto;
    ArmPlayTimer();
}

void CPlayerView::StartWalk() {
    g_player_play_mode = kPlayWalk;
    g_camera_animation_on = 0;
    g_mouse_mode = 0;
    m_walking = m_rotating = false;
    m_motionX = m_motionY = 0;
    // Differs from the -3 that stands for a drag, so a drag in the first pass counts as a change
    // and starts with m_walkMove cleared.
    m_walkKey = -2;
    ArmPlayTimer();
}

// Turning on the spot: the camera animation is switched off and the heading reset, so that drags
// turn the view from a known direction.
void CPlayerView::StartRotate() {
    g_player_play_mode = kPlayRotate;
    g_camera_animation_on = 0;
    m_rotating = true;
    g_mouse_mode = 0;
    m_motionX = m_motionY = 0;
    reset_camera_heading(m_camera);
    m_camera.angles[1] = 0;
    // Shows the new heading at once instead of waiting for the timer.
    RenderNow();
    m_cursorId = kCursorRotate;
    ArmPlayTimer();
}

void CPlayerView::ArmPlayTimer() {
    // Safe to call repeatedly: a timer that is already waiting is not started over. The delay of 1
    // ms only gets the first pass going; PlayPass sets the later ones.
    if (g_player_in_scene && !m_playTimer.IsRunning()) m_playTimer.StartOnce(1);
}

void CPlayerView::PlayPass() {
    // Leaving without arming the timer ends the chain of passes, so a timer event that comes in
    // after the scene was left does no harm.
    if (!g_player_in_scene) return;
    // The scene (and in auto-play the camera tour) at the run's time, with its sounds.
    realtime_play_step(time_get_time(), g_realtime_start, false, g_sound_keyframes, g_narration_keyframes);
    if (g_player_play_mode == kPlayWalk) {
        WalkInput input;
        input.dragging = m_leftDown;
        // Measured from the press point, not from the last pass: a pointer held still 40 pixels to
        // the right gives 40 on every pass, so the walk goes on while the mouse rests.
        input.drag_dx = m_mousePoint.x - m_pressPoint.x;
        input.drag_dy = m_mousePoint.y - m_pressPoint.y;
        // Keys are polled, not handled as events: g_last_key holds the key until OnKeyUp sets it
        // to -1, which keeps the walk going between key repeats.
        input.key = walk_key_of(g_last_key);
        const int stepKey = input.dragging ? -3 : input.key;
        // A change of key, or between key and drag, drops the movement built up so far, so that it
        // is not carried into the new direction.
        if (stepKey != m_walkKey) {
            m_walkMove[0] = m_walkMove[1] = m_walkMove[2] = 0;
            m_camera.angles[0] = m_camera.angles[1] = m_camera.angles[2] = 0;
            m_walkKey = stepKey;
        }
        // With no input the camera stays where it is, but the frame is still drawn, since the
        // scene's animation goes on.
        if (input.dragging || input.key != kWalkKeyNone) {
            walk_camera_step(m_camera, input, m_walkMove, g_transform_speed * kWalkSpeedScale,
                             g_roam_collision_check != 0, g_roaming_areas);
            update_billboards();
        }
    } else if (g_player_play_mode == kPlayRotate && m_leftDown && (m_motionX != 0 || m_motionY != 0)) {
        // A drag turns the viewer where it stands: across about y, up and down about x.
        m_camera.angles[0] = -m_motionY * g_transform_speed * kWalkSpeedScale;
        // A drag of 8 pixels at a speed setting of 0.05 gives 8 * 0.05 * 10 = 4 degrees.
        m_camera.angles[1] = m_motionX * g_transform_speed * kWalkSpeedScale;
        UpdateCamera();
        update_billboards();
        // This motion has been used. Unlike the walk, turning follows the distance moved since the
        // last pass, so a resting pointer stops the turn.
        m_motionX = m_motionY = 0;
    }
    RenderNow();
    // Armed only after the frame is done, so passes cannot pile up: a pass that takes 20 ms makes
    // them come about every 35 ms.
    m_playTimer.StartOnce(15);
}

bool CPlayerView::RenderToBmpFile(const std::string& path, int width, int height) {
    // Declared before the canvas so that it is destroyed after it: the window's GLX context comes
    // back once the off-screen one is gone, on the early return too.
    KeepViewContext keep;
    ThumbnailCanvas canvas;
    if (!canvas.makeCurrent(width, height)) return false;
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    apply_scene_lights();
    // The scene's texture names belong to the window's context: the pictures are sent again
    // under names of this one, and the window's names are given back afterwards.
    CTextureManager* textures = g_texture_manager;
    std::vector<unsigned> windowNames;
    unsigned* windowNameTable = nullptr;
    int uploaded = 1;
    if (textures) {
        for (const TextureImage* image : textures->entries) windowNames.push_back(image->glName);
        windowNameTable = textures->glNames;
        uploaded = textures->uploaded;
        // With no table and `uploaded` at 0, the upload in DrawScene makes new names in this
        // context and leaves the window's table untouched.
        textures->glNames = nullptr;
        textures->uploaded = 0;
    }
    m_offScreen = true;
    DrawScene();
    m_offScreen = false;
    // Waits until the drawing is complete before the pixels are read.
    glFinish();
    const bool written = save_read_buffer_as_bmp(path, width, height);
    if (textures) {
        // Has to come before canvas.release(), while the context that these names belong to is
        // still current.
        if (textures->glNames) glDeleteTextures(kMaxTextureNames, textures->glNames);
        delete[] textures->glNames;
        textures->glNames = windowNameTable;
        // Bounded by both sizes, in case the list of pictures is not as long as when the names
        // were noted.
        for (size_t i = 0; i < windowNames.size() && i < textures->entries.size(); ++i)
            textures->entries[i]->glName = windowNames[i];
        textures->uploaded = uploaded;
    }
    canvas.release();
    return written;
}

void CPlayerView::OnOpenScene() {
    const auto choice = ui_services().chooseFileToOpen(FileChooserRequest{
        "", "3D Scene files (*.scn)|*.scn|All files (*.*)|*.*||", join_path(g_app_path, "场景"), "*.scn"});
    if (!choice) return;
    std::string path = choice->path;
    bool opened = false;
    if (choice->filterIndex == 1) {
        // A name typed as room becomes room.scn, and room.txt becomes room.txt.scn.
        if (extension_of(path) != ".scn") path += ".scn";
        g_drawing_enabled = false;
        // Outside a scene PlayPass returns at once, so no pass works on the scene while it is
        // replaced; ArmPlayTimer at the end starts the passes again.
        g_player_in_scene = 0;
        g_current_folder = folder_of(path);
        MakeCurrent();
        // The scene goes with its textures: objects must never keep pictures that are gone.
        clear_scene_for_replace();
        opened = open_scene_file(path);
        g_drawing_enabled = true;
        if (opened) {
            ReadAngleScale();
            // The same steps as in EnterScene, so Reset finds the starting pose of the new scene.
            RestartTime();
            m_camera.local_eye[2] = m_eyeDistance;
            UpdateCamera();
            SaveCamera();
            g_animation_length = get_animation_length();
            g_player_in_scene = 1;
            g_player_menu_screen = 0;
        } else {
            // The reader said why; with nothing to show the menu screen comes back.
            g_player_menu_screen = 1;
        }
    }
    // The scene takes the name of a file that was read, and only of one.
    if (opened) g_scene_name = path;
    if (wxWindow* top = wxGetTopLevelParent(this)) top->SetLabel(main_window_title());
    CVelmor3DView::LoadBackgroundMusic();
    change_directory(g_current_folder);
    g_drawing_enabled = true;
    update_billboards();
    g_background_sound_on = 1;
    write_profile_string(settings_file_path(), "OPTION", "BACKGROUND_SOUND", "1");
    // After a failed read g_player_in_scene is 0 and this starts nothing.
    ArmPlayTimer();
    Refresh();
}

void CPlayerView::OnSize(wxSizeEvent& event) {
    event.Skip();
    const wxSize size = GetClientSize();
    g_view_width = size.x;
    g_view_height = size.y;
    g_gl_viewport[0] = g_gl_viewport[1] = 0;
    g_gl_viewport[2] = size.x;
    g_gl_viewport[3] = size.y;
    LayoutButtons();
    Refresh();
}

void CPlayerView::OnPaint(wxPaintEvent&) {
    // wxWidgets requires a paint DC in each paint handler, even though the drawing itself goes
    // through OpenGL.
    wxPaintDC dc(this);
    RenderNow();
}

void CPlayerView::OnSetFocus(wxFocusEvent& event) {
    event.Skip();
    g_drawing_enabled = true;
    // The destructor clears this pointer again if it still names this camera.
    g_active_camera = &m_camera;
}

void CPlayerView::OnLButtonDown(wxMouseEvent& event) {
    SetFocus();
    // All three points start at the press, so neither the walk's drag distance nor the first mouse
    // move begins with a jump.
    m_pressPoint = m_mousePoint = m_previousMousePoint = event.GetPosition();
    m_leftDown = true;
    // The capture keeps move and release events coming when the drag leaves the window.
    if (!HasCapture()) CaptureMouse();
    // Comes last, when the press is fully noted: the action may load a scene or change the play
    // mode, and the start methods then clear the motion gathered so far.
    OnHudButton(event.GetX(), event.GetY());
}

void CPlayerView::OnLButtonUp(wxMouseEvent& event) {
    if (HasCapture()) ReleaseMouse();
    m_releasePoint = event.GetPosition();
    // Releasing the left button ends a right drag as well.
    m_leftDown = m_rightDown = false;
    Refresh();
}

void CPlayerView::OnRButtonDown(wxMouseEvent& event) {
    m_pressPoint = event.GetPosition();
    m_rightDown = true;
}

void CPlayerView::OnRButtonUp(wxMouseEvent& event) {
    m_releasePoint = event.GetPosition();
    m_rightDown = false;
    g_drawing_enabled = true;
    m_cursorId = kCursorDefault;
}

void CPlayerView::OnMouseMove(wxMouseEvent& event) {
    m_previousMousePoint = m_mousePoint;
    m_mousePoint = event.GetPosition();
    if (m_leftDown || m_rightDown) {
        // Several moves can arrive between two timer passes, so they are added up. Upward counts
        // as positive: going from y = 100 to y = 90 adds 10 to m_motionY.
        m_motionX += m_mousePoint.x - m_previousMousePoint.x;
        m_motionY += m_previousMousePoint.y - m_mousePoint.y;
    }
    // The buttons follow the pointer on the menu screen, where no timer draws.
    if (!g_player_in_scene) Refresh();
}

void CPlayerView::OnMouseWheel(wxMouseEvent& event) {
    // At a speed setting of 0.05 a usual wheel notch of 120 changes the length by 6. m_eyeDistance
    // is not touched, which lets a tour button bring the old distance back.
    g_look_at_length += static_cast<float>(g_transform_speed * event.GetWheelRotation());
    if (g_look_at_length < kPlayerMinimumLookAtLength) g_look_at_length = kPlayerMinimumLookAtLength;
}

void CPlayerView::OnKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    g_last_key = code;
    if (code == WXK_CONTROL || event.ControlDown()) {
        g_ctrl_down = 1;
        // In this mouse mode a key pressed with Ctrl is not kept, so it does not make the camera
        // walk.
        if (g_mouse_mode == 23) g_last_key = -1;
    }
    if (code == WXK_ESCAPE && g_player_in_scene) BackToMenu();
}

void CPlayerView::OnKeyUp(wxKeyEvent&) {
    g_ctrl_down = 0;
    // No key down, as the editor's views say it: their pick pass runs again.
    g_last_key = -1;
}

// The hand over a button is the player's own; the other ids are shared with the 3D view.
wxCursor CPlayerView::CursorOfId(int id) {
    if (id == kCursorOverButton) return wxCursor(wxCURSOR_HAND);
    return CVelmor3DView::CursorOfId(id);
}

// wxWidgets asks for the cursor as the pointer moves; the answer is the id that the last draw or
// mode change left in m_cursorId.
void CPlayerView::OnSetCursor(wxSetCursorEvent& event) { event.SetCursor(CursorOfId(m_cursorId)); }

// Real-time play and walk-through in the 3D views: the roam commands and the run they start.
// The run is a timer on the view, one pass per tick, instead of a loop pumping messages: every
// command, key and mouse event is handled between two passes, and whatever clears
// g_realtime_running (the roam toggle, a mode command, a focus change) ends it at the next pass.
#include "views/velmor_3d_view.h"

#include <wx/app.h>

#include <algorithm>

#include "animation/narration_keyframes.h"
#include "animation/realtime_play.h"
#include "animation/sound_keyframes.h"
#include "widgets/menu_commands.h"
#include "platform/clock.h"
#include "render/picking.h"
#include "scene/areas.h"
#include "scene/billboards.h"
#include "scene/view_settings.h"
#include "views/walk_keys.h"

namespace {

constexpr const char* kRoamPrompt = "按住上下左右键进行漫游";
constexpr int kRoamCursor = 221;
// m_walkKey before a run's first step, and while the left button steers.
constexpr int kNoStepYet = -2;
constexpr int kDragStep = -3;
// A pass at most every 16 ms, about the display's rate: the run waits for its timer between
// passes instead of spinning.
constexpr uint32_t kPassPeriodMs = 16;

// What the view shows of its camera, to tell whether a step changed the picture.
struct CameraPicture {
    float eye[3], target[3], up[3], viewAngle;
    explicit CameraPicture(const Camera& c) : viewAngle(g_view_angle) {
        std::copy_n(c.eye, 3, eye);
        std::copy_n(c.target, 3, target);
        std::copy_n(c.up, 3, up);
    }
    bool operator==(const CameraPicture& o) const {
        return std::equal(eye, eye + 3, o.eye) && std::equal(target, target + 3, o.target) &&
               std::equal(up, up + 3, o.up) && viewAngle == o.viewAngle;
    }
};

}  // namespace

void CVelmor3DView::BindRealtimeCommands() {
    m_realtimeTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RealTimePass(); }, m_realtimeTimer.GetId());
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnRoam(); }, wx_id(kCmdRoam));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFreeRoam(); }, wx_id(kCmdFreeRoam));
    Bind(wxEVT_UPDATE_UI, &CVelmor3DView::OnUpdateRoam, this, wx_id(kCmdRoam));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, wx_id(kCmdFreeRoam));
}

void CVelmor3DView::OnUpdateRoam(wxUpdateUIEvent& event) {
    event.Enable(m_kind == ViewKind::Perspective);
    event.Check(g_realtime_running != 0);
}

void CVelmor3DView::EnterRoamMode() {
    g_pick_state = 0;
    g_mouse_mode = 0;
    m_moveCentreMode = m_moveSelectedMode = m_rotateSelectedMode = m_scaleSelectedMode = 0;
    m_lookAtMode = m_moveViewMode = m_slideViewMode = m_rotateViewMode = m_zoomViewMode = 0;
    g_status_prompt = kRoamPrompt;
    m_cursorId = kRoamCursor;
}

void CVelmor3DView::OnRoam() {
    g_realtime_running = g_realtime_running ? 0 : 1;
    if (!g_realtime_running) return;  // the run sees the flag cleared at its next pass
    EnterRoamMode();
    set_run_length();
    RunRealTimeLoop();
}

void CVelmor3DView::OnFreeRoam() {
    g_realtime_running = 1;
    EnterRoamMode();
    put_camera_at_eye_level(m_camera);
    update_billboards();
    set_run_length();
    RunRealTimeLoop();
}

void CVelmor3DView::RunRealTimeLoop() {
    g_realtime_running = 1;
    g_realtime_quit = 0;
    g_realtime_start = clock_seconds(time_get_time());
    // The first step starts from a cleared move and turn, as after a key press.
    m_walkKey = kNoStepYet;
    m_runMovesWithTime = scene_moves_with_time(g_narration_keyframes);
    // A second start while a run goes on only restarts its clock: there is one timer, never a
    // run inside a run.
    if (!m_realtimeTimer.IsRunning()) m_realtimeTimer.StartOnce(1);
}

bool CVelmor3DView::RealTimePass() {
    if (!g_realtime_running) {
        g_realtime_active = 0;
        stop_realtime_sounds(g_sound_keyframes, g_narration_keyframes);
        return false;
    }
    g_realtime_active = 1;
    const uint32_t passStart = time_get_time();
    realtime_play_step(passStart, g_realtime_start, g_auto_set_keyframes == 1, g_sound_keyframes,
                       g_narration_keyframes);
    const bool firstPass = m_walkKey == kNoStepYet;
    const CameraPicture before(m_camera);
    MoveCameraByKeys();
    // Nothing to draw while neither the viewer nor the scene moves: the frame on screen stands.
    if (firstPass || m_runMovesWithTime || g_show_frame_rate || !(CameraPicture(m_camera) == before)) RenderNow();
    if (!g_realtime_quit) {
        // Armed again after the frame, not periodic: a tick never waits behind another, so a
        // yield of the event loop always finds an end.
        const uint32_t spent = time_get_time() - passStart;
        m_realtimeTimer.StartOnce(static_cast<int>(spent < kPassPeriodMs ? kPassPeriodMs - spent : 1));
        return true;
    }
    // The main window's close asked for the end: the run stops, then the window closes. The
    // run is over either way, so it is left silent and unchecked: the close can still be
    // cancelled at the save question.
    g_realtime_running = 0;
    g_realtime_active = 0;
    stop_realtime_sounds(g_sound_keyframes, g_narration_keyframes);
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, top->GetId());
        close.SetEventObject(top);
        close.SetCanVeto(true);
        top->GetEventHandler()->AddPendingEvent(close);
    }
    return false;
}

void CVelmor3DView::MoveCameraByKeys() {
    WalkInput input;
    input.dragging = m_leftDrag;
    input.drag_dx = m_mousePoint.x - m_pressPoint.x;
    input.drag_dy = m_mousePoint.y - m_pressPoint.y;
    input.key = walk_key_of(g_last_key);
    const int step_key = input.dragging ? kDragStep : input.key;
    if (step_key != m_walkKey) {
        m_walkMove[0] = m_walkMove[1] = m_walkMove[2] = 0;
        m_camera.angles[0] = m_camera.angles[1] = m_camera.angles[2] = 0;
        m_walkKey = step_key;
    }
    const int cursor = walk_camera_step(m_camera, input, m_walkMove, g_transform_speed, g_roam_collision_check != 0,
                                        g_roaming_areas);
    update_billboards();
    if (cursor) m_cursorId = cursor;
}

int CVelmor3DView::TestRoamingMove(const double increments[3], const double moved[3]) const {
    return test_roaming_move(m_camera, increments, moved, g_roaming_areas);
}

// Real-time play and walk-through: the run's clock with its wrap, one pass's sounds, narration,
// music and posing, and the walking step of the viewer's camera with its roaming-area test.
// The perspective view drives these from a timer, so no message pump of its own is needed.
#pragma once

#include <cstdint>

struct Camera;
class CAreaSet;
class CSoundKeyframeList;
class CNarrationKeyframeList;

// Length of a run before it wraps: get_animation_length, at least 30 seconds.
extern double g_animation_length;

// The real-time play state: the loop's flags, the run's clock, the walk's area check, and the
// clock origin of recording runs (the keyframe window's auto-set box).
struct RealtimePlayState {
    int running = 0;             // the loop runs (the roam commands toggle it): camera keys wait
    int active = 0;              // a pass is under way: the main frame's close asks first
    int quit = 0;                // the close request the loop obeys
    int roamCollisionCheck = 1;  // the walking viewer stays inside the roaming areas
    double start = 0.0;          // seconds of the program clock at which the run started
    int autoSetKeyframes = 0;
    double autosetBaseTime = 0.0;
    uint64_t autosetBaseTick = 0;
};
extern RealtimePlayState g_realtime;
// The names the loop, the views and the keyframe window use.
extern int& g_realtime_running;
extern int& g_realtime_active;
extern int& g_realtime_quit;
extern int& g_roam_collision_check;
extern double& g_realtime_start;
extern int& g_auto_set_keyframes;
extern double& g_autoset_base_time;
extern uint64_t& g_autoset_base_tick;

inline constexpr double kMinimumRunLength = 30.0;

// Keys of the walking step; letters are their upper-case character codes ('W', 'S' ...).
enum WalkKey : int {
    kWalkKeyNone = -1,
    kWalkKeyLeft = 0x25,
    kWalkKeyUp = 0x26,
    kWalkKeyRight = 0x27,
    kWalkKeyDown = 0x28,
};

// Cursor ids shown after a walking step with the roaming check on.
inline constexpr int kWalkAllowedCursor = 235;
inline constexpr int kWalkRefusedCursor = 234;

// g_animation_length for a new run.
void set_run_length();
// Clock seconds of a clock reading in ms: the start of a run, or of a wrap.
inline double clock_seconds(uint32_t now_ms) { return now_ms * 0.001; }
// The run's time at clock `now_ms` (the run started at `run_start` seconds) into g_animation_time,
// wrapping to 0 past the run length (`run_start` restarts then); while keys are `recording`
// g_animation_time is left alone. Then the music (when on), the sound and narration keys due,
// and the scene posed at g_animation_time.
void realtime_play_step(uint32_t now_ms, double& run_start, bool recording, CSoundKeyframeList& sounds,
                        CNarrationKeyframeList& narration);
// Whether the picture of the scene changes with the clock alone: keyed objects or walls,
// characters, animated textures or narration subtitles. A run of a scene without any draws only
// when the viewer moves.
bool scene_moves_with_time(const CNarrationKeyframeList& narration);
// Every sound key, the narration and the music stopped: the end of a run.
void stop_realtime_sounds(CSoundKeyframeList& sounds, CNarrationKeyframeList& narration);

// What steers one walking step: a left-button drag (offsets of the current mouse point from
// the press point) or else the key held.
struct WalkInput {
    bool dragging = false;
    int drag_dx = 0, drag_dy = 0;
    int key = kWalkKeyNone;
};

// One walking step of `camera`. `move` (camera space) and the camera's angle increments are
// kept between steps: keys that leave them "unchanged" reuse what the previous step left.
// The pivot moves by the turned move vector and the camera updates; with `check` on, a step
// whose look-ahead point leaves `areas` is undone (turn included). Returns the cursor id to show,
// or 0 when the check is off.
int walk_camera_step(Camera& camera, const WalkInput& input, double move[3], double speed, bool check,
                     const CAreaSet& areas);
// Nonzero when the point one more equal step ahead (the increments applied once more, then the
// camera-space eye turned, plus the pivot and `moved`) is walkable in `areas`.
int test_roaming_move(const Camera& camera, const double increments[3], const double moved[3],
                      const CAreaSet& areas);
// Eye-level walking: the viewer stands at the current world eye, 10 units behind the point it
// looks at, facing the old viewing direction horizontally.
void put_camera_at_eye_level(Camera& camera);

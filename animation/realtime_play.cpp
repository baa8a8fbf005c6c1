/*
 * Runs the clock of real-time play and the walking camera. A play step turns the clock reading
 * into the scene time, wraps it at the run length and passes that one time to sounds, narration
 * and the scene. A walking step turns a drag or key into a camera-space move and angle increments,
 * applies them, and takes the move back if the point ahead is outside the roaming areas. The
 * caller keeps the run's start and the move vector between steps, while the flags and clock
 * origins live in g_realtime.
 */
#include "animation/realtime_play.h"

#include <algorithm>
#include <cmath>

#include "animation/keyframe_editing.h"
#include "animation/keyframes.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "records/camera.h"
#include "platform/sound.h"
#include "scene/camera_maths.h"
#include "scene/view_settings.h"
#include "scene/areas.h"
#include "scene/billboards.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection_walk.h"
#include "scene/wall.h"

double g_animation_length = kMinimumRunLength;
RealtimePlayState g_realtime;
// These references are bound to the fields of g_realtime, so writing through either name changes
// the same value.
int& g_realtime_running = g_realtime.running;
int& g_realtime_active = g_realtime.active;
int& g_realtime_quit = g_realtime.quit;
int& g_roam_collision_check = g_realtime.roamCollisionCheck;
double& g_realtime_start = g_realtime.start;
int& g_auto_set_keyframes = g_realtime.autoSetKeyframes;
double& g_autoset_base_time = g_realtime.autosetBaseTime;
uint64_t& g_autoset_base_tick = g_realtime.autosetBaseTick;

namespace {

constexpr double kOneDegreeRadians = 0.01745331111111111;
constexpr float kMaxViewAngle = 120.0f;
constexpr float kMinViewAngle = 5.0f;
constexpr float kEyeLevelDistance = 10.0f;

void set3(double v[3], double x, double y, double z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

}  // namespace

void set_run_length() {
    const double length = get_animation_length();
    g_animation_length = length < kMinimumRunLength ? kMinimumRunLength : length;
}

void realtime_play_step(uint32_t now_ms, double& run_start, bool recording, CSoundKeyframeList& sounds,
                        CNarrationKeyframeList& narration) {
    if (!recording) {
        const double t = clock_seconds(now_ms) - run_start;
        g_animation_time = t;
        // With a length of 30 and a start at 100 s, a reading of 130500 ms gives t = 30.5: the
        // time becomes 0 and the start 130.5. The half second of overshoot is dropped. The wrap
        // comes before the sounds and narration are updated, so they and the scene get the same
        // time.
        if (t > g_animation_length && g_animation_length > 0) {
            g_animation_time = 0;
            run_start = clock_seconds(now_ms);
        }
    }
    if (g_background_sound_on && g_background_player) g_background_player->play(0, 0);
    sounds.update(g_animation_time);
    narration.update(g_animation_time);
    set_animation_time(g_animation_time);
}

bool scene_moves_with_time(const CNarrationKeyframeList& narration) {
    if (g_scene_objects) {
        const int32_t n = used_objects();
        for (int32_t i = 0; i < n; ++i)
            if (g_scene_objects[i].keyframes) return true;
    }
    for (const CWall& wall : g_walls.walls)
        if (wall.object.keyframes) return true;
    // Limb keys and motions along paths both pose characters: any character may move.
    if (g_characters && used_characters() > 0) return true;
    return has_animated_textures() || !narration.keys().empty();
}

void stop_realtime_sounds(CSoundKeyframeList& sounds, CNarrationKeyframeList& narration) {
    sounds.stopAll();
    // Narration is paused rather than ended; the next key that falls due resumes it.
    narration.stop();
    if (g_background_player) g_background_player->stop();
}

int test_roaming_move(const Camera& camera, const double increments[3], const double moved[3],
                      const CAreaSet& areas) {
    Quaternion q, ahead;
    quat_from_euler(increments[0], increments[1], increments[2], q);
    quat_multiply(camera.orientation, q, ahead);
    // The turn is tried on a copy, so the caller's camera stays as it is.
    Camera turned = camera;
    turned.orientation = ahead;
    const double eye[3] = {camera.local_eye[0], camera.local_eye[1], camera.local_eye[2]};
    double w[3];
    camera_to_world(turned, eye, w);
    // walk_camera_step has already added moved to the pivot, so adding it here looks one step
    // further: after a move of 2 units, the tested point lies another 2 units on.
    const Point5 p{w[0] + camera.pivot.x + moved[0], w[1] + camera.pivot.y + moved[1], w[2] + camera.pivot.z + moved[2],
                   0.0, 0.0};
    return areas.isWalkable(p) ? 1 : 0;
}

int walk_camera_step(Camera& camera, const WalkInput& input, double move[3], double speed, bool check,
                     const CAreaSet& areas) {
    // This is an alias, not a copy: what is written here are the camera's own angles, which
    // update_camera then works from.
    double* increments = camera.angles;
    double turn = 0.0;  // the turn this step makes, undone with a refused step
    // Up and Down shift the eye by the sine of about one degree times the viewing distance,
    // roughly 0.17 at a distance of 10.
    const float climb = static_cast<float>(std::sin(kOneDegreeRadians) * g_look_at_length);
    const float lift = static_cast<float>(5.0 * speed);
    if (input.dragging) {
        // A drag of 100 to the side at speed 1 gives a turn of 1. Forward is negative z, as for W,
        // so a point above the press, with negative drag_dy, walks forward.
        turn = input.drag_dx * speed * 0.01;
        // Moving the mouse above the press point walks forward.
        set3(move, 0, 0, input.drag_dy * speed);
        set3(increments, 0, turn, 0);
    } else {
        switch (input.key) {
            case kWalkKeyLeft:
            case kWalkKeyRight:
                turn = input.key == kWalkKeyLeft ? -speed : speed;
                set3(move, 0, 0, 0);
                set3(increments, 0, turn, 0);
                break;
            // Up and Down change only the eye's height, so the view tilts. They leave move and the
            // increments alone: after a W step at speed 1, the next Up step still moves by -20
            // along z. M and N also leave them alone.
            case kWalkKeyUp: camera.local_eye[1] += climb; break;
            case kWalkKeyDown: camera.local_eye[1] -= climb; break;
            case 'W':
            case 'S':
                set3(move, 0, 0, (input.key == 'W' ? -20.0 : 20.0) * speed);
                set3(increments, 0, 0, 0);
                break;
            case 'A':
            case 'D':
                set3(move, (input.key == 'A' ? -5.0 : 5.0) * speed, 0, 0);
                set3(increments, 0, 0, 0);
                break;
            case 'E':
            case 'Q': {
                const float dy = input.key == 'E' ? lift : -lift;
                // Eye and target shift by the same amount, which keeps the viewing direction level
                // with what it was.
                camera.local_eye[1] += dy;
                camera.local_target[1] += dy;
                set3(move, 0, 0, 0);
                set3(increments, 0, 0, 0);
                break;
            }
            case 'M': g_view_angle = std::min(g_view_angle + 1.0f, kMaxViewAngle); break;
            case 'N': g_view_angle = std::max(g_view_angle - 1.0f, kMinViewAngle); break;
            default:
                set3(move, 0, 0, 0);
                set3(increments, 0, 0, 0);
                break;
        }
    }
    double moved[3];
    // The move is converted before update_camera runs, so it follows the heading the camera had
    // before this step's turn.
    camera_to_world(camera, move, moved);
    camera.pivot.x += moved[0];
    camera.pivot.y += moved[1];
    camera.pivot.z += moved[2];
    update_camera(camera);
    if (!check) return 0;
    if (test_roaming_move(camera, increments, moved, areas)) return kWalkAllowedCursor;
    // The pivot gets the same shift back and the turn is applied with its sign reversed: a Right
    // step at speed 2 turned by 2, and the second update turns by -2.
    camera.pivot.x -= moved[0];
    camera.pivot.y -= moved[1];
    camera.pivot.z -= moved[2];
    increments[1] = -turn;
    update_camera(camera);
    return kWalkRefusedCursor;
}

void put_camera_at_eye_level(Camera& camera) {
    // The heading has to be read first, because the orientation it comes from is reset below.
    const double heading = free_rotate_heading(camera);
    g_look_at_length = kEyeLevelDistance;
    // The pivot takes over the world eye before the local eye is replaced.
    camera.pivot.x = camera.eye[0];
    camera.pivot.y = camera.eye[1];
    camera.pivot.z = camera.eye[2];
    camera.local_eye[0] = 0, camera.local_eye[1] = 0, camera.local_eye[2] = kEyeLevelDistance;
    camera.local_target[0] = camera.local_target[1] = camera.local_target[2] = 0;
    camera.local_up[0] = 0, camera.local_up[1] = 1, camera.local_up[2] = 0;
    quat_identity(camera.orientation);
    // With the orientation at identity, the old heading goes in as the single angle for
    // update_camera to apply, so pitch and roll are dropped.
    set3(camera.angles, 0, heading, 0);
    update_camera(camera);
}

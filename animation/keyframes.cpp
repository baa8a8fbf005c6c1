#include "animation/keyframes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "animation/key_pose.h"
#include "animation/motion_path.h"
#include "animation/pose_workers.h"
#include "scene/camera_maths.h"
#include "platform/ui_services.h"
#include "scene/billboards.h"
#include "scene/character.h"
#include "scene/limbs.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/selection_walk.h"
#include "scene/view_settings.h"
#include "scene/wall.h"

double g_animation_time = 0.0;
Camera* g_current_camera = nullptr;
int g_animated_texture_on = 1;
int g_curve_path_on = 0;
int g_setting_path = 0;
int g_camera_animation_on = 0;

namespace {

int32_t used_limbs(const Character& c) { return c.limbs ? std::clamp(c.limb_count, 0, kMaxLimbs) : 0; }

void set_xyz(Point5& p, double x, double y, double z) {
    p.x = x;
    p.y = y;
    p.z = z;
}

// The record's pose into a key: its offset is minus the centre, its texture switch the global one.
void fill_key_from_object(ObjectKeyframe& key, const SceneObject& o) {
    copy_pose(key, o);
    key.texture_animation_on = g_animated_texture_on;
    set_xyz(key.aux_point, 0.0, 0.0, 0.0);
    set_xyz(key.position, -o.centre.x, -o.centre.y, -o.centre.z);
}

void interpolate_keys(SceneObject& o, const ObjectKeyframe& a, const ObjectKeyframe& b, double t,
                      const CSplineCurve& curve) {
    const double f = (t - a.time) / (b.time - a.time);
    if (g_curve_path_on) {
        const Point5 p = curve.evaluate(static_cast<float>(t));
        set_xyz(o.position, p.x, p.y, p.z);
    } else {
        lerp_xyz(o.position, a.position, b.position, f);
    }
    lerp_xyz(o.scale, a.scale, b.scale, f);
    // q and -q are one rotation: the shorter arc, so keys either side of ±180 degrees do not spin the long way.
    quat_slerp_nearest(a.orientation, b.orientation, f, o.orientation);
    interpolate_key_colours(o, a, b, f);
}

// Posing walks thousands of records whose key nodes and vertex, normal and face arrays lie in
// blocks of their own, each a page or more away from the last record's, and it spends most of
// its time waiting for them. Asking for a record's first two keys two places ahead, and for its
// arrays four places ahead, lets those waits overlap with the posing of the records before it.
// Hints only: they change no value.
constexpr int32_t kKeyPrefetchDistance = 2;
constexpr int32_t kArrayPrefetchDistance = 4;
// The part of a key that the search and the interpolation read.
constexpr size_t kKeyPoseBytes = offsetof(ObjectKeyframe, previous) + sizeof(ObjectKeyframe*);

inline void prefetch_bytes(const void* p, size_t bytes, bool write) {
    const char* base = static_cast<const char*>(p);
    for (size_t at = 0; at < bytes; at += 64) {
        if (write) __builtin_prefetch(base + at, 1);
        else __builtin_prefetch(base + at, 0);
        // A loop of hints alone counts as one without effects and is dropped by the optimiser.
        __asm__ volatile("");
    }
}

inline void prefetch_array(const void* p, int32_t count, size_t size, bool write) {
    if (p && count > 0) prefetch_bytes(p, static_cast<size_t>(count) * size, write);
}

inline void prefetch_keys(const SceneObject& o) {
    const ObjectKeyframe* k = o.keyframes;
    if (!k) return;
    prefetch_bytes(k, kKeyPoseBytes, false);
    if (k->next) prefetch_bytes(k->next, kKeyPoseBytes, false);
}

inline void prefetch_pose_arrays(const SceneObject& o) {
    if (!o.keyframes) return;  // posing leaves such a record alone
    prefetch_array(o.initial_vertices, o.vertex_count, sizeof(Point5), false);
    prefetch_array(o.vertices, o.vertex_count, sizeof(Point5), true);
    prefetch_array(o.vertex_normals, o.vertex_count, sizeof(Point5), true);
    prefetch_array(o.faces, o.face_count, sizeof(ObjectFace), true);
}

// Before posing record i of a block of n records.
inline void prefetch_ahead(const SceneObject* block, size_t i, size_t n) {
    if (i + kArrayPrefetchDistance < n) prefetch_pose_arrays(block[i + kArrayPrefetchDistance]);
    if (i + kKeyPrefetchDistance < n) prefetch_keys(block[i + kKeyPrefetchDistance]);
}

// Before posing a limb: the limb a few places after it in the character's limb block.
inline void prefetch_ahead(const Character* c, const SceneObject* limb) {
    if (c && c->limbs && limb >= c->limbs)
        prefetch_ahead(c->limbs, static_cast<size_t>(limb - c->limbs), static_cast<size_t>(used_limbs(*c)));
}

// What posing works with: the curve it rebuilds from each object's keys, and the cursor it
// moves to each record it poses. The single-record routines use the globals themselves; the
// table passes give each thread a curve and a cursor of its own, so that the threads share no
// writable state.
struct PoseScratch {
    CSplineCurve& curve;
    SceneObject*& cursor;
};

void pose_keys(SceneObject* object, double t, const PoseScratch& scratch);

// Limb trees are at most kMaxLimbs deep; a deeper walk is a loop in the child links.
void pose_children_from_keys(Character* c, SceneObject* limb, double t, int depth, const PoseScratch& scratch);

void pose_child_from_keys(Character* c, SceneObject* limb, double t, Point5 joint, int depth,
                          const PoseScratch& scratch) {
    if (!limb || depth > kMaxLimbs) return;
    prefetch_ahead(c, limb);
    scratch.cursor = limb;
    pose_keys(limb, t, scratch);
    transform_object(limb, rotation_then_translation(limb->orientation, joint.x, joint.y, joint.z));
    pose_children_from_keys(c, limb, t, depth, scratch);
}

void pose_children_from_keys(Character* c, SceneObject* limb, double t, int depth, const PoseScratch& scratch) {
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        if (limb->children[s] != 0)
            pose_child_from_keys(c, character_limb(c, limb->children[s]), t, limb->child_attach[s], depth + 1,
                                 scratch);
    }
}

Character* selected_character() {
    return g_character_selection ? character_at(g_character_selection->character) : nullptr;
}

}  // namespace

double wrap_cycle_time(double t, double cycle_length) {
    if (cycle_length == 0.0 || !std::isfinite(cycle_length)) return t;
    return t - cycle_length * std::trunc(t / cycle_length);
}

// ---- posing

namespace {

void pose_keys(SceneObject* object, double t, const PoseScratch& scratch) {
    if (!object || !object->keyframes) return;
    const ObjectKeyframe* head = object->keyframes;
    if (g_curve_path_on) {
        CSplineCurve& curve = scratch.curve;
        curve.clear();
        curve.addControlPoint(head->position.x, head->position.y, head->position.z, head->time);
        const ObjectKeyframe* last = head;
        for (const ObjectKeyframe* k = head; k; k = k->next) {
            curve.addControlPoint(k->position.x, k->position.y, k->position.z, k->time);
            last = k;
        }
        curve.addControlPoint(last->position.x, last->position.y, last->position.z, last->time);
    }
    if (head->time > t) {
        copy_pose(*object, *head);
        return;
    }
    const ObjectKeyframe* k = head;
    for (;;) {
        if (k->time == t) {
            copy_pose(*object, *k);
            return;
        }
        if (k->time > t) {
            // Every key before this one lies at or before t, so the bracket has a positive span.
            interpolate_keys(*object, *k->previous, *k, t, scratch.curve);
            return;
        }
        if (!k->next) {
            copy_pose(*object, *k);
            return;
        }
        k = k->next;
    }
}

void pose_object(SceneObject* o, double t, const PoseScratch& scratch) {
    if (!o || !o->keyframes) return;
    if (o->cyclic) t = wrap_cycle_time(t, o->cycle_length);
    pose_keys(o, t, scratch);
    // R x S x T written out: S scales the columns of R, T replaces the fourth row.
    Matrix4 m;
    quat_to_matrix(o->orientation, m);
    const double s[3] = {o->scale.x, o->scale.y, o->scale.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[4 * r + c] *= s[c];
    m.m[12] = -o->position.x;
    m.m[13] = -o->position.y;
    m.m[14] = -o->position.z;
    transform_object(o, m);
}

void pose_limb_tree(Character* character, int32_t root, double t, const PoseScratch& scratch) {
    SceneObject* limb = character_limb(character, root);
    if (!limb || !limb->keyframes) return;
    prefetch_ahead(character, limb);
    scratch.cursor = limb;
    pose_keys(limb, t, scratch);
    transform_object(limb, rotation_then_translation(limb->orientation, -limb->position.x, -limb->position.y,
                                                     -limb->position.z));
    pose_children_from_keys(character, limb, t, 0, scratch);
}

void pose_character(Character* character, double t, const PoseScratch& scratch) {
    if (!character || used_limbs(*character) == 0) return;
    if (character->cyclic) t = wrap_cycle_time(t, character->cycle_length);
    pose_limb_tree(character, first_root_limb(character), t, scratch);
}

// The scratch of the calling thread: the globals themselves.
PoseScratch calling_thread_scratch() { return {g_scratch_curve, g_current_object}; }

// Blocks of about a hundred records' posing: objects and walls one record each, characters
// up to kMaxLimbs.
constexpr int64_t kObjectsPerBlock = 128;
constexpr int64_t kCharactersPerBlock = 2;

// One block of posing work: a run of one of the three tables.
struct PoseTask {
    enum Table { kObjects, kWalls, kCharacters } table;
    int64_t first, last;
};

void add_tasks(std::vector<PoseTask>& tasks, PoseTask::Table table, int64_t count, int64_t per_block) {
    for (int64_t first = 0; first < count; first += per_block)
        tasks.push_back({table, first, std::min(count, first + per_block)});
}

void pose_object_run(SceneObject* objects, int64_t first, int64_t last, double t, const PoseScratch& scratch) {
    for (int64_t i = first; i < last; ++i) {
        prefetch_ahead(objects, static_cast<size_t>(i), static_cast<size_t>(last));
        scratch.cursor = &objects[i];
        pose_object(&objects[i], t, scratch);
    }
}

void pose_wall_run(std::vector<CWall>& walls, int64_t first, int64_t last, double t, const PoseScratch& scratch) {
    for (int64_t i = first; i < last; ++i) {
        if (i + kArrayPrefetchDistance < last) prefetch_pose_arrays(walls[i + kArrayPrefetchDistance].object);
        if (i + kKeyPrefetchDistance < last) prefetch_keys(walls[i + kKeyPrefetchDistance].object);
        scratch.cursor = &walls[i].object;
        pose_object(&walls[i].object, t, scratch);
    }
}

void pose_character_run(int64_t first, int64_t last, double t, const PoseScratch& scratch) {
    // While the path is being recorded the selected character stays where the user puts it.
    const Character* skipped = g_setting_path ? selected_character() : nullptr;
    for (int64_t i = first; i < last; ++i)
        if (&g_characters[i] != skipped) pose_character(&g_characters[i], t, scratch);
}

// Every record poses from its own fields alone, so the tasks run in any order and on any
// thread, each thread with scratch of its own. The cursor and the scratch curve of the
// calling thread are left alone; the table passes below set the cursor as they say.
void run_pose_tasks(const std::vector<PoseTask>& tasks, double t) {
    run_pose_blocks(static_cast<int64_t>(tasks.size()), 1, [&tasks, t](int64_t first, int64_t last) {
        thread_local CSplineCurve curve;
        SceneObject* cursor = nullptr;
        const PoseScratch scratch{curve, cursor};
        for (int64_t i = first; i < last; ++i) {
            const PoseTask& task = tasks[i];
            switch (task.table) {
                case PoseTask::kObjects: pose_object_run(g_scene_objects, task.first, task.last, t, scratch); break;
                case PoseTask::kWalls: pose_wall_run(g_walls.walls, task.first, task.last, t, scratch); break;
                case PoseTask::kCharacters: pose_character_run(task.first, task.last, t, scratch); break;
            }
        }
    });
}

void add_object_tasks(std::vector<PoseTask>& tasks) {
    if (g_scene_objects) add_tasks(tasks, PoseTask::kObjects, used_objects(), kObjectsPerBlock);
}

void add_wall_tasks(std::vector<PoseTask>& tasks) {
    add_tasks(tasks, PoseTask::kWalls, static_cast<int64_t>(g_walls.walls.size()), kObjectsPerBlock);
}

void add_character_tasks(std::vector<PoseTask>& tasks) {
    if (g_characters) add_tasks(tasks, PoseTask::kCharacters, used_characters(), kCharactersPerBlock);
}

// The task list is kept between calls: posing runs for every frame.
std::vector<PoseTask>& pose_tasks() {
    static std::vector<PoseTask> tasks;
    tasks.clear();
    return tasks;
}

// The table passes leave the cursor on the last record of the last table they walk that has
// records (a character pass leaves it where it was).
void leave_cursor_on_last_wall() {
    if (!g_walls.walls.empty()) g_current_object = &g_walls.walls.back().object;
}

}  // namespace

void apply_object_keyframes(SceneObject* object, double t) { pose_keys(object, t, calling_thread_scratch()); }

void apply_object_at_time(double t) { pose_object(g_current_object, t, calling_thread_scratch()); }

void set_animation_time(double t) {
    if (g_camera_animation_on && !g_realtime_running) apply_camera_at_time(t);
    // Objects, walls and characters in one pass over the posing threads. The billboards and the
    // selection centre depend on the objects alone, so they follow it.
    std::vector<PoseTask>& tasks = pose_tasks();
    add_object_tasks(tasks);
    add_wall_tasks(tasks);
    add_character_tasks(tasks);
    run_pose_tasks(tasks, t);
    update_billboards();
    update_object_selection_centre();
    leave_cursor_on_last_wall();
}

void apply_objects_at_time(double t) {
    if (!g_scene_objects) return;
    std::vector<PoseTask>& tasks = pose_tasks();
    add_object_tasks(tasks);
    run_pose_tasks(tasks, t);
    update_billboards();  // leaves the cursor on the last object
}

void apply_walls_at_time(double t) {
    std::vector<PoseTask>& tasks = pose_tasks();
    add_wall_tasks(tasks);
    run_pose_tasks(tasks, t);
    leave_cursor_on_last_wall();
}

void apply_characters_at_time(double t) {
    std::vector<PoseTask>& tasks = pose_tasks();
    add_character_tasks(tasks);
    run_pose_tasks(tasks, t);
}

void apply_character_at_time(Character* character, double t) {
    pose_character(character, t, calling_thread_scratch());
}

void apply_limb_tree_at_time(Character* character, int32_t root, double t) {
    pose_limb_tree(character, root, t, calling_thread_scratch());
}

void apply_child_limbs_at_time(Character* character, SceneObject* limb, double t, Point5 joint) {
    pose_child_from_keys(character, limb, t, joint, 1, calling_thread_scratch());
}

void apply_camera_keyframes(Camera* camera, double t) {
    if (!camera || !camera->keyframes) return;
    if (camera->cyclic) t = wrap_cycle_time(t, camera->cycle_length);
    const CameraKeyframe* k = camera->keyframes;
    while (k && k->time != t && !(k->time > t)) k = k->next;
    if (!k) return;  // past the last key
    auto to_floats = [](float* out, const Point5& p) {
        out[0] = static_cast<float>(p.x);
        out[1] = static_cast<float>(p.y);
        out[2] = static_cast<float>(p.z);
    };
    if (k->time == t) {
        to_floats(camera->local_target, k->local_target);
        to_floats(camera->local_eye, k->local_eye);
        to_floats(camera->local_up, k->local_up);
        camera->pivot = k->pivot;
        camera->orientation = k->orientation;
    } else {
        const CameraKeyframe* a = k->previous;
        if (!a) return;  // before the first key
        const double f = (t - a->time) / (k->time - a->time);
        Point5 p{};
        lerp_xyz(p, a->local_target, k->local_target, f);
        to_floats(camera->local_target, p);
        lerp_xyz(p, a->local_eye, k->local_eye, f);
        to_floats(camera->local_eye, p);
        lerp_xyz(p, a->local_up, k->local_up, f);
        to_floats(camera->local_up, p);
        lerp_xyz(camera->pivot, a->pivot, k->pivot, f);
        quat_slerp_nearest(a->orientation, k->orientation, f, camera->orientation);
    }
    const double eye[3] = {camera->local_eye[0], camera->local_eye[1], camera->local_eye[2]};
    const double target[3] = {camera->local_target[0], camera->local_target[1], camera->local_target[2]};
    const double up[3] = {camera->local_up[0], camera->local_up[1], camera->local_up[2]};
    double w[3];
    camera_to_world(*camera, eye, w);
    for (int i = 0; i < 3; ++i) camera->eye[i] = static_cast<float>(w[i] + (&camera->pivot.x)[i]);
    camera_to_world(*camera, target, w);
    for (int i = 0; i < 3; ++i) camera->target[i] = static_cast<float>(w[i] + (&camera->pivot.x)[i]);
    camera_to_world(*camera, up, w);
    for (int i = 0; i < 3; ++i) camera->up[i] = static_cast<float>(w[i]);
}

void apply_camera_at_time(double t) {
    g_current_camera = g_perspective_camera;
    apply_camera_keyframes(g_current_camera, t);
    update_billboards();
}

// ---- recording

namespace {

// The key at t of the time-sorted list at `head` is filled again; without one a new key is
// filled and linked in before the first later key.
template <typename Key, typename Fill>
void record_key_at(Key*& head, double t, Fill&& fill) {
    Key* before = nullptr;  // the new key goes after this one (null: at the head)
    for (Key* k = head; k; before = k, k = k->next) {
        if (k->time == t) {
            fill(*k);
            return;
        }
        if (k->time > t) break;
    }
    auto* key = new Key{};
    fill(*key);
    key->time = t;
    key->previous = before;
    key->next = before ? before->next : head;
    if (key->next) key->next->previous = key;
    if (before) before->next = key;
    else head = key;
}

}  // namespace

void insert_object_keyframe(double t, SceneObject* object, int limb_flag) {
    if (!object) return;
    if (!object->keyframes && limb_flag == 0) store_initial_shape(object);
    record_key_at(object->keyframes, t, [object](ObjectKeyframe& k) { fill_key_from_object(k, *object); });
}

void insert_camera_keyframe(double t) {
    Camera* camera = g_current_camera;
    if (!camera) return;
    auto fill = [camera](CameraKeyframe& k) {
        set_xyz(k.local_target, camera->local_target[0], camera->local_target[1], camera->local_target[2]);
        set_xyz(k.local_eye, camera->local_eye[0], camera->local_eye[1], camera->local_eye[2]);
        set_xyz(k.local_up, camera->local_up[0], camera->local_up[1], camera->local_up[2]);
        k.pivot = camera->pivot;
        k.orientation = camera->orientation;
    };
    record_key_at(camera->keyframes, t, fill);
}

void insert_keyframes_at_time(double t) {
    if (t < 0.0) {
        message_box_ok("零(time = 0.0)时间前不能插入关键帧 !");
        return;
    }
    if (g_camera_animation_on) {
        g_current_camera = g_perspective_camera;
        insert_camera_keyframe(t);
    }
    insert_selected_object_keyframes(t);
    insert_selected_wall_keyframes(t);
    insert_character_keyframes(t);
}

void insert_selected_object_keyframes(double t) {
    const ObjectSelection* s = g_object_selection;
    if (!s) return;
    const Point5 reference = s->reference_point;
    for_each_selected_object([&](SceneObject* o) {
        o->centre = reference;
        insert_object_keyframe(t, o, 0);
    });
}

void insert_selected_wall_keyframes(double t) {
    for_each_selected_wall([&](SceneObject* o) {
        o->centre = g_walls.selectionCentre;
        insert_object_keyframe(t, o, 0);
    });
}

void insert_character_keyframes(double t) {
    Character* c = selected_character();
    if (!c) return;
    find_root_limb(c);
    insert_character_limb_keyframes(c, t);
}

void insert_character_limb_keyframes(Character* character, double t) {
    if (!character) return;
    for_each_limb(character, [&](SceneObject* limb) { insert_object_keyframe(t, limb, 1); });
}

// ---- clearing

void clear_all_keyframes() {
    g_current_camera = g_perspective_camera;
    clear_camera_keyframes();
    if (g_scene_objects) {
        const int32_t count = used_objects();
        for (int32_t i = 0; i < count; ++i) {
            g_current_object = &g_scene_objects[i];
            free_object_keyframes(g_current_object);
        }
    }
    for (CWall& wall : g_walls.walls) free_object_keyframes(&wall.object);
    for (int32_t n = 1; g_characters && n <= used_characters(); ++n)
        for_each_limb(&g_characters[n - 1], [](SceneObject* limb) { free_object_keyframes(limb); });
}

void clear_selected_keyframes() {
    if (g_camera_animation_on) {
        g_current_camera = g_perspective_camera;
        clear_camera_keyframes();
    }
    for_each_selected_object([](SceneObject* o) { free_object_keyframes(o); });
    for_each_selected_wall([](SceneObject* o) { free_object_keyframes(o); });
    for_each_selected_character(
        [](Character* c) { for_each_limb(c, [](SceneObject* limb) { free_object_keyframes(limb); }); });
}

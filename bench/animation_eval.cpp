// One go-to-time (set_animation_time) over a full scene: 10,000 animated objects and 100
// characters of 50 limbs, every object and limb a cube (8 vertices, 12 triangles) with keys at
// 0, 1 and 2 s; the limbs form a tree of five chains of ten below the root. The times step
// through the keyed span, so every call interpolates and rebuilds every mesh. Prints the
// milliseconds per evaluation (the aim is under 2 ms) beside its baseline measured in the same
// run: the same evaluations posed on the calling thread alone, as before posing was spread
// over threads. Also with curve paths on, where the scratch curve is rebuilt from each
// object's keys on every call. Then frames per second of
// real-time play of that scene off-screen (OSMesa, 512 x 384): one pass of the run each frame
// (clock step, sound and narration keys, posing, a walking step) and the view's scene drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "animation/keyframes.h"
#include "animation/narration_keyframes.h"
#include "animation/pose_workers.h"
#include "animation/realtime_play.h"
#include "animation/sound_keyframes.h"
#include "bench/bench_scene.h"
#include "fileio/view_state.h"
#include "render/object_drawing.h"
#include "render/view_camera.h"
#include "scene/areas.h"
#include "scene/lights_winds.h"
#include "scene/character.h"
#include "scene/scene_object.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kCharacters = 100;
constexpr int kLimbs = 50;

void make_cube(SceneObject& o, Point5 centre, double h) {
    static const int corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                     {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    o.vertex_count = 8;
    o.face_count = 12;
    o.vertices = new Point5[8]{};
    o.initial_vertices = new Point5[8]{};
    o.vertex_normals = new Point5[8]{};
    o.faces = new ObjectFace[12]{};
    for (int i = 0; i < 8; ++i)
        o.vertices[i] = {centre.x + h * corners[i][0], centre.y + h * corners[i][1], centre.z + h * corners[i][2], 0, 0};
    for (int f = 0; f < 12; ++f) o.faces[f] = {faces[f][0], faces[f][1], faces[f][2], {}};
    o.centre = centre;
    o.scale = {1, 1, 1, 0, 0};
    o.orientation = {0, 0, 0, 1};
    o.solid = o.visible = 1;
}

// Three keys: the object moves 30 units along x and turns half a turn about y.
void key_it(SceneObject& o, int limb_flag) {
    for (int k = 0; k < 3; ++k) {
        insert_object_keyframe(k, &o, limb_flag);
    }
    int k = 0;
    for (ObjectKeyframe* key = o.keyframes; key; key = key->next, ++k) {
        key->position.x -= 15.0 * k;
        const double h = 0.25 * 3.141592653589793 * k;
        key->orientation = {0, std::sin(h), 0, std::cos(h)};
    }
}

struct Scene {
    Scene() {
        allocate_object_table();
        for (int n = 0; n < kObjects; ++n) {
            SceneObject& o = g_scene_objects[g_scene_object_count++];
            std::snprintf(o.name, sizeof o.name, "box_%d", n);
            make_cube(o, {(n % 100) * 30.0, (n / 100) * 30.0, 0, 0, 0}, 5.0);
            key_it(o, 0);
        }
        allocate_character_table();
        for (int c = 0; c < kCharacters; ++c) {
            Character& ch = g_characters[g_character_count++];
            std::snprintf(ch.name, sizeof ch.name, "body_%d", c);
            allocate_limb_block(&ch);
            ch.limb_count = kLimbs;
            for (int n = 1; n <= kLimbs; ++n) {
                SceneObject& limb = ch.limbs[n - 1];
                std::snprintf(limb.name, sizeof limb.name, "body_%d_limb_%d", c, n);
                const int chain = (n - 2) / 10, depth = (n - 2) % 10;
                const Point5 centre = n == 1 ? Point5{c * 100.0, 0, 500, 0, 0}
                                             : Point5{c * 100.0 + chain * 10.0, -10.0 * (depth + 1), 500, 0, 0};
                make_cube(limb, centre, 2.0);
                store_initial_shape(&limb);
                // Root: chains start in its five slots; every other limb carries the next of its chain.
                const int parent = n == 1 ? 0 : (depth == 0 ? 1 : n - 1);
                limb.parent = parent;
                if (parent) {
                    SceneObject& p = ch.limbs[parent - 1];
                    const int slot = parent == 1 ? chain : 0;
                    p.children[slot] = n;
                    p.initial_child_attach[slot] = {centre.x - p.centre.x, centre.y - p.centre.y, 0, 0, 0};
                    p.child_attach[slot] = centre;
                }
            }
            for (int n = 1; n <= kLimbs; ++n) key_it(ch.limbs[n - 1], 1);
        }
    }
    ~Scene() {
        clear_all_keyframes();
        free_all_characters();
        free_object_table();
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// Steps the time through the keyed span, so every call interpolates.
void step_time(double& t) {
    t += 0.0137;
    if (t >= 2.0) t -= 2.0;
}

// Milliseconds per evaluation of `evaluations` calls posed on the calling thread alone.
double one_thread_ms(int64_t evaluations) {
    const int threads = pose_thread_count();
    set_pose_thread_count(1);
    double t = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < evaluations; ++i) {
        step_time(t);
        set_animation_time(t);
        benchmark::DoNotOptimize(g_scene_objects[0].vertices[0].x);
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    set_pose_thread_count(threads);
    return elapsed.count() / static_cast<double>(evaluations);
}

void evaluate(benchmark::State& state, int curve_paths) {
    scene();
    g_curve_path_on = curve_paths;
    double t = 0.0;
    set_animation_time(t);  // the posing threads start outside the timing
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step_time(t);
        set_animation_time(t);
        benchmark::DoNotOptimize(g_scene_objects[0].vertices[0].x);
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    const double ms = elapsed.count() / static_cast<double>(state.iterations());
    // The baseline over as many evaluations as take about as long as the run itself did.
    const double baseline = one_thread_ms(std::max<int64_t>(10, state.iterations() / 3));
    g_curve_path_on = 0;
    state.counters["ms_per_evaluation"] = ms;
    state.counters["baseline_ms_one_thread"] = baseline;
    state.counters["times_faster"] = baseline / ms;
    state.counters["threads"] = pose_thread_count();
    state.counters["objects"] = kObjects;
    state.counters["limbs"] = kCharacters * kLimbs;
}

void BM_SetAnimationTime(benchmark::State& state) { evaluate(state, 0); }
void BM_SetAnimationTimeCurvePaths(benchmark::State& state) { evaluate(state, 1); }

void BM_RealtimePlayFrame(benchmark::State& state) {
    scene();
    static bench_scene::OffscreenContext context;
    if (!context.ok) {
        state.SkipWithError("no off-screen context");
        return;
    }
    Camera camera{};
    reset_view_camera(camera, ViewKind::Perspective, 6000.0f);
    camera.pivot = {1500, 1500, -250, 0, 0};
    update_camera(camera);
    set_default_lights();
    const float grey[3] = {0.6f, 0.6f, 0.6f};
    CAreaSet no_areas;
    double move[3] = {0, 0, 0};
    WalkInput walk;
    walk.key = 'W';
    set_run_length();
    double start = 0.0;
    uint32_t clock_ms = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        clock_ms += 16;  // a steady 60 Hz clock: every frame poses a new time
        realtime_play_step(clock_ms, start, false, g_sound_keyframes, g_narration_keyframes);
        walk_camera_step(camera, walk, move, 0.01, true, no_areas);
        draw_view_scene(camera, grey, false);
        glFinish();
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SetAnimationTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetAnimationTimeCurvePaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealtimePlayFrame)->Unit(benchmark::kMillisecond);

}  // namespace

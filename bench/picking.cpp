// Pick time and frame time of a 3D view in a scene of 1,000 objects of 1,000 triangles each
// (1,000,000 triangles), off-screen (OSMesa, 512 x 384): a click in whole-object mode (the name
// pass sends every object's faces as vertex arrays), a click in triangle mode (a name record per
// face), a rubber band over the whole view in triangle mode (more hits than the select buffer
// holds), and the frame that follows a click, pick pass included, beside the same frame without
// a pick. The time column is the time of one pick or one frame.
#include <benchmark/benchmark.h>

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <cstdio>
#include <vector>

#include "bench/bench_scene.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "render/view_camera.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"

namespace {

using namespace bench_scene;

struct Scene : OffscreenContext {
    Scene() {
        if (!ok || !allocate_object_table()) return;
        add_tiles("tile_%d", [](SceneObject*, int) {});
        reset_view_camera(camera, ViewKind::Perspective, 5000);
        g_perspective_camera = &camera;
        g_active_camera = &camera;
        set_default_lights();
        g_show_textures = 0;
        g_smooth_shading = 1;
        g_flat_shading = 1;
        g_last_key = -1;
    }
    ~Scene() {
        clear_object_selection();
        free_object_table();
        g_perspective_camera = nullptr;
        g_active_camera = nullptr;
    }
    Camera camera{};
};

Scene& scene() {
    static Scene s;
    return s;
}

constexpr float kGrey[3] = {0.6f, 0.6f, 0.6f};

// One frame of the view: the pick pass when due, then the scene.
void frame(Scene& s, int x0, int y0, int x1, int y1) {
    if (pick_pass_due()) run_pick_pass(s.camera, x0, y0, x1, y1);
    draw_view_scene(s.camera, kGrey, false);
    glFinish();
}

void pick(benchmark::State& state, int mode, int x0, int y0, int x1, int y1) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no off-screen context");
        return;
    }
    g_mouse_mode = mode;
    int hits = 0;
    for (int i = 0; i < 3; ++i) run_pick_pass(s.camera, x0, y0, x1, y1);
    for (auto _ : state) {
        hits = run_pick_pass(s.camera, x0, y0, x1, y1);
        glFinish();
    }
    state.counters["hits"] = hits;
    state.counters["triangles"] = kTriangles;
    g_mouse_mode = 0;
}

void BM_PickObjectClick(benchmark::State& state) { pick(state, 23, kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2); }

void BM_PickTriangleClick(benchmark::State& state) { pick(state, 22, kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2); }

void BM_PickTrianglesBand(benchmark::State& state) { pick(state, 22, 0, 0, kWidth - 1, kHeight - 1); }

void frames(benchmark::State& state, int mode) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no off-screen context");
        return;
    }
    g_mouse_mode = mode;
    for (int i = 0; i < 8; ++i) frame(s, kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2);
    for (auto _ : state) frame(s, kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    g_mouse_mode = 0;
}

void BM_FrameWithObjectPick(benchmark::State& state) { frames(state, 23); }

void BM_FrameWithoutPick(benchmark::State& state) { frames(state, 0); }

}  // namespace

BENCHMARK(BM_PickObjectClick)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PickTriangleClick)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PickTrianglesBand)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FrameWithObjectPick)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FrameWithoutPick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Pick time and frame time of a 3D view in a scene of 1,000 objects of 1,000 triangles each
// (1,000,000 triangles), off-screen (OSMesa, 512 x 384): a click in whole-object mode (the name
// pass sends every object's faces as vertex arrays), a click in triangle mode, rubber bands in
// triangle mode over the whole view (more hits than the select buffer holds) and over a part of
// it, each beside its peer: GL's selection mode naming every face, as the triangle picks were
// found before, with the same hit processing. Then the frame that follows a click, pick pass
// included, beside the same frame without a pick. The time column is the time of one pick or one
// frame.
#include <benchmark/benchmark.h>

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_scene.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "render/view_camera.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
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

// The peer: the pick pass of triangle mode in GL's selection mode, every face named.
int pick_by_gl_selection(const Camera& camera, int x0, int y0, int x1, int y1) {
    static GLuint buffer[kSelectBufferSize];
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glSelectBuffer(kSelectBufferSize, buffer);
    glRenderMode(GL_SELECT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPickMatrix((x0 + x1) / 2.0, viewport[3] - (y0 + y1) / 2.0, std::abs(x1 - x0) + 2.0, std::abs(y1 - y0) + 2.0,
                  viewport);
    gluPerspective(g_view_angle, static_cast<double>(viewport[2]) / viewport[3], kViewNearPlane, kViewFarPlane);
    gluLookAt(camera.eye[0], camera.eye[1], camera.eye[2], camera.target[0], camera.target[1], camera.target[2],
              camera.up[0], camera.up[1], camera.up[2]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    name_scene_objects();
    const int hits = glRenderMode(GL_RENDER);
    if (hits > 0) {
        pick_objects(hits, buffer);
        update_object_selection_centre();
    }
    return hits;
}

void pick_gl(benchmark::State& state, int x0, int y0, int x1, int y1) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no off-screen context");
        return;
    }
    g_mouse_mode = 22;
    int hits = 0;
    for (auto _ : state) {
        hits = pick_by_gl_selection(s.camera, x0, y0, x1, y1);
        glFinish();
    }
    state.counters["hits"] = hits;
    state.counters["triangles"] = kTriangles;
    g_mouse_mode = 0;
}

// A band of 6 x 6 pixels in the middle, through all ten layers of tiles: fewer hits than the
// buffer holds.
constexpr int kPartX0 = kWidth / 2 - 3, kPartY0 = kHeight / 2 - 3, kPartX1 = kWidth / 2 + 3, kPartY1 = kHeight / 2 + 3;

void BM_PickObjectClick(benchmark::State& state) { pick(state, 23, kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2); }

void BM_PickTriangleClick(benchmark::State& state) { pick(state, 22, kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2); }

void BM_PickTrianglesBand(benchmark::State& state) { pick(state, 22, 0, 0, kWidth - 1, kHeight - 1); }
void BM_PickTrianglesBandGLSelection(benchmark::State& state) { pick_gl(state, 0, 0, kWidth - 1, kHeight - 1); }
void BM_PickTrianglesPartBand(benchmark::State& state) { pick(state, 22, kPartX0, kPartY0, kPartX1, kPartY1); }
void BM_PickTrianglesPartBandGLSelection(benchmark::State& state) { pick_gl(state, kPartX0, kPartY0, kPartX1, kPartY1); }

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
BENCHMARK(BM_PickTrianglesBandGLSelection)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PickTrianglesPartBand)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PickTrianglesPartBandGLSelection)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FrameWithObjectPick)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FrameWithoutPick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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

#include "render/object_drawing.h"
#include "render/picking.h"
#include "render/view_camera.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"

namespace {

constexpr int kWidth = 512, kHeight = 384;
constexpr int kObjects = 1000;
constexpr int kGrid = 25;  // 25 x 20 quads: 1,000 triangles an object
constexpr int kTriangles = kObjects * 1000;

struct Scene {
    Scene() : buffer(static_cast<size_t>(kWidth) * kHeight * 4) {
        ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        ok = ctx && OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight);
        if (!ok || !allocate_object_table()) return;
        glViewport(0, 0, kWidth, kHeight);
        // A 10 x 10 x 10 block of wavy tiles around the origin, each 200 units wide.
        for (int n = 0; n < kObjects; ++n) {
            SceneObject* o = &g_scene_objects[g_scene_object_count++];
            std::snprintf(o->name, sizeof o->name, "tile_%d", n);
            const double ox = (n % 10 - 5) * 300.0, oy = (n / 10 % 10 - 5) * 300.0, oz = (n / 100 - 5) * 300.0;
            const int columns = kGrid + 1, rows = kGrid * 4 / 5 + 1;
            o->vertex_count = columns * rows;
            o->vertices = new Point5[o->vertex_count];
            o->vertex_normals = new Point5[o->vertex_count];
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    o->vertices[r * columns + c] = {ox + c * 8.0, oy + r * 8.0, oz + ((r + c) % 2) * 3.0, 0, 0};
                    o->vertex_normals[r * columns + c] = {0, 0, -1, 0, 0};
                }
            o->face_count = 2 * (columns - 1) * (rows - 1);
            o->faces = new ObjectFace[o->face_count];
            int f = 0;
            for (int r = 0; r + 1 < rows; ++r)
                for (int c = 0; c + 1 < columns; ++c) {
                    const int a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
                    o->faces[f++] = {a, b, e, {0, 0, -1, 0, 0}};
                    o->faces[f++] = {a, e, d, {0, 0, -1, 0, 0}};
                }
            o->diffuse = {0.2 + (n % 7) * 0.1, 0.5, 0.8, 0, 0};
            o->centre = {ox + 100, oy + 80, oz, 0, 0};
            compute_object_bounds(o);
        }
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
        if (ctx) OSMesaDestroyContext(ctx);
    }
    OSMesaContext ctx = nullptr;
    std::vector<uint8_t> buffer;
    Camera camera{};
    bool ok = false;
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

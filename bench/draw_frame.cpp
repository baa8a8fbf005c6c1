// Frames per second of a 3D view's scene drawing (distance sort, clear, projection, the four
// shaded passes) for a scene of 1,000 objects of 1,000 triangles each, off-screen (OSMesa, 512 x
// 384), flat and smooth lit and with the sparse outlines of a moving view.
#include <benchmark/benchmark.h>

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "render/object_drawing.h"
#include "render/view_camera.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"

namespace {

constexpr int kWidth = 512, kHeight = 384;
constexpr int kObjects = 1000;
constexpr int kGrid = 25;  // 25 x 20 quads: 1,000 triangles an object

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
            o->specular = {0.3, 0.3, 0.3, 0, 0};
            o->shininess = 20;
            o->centre = {ox + 100, oy + 80, oz, 0, 0};
            if (n % 10 == 0) o->transparency.x = 0.5;  // a share for the blended pass
            compute_object_bounds(o);
        }
        reset_view_camera(camera, ViewKind::Perspective, 5000);
        g_perspective_camera = &camera;
        set_default_lights();
        g_show_textures = 0;
    }
    ~Scene() {
        free_object_table();
        g_perspective_camera = nullptr;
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

void draw_frames(benchmark::State& state, int smooth, bool moving) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no off-screen context");
        return;
    }
    g_smooth_shading = smooth;
    g_flat_shading = 1;
    const float grey[3] = {0.6f, 0.6f, 0.6f};
    for (auto _ : state) {
        apply_scene_lights();
        draw_view_scene(s.camera, grey, moving);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = kObjects * 1000;
}

void BM_ShadedFrameFlat(benchmark::State& state) { draw_frames(state, 0, false); }
void BM_ShadedFrameSmooth(benchmark::State& state) { draw_frames(state, 1, false); }
void BM_MovingFrameOutlines(benchmark::State& state) { draw_frames(state, 1, true); }

}  // namespace

BENCHMARK(BM_ShadedFrameFlat)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadedFrameSmooth)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingFrameOutlines)->Iterations(3)->Unit(benchmark::kMillisecond);

// Frames and triangles per second of a 3D view's scene drawing (distance sort, clear, projection,
// the four shaded passes) for a scene of 1,000 objects of 1,000 triangles each, off-screen (OSMesa,
// 512 x 384): flat and smooth lit, smooth with two texture layers, and the sparse outlines of a
// moving view; beside them the driver's batched figure: the same triangles, built into arrays
// once, lit the same and sent with one glDrawArrays per object.
#include <benchmark/benchmark.h>

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <algorithm>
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
constexpr int kTriangles = kObjects * 1000;

struct Scene {
    Scene() : buffer(static_cast<size_t>(kWidth) * kHeight * 4) {
        ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        ok = ctx && OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight);
        if (!ok || !allocate_object_table()) return;
        glViewport(0, 0, kWidth, kHeight);
        upload(checker, {255, 255, 255, 90, 90, 90, 90, 90, 90, 255, 255, 255});
        upload(lightMap, {255, 230, 200, 180, 160, 140, 120, 110, 100, 220, 200, 180});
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
            // Two texture layers over the vertices, shown while textures are on.
            o->uv1_count = o->uv2_count = o->vertex_count;
            o->uv1 = new UvPair[o->vertex_count];
            o->uv2 = new UvPair[o->vertex_count];
            for (int v = 0; v < o->vertex_count; ++v) {
                o->uv1[v] = {(v % columns) / 5.0, (v / columns) / 5.0};
                o->uv2[v] = {(v % columns) / double(columns - 1), (v / columns) / double(rows - 1)};
            }
            o->uv1_faces = new ObjectFace[o->face_count];
            o->uv2_faces = new ObjectFace[o->face_count];
            std::copy(o->faces, o->faces + o->face_count, o->uv1_faces);
            std::copy(o->faces, o->faces + o->face_count, o->uv2_faces);
            o->texture1 = &checker;
            o->texture2 = &lightMap;
            o->texture1_shown = o->texture2_shown = 1;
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
    // A 2 x 2 RGB texture with mipmaps off.
    static void upload(TextureImage& image, const std::vector<uint8_t>& texels) {
        glGenTextures(1, &image.glName);
        glBindTexture(GL_TEXTURE_2D, image.glName);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        image.width = image.height = 2;
        image.format = GL_RGB;
    }
    ~Scene() {
        free_object_table();
        g_perspective_camera = nullptr;
        if (ctx) OSMesaDestroyContext(ctx);
    }
    OSMesaContext ctx = nullptr;
    std::vector<uint8_t> buffer;
    Camera camera{};
    TextureImage checker, lightMap;
    bool ok = false;
};

Scene& scene() {
    static Scene s;
    return s;
}

// The driver compiles its shaders on the first frame and its allocations settle over the next
// few (the first five frames take a third longer): time the steady frames a user watches.
template <typename Frame>
void warm_up(Frame& frame) {
    for (int i = 0; i < 8; ++i) frame();
}

// Frames per second; for frames that fill every triangle, triangles per second as well (a moving
// view draws sparse outlines only).
void count_frames(benchmark::State& state, bool filled) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["triangles"] = kTriangles;
    if (filled) state.counters["triangles_per_s"] = benchmark::Counter(frames * kTriangles, benchmark::Counter::kIsRate);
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
    auto frame = [&] {
        apply_scene_lights();
        draw_view_scene(s.camera, grey, moving);
        glFinish();
    };
    warm_up(frame);
    for (auto _ : state) frame();
    count_frames(state, !moving);
}

// Positions and normals (smooth) of every object's triangles, z negated, interleaved.
std::vector<std::vector<float>> batched_arrays() {
    std::vector<std::vector<float>> arrays;
    for (int n = 0; n < g_scene_object_count; ++n) {
        const SceneObject* o = &g_scene_objects[n];
        std::vector<float> a;
        a.reserve(static_cast<size_t>(o->face_count) * 18);
        for (int f = 0; f < o->face_count; ++f)
            for (int v : {o->faces[f].c0, o->faces[f].c1, o->faces[f].c2}) {
                const Point5& p = o->vertices[v];
                const Point5& q = o->vertex_normals[v];
                a.insert(a.end(), {float(p.x), float(p.y), float(-p.z), float(q.x), float(q.y), float(-q.z)});
            }
        arrays.push_back(std::move(a));
    }
    return arrays;
}

void BM_BatchedBaseline(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no off-screen context");
        return;
    }
    static const std::vector<std::vector<float>> arrays = batched_arrays();
    auto frame = [&] {
        apply_scene_lights();
        glClearColor(0.6f, 0.6f, 0.6f, 0.2f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        set_view_projection(s.camera, kWidth, kHeight);
        glEnable(GL_LIGHTING);
        const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 1}, black[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        for (size_t n = 0; n < arrays.size(); ++n) {
            const SceneObject& o = g_scene_objects[n];
            const GLfloat diffuse[4] = {float(o.diffuse.x), float(o.diffuse.y), float(o.diffuse.z), 1};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
            glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), arrays[n].data());
            glNormalPointer(GL_FLOAT, 6 * sizeof(float), arrays[n].data() + 3);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(arrays[n].size() / 6));
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisable(GL_LIGHTING);
        glFinish();
    };
    warm_up(frame);
    for (auto _ : state) frame();
    count_frames(state, true);
}

void BM_ShadedFrameFlat(benchmark::State& state) { draw_frames(state, 0, false); }
void BM_ShadedFrameSmooth(benchmark::State& state) { draw_frames(state, 1, false); }
void BM_ShadedFrameTwoLayers(benchmark::State& state) {
    if (scene().ok &&
        init_multitexture([](const char* name) { return reinterpret_cast<void*>(OSMesaGetProcAddress(name)); }) !=
            MultitextureCheck::Supported) {
        state.SkipWithError("no multitexture");
        return;
    }
    g_show_textures = 1;
    draw_frames(state, 1, false);
    g_show_textures = 0;
}
void BM_MovingFrameOutlines(benchmark::State& state) { draw_frames(state, 1, true); }

}  // namespace

BENCHMARK(BM_ShadedFrameFlat)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadedFrameSmooth)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadedFrameTwoLayers)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingFrameOutlines)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchedBaseline)->Iterations(5)->Unit(benchmark::kMillisecond);

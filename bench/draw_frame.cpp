// Frames and triangles per second of a 3D view's scene drawing (distance sort, clear, projection,
// the four shaded passes) for a scene of 1,000 objects of 1,000 triangles each, off-screen (OSMesa,
// 512 x 384): flat and smooth lit, smooth with two texture layers, and the sparse outlines of a
// moving view; beside them the driver's batched figures: the same triangles, built once, lit the
// same and sent per object, from client arrays of unshared corners with one glDrawArrays, and
// from buffer objects of the shared vertices with one indexed glDrawElements.
#include <benchmark/benchmark.h>

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_scene.h"
#include "render/object_drawing.h"
#include "render/view_camera.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"

namespace {

using namespace bench_scene;

struct Scene : OffscreenContext {
    Scene() {
        if (!ok || !allocate_object_table()) return;
        upload(checker, {255, 255, 255, 90, 90, 90, 90, 90, 90, 255, 255, 255});
        upload(lightMap, {255, 230, 200, 180, 160, 140, 120, 110, 100, 220, 200, 180});
        add_tiles("tile_%d", [this](SceneObject* o, int n) {
            // Two texture layers over the vertices, shown while textures are on.
            o->uv1_count = o->uv2_count = o->vertex_count;
            o->uv1 = new UvPair[o->vertex_count];
            o->uv2 = new UvPair[o->vertex_count];
            for (int v = 0; v < o->vertex_count; ++v) {
                o->uv1[v] = {(v % kColumns) / 5.0, (v / kColumns) / 5.0};
                o->uv2[v] = {(v % kColumns) / double(kColumns - 1), (v / kColumns) / double(kRows - 1)};
            }
            o->uv1_faces = new ObjectFace[o->face_count];
            o->uv2_faces = new ObjectFace[o->face_count];
            std::copy(o->faces, o->faces + o->face_count, o->uv1_faces);
            std::copy(o->faces, o->faces + o->face_count, o->uv2_faces);
            o->texture1 = &checker;
            o->texture2 = &lightMap;
            o->texture1_shown = o->texture2_shown = 1;
            o->specular = {0.3, 0.3, 0.3, 0, 0};
            o->shininess = 20;
            if (n % 10 == 0) o->transparency.x = 0.5;  // a share for the blended pass
        });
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
    }
    Camera camera{};
    TextureImage checker, lightMap;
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

// What both peers do before their objects: the lights, the clear, the projection and the shared
// material, with vertex and normal arrays on.
void begin_baseline_frame(Scene& s) {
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
}

void BM_BatchedBaseline(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no off-screen context");
        return;
    }
    static const std::vector<std::vector<float>> arrays = batched_arrays();
    auto frame = [&] {
        begin_baseline_frame(s);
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

// Buffer-object entry points of the off-screen driver.
struct BufferCalls {
    PFNGLGENBUFFERSPROC gen = nullptr;
    PFNGLBINDBUFFERPROC bind = nullptr;
    PFNGLBUFFERDATAPROC data = nullptr;
    PFNGLDELETEBUFFERSPROC remove = nullptr;
    BufferCalls() {
        gen = reinterpret_cast<PFNGLGENBUFFERSPROC>(OSMesaGetProcAddress("glGenBuffers"));
        bind = reinterpret_cast<PFNGLBINDBUFFERPROC>(OSMesaGetProcAddress("glBindBuffer"));
        data = reinterpret_cast<PFNGLBUFFERDATAPROC>(OSMesaGetProcAddress("glBufferData"));
        remove = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(OSMesaGetProcAddress("glDeleteBuffers"));
    }
    bool ok() const { return gen && bind && data && remove; }
};

// Each object's shared vertices (position and normal, z negated) and its face corners, in
// buffer objects made once.
struct IndexedBuffers {
    std::vector<GLuint> vertices, indices;
    std::vector<GLsizei> counts;
    explicit IndexedBuffers(const BufferCalls& gl) {
        for (int n = 0; n < g_scene_object_count; ++n) {
            const SceneObject* o = &g_scene_objects[n];
            std::vector<float> v;
            v.reserve(static_cast<size_t>(o->vertex_count) * 6);
            for (int i = 0; i < o->vertex_count; ++i) {
                const Point5& p = o->vertices[i];
                const Point5& q = o->vertex_normals[i];
                v.insert(v.end(), {float(p.x), float(p.y), float(-p.z), float(q.x), float(q.y), float(-q.z)});
            }
            std::vector<GLuint> e;
            e.reserve(static_cast<size_t>(o->face_count) * 3);
            for (int f = 0; f < o->face_count; ++f)
                e.insert(e.end(), {GLuint(o->faces[f].c0), GLuint(o->faces[f].c1), GLuint(o->faces[f].c2)});
            GLuint names[2];
            gl.gen(2, names);
            gl.bind(GL_ARRAY_BUFFER, names[0]);
            gl.data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
            gl.bind(GL_ELEMENT_ARRAY_BUFFER, names[1]);
            gl.data(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(e.size() * sizeof(GLuint)), e.data(), GL_STATIC_DRAW);
            vertices.push_back(names[0]);
            indices.push_back(names[1]);
            counts.push_back(static_cast<GLsizei>(e.size()));
        }
        gl.bind(GL_ARRAY_BUFFER, 0);
        gl.bind(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
};

void BM_IndexedBufferBaseline(benchmark::State& state) {
    Scene& s = scene();
    static const BufferCalls gl;
    if (!s.ok || !gl.ok()) {
        state.SkipWithError("no off-screen context with buffer objects");
        return;
    }
    static const IndexedBuffers buffers(gl);
    auto frame = [&] {
        begin_baseline_frame(s);
        for (size_t n = 0; n < buffers.counts.size(); ++n) {
            const SceneObject& o = g_scene_objects[n];
            const GLfloat diffuse[4] = {float(o.diffuse.x), float(o.diffuse.y), float(o.diffuse.z), 1};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
            gl.bind(GL_ARRAY_BUFFER, buffers.vertices[n]);
            gl.bind(GL_ELEMENT_ARRAY_BUFFER, buffers.indices[n]);
            glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
            glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
            glDrawElements(GL_TRIANGLES, buffers.counts[n], GL_UNSIGNED_INT, nullptr);
        }
        gl.bind(GL_ARRAY_BUFFER, 0);
        gl.bind(GL_ELEMENT_ARRAY_BUFFER, 0);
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
BENCHMARK(BM_IndexedBufferBaseline)->Iterations(5)->Unit(benchmark::kMillisecond);

// The scene the view benchmarks draw: an off-screen (OSMesa, 512 x 384) context and 1,000 wavy
// tiles of 1,000 triangles each, set out as a 10 x 10 x 10 block around the origin.
#pragma once

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "records/geometry.h"
#include "scene/scene_object.h"

namespace bench_scene {

constexpr int kWidth = 512, kHeight = 384;
constexpr int kObjects = 1000;
constexpr int kGrid = 25;  // 25 x 20 quads: 1,000 triangles an object
constexpr int kTriangles = kObjects * 1000;
constexpr int kColumns = kGrid + 1, kRows = kGrid * 4 / 5 + 1;  // vertices across and down a tile

// The off-screen context, current while it lives; ok is false without one.
struct OffscreenContext {
    OffscreenContext() : buffer(static_cast<size_t>(kWidth) * kHeight * 4) {
        ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        ok = ctx && OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight);
        if (ok) glViewport(0, 0, kWidth, kHeight);
    }
    ~OffscreenContext() {
        if (ctx) OSMesaDestroyContext(ctx);
    }
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    OSMesaContext ctx = nullptr;
    std::vector<uint8_t> buffer;
    bool ok = false;
};

// Appends the kObjects tiles to the object table, each 200 units wide, named by name_format
// (one %d: the tile's number). finish(object, n) adds what a benchmark needs beyond the geometry,
// colour and centre before the bounds are computed.
template <typename Finish>
void add_tiles(const char* name_format, Finish&& finish) {
    for (int n = 0; n < kObjects; ++n) {
        SceneObject* o = &g_scene_objects[g_scene_object_count++];
        std::snprintf(o->name, sizeof o->name, name_format, n);
        const double ox = (n % 10 - 5) * 300.0, oy = (n / 10 % 10 - 5) * 300.0, oz = (n / 100 - 5) * 300.0;
        o->vertex_count = kColumns * kRows;
        o->vertices = new Point5[o->vertex_count];
        o->vertex_normals = new Point5[o->vertex_count];
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                o->vertices[r * kColumns + c] = {ox + c * 8.0, oy + r * 8.0, oz + ((r + c) % 2) * 3.0, 0, 0};
                o->vertex_normals[r * kColumns + c] = {0, 0, -1, 0, 0};
            }
        o->face_count = 2 * (kColumns - 1) * (kRows - 1);
        o->faces = new ObjectFace[o->face_count];
        int f = 0;
        for (int r = 0; r + 1 < kRows; ++r)
            for (int c = 0; c + 1 < kColumns; ++c) {
                const int a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
                o->faces[f++] = {a, b, e, {0, 0, -1, 0, 0}};
                o->faces[f++] = {a, e, d, {0, 0, -1, 0, 0}};
            }
        o->diffuse = {0.2 + (n % 7) * 0.1, 0.5, 0.8, 0, 0};
        o->centre = {ox + 100, oy + 80, oz, 0, 0};
        finish(o, n);
        compute_object_bounds(o);
    }
}

}  // namespace bench_scene

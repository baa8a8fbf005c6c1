// Exporting a scene of 100 textured objects and 1,000,000 triangles to Wavefront OBJ, beside
// writing the same bytes with one fwrite (target: within 3x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/raw_file_io.h"
#include "fileio/export_scene.h"
#include "platform/text_codec.h"
#include "render/texture_manager.h"
#include "scene/scene_object.h"

namespace {

// Fills the global object table with wavy grids, exports it through export_scene_as to a temporary
// file, and reports the speed beside what raw_write_seconds measures for that file. The table is
// filled before the timed loop and emptied after it, because the exporter is handed just a format
// and a stream and takes the scene from global state. A last export to /dev/null separates the
// cost of making the text from that of storing it.
constexpr int kObjects = 100;
constexpr int kColumns = 100, kRows = 50;  // quads per object: 10,000 triangles
// A row of quads needs one more vertex than it has quads: 101 x 51 = 5,151 vertices per object.
constexpr int kVertices = (kColumns + 1) * (kRows + 1);
constexpr int kTriangles = 2 * kColumns * kRows;

TextureImage g_texture;

std::string bench_file() { return (std::filesystem::temp_directory_path() / "zelvik_bench_export.obj").string(); }

void empty_table() {
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) {
        // The texture is the file's own g_texture, shared by all the objects and not allocated for
        // them, so the pointer is dropped before the object goes to free_object_arrays.
        g_scene_objects[i].texture1 = nullptr;
        free_object_arrays(&g_scene_objects[i]);
    }
    g_scene_object_count = 0;
}

// Wavy grids with normals and texture coordinates, so that every number has its full width.
void fill_table() {
    empty_table();
    allocate_object_table();
    for (int n = 0; n < kObjects; ++n) {
        SceneObject& o = g_scene_objects[g_scene_object_count++];
        copy_to_field(o.name, "grid " + std::to_string(n));
        o.vertex_count = o.uv1_count = kVertices;
        o.face_count = kTriangles;
        o.vertices = new Point5[kVertices]();
        o.vertex_normals = new Point5[kVertices]();
        o.uv1 = new UvPair[kVertices]();
        o.faces = new ObjectFace[kTriangles]();
        o.uv1_faces = new ObjectFace[kTriangles]();
        o.texture1 = &g_texture;
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c <= kColumns; ++c) {
                const int i = r * (kColumns + 1) + c;
                const double x = c * 3.7 + n * 400.0, z = r * -2.9;
                o.vertices[i] = {x, 10.0 * std::sin(x * 0.05) * std::cos(z * 0.07), z, 0, 0};
                o.vertex_normals[i] = {0.1 * std::sin(x), 0.98, 0.1 * std::cos(z), 0, 0};
                o.uv1[i] = {c / double(kColumns), r / double(kRows)};
            }
        int t = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                // Corners of one quad: a and b on row r, d and e below them on row r + 1. The
                // first quad gives 0, 1, 101, 102, hence triangles (0, 101, 1) and (1, 101, 102),
                // wound the same way. The texture faces can reuse these indices because uv1 has
                // one entry per vertex, in the same order.
                const int a = r * (kColumns + 1) + c, b = a + 1, d = a + kColumns + 1, e = d + 1;
                o.faces[t] = o.uv1_faces[t] = {a, d, b, {}};
                ++t;
                o.faces[t] = o.uv1_faces[t] = {b, d, e, {}};
                ++t;
            }
    }
}

void BM_ExportObj(benchmark::State& state) {
    fill_table();
    double export_seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::FILE* f = std::fopen(bench_file().c_str(), "w");
        if (!f || !export_scene_as(kExportObjBody, f)) state.SkipWithError("export failed");
        // Closing flushes the stream's buffer, so it belongs inside the timed span.
        if (f) std::fclose(f);
        export_seconds += seconds_since(start);
    }
    // Each export reopens the file with "w" and truncates it, so this is the size of one export,
    // whatever the iteration count.
    const double bytes = double(std::filesystem::file_size(bench_file()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    if (state.iterations() > 0) {
        const double per_export = export_seconds / double(state.iterations());
        const double raw = raw_write_seconds(bench_file());
        state.counters["triangles"] = kObjects * double(kTriangles);
        state.counters["file_MB"] = bytes / 1e6;
        state.counters["export_MB_per_s"] = bytes / 1e6 / per_export;
        if (raw > 0) state.counters["fwrite_MB_per_s"] = bytes / 1e6 / raw;
        set_ratio_counters(state, "write", per_export, raw, 3.0);
        // The text alone, with no file system behind it.
        const auto start = std::chrono::steady_clock::now();
        if (std::FILE* null = std::fopen("/dev/null", "w")) {
            export_scene_as(kExportObjBody, null);
            std::fclose(null);
            state.counters["to_dev_null_ms"] = seconds_since(start) * 1e3;
        }
    }
    empty_table();
    std::filesystem::remove(bench_file());
}
BENCHMARK(BM_ExportObj)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Saving and opening an object file of 1,000 objects and 1,000,000 triangles, each set beside a
// plain write or read of the same bytes (targets: save within 2x, open within 3x).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/raw_file_io.h"
#include "fileio/object_files.h"
#include "platform/text_codec.h"
#include "scene/scene_object.h"
#include "scene/selection.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kTrianglesPerObject = 1000;  // a strip of 500 quads
constexpr int kVerticesPerObject = kTrianglesPerObject + 2;

std::string bench_file() {
    return (std::filesystem::temp_directory_path() / "zelvik_bench_objects.ojt").string();
}

// The table emptied as Delete All and New Scene leave it before a file opens.
void empty_table() {
    free_object_table();
    clear_object_selection();
}

void fill_table() {
    empty_table();
    allocate_object_table();
    for (int n = 0; n < kObjects; ++n) {
        SceneObject& o = g_scene_objects[g_scene_object_count++];
        copy_to_field(o.name, "strip" + std::to_string(n));
        o.vertex_count = kVerticesPerObject;
        o.face_count = kTrianglesPerObject;
        o.vertices = new Point5[kVerticesPerObject]();
        o.initial_vertices = new Point5[kVerticesPerObject]();
        o.faces = new ObjectFace[kTrianglesPerObject]();
        for (int i = 0; i < kVerticesPerObject; ++i) o.vertices[i] = o.initial_vertices[i] = {i / 2.0, double(i % 2), n * 1.0, 0, 0};
        for (int t = 0; t < kTrianglesPerObject; ++t) o.faces[t] = {t, t + 1, t + 2, {}};
        o.uv1_count = kVerticesPerObject;
        o.uv1 = new UvPair[kVerticesPerObject]();
    }
}

std::uintmax_t file_size() { return std::filesystem::file_size(bench_file()); }

void BM_SaveObjectFile(benchmark::State& state) {
    fill_table();
    double save_seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(save_objects_file(bench_file()));
        save_seconds += seconds_since(start);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size()));
    if (state.iterations() > 0)
        set_ratio_counters(state, "write", save_seconds / double(state.iterations()), raw_write_seconds(bench_file()), 2.0);
    empty_table();
}
BENCHMARK(BM_SaveObjectFile)->Unit(benchmark::kMillisecond);

// Each open is the first of a process (a child of its own), as is each raw read it is set beside:
// in one process a later open finds the pages an earlier one freed already touched.
void BM_OpenObjectFile(benchmark::State& state) {
    fill_table();
    save_objects_file(bench_file());
    // Emptied here, not in the children, whose pages would then be copies of these.
    empty_table();
    malloc_trim(0);
    double open_seconds = 0;
    for (auto _ : state) {
        const double s = seconds_in_child([] { return open_object_file(bench_file()); });
        if (s < 0) state.SkipWithError("open failed");
        state.SetIterationTime(std::max(s, 0.0));
        open_seconds += s;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size()));
    if (state.iterations() > 0)
        set_ratio_counters(state, "read", open_seconds / double(state.iterations()), fresh_raw_read_seconds(bench_file()),
                           3.0);
    std::filesystem::remove(bench_file());
}
BENCHMARK(BM_OpenObjectFile)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

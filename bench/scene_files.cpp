// Saving and opening a scene file of 10,000 objects (2,000,000 triangles) and ten characters,
// each set beside a plain write or read of the same bytes (targets: save within 2x of the raw
// write, open within 3x of the raw read).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/raw_file_io.h"
#include "fileio/scene_files.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/scene_object.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kGridSide = 10;  // 10 x 10 quads: 200 triangles per object
constexpr int kCharacters = 10;
constexpr int kLimbsPerCharacter = 10;
constexpr int kLimbGridSide = 5;

using Clock = std::chrono::steady_clock;

std::string bench_file() {
    return (std::filesystem::temp_directory_path() / "zelvik_bench_scene.scn").string();
}

// A flat grid of side x side quads at height z.
void make_grid(SceneObject& o, const std::string& name, int side, double z) {
    copy_to_field(o.name, name);
    const int row = side + 1;
    o.vertex_count = row * row;
    o.face_count = 2 * side * side;
    o.vertices = new Point5[o.vertex_count]();
    o.initial_vertices = new Point5[o.vertex_count]();
    o.faces = new ObjectFace[o.face_count]();
    for (int i = 0; i < o.vertex_count; ++i) o.vertices[i] = o.initial_vertices[i] = {double(i % row), double(i / row), z, 0, 0};
    for (int q = 0, f = 0; q < side * side; ++q) {
        const int corner = q / side * row + q % side;
        o.faces[f++] = {corner, corner + 1, corner + row + 1, {}};
        o.faces[f++] = {corner, corner + row + 1, corner + row, {}};
    }
    o.scale = {1, 1, 1, 0, 0};
    o.orientation = {0, 0, 0, 1};
}

// The scene is built once; an open replaces it with the same scene from the file.
void ensure_scene() {
    if (g_scene_object_count == kObjects && g_character_count == kCharacters) return;
    clear_scene();
    allocate_object_table();
    for (int n = 0; n < kObjects; ++n) make_grid(g_scene_objects[g_scene_object_count++], "grid" + std::to_string(n), kGridSide, n);
    allocate_character_table();
    for (int n = 0; n < kCharacters; ++n) {
        Character& c = g_characters[g_character_count++];
        copy_to_field(c.name, "body" + std::to_string(n));
        c.stored_flag = c.visible = 1;
        allocate_limb_block(&c);
        c.limb_count = kLimbsPerCharacter;
        for (int k = 0; k < kLimbsPerCharacter; ++k) {
            make_grid(c.limbs[k], "limb" + std::to_string(k), kLimbGridSide, k);
            if (k + 1 < kLimbsPerCharacter) c.limbs[k].children[0] = k + 2;
        }
    }
}

std::uintmax_t file_size() { return std::filesystem::file_size(bench_file()); }

// The file's size and, as a rate, the megabytes written or read per second ("<what>_MB=n/s").
void set_file_counters(benchmark::State& state, const char* what) {
    const double megabytes = double(file_size()) / 1e6;
    state.counters["file_MB"] = megabytes;
    state.counters[std::string(what) + "_MB"] =
        benchmark::Counter(megabytes * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SaveSceneFile(benchmark::State& state) {
    ensure_scene();
    double save_seconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!save_scene_file(bench_file())) state.SkipWithError("save failed");
        save_seconds += seconds_since(start);
    }
    set_file_counters(state, "written");
    if (state.iterations() > 0)
        set_ratio_counters(state, "write", save_seconds / double(state.iterations()), raw_write_seconds(bench_file()), 2.0);
    std::filesystem::remove(bench_file());
}
BENCHMARK(BM_SaveSceneFile)->Unit(benchmark::kMillisecond);

void BM_OpenSceneFile(benchmark::State& state) {
    ScriptedUiServices ui;  // answers Yes: the file replaces the scene
    set_ui_services(&ui);
    ensure_scene();
    save_scene_file(bench_file());
    double open_seconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!open_scene_file(bench_file())) state.SkipWithError("open failed");
        open_seconds += seconds_since(start);
        state.PauseTiming();
        ui.reset();
        state.ResumeTiming();
    }
    set_file_counters(state, "read");
    if (state.iterations() > 0)
        set_ratio_counters(state, "read", open_seconds / double(state.iterations()), raw_read_seconds(bench_file()), 3.0);
    set_ui_services(nullptr);
    std::filesystem::remove(bench_file());
}
BENCHMARK(BM_OpenSceneFile)->Unit(benchmark::kMillisecond);

// The open a user waits for most: the first of a session, into an empty scene, in a process of
// its own beside a raw read that is the first of its process too; with the rise of resident
// memory over it (target: at most 3x the file's size).
void BM_OpenSceneFileFirstInProcess(benchmark::State& state) {
    ScriptedUiServices ui;
    set_ui_services(&ui);
    ensure_scene();
    save_scene_file(bench_file());
    // Emptied here, not in the children, whose pages would then be copies of these.
    clear_scene();
    malloc_trim(0);
    double open_seconds = 0;
    for (auto _ : state) {
        const double s = seconds_in_child([] { return open_scene_file(bench_file()); });
        if (s < 0) state.SkipWithError("open failed");
        state.SetIterationTime(std::max(s, 0.0));
        open_seconds += s;
    }
    set_file_counters(state, "read");
    if (state.iterations() > 0)
        set_ratio_counters(state, "read", open_seconds / double(state.iterations()),
                           fresh_raw_read_seconds(bench_file()), 3.0);
    const double rise = peak_mb([] { open_scene_file(bench_file()); });
    const double file_mb = double(file_size()) / 1048576.0;
    state.counters["peak_MiB"] = rise;
    state.counters["x_file_size"] = rise / file_mb;
    state.counters["memory_target_met"] = rise <= 3 * file_mb ? 1 : 0;
    set_ui_services(nullptr);
    std::filesystem::remove(bench_file());
}
BENCHMARK(BM_OpenSceneFileFirstInProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

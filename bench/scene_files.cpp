// Saving and opening a scene file of 10,000 objects (2,000,000 triangles) and ten characters,
// with the open set beside a plain read of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// Seconds of the fastest of three plain reads of the whole file into memory.
double raw_read_seconds() {
    std::vector<char> buffer(file_size());
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point start = Clock::now();
        FILE* f = std::fopen(bench_file().c_str(), "rb");
        if (!f) return 0;
        const size_t read = std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(buffer.data());
        if (read != buffer.size()) return 0;
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// The file's size and, as a rate, the megabytes written or read per second ("<what>_MB=n/s").
void set_file_counters(benchmark::State& state, const char* what) {
    const double megabytes = double(file_size()) / 1e6;
    state.counters["file_MB"] = megabytes;
    state.counters[std::string(what) + "_MB"] =
        benchmark::Counter(megabytes * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SaveSceneFile(benchmark::State& state) {
    ensure_scene();
    for (auto _ : state)
        if (!save_scene_file(bench_file())) state.SkipWithError("save failed");
    set_file_counters(state, "written");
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
        open_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        ui.reset();
        state.ResumeTiming();
    }
    set_file_counters(state, "read");
    // The open reads the file and checks every record twice; a plain read is the floor.
    const double raw = raw_read_seconds();
    state.counters["raw_read_ms"] = raw * 1e3;
    if (raw > 0 && state.iterations() > 0) state.counters["x_raw_read"] = open_seconds / double(state.iterations()) / raw;
    set_ui_services(nullptr);
    std::filesystem::remove(bench_file());
}
BENCHMARK(BM_OpenSceneFile)->Unit(benchmark::kMillisecond);

}  // namespace

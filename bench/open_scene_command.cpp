// Opening a scene of about 100 MB the way File > Open a Scene File does, beside the scene reader
// alone on the same file (target: the command within 1.2x of the reader).
//
// The command's window steps need a display, which benchmarks do not have; what it adds to the
// reader is measured here: the save question on a non-empty scene, the wait window and its
// progress driven through the user services (recorded and pumped, as the scripted services do),
// the drawing switch, the scene name, the tree-rebuild hook and the background-music settings.
// The frame drawn afterwards is measured by bench_draw_frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fileio/scene_files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "render/render_globals.h"
#include "scene/scene_object.h"

namespace {

constexpr int kObjects = 1500;
constexpr int kGridSide = 30;  // 30 x 30 quads: 961 vertices, 1,800 triangles per object

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string bench_file() { return (std::filesystem::temp_directory_path() / "zelvik_bench_open_command.scn").string(); }

void make_grid(SceneObject& o, const std::string& name, int side, double z) {
    copy_to_field(o.name, name);
    const int row = side + 1;
    o.vertex_count = row * row;
    o.face_count = 2 * side * side;
    o.vertices = new Point5[o.vertex_count]();
    o.initial_vertices = new Point5[o.vertex_count]();
    o.faces = new ObjectFace[o.face_count]();
    for (int i = 0; i < o.vertex_count; ++i)
        o.vertices[i] = o.initial_vertices[i] = {double(i % row), double(i / row), z, 0, 0};
    for (int q = 0, f = 0; q < side * side; ++q) {
        const int corner = q / side * row + q % side;
        o.faces[f++] = {corner, corner + 1, corner + row + 1, {}};
        o.faces[f++] = {corner, corner + row + 1, corner + row, {}};
    }
    o.scale = {1, 1, 1, 0, 0};
    o.orientation = {0, 0, 0, 1};
}

void write_bench_scene() {
    clear_scene();
    allocate_object_table();
    for (int n = 0; n < kObjects; ++n)
        make_grid(g_scene_objects[g_scene_object_count++], "grid" + std::to_string(n), kGridSide, n);
    save_scene_file(bench_file());
}

// What Open a Scene File does around the reader, with the window steps left to their hooks.
std::string g_bench_scene_name;
void open_scene_command(ScriptedUiServices& ui, const std::string& path) {
    if (g_scene_object_count != 0) {
        ui.answers.push_back(MessageAnswer::No);   // keep the open scene unsaved
        ui.answers.push_back(MessageAnswer::Yes);  // replace it
        if (ui.messageBox("准备打开场景文件， 保存现有场景吗 ? ", MessageButtons::YesNoCancel, "") ==
            MessageAnswer::Cancel)
            return;
    }
    g_current_folder = folder_of(path);
    g_drawing_enabled = false;
    if (open_scene_file(path)) g_bench_scene_name = path;
    g_drawing_enabled = true;
    ui.rebuildTree();
    const std::string ini = settings_file_path();
    for (const char* key : {"BACKGROUND_SOUND", "FULL_SCREEN", "SOUND_VOLUME", "BACKGROUND_SOUND_FILE"})
        benchmark::DoNotOptimize(read_profile_string(ini, "OPTION", key, " ", 100));
}

void BM_OpenSceneCommand(benchmark::State& state) {
    write_bench_scene();
    const double megabytes = double(std::filesystem::file_size(bench_file())) / 1e6;
    SilentUi silent;
    ScriptedUiServices scripted;
    double engine_seconds = 0, command_seconds = 0;
    size_t wait_calls = 0;
    // One untimed open first, so that both start from the file's pages in the cache and from a
    // scene read from it; then the two alternate which goes first.
    set_ui_services(&silent);
    open_scene_file(bench_file());
    bool engineFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            Clock::time_point start = Clock::now();
            if ((turn == 0) == engineFirst) {
                // The reader alone, replacing the scene without a question.
                set_ui_services(&silent);
                start = Clock::now();
                if (!open_scene_file(bench_file())) state.SkipWithError("open failed");
                engine_seconds += seconds_since(start);
            } else {
                scripted.reset();
                set_ui_services(&scripted);
                start = Clock::now();
                open_scene_command(scripted, bench_file());
                command_seconds += seconds_since(start);
                if (g_scene_object_count != kObjects) state.SkipWithError("command did not open the scene");
                wait_calls = 0;
                for (const auto& call : scripted.calls) wait_calls += call.kind.rfind("wait", 0) == 0;
            }
        }
        engineFirst = !engineFirst;
    }
    set_ui_services(nullptr);
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["file_MB"] = megabytes;
        state.counters["engine_ms"] = engine_seconds / n * 1e3;
        state.counters["command_ms"] = command_seconds / n * 1e3;
        state.counters["x_engine"] = command_seconds / engine_seconds;
        state.counters["wait_calls"] = double(wait_calls);
        std::printf("open_scene_file alone: %.1f ms; Open Scene command path: %.1f ms (%.2fx, target 1.2x) on %.1f MB\n",
                    engine_seconds / n * 1e3, command_seconds / n * 1e3, command_seconds / engine_seconds, megabytes);
    }
    clear_scene();
    std::filesystem::remove(bench_file());
}
BENCHMARK(BM_OpenSceneCommand)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

// Thumbnails per second of a folder of 200 object files of 10,000 triangles each, 50 x 50 pixels
// as the resource browser asks for them (target: 50 per second or better): the whole pass on one
// thread (load, draw, picture, .bmp file), the draw alone as a worker thread does it, and the
// whole pass with the drawing spread over worker threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fileio/archive.h"
#include "fileio/import_common.h"
#include "fileio/object_records.h"
#include "fileio/thumbnail_sets.h"
#include "platform/text_codec.h"
#include "render/thumbnail_renderer.h"
#include "scene/lights_winds.h"

namespace {

constexpr int kFiles = 200;
constexpr int kColumns = 50, kRows = 100;  // quads: 10,000 triangles
constexpr int kSize = 50;

namespace fs = std::filesystem;

fs::path folder() { return fs::temp_directory_path() / "zelvik_bench_thumbnails"; }

// A wavy sheet of 10,000 triangles, in a colour of its own.
void write_sheet(const fs::path& path, int n) {
    SceneObject o = blank_object_record(nullptr);
    copy_to_field(o.name, "sheet" + std::to_string(n));
    set_imported_material(o, (n % 3) / 2.0, (n % 5) / 4.0, 1.0);
    const int32_t vertices = (kColumns + 1) * (kRows + 1);
    allocate_mesh_arrays(o, vertices, 2 * kColumns * kRows, true);
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c)
            o.vertices[r * (kColumns + 1) + c] = Point5{c * 10.0, r * 10.0, ((c + r + n) % 7) * 5.0, 0, 0};
    int32_t f = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int32_t v = r * (kColumns + 1) + c;
            o.faces[f++] = ObjectFace{v, v + 1, v + kColumns + 2, {}};
            o.faces[f++] = ObjectFace{v, v + kColumns + 2, v + kColumns + 1, {}};
        }
    }
    finish_imported_record(o);
    Archive ar = Archive::openWrite(path.string());
    ar.writeHeader(kObjectFileVersion);
    write_object_count_header(ar, 1);
    write_object_record(o, ar);
    ar.close();
    discard_object_record(o);
}

const std::vector<std::string>& files() {
    static const std::vector<std::string> paths = [] {
        fs::create_directories(folder());
        set_default_lights();
        std::vector<std::string> out;
        for (int n = 0; n < kFiles; ++n) {
            const fs::path path = folder() / ("sheet" + std::to_string(n) + ".ojt");
            if (!fs::exists(path)) write_sheet(path, n);
            out.push_back(path.string());
        }
        return out;
    }();
    return paths;
}

std::string picture_path(int worker) { return (folder() / ("tmp" + std::to_string(worker) + ".bmp")).string(); }

void set_rate(benchmark::State& state, int64_t thumbnails) {
    state.counters["thumbnails/s"] = benchmark::Counter(double(thumbnails), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(thumbnails);
}

// The browser's pass on its own thread: each file loaded, drawn and written.
void BM_ThumbnailPass(benchmark::State& state) {
    const std::vector<std::string>& paths = files();
    CThumbnailRenderer renderer;
    int64_t done = 0;
    for (auto _ : state) {
        renderer.loadObjectFile(paths[done % kFiles]);
        if (renderer.renderToBmp(picture_path(0), kSize, kSize).empty()) {
            state.SkipWithError("no off-screen context");
            break;
        }
        ++done;
    }
    set_rate(state, done);
}
BENCHMARK(BM_ThumbnailPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The draw, picture and file of sets already loaded: a worker thread's share.
void BM_ThumbnailDrawOnly(benchmark::State& state) {
    const std::vector<std::string>& paths = files();
    CThumbnailRenderer renderer;
    int64_t done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CThumbnailObjectSet> set = load_thumbnail_set(paths[done % kFiles]);
        state.ResumeTiming();
        renderer.setObjectSet(std::move(set));
        benchmark::DoNotOptimize(renderer.renderToBmp(picture_path(0), kSize, kSize));
        ++done;
    }
    set_rate(state, done);
}
BENCHMARK(BM_ThumbnailDrawOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole folder: loading here, drawing on `workers` threads with a renderer each.
void BM_ThumbnailFolderWithWorkers(benchmark::State& state) {
    const std::vector<std::string>& paths = files();
    const int workers = static_cast<int>(state.range(0));
    // Made here: a renderer copies the scene's lights when it is made.
    std::vector<std::unique_ptr<CThumbnailRenderer>> renderers;
    for (int w = 0; w < workers; ++w) renderers.push_back(std::make_unique<CThumbnailRenderer>());
    int64_t done = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CThumbnailObjectSet>> sets(kFiles);
        std::atomic<int> loaded{0};
        std::vector<std::thread> threads;
        std::atomic<int> next{0};
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back([&, w] {
                CThumbnailRenderer& renderer = *renderers[size_t(w)];
                for (int i; (i = next.fetch_add(1)) < kFiles;) {
                    while (loaded.load(std::memory_order_acquire) <= i) std::this_thread::yield();
                    renderer.setObjectSet(std::move(sets[size_t(i)]));
                    renderer.renderToBmp(picture_path(w), kSize, kSize);
                }
            });
        }
        for (int i = 0; i < kFiles; ++i) {
            sets[size_t(i)] = load_thumbnail_set(paths[size_t(i)]);
            loaded.store(i + 1, std::memory_order_release);
        }
        for (std::thread& t : threads) t.join();
        done += kFiles;
    }
    set_rate(state, done);
}
BENCHMARK(BM_ThumbnailFolderWithWorkers)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Importing a mesh of about 1,000,000 triangles from OBJ, binary STL and 3DS (16 grids of
// 177 x 177 quads, as 3DS holds at most 65,535 faces a mesh), each beside the Open Asset Import
// Library loading the same file without post-processing. Prints triangles per second, the
// library's time over ours (target for OBJ and STL: at least 3) and the peak memory of one import
// of each, measured in a child process of its own.
#include <benchmark/benchmark.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileio/import_3ds.h"
#include "fileio/import_obj.h"
#include "fileio/import_stl.h"
#include "platform/ui_services.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMeshes = 16;
constexpr int kGrid = 177;  // quads a side
constexpr int kSide = kGrid + 1;
constexpr int64_t kTriangles = int64_t(kMeshes) * kGrid * kGrid * 2;

fs::path folder() {
    static const fs::path f = fs::temp_directory_path() / ("zelvik-bench-import-" + std::to_string(getpid()));
    return f;
}
std::string file(const char* ext) { return (folder() / (std::string("grid.") + ext)).string(); }

struct Grid {
    float x(int m, int i) const { return static_cast<float>(m * (kGrid + 2) + i); }
    float y(int i, int j) const { return static_cast<float>((i * 7 + j * 3) % 11) * 0.1f; }
};

void put_number(std::string& out, double v) {
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, v);
    out.append(b, r.ptr);
}

void write_obj() {
    std::string s;
    s.reserve(64u << 20);
    Grid g;
    for (int m = 0; m < kMeshes; ++m) {
        s += "o grid" + std::to_string(m) + "\n";
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                s += "v ";
                put_number(s, g.x(m, i));
                s += ' ';
                put_number(s, g.y(i, j));
                s += ' ';
                put_number(s, j);
                s += '\n';
            }
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                s += "vt ";
                put_number(s, i / double(kGrid));
                s += ' ';
                put_number(s, j / double(kGrid));
                s += '\n';
            }
        const int base = m * kSide * kSide + 1;
        auto corner = [&](int i, int j) {
            const std::string n = std::to_string(base + i * kSide + j);
            s += ' ';
            s += n;
            s += '/';
            s += n;
        };
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                s += 'f';
                corner(i, j), corner(i + 1, j), corner(i + 1, j + 1);
                s += "\nf";
                corner(i, j), corner(i + 1, j + 1), corner(i, j + 1);
                s += '\n';
            }
    }
    FILE* f = std::fopen(file("obj").c_str(), "wb");
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
}

void put_u16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void put_u32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void put_f32(std::string& s, float v) { s.append(reinterpret_cast<const char*>(&v), 4); }

void write_stl() {
    std::string s(80, ' ');
    put_u32(s, static_cast<uint32_t>(kTriangles));
    Grid g;
    for (int m = 0; m < kMeshes; ++m)
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const int tri[2][3][2] = {{{i, j}, {i + 1, j}, {i + 1, j + 1}}, {{i, j}, {i + 1, j + 1}, {i, j + 1}}};
                for (const auto& t : tri) {
                    put_f32(s, 0), put_f32(s, 1), put_f32(s, 0);
                    for (const auto& c : t) put_f32(s, g.x(m, c[0])), put_f32(s, g.y(c[0], c[1])), put_f32(s, float(c[1]));
                    put_u16(s, 0);
                }
            }
    FILE* f = std::fopen(file("stl").c_str(), "wb");
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
}

std::string chunk(uint16_t id, const std::string& payload) {
    std::string c;
    put_u16(c, id);
    put_u32(c, static_cast<uint32_t>(payload.size() + 6));
    return c + payload;
}

void write_3ds() {
    Grid g;
    std::string editor;
    std::string material = chunk(0xA000, std::string("grid", 5));
    material += chunk(0xA020, chunk(0x0011, std::string("\x80\x80\x80", 3)));
    editor += chunk(0xAFFF, material);
    for (int m = 0; m < kMeshes; ++m) {
        std::string verts, uvs, faces;
        put_u16(verts, kSide * kSide);
        put_u16(uvs, kSide * kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                put_f32(verts, g.x(m, i)), put_f32(verts, float(j)), put_f32(verts, g.y(i, j));
                put_f32(uvs, i / float(kGrid)), put_f32(uvs, j / float(kGrid));
            }
        put_u16(faces, kGrid * kGrid * 2);
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const int a = i * kSide + j, b = a + kSide;
                put_u16(faces, a), put_u16(faces, b), put_u16(faces, b + 1), put_u16(faces, 7);
                put_u16(faces, a), put_u16(faces, b + 1), put_u16(faces, a + 1), put_u16(faces, 7);
            }
        std::string fm = std::string("grid", 5);
        put_u16(fm, 0);
        faces += chunk(0x4130, fm);
        const std::string mesh = chunk(0x4110, verts) + chunk(0x4140, uvs) + chunk(0x4120, faces);
        editor += chunk(0x4000, "grid" + std::to_string(m) + std::string(1, '\0') + chunk(0x4100, mesh));
    }
    const std::string main = chunk(0x4D4D, chunk(0x3D3D, editor));
    FILE* f = std::fopen(file("3ds").c_str(), "wb");
    std::fwrite(main.data(), 1, main.size(), f);
    std::fclose(f);
}

struct Files {
    Files() {
        fs::create_directories(folder());
        write_obj();
        write_stl();
        write_3ds();
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(folder(), ec);
    }
};

Files& files() {
    static Files f;
    return f;
}

ScriptedUiServices g_ui;  // answers Yes: every import replaces the one before

void empty_scene() {
    free_object_table();
    g_object_groups.clear();
    g_ui.reset();
}

int64_t scene_triangles() {
    int64_t n = 0;
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) n += g_scene_objects[i].face_count;
    return n;
}

int64_t assimp_load(const std::string& path) {
    const aiScene* scene = aiImportFile(path.c_str(), 0);
    int64_t n = 0;
    if (scene)
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) n += scene->mMeshes[m]->mNumFaces;
    aiReleaseImport(scene);
    return n;
}

std::map<std::string, double> g_seconds;  // per load, by benchmark name

void run(benchmark::State& state, const std::string& key, const std::function<int64_t()>& load) {
    files();
    set_ui_services(&g_ui);
    double total = 0;
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        empty_scene();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        triangles = load();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    empty_scene();
    if (triangles != kTriangles) state.SkipWithError(("read " + std::to_string(triangles) + " triangles").c_str());
    g_seconds[key] = total / static_cast<double>(state.iterations());
    state.counters["triangles_per_s"] = benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportObj(benchmark::State& s) { run(s, "obj", [] { import_obj_file(file("obj")); return scene_triangles(); }); }
void BM_ImportStl(benchmark::State& s) { run(s, "stl", [] { import_stl_file(file("stl")); return scene_triangles(); }); }
void BM_Import3ds(benchmark::State& s) { run(s, "3ds", [] { import_3ds_file(file("3ds")); return scene_triangles(); }); }
void BM_AssimpObj(benchmark::State& s) { run(s, "assimp obj", [] { return assimp_load(file("obj")); }); }
void BM_AssimpStl(benchmark::State& s) { run(s, "assimp stl", [] { return assimp_load(file("stl")); }); }
void BM_Assimp3ds(benchmark::State& s) { run(s, "assimp 3ds", [] { return assimp_load(file("3ds")); }); }

BENCHMARK(BM_ImportObj)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpObj)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportStl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpStl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Import3ds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Assimp3ds)->Unit(benchmark::kMillisecond)->UseRealTime();

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
long status_kb(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// The rise of resident memory (MB) over one load, in a child of its own: its peak is reset first
// (clear_refs 5), so what this process touched before does not count.
double peak_mb(const std::function<void()>& load) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        malloc_trim(0);
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        const long before = status_kb("VmRSS");
        load();
        const long rise = status_kb("VmHWM") - before;
        if (write(fds[1], &rise, sizeof rise) != sizeof rise) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long rise = -1024;
    if (read(fds[0], &rise, sizeof rise) != sizeof rise) rise = -1024;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return rise / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%lld triangles per file\n", static_cast<long long>(kTriangles));
    for (const char* fmt : {"obj", "stl", "3ds"}) {
        const auto ours = g_seconds.find(fmt);
        const auto theirs = g_seconds.find(std::string("assimp ") + fmt);
        if (ours == g_seconds.end() || theirs == g_seconds.end() || ours->second <= 0) continue;
        std::printf("%s: ours %.3f s, assimp %.3f s, assimp / ours = %.2f%s\n", fmt, ours->second, theirs->second,
                    theirs->second / ours->second,
                    std::string(fmt) == "3ds" ? "" : (theirs->second / ours->second >= 3 ? " (target 3: met)" : " (target 3: not met)"));
    }
    files();
    set_ui_services(&g_ui);
    for (const char* fmt : {"obj", "stl", "3ds"}) {
        const std::string path = file(fmt);
        const double ours = peak_mb([&] {
            if (std::strcmp(fmt, "obj") == 0) import_obj_file(path);
            else if (std::strcmp(fmt, "stl") == 0) import_stl_file(path);
            else import_3ds_file(path);
        });
        const double theirs = peak_mb([&] {
            const aiScene* scene = aiImportFile(path.c_str(), 0);
            aiReleaseImport(scene);
        });
        std::printf("%s: peak memory of one load: ours +%.0f MB, assimp +%.0f MB (file %.0f MB)\n", fmt, ours, theirs,
                    fs::file_size(path) / 1048576.0);
    }
    benchmark::Shutdown();
    return 0;
}

// Importing a mesh of about 1,000,000 triangles from OBJ, binary STL and 3DS (16 grids of
// 177 x 177 quads, as 3DS holds at most 65,535 faces a mesh), each beside the Open Asset Import
// Library loading the same file, without post-processing and with the work ours does too
// (polygons cut into triangles, face normals made, bounds found). Ours runs on every core and
// pinned to one (the library uses one thread). Prints triangles per second, the library's time
// over ours (targets: OBJ at least 3, STL at least 1) and the peak memory of one import of each,
// measured in a child process of its own (target for STL: at most twice the library's).
#include <benchmark/benchmark.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <assimp/postprocess.h>
#include <malloc.h>
#include <sched.h>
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

#include "bench/child_process.h"
#include "fileio/import_3ds.h"
#include "fileio/import_obj.h"
#include "fileio/import_stl.h"
#include "platform/ui_services.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"

namespace fs = std::filesystem;

namespace {

// Generates the same set of grids as OBJ, STL and 3DS files in a temporary folder, then times
// loading them with the program's importers and with Assimp. The benchmarks all go through run,
// which creates the files on first use, empties the scene before a load, checks the triangle count
// and leaves the mean time in g_seconds under a text key. After the benchmarks, main looks those
// keys up to print the ratios, so a key built in ours, ours_one_core or assimp must match the one
// main builds. Peak memory is measured last, by separate loads.
constexpr int kMeshes = 16;
// A mesh has 177 x 177 x 2 = 62,658 faces and 178 x 178 = 31,684 vertices, both of which fit the
// 16-bit counts that write_3ds stores. The largest grid that still fits is 181 (65,522 faces); 182
// would give 66,248 and the count would wrap.
constexpr int kGrid = 177;  // quads a side
constexpr int kSide = kGrid + 1;
constexpr int64_t kTriangles = int64_t(kMeshes) * kGrid * kGrid * 2;

fs::path folder() {
    // The path is fixed by the first call. Later calls return the same folder even in a forked
    // child, where getpid would give another number.
    static const fs::path f = fs::temp_directory_path() / ("zelvik-bench-import-" + std::to_string(getpid()));
    return f;
}
std::string file(const char* ext) { return (folder() / (std::string("grid.") + ext)).string(); }

struct Grid {
    // Meshes stand side by side with a gap of 2: mesh 0 ends at x = 177 and mesh 1 starts at 179.
    float x(int m, int i) const { return static_cast<float>(m * (kGrid + 2) + i); }
    // Heights repeat in eleven steps from 0 to 1: i = 2, j = 1 gives 17 % 11 = 6, so 0.6.
    float y(int i, int j) const { return static_cast<float>((i * 7 + j * 3) % 11) * 0.1f; }
};

void put_number(std::string& out, double v) {
    char b[32];
    // Writes the shortest text that reads back as the same double, at most 24 characters, so the
    // buffer is large enough. No terminator is written, hence the append up to r.ptr. A float
    // height arrives widened, so 0.6f comes out as 0.6000000238418579.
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
        // OBJ indices start at 1 and run on through the whole file, not per object, so mesh 1
        // starts at 31,685.
        const int base = m * kSide * kSide + 1;
        auto corner = [&](int i, int j) {
            // One number serves for both position and texture coordinate, since the v and vt lines
            // are written in the same i, j order.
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

// These three append the value's bytes in host order, which matches the little-endian STL and 3DS
// layouts on a little-endian machine.
void put_u16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void put_u32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void put_f32(std::string& s, float v) { s.append(reinterpret_cast<const char*>(&v), 4); }

void write_stl() {
    // The 80-byte header is blanks: a header starting with "solid" could make a reader take the
    // file for text STL. The triangle count must follow it directly.
    std::string s(80, ' ');
    put_u32(s, static_cast<uint32_t>(kTriangles));
    Grid g;
    for (int m = 0; m < kMeshes; ++m)
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                // Both triangles share the diagonal from (i, j) to (i + 1, j + 1), the same cut as
                // in the other two writers. Each record takes 50 bytes: twelve floats and a 16-bit
                // zero.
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
    // The stored length counts the 6 bytes of id and length as well, so a 3-byte payload gives 9.
    // Since the length comes before the payload, nested chunks have to be built from the inside
    // out.
    put_u32(c, static_cast<uint32_t>(payload.size() + 6));
    return c + payload;
}

void write_3ds() {
    Grid g;
    std::string editor;
    // A length of 5 keeps the terminating zero in the string, as names in 3DS end with one.
    std::string material = chunk(0xA000, std::string("grid", 5));
    material += chunk(0xA020, chunk(0x0011, std::string("\x80\x80\x80", 3)));
    editor += chunk(0xAFFF, material);
    for (int m = 0; m < kMeshes; ++m) {
        std::string verts, uvs, faces;
        put_u16(verts, kSide * kSide);
        put_u16(uvs, kSide * kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                // The height goes third here, while the OBJ and STL writers put it second.
                put_f32(verts, g.x(m, i)), put_f32(verts, float(j)), put_f32(verts, g.y(i, j));
                put_f32(uvs, i / float(kGrid)), put_f32(uvs, j / float(kGrid));
            }
        put_u16(faces, kGrid * kGrid * 2);
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                // Indices start again from 0 in each mesh, so the largest is 31,683. The first
                // quad gives a = 0 and b = 178, hence faces (0, 178, 179) and (0, 179, 1).
                const int a = i * kSide + j, b = a + kSide;
                put_u16(faces, a), put_u16(faces, b), put_u16(faces, b + 1), put_u16(faces, 7);
                put_u16(faces, a), put_u16(faces, b + 1), put_u16(faces, a + 1), put_u16(faces, 7);
            }
        std::string fm = std::string("grid", 5);
        put_u16(fm, 0);
        // The material chunk is appended to the face list before that is wrapped, so it lies
        // inside the face chunk and is covered by its length.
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
        // The error_code overload keeps a failed removal from throwing out of the destructor. The
        // folder's static path was completed during the constructor, so it is destroyed after this
        // object and is still valid here.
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

// The library's steps that match what our import does besides reading.
constexpr unsigned kComparableSteps = aiProcess_Triangulate | aiProcess_ForceGenNormals | aiProcess_GenNormals |
                                      aiProcess_GenBoundingBoxes;

int64_t assimp_load(const std::string& path, unsigned steps = 0) {
    const aiScene* scene = aiImportFile(path.c_str(), steps);
    int64_t n = 0;
    if (scene)
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) n += scene->mMeshes[m]->mNumFaces;
    // The faces are counted before this call because it frees the scene. A failed load leaves
    // scene null, which aiReleaseImport accepts, and the result is then 0.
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
        // Clearing the previous result is kept out of the time, and both kinds of load start from
        // an empty scene.
        state.PauseTiming();
        empty_scene();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        triangles = load();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    empty_scene();
    // A load that fails or drops faces would look fast, so anything but 1,002,528 triangles is
    // reported as an error.
    if (triangles != kTriangles) state.SkipWithError(("read " + std::to_string(triangles) + " triangles").c_str());
    // Assigned, not added: the library may call a benchmark several times while it looks for an
    // iteration count, and the mean of the last call is the one kept.
    g_seconds[key] = total / static_cast<double>(state.iterations());
    state.counters["triangles_per_s"] = benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
}

// The whole process (and the threads it starts) held to the core it runs on while it lives.
class OneCore {
public:
    OneCore() {
        // Pid 0 means the calling thread, and threads it starts later inherit its mask. If the old
        // mask can't be read, nothing is pinned and the destructor restores nothing.
        ok_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        // sched_getcpu returns -1 on failure, and the core then falls back to 0.
        CPU_SET(std::max(0, sched_getcpu()), &one);
        if (ok_) sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() {
        if (ok_) sched_setaffinity(0, sizeof saved_, &saved_);
    }

private:
    cpu_set_t saved_;
    bool ok_ = false;
};

void import_ours(const char* fmt) {
    const std::string path = file(fmt);
    if (std::strcmp(fmt, "obj") == 0) import_obj_file(path);
    else if (std::strcmp(fmt, "stl") == 0) import_stl_file(path);
    else import_3ds_file(path);
}

// The importers' own results are ignored; the triangles found in the scene afterwards tell run
// whether the load worked.
void ours(benchmark::State& s, const char* fmt) { run(s, fmt, [fmt] { import_ours(fmt); return scene_triangles(); }); }
void ours_one_core(benchmark::State& s, const char* fmt) {
    // Must be constructed before run and outlive it, so that threads started by the importer
    // inherit the single core.
    OneCore pinned;
    run(s, std::string(fmt) + " one core", [fmt] { import_ours(fmt); return scene_triangles(); });
}
void assimp(benchmark::State& s, const char* fmt, unsigned steps) {
    run(s, std::string(steps ? "assimp steps " : "assimp ") + fmt, [fmt, steps] { return assimp_load(file(fmt), steps); });
}

void BM_ImportObj(benchmark::State& s) { ours(s, "obj"); }
void BM_ImportObjOneCore(benchmark::State& s) { ours_one_core(s, "obj"); }
void BM_AssimpObj(benchmark::State& s) { assimp(s, "obj", 0); }
void BM_AssimpObjWithOurSteps(benchmark::State& s) { assimp(s, "obj", kComparableSteps); }
void BM_ImportStl(benchmark::State& s) { ours(s, "stl"); }
void BM_ImportStlOneCore(benchmark::State& s) { ours_one_core(s, "stl"); }
void BM_AssimpStl(benchmark::State& s) { assimp(s, "stl", 0); }
void BM_AssimpStlWithOurSteps(benchmark::State& s) { assimp(s, "stl", kComparableSteps); }
void BM_Import3ds(benchmark::State& s) { ours(s, "3ds"); }
void BM_Import3dsOneCore(benchmark::State& s) { ours_one_core(s, "3ds"); }
void BM_Assimp3ds(benchmark::State& s) { assimp(s, "3ds", 0); }
void BM_Assimp3dsWithOurSteps(benchmark::State& s) { assimp(s, "3ds", kComparableSteps); }

// Wall time is used because an import may spread over several threads, whose work the main
// thread's CPU time would leave out.
BENCHMARK(BM_ImportObj)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportObjOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpObj)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpObjWithOurSteps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportStl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportStlOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpStl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpStlWithOurSteps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Import3ds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Import3dsOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Assimp3ds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Assimp3dsWithOurSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Large blocks always from fresh pages, as in the first import of a session: else the
    // allocator keeps what one load freed and the next finds it touched already.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%lld triangles per file\n", static_cast<long long>(kTriangles));
    auto seconds = [](const std::string& key) {
        const auto it = g_seconds.find(key);
        // A benchmark left out by a filter has no entry and reads as 0, which the loop below uses
        // to skip a format or a part of its line.
        return it == g_seconds.end() ? 0.0 : it->second;
    };
    for (const std::string fmt : {"obj", "stl", "3ds"}) {
        const double ours = seconds(fmt), one = seconds(fmt + " one core"), theirs = seconds("assimp " + fmt),
                     steps = seconds("assimp steps " + fmt);
        if (ours <= 0 || theirs <= 0) continue;
        // A target of 0, as for 3DS, means that none is printed.
        const double target = fmt == "obj" ? 3 : fmt == "stl" ? 1 : 0;
        std::printf("%s: ours %.3f s (one core %.3f s), assimp %.3f s (with our steps %.3f s), assimp / ours = %.2f",
                    fmt.c_str(), ours, one, theirs, steps, theirs / ours);
        if (target > 0) std::printf(" (target %.0f: %s)", target, theirs / ours >= target ? "met" : "not met");
        if (one > 0) std::printf(", on one core %.2f", theirs / one);
        std::printf("\n");
    }
    // Needed again here because a filter may have kept run from being called at all. The files
    // must exist before the child processes load them.
    files();
    set_ui_services(&g_ui);
    for (const char* fmt : {"obj", "stl", "3ds"}) {
        const std::string path = file(fmt);
        const double ours = peak_mb([&] { import_ours(fmt); });
        const double theirs = peak_mb([&] {
            const aiScene* scene = aiImportFile(path.c_str(), 0);
            aiReleaseImport(scene);
        });
        std::printf("%s: peak memory of one load: ours +%.0f MB, assimp +%.0f MB (file %.0f MB), ours / assimp = %.2f%s\n",
                    fmt, ours, theirs, fs::file_size(path) / 1048576.0, theirs > 0 ? ours / theirs : 0.0,
                    std::strcmp(fmt, "stl") == 0 ? (ours <= 2 * theirs ? " (target 2: met)" : " (target 2: not met)") : "");
    }
    benchmark::Shutdown();
    return 0;
}

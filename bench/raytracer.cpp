// A photo of a scene of 1,000,000 triangles (a rolling terrain under a point light with shadows)
// at 1920 x 1080, quality 0 and 3, through the program's hand-over and the tracer library;
// in the same run Embree casts the same primary rays bare (no shading, no shadows, nothing
// written), and the ratio of the two times is printed (target: at most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "raytracer/tracer_scene.h"
#include "render/raytracer_binding.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"

namespace {

constexpr int kSide = 708;  // 707 x 707 quads, two triangles each: 999,698 triangles
constexpr int kWidth = 1920, kHeight = 1080;

float g_background[3] = {0.3f, 0.4f, 0.6f};
float g_eye[3] = {0, 900, 2200};
float g_target[3] = {0, 0, 0};
float g_up[3] = {0, 1, 0};
float g_fov = 60;

double height_at(double x, double z) { return 60 * std::sin(x * 0.01) * std::cos(z * 0.013) + 25 * std::sin(x * 0.05 + z * 0.03); }

// The terrain as a scene object, and a light.
void build_scene() {
    static bool built = false;
    if (built) return;
    built = true;
    allocate_object_table();
    SceneObject& o = g_scene_objects[g_scene_object_count++];
    note_object_slots_used(g_scene_object_count);
    o.visible = o.solid = 1;
    o.diffuse = {0.6, 0.7, 0.4, 0, 0};
    o.specular = {0.3, 0.3, 0.3, 0, 0};
    o.ambient = {0.3, 0.3, 0.3, 0, 0};
    o.shininess = 20;
    o.vertex_count = kSide * kSide;
    o.vertices = new Point5[size_t(o.vertex_count)];
    const double step = 4000.0 / (kSide - 1);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const double x = -2000 + c * step, z = -2000 + r * step;
            o.vertices[r * kSide + c] = {x, height_at(x, z), z, 0, 0};
        }
    o.face_count = 2 * (kSide - 1) * (kSide - 1);
    o.faces = new ObjectFace[size_t(o.face_count)];
    int f = 0;
    for (int r = 0; r + 1 < kSide; ++r)
        for (int c = 0; c + 1 < kSide; ++c) {
            const int a = r * kSide + c, b = a + 1, d = a + kSide, e = d + 1;
            o.faces[f++] = {a, d, b, {}};
            o.faces[f++] = {b, d, e, {}};
        }
    g_light_count = 1;
    SceneLight& l = g_lights[0];
    l.position = {1500, 2500, -1000, 0, 0};
    l.diffuse = {1, 1, 1, 0, 0};
    l.specular = {1, 1, 1, 0, 0};
    l.ambient = {0.2, 0.2, 0.2, 0, 0};
    l.on = l.casts_shadows = l.makes_highlights = 1;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The photo as the program takes it; returns the seconds of the render call alone.
double photo_seconds(int quality) {
    build_scene();
    if (!bind_raytracer()) return -1;
    *raytracer_width_value() = kWidth;
    *raytracer_height_value() = kHeight;
    *g_photo_quality = quality;
    int cloth = 1;
    start_photo_render(&cloth, &g_background[0], &g_background[1], &g_background[2], &g_eye[0], &g_eye[1], &g_eye[2],
                       &g_target[0], &g_target[1], &g_target[2], &g_up[0], &g_up[1], &g_up[2], &g_fov);
    const std::string name = (std::filesystem::temp_directory_path() / "zelvik_bench_photo.bmp").string();
    const auto start = std::chrono::steady_clock::now();
    render_photo_thread(name.c_str());
    const double seconds = seconds_since(start);
    free_photo_render_data();
    std::filesystem::remove(photo_temporary_name(name));
    return seconds;
}

// The same primary rays, cast bare by Embree over the same triangles on every core.
double bare_seconds(int quality) {
    build_scene();
    static raytracer::TracerScene scene;
    if (scene.meshes.empty()) {
        const SceneObject& o = g_scene_objects[0];
        raytracer::Mesh mesh;
        for (int i = 0; i < o.vertex_count; ++i)
            mesh.positions.insert(mesh.positions.end(),
                                  {float(o.vertices[i].x), float(o.vertices[i].y), float(-o.vertices[i].z)});
        for (int i = 0; i < o.face_count; ++i)
            mesh.indices.insert(mesh.indices.end(), {uint32_t(o.faces[i].c0), uint32_t(o.faces[i].c1), uint32_t(o.faces[i].c2)});
        scene.meshes.push_back(std::move(mesh));
        scene.commit();
    }
    RaytracerSettings settings{};
    for (int i = 0; i < 3; ++i) {
        settings.eye[i] = g_eye[i];
        settings.target[i] = g_target[i];
        settings.up[i] = g_up[i];
    }
    settings.plane_height = 2 * std::tan(g_fov * M_PI / 360);
    settings.height_over_width = double(kHeight) / kWidth;
    settings.plane_width = settings.plane_height / settings.height_over_width;
    const raytracer::Camera camera(settings, kWidth, kHeight);
    const int n = quality + 1;
    std::atomic<int> nextRow{0};
    std::atomic<long> hits{0};
    auto work = [&] {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        long found = 0;
        for (int y; (y = nextRow.fetch_add(1)) < kHeight;)
            for (int x = 0; x < kWidth; ++x)
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        const raytracer::Vec d = camera.direction(x, y, (i + 0.5) / n, (j + 0.5) / n);
                        const raytracer::Vec o = camera.origin();
                        RTCRayHit rh{};
                        rh.ray.org_x = float(o.x);
                        rh.ray.org_y = float(o.y);
                        rh.ray.org_z = float(o.z);
                        rh.ray.dir_x = float(d.x);
                        rh.ray.dir_y = float(d.y);
                        rh.ray.dir_z = float(d.z);
                        rh.ray.tfar = INFINITY;
                        rh.ray.mask = 0xFFFFFFFFu;
                        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                        rtcIntersect1(scene.embreeScene(), &context, &rh);
                        found += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
                    }
        hits += found;
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < std::max(1u, std::thread::hardware_concurrency()); ++i) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    benchmark::DoNotOptimize(hits.load());
    return seconds_since(start);
}

void BM_Photo1MTriangles1080p(benchmark::State& state) {
    const int quality = int(state.range(0));
    const double rays = double(kWidth) * kHeight * (quality + 1) * (quality + 1);
    double photo = 0, bare = 0;
    for (auto _ : state) {
        photo = photo_seconds(quality);
        bare = bare_seconds(quality);
    }
    if (photo < 0) {
        state.SkipWithError("libraytracer.so could not be bound");
        return;
    }
    state.counters["photo_rays_per_s"] = rays / photo;
    state.counters["bare_rays_per_s"] = rays / bare;
    state.counters["photo_over_bare"] = photo / bare;
    std::printf("quality %d, %d x %d, %d triangles: photo %.3g rays/s (%.3f s), bare Embree %.3g rays/s (%.3f s), "
                "ratio %.2f (target <= 3)\n",
                quality, kWidth, kHeight, g_scene_objects[0].face_count, rays / photo, photo, rays / bare, bare,
                photo / bare);
}

}  // namespace

BENCHMARK(BM_Photo1MTriangles1080p)->Arg(0)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

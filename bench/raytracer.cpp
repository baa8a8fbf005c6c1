// A photo of a scene of 1,000,000 triangles (a rolling terrain under a point light with shadows)
// at 1920 x 1080, quality 0 and 3, through the program's hand-over and the tracer library;
// in the same run Embree casts the same primary rays bare and, for each hit, the shadow ray to
// the light (no shading, nothing written). Both are timed with and without the scene build a
// user waits for too (the hand-over and the Embree scene), and the ratios printed (target: at
// most 3).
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

// Times two ways of tracing one static scene and reports how far apart they are. build_scene fills
// the global object and light tables once; photo_seconds hands that scene to the tracer library
// through start_photo_render and render_photo_thread, while bare_seconds copies the same tables
// into a TracerScene and calls Embree directly. Both return a Seconds pair measured by two clocks,
// one started before the scene preparation and one just before the rays. BM_Photo1MTriangles1080p
// runs the pair for one quality and turns the times into counters and a printed line.
constexpr int kSide = 708;  // 707 x 707 quads, two triangles each: 999,698 triangles
constexpr int kWidth = 1920, kHeight = 1080;

float g_background[3] = {0.3f, 0.4f, 0.6f};
float g_eye[3] = {0, 900, 2200};
float g_target[3] = {0, 0, 0};
float g_up[3] = {0, 1, 0};
float g_fov = 60;

// Two waves of amplitude 60 and 25 are added, so heights stay within -85 to 85, well under the eye
// at 900 and the light at 2500.
double height_at(double x, double z) { return 60 * std::sin(x * 0.01) * std::cos(z * 0.013) + 25 * std::sin(x * 0.05 + z * 0.03); }

// The terrain as a scene object, and a light.
void build_scene() {
    // Both timed functions call this, in whichever order they run. Without the flag a second call
    // would append another terrain to the table, and the two sides would no longer trace the same
    // triangles.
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
    // 708 vertices span 707 gaps, so the step is about 5.66 and the last column lands on -2000 +
    // 707 * step = 2000.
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
            // The quad's corners: a and b lie on row r, d and e below them on the next row. For r
            // = c = 0 they are 0, 1, 708 and 709. Both triangles share the edge b-d and wind the
            // same way, so their normals point to +y.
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

// Times in seconds; a negative cast marks a run in which the library could not be bound.
struct Seconds {
    double cast = 0;        // the rays alone
    double with_build = 0;  // the scene build before them included
};

// The photo as the program takes it: the hand-over and the render.
Seconds photo_seconds(int quality) {
    build_scene();
    if (!bind_raytracer()) return {-1, -1};
    *raytracer_width_value() = kWidth;
    *raytracer_height_value() = kHeight;
    *g_photo_quality = quality;
    int cloth = 1;
    // This clock starts ahead of the hand-over and the second one after it, so the difference
    // between the two results is the cost of preparing the scene.
    const auto begin = std::chrono::steady_clock::now();
    start_photo_render(&cloth, &g_background[0], &g_background[1], &g_background[2], &g_eye[0], &g_eye[1], &g_eye[2],
                       &g_target[0], &g_target[1], &g_target[2], &g_up[0], &g_up[1], &g_up[2], &g_fov);
    const std::string name = (std::filesystem::temp_directory_path() / "zelvik_bench_photo.bmp").string();
    const auto start = std::chrono::steady_clock::now();
    render_photo_thread(name.c_str());
    // The clocks are read here, before the clean-up below, so freeing the data and removing the
    // file are not counted.
    const Seconds seconds{seconds_since(start), seconds_since(begin)};
    free_photo_render_data();
    std::filesystem::remove(photo_temporary_name(name));
    return seconds;
}

// The same primary rays and the shadow ray of each hit, cast bare by Embree over the same
// triangles on every core, the Embree scene built first.
Seconds bare_seconds(int quality) {
    build_scene();
    // Started before the mesh is filled, so converting the vertices to floats counts as build time
    // along with the commit, as the hand-over does on the photo's side.
    const auto begin = std::chrono::steady_clock::now();
    raytracer::TracerScene scene;
    {
        const SceneObject& o = g_scene_objects[0];
        raytracer::Mesh mesh;
        // Three floats per vertex and three indices per face; reserving them keeps regrowth and
        // copying of the arrays out of the timed build.
        mesh.positions.reserve(size_t(o.vertex_count) * 3);
        mesh.indices.reserve(size_t(o.face_count) * 3);
        for (int i = 0; i < o.vertex_count; ++i)
            mesh.positions.insert(mesh.positions.end(),
                                  {float(o.vertices[i].x), float(o.vertices[i].y), float(-o.vertices[i].z)});
        for (int i = 0; i < o.face_count; ++i)
            mesh.indices.insert(mesh.indices.end(), {uint32_t(o.faces[i].c0), uint32_t(o.faces[i].c1), uint32_t(o.faces[i].c2)});
        scene.meshes.push_back(std::move(mesh));
        scene.commit();
    }
    const SceneLight& light = g_lights[0];
    // The light's z is negated just as the vertices' z is above; otherwise it would stand on the
    // other side of the terrain and the shadows would differ.
    const float lx = float(light.position.x), ly = float(light.position.y), lz = float(-light.position.z);
    const float offset = float(scene.extent() * 1e-5);
    RaytracerSettings settings{};
    for (int i = 0; i < 3; ++i) {
        settings.eye[i] = g_eye[i];
        settings.target[i] = g_target[i];
        settings.up[i] = g_up[i];
    }
    // Pi / 360 halves the angle as it converts degrees to radians. For 60 degrees the height is 2
    // * tan(30°), about 1.155, and the width, divided by 0.5625, about 2.053.
    settings.plane_height = 2 * std::tan(g_fov * M_PI / 360);
    settings.height_over_width = double(kHeight) / kWidth;
    settings.plane_width = settings.plane_height / settings.height_over_width;
    const raytracer::Camera camera(settings, kWidth, kHeight);
    // Samples per pixel side: quality 0 casts one ray through the pixel's middle, quality 3 a 4 x
    // 4 grid at 0.125, 0.375, 0.625 and 0.875 of its width and height.
    const int n = quality + 1;
    // Threads take rows one at a time from this counter, so a thread with cheap rows goes on to
    // more of them and no row is cast twice. A thread stops once it draws 1080 or higher.
    std::atomic<int> nextRow{0};
    std::atomic<long> lit{0};
    auto work = [&] {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        // Counted per thread and added to the shared total once at the end, so the threads don't
        // contend for the atomic at every ray.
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
                        // The zeroed ray needs these set: a tfar of 0 would leave it no length,
                        // and a geomID of 0 would make a miss look like a hit on the first
                        // geometry, as Embree leaves the field alone on a miss.
                        rh.ray.tfar = INFINITY;
                        rh.ray.mask = 0xFFFFFFFFu;
                        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                        rtcIntersect1(scene.embreeScene(), &context, &rh);
                        if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) continue;
                        // The shadow ray from the hit towards the light.
                        const float t = rh.ray.tfar;
                        const float px = rh.ray.org_x + t * rh.ray.dir_x, py = rh.ray.org_y + t * rh.ray.dir_y,
                                    pz = rh.ray.org_z + t * rh.ray.dir_z;
                        RTCRay shadow{};
                        shadow.org_x = px;
                        shadow.org_y = py;
                        shadow.org_z = pz;
                        // The direction is the whole way to the light, not a unit vector, so t = 1
                        // is the light itself and a tfar of 1 keeps anything behind it from
                        // casting a shadow.
                        shadow.dir_x = lx - px;
                        shadow.dir_y = ly - py;
                        shadow.dir_z = lz - pz;
                        shadow.tnear = offset;
                        shadow.tfar = 1.0f;
                        shadow.mask = 0xFFFFFFFFu;
                        rtcOccluded1(scene.embreeScene(), &context, &shadow);
                        // Embree sets tfar to minus infinity when something blocks the ray, so a
                        // value still at or above 0 means the point is lit.
                        found += shadow.tfar >= 0;
                    }
        lit += found;
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    // Counting from 1 leaves a share for the calling thread, which runs work() itself.
    // hardware_concurrency may return 0, and then max keeps the bound at 1 and no extra thread
    // starts.
    for (unsigned i = 1; i < std::max(1u, std::thread::hardware_concurrency()); ++i) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    // The count of lit points is used nowhere else; this keeps the compiler from dropping the work
    // behind it.
    benchmark::DoNotOptimize(lit.load());
    return {seconds_since(start), seconds_since(begin)};
}

void BM_Photo1MTriangles1080p(benchmark::State& state) {
    const int quality = int(state.range(0));
    // Primary rays alone: 2,073,600 at quality 0 and 33,177,600 at quality 3. Shadow rays are left
    // out of both rates.
    const double rays = double(kWidth) * kHeight * (quality + 1) * (quality + 1);
    Seconds photo, bare;
    for (auto _ : state) {
        photo = photo_seconds(quality);
        bare = bare_seconds(quality);
    }
    // Checked before the divisions below, which would otherwise report negative rates and ratios.
    if (photo.cast < 0) {
        state.SkipWithError("libraytracer.so could not be bound");
        return;
    }
    state.counters["photo_rays_per_s"] = rays / photo.cast;
    state.counters["bare_rays_per_s"] = rays / bare.cast;
    state.counters["photo_over_bare"] = photo.cast / bare.cast;
    state.counters["photo_over_bare_with_build"] = photo.with_build / bare.with_build;
    std::printf("quality %d, %d x %d, %d triangles: photo %.3f s (%.3f s with the build), bare Embree with shadow "
                "rays %.3f s (%.3f s with the build); ratio %.2f, with the build %.2f (target <= 3)\n",
                quality, kWidth, kHeight, g_scene_objects[0].face_count, photo.cast, photo.with_build, bare.cast,
                bare.with_build, photo.cast / bare.cast, photo.with_build / bare.with_build);
}

}  // namespace

// One iteration is asked for because photo and bare keep just the last round's times, and a round
// is a complete photo plus a complete bare pass.
BENCHMARK(BM_Photo1MTriangles1080p)->Arg(0)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

// The cloth simulation with a collision body per simulated second against Bullet's soft-body
// cloth on a btBvhTriangleMeshShape of the same triangles, fairly over a whole drape of 20
// simulated seconds (bullet_world.h): the same panel held at the same two corners swinging down
// across a sphere of about 50,000 triangles, Bullet's iterations raised until its largest
// stretch over the run is no larger than Tarnet's, one thread each. A second benchmark times one detection pass of
// Tarnet's collision library with the panel lying on the sphere.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "bullet_world.h"

namespace {

constexpr int kBodyTriangles = 50000;

void BM_HangingPanelOnBodyPerSimulatedSecond(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const double seconds = 20.0;
    const int max_iterations = 64;
    ObstacleMesh body;
    cloth_bench::make_body(body, side, kBodyTriangles);
    cloth_bench::Comparison result;
    for (auto _ : state) result = cloth_bench::compare(side, seconds, 1, &body, max_iterations);
    state.counters["triangles"] = static_cast<double>(body.faces.size());
    cloth_bench::set_counters(state, result);
}

// One detection pass (the collision ordinals 9, 5 and 23) for a 71 x 71 panel laid onto the cap
// of a sphere of about 50,000 triangles, 0.05 off its surface.
void BM_DetectionPass(benchmark::State& state) {
    constexpr int side = 71;
    constexpr double radius = 150.0;
    const Point5 centre{140, 0, 140, 0, 0};
    ClothScene cloth;
    PanelGrid grid(cloth.panels[0], side + 6, side + 6);
    ClothPanel& p = cloth.panels[0];
    grid.fill(3, side + 3, 3, side + 3);
    calcul_parameter();
    grid.place([&](int r, int c) {
        const double x = (r - 3) * 4.0 - centre.x, z = (c - 3) * 4.0 - centre.z;
        const double h2 = (radius + 0.05) * (radius + 0.05) - x * x - z * z;
        return Point5{x + centre.x, h2 > 0 ? std::sqrt(h2) : 0.0, z + centre.z, 0, 0};
    });
    calcul_normal_o();
    std::vector<GridTriangle> triangles = grid_triangles(p);
    p.triangles = triangles.data();
    p.triangle_count = static_cast<int32_t>(triangles.size());
    ObstacleMesh sphere;
    ObstacleMesh::make_sphere(sphere, centre, radius, 125, 200);
    int32_t object_count = 1;
    cloth.object_on = 1;
    cloth.object_distance = 0.1;
    bind_collision_data(&cloth.self_distance, &cloth.self_friction, &cloth.set, &cloth.set_count,
                        &cloth.max_speed, &cloth.dt, &sphere.object, &object_count, nullptr,
                        &cloth.character_count, &cloth.object_distance, &cloth.object_friction,
                        &cloth.contacts);
    set_collision();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        begin_collision_detection();
        detect_object_contacts();
        detect_cloth_contacts();
    }
    const double seconds = cloth_bench::seconds_since(start);
    state.counters["contacts"] = cloth.contacts;
    std::printf("detection pass, %d particles on %zu triangles: %.4g ms (%d contacts)\n", side * side,
                sphere.faces.size(), 1000 * seconds / state.iterations(), cloth.contacts);
}

}  // namespace

// One size only: Bullet's soft body on a mesh of this size takes minutes per drape already at
// 40 x 40 (about 7 wall seconds per simulated second at its matching iteration count).
BENCHMARK(BM_HangingPanelOnBodyPerSimulatedSecond)->Arg(40)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DetectionPass)->Iterations(20)->Unit(benchmark::kMillisecond);

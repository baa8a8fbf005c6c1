// One cloth step with object collision for a garment panel of about 5,000 particles lying on a
// body of about 50,000 triangles (a sphere limb), the detection pass alone, and Bullet's
// soft-body cloth of the same grid on a btBvhTriangleMeshShape of the same triangles, stepped as
// often; steps per second and the Bullet / Tarnet time ratio are printed.
#include <benchmark/benchmark.h>

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bullet_world.h"
#include "cloth_fixture.h"
#include "obstacles.h"

namespace {

constexpr int kSide = 71;          // 5,041 particles
constexpr int kStacks = 125;       // 49,600 triangles
constexpr int kSlices = 200;
constexpr double kRadius = 150.0;  // the panel (280 wide) lies over the top of the sphere
constexpr int kSteps = 20;
const Point5 kCentre{140, 0, 140, 0, 0};

double g_tarnet_seconds_per_step = 0;

struct Scene {
    ClothScene cloth;
    PanelGrid grid;
    ClothPanel& p;
    std::vector<GridTriangle> triangles;
    ObstacleMesh sphere;
    std::vector<SceneObject> limbs;
    Character body{};
    int32_t body_count = 1, object_count = 0;

    Scene() : grid(cloth.panels[0], kSide + 6, kSide + 6), p(cloth.panels[0]) {
        grid.fill(3, kSide + 3, 3, kSide + 3);
        calcul_parameter();
        // Laid onto the sphere's cap, 0.05 off its surface, so that the cap's particles touch.
        grid.place([](int r, int c) {
            const double x = (r - 3) * 4.0 - kCentre.x, z = (c - 3) * 4.0 - kCentre.z;
            const double h2 = (kRadius + 0.05) * (kRadius + 0.05) - x * x - z * z;
            return Point5{x + kCentre.x, h2 > 0 ? std::sqrt(h2) : 0.0, z + kCentre.z, 0, 0};
        });
        calcul_normal_o();
        triangles = grid_triangles(p);
        p.triangles = triangles.data();
        p.triangle_count = static_cast<int32_t>(triangles.size());
        ObstacleMesh::make_sphere(sphere, kCentre, kRadius, kStacks, kSlices);
        limbs.push_back(sphere.object);
        body.limbs = limbs.data();
        body.limb_count = 1;
        cloth.object_on = 1;
        cloth.object_distance = 0.1;
        bind_collision_data(&cloth.self_distance, &cloth.self_friction, &cloth.set,
                            &cloth.set_count, &cloth.max_speed, &cloth.dt, nullptr, &object_count,
                            &body, &body_count, &cloth.object_distance, &cloth.object_friction,
                            &cloth.contacts);
        set_collision();
    }
};

void BM_StepWithCollision(benchmark::State& state) {
    Scene scene;
    double used = 0, frame = 0;
    int32_t cloth_hits = 0, object_hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(animate_cloth(&used, &cloth_hits, &object_hits, &frame));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_tarnet_seconds_per_step = seconds / state.iterations();
    state.counters["particles"] = kSide * kSide;
    state.counters["triangles"] = static_cast<double>(scene.sphere.faces.size());
    state.counters["object_hits"] = object_hits;
    std::printf("Tarnet step with collision, %d particles on %zu triangles: %.4g steps/s (%d contacts)\n",
                kSide * kSide, scene.sphere.faces.size(), 1.0 / g_tarnet_seconds_per_step, object_hits);
}

void BM_DetectionPass(benchmark::State& state) {
    Scene scene;
    double used = 0, frame = 0;
    int32_t cloth_hits = 0, object_hits = 0;
    animate_cloth(&used, &cloth_hits, &object_hits, &frame);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        begin_collision_detection();
        detect_object_contacts();
        detect_cloth_contacts();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["contacts"] = scene.cloth.contacts;
    std::printf("detection pass alone: %.4g passes/s (%d contacts)\n", state.iterations() / seconds,
                scene.cloth.contacts);
}

void BM_BulletClothOnMesh(benchmark::State& state) {
    ObstacleMesh sphere;
    ObstacleMesh::make_sphere(sphere, kCentre, kRadius, kStacks, kSlices);
    btTriangleMesh mesh;
    for (const ObjectFace& f : sphere.faces) {
        const Point5 &a = sphere.vertices[f.c0], &b = sphere.vertices[f.c1], &c = sphere.vertices[f.c2];
        mesh.addTriangle(btVector3(a.x, a.y, a.z), btVector3(b.x, b.y, b.z), btVector3(c.x, c.y, c.z));
    }
    btBvhTriangleMeshShape shape(&mesh, true);
    BulletSoftWorld bullet;
    btSoftRigidDynamicsWorld& world = bullet.world;
    btSoftBodyWorldInfo& info = bullet.info;
    btRigidBody::btRigidBodyConstructionInfo body_info(0, nullptr, &shape);
    btRigidBody body(body_info);
    world.addRigidBody(&body);
    const btScalar extent = 4.0 * (kSide - 1), y = kRadius + 0.05;
    btSoftBody* cloth = btSoftBodyHelpers::CreatePatch(
        info, btVector3(0, y, 0), btVector3(extent, y, 0), btVector3(0, y, extent),
        btVector3(extent, y, extent), kSide, kSide, 0, true);
    cloth->m_materials[0]->m_kLST = 1.0;
    cloth->m_cfg.kDF = 0.00001;  // the object friction of the Tarnet run
    cloth->getCollisionShape()->setMargin(0.1);
    cloth->setTotalMass(12.0 * kSide * kSide);
    world.addSoftBody(cloth);
    const btScalar dt = 0.004;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) world.stepSimulation(dt, 0, dt);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double per_step = seconds / state.iterations();
    std::printf("Bullet soft body on a BVH triangle mesh: %.4g steps/s; Bullet / Tarnet time %.3g\n",
                1.0 / per_step, g_tarnet_seconds_per_step > 0 ? per_step / g_tarnet_seconds_per_step : 0.0);
    if (g_tarnet_seconds_per_step > 0) state.counters["bullet_over_tarnet"] = per_step / g_tarnet_seconds_per_step;
    world.removeSoftBody(cloth);
    delete cloth;
    world.removeRigidBody(&body);
}

}  // namespace

BENCHMARK(BM_StepWithCollision)->Iterations(kSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectionPass)->Iterations(kSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletClothOnMesh)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

// One cloth step (forces, normals, time step, integration; no collision) of a square panel of
// about 1,000, 10,000 and 100,000 particles, in particle-steps per second, against Bullet's
// soft-body cloth patch of the same grid stepped as many times on one thread.
// A third benchmark shows how the model behaves on a small ripple (see below).
#include <benchmark/benchmark.h>

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "bullet_world.h"
#include "cloth_fixture.h"

namespace {

// Panel side (particles) -> fixed number of steps, so that both simulators step equally often.
int steps_for(int side) { return side <= 32 ? 2000 : side <= 100 ? 200 : 20; }

std::map<int, double> g_tarnet_seconds_per_step;

// A free flat default-fabric panel of side x side particles with the three-cell margin.
struct BenchPanel {
    ClothScene scene;
    PanelGrid grid;
    ClothPanel& p;
    explicit BenchPanel(int side) : grid(scene.panels[0], side + 6, side + 6), p(scene.panels[0]) {
        grid.fill(3, side + 3, 3, side + 3);
        calcul_parameter();
        grid.place([](int r, int c) { return Point5{r * 4.0, 100.0, c * 4.0, 0, 0}; });
        calcul_normal_o();
    }
    int32_t step() {
        scene.bind(&p);
        calculate_panel();
        calculate_force_ex();
        int32_t stable = 0;
        adapte_delta_flexible(&stable);
        scene.bind(&p);
        calculat_new_position_velocity();
        return stable;
    }
};

void BM_TarnetStep(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BenchPanel panel(side);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(panel.step());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_tarnet_seconds_per_step[side] = seconds / state.iterations();
    state.SetItemsProcessed(state.iterations() * side * side);
    state.counters["particles"] = side * side;
}

void BM_BulletSoftBodyStep(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BulletSoftWorld bullet;
    btSoftRigidDynamicsWorld& world = bullet.world;
    btSoftBodyWorldInfo& info = bullet.info;
    const btScalar extent = 4.0 * (side - 1);
    btSoftBody* cloth = btSoftBodyHelpers::CreatePatch(
        info, btVector3(0, 100, 0), btVector3(extent, 100, 0), btVector3(0, 100, extent),
        btVector3(extent, 100, extent), side, side, 0, true);
    // Full linear stiffness, Bullet's stiffest setting, as the counterpart of the stiff fabric.
    cloth->m_materials[0]->m_kLST = 1.0;
    cloth->setTotalMass(12.0 * side * side);
    world.addSoftBody(cloth);
    const btScalar dt = 0.004;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) world.stepSimulation(dt, 0, dt);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations() * side * side);
    state.counters["particles"] = side * side;
    const auto tarnet = g_tarnet_seconds_per_step.find(side);
    if (tarnet != g_tarnet_seconds_per_step.end() && state.iterations() > 0) {
        const double bullet_per_step = seconds / state.iterations();
        state.counters["bullet_over_tarnet"] = bullet_per_step / tarnet->second;
        std::printf("%d particles, %lld steps each: Tarnet %.4g s/step (%.4g particle-steps/s), "
                    "Bullet soft body %.4g s/step (%.4g particle-steps/s), Bullet / Tarnet time %.3g\n",
                    side * side, static_cast<long long>(state.iterations()), tarnet->second,
                    side * side / tarnet->second, bullet_per_step, side * side / bullet_per_step,
                    bullet_per_step / tarnet->second);
    }
    world.removeSoftBody(cloth);
    delete cloth;
}

// A free panel with a ripple of 0.01 units and neither gravity nor air should come to rest.
// With the fabric defaults the step is bounded by the explicit damping (2 damping_uu / a^2 per
// unit of relative speed, about 22,000 / s per unit mass, so about 1e-5 s on the grid) far
// below the base step of 0.004 s: at the base step the ripple explodes within a few steps,
// and with the adaptive step the panel settles into a sustained oscillation instead of rest.
void BM_RippleStability(benchmark::State& state) {
    const bool adaptive = state.range(0) != 0;
    const int side = 20, steps = 5000;
    double max_speed = 0, time = 0, dt_sum = 0;
    int blown_up_at = 0, unstable_at = 0;
    for (auto _ : state) {
        BenchPanel panel(side);
        panel.scene.gravity = 0;
        panel.scene.air = 0;
        panel.grid.each_particle([&](int r, int c) {
            panel.p.positions[r][c].y += 0.01 * std::sin(1.3 * r + 0.7 * c);
        });
        for (int n = 1; n <= steps; ++n) {
            int32_t stable = 1;
            if (adaptive) {
                stable = panel.step();
            } else {
                panel.scene.bind(&panel.p);
                calculate_panel();
                calculate_force_ex();
                panel.scene.dt = panel.scene.base_dt;
                calculat_new_position_velocity();
            }
            time += panel.scene.dt;
            dt_sum += panel.scene.dt;
            max_speed = 0;
            panel.grid.each_particle([&](int r, int c) {
                const Point5& v = panel.p.velocities[r][c];
                max_speed = std::fmax(max_speed, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
            });
            if (!stable && !unstable_at) unstable_at = n;
            if (!(max_speed < 1e6)) {
                blown_up_at = n;
                break;
            }
        }
        const int done = blown_up_at ? blown_up_at : steps;
        std::printf("ripple 0.01 on a free %dx%d panel, %s step: %d steps, mean dt %.3g s (base 0.004), "
                    "simulated %.4g s, final max speed %.4g%s%s\n",
                    side, side, adaptive ? "adaptive" : "base", done, dt_sum / done, time, max_speed,
                    blown_up_at ? " (blew up)" : "", unstable_at ? " (reported unstable)" : "");
    }
    state.counters["blew_up_at_step"] = blown_up_at;
    state.counters["mean_dt"] = dt_sum / (blown_up_at ? blown_up_at : steps);
    state.counters["final_max_speed"] = max_speed;
}

}  // namespace

BENCHMARK(BM_TarnetStep)->Arg(32)->Iterations(steps_for(32))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TarnetStep)->Arg(100)->Iterations(steps_for(100))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TarnetStep)->Arg(316)->Iterations(steps_for(316))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletSoftBodyStep)->Arg(32)->Iterations(steps_for(32))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletSoftBodyStep)->Arg(100)->Iterations(steps_for(100))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletSoftBodyStep)->Arg(316)->Iterations(steps_for(316))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RippleStability)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RippleStability)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

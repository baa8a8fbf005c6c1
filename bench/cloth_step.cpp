// The cloth simulation per simulated second against Bullet's soft-body cloth, fairly, over a
// whole drape of 20 simulated seconds: the same panel held at the same two corners, Bullet's
// iterations raised until its largest stretch over the run is no larger than Tarnet's, one
// thread each (bullet_world.h). Panels of 40 x 40 and 100 x 100 particles, no collision body;
// the figures, the largest stretches and when each comes to rest are printed. A second benchmark
// sews and hangs the two-panel skirt on its standing body through the program's simulation run;
// a third shows that a rippled free panel settles at the base step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "bullet_world.h"
#include "fileio/scene_files.h"
#include "garment/sewn_skirt_scene.h"
#include "simulation/simulation_driver.h"

namespace {

void BM_HangingPanelPerSimulatedSecond(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const double seconds = cloth_bench::drape_seconds();
    const int max_iterations = 64;
    cloth_bench::Comparison result;
    for (auto _ : state) result = cloth_bench::compare(side, seconds, 1, nullptr, max_iterations);
    cloth_bench::set_counters(state, result);
}

// The sewn skirt (two 26 x 26 panels, two side seams, the waist on a ring) on its standing
// cylinder, object collision on, 20 simulated seconds through the simulation run's ticks.
void BM_SewnSkirtPerSimulatedSecond(benchmark::State& state) {
    const double seconds = cloth_bench::drape_seconds();
    double wall = 0, closed = -1, rest = -1, stretch = 0;
    for (auto _ : state) {
        if (!sewn_skirt::build()) {
            state.SkipWithError("the skirt did not build");
            return;
        }
        CSimulationRun run;
        run.objectCollision = 1;
        run.applyCollisionSwitches();
        run.timeLength = static_cast<float>(seconds + 1);
        run.start();
        double t = 0, next_sample = cloth_bench::kSample;
        while (t < seconds && run.running) {
            const auto start = std::chrono::steady_clock::now();
            run.tick();
            wall += cloth_bench::seconds_since(start);
            t += g_time_step;
            if (t < next_sample) continue;
            next_sample += cloth_bench::kSample;
            if (closed < 0 && sewn_skirt::widest_seam_gap() < 0.01) closed = t;
            if (closed >= 0) stretch = std::fmax(stretch, sewn_skirt::largest_stretch());
            if (!(sewn_skirt::fastest() < cloth_bench::kRestSpeed)) rest = -1;
            else if (rest < 0) rest = t;
        }
        wall /= t;
        free_scene_contents();
    }
    std::printf("sewn skirt of two 26x26 panels on a standing body, %.3g simulated s: Tarnet %.4g wall s per "
                "simulated s, seams closed at %.2f s, largest stretch after closing %.2f%%, ",
                seconds, wall, closed, 100 * stretch);
    cloth_bench::print_rest("Tarnet", rest);
    std::printf("\n");
    state.counters["tarnet_s_per_sim_s"] = wall;
    state.counters["rest_s"] = rest;
}

// A free 20 x 20 default-fabric panel with a ripple of 0.01 and neither gravity nor air, stepped
// 5,000 times at the base step and with the adaptive step: both settle without blowing up.
void BM_RippleStability(benchmark::State& state) {
    const bool adaptive = state.range(0) != 0;
    const int side = 20, steps = 5000;
    double max_speed = 0, time = 0;
    int blown_up_at = 0, unstable_at = 0;
    for (auto _ : state) {
        ClothScene scene;
        PanelGrid grid(scene.panels[0], side + 6, side + 6);
        ClothPanel& p = scene.panels[0];
        grid.fill(3, side + 3, 3, side + 3);
        calcul_parameter();
        grid.place([](int r, int c) { return Point5{r * 4.0, 100.0 + 0.01 * std::sin(1.3 * r + 0.7 * c), c * 4.0, 0, 0}; });
        calcul_normal_o();
        grid.place([](int r, int c) { return Point5{r * 4.0, 100.0, c * 4.0, 0, 0}; });
        grid.each_particle([&](int r, int c) { p.positions[r][c].y += 0.01 * std::sin(1.3 * r + 0.7 * c); });
        scene.gravity = 0;
        scene.air = 0;
        for (int n = 1; n <= steps; ++n) {
            scene.bind(&p);
            calculate_panel();
            calculate_force_ex();
            int32_t stable = 1;
            if (adaptive) adapte_delta_flexible(&stable);
            else scene.dt = scene.base_dt;
            scene.bind(&p);
            calculat_new_position_velocity();
            time += scene.dt;
            max_speed = 0;
            grid.each_particle([&](int r, int c) {
                const Point5& v = p.velocities[r][c];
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
                    side, side, adaptive ? "adaptive" : "base", done, time / done, time, max_speed,
                    blown_up_at ? " (blew up)" : "", unstable_at ? " (reported unstable)" : "");
    }
    state.counters["blew_up_at_step"] = blown_up_at;
    state.counters["final_max_speed"] = max_speed;
}

}  // namespace

BENCHMARK(BM_HangingPanelPerSimulatedSecond)->Arg(40)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SewnSkirtPerSimulatedSecond)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_RippleStability)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The Compute Simulation window's loop, off-screen (OSMesa, 512 x 384): a garment of one
// 2,000-particle panel falling onto a box with object collision on, one cloth step per pass and
// the perspective view's scene drawn at every snap interval (0.04 s of simulated time), as the
// window repaints it. Prints steps, drawn frames and simulated seconds per wall second. And the
// shipped sample skirt draped on the sample character from the garment scene until it rests,
// with the wall time it took beside its particle count.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_scene.h"
#include "cloth/tarnet/tarnet.h"
#include "fileio/scene_files.h"
#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "simulation/simulation_driver.h"
#include "garment/simulation_setup.h"
#include "render/object_drawing.h"
#include "render/view_camera.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"
#include "platform/paths.h"
#include "render/texture_manager.h"
#include "scene/character.h"
#include "support/dressed_character.h"
#include "support/scene_builders.h"

namespace {

// A 176 x 176 panel at the default grid size: 45 x 45 = 2,025 particles.
constexpr double kPanelSide = 176.0;

struct GarmentScene : bench_scene::OffscreenContext {
    GarmentScene() {
        if (!ok) return;
        set_default_environment_data(&g_air_viscosity, &g_air_viscosity_scaled, &g_gravity, &g_cloth_self_distance,
                                     &g_cloth_self_friction, &g_object_collision_distance,
                                     &g_object_collision_friction, &g_object_collision_on, &g_cloth_collision_on);
        g_object_collision_distance = 0.5;
        create_cloth_set();
        g_current_cloth_set->garment_count = 1;
        Garment& garment = g_current_cloth_set->garments[0];
        garment.panel_count = 1;
        ClothPanel& p = garment.panels[0];
        const Point2 corners[] = {{0, 0}, {kPanelSide, 0}, {kPanelSide, kPanelSide}, {0, kPanelSide}};
        for (int k = 0; k < 4; ++k) p.layout_outline[k] = corners[k];
        p.outline_count = 4;
        p.shape = 'p';
        p.rebuild = 1;
        setup_garment_simulation(1);
        particles = p.particle_count;
        // Narrower than the panel along x: the middle rests on it and both sides hang over.
        add_box_object("box", {88, -40.5, 88, 0, 0}, {40, 40, 120, 0, 0}, {0.5, 0.5, 0.5, 0, 0});
        compute_scene_bounds();
        reset_view_camera(camera, ViewKind::Perspective, 600);
        look_at_point(camera, {88, -20, 88, 0, 0});
        g_perspective_camera = &camera;
        set_default_lights();
        g_smooth_shading = 1;
        g_flat_shading = 1;
    }
    ~GarmentScene() {
        free_scene_contents();
        g_perspective_camera = nullptr;
    }
    Camera camera{};
    int particles = 0;
};

void BM_SimulationWindowLoop(benchmark::State& state) {
    GarmentScene scene;
    if (!scene.ok) {
        state.SkipWithError("no off-screen context");
        return;
    }
    CSimulationRun run;
    run.timeLength = 1e6f;
    run.objectCollision = 1;
    run.applyCollisionSwitches();
    run.start();
    const float grey[3] = {0.6f, 0.6f, 0.6f};
    long frames = 0;
    const float startTime = run.finishedTime;
    for (auto _ : state) {
        if (run.tick() == SimulationTick::Snapped) {
            apply_scene_lights();
            draw_view_scene(scene.camera, grey, false);
            glFinish();
            ++frames;
        }
        if (!run.running || !run.stable) {
            state.SkipWithError("the simulation stopped");
            break;
        }
    }
    const double simulated = run.finishedTime - startTime;
    state.counters["particles"] = scene.particles;
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    std::printf("%d particles: %ld steps, %ld frames drawn, %.3f simulated s\n", scene.particles,
                static_cast<long>(state.iterations()), frames, simulated);
}
BENCHMARK(BM_SimulationWindowLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// 场景/示例服装.scn run as the window runs it, object collision on, until no particle has moved
// faster than 10 units a second for half a simulated second, or 8 simulated seconds.
void BM_SampleSkirtDrapesToRest(benchmark::State& state) {
    CTextureManager textures;
    g_texture_manager = &textures;
    const std::string savedAppPath = g_app_path;
    g_app_path = shipped_data_dir().string();
    for (auto _ : state) {
        state.PauseTiming();
        free_scene_contents();
        const bool opened = open_scene_file((shipped_data_dir() / "场景" / "示例服装.scn").string());
        if (!opened || g_character_count < 1) {
            state.SkipWithError("the garment scene did not open");
            break;
        }
        g_current_character = &g_characters[0];
        int particles = 0;
        const Garment& skirt = g_cloth_sets[0].garments[0];
        for (int k = 0; k < skirt.panel_count; ++k) particles += skirt.panels[k].particle_count;
        CSimulationRun run;
        run.timeLength = 8.0f;
        run.objectCollision = 1;
        run.applyCollisionSwitches();
        run.start();
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        long steps = 0;
        bool rest = false;
        float slowSince = -1.0f;
        while (run.running && !rest) {
            run.tick();
            if (++steps % 50 != 0) continue;
            if (measure_drape(g_characters[0]).fastest >= 10.0) slowSince = -1.0f;
            else if (slowSince < 0.0f) slowSince = run.finishedTime;
            rest = slowSince >= 0.0f && run.finishedTime - slowSince >= 0.5f;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.counters["particles"] = particles;
        state.counters["simulated_s"] = run.finishedTime;
        state.counters["wall_s"] = wall;
        std::printf("sample skirt, %d particles: %s after %.2f simulated s in %.1f wall s (%ld steps)\n", particles,
                    rest ? "at rest" : "still moving", run.finishedTime, wall, steps);
    }
    free_scene_contents();
    g_app_path = savedAppPath;
    g_texture_manager = nullptr;
}
BENCHMARK(BM_SampleSkirtDrapesToRest)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

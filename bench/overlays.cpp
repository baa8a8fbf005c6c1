// The cost of a 3D view's overlays: one frame of a scene of 1,000 objects of 1,000 triangles each
// off-screen (OSMesa, 512 x 384), drawn as the view draws it without overlays, and with every
// overlay on: axes and floor grid, light and wind glyphs, every object selected (its vertex
// marks and reference point), every object's label, a motion path, waist rings of a character,
// the measurement marker, the areas, and the 2D overlay with a two-line subtitle and the frame
// rate. Prints both frame times and their ratio (the goal: within 1.3x). The largest shares of
// the difference are the 1,000 labels (one glBitmap each) and the marks of the selected objects'
// vertices (about 110,000 points in one draw).
#include <benchmark/benchmark.h>

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_scene.h"
#include "animation/motion_path.h"
#include "render/gl_text.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "render/scene_overlays.h"
#include "render/view_camera.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"

namespace {

using namespace bench_scene;

constexpr const char* kSubtitle = "现场还原：车辆在十字路口减速，行人从右侧进入斑马线。Scene reconstruction, frame 42.";

struct Scene : OffscreenContext {
    Scene() {
        if (!ok || !allocate_object_table()) return;
        add_tiles("物体_%d", [](SceneObject* o, int) {
            o->specular = {0.3, 0.3, 0.3, 0, 0};
            o->shininess = 20;
        });
        reset_view_camera(camera, ViewKind::Perspective, 5000);
        g_perspective_camera = &camera;
        set_default_lights();
        g_show_textures = 0;
        g_smooth_shading = 1;
        g_flat_shading = 1;
        build_bitmap_font();
        g_gl_text = new CGLText;
    }
    ~Scene() {
        clear_object_selection();
        free_all_characters();
        free_object_table();
        g_roaming_areas.clear();
        g_jump_areas.clear();
        g_motion_path.clear();
        delete g_gl_text;
        g_gl_text = nullptr;
        g_perspective_camera = nullptr;
    }

    // Every overlay switched on, with something for each to draw.
    void switchOverlaysOn() {
        g_show_axes = 1;
        g_show_selected = 1;
        g_view_changed = 0;
        for (int n = 1; n <= kObjects; ++n) append_selected_object(n);
        g_object_selection->reference_point = {0, 0, 0, 0, 0};
        for (int n = 0; n < kObjects; ++n) g_scene_objects[n].name_visible = 1;
        g_wind_count = 2;
        g_winds[0].position = {-500, 300, 0, 0, 0};
        g_winds[1].position = {500, 300, 0, 0, 0};
        g_winds[0].highlight = g_winds[1].highlight = 1;
        allocate_character_table();
        g_character_count = 1;
        Character& c = g_characters[0];
        c.limb_count = 1;
        c.centre = {0, 900, 0, 0, 0};
        c.waist_axis_x = 150;
        c.waist_axis_z = 100;
        c.waist_height = 20;
        for (int k = 0; k < 20; ++k) {
            g_motion_path.addPoint({k * 100.0 - 1000, 1000, 0, 0, 0});
            g_motion_path.addTime(k);
        }
        g_motion_path.buildCurve();
        g_pick_state = 1;
        g_measure_point_count = 2;
        g_measure_point_a = {-300, 0, 0, 0, 0};
        g_measure_point_b = {300, 0, 0, 0, 0};
        AreaPolygon area{};
        area.vertices[0] = {-1500, -1500};
        area.vertices[1] = {1500, -1500};
        area.vertices[2] = {1500, 1500};
        area.vertices[3] = {-1500, 1500};
        area.count = 4;
        g_roaming_areas.addArea(area);
        g_jump_areas.addArea(area);
    }
    void switchOverlaysOff() {
        g_show_axes = 0;
        g_show_selected = 0;
        clear_object_selection();
        for (int n = 0; n < kObjects; ++n) g_scene_objects[n].name_visible = 0;
        g_wind_count = 0;
        free_all_characters();
        g_drawing_enabled = true;
        g_motion_path.clear();
        g_pick_state = 0;
        g_roaming_areas.clear();
        g_jump_areas.clear();
    }

    Camera camera{};
    FrameRateCounter rate;
};

Scene& scene() {
    static Scene s;
    return s;
}

// One frame as a 3D view draws it: the scene, then (with overlays) the overlay pass and the 2D
// overlay in window coordinates.
void frame(Scene& s, bool overlays) {
    static const float grey[3] = {0.6f, 0.6f, 0.6f};
    apply_scene_lights();
    draw_view_scene(s.camera, grey, false);
    if (overlays) {
        FrameOverlays f;
        f.show_lights = f.show_winds = f.show_areas = 1;
        f.extra_drawing = 2;
        draw_frame_overlays(f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, kWidth, 0, kHeight);
        glDisable(GL_DEPTH_TEST);
        draw_subtitle(kSubtitle, kWidth);
        g_gl_text->createFont("宋体", 14, 1000, 0, 0, 0);
        glColor3d(1, 1, 1);
        char text[64];
        std::snprintf(text, sizeof text, "FPS = %d", s.rate.tick(0));
        g_gl_text->drawText2d(20, 5, text);
        glEnable(GL_DEPTH_TEST);
    }
    glFinish();
}

// Steady frames of each kind, as a user watches them: blocks of frames of one kind, the kinds
// taking turns (without, with, without, ...), so that a drift in the machine's load weighs on
// both alike; each frame is timed alone and the medians leave out those a burst of load hit.
// The first frames of a block go untimed: the driver's buffers and caches change over between
// the kinds, which a user watching one kind never sees.
std::vector<double> g_without_ms;
std::vector<double> g_with_ms;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void run_block(Scene& s, bool overlays, int frames) {
    if (overlays) s.switchOverlaysOn();
    else s.switchOverlaysOff();
    for (int i = 0; i < 3; ++i) frame(s, overlays);
    for (int i = 0; i < frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        frame(s, overlays);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        (overlays ? g_with_ms : g_without_ms).push_back(ms);
    }
}

void BM_FrameWithoutAndWithAllOverlays(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no off-screen context");
        return;
    }
    for (auto _ : state) {
        run_block(s, false, 8);
        run_block(s, true, 8);
    }
    run_block(s, false, 8);
    s.switchOverlaysOff();
    state.counters["without_ms"] = median(g_without_ms);
    state.counters["with_ms"] = median(g_with_ms);
    state.counters["triangles"] = kObjects * 1000;
}

}  // namespace

BENCHMARK(BM_FrameWithoutAndWithAllOverlays)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double without = median(g_without_ms), with = median(g_with_ms);
    if (without <= 0 || with <= 0) return 0;
    std::printf("frame without overlays %.1f ms, with all overlays %.1f ms (medians of %zu each): %.2fx "
                "(goal: within 1.3x)\n",
                without, with, g_with_ms.size(), with / without);
    return 0;
}

/*
 * Defines the zero-initialised light and wind tables and binds references to their records and
 * counts, so a write through either name reaches the same memory. Light set-up overwrites the
 * first three records in place, while clearing the winds resets only the count.
 */
#include "scene/lights_winds.h"

#include <cstdio>

LightTable g_light_table{};
WindTable g_wind_table{};

SceneLight (&g_lights)[kMaxLights] = g_light_table.records;
int32_t& g_light_count = g_light_table.count;
WindSource (&g_winds)[kMaxWinds] = g_wind_table.records;
int32_t& g_wind_count = g_wind_table.count;

SceneLight* g_current_light = nullptr;
WindSource* g_current_wind = nullptr;

namespace {

void set_rgb(Point5& p, double r, double g, double b) {
    p.x = r;
    p.y = g;
    p.z = b;
}

}  // namespace

void set_default_lights() {
    static const double positions[3][3] = {
        {600000.0, 400000.0, -600000.0},
        {-600000.0, 400000.0, -500000.0},
        {0.0, 400000.0, 700000.0},
    };
    // The diffuse grey is single-precision 0.8 widened to double.
    const double grey = static_cast<double>(0.8f);
    g_light_count = 3;
    for (int i = 0; i < 3; ++i) {
        SceneLight& light = g_lights[i];
        light.on = 1;
        set_rgb(light.ambient, 1.0, 1.0, 1.0);
        set_rgb(light.diffuse, grey, grey, grey);
        set_rgb(light.specular, 1.0, 1.0, 1.0);
        light.type = 0;
        light.position.x = positions[i][0];
        light.position.y = positions[i][1];
        light.position.z = positions[i][2];
        // The text is cut to the name field and ends with a zero; numbers run 1 to 3 while the
        // index runs 0 to 2.
        std::snprintf(light.name, sizeof light.name, "光源 %d", i + 1);
    }
}

void clear_wind_sources() { g_wind_count = 0; }

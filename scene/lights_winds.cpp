#include "scene/lights_winds.h"

#include <GL/gl.h>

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
        std::snprintf(light.name, sizeof light.name, "光源 %d", i + 1);
    }
}

void apply_scene_lights() {
    for (int i = 0; i < kMaxLights; ++i) glDisable(GL_LIGHT0 + i);
    const int count = g_light_count < kMaxLights ? g_light_count : kMaxLights;
    for (int i = 0; i < count; ++i) {
        const SceneLight& light = g_lights[i];
        const GLenum id = GL_LIGHT0 + i;
        const auto colour = [](const Point5& c, GLfloat out[4]) {
            out[0] = static_cast<GLfloat>(c.x);
            out[1] = static_cast<GLfloat>(c.y);
            out[2] = static_cast<GLfloat>(c.z);
            out[3] = 1.0f;
        };
        GLfloat v[4];
        colour(light.ambient, v);
        glLightfv(id, GL_AMBIENT, v);
        colour(light.diffuse, v);
        glLightfv(id, GL_DIFFUSE, v);
        colour(light.specular, v);
        glLightfv(id, GL_SPECULAR, v);
        // Scene z runs opposite to OpenGL z.
        const GLfloat where[4] = {static_cast<GLfloat>(light.position.x),
                                  static_cast<GLfloat>(light.position.y),
                                  static_cast<GLfloat>(-light.position.z), 1.0f};
        if (light.type == 0)
            glLightfv(id, GL_POSITION, where);
        else if (light.type == 1)
            glLightfv(id, GL_SPOT_DIRECTION, where);
        if (light.on) glEnable(id);
    }
}

void clear_wind_sources() { g_wind_count = 0; }

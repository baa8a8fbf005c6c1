// The scene's lights sent to the current GL context.
#include <GL/gl.h>

#include "scene/lights_winds.h"

// Positions are multiplied by the modelview matrix that is current at glLightfv, so the view
// matrix must be loaded before this call. Colours are sent for switched-off lights too; only the
// final glEnable depends on the light being on.
void apply_scene_lights() {
    // Turning them all off first keeps a removed light from shining on: if the count falls from 3
    // to 1, lights 1 and 2 stay disabled.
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

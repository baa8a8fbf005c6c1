/*
 * Draws the scene's lights, winds and camera as small balls in immediate-mode OpenGL. The three
 * marker functions pick colours and sizes and go through draw_sphere or draw_lit_sphere to one
 * shared routine. Positions are in scene coordinates, and z is negated as vertices and normals are
 * sent, so callers must not flip it beforehand. Drawing also moves g_current_light and
 * g_current_wind, which are left on the last one drawn.
 */
#include "render/scene_glyphs.h"

#include <GL/gl.h>

#include <cmath>

#include "fileio/view_state.h"
#include "render/gl_text.h"
#include "scene/lights_winds.h"
#include "scene/selection_transforms.h"
#include "scene/view_settings.h"

namespace {

// Pi in single precision, as the glyphs have always been drawn with it.
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

struct SpherePoint {
    double x, y, z;
};

// phi runs from the top pole to the bottom one and theta goes round the y axis: at phi 0 the point
// is r above the centre, whatever theta is.
SpherePoint sphere_point(const Point5& c, double r, double phi, double theta) {
    return {c.x - r * std::sin(phi) * std::cos(theta), c.y + r * std::cos(phi), c.z + r * std::sin(phi) * std::sin(theta)};
}

void vertex(const SpherePoint& p) { glVertex3d(p.x, p.y, -p.z); }

void normal(const Point5& c, const SpherePoint& p) {
    const double dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // With a radius of 0 the point lies on the centre and has no direction; skipping it avoids a
    // division by zero.
    if (len > 0) glNormal3d(dx / len, dy / len, -dz / len);
}

// Mode 1 fills the patches and other modes draw their outlines. Patches touching a pole have two
// corners in one place and look like triangles.
void sphere(int mode, const Point5& c, float radius, int slices, int stacks, bool lit) {
    if (slices <= 0 || stacks <= 0) return;
    const float stack_step = kPi / stacks;
    const float slice_step = kTwoPi / slices;
    const double r = radius;
    for (int i = 0; i < stacks; ++i) {
        const double phi0 = i * stack_step, phi1 = (i + 1) * stack_step;
        for (int j = 0; j < slices; ++j) {
            const double theta0 = j * slice_step, theta1 = (j + 1) * slice_step;
            const SpherePoint p00 = sphere_point(c, r, phi0, theta0);
            // At each third stack and slice a ray runs from the surface out to twice the radius. A
            // 15 by 15 ball has 25 of them, the five of the first stack meeting at the top pole.
            // Rays set no normal, even on a lit ball.
            if (i % 3 == 0 && j % 3 == 0) {
                glBegin(GL_LINES);
                vertex(p00);
                vertex({c.x + 2 * (p00.x - c.x), c.y + 2 * (p00.y - c.y), c.z + 2 * (p00.z - c.z)});
                glEnd();
            }
            const SpherePoint quad[4] = {sphere_point(c, r, phi1, theta0), sphere_point(c, r, phi1, theta1),
                                         sphere_point(c, r, phi0, theta1), p00};
            glBegin(mode == 1 ? GL_POLYGON : GL_LINE_LOOP);
            for (const SpherePoint& p : quad) {
                if (lit) normal(c, p);
                vertex(p);
            }
            glEnd();
        }
    }
}

}  // namespace

void draw_sphere(int mode, Point5 centre, float radius, int slices, int stacks) {
    sphere(mode, centre, radius, slices, stacks, false);
}

void draw_lit_sphere(int mode, Point5 centre, float radius, int slices, int stacks) {
    sphere(mode, centre, radius, slices, stacks, true);
}

void draw_lights() {
    // n counts from 1 to match g_selected_light, hence the n - 1 for the table. The second bound
    // keeps the loop inside the array if the count is larger.
    for (int n = 1; n <= g_light_count && n <= kMaxLights; ++n) {
        g_current_light = &g_lights[n - 1];
        const SceneLight& light = *g_current_light;
        if (light.on != 0) glColor3d(light.diffuse.x, light.diffuse.y, light.diffuse.z);
        else glColor3d(0, 0, 0);
        draw_sphere(1, light.position, 4.0f, 15, 15);
        if (g_all_lights_selected != 0 || n == g_selected_light) {
            glColor3d(1, 0, 0);
            // Slightly larger than the filled ball of radius 4, so that the red outline stands
            // clear of its surface.
            draw_sphere(0, light.position, 4.2f, 12, 12);
        }
    }
}

void draw_winds() {
    // Follows the pattern of draw_lights, but through the lit variant, which sends normals with
    // the patches.
    for (int n = 1; n <= g_wind_count && n <= kMaxWinds; ++n) {
        g_current_wind = &g_winds[n - 1];
        const WindSource& wind = *g_current_wind;
        // The wind source's on flag is its highlight field.
        if (wind.highlight != 0) glColor3d(0, static_cast<double>(0.6f), 1);
        else glColor3d(0, 0, 0);
        draw_lit_sphere(1, wind.position, 5.0f, 15, 15);
        if (g_all_winds_selected != 0 || n == g_selected_wind) {
            glColor3d(1, 0, 0);
            draw_lit_sphere(0, wind.position, 5.2f, 12, 12);
        }
    }
}

void draw_camera_marker() {
    if (!g_perspective_camera) return;
    const float* eye = g_perspective_camera->eye;
    // OpenGL records the current colour with the raster position, so the red set after the text
    // does not reach it. The eye needs no sign change here, unlike the ball below, where an eye z
    // of -30 is passed as 30 and negated back.
    glRasterPos3f(eye[0], eye[1], eye[2]);
    draw_bitmap_text("Camera");
    glColor3d(1, 0, 0);
    // The eye is in OpenGL coordinates: the scene point (x, y, -z) draws around it.
    draw_sphere(0, Point5{eye[0], eye[1], -static_cast<double>(eye[2]), 0, 0}, 4.2f, 12, 12);
}

/*
 * Draws the time ruler of the animation edit window and turns drags into changes of its view. The
 * drawing lays out the scale first and then walks the item's keyframe list once per layer, mapping
 * times linearly to x. Pan and zoom move the AnimEditWindow with loose limits, so settling must
 * follow to bring start and end into range.
 */
#include "render/anim_edit_ruler.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animation/anim_edit_keys.h"
#include "render/gl_text.h"
#include "render/motion_path_drawing.h"
#include "render/scene_overlays.h"
#include "scene/view_2d_bounds.h"
#include "scene/scene_object.h"

namespace {

void label(float x, float y, double seconds) {
    if (!g_gl_text) return;
    char text[48];
    std::snprintf(text, sizeof text, "%.2f秒", seconds);
    g_gl_text->drawText3d(static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y)), 0, text);
}

}  // namespace

void draw_anim_edit_time_ruler(const SceneObject* item, float left, float right, float bottom, float /*top*/,
                               float start, float end) {
    if (g_gl_text) g_gl_text->createFont("宋体", 12, 1000, 0, 0, 0);
    glColor3d(0, 0, 0);
    glBegin(GL_LINES);
    glVertex2f(left, bottom + 10);
    glVertex2f(right, bottom + 10);
    for (int i = 0; i <= 10; ++i) {
        const float x = left + i * (right - left) * 0.1f;
        glVertex2f(x, bottom + 10);
        glVertex2f(x, bottom + 50);
    }
    glEnd();
    for (int i = 0; i <= 10; ++i)
        label(left + i * (right - left) * 0.1f, bottom + 100, start + (end - start) * i * 0.1);

    // A window of no length stops here, since x_of divides by end - start. With x from -100 to
    // 6200 and times 0 to 30, a key at 15 s lies at -100 + 6300 * 15 / 30 = 3050.
    if (!item || !item->keyframes || !(end > start)) return;
    auto x_of = [&](double t) { return static_cast<float>(left + (right - left) * (t - start) / (end - start)); };
    glColor3d(1, 0, 0);
    for (const ObjectKeyframe* k = item->keyframes; k; k = k->next) label(x_of(k->time), -200, k->time);
    glColor3d(1, 0, 0);
    glBegin(GL_LINE_STRIP);
    for (const ObjectKeyframe* k = item->keyframes; k; k = k->next) glVertex2f(x_of(k->time), 0);
    glEnd();
    glPointSize(smallest_point_size() + 5);
    glColor3d(0, 1, 0);
    glBegin(GL_POINTS);
    for (const ObjectKeyframe* k = item->keyframes; k; k = k->next) glVertex2f(x_of(k->time), 0);
    glEnd();
    if (!anim_edit_selection().empty()) {
        glPointSize(smallest_point_size() + 8);
        glColor3dv(g_highlight_color);
        glBegin(GL_POINTS);
        // i is the key's place in the list and advances for unpicked keys too, because the
        // selection is asked by place.
        int i = 0;
        for (const ObjectKeyframe* k = item->keyframes; k; k = k->next, ++i)
            if (anim_edit_key_selected(i)) glVertex2f(x_of(k->time), 0);
        glEnd();
    }
    glColor3d(1, 0, 0);
}

int32_t g_show_grid_2d = 1;
int32_t g_show_texture_2d = 1;

void pan_anim_edit_window(AnimEditWindow& w, float dx, float dy) {
    // Refuses the whole drag, its vertical part included: from start 0, dx = 10 would give -1 and
    // changes nothing, while dx = 5 gives -0.5, which settling raises to 0.
    if (!(w.start - dx * 0.1f > -1)) return;
    const float c = -dx * 0.1f;
    w.left += c;
    w.right += c;
    w.bottom += -dy * 0.1f;
    w.top += -dy * 0.1f;
    w.start += c;
    w.end += c;
}

void zoom_anim_edit_window(AnimEditWindow& w, float dx, float dy) {
    if (!(w.start < w.end - dx * 0.1f)) return;
    // One amount serves seconds and world units alike: dx = 20, dy = 5 gives b = 2, so end goes
    // from 30 to 28 and right from 6200 to 6198.
    const float b = std::fabs(dy) >= std::fabs(dx) ? dy * 0.1f : dx * 0.1f;
    w.end -= b;
    w.right -= b;
    w.bottom += b;
    w.top -= b;
}

void settle_anim_edit_window(AnimEditWindow& w) {
    View2DBounds b{w.left, w.right, w.bottom, w.top, w.nearPlane, w.farPlane};
    adapt_2d_view_bounds(b);
    w.right = b.right;
    w.top = b.top;
    w.start = std::max(w.start, 0.0f);
    w.end = std::max(w.end, w.start + 1);
}

void anim_edit_scale_factors(float dx, float dy, bool xOn, bool yOn, float* fx, float* fy) {
    auto factor = [](float d, bool on) {
        if (!on) return 0.0f;
        float f = 1.0f + d * 0.001f;
        // Keeps a switched-on axis from collapsing to 0: d = -1000 gives 1e-6, while d = -1500
        // stays -0.5 and d = 200 is cut to 1.100001.
        if (std::fabs(f) <= 1e-6f) f = 1e-6f;
        return std::min(f, 1.100001f);
    };
    *fx = factor(dx, xOn);
    *fy = factor(dy, yOn);
}

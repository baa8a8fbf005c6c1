// The time ruler of the animation edit window, plain GL 1.1 in the world units of its
// orthographic projection: time t lies at x = left + (right - left) (t - start) / (end - start).
#pragma once

#include <cstdint>

struct SceneObject;

// Black: the base line at bottom + 10, eleven ticks up to bottom + 50 at tenths of the width and
// their labels "%.2f秒" at bottom + 100. Then, for an item with keyframes: each key's time in red
// at y -200, red lines joining consecutive keys at y 0 and the keys as green points (smallest
// point size + 5), the picked ones (animation/anim_edit_keys.h) larger in the highlight colour. Labels go through g_gl_text when there is one. A window of no length draws
// the ruler without keys.
void draw_anim_edit_time_ruler(const SceneObject* item, float left, float right, float bottom, float top,
                               float start, float end);

// The animation edit window's grid underlay (off from the window's construction on) and its
// texture switch.
extern int32_t g_show_grid_2d;
extern int32_t g_show_texture_2d;

// The time window with the view's bounds, as the window's pan and zoom change them together.
struct AnimEditWindow {
    float left = -100, right = 6200, bottom = -1000, top = 1000, nearPlane = -200, farPlane = 200;
    float start = 0.0f, end = 30.0f;
};

// A pan drag of (dx, dy): everything slides by -dx / 10 (bottom and top by -dy / 10) unless the
// start would reach -1 or below.
void pan_anim_edit_window(AnimEditWindow& w, float dx, float dy);
// A zoom drag: the end and right come in (and bottom and top by the same amount) by dx / 10, or
// dy / 10 when |dy| >= |dx|, unless the window would end at or before its start.
void zoom_anim_edit_window(AnimEditWindow& w, float dx, float dy);
// After a pan or zoom: the 2D views' width rule and grid adaptation, start at least 0, end at
// least start + 1.
void settle_anim_edit_window(AnimEditWindow& w);

// A scale motion of (dx, dy) pixels: each factor 1 + d / 1000, at least 1e-6 in magnitude and at
// most 1.100001; an axis switched off gives 0.
void anim_edit_scale_factors(float dx, float dy, bool xOn, bool yOn, float* fx, float* fy);

// The 2D view's orthographic box and what changes it: the mapping of window pixels to pattern
// units, pan, zoom and wheel steps, and the rule that keeps the box's aspect and 10 to 200 grid
// cells across its width after each of them. World x grows to the right and y upwards.
#pragma once

#include <cstdint>

struct View2DBounds {
    float left = -1000, right = 1000, bottom = -1000, top = 1000, nearPlane = -1000, farPlane = 10000;
};

// Height / width of the 2D window last resized; snapping after a drag; the scene underlay.
extern float g_view2d_aspect;
extern int32_t g_snap_to_grid;
extern int32_t g_show_scene_in_2d;

struct Point2;

// The world point of window pixel (px, py), py counted downwards, in a W x H viewport.
Point2 window_to_world_2d(const View2DBounds& b, int width, int height, double px, double py);

// The width at least `minWidth` units (10 in the 2D view, 2 when the animation edit window is
// resized), the height from g_view2d_aspect, and the grid spacing adapted so that between 10 and
// 200 cells span the width, never below 1 (g_grid_width and g_grid_height follow the box).
void adapt_2d_view_bounds(View2DBounds& b, float minWidth = 10.0f);
// The box moves with the pointer: a drag of (dx, dy) world units shows what lay there.
void pan_2d_view(View2DBounds& b, float dx, float dy);
// A zoom drag: the larger motion (dy on a tie) narrows each side; right or up zooms in.
void zoom_2d_view(View2DBounds& b, float dx, float dy);
// One wheel step: each side narrows by the signed 16-bit delta times g_transform_speed.
void wheel_2d_view(View2DBounds& b, int delta);

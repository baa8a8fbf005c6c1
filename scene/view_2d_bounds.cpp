/*
 * Maps window pixels into the 2D view's box and shifts or narrows that box for drags and wheel
 * steps. Pan, zoom and wheel only change the sides; adapt_2d_view_bounds restores the aspect and
 * grid spacing, so a caller runs it after them. The grid width and height it writes are globals
 * shared with the grid code.
 */
#include "scene/view_2d_bounds.h"

#include <cmath>
#include <cstdlib>

#include "records/geometry.h"
#include "scene/grid_snap.h"
#include "scene/view_settings.h"

float g_view2d_aspect = 1.0f;
int32_t g_snap_to_grid = 1;
int32_t g_show_scene_in_2d = 1;

// A width or height of 0 counts as 1, which avoids a division by zero. In the default box, py = 0
// gives y = 1000 and py = height gives -1000.
Point2 window_to_world_2d(const View2DBounds& b, int width, int height, double px, double py) {
    const double w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    return {b.left + px / w * (b.right - b.left), b.bottom + (h - py) / h * (b.top - b.bottom)};
}

void adapt_2d_view_bounds(View2DBounds& b, float minWidth) {
    g_grid_width = b.right - b.left;
    // A box turned inside out by a zoom counts as too narrow too.
    if (!(g_grid_width >= minWidth)) {
        g_grid_width = minWidth;
        b.right = b.left + minWidth;
    }
    g_grid_height = g_grid_width * g_view2d_aspect;
    b.top = b.bottom + g_grid_height;
    // A spacing of 0 counts as no cells and is replaced below. Width 2000 with spacing 5 makes 400
    // cells, so the spacing becomes 10.
    const int cells = g_grid_size > 0 ? static_cast<int>(g_grid_width / g_grid_size) : 0;
    const int width = static_cast<int>(g_grid_width);
    if (cells < 10) g_grid_size = static_cast<float>(width / 10);
    else if (cells > 200) g_grid_size = static_cast<float>(width / 200);
    // Below 10 units across the quotient is 0: a grid of no spacing has no points to draw or snap to.
    if (g_grid_size < 1.0f) g_grid_size = 1.0f;
}

void pan_2d_view(View2DBounds& b, float dx, float dy) {
    b.left -= dx;
    b.right -= dx;
    b.bottom -= dy;
    b.top -= dy;
}

void zoom_2d_view(View2DBounds& b, float dx, float dy) {
    const float step = std::fabs(dy) >= std::fabs(dx) ? dy : dx;
    b.left += step;
    b.right -= step;
    b.bottom += step;
    b.top -= step;
}

void wheel_2d_view(View2DBounds& b, int delta) {
    // The cast keeps the sign of a delta passed as an unsigned word: 65416 becomes -120, which
    // widens the box.
    const float a = static_cast<float>(static_cast<int16_t>(delta) * g_transform_speed);
    b.left += a;
    b.right -= a;
    b.bottom += a;
    b.top -= a;
}

/*
 * Rounds a point by floor(v / s + 0.5) * s: with spacing 30, 45 and 59 both give 60 and -45 gives
 * -30; null outputs are skipped.
 */
#include "scene/grid_snap.h"

#include <cmath>

float g_grid_size = 30.0f;
float g_grid_width = 20000.0f;
float g_grid_height = 16000.0f;

namespace {

double snap(double v, double s) { return std::floor(v / s + 0.5) * s; }

}  // namespace

void snap_to_2d_grid(double x, double y, double* out_x, double* out_y) {
    const double s = g_grid_size;
    const bool usable = s > 0 && std::isfinite(s);
    const double sx = usable ? snap(x, s) : x;
    const double sy = usable ? snap(y, s) : y;
    if (out_x) *out_x = sx;
    if (out_y) *out_y = sy;
}

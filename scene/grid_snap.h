// The grid of the 2D windows: its spacing and extent, and the rounding of
// floor-plan and pattern points onto the grid. The 3D views' floor grid is drawn from the same
// spacing and extent.
#pragma once

extern float g_grid_size;    // spacing, initial 30
extern float g_grid_width;   // extent, initial 20000
extern float g_grid_height;  // extent, initial 16000

// Each coordinate to the nearest multiple of g_grid_size, a tie going to the upper multiple.
// `out_x` and `out_y` may be the inputs' own places. A spacing that is not above zero (or not a
// number) has no multiples: the point is written back unchanged.
void snap_to_2d_grid(double x, double y, double* out_x, double* out_y);

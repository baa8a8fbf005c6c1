// Picking in the 2D view: the name passes that draw the current garment's panels, vertices,
// seam and attachment lines and the grid points under hit names, the pick of pattern items in
// the select mode (g_mouse_mode 2), and the placing of points of the line being drawn in the
// creation modes (40, 45, 46, 47: a new outline; 50: a seam pair; 60: a waist-attachment line),
// always on a grid point. The caller makes a context current and runs the selection pass.
#pragma once

#include <cstddef>
#include <cstdint>

// Every panel of garment `garment` (1-based in the first cloth set) under its number, in mode 2
// each outline vertex under (panel, vertex) too; then the garment's seam and attachment lines.
void name_garment_panels_2d(int garment);
// Modes 50 and 60 only: every panel under its 0-based index.
void name_panels_for_selection_2d(int garment);
// The current panel: its vertices (named in mode 2) and its outline as a filled polygon.
void name_panel_2d();
// Seams of the current garment under (seam, panel, line) and each point under a further index;
// attachments under their index four times and the panel, each point under a further index.
void name_garment_lines_2d();
// Every grid point of the visible area from (left, bottom) under (column, row).
void name_grid_points_2d(int left, int bottom);

// The select mode's hits: fills g_pattern_pick by the names' count (later hits overwrite
// earlier ones of their kind); a record of any other count ends the walk. Nothing without a
// cloth set. A walk never reads past `words` entries of `hits`.
void pick_pattern_items_2d(int hit_count, const uint32_t* hits, size_t words);
// The creation modes' hits: appends the grid point hit to the line being drawn on a click
// (preview 0) or moves the line's last point onto it while the mouse moves (preview 1). Seam
// and attachment lines stay on one panel of the current garment.
void pick_line_point_2d(int hit_count, const uint32_t* hits, size_t words, int preview, float left, float bottom);

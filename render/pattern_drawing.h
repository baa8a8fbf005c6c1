// The flat garment pattern in the 2D view: the grid, the panels of every garment of the first
// cloth set, the seam and waist-attachment lines of the garment being edited with the marks of
// the 2D pick, and the outline or line being drawn with the mouse. Everything is drawn in the
// view's orthographic projection in pattern units, on z = 0 (outlines and points at z = 0.1).
// The state the 2D view's picking writes and its drawing tools grow lives here too.
#pragma once

#include <cstdint>

#include "garment/panel_operations.h"
#include "scene/cloth_store.h"
#include "scene/areas.h"

// The 2D pick (g_pattern_pick, g_garment_picked_whole) is the panel operations', which reset and
// read it.

// Lines under construction: the outline of a new panel, wall line or area (its count is
// g_new_outline_count, the same int as g_new_outline.count), the two halves of a new seam, a new
// waist-attachment line, and which seam half is drawn (1 the first, 2 the second).
extern AreaPolygon g_new_outline;
extern int32_t& g_new_outline_count;
extern Seam g_new_seam;
extern Attachment g_new_attachment;
extern int32_t g_seam_draw_step;

// Display > Show Vertices of the 2D view; the current garment's line colour (black).
extern int32_t g_show_vertices_2d;
extern double g_line_colour_2d[3];

// The whole pattern content for a visible area whose left-bottom corner is (left, bottom).
void draw_pattern_2d(int left, int bottom);
// Grey 0.8 lines every g_grid_size from one cell left of and below the corner, over
// g_grid_width by g_grid_height.
void draw_grid_2d(int left, int bottom);
// Makes the first cloth set current and draws each of its garments.
void draw_all_garments_2d();
// Garment g's panels; for the garment being edited also its seam and attachment lines.
void draw_garment_2d(int garment);
void draw_panel_2d(int garment, int panel);
void draw_garment_lines_2d(int garment);
// The line being drawn: black points and segments, the last point red and the last segment
// grey with its length "%.2fCM".
void draw_new_outline_2d();
void draw_new_seam_2d();
void draw_new_attachment_2d();

// The grid point origin of a visible area: one cell left of and below the multiple of the grid
// spacing at (left, bottom), truncating toward zero, in single precision.
float grid_origin_2d(float corner);

// Garment `number` of the first cloth set and panel `number` of a garment, both 1-based; null
// when the record does not exist.
Garment* pattern_garment(int number);
ClothPanel* pattern_panel(Garment* garment, int number);

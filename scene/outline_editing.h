// Editing of the garments' flat patterns: panel outlines, seam lines and waist attachment lines.
// Numbers are 1-based. Every operation but delete_panel works on the garment that
// g_current_garment_number names in g_current_cloth_set and makes it g_current_garment first;
// delete_panel works on g_current_garment as its caller set it. Numbers out of range change nothing.
#pragma once

#include <cstdint>

void delete_seam(int32_t seam);
void delete_attachment(int32_t attachment);
// Removes the panel with every seam and attachment line drawn on it and renumbers the panel
// references of the others. Nothing without a current cloth set.
void delete_panel(int32_t panel);
// An outline left with fewer than 3 points deletes its panel.
void delete_outline_point(int32_t panel, int32_t point);
// A new point before `point`, on the edge to its predecessor (the closing edge for point 1).
void insert_outline_point(int32_t panel, int32_t point);
// half is 1 or 2; any other half does nothing. Lines are never deleted by losing points.
void delete_seam_point(int32_t seam, int32_t half, int32_t point);
void delete_attachment_point(int32_t attachment, int32_t point);
// A new point before `point` at the midpoint of its neighbours; at point 1 the first point stays
// first and the new point goes second.
void insert_seam_point(int32_t seam, int32_t half, int32_t point);
void insert_attachment_point(int32_t attachment, int32_t point);

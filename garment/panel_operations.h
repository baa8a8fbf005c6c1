// Editing of the garments' flat layout in the 2D pattern view: mirror, move, rotate, scale and
// grid-snap panel outlines with the seam and attachment lines drawn on them, the same for single
// lines and points, and the outline tests of the line-drawing tool.
//
// Only layout coordinates change (ClothPanel::layout_outline, PatternLine::layout_points); a
// transformed panel gets its `rebuild` flag, so its grid and particles are made again from the
// layout before the next 3D use. Panel numbers are 1-based in the current garment. The
// garment-level operations work on garment g_current_garment_number of the first cloth set and
// make it (and that set) current first; with no cloth set they do nothing.
#pragma once

#include <cstdint>

#include "records/geometry.h"

// The 2D pick state, -1 where empty:
//   0 picked panel (1-based)            1 picked outline vertex (0-based)
//   2 picked seam (0-based)             3 second value of a seam hit (unused here)
//   4 picked half of that seam (1 or 2) 5 picked point of that half (0-based)
//   6 picked attachment (0-based)       7 second value of an attachment hit (unused here)
//   8 picked point of that attachment line (0-based)
inline constexpr int kPickPanel = 0;
inline constexpr int kPickVertex = 1;
inline constexpr int kPickSeam = 2;
inline constexpr int kPickSeamHit = 3;
inline constexpr int kPickSeamHalf = 4;
inline constexpr int kPickSeamPoint = 5;
inline constexpr int kPickAttachment = 6;
inline constexpr int kPickAttachmentHit = 7;
inline constexpr int kPickAttachmentPoint = 8;
// The 2D pick: [0] panel (1-based), [1] its outline vertex (0-based), [2] seam (0-based),
// [3] the seam line's panel, [4] the line (1 or 2), [5] its point, [6] attachment (0-based),
// [7] its panel, [8] its point; -1 = empty. The 2D view's picking fills it.
inline constexpr int kPatternPickSize = 9;
extern int32_t g_pattern_pick[kPatternPickSize];
// 1: the whole working garment is selected (select all).
extern int32_t g_garment_picked_whole;

// Every pick element -1 and the select-all flag 0.
void reset_2d_selection();

// Mirrors panel p of the working garment and the lines on it about the centre of its bounding box
// in x (left-right) or y (up-down); sets its rebuild flag. Nothing when the panel does not exist.
void flip_panels_left_right(int panel);
void flip_panels_up_down(int panel);

// What the 2D view's drags and the 2D Move, Rotation and Scale windows call: the per-panel rule
// for every panel of the working garment, then the line rule. The angle is in radians.
void move_garment_panels(float dx, float dy);
void rotate_garment_panels(float angle);
void scale_garment_panels(float factor);
// After a drag (button-up): the snap rules over the working garment.
void snap_garment_panels();

// One panel of the current garment with its lines, unconditionally (the rebuild flag is left to
// the caller). Rotation and scaling are about the centre of the outline's bounding box.
void move_panel_outline(int panel, double dx, double dy);
void rotate_panel_outline(int panel, double angle);
void scale_panel_outline(int panel, double factor);
void snap_panel_outline(int panel);

// Per-panel rules on panel i of the current garment: the whole panel when it is chosen (picked,
// or select-all) and no seam, attachment or vertex is picked; a picked vertex alone (move, snap)
// otherwise. A vertex move that would make an outline cross another (or itself), or leave a
// point of a line on the panel outside it, is undone.
void move_panel_selection(int panel, double dx, double dy);
void rotate_panel_if_selected(int panel, double angle);
void scale_panel_if_selected(int panel, double factor);
void snap_panel_selection(int panel);

// Line rules on the picked seam half or attachment line (or its picked point) of the current
// garment. A move that would take a point off its panel is refused.
void move_selected_line_points(double dx, double dy);
void rotate_selected_lines(double angle);
void scale_selected_lines(double factor);
void snap_selected_line_points();

// The per-panel rule for every panel 1..panel_count of the current garment, then the line rule.
void move_panels_and_lines(double dx, double dy);
void rotate_panels_and_lines(double angle);
void scale_panels_and_lines(double factor);
void snap_panels_and_lines();

// Outline tests. An edge and the segment cross only when each one's end points lie strictly on
// opposite sides of the other's line: touching at an end point is no crossing.
// -1 when the segment crosses one of the count - 1 edges of the open polyline, else 1.
int segment_crosses_outline(double x0, double y0, double x1, double y1, int count, const Point2* points);
// -1 when the segment crosses one of the count edges of the closed outline, else 1.
int segment_meets_outline(double x0, double y0, double x1, double y1, int count, const Point2* points);
// 1 when (x, y) is a vertex (its index in *vertex when given), inside, or on an edge; -1 outside
// or for an empty outline (*vertex is -1 then, as for a point that is not a vertex).
int point_in_outline_xy(double x, double y, int count, const Point2* points, int* vertex = nullptr);

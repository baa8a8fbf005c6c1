// Texture coordinates edited in texture space, as the UV editor windows show them: a square of
// 2000 x 2000 units on which a coordinate (u, v) lies at (u x 2000, v x 2000). The points of a
// cloth panel are its grid nodes of kind 0..9 (u and v of their positions); the points of a scene
// object are the entries of its first coordinate set. Here are their picks from a select buffer
// and the moves, scalings and turns of the picked points, written straight into the records the
// 3D drawing reads, and the view box of the windows.
//
// Every routine re-checks each picked point against the record as it is now (a grid rebuilt or a
// coordinate set replaced meanwhile leaves entries past its bounds, which are skipped).
#pragma once

#include <cstdint>
#include <vector>

#include "scene/cloth_store.h"
#include "scene/view_2d_bounds.h"
#include "records/geometry.h"
#include "scene/scene_object.h"

inline constexpr double kUvSquareSize = 2000.0;
// Depth of the points and triangle edges; the square lies at 0.
inline constexpr double kUvPointDepth = 10.0;
// g_mouse_mode while a UV editor picks panel points (104) or object points (103); the first hit
// name of each point is its mode.
inline constexpr int32_t kPanelUvPickMode = 104;
inline constexpr int32_t kObjectUvPickMode = 103;

Point2 uv_to_square(double u, double v);
UvPair square_to_uv(Point2 square);

// ---- points and edges -------------------------------------------------------------------------

// Node (row, column) exists in the panel's arrays and is a texture point (kind 0..9).
bool is_panel_uv_point(const ClothPanel& panel, int32_t row, int32_t column);
// Node (row, column) lies inside the panel's position arrays.
bool panel_node_in_bounds(const ClothPanel& panel, int32_t row, int32_t column);
// Every texture point of the panel, row by row.
std::vector<GridNode> panel_uv_points(const ClothPanel& panel);
// The three corners of the panel's triangle `t` in drawing order (nodes 1, 0, 2) when all three
// lie inside the arrays; false otherwise.
bool panel_triangle_corners(const ClothPanel& panel, int32_t t, Point2 corners[3]);
// The first set's entries of face `f` of the object (its uv1_faces record) when all three index
// the set; false otherwise, and for objects without uv1_faces or entries.
bool object_uv_face_corners(const SceneObject& object, int32_t f, Point2 corners[3]);
// Entries of the object's first set that exist (0 without the array).
int32_t object_uv_point_count(const SceneObject& object);

// ---- selections -------------------------------------------------------------------------------

// Picked nodes of the one panel a window edits.
struct PanelUvSelection {
    std::vector<GridNode> nodes;
};
// Picked entries of the object's first coordinate set.
struct ObjectUvSelection {
    std::vector<int32_t> entries;
};

void free_panel_uv_selection(PanelUvSelection& selection);
void free_object_uv_selection(ObjectUvSelection& selection);

// Hit processing of a UV pick pass over `hits` records of `buffer` (never past `buffer_size`
// entries, whatever a record claims), called for a positive count. Unless g_ctrl_down is set the
// old selection is emptied first (Ctrl adds to it, a point never twice); nothing more unless
// g_mouse_mode is the editor's mode. Then each record of four names (104, item, row, column) or
// three (103, item, entry) whose first is the mode and whose item is `item_name` adds its point
// when the record still has it.
void select_panel_uv_points(int hits, const uint32_t* buffer, int buffer_size, uint32_t item_name,
                            const ClothPanel& panel, PanelUvSelection& selection);
void select_object_uv_points(int hits, const uint32_t* buffer, int buffer_size, uint32_t item_name,
                             const SceneObject& object, ObjectUvSelection& selection);

// ---- transforms -------------------------------------------------------------------------------

// Every selected point: u += dx x 0.001, v += dy x 0.001. Points may leave the square: beyond it
// the texture repeats, as it does on the margin nodes of a laid-out panel.
void move_panel_uv_points(ClothPanel& panel, const PanelUvSelection& selection, float dx, float dy);
void move_object_uv_points(SceneObject& object, const ObjectUvSelection& selection, float dx, float dy);
// About the centroid of the selected points (summed in single precision):
// u = (u - cu) fx + cu, v = (v - cv) fy + cv.
void scale_panel_uv_points(ClothPanel& panel, const PanelUvSelection& selection, float fx, float fy);
void scale_object_uv_points(SceneObject& object, const ObjectUvSelection& selection, float fx, float fy);
// By `angle` radians about the centroid, counter-clockwise in texture space.
void rotate_panel_uv_points(ClothPanel& panel, const PanelUvSelection& selection, float angle);
void rotate_object_uv_points(SceneObject& object, const ObjectUvSelection& selection, float angle);

// A scale drag of (dx, dy) raw pixels: factors 1 + d x 0.001, each magnitude held to
// 1e-6..1.100001, an axis that is switched off giving 1.
struct UvScaleFactors {
    float x = 1, y = 1;
};
UvScaleFactors uv_scale_factors(float dx, float dy, bool x_on, bool y_on);
// A turn drag: dx x 0.001 radians.
float uv_rotation_angle(float dx);

// ---- the view box -----------------------------------------------------------------------------

// -100..2800 across, -100..2600 up, depth -200..200.
View2DBounds initial_uv_view();
// A window of width x height pixels: g_view2d_aspect, a box at least 2 units wide, g_grid_width
// and g_grid_height from it, the top from the bottom and the grid spacing adapted (10 to 200 cells
// across).
void resize_uv_view(View2DBounds& view, int width, int height);
// Drags of the view modes: the picture follows the pointer, or zooms in by the larger motion
// (right or up); after either the box is at least 10 units wide and the grid adapted.
void pan_uv_view(View2DBounds& view, float dx, float dy);
void zoom_uv_view(View2DBounds& view, float dx, float dy);

// ---- items the material pages hand over -------------------------------------------------------

// A panel by its 1-based cloth set, garment and panel numbers; all 0 when none.
struct PanelUvItem {
    int32_t cloth_set = 0, garment = 0, panel = 0;
};
// The slot those numbers name now (null past the tables).
ClothPanel* panel_of_uv_item(const PanelUvItem& item);
// The cloth page's choice: the first picked panel of the cloth selection; otherwise, over every
// cloth set and every garment in the page's scope, the first panel in scope of each garment, the
// last one visited winning.
PanelUvItem choose_panel_uv_item(int32_t garment, int32_t panel, bool all_garments, bool all_panels);
// The object page's choice: the first listed object of an active selection, otherwise the last
// existing object of first..last; 0 when none.
int32_t choose_object_uv_item(int32_t first, int32_t last);

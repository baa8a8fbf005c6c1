// Transforms of what the selection records hold, and the selections' reference points.
//
// The code-driven operations take, in this order: the transform code, the translation, the
// centre, the axis (x, y, z of each Point5 used), the angle in radians and the scale factor.
// Arguments a code does not use are passed all the same (zeros and factor 1.0).
#pragma once

#include <cstdint>

#include "records/geometry.h"

struct SceneObject;
struct Character;

// Transform codes. Any other value changes nothing.
enum TransformCode : int32_t {
    kTransformTranslate = 0,    // add the translation
    kTransformRotateAxis = 1,   // turn by the angle about the line through the centre along the axis
    kTransformScale = 4,        // x, y and z scale about the centre
    kTransformScaleXZ = 5,
    kTransformScaleX = 6,       // 6 to 8: one axis; the scene objects only, the cloth ignores them
    kTransformScaleY = 7,
    kTransformScaleZ = 8,
};

// Light and wind selection: the all-selected flags and the 1-based selected numbers (-1 none).
extern int32_t g_all_lights_selected;
extern int32_t g_selected_light;
extern int32_t g_all_winds_selected;
extern int32_t g_selected_wind;

// ---- Cloth. The cursors g_current_cloth_set / g_current_garment / g_current_panel name the
// records worked on and are left on the last one visited.

// Particle (row, column), 0-based, of the current panel.
void transform_panel_vertex(int32_t transform_code, int32_t row, int32_t column, Point5 translation,
                            Point5 centre, Point5 axis, double angle, double factor);
// Code 0 also moves the record's reference point; only particles (state 0 or more) change.
void transform_panel(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis, double angle,
                     double factor);
void transform_garment(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis, double angle,
                       double factor);
void transform_cloth_set(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis, double angle,
                         double factor);
// Needs a cloth selection with active 0. Picked particles and panels scale about their panel's
// reference point, picked garments about their own; only the whole first cloth set uses `centre`.
void transform_cloth_selection(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis,
                               double angle, double factor);
void transform_panel_by_matrix(const Matrix4& m);
void transform_garment_by_matrix(const Matrix4& m);
void transform_cloth_set_by_matrix(const Matrix4& m);
// Turns the cloth selection (active 0) by q about its reference point, which stays.
void rotate_cloth_selection(Quaternion q);

// release 0 fixes every particle (state 5); 1 turns fixed particles free (state 1).
void set_panel_vertex_fix_state(int32_t release);
void set_garment_vertex_fix_state(int32_t release);
void set_cloth_set_vertex_fix_state(int32_t release);
// Fix Selected Cloth Vertice (0) and Release Selected Vertice (1); cloth selection active not 1.
void fix_selected_cloth_vertices(int32_t release);
// The cloth part of Edit > Delete: the picked panels, or every panel of the current cloth set
// when nothing but the set is selected; then clears the cloth selection.
void delete_selected_panels();

// The reference point of the cloth selection (active not 1): the first picked particle, else the
// running midpoint of the picked panels' or garments' reference points, else that of the first
// cloth set. Nothing without a cloth selection.
void update_cloth_selection_centre();
// The cloth selection's reference point from the current cloth set / the current garment.
void cloth_set_selection_centre();
void garment_selection_centre();

// ---- Scene objects. Every whole-object operation ends with face normals and bounds recomputed.

// Vertex `vertex_number` (1-based) of g_current_object; only with an object selection of active 1.
// Normals and bounds are left as they were.
void transform_object_vertex(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis,
                             double angle, double factor, int32_t vertex_number);
// Scale codes multiply `scale` and leave `centre`; code 1 leaves axis points, attach points and
// orientation.
void transform_object_by_code(SceneObject* object, int32_t transform_code, Point5 translation, Point5 centre,
                              Point5 axis, double angle, double factor);
// The object selection (active not 0): its reference point moves by the translation, then the
// listed objects, else the listed vertices, get the code.
void transform_selected_objects(int32_t transform_code, Point5 translation, Point5 centre, Point5 axis,
                                double angle, double factor);
void translate_object(SceneObject* object, Point5 translation);
void apply_matrix_to_object(SceneObject* object, const Matrix4& m);
// orientation becomes orientation (x) q, then the object turns about p.
void rotate_object_about_point(SceneObject* object, Point5 p, Quaternion q);
void rotate_object_about_centre(SceneObject* object, Quaternion q);
void rotate_selected_objects(Quaternion q);
// Moves the listed objects by one vector: their running-midpoint centre over P, their lowest
// point 0.5 above P.
void place_selected_objects_at(Point5 p);
// The reference point of the object selection (active not 0): the running midpoint of the
// selected objects' centres, else of the selected vertices. Nothing without an object selection.
void update_object_selection_centre();
// Removes the selected vertices of object `number` (1-based) and every triangle using one.
void delete_selected_vertices_of_object(int32_t number);
// The object part of Edit > Delete; the selection is left for the caller to clear.
void delete_selected_objects();

// ---- Characters, lights and winds.

void move_character(Character* character, Point5 translation);
// The selected character (0: every character); the pivot moves once.
void move_selected_characters(Point5 translation);
// Each selected character stands on P: centre over P in x and z, lowest point 0.5 above P.
void move_selected_characters_to(Point5 p);
// Turns the limb and every limb below it by q about p.
void rotate_limb_tree_about_point(Character* character, SceneObject* limb, Point5 p, Quaternion q);
void rotate_selected_limb_tree(Character* character, SceneObject* limb, Quaternion q);
// Only a selected limb (character and limb not 0) turns, about its own joint.
void rotate_selected_limb(Quaternion q);
void delete_selected_character();
void move_lights(double dx, double dy, double dz);
void move_wind_sources(double dx, double dy, double dz);

// ---- Matrices.

// m = m x N for N given row by row.
void matrix_multiply_values(Matrix4& m, const double (&values)[16]);
// m = m x T(tx, ty, tz).
void matrix_translate(Matrix4& m, double tx, double ty, double tz);

// Small scenes built in memory for drawing and window tests.
#pragma once

#include "scene/scene_object.h"

// Appends an axis-aligned box to the object table (allocated when absent): centre, half sizes and
// diffuse colour; four vertices per side so that each side is shaded flat. Null when the table is full.
SceneObject* add_box_object(const char* name, Point5 centre, Point5 half, Point5 diffuse);

// Makes `o` a rectangle from (x0, y0) to (x1, y1) in the plane of scene depth z: two
// counter-clockwise triangles whose normals face the viewer (scene -z, that is OpenGL +z), solid
// and visible. Its bounds are not computed.
void fill_facing_rectangle(SceneObject* o, double x0, double y0, double x1, double y1, double z);
// Appends that rectangle, named and bounded, to the object table (allocated when absent).
SceneObject* add_facing_rectangle(const char* name, double x0, double y0, double x1, double y1, double z);

// Appends a cube of edge 2h around c (eight shared vertices, no normals computed) that glows in
// its emission colour, so that light plays no part; fails the test when the table cannot be had.
void add_cube(Point5 c, double h, Point5 colour);

// Small scenes built in memory for drawing and window tests.
#pragma once

#include "scene/scene_object.h"

// Appends an axis-aligned box to the object table (allocated when absent): centre, half sizes and
// diffuse colour; four vertices per side so that each side is shaded flat. Null when the table is full.
SceneObject* add_box_object(const char* name, Point5 centre, Point5 half, Point5 diffuse);

// Appends a cube of edge 2h around c (eight shared vertices, no normals computed) that glows in
// its emission colour, so that light plays no part; fails the test when the table cannot be had.
void add_cube(Point5 c, double h, Point5 colour);

// The light, wind and camera glyphs of the 3D views: small spheres with short rays, drawn with
// the current OpenGL state (lighting, line width and depth test as the caller leaves them).
// Scene coordinates go to OpenGL with z negated.
#pragma once

#include "records/geometry.h"

// A sphere of `slices` x `stacks` quads around the centre (x, y, z used) with a ray of length r
// at every stack and slice that are both multiples of 3; mode 1 filled polygons, any other mode
// line loops. No colour; draw_lit_sphere gives each polygon vertex its unit normal.
void draw_sphere(int mode, Point5 centre, float radius, int slices, int stacks);
void draw_lit_sphere(int mode, Point5 centre, float radius, int slices, int stacks);

// Every light (its diffuse colour when on, black when off), with a red wire sphere around the
// selected ones; g_current_light is left on the last light drawn.
void draw_lights();
// Every wind source ((0, 0.6, 1) when on, black when off), red wire spheres around the selected
// ones; g_current_wind is left on the last wind drawn.
void draw_winds();
// "Camera" and a red wire sphere at the perspective camera's world eye; nothing without one.
void draw_camera_marker();

// Window pixels back to scene points through the current GL context's matrices and viewport.
#pragma once

#include "records/geometry.h"

// The scene point under window pixel (x, y) (y from the top) in the current GL context, read from
// the depth buffer; the origin where nothing is drawn. u and v of `out` are left as they were.
void unproject_screen_point(Point5& out, int x, int y);
// Where the ray through window pixel (x, y) meets the floor plane y = 0 in front of the eye, in
// the same coordinates; false when it meets it nowhere in the view's depth range.
bool unproject_to_floor(Point5& out, int x, int y);

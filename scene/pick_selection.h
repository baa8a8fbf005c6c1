// The 3D views' moves of the selected walls: translate and scale by transform code, turn about
// the wall selection's centre, and drop onto a scene point while dragging.
#pragma once

#include <cstdint>

#include "scene/geometry.h"

// Each selected wall in selection order gets transform_object_by_code with the wall selection's
// centre; the centre itself stays.
void transform_selected_walls(int32_t transform_code, Point5 translation, Point5 axis, double angle, double factor);
// Turns the selected walls by q about the selection centre: each orientation becomes q (x) it,
// then the mesh takes T(-centre) R(q) T(centre). Nothing without selected walls.
void rotate_selected_walls(Quaternion q);
// Moves the selected walls together so that their running-midpoint centre lies over `target` and
// their lowest point 0.5 above it; the selection centre moves with them.
void drop_selected_walls_at(Point5 target);

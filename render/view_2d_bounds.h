// The 2D view's box and its changes are scene maths, kept in scene/.
#pragma once

#include "scene/view_2d_bounds.h"

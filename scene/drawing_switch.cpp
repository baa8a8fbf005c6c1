/*
 * Defines the global switch that drawing routines test; drawing starts enabled.
 */
#include "scene/drawing_switch.h"

bool g_drawing_enabled = true;

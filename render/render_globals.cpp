/*
 * Gives the global drawing switch its storage, on at start.
 */
#include "render/render_globals.h"

bool g_drawing_enabled = true;

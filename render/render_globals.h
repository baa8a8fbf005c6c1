// The global drawing switch: every drawing routine returns at once while it is off.
// Loads, rebuilds and edits that free records turn it off and on again.
#pragma once

extern bool g_drawing_enabled;

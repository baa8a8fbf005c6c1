// The global drawing switch: every drawing routine returns at once while it is off. Loads,
// rebuilds and edits that free or move records a view may be drawing turn it off for their
// length with a DrawingOff.
#pragma once

extern bool g_drawing_enabled;

// Off for the life of the guard, then on again.
struct DrawingOff {
    DrawingOff() { g_drawing_enabled = false; }
    ~DrawingOff() { g_drawing_enabled = true; }
    DrawingOff(const DrawingOff&) = delete;
    DrawingOff& operator=(const DrawingOff&) = delete;
};

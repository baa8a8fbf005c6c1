// The keys the 2D edit windows (the UV editors, the animation edit window) share with the views:
// the last key and the Ctrl switch noted for everyone, and W, A, S, D stepping the selection by a
// tenth of the transform speed.
#pragma once

#include <wx/event.h>

#include "render/picking.h"
#include "scene/view_settings.h"

// Notes a pressed key; true when the window should act on it (Ctrl is not held).
inline bool note_edit_key_down(const wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    g_last_key = key;
    if (key == WXK_CONTROL) g_ctrl_down = 1;
    return !g_ctrl_down && !event.ControlDown();
}

// Notes a released key; the event goes on.
inline void note_edit_key_up(wxKeyEvent& event) {
    event.Skip();
    if (event.GetKeyCode() == WXK_CONTROL) g_ctrl_down = 0;
    g_last_key = -1;
}

// The step of W, A, S or D in dx, dy; false (nothing written) for any other key.
inline bool edit_key_step(int key, float& dx, float& dy) {
    const float step = static_cast<float>(0.1 * g_transform_speed);
    switch (key) {
        case 'A': dx = -step, dy = 0; return true;
        case 'D': dx = step, dy = 0; return true;
        case 'W': dx = 0, dy = step; return true;
        case 'S': dx = 0, dy = -step; return true;
        default: return false;
    }
}

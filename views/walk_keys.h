// The walking keys of the real-time run, shared by the 3D views' roaming and the player.
#pragma once

#include <wx/defs.h>

#include "animation/realtime_play.h"

// The walking key of a wx key code; letters in either case count as their capitals, any other
// key is none.
inline int walk_key_of(int code) {
    switch (code) {
        case WXK_LEFT: return kWalkKeyLeft;
        case WXK_RIGHT: return kWalkKeyRight;
        case WXK_UP: return kWalkKeyUp;
        case WXK_DOWN: return kWalkKeyDown;
        default: break;
    }
    if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
    if (code >= 'A' && code <= 'Z') return code;
    return kWalkKeyNone;
}

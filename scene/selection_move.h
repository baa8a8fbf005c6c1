// Moving what is selected, as one scene operation: the mouse drag, the 3D mouse and the Move
// window all move the selection through it.
#pragma once

#include "records/geometry.h"

// What a move leaves where it is. While a drag will drop the selection onto the scene, the
// objects, walls and characters wait for the drop; the 3D mouse moves no areas.
struct SelectionMoveScope {
    bool dropped = true;  // objects, walls and characters
    bool areas = true;    // roaming and jump areas, in the ground plane
};

// Moves the selected lights, wind sources, objects, walls, cloth and characters by x, y and z of
// `d`, and the selected roaming and jump areas by x and -z (their plane's axes).
void move_selection(Point5 d, SelectionMoveScope scope = {});

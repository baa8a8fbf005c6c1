// Transforms of what the selection records hold, and the selections' reference points.
#pragma once

// The reference point of the object selection (active not 0): the running midpoint of the
// selected objects' centres, else of the selected vertices. Nothing without an object selection.
void update_object_selection_centre();
// The reference point of the cloth selection (active not 1): the first picked particle, else the
// running midpoint of the picked panels' or garments' reference points, else that of the first
// cloth set. Nothing without a cloth selection.
void update_cloth_selection_centre();

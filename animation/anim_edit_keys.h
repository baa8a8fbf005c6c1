// Key editing of the animation edit window: the keys of one item (a wall's mesh or a scene
// object) are picked on its time ruler, moved in time, and a picked span is stretched or
// squeezed about its first key.
//
// What a change takes along follows the window's boxes: with Coordinates off a moved key takes
// the place, turn and size the item had at its new time before the drag, with Colour off its
// colour sets and switches likewise, so that part of the track stays where it was; with Sound on
// the sound and narration keys inside the picked keys' span follow them when the drag ends.
//
// A drag works from the keys as they were when it began, so each step is the drag's whole
// offset (or factor) rounded to hundredths of a second, and a step that would put a key before
// 0 s or on or past one of its unpicked neighbours is refused whole.
#pragma once

#include <vector>

struct SceneObject;

struct AnimEditKeyParts {
    bool coordinates = true;
    bool colour = true;
    bool sound = true;
};
// Set by the window's boxes.
extern AnimEditKeyParts g_anim_edit_parts;

// The picked keys: their places (0-based) in the item's list, in order.
const std::vector<int>& anim_edit_selection();
bool anim_edit_key_selected(int index);
// Picks the keys of `item` whose times lie in [from, to] (either order); without `add` the
// earlier picks go first. Ends any drag.
void select_anim_edit_points(const SceneObject* item, double from, double to, bool add);
// Drops the picks and ends any drag.
void free_anim_edit_selection();

// The drag's whole time offset in seconds / its whole factor about the first picked key; the
// first call of a drag notes the keys as they are. False when nothing changed (no item, no
// pick, the step refused).
bool move_anim_edit_points(SceneObject* item, double dt);
bool scale_anim_edit_points(SceneObject* item, double factor);
// Ends the drag: with Sound on, the sound and narration keys of the span take the drag's last
// accepted change. Nothing without a drag.
void end_anim_edit_drag();

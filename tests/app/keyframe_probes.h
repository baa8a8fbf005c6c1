// What the keyframe window tests read back: an object's key times and the slider's key marks.
#pragma once

#include <algorithm>
#include <vector>

#include "dialogs/animation/keyframe_animation_dialog.h"
#include "animation/keyframes.h"
#include "scene/scene_object.h"

inline std::vector<double> key_times(const SceneObject* o) {
    std::vector<double> out;
    for (const ObjectKeyframe* k = o->keyframes; k; k = k->next) out.push_back(k->time);
    return out;
}

// Sorted, so that a case compares the set of marks whatever order the slider keeps them in.
inline std::vector<float> key_marks(CKeyframeAnimationDialog* w) {
    std::vector<float> out;
    for (int i = 0; i < w->TimeSlider().keyMarkCount(); ++i) out.push_back(w->TimeSlider().keyMark(i));
    std::sort(out.begin(), out.end());
    return out;
}

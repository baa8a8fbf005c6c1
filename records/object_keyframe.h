// One keyframe of a scene object: a node of the object's doubly linked, time-sorted list.
// Nodes are allocated one at a time with `new` and freed with `delete`; the object owns them.
#pragma once

#include <cstdint>

#include "records/geometry.h"

inline constexpr int kMaxKeyframeAttachments = 30;
inline constexpr int kKeyframeAttachmentNameSize = 512;

struct ObjectKeyframe {
    int32_t texture_animation_on;  // given to the object's texture_animation_on at this key
    int32_t visible;               // given to the object's visible at this key
    double time;                   // seconds
    Point5 aux_point;
    Point5 position;
    Point5 scale;
    Quaternion orientation;
    // The object's five colour sets at this key (red, green, blue in x, y, z).
    Point5 ambient;
    Point5 diffuse;
    Point5 specular;
    Point5 emission;
    Point5 transparency;
    ObjectKeyframe* next;      // null at the end
    ObjectKeyframe* previous;  // null at the head
    // Objects carried along with this one at this key; kept in memory only, never in files. Last,
    // so that the fields every frame's key search and posing read share a few cache lines
    // instead of lying on both sides of these 16 KB.
    char attached_names[kMaxKeyframeAttachments][kKeyframeAttachmentNameSize];
    Point5 attached_positions[kMaxKeyframeAttachments];
    Quaternion attached_orientations[kMaxKeyframeAttachments];
};

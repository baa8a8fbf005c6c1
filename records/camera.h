// The view camera record and its keyframe list.
#pragma once

#include <cstdint>

#include "records/geometry.h"

// One key of the camera's time-sorted, doubly linked list; nodes are new'd one at a time and
// owned by the camera.
struct CameraKeyframe {
    double time;  // seconds
    Point5 local_target;
    Point5 local_eye;
    Point5 local_up;
    Point5 spare;  // set by nothing; kept so that it reads back as it was stored
    Point5 pivot;
    Quaternion orientation;
    CameraKeyframe* next;
    CameraKeyframe* previous;
};

// The stored part of a 3D view's camera. The world points are the pivot plus the local points
// turned by the orientation (the up vector turned only); the view recomputes them as it moves.
struct Camera {
    float eye[3];
    float up[3];
    float target[3];
    double angles[3];   // Euler angles in degrees applied to the orientation on update
    Point5 pivot;       // the point the camera turns about; x, y, z stored
    Quaternion orientation;
    float local_eye[3];
    float local_up[3];
    float local_target[3];
    CameraKeyframe* keyframes;  // head of the list; null when empty
    // Not stored: the camera's keyframe animation repeats every cycle_length seconds (the time
    // of its last key, set by get_animation_length).
    int32_t cyclic;
    double cycle_length;
};

// The view camera with its keyframe list, and the small archive sections other files embed:
// the view state (ending with the camera), the lights and the wind sources; camera files (.cam)
// hold one camera record alone.
//
// Readers trust nothing from the file: counts are checked against the tables and the data left,
// everything is read into temporaries, and the scene (camera, globals, lights, winds) changes
// only when the whole section has read. A damaged section fails the archive and returns false
// without a message; the reader of the whole file shows the box.
#pragma once

#include <cstdint>
#include <string>

#include "fileio/archive.h"
#include "records/geometry.h"

inline constexpr int32_t kCameraFileVersion = 20091112;
// First version whose camera record carries the keyframe part (inclusive).
inline constexpr int32_t kCameraKeyframesVersion = 20030507;
// Versions after this one carry the texture display switch in the view state.
inline constexpr int32_t kViewStateTexturesAfter = 20050827;

#include "records/camera.h"
#include "scene/camera_maths.h"


// One camera record. The reader fills the perspective view's camera (read and dropped while
// there is none). Its keyframe part exists from kCameraKeyframesVersion on; a flag other than 1
// or a count of 0 or less keeps the camera's list, otherwise the read list replaces it.
void write_camera(const Camera& camera, Archive& ar);
bool read_camera(Archive& ar);

// Background colour, measurement, transformation speed (twice: the second stays), display
// switches, mouse mode, then the perspective view's camera.
void write_view_state(Archive& ar);
bool read_view_state(Archive& ar);

// The light count and the stored fields of lights 1..count; names, types and the other flags
// are not stored and keep their values on reading. Both leave g_current_light on the last light.
void write_lights_section(Archive& ar);
bool read_lights_section(Archive& ar);

// The wind count and the stored fields of winds 1..count (type, times, speed, position or
// direction). Both leave g_current_wind on the last wind. Used inside every garment.
void write_winds_section(Archive& ar);
bool read_winds_section(Archive& ar);

// Save / Open Camera Animation File. Failures are reported in message boxes; a file that cannot
// be read whole leaves the camera, keyframes included, as it was.
void save_camera_file(const std::string& path);
void open_camera_file(const std::string& path);

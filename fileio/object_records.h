// The on-disk forms of a scene object: the object-file variant (object and body files) and the
// scene variant (scene files and wall meshes), the keyframe block, the object count header, the
// objects section of scene files and the resolver that finds a moved texture again.
//
// Readers trust nothing from the file: every count, length and index is checked against the
// field, the data left and the arrays it indexes. A reader that meets damage fails the archive,
// frees what it allocated and returns false, so its caller can drop the whole read.
#pragma once

#include <cstdint>
#include <string>

#include "fileio/archive.h"
#include "scene/scene_object.h"

// Versions written.
inline constexpr int32_t kObjectFileVersion = 20111125;  // object and body files
inline constexpr int32_t kSceneFileVersion = 20211025;   // scene and scene description files
// Nine digits, not a date: readers of motion files compare against it as written.
inline constexpr int32_t kObjectMotionFileVersion = 201110312;

// Disguise of the counts in the object count header and the record, and the filler sizes; the
// same in every writer and reader of the format.
inline constexpr int32_t g_object_file_count_offset = 1971;
inline constexpr int32_t g_object_file_pad_count = 6;
inline constexpr int32_t g_object_file_check_write = 0x4B564C5A;

// The seven int32 values that precede n object records.
void write_object_count_header(Archive& ar, int32_t n);
// n as stored (the caller checks it against its table); -1 when the header is cut short or the
// count is negative.
int32_t read_object_count_header(Archive& ar);

// Object-file variant. The reader fills `object` (g_current_object must point at it), loads its
// textures and finishes it (initial shape, normals, bounds).
void write_object_record(const SceneObject& object, Archive& ar);
bool read_object_record(SceneObject& object, Archive& ar);

// Scene variant. The writer empties the file name of a layer it does not store. The reader
// reports progress as record `index` of `first`..`end` and leaves the finishing to its caller.
void write_scene_object(SceneObject& object, Archive& ar);
bool read_scene_object(int32_t first, int32_t index, int32_t end, SceneObject& object, Archive& ar);

// The keyframe block: nothing is written for an empty list. The reader replaces the list only
// when the whole block read; a count of 0 leaves it as it was.
void write_object_keyframes(const SceneObject& object, Archive& ar);
bool read_object_keyframes(SceneObject& object, Archive& ar);

// The texture file a stored path names, looked up where a moved scene keeps it (beside the file
// being opened, under its "贴图" folder or by file name). A file found nowhere is reported in the
// information window and its stored path is returned unchanged, so that saving keeps the name.
std::string resolve_texture_path(std::string path);

// The objects section of a scene file: all objects, then the object groups.
void write_objects_section(Archive& ar);
// Appends the section's objects and rebuilds the groups. A damaged section shows the box
// (show_damaged_file_message) and returns false with the table and the groups as they were.
bool read_objects_section(Archive& ar);

// Frees the arrays and keys of a record that never entered the table (the group lists are not
// touched, unlike free_object_arrays) and nulls its pointers.
void discard_object_record(SceneObject& object);
// A record prepared for a reader: a copy of `slot` (or of a new table's record when null) that
// owns nothing yet.
SceneObject blank_object_record(const SceneObject* slot);

// The box every native reader shows for a file it cannot take: cut short, or a count, length or
// index out of range.
void show_damaged_file_message(const std::string& path);

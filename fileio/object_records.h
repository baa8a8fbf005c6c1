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
#include <utility>
#include <vector>

#include "fileio/archive.h"
#include "platform/text_codec.h"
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
// read_object_record in two steps, for a reader of many records: the records read, then
// finished together (on several threads when there are many).
bool read_object_record_unfinished(SceneObject& object, Archive& ar);
void finish_object_records(SceneObject* first, int32_t count);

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
// information window and the last path tried (the current folder and the file name, in the
// stored form) is returned.
std::string resolve_texture_path(std::string path);

// The objects section of a scene file: all objects, then the object groups.
void write_objects_section(Archive& ar);
// Appends the section's objects and rebuilds the groups. A damaged section shows the box
// (show_damaged_file_message) and returns false with the table and the groups as they were.
bool read_objects_section(Archive& ar);

// Records read straight into the table's free slots, in order from `first`. A slot that is not
// a fresh record (all zero but solid and visible) has its contents kept first, so that undo() can
// put every slot back as it was: the table is left as it was when a read fails, without the
// records being read aside and copied in.
class TableSlots {
public:
    explicit TableSlots(int32_t first) : first_(first), end_(first) {}
    // Slot `place` (the next one, or the last one again after giveBack) as blank_object_record
    // makes it; it becomes g_current_object.
    SceneObject& take(int32_t place);
    // The record in the last slot taken is dropped: its arrays and keys are freed and the slot
    // is put back as it was.
    void giveBack();
    // Frees what every slot taken owns and puts them all back as they were.
    void undo();

private:
    void restore(int32_t place);

    int32_t first_;
    int32_t end_;  // one past the last slot taken
    std::vector<std::pair<int32_t, SceneObject>> kept_;
};

// n records of an object file read into `slots` from table place `first` and finished, the
// geometry of a large file decoded and finished by worker threads while the reading goes on;
// records without vertices are given back. read_count: the records kept. False (the archive
// failed) on damage, with the slots taken still to be undone by the caller.
bool read_object_records(Archive& ar, int32_t n, TableSlots& slots, int32_t first, int32_t& read_count);

// --- pieces of the record shared with the limb readers of body files and the characters section ---

// The limb record of the characters section: the scene variant without the frame counts.
void write_limb_record(SceneObject& limb, Archive& ar);

// x, y and z as three doubles.
void write_xyz(Archive& ar, const Point5& p);
void read_xyz(Archive& ar, Point5& p);

// A text of at most N - 1 bytes into a fixed field; false (the archive failed) when it does not read.
template <size_t N>
bool read_field(Archive& ar, char (&field)[N]) {
    const std::string text = ar.readText(N - 1);
    if (!ar.ok()) return false;
    copy_to_field(field, text);
    return true;
}

// The four disguised counts after the name, checked against the data left, and the record's
// arrays for them; every pointer a reader fills later (textures, UV arrays and faces, keys) is
// nulled. Fails the archive and returns false on a count out of range.
bool read_record_arrays(SceneObject& o, Archive& ar);
// Solid and visible flags of files after `solid_after`, the back-face flag and frame interval of
// the files that store them, then the colours and material values. The version is g_file_version.
void read_record_appearance(SceneObject& o, Archive& ar, int32_t solid_after);
// Parent, children with their attach points, centre, initial centre, the pose (scale,
// orientation, position) of files after `pose_after`, and the axis points (made from the centre
// in the oldest files). The version is g_file_version.
void read_record_placement(SceneObject& o, Archive& ar, int32_t pose_after);
// From the vertices to the filler after the UV faces, in the scene variant's layout and rules: per-vertex UVs in
// files 20030507..20061109, the UV arrays after, and the UV faces of a layer whose texture loaded
// or whose file name survived. Indices are checked; false (the archive failed) on damage.
bool read_scene_record_geometry(SceneObject& o, Archive& ar);
// A UV array: its count, then the pairs; no array for a count of 0 unless `array_when_empty`.
bool read_uv_pairs(Archive& ar, UvPair*& uv, int32_t& count, bool array_when_empty = false);
// Reads n index triples into `out`, each index in 0..limit-1; fails the archive on any other.
bool read_index_triples(Archive& ar, ObjectFace* out, int32_t n, int32_t limit);

// The box every native reader shows for a file it cannot take: cut short, or a count, length or
// index out of range.
void show_damaged_file_message(const std::string& path);

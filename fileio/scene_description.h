// Scenes saved with every file they depend on, so that they move to another machine whole:
// - a scene description (.dsc): a folder of that name holding the description file (a scene
//   file whose objects are short entries), one object file per object and the textures;
// - a scene folder: an ordinary scene file with its textures, sounds and their lists.
//
// File names built from names in the scene never leave the chosen folder: object files are
// named from sanitised object names, textures and sounds are copied under their base names, and
// a second, different file of a name already copied is reported, never copied over the first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileio/archive.h"

struct SceneObject;

// The version of the description being read, apart from g_file_version, which each object file
// loaded for an entry sets to its own.
extern int32_t g_description_version;

// Entry gates: each field is present when the description's version is greater.
inline constexpr int32_t kEntryBackFacesAfter = 20111124;
inline constexpr int32_t kEntryFrameIntervalAfter = 20100201;
inline constexpr int32_t kEntryTextureNamesAfter = 20091114;
inline constexpr int32_t kDescriptionGroupsAfter = 20040904;

// Writes "<folder>/<folder's last component>", the object files and the textures into `folder`
// (an existing folder). False (after a box) when the description or an object file cannot be
// written.
bool save_scene_description(const std::string& folder);
// Reads a description, replacing the scene (asked when the scene has content). The caller has
// made the description's folder g_current_folder. A damaged description is reported and leaves
// the scene as it was; a missing or damaged object file only leaves its entry without a mesh.
bool open_scene_description(const std::string& path);
// Writes "<folder>/<last component>.scn" and copies the textures and sound files into `folder`,
// then writes "texture_list.txt" and "sound_list.txt" there.
bool save_scene_to_folder(const std::string& folder);

// The description objects section. The writer also copies each object's textures and writes
// its object file into `folder`; it is false when an object file could not be written. The
// reader fills the emptied table; with `load_object_files` false it reads the section alone
// (the check read before a replace).
bool write_description_objects(Archive& ar, const std::string& folder);
bool read_description_objects(Archive& ar, bool load_object_files = true);

void write_object_texture_names(const SceneObject& object, Archive& ar);
bool read_object_texture_names(SceneObject& object, Archive& ar);

// The object file of each entry, "<name>.ojt" with every '/' and '\' of the name made '_'; a
// name that would meet an earlier one (letter case ignored) gets "_2", "_3", ... The writer and
// the reader feed the same names in the same order.
class DescriptionFileNames {
public:
    std::string next(const char* object_name);

private:
    std::vector<std::string> used_;  // lower-case, sorted
};

// Copies the object's texture files (every frame of an animated layer) into `folder` (the
// current directory when empty). False when anything was not copied.
bool copy_object_textures(const SceneObject* object, const std::string& folder = {});
bool copy_all_object_textures(const std::string& folder = {});
// The walls' meshes, the same way.
bool copy_wall_textures(const std::string& folder = {});

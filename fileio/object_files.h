// Object files (.ojt): a version header, the object count header and one object-file record per
// object. Object motion files (.ofm): a version header and one object's keyframe block.
//
// Failures are shown in message boxes; the result says whether the operation did its work.
// A reader leaves the scene as it was when the file is missing or damaged.
#pragma once

#include <string>

struct SceneObject;

// Appends the file's objects to the table, makes their names unique, groups them under the
// file's name and selects them. The caller points g_current_folder at the file's folder first,
// so that texture paths resolve against it.
bool open_object_file(const std::string& path);
// Reads the file's first record into `object` (for the scene description reader); names,
// groups and the table count are the caller's.
bool load_object_file_into(SceneObject* object, const std::string& path);

// Writes the object to "<name>.ojt" in the current directory.
bool write_object_file(SceneObject* object);
// The selected objects in selection order; nothing (and no file) without an object selection.
bool save_selected_objects_file(const std::string& path);
// Every object of the table in table order.
bool save_objects_file(const std::string& path);
// The keyframes of the first selected object; nothing (and no file) when it has none.
bool save_object_animation_file(const std::string& path);

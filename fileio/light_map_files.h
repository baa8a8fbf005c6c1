// Light map files (.lmp): for every scene object its name, vertex and face counts, a texture
// file name and one texture-coordinate set with its face corners. Saved from a scene whose
// objects carry the light-and-shadow textures in layer 1; opened over the base scene of the same
// objects, where each entry becomes its object's layer 2. No "ver" header: the file starts with
// the object count, in native archive values.
#pragma once

#include <string>

// Writes every scene object's entry. Nothing (and no file) without an object table;
// "文件'%s'不能写." when the file cannot be written (an old file then stays as it was).
void save_lightmap_file(const std::string& path);

// Reads the entries in order over the scene's objects, each into the first object of exactly
// its name. An entry whose object is missing or whose counts differ ends the load with a line in
// the information window; the entries before it stay applied. The whole file is read and
// checked before anything changes: a file cut short, or with a count, length or corner index
// out of range, is refused with a message and leaves every object as it was.
void open_lightmap_file(const std::string& path);

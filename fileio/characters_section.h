// The characters section of scene and scene description files: every character inline, its
// limbs in the scene variant of the object record without the frame counts. The version is the
// scene header's, in g_file_version.
#pragma once

#include <string>

#include "fileio/archive.h"

// Writes characters 1 to g_character_count, empty slots included (no limbs). With the count set
// but no table it writes the count, says so in a box and writes no character.
void write_characters_section(Archive& ar);

// Appends the section's characters after those in the table, then finishes every character
// (links, normals, bounds). Characters beyond the table's kMaxCharacters and limbs beyond a
// block's kMaxLimbs are read past and reported. A damaged section (shown in the box of
// show_damaged_file_message) gives false and leaves the table as it was.
bool read_characters_section(Archive& ar);

// Copies the texture files of every limb, as the limbs name them, into `folder` (a local path)
// under their file names; an animated layer copies each of its frames. A file already there with
// other content is not replaced: the clash is reported in the information window. Failed copies
// are shown in message boxes. False when anything was not copied.
bool copy_character_textures(const std::string& folder);

// The 3D font's glyph file, read into the glyph table of the solid text builder.
#pragma once

#include <string>

// Replaces the glyph table with the glyphs of the file: a glyph file without a version header,
// or an object file of ours with one. A file that cannot be opened leaves the table empty
// without a message; a damaged one is reported and leaves it empty too.
void load_glyph_file(const std::string& path);

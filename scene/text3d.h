// Solid 3D text: the glyph table of the 3D font (one letter mesh per character, loaded from the
// glyph object file of the work directory) and the builder that writes a text into the scene
// object table as a row of ordinary objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scene/scene_object.h"

// Room for this many glyphs; glyph g stands for the character with code g + 33.
inline constexpr int kFontGlyphBlock = 140;
inline constexpr int kFirstGlyphCode = 33;
// The cursor's advance for a character without an object, and the gap after each letter.
inline constexpr double kText3DBlankAdvance = 32.0;
inline constexpr double kText3DLetterGap = 2.0;

// Null while no font is loaded; records 0 .. g_font_glyph_count - 1 hold glyphs.
extern SceneObject* g_font_glyph_objects;
extern int32_t g_font_glyph_count;

// Frees every glyph and the table; nothing when there is none.
void free_glyph_table();

// Appends one object per printing character of `text` (bytes in the program's code page),
// laid out along x from 0. Bytes up to 33 (controls, blank, "!", the bytes of a double-byte
// character) and characters the font lacks advance the cursor by a blank. Stops, with a message,
// when the scene object table is full. Returns the objects made.
int build_3d_text(std::string_view text);
// The code-page bytes of a UTF-8 text for build_3d_text: a character the code page lacks becomes
// two high bytes (a double-byte character's room) instead of '?', which has a glyph.
std::string text3d_code_page_bytes(std::string_view utf8);

// Either null: nothing.
void copy_object_mesh(const SceneObject* source, SceneObject* target);
// Moves the object along x so that its smallest x is target.x.
void place_object_at_x(SceneObject* object, Point5 target);
// Scales about the corner of the smallest x, y and z.
void scale_object_from_corner(SceneObject* object, double factor);

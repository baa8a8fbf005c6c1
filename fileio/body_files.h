// Body files (.bdy): one character (name, centre, waist ring) and its limbs. Files of 20111125
// and later keep each limb as an object-file record; older files keep them in a limb record of
// their own, read by read_character_old.
//
// The readers trust nothing from the file: counts, lengths and indices are checked, a body of
// more than kMaxLimbs limbs keeps its first kMaxLimbs (reported), and a damaged file leaves the
// record and the table as they were.
#pragma once

#include <cstdint>
#include <string>

#include "fileio/archive.h"
#include "scene/character.h"

inline constexpr int32_t kBodyFileVersion = 20111125;

// Adds the file's body to the character table (the first empty slot, else a new last one),
// makes names unique and selects the highest-numbered character. Messages for a missing,
// damaged or unreadable file and for a full table; false then, with the table as it was.
bool open_body_file(const std::string& path);

// Read a whole body from the start of the archive ("ver" header included) into `character`,
// with a limb block of its own. Damage (the archive fails) or no memory (after its message)
// gives false and leaves `character` untouched. Both switch drawing off and, on success, on.
bool read_character(Character& character, Archive& ar);
bool read_character_old(Character& character, Archive& ar);

// Writers. A null character is refused with a message and no file is written; a file that
// cannot be written is reported and an existing one stays as it was.
bool save_body_file(const Character* character, const std::string& path);
// Every scene object as one limb of a new body "新角色".
bool save_objects_as_body(const std::string& path);
// The character's limbs as an object file.
bool save_body_as_object_file(const Character* character, const std::string& path);

// --- shared with the characters section of scene files ---

// Limb texture layers, once a layer's name, flag 1 and tiling are read. Layer 1 is animated when
// the limb's second character is 'a' or 'A' and its file name holds "_00" (frames fetched as
// named, tiles 1 x 1); otherwise the file is resolved (when `resolve`) and fetched with the
// tiling. Limbs never use a colour key. `show_progress` names each file in the wait window.
void load_limb_texture_layer1(SceneObject& limb, int32_t across, int32_t down, bool resolve, bool show_progress);
void load_limb_texture_layer2(SceneObject& limb, int32_t across, int32_t down, bool resolve, bool show_progress);

// The body fields after the count header (flag, visibility, name, centre, waist ring), as both
// layouts and the characters section store them. The reader gives false on damage.
bool read_body_fields(Character& character, Archive& ar);
void write_body_fields(Archive& ar, int32_t stored_flag, int32_t visible, const char* name, const Point5& centre,
                       const double (&waist)[6]);

// Frees the limbs (arrays and keys) and the block of a character that never entered the table.
void discard_limb_block(Character& character);

// Least bytes one limb record takes in either layout: bounds what a limb count may ask for.
inline constexpr size_t kMinLimbRecordBytes = 4 + 5 * 4 + 18 * 8;

// Motion files and character centre files.
//
// Object motion (.ofm): optional "ver" + int32 version, int32 key count, 240-byte key records.
// Character motion (.kfm): no header; the character's name, the int32 limb count, and per limb
// its name, an int32 key flag (1: keys follow) and then the int32 key count and 112-byte records
// (14 doubles: time, second point, offset, scale, orientation).
// Character centre (.cnt): text: the limb count, then per limb a name and x y z of its centre.
//
// Readers trust nothing from the file: every count and length is checked against the data left,
// everything is read into temporaries, and a damaged file shows the damaged-file box and changes
// neither the loaded motion nor the scene.
#pragma once

#include <string>

class Archive;
struct Character;
struct SceneObject;

// Names of motion files are kept to this many stored bytes.
inline constexpr size_t kMotionNameBytes = 179;

// Reads an .ofm into g_object_motion and records it on the object at g_animation_time (unless the
// motion path holds points). False after a message when nothing was read.
bool load_object_motion_file(SceneObject* object, const std::string& path);
// The same, recorded as a rigid motion of the character's root limb.
bool load_object_motion_to_character(Character* character, const std::string& path);
// Reads a .kfm into g_character_motion and records it on the character, or walks it along the
// motion path when that holds points.
bool load_character_motion_file(Character* character, const std::string& path);

// Sets the centre of every named limb of character 1 (names compared with spaces removed).
bool read_centre_file(const std::string& path);

// The .kfm of a character: the writer takes every limb's keys from the head in list order.
void write_character_keyframes(Character* character, Archive& ar);
bool save_character_animation_file(Character* character, const std::string& path);
// Reads a .kfm back into the limbs' key lists after checking the character's and every limb's
// name; the lists change only when the whole file read.
bool read_character_keyframes(Character* character, Archive& ar);

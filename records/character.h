// The character record: a body whose limbs are scene-object records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "records/geometry.h"
#include "records/scene_object.h"

inline constexpr int kMaxCharacters = 100;
inline constexpr int kMaxLimbs = 50;
inline constexpr int kCharacterNameSize = 512;

// Plain record in a fixed layout: the cloth libraries are lent the table and read the centre and
// the waist ring of the current character by address.
struct Character {
    int32_t stored_flag;   // kept in body and scene files only
    int32_t cyclic;        // keyframe animation repeats; memory only
    int32_t visible;       // 1: drawn, picked and labelled
    int32_t name_visible;  // 1 (with visible): name drawn at the centre; memory only
    char name[kCharacterNameSize];
    Point5 centre;         // place and pivot; also the centre of the waist ring
    // Smallest x, largest x, smallest y, largest y, smallest z, largest z (ExtremeIndex). Only the
    // named coordinate of each follows every limb; the rest stay those of the first limb.
    Point5 extremes[6];
    SceneObject* limbs;    // block of kMaxLimbs records; null when the slot has none
    int32_t limb_count;    // limbs in use; 0 marks an empty slot
    // The waist ring: centre + (cos t * waist_axis_x, waist_height, sin t * waist_axis_z), turned
    // about the centre by the three angles (radians) about x, then y, then z.
    double waist_axis_z;
    double waist_axis_x;
    double waist_height;
    double waist_angle_x;
    double waist_angle_y;
    double waist_angle_z;
    double cycle_length;   // time of the first limb's last key (get_animation_length); memory only
};
static_assert(std::is_trivial_v<Character> && std::is_standard_layout_v<Character>);
static_assert(offsetof(Character, name) == 16 && offsetof(Character, centre) == 528);
static_assert(offsetof(Character, extremes) == 568 && offsetof(Character, limbs) == 808);
static_assert(offsetof(Character, limb_count) == 816 && offsetof(Character, waist_axis_z) == 824);
static_assert(offsetof(Character, waist_angle_z) == 864 && sizeof(Character) == 880);
static_assert(offsetof(Character, cycle_length) == 872);

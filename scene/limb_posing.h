// Key-free posing of objects and limb trees, and the bounds-checked lookups of characters and
// their limbs by number: the scene operations that keyframe playback builds on.
#pragma once

#include <cstdint>

#include "records/geometry.h"
#include "scene/character.h"
#include "scene/scene_object.h"

// 1-based number of the first limb without a parent, without the link repair of find_root_limb
// (which renames and relinks every character and is far too slow for each frame); 0 for none.
int32_t first_root_limb(const Character* character);
// Limb `number` (1-based) of the character, or null.
SceneObject* character_limb(Character* character, int32_t number);
// Character `number` (1-based) of the table, or null.
Character* character_at(int32_t number);

// R(q) x T(x, y, z): the rotation with the translation as its fourth row.
Matrix4 rotation_then_translation(const Quaternion& q, double x, double y, double z);
// Current centre, frame points, vertices and used attach points = their stored initial copies x M;
// then face normals and bounds.
void transform_object(SceneObject* object, const Matrix4& m);
// Key-free posing from the limbs' current orientations and offsets.
void rotate_limb_tree(Character* character, SceneObject* limb);
void transform_child_limbs(Character* character, SceneObject* limb, Point5 joint);
void pose_character(Character* character);

// Motions: key tracks kept apart from the scene (read from .ofm and .kfm files) so that they can
// be laid onto another object or character as ordinary keys starting at g_animation_time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/geometry.h"

class Archive;
struct Character;
struct SceneObject;

// The fields of an ObjectKeyframe that motions carry (limb motions use time to orientation).
// Kept apart from ObjectKeyframe, whose in-memory attachment table is some 15 KB a key.
struct MotionKey {
    double time = 0.0;
    Point5 aux_point{};
    Point5 position{};  // the offset: minus the recorded centre
    Point5 scale{};
    Quaternion orientation{0.0, 0.0, 0.0, 1.0};
    int32_t texture_animation_on = 0;
    int32_t visible = 0;
    Point5 ambient{}, diffuse{}, specular{}, emission{}, transparency{};
};

// The value of a key list at t: the first key at or before the first time, the last at or after
// the last, else interpolated (offset along g_scratch_curve when curve paths are on); with
// `colours` the two switches come from the earlier key and the colour sets are interpolated.
MotionKey evaluate_motion_keys(const std::vector<MotionKey>& keys, double t, bool colours);

class CObjectMotion {
public:
    virtual ~CObjectMotion() = default;
    void clear() { keys.clear(); }
    // The count and the 240-byte records of an .ofm (fileio/motion_files.cpp); false when damaged.
    bool load(Archive& ar);
    MotionKey evaluate(double t) const { return evaluate_motion_keys(keys, t, true); }

    std::vector<MotionKey> keys;
};

class CLimbMotion {
public:
    virtual ~CLimbMotion() = default;
    void clear() { keys.clear(); }
    // One limb entry of a .kfm (fileio/motion_files.cpp); false when damaged.
    bool load(Archive& ar);
    MotionKey evaluate(double t) const { return evaluate_motion_keys(keys, t, false); }
    void addKeyframe(const MotionKey& key) { keys.push_back(key); }

    std::vector<MotionKey> keys;
    std::string name;
};

class CCharacterMotion {
public:
    virtual ~CCharacterMotion() = default;
    void clear() {
        limbs.clear();
        name.clear();
    }
    // A whole .kfm (fileio/motion_files.cpp); false when damaged.
    bool load(Archive& ar);
    // Each limb motion's value at t, in limb order.
    CLimbMotion evaluate(double t) const;

    std::vector<CLimbMotion> limbs;
    std::string name;
};

extern CObjectMotion g_object_motion;
extern CCharacterMotion g_character_motion;

// Records g_object_motion on the object: it starts where the object stood, turned by its former
// orientation, at g_animation_time.
void apply_object_motion(SceneObject* object);
// Poses the object with one key's values (no scale).
void set_object_position_to_KeyFrame(SceneObject* object, const MotionKey& key);
// Records g_object_motion on the character as a rigid move of its root limb's centre.
void apply_object_motion_to_character(Character* character);
// Records g_character_motion on the character's limbs at the first limb track's key times; the
// figure keeps its place on the ground plane and its heading.
void apply_character_motion(Character* character);
// Each limb takes the pose of the record of the same index, then the character is posed. A
// record count other than the limb count shows the mismatch message and changes nothing.
void copy_character_pose(Character* character, const CLimbMotion& pose);
// True when g_character_motion has as many limbs as the character; otherwise shows the mismatch
// message once and returns false.
bool character_motion_fits(const Character* character);

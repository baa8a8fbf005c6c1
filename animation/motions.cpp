/*
 * Lays stored motion tracks onto scene objects and characters as ordinary keyframes. The apply
 * functions walk the key times of a global motion, evaluate it at each time, move the live object
 * or character into the result and record that at g_animation_time plus the key time. The scene
 * itself is the working space, so the former placement has to be read before the first key is
 * laid, and nothing here puts it back afterwards. Object and limb tracks share one evaluator,
 * which differs for them only in whether switches and colours are carried.
 */
#include "animation/motions.h"

#include "animation/key_pose.h"
#include "animation/keyframes.h"
#include "animation/motion_path.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/limbs.h"
#include "scene/scene_object.h"
#include "scene/selection_transforms.h"

CObjectMotion g_object_motion;
CCharacterMotion g_character_motion;

namespace {

void show_limb_count_mismatch() { message_box_ok("出错：角色的肢体数目和关键动作中肢体不符合。"); }

Point5 negated(const Point5& p) { return Point5{-p.x, -p.y, -p.z, 0.0, 0.0}; }

}  // namespace

MotionKey evaluate_motion_keys(const std::vector<MotionKey>& keys, double t, bool colours) {
    MotionKey out;
    out.time = t;
    if (keys.empty()) return out;
    // A whole key is returned as a copy that keeps its own time rather than t. Without colours the
    // switches and colour sets are zeroed, which matches the interpolated result, where they stay
    // at their defaults.
    auto whole = [&](const MotionKey& k) {
        MotionKey r = k;
        if (!colours) {
            r.texture_animation_on = r.visible = 0;
            r.ambient = r.diffuse = r.specular = r.emission = r.transparency = Point5{};
        }
        return r;
    };
    // Times outside the track hold the end keys. A single key is caught by one of these two tests,
    // so the code below has at least two keys to work with.
    if (t <= keys.front().time) return whole(keys.front());
    if (t >= keys.back().time) return whole(keys.back());
    // The first bracket; keys out of order (a file's) may leave none, then the last key at or
    // before t stands.
    size_t i = keys.size();
    // The bracket is closed at its start and open at its end, so the two times differ and the
    // division for f cannot be by zero. With keys at 0, 2, 2 and 5 and t = 2, the pair 2, 2 fails
    // and 2, 5 is taken: the later of two equal times wins.
    for (size_t j = 0; j + 1 < keys.size(); ++j) {
        if (keys[j].time <= t && t < keys[j + 1].time) {
            i = j;
            break;
        }
    }
    if (i == keys.size()) {
        for (size_t j = keys.size(); j-- > 0;) {
            if (keys[j].time <= t) return whole(keys[j]);
        }
        return whole(keys.front());
    }
    const MotionKey& a = keys[i];
    const MotionKey& b = keys[i + 1];
    // The fraction runs from 0 up to but not including 1: keys at 2 and 6 with t = 3 give 0.25.
    const double f = (t - a.time) / (b.time - a.time);
    if (g_curve_path_on) {
        // The curve is refilled from the whole track on each call. The first and last positions go
        // in twice, so n keys give n + 2 control points and the end spans also have a point on
        // their outer side. Only the offset follows the curve; scale and orientation still come
        // from the two bracketing keys.
        g_scratch_curve.clear();
        const MotionKey& first = keys.front();
        g_scratch_curve.addControlPoint(first.position.x, first.position.y, first.position.z, first.time);
        for (const MotionKey& k : keys) g_scratch_curve.addControlPoint(k.position.x, k.position.y, k.position.z, k.time);
        const MotionKey& last = keys.back();
        g_scratch_curve.addControlPoint(last.position.x, last.position.y, last.position.z, last.time);
        const Point5 p = g_scratch_curve.evaluate(static_cast<float>(t));
        out.position.x = p.x;
        out.position.y = p.y;
        out.position.z = p.z;
    } else {
        lerp_xyz(out.position, a.position, b.position, f);
    }
    lerp_xyz(out.scale, a.scale, b.scale, f);
    quat_slerp_nearest(a.orientation, b.orientation, f, out.orientation);  // the shorter arc
    if (colours) interpolate_key_colours(out, a, b, f);
    return out;
}

CLimbMotion CCharacterMotion::evaluate(double t) const {
    // Here a CLimbMotion serves as a pose, not a track: its keys are one record per limb, all for
    // the same t, in the order copy_character_pose expects.
    CLimbMotion pose;
    pose.name = name;
    pose.keys.reserve(limbs.size());
    for (const CLimbMotion& limb : limbs) pose.keys.push_back(limb.evaluate(t));
    return pose;
}

void set_object_position_to_KeyFrame(SceneObject* object, const MotionKey& key) {
    if (!object) return;
    copy_pose(*object, key);
    Matrix4 m;
    quat_to_matrix(object->orientation, m);
    // The key holds minus the recorded centre, so it is negated again here: a position of (-3, 0,
    // -4) gives a shift of (3, 0, 4).
    matrix_translate(m, -key.position.x, -key.position.y, -key.position.z);
    transform_object(object, m);
}

void apply_object_motion(SceneObject* object) {
    if (!object) return;
    const Quaternion q0 = object->orientation;
    const Point5 c0 = object->centre;
    Point5 d{};
    const double start = g_animation_time;
    const std::vector<MotionKey> keys = g_object_motion.keys;
    for (size_t i = 0; i < keys.size(); ++i) {
        const double ti = keys[i].time;
        g_current_object = object;
        set_object_position_to_KeyFrame(object, g_object_motion.evaluate(ti));
        // The first key fixes the shift d for the whole motion, so later keys keep their distances
        // from it. If the object stood at x = 10 and the keys put its centre at 3 and then 5, d is
        // -7 and the recorded centres are 10 and 12.
        if (i == 0) d = Point5{object->centre.x - c0.x, object->centre.y - c0.y, object->centre.z - c0.z, 0.0, 0.0};
        rotate_object_about_point(object, object->centre, q0);
        Matrix4 back;
        matrix_identity(back);
        matrix_translate(back, -d.x, -d.y, -d.z);
        apply_matrix_to_object(object, back);
        insert_object_keyframe(start + ti, object, 0);
    }
}

void apply_object_motion_to_character(Character* character) {
    SceneObject* root = character_limb(character, find_root_limb(character));
    if (!root) return;
    const double start = g_animation_time;
    for (const MotionKey& key : g_object_motion.keys) {
        const MotionKey at = g_object_motion.evaluate(key.time);
        // The first move takes the root's centre to the origin and the second takes it to the
        // recorded centre, so the result does not depend on where the previous key left the
        // figure. Only the offset is used; the motion's orientation and scale are not.
        move_character(character, negated(root->centre));
        move_character(character, negated(at.position));
        insert_character_limb_keyframes(character, start + key.time);
    }
}

bool character_motion_fits(const Character* character) {
    if (!character) return false;
    if (static_cast<int64_t>(g_character_motion.limbs.size()) == character->limb_count) return true;
    show_limb_count_mismatch();
    return false;
}

void apply_character_motion(Character* character) {
    if (!character || g_character_motion.limbs.empty()) return;
    // Refused once before anything moves: keys recorded from an unchanged pose would only
    // clutter the tracks.
    if (!character_motion_fits(character)) return;
    SceneObject* root = character_limb(character, find_root_limb(character));
    if (!root) return;
    const Quaternion q0 = root->orientation;
    const Point5 c0 = root->centre;
    const double start = g_animation_time;
    // The first limb's key times serve for the whole figure. Other limbs are evaluated at those
    // times, so a key that only another limb has is not recorded at its own time.
    const std::vector<MotionKey> track = g_character_motion.limbs.front().keys;
    for (const MotionKey& key : track) {
        copy_character_pose(character, g_character_motion.evaluate(key.time));
        rotate_limb_tree_about_point(character, root, root->centre, q0);
        // This comes after the turn and uses the root's centre as it then is. The height
        // difference is left at 0 so that rises and falls in the motion survive. A root that stood
        // at x = 4 and is posed at x = 1 is moved by 3.
        move_character(character, Point5{c0.x - root->centre.x, 0.0, c0.z - root->centre.z, 0.0, 0.0});
        insert_character_limb_keyframes(character, start + key.time);
    }
}

void copy_character_pose(Character* character, const CLimbMotion& pose) {
    if (!character || pose.keys.empty()) return;
    if (static_cast<int64_t>(pose.keys.size()) != character->limb_count) {
        show_limb_count_mismatch();
        return;
    }
    for (int32_t n = 1; n <= character->limb_count; ++n) {
        SceneObject* limb = character_limb(character, n);
        if (!limb) break;
        // Limb numbers start at 1, the records at 0.
        const MotionKey& k = pose.keys[static_cast<size_t>(n - 1)];
        limb->aux_point = k.aux_point;
        limb->position = k.position;
        limb->scale = k.scale;
        limb->orientation = k.orientation;
        // Both switches are set outright because evaluated limb motions carry visible as 0;
        // copying it would hide the limb.
        limb->visible = 1;
        limb->solid = 1;
    }
    pose_character(character);
}

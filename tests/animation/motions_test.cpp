/*
 * Builds small motions from keys, evaluates them, and applies them to objects and characters,
 * checking the keyframe lists or poses that result. Object and character motions reach the apply
 * functions through the globals g_object_motion and g_character_motion, so a test fills these
 * first, and sets g_animation_time where the start time matters. Positions are stored as offsets,
 * the negated centres, which is why the checks read -position.x. Messages to the user are read
 * back from the scripted UI.
 */
#include "animation/motions.h"

#include "animation_fixture.h"
#include "scene/selection_transforms.h"

#include <vector>

namespace {

using Motions = AnimationScene;

// The red of diffuse is set to the key's own time, so an evaluated colour shows which key, or
// which blend of two, it came from.
MotionKey key_at(double t, Point5 offset, double turn, int visible = 1) {
    MotionKey k;
    k.time = t;
    k.position = offset;
    k.scale = xyz(1, 1, 1);
    k.orientation = y_turn(turn);
    k.visible = visible;
    k.texture_animation_on = 1;
    k.diffuse = xyz(t, 0, 0);
    return k;
}

TEST_F(Motions, EvaluationTable) {
    CObjectMotion m;
    EXPECT_EQ(m.evaluate(2.0).time, 2.0);  // empty: zero offset and scale, identity
    EXPECT_EQ(m.evaluate(2.0).orientation.w, 1.0);
    m.keys = {key_at(1.0, xyz(-10, 0, 0), 0.0, 0), key_at(3.0, xyz(-30, 0, 0), 90.0, 1)};
    struct Case {
        double t, time, x, angle, red;
        int visible;
    };
    // Outside the keys the end key is returned with its own time: 0.0 gives time 1.0 and 9.0 gives
    // 3.0. Visibility is not blended but held from the earlier key, so it is still 0 at 2.0,
    // halfway.
    const Case cases[] = {
        {0.0, 1.0, -10, 0, 1, 0}, {1.0, 1.0, -10, 0, 1, 0}, {2.0, 2.0, -20, 45, 2, 0},
        {3.0, 3.0, -30, 90, 3, 1}, {9.0, 3.0, -30, 90, 3, 1},
    };
    for (const Case& c : cases) {
        const MotionKey k = m.evaluate(c.t);
        EXPECT_EQ(k.time, c.time) << c.t;
        EXPECT_NEAR(k.position.x, c.x, 1e-12) << c.t;
        EXPECT_NEAR(y_angle(k.orientation), c.angle, 1e-9) << c.t;
        EXPECT_NEAR(k.diffuse.x, c.red, 1e-12) << c.t;
        EXPECT_EQ(k.visible, c.visible) << c.t;
    }
    // A limb motion carries neither switches nor colours.
    CLimbMotion limb;
    // The same keys gave red 2 at 2.0 as an object motion; as a limb motion they give 0.
    limb.keys = m.keys;
    EXPECT_EQ(limb.evaluate(2.0).diffuse.x, 0.0);
    EXPECT_EQ(limb.evaluate(0.0).visible, 0);
    // A limb entry without keys: zero offset and scale, identity orientation.
    const MotionKey none = CLimbMotion().evaluate(1.0);
    EXPECT_EQ(none.scale.x, 0.0);
    EXPECT_EQ(none.position.x, 0.0);
    EXPECT_EQ(none.orientation.w, 1.0);
}

TEST_F(Motions, AnObjectMotionStartsWhereTheObjectStoodAtTheCurrentTime) {
    SceneObject* o = add_box_object("o", xyz(50, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
    // The motion's centres run from 1 to 4, a travel of 3. Started at time 5 with the object at
    // 50, it must give 50 at 5 s and 53 at 6 s.
    g_object_motion.keys = {key_at(0.0, xyz(-1, 0, 0), 0.0), key_at(1.0, xyz(-4, 0, 0), 0.0)};
    g_animation_time = 5.0;
    apply_object_motion(o);
    std::vector<double> times;
    std::vector<double> xs;
    for (const ObjectKeyframe* k = o->keyframes; k; k = k->next) {
        times.push_back(k->time);
        xs.push_back(-k->position.x);
    }
    EXPECT_EQ(times, (std::vector<double>{5.0, 6.0}));
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 50.0, 1e-9);
    EXPECT_NEAR(xs[1], 53.0, 1e-9);
}

TEST_F(Motions, AnObjectMotionOnACharacterMovesItsRoot) {
    Character* c = chain_character("c", 2);
    g_object_motion.keys = {key_at(0.0, xyz(-1, 0, 0), 0.0), key_at(2.0, xyz(-7, 0, 0), 0.0)};
    apply_object_motion_to_character(c);
    const ObjectKeyframe* k = c->limbs[0].keyframes;
    ASSERT_NE(k, nullptr);
    ASSERT_NE(k->next, nullptr);
    // The root takes the motion's own centres, 1 and 7. The second limb gets keys too, although
    // the motion has a single track.
    EXPECT_NEAR(-k->position.x, 1.0, 1e-12);
    EXPECT_NEAR(-k->next->position.x, 7.0, 1e-12);
    EXPECT_EQ(k->next->time, 2.0);
    ASSERT_NE(c->limbs[1].keyframes, nullptr);
}

TEST_F(Motions, ACharacterMotionRecordsTheFirstTracksTimesOnEveryLimb) {
    Character* c = chain_character("c", 3);
    move_character(c, xyz(40, 0, 0));
    for (int limb = 0; limb < 3; ++limb) {
        CLimbMotion m;
        // Later tracks are keyed 0.25 s after the first, so a limb recorded at its own track's
        // times would show 2.25 instead of 2.0.
        for (double t : {0.0, 0.5, 1.0}) m.addKeyframe(key_at(limb == 0 ? t : t + 0.25, xyz(-10 * t, -5, 0), 0.0));
        g_character_motion.limbs.push_back(m);
    }
    g_animation_time = 2.0;
    apply_character_motion(c);
    for (int limb = 0; limb < 3; ++limb) {
        std::vector<double> times;
        for (const ObjectKeyframe* k = c->limbs[limb].keyframes; k; k = k->next) times.push_back(k->time);
        EXPECT_EQ(times, (std::vector<double>{2.0, 2.5, 3.0})) << "limb " << limb;
    }
    // The figure keeps its place on the ground plane; its height follows the motion.
    const ObjectKeyframe* root = c->limbs[0].keyframes;
    // The motion itself travels from x = 0 to 10, yet the first and last keys both stay at 40.
    EXPECT_NEAR(-root->position.x, 40.0, 1e-9);
    EXPECT_NEAR(-root->next->next->position.x, 40.0, 1e-9);
    EXPECT_NEAR(-root->position.y, 5.0, 1e-9);
}

TEST_F(Motions, AMotionForFewerLimbsIsRefusedOnceAndRecordsNothing) {
    Character* c = chain_character("c", 3);
    for (int limb = 0; limb < 2; ++limb) {
        CLimbMotion m;
        for (double t : {0.0, 0.5, 1.0}) m.addKeyframe(key_at(t, xyz(0, 0, 0), 0.0));
        g_character_motion.limbs.push_back(m);
    }
    apply_character_motion(c);
    EXPECT_EQ(scripted.ui.texts("message"),
              std::vector<std::string>{"出错：角色的肢体数目和关键动作中肢体不符合。"});
    for (int limb = 0; limb < 3; ++limb) EXPECT_EQ(c->limbs[limb].keyframes, nullptr);

    // Dropping the earlier message lets the count below cover the pose copies alone.
    scripted.ui.reset();
    const double before = c->limbs[0].centre.y;
    copy_character_pose(c, g_character_motion.evaluate(0.5));
    EXPECT_EQ(scripted.ui.texts("message").size(), 1u);
    EXPECT_EQ(c->limbs[0].centre.y, before);
    copy_character_pose(c, CLimbMotion());  // an empty record array: nothing, no message
    EXPECT_EQ(scripted.ui.texts("message").size(), 1u);
}

TEST_F(Motions, CopyingAPoseShowsAndPosesEveryLimb) {
    Character* c = chain_character("c", 2);
    c->limbs[1].visible = 0;
    c->limbs[1].solid = 0;
    CLimbMotion pose;
    // In a pose the keys are one per limb, not a sequence in time, hence the equal times.
    pose.keys = {key_at(0, xyz(-3, 0, 0), 0), key_at(0, xyz(0, 0, 0), 0)};
    copy_character_pose(c, pose);
    EXPECT_EQ(c->limbs[1].visible, 1);
    EXPECT_EQ(c->limbs[1].solid, 1);
    EXPECT_NEAR(c->limbs[0].centre.x, 3.0, 1e-12);
    // The second limb's own offset is zero; it reaches x = 3 by hanging from the root.
    EXPECT_NEAR(c->limbs[1].centre.x, 3.0, 1e-12);
}

}  // namespace

/*
 * These tests check the edits that act on whole key lists: deleting a range, inserting time,
 * reversing, measuring the length and tying objects to keys. Apart from the direct range deletes,
 * the edits take their targets from global state, namely the object selection, the character
 * selection, the current camera and the animation time, so a test sets these up before the call.
 * The results are read from the linked key lists, in places also backwards through the previous
 * links.
 */
#include "animation/keyframe_editing.h"

#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "animation_fixture.h"

#include <cstdio>
#include <vector>

namespace {

class KeyframeEditing : public AnimationScene {
protected:
    void SetUp() override {
        AnimationScene::SetUp();
        // The range delete table leaves this switch at 1, which would make a later delete close
        // its gap, so it is set to 0 both before and after a test.
        g_delete_time = 0;
        // A sound key left over from another test would count in get_animation_length().
        g_sound_keyframes.clear();
        g_narration_keyframes.clear();
    }
    void TearDown() override {
        g_delete_time = 0;
        AnimationScene::TearDown();
    }
    // A selected box with keys at the times; key i's offset x is -(i + 1) so that keys can be told apart.
    SceneObject* selected_keys(std::initializer_list<double> times) {
        std::vector<Point5> centres;
        std::vector<double> turns;
        for (size_t i = 0; i < times.size(); ++i) {
            centres.push_back(xyz(static_cast<double>(i + 1), 0, 0));
            turns.push_back(0.0);
        }
        SceneObject* o = add_box_object("k", xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
        size_t i = 0;
        for (double t : times) {
            insert_object_keyframe(t, o, 0);
            // The new key can stand anywhere in the list, so it is found by its time. The search
            // has no end check and relies on the time being stored exactly as given.
            ObjectKeyframe* k = o->keyframes;
            while (k->time != t) k = k->next;
            k->position.x = -centres[i++].x;
        }
        // Selection numbers count from 1, so the object count is the number of the box just added.
        append_selected_object(g_scene_object_count);
        return o;
    }
    static std::vector<double> times(const ObjectKeyframe* k) {
        std::vector<double> out;
        for (; k; k = k->next) out.push_back(k->time);
        return out;
    }
    // Times read from the tail back, so that the previous links are checked too.
    static std::vector<double> times_backward(const ObjectKeyframe* k) {
        // The first loop stops on the last key and the second follows the previous links to the
        // head. Putting each time at the front gives ascending order again, ready to compare with
        // times().
        std::vector<double> out;
        const ObjectKeyframe* tail = k;
        for (; k; k = k->next) tail = k;
        for (k = tail; k; k = k->previous) out.insert(out.begin(), k->time);
        return out;
    }
};

struct RangeCase {
    std::vector<double> keys;
    double start, end;
    int close_gap;
    std::vector<double> left;
};

// Both ends of the range are deleted. With close_gap on, later keys move back by the length of the
// range, even when it held no key: 1.5 to 1.6 is 0.1 long, so 2 and 3 become 1.9 and 2.9. The
// cases that remove the head or the tail check that the links at the ends are mended.
TEST_F(KeyframeEditing, RangeDeleteTable) {
    const RangeCase cases[] = {
        {{1, 2, 3, 4}, 2, 3, 0, {1, 4}},
        {{1, 2, 3, 4}, 2, 3, 1, {1, 3}},
        {{1, 2, 3}, 0, 1, 0, {2, 3}},      // the head goes
        {{1, 2, 3}, 0, 5, 0, {}},
        {{1, 2, 3}, 3, 9, 0, {1, 2}},      // the tail goes
        {{1, 2, 3}, 1.5, 1.6, 1, {1, 1.9, 2.9}},
    };
    for (const RangeCase& c : cases) {
        SceneObject* o = add_box_object("r", xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
        for (double t : c.keys) insert_object_keyframe(t, o, 0);
        g_delete_time = c.close_gap;
        delete_object_keyframes(o, c.start, c.end);
        const std::vector<double> left = times(o->keyframes);
        ASSERT_EQ(left.size(), c.left.size()) << c.start << ".." << c.end;
        for (size_t i = 0; i < left.size(); ++i) EXPECT_NEAR(left[i], c.left[i], 1e-12);
        EXPECT_EQ(times_backward(o->keyframes), left);
        if (o->keyframes) {
            EXPECT_EQ(o->keyframes->previous, nullptr);
        }
    }
    // A null object is accepted and nothing happens.
    delete_object_keyframes(nullptr, 0, 1);
}

// One call edits all three kinds of target. The key at 1 s goes from the selected box, from both
// limbs and from the camera, and the later keys keep their times because the gap is not closed.
TEST_F(KeyframeEditing, RangeDeleteCoversTheCameraSelectionAndCharacter) {
    SceneObject* o = selected_keys({1, 2, 3});
    Character* c = chain_character("c", 2);
    insert_character_limb_keyframes(c, 1.0);
    insert_character_limb_keyframes(c, 5.0);
    // Character 1 with limb 0 stands for the whole character, so both limbs lose their key.
    set_character_selection(1, 0, xyz(0, 0, 0));
    // insert_camera_keyframe() takes no camera and works on the current one, which reset() leaves
    // null.
    g_current_camera = &camera;
    for (double t : {1.0, 2.0}) insert_camera_keyframe(t);
    g_camera_animation_on = 1;
    delete_keyframes_in_range(0.5, 1.5);
    EXPECT_EQ(times(o->keyframes), (std::vector<double>{2, 3}));
    EXPECT_EQ(times(c->limbs[0].keyframes), std::vector<double>{5});
    EXPECT_EQ(times(c->limbs[1].keyframes), std::vector<double>{5});
    ASSERT_NE(camera.keyframes, nullptr);
    EXPECT_EQ(camera.keyframes->time, 2.0);
    EXPECT_EQ(camera.keyframes->previous, nullptr);
}

// The start itself belongs to the part that moves: with 1.5 s inserted at 2, the key at 2 goes to
// 3.5 and the one at 3 to 4.5, while the key at 1 stays.
TEST_F(KeyframeEditing, InsertTimeMovesKeysFromTheStart) {
    SceneObject* o = selected_keys({1, 2, 3});
    Character* a = chain_character("a", 1);
    Character* b = chain_character("b", 1);
    insert_character_limb_keyframes(a, 2.0);
    insert_character_limb_keyframes(b, 2.0);
    set_character_selection(0, 0, xyz(0, 0, 0));  // every character
    insert_time(2.0, 1.5);
    EXPECT_EQ(times(o->keyframes), (std::vector<double>{1, 3.5, 4.5}));
    EXPECT_EQ(times(a->limbs[0].keyframes), std::vector<double>{3.5});
    EXPECT_EQ(times(b->limbs[0].keyframes), std::vector<double>{3.5});
}

// A key at t goes to T - t, so with T = 10 the keys at 1 and 4 land on 9 and 6. The list must stay
// in ascending order, so the pose that came last is now at the head.
TEST_F(KeyframeEditing, ReverseMirrorsTimesAndMovesPosesWithThem) {
    SceneObject* o = selected_keys({1, 4});
    std::strcpy(o->keyframes->attached_names[0], "with A");
    reverse_timing(10.0);
    EXPECT_EQ(times(o->keyframes), (std::vector<double>{6, 9}));
    EXPECT_EQ(times_backward(o->keyframes), (std::vector<double>{6, 9}));
    // Pose B (offset -2) now at 6 s, pose A (offset -1, its attachment with it) at 9 s.
    EXPECT_EQ(o->keyframes->position.x, -2.0);
    EXPECT_EQ(o->keyframes->next->position.x, -1.0);
    EXPECT_STREQ(o->keyframes->next->attached_names[0], "with A");
    EXPECT_EQ(g_reverse_total_time, 10.0);
    // Keys later than T get negative times.
    reverse_timing(5.0);
    // The keys stood at 6 and 9 after the first call, so T = 5 gives -1 and -4. Negative times are
    // kept and not cut to 0.
    EXPECT_EQ(times(o->keyframes), (std::vector<double>{-4, -1}));
}

// The length is the latest end over the object, limb, camera and sound keys, here the camera's 8
// s. The same call sets each cycle length to the owner's last key time, so the stale 99 of the box
// becomes 5.
TEST_F(KeyframeEditing, AnimationLengthAndCycleLengths) {
    EXPECT_EQ(get_animation_length(), 0.0);
    SceneObject* o = keyed_box({1.0, 5.0}, {xyz(0, 0, 0), xyz(0, 0, 0)}, {0, 0});
    o->cyclic = 1;
    o->cycle_length = 99.0;
    Character* c = chain_character("c", 2);
    insert_character_limb_keyframes(c, 3.0);
    g_current_camera = &camera;
    insert_camera_keyframe(8.0);
    SoundKeyframe sound;
    sound.time = 6.0;
    sound.length = 1.0;
    g_sound_keyframes.insert(sound);
    EXPECT_EQ(get_animation_length(), 8.0);
    EXPECT_EQ(o->cycle_length, 5.0);
    EXPECT_EQ(c->cycle_length, 3.0);
    EXPECT_EQ(camera.cycle_length, 8.0);
    free_camera_keyframes(camera);
    // With the camera keys gone, the sound starting at 6 s and lasting 1 s ends later than the box
    // at 5 and the character at 3.
    EXPECT_EQ(get_animation_length(), 7.0);  // the sound's end
    g_sound_keyframes.clear();
}

// The object selected first carries the others. The 31 others are t00 to t30, so t30 finds no free
// slot and each of the two calls reports the full table once.
TEST_F(KeyframeEditing, TyingEntersEachObjectOnceAndStopsAtThirty) {
    SceneObject* carrier = selected_keys({1, 3});
    for (int i = 0; i < 31; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "t%02d", i);
        add_box_object(name, xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
        append_selected_object(g_scene_object_count);
    }
    // The tie goes to the first key not yet passed, so at 2 s it is the one at 3 s and the key at
    // 1 s stays empty.
    g_animation_time = 2.0;  // the 3 s key carries the tie
    attach_selected_objects();
    attach_selected_objects();  // the second time finds every name present or the table full
    const ObjectKeyframe* key = carrier->keyframes->next;
    EXPECT_STREQ(key->attached_names[0], "t00");
    EXPECT_STREQ(key->attached_names[29], "t29");
    EXPECT_EQ(carrier->keyframes->attached_names[0][0], '\0');
    EXPECT_EQ(scripted.ui.texts("message"),
              (std::vector<std::string>{" 系缚的物体数目已经达到最大：30!", " 系缚的物体数目已经达到最大：30!"}));
    detach_selected_objects();
    EXPECT_EQ(key->attached_names[0][0], '\0');
    EXPECT_EQ(key->attached_names[29][0], '\0');
    // After the last key there is nothing to tie to.
    g_animation_time = 4.0;
    attach_selected_objects();
    EXPECT_EQ(key->attached_names[0][0], '\0');
}

// With a limb selected, the limb's key is the carrier and even the first selected object becomes a
// passenger. Limb numbers count from 1, so limb 2 is limbs[1]; the animation time is still 0,
// which makes the key at 1 s the next one.
TEST_F(KeyframeEditing, TyingToALimbKey) {
    add_box_object("passenger", xyz(0, 0, 0), xyz(1, 1, 1), xyz(1, 1, 1));
    append_selected_object(1);
    Character* c = chain_character("c", 2);
    insert_character_limb_keyframes(c, 1.0);
    set_character_selection(1, 2, xyz(0, 0, 0));
    attach_selected_objects();
    EXPECT_STREQ(c->limbs[1].keyframes->attached_names[0], "passenger");
    EXPECT_EQ(c->limbs[0].keyframes->attached_names[0][0], '\0');
}

}  // namespace

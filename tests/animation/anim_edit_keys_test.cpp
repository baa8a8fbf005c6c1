/*
 * These tests pick keys of one keyed box by a band of time, drag them by an offset or a factor,
 * and compare the key times and values that result. A drag runs in three stages:
 * select_anim_edit_points() fills the pick list, move_anim_edit_points() or
 * scale_anim_edit_points() runs once per step, and end_anim_edit_drag() closes it. Object keys
 * change at the steps, while sound and narration keys wait for the close. The picks, the part
 * switches and the two tracks are globals, so the fixture puts them back around each test.
 */
#include "animation/anim_edit_keys.h"

#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "animation_fixture.h"

#include <vector>

namespace {

class AnimEditKeys : public AnimationScene {
protected:
    void SetUp() override {
        AnimationScene::SetUp();
        fresh();
    }
    // The scene again with the three keys, nothing picked and every box on.
    void fresh() {
        // The table tests below call this again for each case, because a drag rewrites the keys
        // and a case must not start from the times the case before it left.
        reset();
        free_anim_edit_selection();
        g_anim_edit_parts = AnimEditKeyParts{};
        g_sound_keyframes.clear();
        g_narration_keyframes.clear();
        // Keys at 0, 5 and 10 s, centred at x 1, 2, 3, with diffuse red 0.1, 0.5, 0.9.
        item = keyed_box({0, 5, 10}, {xyz(1, 0, 0), xyz(2, 0, 0), xyz(3, 0, 0)}, {0, 0, 0});
        // The reds rise evenly by 0.4 per 5 s, so a colour read between two keys can be told from
        // the colour stored in either of them.
        const double reds[] = {0.1, 0.5, 0.9};
        int i = 0;
        for (ObjectKeyframe* k = item->keyframes; k; k = k->next) k->diffuse.x = reds[i++];
    }
    void TearDown() override {
        free_anim_edit_selection();
        g_anim_edit_parts = AnimEditKeyParts{};
        g_sound_keyframes.clear();
        g_narration_keyframes.clear();
        AnimationScene::TearDown();
    }
    std::vector<double> times() const {
        std::vector<double> out;
        for (const ObjectKeyframe* k = item->keyframes; k; k = k->next) out.push_back(k->time);
        return out;
    }
    // The index counts from 0 in list order and must be below the number of keys, as the walk does
    // not check for the end of the list.
    const ObjectKeyframe* key(int index) const {
        const ObjectKeyframe* k = item->keyframes;
        while (index-- > 0) k = k->next;
        return k;
    }
    SceneObject* item = nullptr;
};

// The cases run in order on one pick list without a fresh scene. The Ctrl case relies on this: key
// 0, picked by the case before it, stays and key 2 at 10 s joins it, giving {0, 2}. Both ends of a
// band belong to it, as the band 0 to 0 still picks the key at 0 s.
TEST_F(AnimEditKeys, ABandPicksTheKeysInsideIt) {
    struct Case {
        const char* name;
        double from, to;
        bool add;
        std::vector<int> picked;
    };
    const Case cases[] = {
        {"one key", 4.9, 5.1, false, {1}},
        {"a band drawn right to left", 11, 4, false, {1, 2}},
        {"an empty stretch drops the picks", 1, 2, false, {}},
        {"the first key alone", 0, 0, false, {0}},
        {"Ctrl adds to the picks", 9, 12, true, {0, 2}},
        {"a key picked twice is one pick", 0, 10, true, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        select_anim_edit_points(item, c.from, c.to, c.add);
        EXPECT_EQ(anim_edit_selection(), c.picked) << c.name;
    }
    // Without an object nothing can be picked, and the three picks left by the last case are
    // dropped too.
    select_anim_edit_points(nullptr, 0, 10, false);
    EXPECT_TRUE(anim_edit_selection().empty());
}

// Steps are measured from the start of the drag and do not add up: offsets 0.5 and then 1.004 take
// the key from 5 s to 6.004, held as 6, not to 6.5. A scale keeps the first picked key fixed, so
// factor 2 on 5 and 10 gives 5 + (10 - 5) * 2 = 15. A refused step leaves the keys where the last
// accepted one put them.
TEST_F(AnimEditKeys, MovesAndScalesThePickedKeysInTime) {
    struct Case {
        const char* name;
        double from, to;  // the band
        bool scale;
        std::vector<double> steps;  // the drag's whole offset or factor at each step
        std::vector<double> times;
    };
    const Case cases[] = {
        {"a move, to hundredths", 5, 5, false, {0.5, 1.004}, {0, 6, 10}},
        {"a move onto the next key is refused, the last good step stays", 5, 5, false, {2, 5}, {0, 7, 10}},
        {"a move before 0 s is refused", 0, 0, false, {-0.5}, {0, 5, 10}},
        {"two keys move together past the third's old time", 5, 10, false, {6}, {0, 11, 16}},
        {"a span doubles about its first key", 5, 10, true, {2}, {0, 5, 15}},
        {"and halves", 0, 10, true, {0.5}, {0, 2.5, 5}},
        {"a reversing factor is refused", 0, 10, true, {-1}, {0, 5, 10}},
        {"one picked key stays under a scale", 5, 5, true, {3}, {0, 5, 10}},
    };
    for (const Case& c : cases) {
        fresh();
        select_anim_edit_points(item, c.from, c.to, false);
        for (double step : c.steps) {
            if (c.scale) scale_anim_edit_points(item, step);
            else move_anim_edit_points(item, step);
        }
        end_anim_edit_drag();
        EXPECT_EQ(times(), c.times) << c.name;
    }
}

// The track values at 7 s lie 2/5 of the way from key 1 to key 2: x is -2 - 0.4 * 1 = -2.4 and red
// is 0.5 + 0.4 * 0.4 = 0.66. A part whose box is off takes these values, so the track still shows
// the same there after the move.
TEST_F(AnimEditKeys, TheBoxesChooseWhatAMovedKeyTakesAlong) {
    struct Case {
        const char* name;
        bool coordinates, colour;
        double x, red;  // key 1's offset x and diffuse red after a move from 5 s to 7 s
    };
    // At 7 s the track gave x -2.4 and red 0.66 before the move.
    const Case cases[] = {
        {"both: the key moves whole", true, true, -2, 0.5},
        {"coordinates off: the place at 7 s stays", false, true, -2.4, 0.5},
        {"colour off: the colours at 7 s stay", true, false, -2, 0.66},
    };
    for (const Case& c : cases) {
        fresh();
        g_anim_edit_parts.coordinates = c.coordinates;
        g_anim_edit_parts.colour = c.colour;
        select_anim_edit_points(item, 5, 5, false);
        ASSERT_TRUE(move_anim_edit_points(item, 2)) << c.name;
        EXPECT_DOUBLE_EQ(key(1)->time, 7) << c.name;
        EXPECT_NEAR(key(1)->position.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(key(1)->diffuse.x, c.red, 1e-9) << c.name;
        // A later step of the same drag starts again from the keys as they were.
        ASSERT_TRUE(move_anim_edit_points(item, 0)) << c.name;
        EXPECT_DOUBLE_EQ(key(1)->position.x, -2) << c.name;
        EXPECT_DOUBLE_EQ(key(1)->diffuse.x, 0.5) << c.name;
    }
}

// The picked keys span 5 to 10 s, ends included, so a sound at 10 s moves with them. In the last
// case the sound at 10 would land on the one at 11, which lies outside the span, so no sound moves
// at all; narration is judged by itself and still goes from 8 to 9. The Sound box holds back both
// tracks.
TEST_F(AnimEditKeys, SoundAndNarrationInTheSpanFollowWhenTheDragEnds) {
    auto sound_at = [](double t) {
        SoundKeyframe k;
        k.time = t;
        return k;
    };
    auto narration_at = [](double t) {
        NarrationKeyframe k;
        k.time = t;
        return k;
    };
    auto sound_times = [] {
        std::vector<double> out;
        for (const SoundKeyframe& k : g_sound_keyframes.keys()) out.push_back(k.time);
        return out;
    };
    struct Case {
        const char* name;
        bool sound;
        std::vector<double> sounds;
        std::vector<double> after;
        double narration;
    };
    // Keys 5 and 10 move by 1 s; narration starts at 8 s.
    const Case cases[] = {
        {"the keys inside the span move, those outside stay", true, {2, 6, 10}, {2, 7, 11}, 9},
        {"Sound off: none move", false, {2, 6, 10}, {2, 6, 10}, 8},
        {"a key that would meet one that stays keeps the track whole", true, {4, 10, 11}, {4, 10, 11}, 9},
    };
    for (const Case& c : cases) {
        fresh();
        g_anim_edit_parts.sound = c.sound;
        for (double t : c.sounds) g_sound_keyframes.insert(sound_at(t));
        g_narration_keyframes.insert(narration_at(8));
        select_anim_edit_points(item, 5, 10, false);
        ASSERT_TRUE(move_anim_edit_points(item, 1)) << c.name;
        EXPECT_EQ(sound_times(), c.sounds) << c.name << ": not before the drag ends";
        end_anim_edit_drag();
        EXPECT_EQ(sound_times(), c.after) << c.name;
        ASSERT_EQ(g_narration_keyframes.keys().size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(g_narration_keyframes.keys()[0].time, c.narration) << c.name;
    }
}

}  // namespace

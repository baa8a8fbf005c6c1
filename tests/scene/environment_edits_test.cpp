// The environment edits: what each control of the gravity, lights and wind pages writes into the
// cloth globals and the light and wind tables, the clamping and wrapping of the numbers, and the
// refusals when a page's light or wind is no longer in its table.
#include "scene/environment_edits.h"

#include "garment/simulation_setup.h"
#include "platform/paths.h"
#include "scene/lights_winds.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Both tables and both page cursors are globals that outlive a test, so they are cleared on either
// side of it. make_lights and make_winds fill records and set the count but leave the cursor
// alone; a test selects a page itself. Gravity and air viscosity are not restored here.
class EnvironmentEdits : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests that begin with an empty table rely on this clearing the count along with the
        // records.
        std::memset(&g_light_table, 0, sizeof g_light_table);
        std::memset(&g_wind_table, 0, sizeof g_wind_table);
        g_current_light_page = nullptr;
        g_current_wind = nullptr;
    }
    void TearDown() override {
        std::memset(&g_light_table, 0, sizeof g_light_table);
        std::memset(&g_wind_table, 0, sizeof g_wind_table);
        g_current_wind = nullptr;
        g_current_light_page = nullptr;
    }

    // Lights 1..n with distinct positions and colours, and the page on light 1.
    void make_lights(int n) {
        for (int i = 0; i < n; ++i) {
            SceneLight& l = g_lights[i];
            std::snprintf(l.name, sizeof l.name, "L%d", i + 1);
            // Light n sits at (10n, 20n, 30n), so a single coordinate on the page tells which
            // record was loaded.
            l.position = {10.0 * (i + 1), 20.0 * (i + 1), 30.0 * (i + 1), 0, 0};
            l.diffuse = {0.1, 0.2, 0.3, 0, 0};
            // Types alternate 0, 1, 0, so neighbouring lights differ in this field too.
            l.type = i % 2;
            l.on = 1;
        }
        g_light_count = n;
    }

    // Wind n sits at (n, n + 1, n + 2). Speed 300 and type 0 differ from the speed 0 and type 1 of
    // a wind made by set_wind_count, so the two kinds can be told apart.
    void make_winds(int n) {
        for (int i = 0; i < n; ++i) {
            WindSource& w = g_winds[i];
            std::snprintf(w.name, sizeof w.name, "W%d", i + 1);
            w.position = {1.0 + i, 2.0 + i, 3.0 + i, 0, 0};
            w.start_time = 1.0;
            w.end_time = 2.0;
            w.speed = 300.0;
            w.type = 0;
        }
        g_wind_count = n;
    }

    // Collects the messages shown during a test; texts("message") reads them back and reset()
    // empties the list.
    ScopedScriptedUi scripted;
};

TEST_F(EnvironmentEdits, GravityAndAirViscosity) {
    // Gravity is 20 or 0 whatever it was before.
    for (double before : {0.0, 9.81, -3.0, 20.0}) {
        g_gravity = before;
        set_gravity_switch(true);
        EXPECT_EQ(g_gravity, 20.0);
        EXPECT_TRUE(gravity_switch());
        set_gravity_switch(false);
        EXPECT_EQ(g_gravity, 0.0);
        EXPECT_FALSE(gravity_switch());
    }

    struct Case {
        double typed;
        double stored;
    };
    // Zero, negatives and anything under 0.00001 are raised to that value, and larger numbers pass
    // unchanged. NaN must land there too, although every ordering comparison with it is false, so
    // a plain "less than the minimum" check would let it through.
    const Case cases[] = {{0.0, 0.00001}, {-5.0, 0.00001}, {0.000001, 0.00001}, {0.00001, 0.00001},
                          {0.25, 0.25},   {3.0, 3.0},      {std::numeric_limits<double>::quiet_NaN(), 0.00001}};
    for (const Case& c : cases) {
        EXPECT_EQ(set_air_viscosity(c.typed), c.stored) << c.typed;
        EXPECT_EQ(g_air_viscosity, c.stored);
        // The scaled copy has to follow each change: 0.25 gives 0.00125.
        EXPECT_DOUBLE_EQ(g_air_viscosity_scaled, c.stored * 0.005);
    }
    // The spin moves by 0.001, the up arrow raising; it never goes below the least value.
    EXPECT_NEAR(spin_air_viscosity(0.01, +1), 0.011, 1e-12);
    // The step starts from the number passed in, not from the stored value: the call before left
    // 0.011, yet this one gives 0.009.
    EXPECT_NEAR(spin_air_viscosity(0.01, -1), 0.009, 1e-12);
    // 0.0005 - 0.001 would be negative, so the least value is stored instead.
    EXPECT_EQ(spin_air_viscosity(0.0005, -1), 0.00001);
    EXPECT_DOUBLE_EQ(g_air_viscosity_scaled, 0.00001 * 0.005);
}

TEST_F(EnvironmentEdits, BackgroundColourGoesToTheActive3DViewElseTheRightView) {
    struct Case {
        int active, target;
    };
    // Views 2 to 5 are their own target, while 1 and 0 both fall back to view 4.
    for (const Case c : {Case{1, 4}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{0, 4}})
        EXPECT_EQ(background_view_for(c.active), c.target) << c.active;
}

TEST_F(EnvironmentEdits, BackgroundMusicMustBeAReadableWavOrMp3) {
    const auto dir = fresh_test_folder("environment_edits");
    const std::string wav = (dir / "music.wav").string();
    write_wav(wav);
    const std::string damaged = (dir / "damaged.wav").string();
    // The extension is accepted and the first four bytes are right, but the data ends after seven
    // bytes, so it is the loading that fails.
    write_file(damaged, Bytes{'R', 'I', 'F', 'F', 1, 2, 3});
    // This path is never written to disk; a missing file gets the same message as a damaged one.
    const std::string mp3Missing = (dir / "none.mp3").string();
    const std::string other = (dir / "song.mpg").string();
    // The file exists, so its refusal comes from the extension, and the message quotes the full
    // path.
    write_file(other, Bytes{0, 0, 1, 0xBA});

    const auto stored = check_background_music(wav);
    ASSERT_TRUE(stored.has_value());
    // The returned text is converted back before comparing, because the stored form need not equal
    // the path given.
    EXPECT_EQ(to_local_path(*stored), wav);
    EXPECT_TRUE(scripted.ui.texts("message").empty());

    struct Case {
        std::string path;
        std::string message;
    };
    const Case refused[] = {
        {damaged, "出错: 不能载入音频文件!"},
        {mp3Missing, "出错: 不能载入音频文件!"},
        {other, "出错: 音频文件: '" + other + "' 不是'.wav或.mp3'格式!"},
    };
    for (const Case& c : refused) {
        // Emptying the list first lets the comparison below prove that each refusal shows exactly
        // one message.
        scripted.ui.reset();
        EXPECT_FALSE(check_background_music(c.path).has_value()) << c.path;
        EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{c.message});
    }
}

TEST_F(EnvironmentEdits, SelectingALightLoadsItWithZFlipped) {
    LightPageValues page;
    EXPECT_EQ(select_light_page(2, page), 0);  // no lights: number 0, nothing current
    EXPECT_EQ(g_current_light_page, nullptr);

    make_lights(3);
    struct Case {
        int asked, taken;
    };
    // With three lights, a number outside 1..3 selects light 1, even one above the count.
    for (const Case c : {Case{2, 2}, Case{3, 3}, Case{0, 1}, Case{-4, 1}, Case{4, 1}, Case{9, 1}}) {
        EXPECT_EQ(select_light_page(c.asked, page), c.taken) << c.asked;
        EXPECT_EQ(page.number, c.taken);
        EXPECT_EQ(g_current_light_page, &g_lights[c.taken - 1]);
        EXPECT_EQ(page.x, 10.0f * c.taken);
        EXPECT_EQ(page.y, 20.0f * c.taken);
        // Light 2 is stored with z 60 and shown as -60; x and y keep their sign.
        EXPECT_EQ(page.z, -30.0f * c.taken);
        EXPECT_EQ(page.type, (c.taken - 1) % 2);
    }
    // The spin wraps at both ends.
    struct Spin {
        int from, direction, taken;
    };
    // Going down from 1 gives 3, whereas selecting 0 directly gives 1, so the wrap has to happen
    // before the number reaches the selection.
    for (const Spin s : {Spin{1, -1, 3}, Spin{3, +1, 1}, Spin{2, +1, 3}, Spin{2, -1, 1}})
        EXPECT_EQ(spin_light_number(s.from, s.direction, page), s.taken) << s.from << " " << s.direction;
}

TEST_F(EnvironmentEdits, LightCountMakesNewLightsAboveTheOldCount) {
    make_lights(3);
    // A copy of light 2 is kept to show that raising the count leaves existing records unchanged
    // byte for byte.
    const SceneLight before = g_lights[1];
    LightPageValues page;
    select_light_page(1, page);

    // Raised by the spin: the new lights have both photo flags on.
    EXPECT_EQ(set_light_count(5, true, page), 5);
    EXPECT_EQ(g_light_count, 5);
    EXPECT_EQ(std::memcmp(&g_lights[1], &before, sizeof before), 0);
    // Only lights 4 and 5 are new. They start at the origin, switched on, with type 0 and a
    // diffuse colour of 0.5.
    for (int n : {4, 5}) {
        const SceneLight& l = g_lights[n - 1];
        EXPECT_EQ(std::string(l.name), "光源 " + std::to_string(n));
        EXPECT_EQ(l.diffuse.x, 0.5);
        EXPECT_EQ(l.diffuse.z, 0.5);
        EXPECT_EQ(l.specular.y, 1.0);
        EXPECT_EQ(l.ambient.x, 0.0);
        EXPECT_EQ(l.position.x, 0.0);
        EXPECT_EQ(l.type, 0);
        EXPECT_EQ(l.on, 1);
        EXPECT_EQ(l.casts_shadows, 1);
        EXPECT_EQ(l.makes_highlights, 1);
    }

    // Lowered: the records above stay as they were; typed, the flags stay as the slot holds them.
    g_lights[5].casts_shadows = 0;
    // Light 6 lies above the count of 5. Its two flags get opposite values, so setting both or
    // clearing both would be noticed.
    g_lights[5].makes_highlights = 1;
    EXPECT_EQ(set_light_count(2, false, page), 2);
    // Lowering changes the count only, so light 4 still has its name in the table.
    EXPECT_EQ(std::string(g_lights[3].name), "光源 4");
    // The old count is 2, so records 3 to 6 are initialised again, whatever they held before.
    EXPECT_EQ(set_light_count(6, false, page), 6);
    EXPECT_EQ(g_lights[5].casts_shadows, 0);
    EXPECT_EQ(g_lights[5].makes_highlights, 1);
    // Lights 3 to 5 are made anew on the way up again.
    EXPECT_EQ(std::string(g_lights[2].name), "光源 3");

    // Clamped to 1..8.
    EXPECT_EQ(set_light_count(9, false, page), 8);
    // The lower limit is 1: this call cannot empty the light table, while the wind count may go
    // down to 0.
    EXPECT_EQ(set_light_count(0, false, page), 1);
    EXPECT_EQ(set_light_count(-3, true, page), 1);
    EXPECT_EQ(g_light_count, 1);
}

TEST_F(EnvironmentEdits, FirstLightOfAnEmptyTableBecomesCurrent) {
    LightPageValues page;
    select_light_page(1, page);
    ASSERT_EQ(page.number, 0);
    // Page number 0 means that no light is shown. Once a light exists, the call also selects light
    // 1 and loads its values into the page.
    EXPECT_EQ(set_light_count(1, false, page), 1);
    EXPECT_EQ(page.number, 1);
    EXPECT_EQ(g_current_light_page, &g_lights[0]);
    EXPECT_EQ(page.on, 1);

    // A number left over from a larger table counts as no current light.
    make_lights(2);
    // With two lights, 6 points at nothing, so the page falls back to light 1 instead of light 3,
    // the one just added.
    page.number = 6;
    EXPECT_EQ(set_light_count(3, false, page), 3);
    EXPECT_EQ(page.number, 1);
    // 10 is light 1's stored x, which shows that the page was reloaded and not merely renumbered.
    EXPECT_EQ(page.x, 10.0f);
}

TEST_F(EnvironmentEdits, LightFieldWrites) {
    make_lights(2);
    LightPageValues page;
    select_light_page(2, page);

    // Typed z = 100 and APPLY: the record holds -100 and selecting again shows 100.
    page.x = 1;
    page.y = 2;
    page.z = 100;
    page.type = 0;  // the position write leaves the other fields alone
    ASSERT_TRUE(write_light_position(page));
    EXPECT_EQ(g_lights[1].position.x, 1.0);
    EXPECT_EQ(g_lights[1].position.y, 2.0);
    EXPECT_EQ(g_lights[1].position.z, -100.0);
    // Light 2 was made with type 1, and the 0 waiting in the page must not reach the record
    // through a position write.
    EXPECT_EQ(g_lights[1].type, 1);
    select_light_page(2, page);
    EXPECT_EQ(page.z, 100.0f);

    struct SpinCase {
        int axis, direction;
        double x, y, z;  // the record afterwards
    };
    // The rows build on each other, each starting where the last one ended. A step is 10 in page
    // units, so raising z from 100 to 110 takes the record from -100 to -110.
    const SpinCase spins[] = {{0, +1, 11, 2, -100}, {1, -1, 11, -8, -100}, {2, +1, 11, -8, -110}, {2, -1, 11, -8, -100}};
    for (const SpinCase& s : spins) {
        ASSERT_TRUE(spin_light_position(page, s.axis, s.direction));
        EXPECT_EQ(g_lights[1].position.x, s.x);
        EXPECT_EQ(g_lights[1].position.y, s.y);
        EXPECT_EQ(g_lights[1].position.z, s.z);
    }

    page.type = 0;
    ASSERT_TRUE(write_light_type(page));
    EXPECT_EQ(g_lights[1].type, 0);
    // The three switches are stored by a single call, so all of them are set on the page
    // beforehand.
    page.on = 0;
    page.casts_shadows = 1;
    page.makes_highlights = 1;
    ASSERT_TRUE(write_light_switches(page));
    EXPECT_EQ(g_lights[1].on, 0);
    EXPECT_EQ(g_lights[1].casts_shadows, 1);
    EXPECT_EQ(g_lights[1].makes_highlights, 1);

    // Colour parts arrive as 0..255 and are stored as 0..1: 51 / 255 is 0.2.
    ASSERT_TRUE(write_light_colour(page, 255, 0, 51));
    EXPECT_EQ(g_lights[1].diffuse.x, 1.0);
    EXPECT_EQ(g_lights[1].diffuse.y, 0.0);
    EXPECT_NEAR(g_lights[1].diffuse.z, 0.2, 1e-12);
    // Light 1 was never touched.
    EXPECT_EQ(g_lights[0].position.x, 10.0);
    EXPECT_EQ(g_lights[0].on, 1);
}

TEST_F(EnvironmentEdits, ALightRemovedMeanwhileIsNotWritten) {
    make_lights(3);
    LightPageValues page;
    select_light_page(3, page);
    // Another command lowers the count (a new scene, a deletion) while the page shows light 3.
    g_light_count = 2;
    // Slot 2 still holds light 3's old data above the lowered count, and the refused calls must
    // leave it as it is.
    const SceneLight before = g_lights[2];
    // The page is made to differ from the record, so that a write getting through would change the
    // bytes compared below.
    page.x = page.y = page.z = 5;
    page.on = 0;
    page.type = 1;
    EXPECT_FALSE(write_light_position(page));
    EXPECT_FALSE(write_light_switches(page));
    EXPECT_FALSE(write_light_type(page));
    EXPECT_FALSE(write_light_colour(page, 1, 2, 3));
    EXPECT_FALSE(spin_light_position(page, 0, 1));
    EXPECT_EQ(std::memcmp(&g_lights[2], &before, sizeof before), 0);
    // No lights at all: nothing is written either, and a damaged count reaches no record past the table.
    g_light_count = 0;
    // Number 1 is within the table but above a count of 0, so it is refused as well.
    page.number = 1;
    EXPECT_FALSE(write_light_position(page));
    // The count alone cannot be the limit here: number 9 is below 1000 but past the eight records,
    // while 8 still finds the last one.
    g_light_count = 1000;
    page.number = 9;
    EXPECT_EQ(light_by_number(9), nullptr);
    EXPECT_EQ(light_by_number(8), &g_lights[7]);
}

TEST_F(EnvironmentEdits, SelectingAWindClampsAndTheSpinWraps) {
    WindPageValues page;
    EXPECT_EQ(select_wind_page(1, page), 0);
    EXPECT_EQ(g_current_wind, nullptr);
    make_winds(3);
    struct Case {
        int asked, taken;
    };
    // Unlike the lights, a number above the count becomes the count.
    for (const Case c : {Case{2, 2}, Case{5, 3}, Case{0, 1}, Case{-1, 1}}) {
        EXPECT_EQ(select_wind_page(c.asked, page), c.taken) << c.asked;
        EXPECT_EQ(g_current_wind, &g_winds[c.taken - 1]);
        // Wind 3 has x 1 + 2 = 3, so the value identifies the record that was loaded.
        EXPECT_EQ(page.x, 1.0f + (c.taken - 1));
        EXPECT_EQ(page.z, 3.0f + (c.taken - 1));  // stored as typed, no sign flip
        EXPECT_EQ(page.speed, 300.0f);
        EXPECT_EQ(page.start_time, 1.0f);
        EXPECT_EQ(page.end_time, 2.0f);
    }
    // Selecting 4 of 3 would clamp to 3, yet the spin goes round to 1, so it works out the wrap
    // itself.
    EXPECT_EQ(spin_wind_number(3, +1, page), 1);
    EXPECT_EQ(spin_wind_number(1, -1, page), 3);
    EXPECT_EQ(spin_wind_number(1, +1, page), 2);
}

TEST_F(EnvironmentEdits, WindCountTypedAndSpun) {
    make_winds(1);
    const WindSource before = g_winds[0];
    WindPageValues page;
    select_wind_page(1, page);

    // Typed: each new wind's name is shown once; wind 1 is unchanged.
    EXPECT_EQ(set_wind_count(2, false, page), 2);
    EXPECT_EQ(std::memcmp(&g_winds[0], &before, sizeof before), 0);
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"风2"});
    // A new wind starts with type 1 and speed 0, unlike the type 0 and speed 300 from make_winds.
    EXPECT_EQ(g_winds[1].type, 1);
    EXPECT_EQ(g_winds[1].speed, 0.0);

    // Typed 25: 20 winds, every one above the old count made.
    scripted.ui.reset();
    // Leaves an old speed in wind 11, still above the count, so the loop below can show that
    // creating the wind overwrites it.
    g_winds[10].speed = 77;
    EXPECT_EQ(set_wind_count(25, false, page), 20);
    EXPECT_EQ(g_wind_count, 20);
    // Winds 3 to 20 are new, which makes 18 messages; the two existing ones are not announced
    // again.
    EXPECT_EQ(scripted.ui.texts("message").size(), 18u);
    for (int n = 3; n <= 20; ++n) {
        EXPECT_EQ(std::string(g_winds[n - 1].name), "风" + std::to_string(n));
        EXPECT_EQ(g_winds[n - 1].speed, 0.0);
        EXPECT_EQ(g_winds[n - 1].type, 1);
    }

    // Spun: named "Wind %d", no messages; below 0 becomes 0.
    scripted.ui.reset();
    EXPECT_EQ(set_wind_count(-2, true, page), 0);
    // Starting from 0, both records are made again, so the names given by the typed path are
    // replaced.
    EXPECT_EQ(set_wind_count(2, true, page), 2);
    EXPECT_STREQ(g_winds[0].name, "Wind 1");
    EXPECT_STREQ(g_winds[1].name, "Wind 2");
    EXPECT_TRUE(scripted.ui.texts("message").empty());
}

TEST_F(EnvironmentEdits, FirstWindOfAnEmptyTableBecomesCurrent) {
    WindPageValues page;
    select_wind_page(1, page);
    EXPECT_EQ(set_wind_count(1, true, page), 1);
    EXPECT_EQ(page.number, 1);
    EXPECT_EQ(g_current_wind, &g_winds[0]);
    // Type 1 is the value of a newly made wind, so the page was filled from the new record.
    EXPECT_EQ(page.type, 1);

    make_winds(2);
    // Number 9 is above the count, so raising the count must bring the page back to wind 1.
    page.number = 9;
    EXPECT_EQ(set_wind_count(3, true, page), 3);
    EXPECT_EQ(page.number, 1);
    // 300 belongs to wind 1 from make_winds; the wind just added would show 0.
    EXPECT_EQ(page.speed, 300.0f);
    EXPECT_EQ(set_wind_count(0, true, page), 0);
    // Once the last wind is gone the page returns to number 0, the same as selecting in an empty
    // table.
    EXPECT_EQ(page.number, 0);
}

TEST_F(EnvironmentEdits, WindFieldWritesAndSpins) {
    make_winds(2);
    WindPageValues page;
    select_wind_page(2, page);
    // The drawing moves the wind cursor between the page's events; the page's number wins.
    g_current_wind = &g_winds[0];

    // Start 5 and end -1 are stored as typed, even though the end comes before the start; only the
    // spins keep 0 <= start <= end.
    page.start_time = 5.0f;  // typed: no clamping
    page.end_time = -1.0f;
    page.speed = 12.5f;
    page.type = 1;
    page.x = -7;
    page.y = 8;
    page.z = -9;
    ASSERT_TRUE(write_wind_start_time(page));
    ASSERT_TRUE(write_wind_end_time(page));
    ASSERT_TRUE(write_wind_speed(page));
    ASSERT_TRUE(write_wind_type(page));
    ASSERT_TRUE(write_wind_position(page));
    // A reference into the table, not a copy, so the checks further down see each later write.
    const WindSource& w = g_winds[1];
    EXPECT_EQ(w.start_time, 5.0);
    EXPECT_EQ(w.end_time, -1.0);
    EXPECT_EQ(w.speed, 12.5);
    EXPECT_EQ(w.type, 1);
    EXPECT_EQ(w.position.x, -7.0);
    EXPECT_EQ(w.position.y, 8.0);
    EXPECT_EQ(w.position.z, -9.0);
    // Wind 1 is where the cursor points, so its unchanged speed shows that the writes did not
    // follow the cursor.
    EXPECT_EQ(g_winds[0].speed, 300.0);

    struct TimeCase {
        float start, end;
        bool spinStart;
        int direction;
        float startAfter, endAfter;
    };
    const TimeCase times[] = {
        {1.0f, 2.0f, true, +1, 1.1f, 2.0f},   // start up by 0.1
        {1.95f, 2.0f, true, +1, 2.0f, 2.0f},  // start at most the end
        {0.05f, 2.0f, true, -1, 0.0f, 2.0f},  // start at least 0
        {1.0f, 2.0f, false, -1, 1.0f, 1.9f},  // end down by 0.1
        {1.0f, 1.05f, false, -1, 1.0f, 1.0f}, // end at least the start
        {0.0f, 0.05f, false, -1, 0.0f, 0.0f}, // end at least 0
    };
    // Each spin starts from the times on the page, which are set afresh for every row, so the rows
    // do not depend on each other.
    for (const TimeCase& t : times) {
        page.start_time = t.start;
        page.end_time = t.end;
        ASSERT_TRUE(t.spinStart ? spin_wind_start_time(page, t.direction) : spin_wind_end_time(page, t.direction));
        EXPECT_NEAR(page.start_time, t.startAfter, 1e-6) << t.start << " " << t.end;
        EXPECT_NEAR(page.end_time, t.endAfter, 1e-6);
        // The record is compared only for the time that was spun; the other one is checked on the
        // page alone.
        EXPECT_NEAR(t.spinStart ? w.start_time : w.end_time, t.spinStart ? t.startAfter : t.endAfter, 1e-6);
    }

    // The step is 100 and the floor is 0: 150 falls to 50, then to 0 instead of -50, then rises to
    // 100. Each spin updates the page, so the next one continues from there.
    page.speed = 150;
    ASSERT_TRUE(spin_wind_speed(page, -1));
    EXPECT_EQ(w.speed, 50.0);
    ASSERT_TRUE(spin_wind_speed(page, -1));
    EXPECT_EQ(w.speed, 0.0);
    ASSERT_TRUE(spin_wind_speed(page, +1));
    EXPECT_EQ(w.speed, 100.0);

    page.x = page.y = page.z = 0;
    // Wind positions move by 50, against 10 for lights, and z keeps its sign.
    ASSERT_TRUE(spin_wind_position(page, 0, +1));
    ASSERT_TRUE(spin_wind_position(page, 2, -1));
    EXPECT_EQ(w.position.x, 50.0);
    // The record held y 8 and neither spin touched that axis, so reading 0 here shows that a spin
    // stores all three page coordinates.
    EXPECT_EQ(w.position.y, 0.0);
    EXPECT_EQ(w.position.z, -50.0);
}

TEST_F(EnvironmentEdits, AWindRemovedMeanwhileIsNotWritten) {
    make_winds(2);
    WindPageValues page;
    select_wind_page(2, page);
    g_wind_count = 1;
    // Wind 2's data remains in its slot above the count, and every refused write and spin must
    // leave those bytes alone.
    const WindSource before = g_winds[1];
    page.speed = 999;
    page.x = 5;
    EXPECT_FALSE(write_wind_speed(page));
    EXPECT_FALSE(write_wind_position(page));
    EXPECT_FALSE(write_wind_type(page));
    EXPECT_FALSE(write_wind_start_time(page));
    EXPECT_FALSE(write_wind_end_time(page));
    EXPECT_FALSE(spin_wind_speed(page, 1));
    EXPECT_FALSE(spin_wind_start_time(page, 1));
    EXPECT_FALSE(spin_wind_end_time(page, 1));
    EXPECT_FALSE(spin_wind_position(page, 1, 1));
    EXPECT_EQ(std::memcmp(&g_winds[1], &before, sizeof before), 0);
    // Number 21 is above the count and also past the largest count allowed, 20.
    EXPECT_EQ(wind_by_number(21), nullptr);
}

}  // namespace

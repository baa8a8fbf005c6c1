/*
 * Checks the global character table, the limb blocks attached to its slots, the bounding points
 * worked out from limb vertices, and the routines that free them. The fixture allocates the table
 * before a test and frees it afterwards, so the tests meet only through the globals for the table,
 * its count and the two cursors. A typical test appends a character, gives its limbs vertices,
 * calls the bounds or free routine, then inspects the slot and the cursors. A slot can be
 * inspected after its character is freed, but not after the whole table is freed.
 */
#include "scene/character.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/render_globals.h"
#include "scene/object_group.h"

namespace {

// Gives a limb the vertices a body reader would; the limb owns the new[] arrays.
void set_limb_vertices(SceneObject& limb, const char* name, const std::vector<Point5>& vertices) {
    std::strcpy(limb.name, name);
    limb.vertex_count = static_cast<int32_t>(vertices.size());
    // Earlier array pointers are overwritten, not deleted, so call this once per limb of a fresh
    // block.
    limb.vertices = new Point5[vertices.size()];
    limb.vertex_normals = new Point5[vertices.size()]();
    for (size_t i = 0; i < vertices.size(); ++i) limb.vertices[i] = vertices[i];
}

// Compares u and v as well, because an extreme carries a whole vertex and not just a position.
void expect_point(const Point5& p, const Point5& q) {
    EXPECT_DOUBLE_EQ(p.x, q.x);
    EXPECT_DOUBLE_EQ(p.y, q.y);
    EXPECT_DOUBLE_EQ(p.z, q.z);
    EXPECT_DOUBLE_EQ(p.u, q.u);
    EXPECT_DOUBLE_EQ(p.v, q.v);
}

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // allocate_character_table keeps an existing table, so one left by an earlier test would
        // bring its old slots and count along.
        ASSERT_EQ(g_characters, nullptr);
        ASSERT_TRUE(allocate_character_table());
    }
    void TearDown() override {
        free_all_characters();
        // free_all_characters switches drawing off, so the flag must be set after that call or the
        // next test would start with it off.
        g_drawing_enabled = true;
        g_object_groups.clear();
    }

    // Appends a character with `limbs` limbs in use.
    Character& add_character(const char* name, int limbs) {
        // Slot index and character number differ by one: the first character added sits in
        // g_characters[0] and is freed as number 1.
        Character& c = g_characters[g_character_count++];
        std::strcpy(c.name, name);
        EXPECT_TRUE(allocate_limb_block(&c));
        c.limb_count = limbs;
        return c;
    }
};

TEST_F(CharacterTest, TableHoldsHundredVisibleEmptySlotsAndIsNotReallocated) {
    Character* table = g_characters;
    EXPECT_EQ(g_character_count, 0);
    for (int i = 0; i < kMaxCharacters; ++i) {
        ASSERT_EQ(table[i].limbs, nullptr) << i;
        ASSERT_EQ(table[i].limb_count, 0) << i;
        ASSERT_EQ(table[i].visible, 1) << i;
        ASSERT_EQ(table[i].name_visible, 0) << i;
        ASSERT_EQ(table[i].cyclic, 0) << i;
    }
    // The cloth libraries hold the table's address: a second call keeps table and count.
    g_character_count = 3;
    EXPECT_TRUE(allocate_character_table());
    EXPECT_EQ(g_characters, table);
    EXPECT_EQ(g_character_count, 3);
    // No slot was filled, so the made-up count is taken back before teardown frees the table.
    g_character_count = 0;
}

TEST_F(CharacterTest, LimbBlockHoldsFiftyEmptyLimbs) {
    Character& c = g_characters[0];
    ASSERT_TRUE(allocate_limb_block(&c));
    ASSERT_NE(c.limbs, nullptr);
    for (int i = 0; i < kMaxLimbs; ++i) {
        const SceneObject& limb = c.limbs[i];
        ASSERT_EQ(limb.solid, 1);
        ASSERT_EQ(limb.visible, 1);
        ASSERT_EQ(limb.back_faces_visible, 1);
        ASSERT_EQ(limb.texture1_shown, 1);
        ASSERT_EQ(limb.texture2_shown, 1);
        ASSERT_EQ(limb.texture_animation_on, 1);
        ASSERT_EQ(limb.cyclic, 0);
        ASSERT_EQ(limb.name_visible, 0);
        ASSERT_EQ(limb.vertices, nullptr);
        ASSERT_EQ(limb.faces, nullptr);
        ASSERT_EQ(limb.keyframes, nullptr);
        ASSERT_EQ(limb.texture1, nullptr);
        ASSERT_EQ(limb.uv1_count, 0);
        ASSERT_EQ(limb.texture1_frame_count, 0);
        ASSERT_EQ(limb.frame_interval, 0.0);
        ASSERT_EQ(limb.link_path[0], '\0');
    }
    // Allocating a block moves the object cursor, leaving it on the last limb set up.
    EXPECT_EQ(g_current_object, &c.limbs[kMaxLimbs - 1]);
    EXPECT_FALSE(allocate_limb_block(nullptr));
}

TEST_F(CharacterTest, BoundsOfOneLimbAreItsWholeExtremePoints) {
    Character& c = add_character("a", 1);
    set_limb_vertices(c.limbs[0], "hip", {{1, 2, 3, 0.1, 0.2}, {-4, 7, 0, 0.3, 0.4}, {2, -1, 9, 0.5, 0.6}});
    compute_character_bounds(&c);
    // The x values are 1, -4 and 2, so the second vertex wins and is copied with its own y, z, u
    // and v.
    expect_point(c.extremes[kMinX], {-4, 7, 0, 0.3, 0.4});
    expect_point(c.extremes[kMaxX], {2, -1, 9, 0.5, 0.6});
    expect_point(c.extremes[kMinY], {2, -1, 9, 0.5, 0.6});
    expect_point(c.extremes[kMaxY], {-4, 7, 0, 0.3, 0.4});
    expect_point(c.extremes[kMinZ], {-4, 7, 0, 0.3, 0.4});
    expect_point(c.extremes[kMaxZ], {2, -1, 9, 0.5, 0.6});
}

TEST_F(CharacterTest, LaterLimbsMoveOnlyTheNamedCoordinateOfEachExtreme) {
    Character& c = add_character("a", 2);
    // Limb 1: one point, so all six extremes are (0, 0, 0, 1, 1).
    set_limb_vertices(c.limbs[0], "hip", {{0, 0, 0, 1, 1}});
    // Limb 2 reaches further on every axis but largest z, and ties smallest y.
    set_limb_vertices(c.limbs[1], "leg", {{-5, 0, -2, 7, 7}, {3, 4, -1, 8, 8}});
    compute_character_bounds(&c);
    // Only x comes from the leg: its vertex has z -2 and u 7, yet the extreme keeps 0 and 1 from
    // the hip. The result need not be a real vertex.
    expect_point(c.extremes[kMinX], {-5, 0, 0, 1, 1});
    expect_point(c.extremes[kMaxX], {3, 0, 0, 1, 1});
    expect_point(c.extremes[kMinY], {0, 0, 0, 1, 1});
    expect_point(c.extremes[kMaxY], {0, 4, 0, 1, 1});
    expect_point(c.extremes[kMinZ], {0, 0, -2, 1, 1});
    // The leg's largest z is -1, below the hip's 0, so nothing moves.
    expect_point(c.extremes[kMaxZ], {0, 0, 0, 1, 1});
    // The limbs' own extremes were recomputed on the way.
    expect_point(c.limbs[1].extremes[kMaxY], {3, 4, -1, 8, 8});
}

TEST_F(CharacterTest, BoundsWithoutLimbsChangeNothing) {
    Character& c = add_character("a", 0);
    // The nines are a marker: the block exists, but a limb count of 0 must leave the old extremes
    // alone.
    c.extremes[kMinX] = {9, 9, 9, 9, 9};
    compute_character_bounds(&c);
    expect_point(c.extremes[kMinX], {9, 9, 9, 9, 9});
    compute_character_bounds(nullptr);
}

TEST_F(CharacterTest, FreeingOneCharacterEmptiesItsSlotOnly) {
    Character& a = add_character("alpha", 2);
    Character& b = add_character("beta", 1);
    set_limb_vertices(a.limbs[0], "hip", {{0, 0, 0, 0, 0}});
    set_limb_vertices(a.limbs[1], "neck", {{0, 1, 0, 0, 0}});
    set_limb_vertices(b.limbs[0], "hip", {{0, 0, 0, 0, 0}});
    a.centre = {5, 6, 7, 0, 0};
    CObjectGroup group;
    // "neck" names a limb of alpha and must leave the group with it; "other" names no limb and
    // must stay.
    group.addMember("neck");
    group.addMember("other");
    g_object_groups.addGroup(group);

    free_character(1);
    EXPECT_EQ(a.limbs, nullptr);
    EXPECT_EQ(a.limb_count, 0);
    EXPECT_STREQ(a.name, "alpha");
    EXPECT_DOUBLE_EQ(a.centre.x, 5);
    // The count stays at 2, so beta keeps its slot and its number.
    EXPECT_EQ(g_character_count, 2);
    EXPECT_EQ(g_current_character, &a);
    // The cursor was on a limb of the freed block.
    EXPECT_EQ(g_current_object, nullptr);
    ASSERT_EQ(g_object_groups.groups.size(), 1u);
    EXPECT_EQ(g_object_groups.groups[0].members, std::vector<std::string>{"other"});
    EXPECT_NE(b.limbs, nullptr);
    EXPECT_EQ(b.limb_count, 1);

    // An empty slot, and numbers outside the table, free nothing more.
    free_character(1);
    free_character(kMaxCharacters + 1);
    free_character(-1);
    EXPECT_EQ(b.limb_count, 1);
}

TEST_F(CharacterTest, FreeingZeroFreesEveryCountedCharacter) {
    free_character(0);  // count 0: nothing
    EXPECT_EQ(g_current_character, nullptr);

    add_character("a", 1);
    add_character("b", 3);
    // This slot gets a block without the count being raised, which separates freeing by count from
    // freeing the whole table.
    Character& beyond = g_characters[2];
    ASSERT_TRUE(allocate_limb_block(&beyond));
    beyond.limb_count = 1;

    free_character(0);
    EXPECT_EQ(g_characters[0].limbs, nullptr);
    EXPECT_EQ(g_characters[1].limbs, nullptr);
    // The cursor ends on the last counted character, not on the slot past it.
    EXPECT_EQ(g_current_character, &g_characters[1]);
    EXPECT_EQ(g_character_count, 2);
    // Past the count: untouched (free_all_characters takes it).
    EXPECT_NE(beyond.limbs, nullptr);
}

TEST_F(CharacterTest, FreeingAllResetsTheGlobalsAndLeavesDrawingOff) {
    add_character("a", 2);
    // This reference points into the table, so it must not be read once free_all_characters has
    // run.
    Character& beyond = g_characters[5];
    ASSERT_TRUE(allocate_limb_block(&beyond));
    g_drawing_enabled = true;
    free_all_characters();
    EXPECT_EQ(g_characters, nullptr);
    EXPECT_EQ(g_current_character, nullptr);
    EXPECT_EQ(g_character_count, 0);
    EXPECT_FALSE(g_drawing_enabled);
}

// Uses no fixture, since CharacterTest would allocate the table that has to be absent here.
TEST(CharacterTable, FreeingAllWithoutTableStillTurnsDrawingOff) {
    ASSERT_EQ(g_characters, nullptr);
    g_drawing_enabled = true;
    free_all_characters();
    EXPECT_FALSE(g_drawing_enabled);
    // There is no teardown to restore the flag, so it is set by hand for later tests.
    g_drawing_enabled = true;
    free_character(0);
    free_character(1);
    compute_character_bounds(nullptr);
}

TEST_F(CharacterTest, LimbCountPastTheBlockIsNeverWalkedBeyondIt) {
    Character& c = add_character("a", kMaxLimbs + 10);
    // Only the last limb of the block has vertices, so a largest z of 3 shows that the walk
    // reaches it.
    set_limb_vertices(c.limbs[kMaxLimbs - 1], "last", {{1, 2, 3, 0, 0}});
    compute_character_bounds(&c);
    EXPECT_DOUBLE_EQ(c.extremes[kMaxZ].z, 3);
    free_character(1);
    EXPECT_EQ(c.limbs, nullptr);
}

}  // namespace

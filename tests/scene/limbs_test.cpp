// The limb tree: links from child slots, standard-name normalising, the link check, drag and
// drop, the root, and the character name clean-up the check runs first.
#include "scene/limbs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/render_globals.h"
#include "scene/object_group.h"
#include "support/scripted_ui.h"

namespace {

class LimbsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(allocate_character_table()); }
    void TearDown() override {
        free_all_characters();
        g_drawing_enabled = true;
        g_object_groups.clear();
    }

    Character& add_character(const char* name, const std::vector<std::string>& limbs) {
        Character& c = g_characters[g_character_count++];
        std::strcpy(c.name, name);
        EXPECT_TRUE(allocate_limb_block(&c));
        c.limb_count = static_cast<int32_t>(limbs.size());
        for (size_t i = 0; i < limbs.size(); ++i) {
            std::strcpy(c.limbs[i].name, limbs[i].c_str());
            c.limbs[i].centre = {10.0 * i, 1.0, 2.0, 0, 0};
        }
        return c;
    }

    static SceneObject& limb(Character& c, int n) { return c.limbs[n - 1]; }

    ScopedScriptedUi ui_;
};

TEST_F(LimbsTest, RelinkRebuildsParentsAndAttachPointsFromSlots) {
    Character& c = add_character("Bob", {"a", "b", "c", "d"});
    limb(c, 4).parent = 3;  // stale: no slot lists limb 4 as child of 3
    limb(c, 1).children[0] = 2;
    limb(c, 1).children[4] = 3;
    limb(c, 2).children[1] = 3;  // 3 listed twice: the later limb wins
    limb(c, 2).children[2] = 7;  // names no limb of this body
    limb(c, 2).children[3] = -1;
    relink_limb_parents(&c);
    EXPECT_EQ(limb(c, 1).parent, 0);
    EXPECT_EQ(limb(c, 2).parent, 1);
    EXPECT_EQ(limb(c, 3).parent, 2);
    EXPECT_EQ(limb(c, 4).parent, 0);
    EXPECT_EQ(limb(c, 1).child_attach[0].x, limb(c, 2).centre.x);
    EXPECT_EQ(limb(c, 1).child_attach[4].x, limb(c, 3).centre.x);
    EXPECT_EQ(limb(c, 2).child_attach[1].x, limb(c, 3).centre.x);
    EXPECT_EQ(limb(c, 2).children[2], 0);
    EXPECT_EQ(limb(c, 2).children[3], 0);
    relink_limb_parents(nullptr);
}

TEST_F(LimbsTest, NormaliseLinksStandardNamesInAnyCase) {
    // Table of (limb, parent, slot) for a full body in mixed case, plus a stranger and a finger.
    const std::vector<std::string> names = {
        "Hip", "LOW-TRUNK", "up-trunk", "Neck", "head", "LEFT-UP-ARM", "right-up-arm",
        "left-low-arm", "left-palm", "right-low-arm", "right-palm", "left-up-leg", "right-up-leg",
        "left-low-leg", "left-foot", "right-low-leg", "Right-Foot", "rfg-2-1", "rfg-2-2",
        "rfg-2-3", "LFG-5-1", "tail"};
    Character& c = add_character("Bob", names);
    limb(c, 22).children[0] = 5;  // cleared first
    limb(c, 22).parent = 1;
    normalize_body_hierarchy(&c);
    struct Expect {
        const char* limb;
        const char* parent;  // null: root
        int slot;
    } table[] = {
        {"Hip", nullptr, 0},        {"LOW-TRUNK", "Hip", 3},          {"up-trunk", "LOW-TRUNK", 3},
        {"Neck", "up-trunk", 3},    {"head", "Neck", 3},              {"LEFT-UP-ARM", "up-trunk", 2},
        {"right-up-arm", "up-trunk", 4}, {"left-low-arm", "LEFT-UP-ARM", 3}, {"left-palm", "left-low-arm", 3},
        {"right-low-arm", "right-up-arm", 3}, {"right-palm", "right-low-arm", 3}, {"left-up-leg", "Hip", 2},
        {"right-up-leg", "Hip", 4}, {"left-low-leg", "left-up-leg", 3}, {"left-foot", "left-low-leg", 3},
        {"right-low-leg", "right-up-leg", 3}, {"Right-Foot", "right-low-leg", 3}, {"rfg-2-1", "right-palm", 2},
        {"rfg-2-2", "rfg-2-1", 3},  {"rfg-2-3", "rfg-2-2", 1},        {"LFG-5-1", "left-palm", 5},
        {"tail", nullptr, 0},
    };
    auto number = [&](const char* name) {
        for (int n = 1; n <= c.limb_count; ++n)
            if (std::strcmp(limb(c, n).name, name) == 0) return n;
        return 0;
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.limb);
        const int n = number(e.limb);
        ASSERT_NE(n, 0);
        if (!e.parent) {
            EXPECT_EQ(limb(c, n).parent, 0);
            continue;
        }
        const int p = number(e.parent);
        EXPECT_EQ(limb(c, n).parent, p);
        EXPECT_EQ(limb(c, p).children[e.slot - 1], n);
    }
    for (int32_t slot : limb(c, 22).children) EXPECT_EQ(slot, 0);
}

TEST_F(LimbsTest, NormaliseTakesTheFirstParentAndOverwritesSlots) {
    // Two necks: the head hangs on the first. Two heads: the second overwrites slot 3, and the
    // displaced first head keeps its parent link.
    Character& c = add_character("Bob", {"neck", "head", "neck", "head", "nobody-1"});
    normalize_body_hierarchy(&c);
    EXPECT_EQ(limb(c, 2).parent, 1);
    EXPECT_EQ(limb(c, 4).parent, 1);
    EXPECT_EQ(limb(c, 1).children[2], 4);
    EXPECT_EQ(limb(c, 3).children[2], 0);
    EXPECT_EQ(limb(c, 5).parent, 0);
}

TEST_F(LimbsTest, CheckClearsSelfAndRepeatedChildLinks) {
    Character& c = add_character("Bob", {"a", "b", "c"});
    limb(c, 1).children[0] = 1;  // itself
    limb(c, 1).children[1] = 3;  // first listing of 3: stays
    limb(c, 2).children[0] = 3;  // repeated: cleared, and 3 loses its parent
    limb(c, 2).children[2] = 2;
    limb(c, 3).parent = 1;
    limb(c, 2).parent = 0;
    check_limb_child_links();
    EXPECT_EQ(limb(c, 1).children[0], 0);
    EXPECT_EQ(limb(c, 1).children[1], 3);
    EXPECT_EQ(limb(c, 2).children[0], 0);
    EXPECT_EQ(limb(c, 2).children[2], 0);
    EXPECT_EQ(limb(c, 3).parent, 0);
}

TEST_F(LimbsTest, DragAndDropLinks) {
    Character& bob = add_character("Bob", {"hip", "arm", "hand", "x1", "x2", "x3", "x4"});
    add_character("Ann", {"ann-hip"});
    limb(bob, 1).children[0] = 2;
    relink_limb_parents(&bob);

    // Onto another limb: leaves its old parent, takes the target's first free slot.
    EXPECT_TRUE(link_limb_as_child("hand", "arm"));
    EXPECT_EQ(limb(bob, 3).parent, 2);
    EXPECT_EQ(limb(bob, 2).children[0], 3);
    EXPECT_TRUE(link_limb_as_child("hand", "hip"));
    EXPECT_EQ(limb(bob, 3).parent, 1);
    EXPECT_EQ(limb(bob, 2).children[0], 0);
    EXPECT_EQ(limb(bob, 1).children[1], 3);

    // Across characters: refused.
    EXPECT_FALSE(link_limb_as_child("hand", "ann-hip"));
    EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{"角色间子物体不能交叉!"});
    EXPECT_EQ(limb(bob, 3).parent, 1);

    // Onto a limb with five children: refused.
    for (const char* name : {"x1", "x2", "x3"}) EXPECT_TRUE(link_limb_as_child(name, "hip"));
    ui_.ui.reset();
    EXPECT_FALSE(link_limb_as_child("x4", "hip"));
    EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{"最多能有5个子物体!"});
    EXPECT_EQ(limb(bob, 7).parent, 0);
    EXPECT_EQ(limb(bob, 1).link_counter, 5);

    // Onto nothing: a root of its own character; true only when a slot was freed.
    EXPECT_TRUE(link_limb_as_child("hand", nullptr));
    EXPECT_EQ(limb(bob, 3).parent, 0);
    for (int32_t slot : limb(bob, 1).children) EXPECT_NE(slot, 3);
    EXPECT_FALSE(link_limb_as_child("hand", "no such limb"));
    EXPECT_FALSE(link_limb_as_child("no such limb", "hip"));
}

TEST_F(LimbsTest, RootIsTheFirstLimbWithoutParent) {
    Character& c = add_character("Bob", {"a", "b", "c"});
    limb(c, 2).children[0] = 1;
    limb(c, 3).children[0] = 2;
    relink_limb_parents(&c);
    EXPECT_EQ(find_root_limb(&c), 3);
    EXPECT_EQ(g_current_object, &limb(c, 3));
    EXPECT_EQ(find_root_limb(nullptr), 0);
    // A cycle has no root; the cursor ends on the last limb examined.
    limb(c, 1).children[0] = 3;
    relink_limb_parents(&c);
    EXPECT_EQ(find_root_limb(&c), 0);
    EXPECT_EQ(g_current_object, &limb(c, 3));
}

TEST_F(LimbsTest, LinkCheckMakesNamesUnique) {
    Character& a = add_character("Bob", {"hip", "arm", "arm"});
    Character& b = add_character("Bob", {"hip"});
    add_character("Bob0002", {"leg"});
    check_limb_child_links();
    // Character 1 is checked first: it clashes with "Bob" and becomes Bob0002, which clashes
    // too, so the counter replaces its digits: Bob0003. Character 2 then clashes with nothing.
    EXPECT_STREQ(a.name, "Bob0003");
    EXPECT_STREQ(b.name, "Bob");
    // Its "hip" clashes with character 2's; of its two "arm"s only the first changes.
    EXPECT_STREQ(a.limbs[0].name, "Bob0003_hip");
    EXPECT_STREQ(a.limbs[1].name, "Bob0003_arm");
    EXPECT_STREQ(a.limbs[2].name, "arm");
    EXPECT_STREQ(b.limbs[0].name, "hip");
}

TEST_F(LimbsTest, ObjectLinking) {
    ASSERT_TRUE(allocate_object_table());
    const char* names[] = {"base", "lid", "k1", "k2", "k3", "k4", "k5"};
    for (const char* n : names) std::strcpy(g_scene_objects[g_scene_object_count++].name, n);
    EXPECT_TRUE(link_object_as_child("lid", "base"));
    EXPECT_EQ(g_scene_objects[1].parent, 1);
    EXPECT_EQ(g_scene_objects[0].children[0], 2);
    for (const char* n : {"k1", "k2", "k3", "k4"}) EXPECT_TRUE(link_object_as_child(n, "base"));
    EXPECT_FALSE(link_object_as_child("k5", "base"));
    EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{"最多能有5个子物体!"});
    EXPECT_TRUE(link_object_as_child("lid", nullptr));
    EXPECT_EQ(g_scene_objects[1].parent, 0);
    EXPECT_EQ(g_scene_objects[0].children[0], 0);
    EXPECT_FALSE(link_object_as_child("lid", nullptr));
    free_object_table();
}

}  // namespace

/*
 * Checks object groups, which hold a name and a list of member names, and the list that keeps
 * group names unique. Adding a group may rename the caller's group before a copy is stored, so the
 * tests look at both the caller's object and the stored one. The fixture offers one list, a helper
 * that adds a named group, and one that reads the names back in order.
 */
#include "scene/object_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ObjectGroupListTest : public ::testing::Test {
protected:
    CObjectGroupList list;

    // The group is a local; a rename made by addGroup is visible afterwards only through names().
    void add(const std::string& name) {
        CObjectGroup group;
        group.setName(name);
        list.addGroup(group);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const CObjectGroup& g : list.groups) out.push_back(g.getName());
        return out;
    }
};

TEST(ObjectGroup, StartsUnnamedAndCopiesMembersAndName) {
    CObjectGroup group;
    EXPECT_EQ(group.getName(), "no name");
    EXPECT_TRUE(group.members.empty());
    group.setName("desk");
    group.addMember("leg");
    group.addMember("leg");  // duplicates are kept
    CObjectGroup copy(group);
    CObjectGroup assigned;
    assigned = group;
    // Copy construction and assignment are separate code paths, so both results get the same
    // checks.
    for (const CObjectGroup* g : {&copy, &assigned}) {
        EXPECT_EQ(g->getName(), "desk");
        EXPECT_EQ(g->members, (std::vector<std::string>{"leg", "leg"}));
    }
}

struct GroupNameCase {
    const char* label;
    std::vector<std::string> added;     // names handed to addGroup, in order
    std::vector<std::string> expected;  // names in the list afterwards
};

class GroupUniqueNames : public ObjectGroupListTest, public ::testing::WithParamInterface<GroupNameCase> {};

TEST_P(GroupUniqueNames, AddGroupRenamesUntilFree) {
    for (const std::string& n : GetParam().added) add(n);
    EXPECT_EQ(names(), GetParam().expected);
}

// A clash tries 0002, 0003 and so on, each replacing the last suffix, and every new try is
// compared from the start of the list. In the second case chair clashes, becomes chair0002,
// clashes with the first entry and ends as chair0003.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupUniqueNames,
    ::testing::Values(
        GroupNameCase{"repeated", {"chair", "chair", "chair"}, {"chair", "chair0002", "chair0003"}},
        GroupNameCase{"walk_restarts_after_rename", {"chair0002", "chair", "chair"},
                      {"chair0002", "chair", "chair0003"}},
        GroupNameCase{"numbered_name_gets_its_own_suffix", {"chair0002", "chair0002"},
                      {"chair0002", "chair00020002"}},
        GroupNameCase{"blanks_kept_once_then_trimmed", {" chair", " chair", " chair"},
                      {" chair", " chair0002", "chair0003"}},
        GroupNameCase{"case_differs", {"Chair", "chair"}, {"Chair", "chair"}}),
    [](const ::testing::TestParamInfo<GroupNameCase>& info) { return std::string(info.param.label); });

TEST_F(ObjectGroupListTest, AddGroupStoresACopyUnderTheCallersNewName) {
    add("chair");
    CObjectGroup mine;
    mine.setName("chair");
    mine.addMember("seat");
    list.addGroup(mine);
    EXPECT_EQ(mine.getName(), "chair0002");
    mine.addMember("back");  // the stored copy is independent
    ASSERT_EQ(list.groups.size(), 2u);
    EXPECT_EQ(list.groups[1].getName(), "chair0002");
    EXPECT_EQ(list.groups[1].members, (std::vector<std::string>{"seat"}));
}

// Clearing an empty list must work too. After the second clear, chair is accepted without a
// suffix.
TEST_F(ObjectGroupListTest, ClearEmptiesAndFreesNames) {
    list.clear();
    EXPECT_TRUE(list.groups.empty());
    add("chair");
    add("chair");
    list.clear();
    EXPECT_TRUE(list.groups.empty());
    add("chair");
    EXPECT_EQ(names(), (std::vector<std::string>{"chair"}));
}

}  // namespace

// The scene tree in the program's frame: the categories and items a scene gives, clicks in the
// tree applied to the scene's selection records, picks mirrored back, rebuilds, and a limb
// segment dragged onto another; and the multi-selection control under it.
#include "app_fixture.h"
#include "tree_clicks.h"

#include "app/main_frame.h"
#include "app/multi_tree.h"
#include "app/tree_item_cursor.h"
#include "app/velmor_tree_view.h"
#include "app/wx_ui_services.h"
#include "fileio/scene_files.h"
#include "scene/cloth_store.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/object_group.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/wall.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The item's branch as "label(child,child(...))".
std::string outline(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    std::string out = text_of(tree, item);
    wxTreeItemIdValue cookie;
    std::string children;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
        children += (children.empty() ? "" : ",") + outline(tree, c);
    return children.empty() ? out : out + "(" + children + ")";
}

std::vector<int> selected_objects() {
    std::vector<int> numbers;
    if (g_object_selection)
        for (int i = 0; i < g_object_selection->object_count; ++i) numbers.push_back(g_object_selection->objects[i]);
    return numbers;
}

void add_limb(Character& character, const char* name, std::vector<int> children) {
    SceneObject& limb = character.limbs[character.limb_count++];
    std::strncpy(limb.name, name, sizeof limb.name - 1);
    limb.vertex_count = 1;  // listed only with vertices; nothing here reads them
    for (size_t i = 0; i < children.size(); ++i) limb.children[i] = children[i];
}

class SceneTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_main_frame, nullptr);
        tree = g_scene_tree_view;
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(g_main_frame->GetLayoutWindow(kLayoutSceneTree), tree);
        g_main_frame->SetActiveObject(kLayoutSceneTree);
        free_scene_contents();
        for (const char* name : {"a", "b", "c", "loose"})
            ASSERT_TRUE(add_box_object(name, {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {0.5, 0.5, 0.5, 0, 0}));
        CObjectGroup group;
        group.setName("group");
        for (const char* name : {"a", "b", "c"}) group.addMember(name);
        g_object_groups.addGroup(group);

        ASSERT_TRUE(allocate_character_table());
        g_character_count = 1;
        Character& bob = g_characters[0];
        std::strcpy(bob.name, "Bob");
        bob.centre = {100, 0, 0, 0, 0};
        ASSERT_TRUE(allocate_limb_block(&bob));
        add_limb(bob, "hip", {2});
        add_limb(bob, "thigh", {3});
        add_limb(bob, "shin", {});
        add_limb(bob, "arm", {});

        g_light_count = 1;
        std::strcpy(g_lights[0].name, "光源 1");
        g_wind_count = 2;
        CWall wall;
        wall.appendPoint({0, 0});
        wall.appendPoint({100, 0});
        g_walls.addWall(wall);
        tree->RebuildTree();
        pump_events(2);
    }
    void TearDown() override {
        free_scene_contents();
        g_light_count = 0;
        g_wind_count = 0;
        tree->RebuildTree();
    }
    wxTreeItemId item(const std::string& label) { return find_label(*tree, tree->GetRootItem(), label); }

    ScopedScriptedUi scripted;
    CVelmorTreeView* tree = nullptr;
};

}  // namespace

TEST_F(SceneTree, ListsTheSceneByCategory) {
    const std::string wall = g_walls.walls[0].getName();
    EXPECT_EQ(outline(*tree, tree->GetRootItem()),
              "场景(墙面类(" + wall + "),物体类(group(a,b,c)),角色类(Bob(hip(thigh(shin)),arm)),光源类(光源 1),"
              "风源类(风源 1,风源 2))");
    EXPECT_TRUE(tree->IsExpanded(tree->GetRootItem()));
    // The kinds are the images.
    EXPECT_EQ(tree->ItemKind(item("group")), kTreeObjectGroup);
    EXPECT_EQ(tree->ItemKind(item("shin")), kTreeLimb);
    EXPECT_EQ(CTreeItemCursor(tree, item("风源 2")).GetImage(), kTreeWind);
}

TEST_F(SceneTree, EmptySceneShowsOnlyTheRootAndRebuildsFollowTheScene) {
    free_scene_contents();
    g_light_count = g_wind_count = 0;
    WxUiServices().rebuildTree();
    EXPECT_EQ(outline(*tree, tree->GetRootItem()), "场景");

    // Objects without a group show the category alone; a limb without vertices hides its branch.
    ASSERT_TRUE(add_box_object("x", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}));
    ASSERT_TRUE(allocate_character_table());
    g_character_count = 2;
    std::strcpy(g_characters[0].name, "Empty");
    std::strcpy(g_characters[1].name, "Ann");
    ASSERT_TRUE(allocate_limb_block(&g_characters[1]));
    add_limb(g_characters[1], "hip", {2});
    add_limb(g_characters[1], "leg", {3});
    add_limb(g_characters[1], "foot", {});
    g_characters[1].limbs[1].vertex_count = 0;
    WxUiServices().rebuildTree();
    EXPECT_EQ(outline(*tree, tree->GetRootItem()), "场景(物体类,角色类(Ann(hip)))");
}

TEST_F(SceneTree, ARebuildKeepsTheBranchesThatWereOpen) {
    for (const char* label : {"物体类", "group", "角色类", "Bob", "hip"}) tree->Expand(item(label));
    tree->Collapse(item("hip"));
    // A change in the scene rebuilds the tree: an object more, one branch gone.
    ASSERT_TRUE(add_box_object("d", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {0.5, 0.5, 0.5, 0, 0}));
    g_object_groups.groups[0].addMember("d");
    g_light_count = 0;
    WxUiServices().rebuildTree();
    ASSERT_TRUE(item("d").IsOk());
    for (const char* label : {"物体类", "group", "角色类", "Bob"}) EXPECT_TRUE(tree->IsExpanded(item(label))) << label;
    for (const char* label : {"hip", "墙面类"}) EXPECT_FALSE(tree->IsExpanded(item(label))) << label;
    EXPECT_TRUE(tree->IsExpanded(tree->GetRootItem()));
}

TEST_F(SceneTree, GarmentsListTheirPanelsAndLinesUnderOneParent) {
    create_cloth_set();
    ASSERT_NE(g_current_cloth_set, nullptr);
    ClothSet& set = *g_current_cloth_set;
    set.garment_count = 2;
    std::strcpy(set.garments[0].name, "coat");
    std::strcpy(set.garments[1].name, "skirt");
    set.garments[0].panel_count = 2;
    set.garments[0].seam_count = 1;
    set.garments[1].panel_count = 1;
    set.garments[1].attachment_count = 1;
    std::strcpy(set.garments[0].panels[1].name, "sleeve");
    tree->RebuildTree();
    EXPECT_EQ(outline(*tree, item("面片类")),
              "面片类(面片-1,面片-2,coat-缝合线集(coat_缝合线_1),面片-1,skirt-腰挂线集(skirt腰挂线_1))");
    // The rebuild names the panels by their numbers.
    EXPECT_STREQ(set.garments[0].panels[1].name, "面片-2");

    // Both garments have a panel 1: the item stands for the later garment's.
    tree->ExpandAll();
    click(*tree, item("面片-1"));
    ASSERT_NE(g_cloth_selection, nullptr);
    ASSERT_EQ(g_cloth_selection->panel_count, 1);
    EXPECT_EQ(g_cloth_selection->panels[0].garment, 2);
    EXPECT_EQ(g_cloth_selection->panels[0].panel, 1);
    EXPECT_EQ(g_current_garment_number, 2);
}

TEST_F(SceneTree, ClicksInTheTreeSelectInTheScene) {
    click(*tree, item("group"));
    tree->Expand(item("group"));
    click(*tree, item("a"));
    EXPECT_EQ(selected_objects(), (std::vector<int>{1}));
    click(*tree, item("c"), {false, true});
    EXPECT_EQ(selected_objects(), (std::vector<int>{1, 3}));
    // Ctrl-click on a selected item takes it out.
    click(*tree, item("a"), {false, true});
    EXPECT_EQ(selected_objects(), (std::vector<int>{3}));
    // Without an anchor Shift-click extends from the caret, which the Ctrl-click left on a.
    click(*tree, item("c"), {true, false});
    EXPECT_EQ(selected_objects(), (std::vector<int>{1, 2, 3}));

    // A plain click on the group selects its members; on a limb, the character's segment.
    click(*tree, item("group"));
    EXPECT_EQ(selected_objects(), (std::vector<int>{1, 2, 3}));
    tree->ExpandAll();
    click(*tree, item("thigh"));
    EXPECT_EQ(g_object_selection, nullptr);
    ASSERT_NE(g_character_selection, nullptr);
    EXPECT_EQ(g_character_selection->character, 1);
    EXPECT_EQ(g_character_selection->limb, 2);

    // Lights, winds and walls.
    click(*tree, item("光源 1"));
    EXPECT_EQ(g_character_selection, nullptr);
    EXPECT_EQ(g_all_lights_selected, 0);
    EXPECT_EQ(g_selected_light, 1);
    click(*tree, item("风源 2"));
    EXPECT_EQ(g_selected_wind, 2);
    click(*tree, item("墙面类"));
    click(*tree, item(g_walls.walls[0].getName()), {false, true});
    // The category selects every wall, then the wall's own item toggles it out again.
    EXPECT_TRUE(g_walls.selectedWalls.empty());
}

TEST_F(SceneTree, PicksInAViewAreMirroredInTheTree) {
    ASSERT_TRUE(append_selected_object(2));
    notify_scene_selection_changed();
    const wxTreeItemId b = item("b");
    EXPECT_TRUE(tree->IsSelected(b));
    EXPECT_EQ(tree->GetSelectedCount(), 1);
    EXPECT_EQ(tree->GetItemColor(b), *wxWHITE);
    // Clicking elsewhere drops the mirrored selection.
    click(*tree, item("物体类"));
    EXPECT_FALSE(tree->IsSelected(b));
}

TEST_F(SceneTree, DraggingASegmentOntoAnotherReparentsIt) {
    tree->ExpandAll();
    const wxPoint from = label_point(*tree, item("arm"));
    const wxPoint to = label_point(*tree, item("thigh"));
    tree->OnButtonDown(from, true, {});
    tree->OnPointerMove({from.x, from.y + 30}, {});
    EXPECT_TRUE(tree->IsDragging());
    tree->OnPointerMove(to, {});
    tree->OnButtonUp(to, true, {});
    EXPECT_FALSE(tree->IsDragging());
    const Character& bob = g_characters[0];
    EXPECT_EQ(bob.limbs[3].parent, 2);
    EXPECT_EQ(bob.limbs[1].children[1], 4);
    EXPECT_EQ(tree->GetItemText(tree->GetItemParent(item("arm"))), "thigh");

    // Onto itself, its own descendant or its parent: refused, nothing changes.
    for (const char* target : {"thigh", "shin", "hip"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(tree->DropItem(item("thigh"), item(target)));
    }
    EXPECT_EQ(bob.limbs[1].parent, 1);
    // An object goes nowhere.
    EXPECT_FALSE(tree->DropItem(item("a"), item("hip")));
}

TEST_F(SceneTree, MakeACopyAndDeleteChangeOnlyTheTree) {
    tree->SetCurrentItem(item("group"));
    tree->OnMakeCopy();
    EXPECT_EQ(outline(*tree, item("物体类")), "物体类(group(a,b,c),Copy of group(a,b,c))");
    tree->SetCurrentItem(item("b"));
    tree->OnDeleteItem();
    EXPECT_EQ(outline(*tree, item("物体类")), "物体类(group(a,c),Copy of group(a,b,c))");
    EXPECT_EQ(g_scene_object_count, 4);
    tree->RebuildTree();
    EXPECT_EQ(outline(*tree, item("物体类")), "物体类(group(a,b,c))");
}

// ---- The control on its own -------------------------------------------------------------

namespace {

class MultiTree : public ::testing::Test {
protected:
    void SetUp() override {
        tree = new CMultiTree(g_main_frame, wxID_ANY, wxTR_HAS_BUTTONS);
        tree->SetSize(0, 0, 300, 600);
        root = tree->AddRoot("root");
        for (const char* label : {"box", "big box", "box_2", "Boxes", "a-box-b", "n1"})
            items.push_back(tree->AppendItem(root, label));
        tree->AppendItem(tree->AppendItem(items.back(), "child"), "grandchild");
        tree->ExpandAll();
        pump_events(2);
    }
    void TearDown() override { tree->Destroy(); }
    std::vector<std::string> selected() {
        std::vector<std::string> out;
        for (const wxTreeItemId& i : tree->GetSelectedList()) out.push_back(text_of(*tree, i));
        return out;
    }
    CMultiTree* tree = nullptr;
    wxTreeItemId root;
    std::vector<wxTreeItemId> items;
};

}  // namespace

TEST_F(MultiTree, FindItemByText) {
    struct Case {
        const char* text;
        bool caseSensitive;
        bool wholeWord;
        const char* start;
        const char* expected;  // null: nothing
    } cases[] = {
        {"box", true, true, "root", "box"},
        {"box", true, true, "box", "big box"},
        {"box", true, true, "big box", "a-box-b"},  // "box_2" and "Boxes" touch a word character
        {"box", false, false, "box_2", "Boxes"},
        {"BOX", true, false, "root", nullptr},
        {"child", true, true, "root", "child"},
        {"", false, false, "root", nullptr},
        {"root", false, false, "root", nullptr},    // the start item is never found
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + c.start);
        const wxTreeItemId found =
            tree->FindItem(c.text, c.caseSensitive, true, c.wholeWord, find_label(*tree, root, c.start));
        if (c.expected) EXPECT_EQ(found.IsOk() ? text_of(*tree, found) : "", c.expected);
        else EXPECT_FALSE(found.IsOk());
    }
}

TEST_F(MultiTree, ClicksRangesBandsAndCollapse) {
    click(*tree, items[0]);
    click(*tree, items[2], {false, true});
    EXPECT_EQ(selected(), (std::vector<std::string>{"box", "box_2"}));
    // Ctrl+Shift adds the range from the anchor-less caret; plain Shift replaces.
    click(*tree, items[4], {true, true});
    EXPECT_EQ(selected(), (std::vector<std::string>{"box", "box_2", "Boxes", "a-box-b"}));
    // The anchor stays where that Shift action put it (box_2).
    click(*tree, items[1], {true, false});
    EXPECT_EQ(selected(), (std::vector<std::string>{"big box", "box_2"}));
    EXPECT_EQ(tree->GetCaretItem(), items[1]);
    // A plain press on a selected item keeps the others until the button goes up.
    const wxPoint p = label_point(*tree, items[2]);
    tree->OnButtonDown(p, true, {});
    EXPECT_EQ(tree->GetSelectedCount(), 2);
    tree->OnButtonUp(p, true, {});
    EXPECT_EQ(selected(), (std::vector<std::string>{"box_2"}));

    // A band from the empty space right of the labels over rows 1 to 3.
    wxRect first, last;
    tree->GetBoundingRect(items[0], first, false);
    tree->GetBoundingRect(items[2], last, false);
    const wxPoint start(290, first.GetTop() + 2), end(280, last.GetTop() + 2);
    tree->OnButtonDown(start, true, {});
    EXPECT_TRUE(tree->IsTrackingBand());
    tree->OnPointerMove(end, {});
    tree->OnButtonUp(end, true, {});
    EXPECT_EQ(selected(), (std::vector<std::string>{"box", "big box", "box_2"}));
    // A click on empty space clears.
    tree->OnButtonDown(start, true, {});
    tree->OnButtonUp(start, true, {});
    EXPECT_EQ(tree->GetSelectedCount(), 0);

    // Collapsing de-selects inside; the collapsed item keeps its state.
    const wxTreeItemId child = find_label(*tree, root, "child");
    tree->SelectTreeItem(items[5], true);
    tree->SelectTreeItem(child, true);
    tree->SelectTreeItem(find_label(*tree, root, "grandchild"), true);
    tree->Collapse(items[5]);
    EXPECT_EQ(selected(), (std::vector<std::string>{"n1"}));
    tree->Expand(items[5]);
    EXPECT_FALSE(tree->IsSelected(child));

    // Down moves the selection; Shift+Down extends it from where it was.
    click(*tree, items[0]);
    tree->OnArrowKey(false, {});
    EXPECT_EQ(selected(), (std::vector<std::string>{"big box"}));
    tree->OnArrowKey(false, {true, false});
    EXPECT_EQ(selected(), (std::vector<std::string>{"big box", "box_2"}));
    EXPECT_EQ(tree->GetCaretItem(), items[2]);
}

TEST_F(MultiTree, BranchCopyAndMove) {
    tree->m_copyCounter = 0;
    ASSERT_TRUE(tree->CopyBranch(items[5], root));
    EXPECT_EQ(outline(*tree, tree->GetLastChild(root)), "Copy of n1(child(grandchild))");

    const std::string longLabel(60, 'z');
    const wxTreeItemId moved = tree->AppendItem(items[5], longLabel);
    tree->AppendItem(moved, "inner");
    const wxTreeItemId copy = tree->MoveBranch(moved, items[0]);
    tree->Delete(moved);
    EXPECT_EQ(outline(*tree, items[0]), "box(" + std::string(48, 'z') + "(inner))");
    // In sorted place among the new parent's children.
    tree->MoveBranch(find_label(*tree, root, "Boxes"), items[0]);
    wxTreeItemIdValue cookie;
    EXPECT_EQ(text_of(*tree, tree->GetFirstChild(items[0], cookie)), "Boxes");
    EXPECT_TRUE(tree->IsInBranch(find_label(*tree, copy, "inner"), items[0]));
    EXPECT_FALSE(tree->IsInBranch(items[0], copy));

    // Own colours go with their items.
    tree->SetItemColor(copy, *wxRED);
    EXPECT_EQ(tree->GetItemColor(copy), *wxRED);
    tree->Delete(copy);
    EXPECT_FALSE(tree->GetItemColor(copy).IsOk());
}

// Finding a scene tree's items by label and clicking them as the mouse does.
#pragma once

#include "app_fixture.h"

#include <gtest/gtest.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/multi_tree.h"
#include "app/velmor_tree_view.h"
#include "scene/object_group.h"

inline std::string text_of(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    return std::string(tree.GetItemText(item).utf8_str());
}

inline wxTreeItemId find_label(const wxTreeCtrl& tree, const wxTreeItemId& from, const std::string& label) {
    if (text_of(tree, from) == label) return from;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(from, cookie); c.IsOk(); c = tree.GetNextChild(from, cookie))
        if (wxTreeItemId found = find_label(tree, c, label); found.IsOk()) return found;
    return {};
}

inline wxPoint label_point(CMultiTree& tree, const wxTreeItemId& item) {
    tree.EnsureVisible(item);
    tree.Update();
    wxRect rect;
    EXPECT_TRUE(tree.GetBoundingRect(item, rect, true));
    return {rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2};
}

inline void click(CMultiTree& tree, const wxTreeItemId& item, TreeKeys keys = {}) {
    const wxPoint p = label_point(tree, item);
    tree.OnButtonDown(p, true, keys);
    tree.OnButtonUp(p, true, keys);
}

// A click on the item labelled `label`, which must be there.
inline void click_label(CMultiTree& tree, const std::string& label, TreeKeys keys = {}) {
    const wxTreeItemId item = find_label(tree, tree.GetRootItem(), label);
    ASSERT_TRUE(item.IsOk()) << label;
    click(tree, item, keys);
}

// The objects `members` gathered in a new group `name`, and the scene tree shown with every item
// open, as a user sees it before picking in it. Null when there is no scene tree.
inline CVelmorTreeView* show_tree_with_group(const char* name, const std::vector<std::string>& members) {
    CObjectGroup group;
    group.setName(name);
    for (const std::string& m : members) group.addMember(m);
    g_object_groups.addGroup(group);
    CVelmorTreeView* tree = g_scene_tree_view;
    if (!tree) return nullptr;
    g_main_frame->SetActiveObject(kLayoutSceneTree);
    tree->RebuildTree();
    tree->ExpandAll();
    pump_events(2);
    return tree;
}

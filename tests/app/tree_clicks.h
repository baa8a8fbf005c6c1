// Finding a scene tree's items by label and clicking them as the mouse does.
#pragma once

#include <gtest/gtest.h>
#include <wx/treectrl.h>

#include <string>

#include "app/multi_tree.h"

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

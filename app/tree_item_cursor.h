// One item of a CMultiTree paired with its control, copied by value: the walks and insertions of
// a tree rebuild read as cursor steps. A cursor with a null item stands for none.
#pragma once

#include <wx/treebase.h>

#include <string>

class CMultiTree;
class wxPoint;

class CTreeItemCursor {
public:
    CTreeItemCursor() = default;
    CTreeItemCursor(CMultiTree* tree, wxTreeItemId item) : m_tree(tree), m_item(item) {}

    wxTreeItemId GetItem() const { return m_item; }
    bool IsOk() const { return m_tree && m_item.IsOk(); }
    explicit operator bool() const { return IsOk(); }
    bool operator==(const CTreeItemCursor& other) const { return m_tree == other.m_tree && m_item == other.m_item; }

    CTreeItemCursor GetRoot() const;
    CTreeItemCursor GetCaret() const;
    CTreeItemCursor GetParent() const;
    CTreeItemCursor GetChild() const;
    CTreeItemCursor GetNext() const;
    // The item at a client point of the control.
    CTreeItemCursor HitTest(const wxPoint& point) const;
    CTreeItemCursor GetFirstSelected() const;
    CTreeItemCursor GetNextSelected() const;

    // A child of this item after `after` (null: first), or the last child; image -1 means none.
    CTreeItemCursor InsertChild(const wxString& text, int image, const wxTreeItemId& after) const;
    CTreeItemCursor AddChild(const wxString& text, int image) const;

    int GetImage() const;
    wxString GetText() const;

private:
    CMultiTree* m_tree = nullptr;
    wxTreeItemId m_item;
};

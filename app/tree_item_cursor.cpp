/*
 * Steps through and fills a CMultiTree by cursors. Each call reads the held tree and item and
 * gives back a new cursor, leaving this one unchanged, so steps can be chained without tests in
 * between. A walk that runs out keeps the tree and drops the item, and such a cursor can still ask
 * for the root or insert one.
 */
#include "app/tree_item_cursor.h"

#include "app/multi_tree.h"

CTreeItemCursor CTreeItemCursor::GetRoot() const {
    return m_tree ? CTreeItemCursor(m_tree, m_tree->GetRootItem()) : CTreeItemCursor();
}

CTreeItemCursor CTreeItemCursor::GetCaret() const {
    return m_tree ? CTreeItemCursor(m_tree, m_tree->GetCaretItem()) : CTreeItemCursor();
}

CTreeItemCursor CTreeItemCursor::GetParent() const {
    return IsOk() ? CTreeItemCursor(m_tree, m_tree->GetItemParent(m_item)) : CTreeItemCursor(m_tree, {});
}

CTreeItemCursor CTreeItemCursor::GetChild() const {
    if (!IsOk()) return {m_tree, {}};
    // The cookie is dropped, since later children are reached through GetNext as siblings.
    wxTreeItemIdValue cookie;
    return {m_tree, m_tree->GetFirstChild(m_item, cookie)};
}

CTreeItemCursor CTreeItemCursor::GetNext() const {
    return IsOk() ? CTreeItemCursor(m_tree, m_tree->GetNextSibling(m_item)) : CTreeItemCursor(m_tree, {});
}

CTreeItemCursor CTreeItemCursor::HitTest(const wxPoint& point) const {
    if (!m_tree) return {};
    int flags = 0;
    return {m_tree, m_tree->HitTest(point, flags)};
}

CTreeItemCursor CTreeItemCursor::GetFirstSelected() const {
    return m_tree ? CTreeItemCursor(m_tree, m_tree->GetFirstSelectedItem()) : CTreeItemCursor();
}

CTreeItemCursor CTreeItemCursor::GetNextSelected() const {
    return IsOk() ? CTreeItemCursor(m_tree, m_tree->GetNextSelectedItem(m_item)) : CTreeItemCursor(m_tree, {});
}

CTreeItemCursor CTreeItemCursor::InsertChild(const wxString& text, int image, const wxTreeItemId& after) const {
    if (!m_tree) return {};
    // A null item stands for the level above the root, so inserting there creates the root, and
    // gives a null item if one exists.
    if (!m_item.IsOk()) {
        // The top level holds one item, the root.
        if (m_tree->GetRootItem().IsOk()) return {m_tree, {}};
        return {m_tree, m_tree->AddRoot(text, image, image)};
    }
    if (after.IsOk()) return {m_tree, m_tree->InsertItem(m_item, after, text, image, image)};
    // With no children, appending already puts the new item first, so position 0 is asked for only
    // when there are others.
    if (!m_tree->ItemHasChildren(m_item)) return {m_tree, m_tree->AppendItem(m_item, text, image, image)};
    return {m_tree, m_tree->InsertItem(m_item, size_t(0), text, image, image)};
}

CTreeItemCursor CTreeItemCursor::AddChild(const wxString& text, int image) const {
    if (!m_tree) return {};
    // Shares InsertChild's rule for the root.
    if (!m_item.IsOk()) return InsertChild(text, image, {});
    return {m_tree, m_tree->AppendItem(m_item, text, image, image)};
}

int CTreeItemCursor::GetImage() const { return IsOk() ? m_tree->GetItemImage(m_item) : -1; }

wxString CTreeItemCursor::GetText() const { return IsOk() ? m_tree->GetItemText(m_item) : wxString(); }

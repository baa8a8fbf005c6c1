/*
 * Puts multiple selection on top of wxTreeCtrl, with its own caret, range anchor, rubber band, and
 * per-item colours and fonts. A button press starts one of two gestures, held in m_track: Click on
 * an item, or Band from empty space. Pointer moves, button-up, capture loss, the band timer and
 * Escape then act on that state, and ReleaseTracking returns it to None. Mouse, band and keys
 * change the selection through SelectTreeItem, while ranges, band and painting walk the shown
 * items in display order and the search walks collapsed branches too. Caret, anchor, tracked item
 * and colour table hold item handles, so OnItemDeleted has to see deletions to keep them valid.
 */
#include "app/multi_tree.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Label length that a moved or copied branch keeps.
constexpr size_t kBranchLabelLength = 48;

// Pixels the pointer may move before a press becomes a drag. GetMetric gives -1 for a metric the
// platform lacks, so a result that is not positive falls back to 4.
int drag_distance(wxWindow* window, wxSystemMetric metric) {
    const int d = wxSystemSettings::GetMetric(metric, window);
    return d > 0 ? d : 4;
}

// Letters and '_' bound a whole word; the test is on ASCII, as the labels' other characters
// (Chinese names) never count as letters.
bool is_word_char(wxUniChar c) {
    const wxUint32 v = c.GetValue();
    return (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') || v == '_';
}

// The item after the branch at `item` in the tree's order: its next sibling, else the next sibling
// of the nearest ancestor that has one.
wxTreeItemId next_after_branch(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    // Climbs from the item towards the root; an invalid result means the branch was the last one
    // in the tree, which ends the callers' loops.
    for (wxTreeItemId at = item; at.IsOk(); at = tree.GetItemParent(at)) {
        const wxTreeItemId next = tree.GetNextSibling(at);
        if (next.IsOk()) return next;
    }
    return {};
}

// Plain substring search, or with wholeWord a search for an occurrence with no word character on
// either side. The case must already be folded by the caller, and text must not be empty.
bool label_matches(wxString label, const wxString& text, bool wholeWord) {
    size_t from = 0;
    while (from <= label.length()) {
        const size_t at = label.find(text, from);
        if (at == wxString::npos) return false;
        if (!wholeWord) return true;
        const size_t end = at + text.length();
        const bool before = at > 0 && is_word_char(label[at - 1]);
        const bool after = end < label.length() && is_word_char(label[end]);
        if (!before && !after) return true;
        // A rejected hit moves the search on by one character, so later and overlapping hits are
        // still tried. For "cat" in "concat cat" the hit at 3 fails because of the 'n' before it,
        // then the hit at 7 passes.
        from = at + 1;
    }
    return false;
}

}  // namespace

CMultiTree::CMultiTree(wxWindow* parent, wxWindowID id, long style) { Create(parent, id, style); }

// Second half of two-step construction. When the base creation fails nothing is bound and false is
// returned.
bool CMultiTree::Create(wxWindow* parent, wxWindowID id, long style) {
    // The control keeps several items selected; its own single-item rules never run.
    if (!wxTreeCtrl::Create(parent, id, wxDefaultPosition, wxDefaultSize, style | wxTR_MULTIPLE)) return false;
    BindHandlers();
    return true;
}

// A window must not be destroyed while it still holds the mouse capture, which happens if it goes
// away in the middle of a click or band.
CMultiTree::~CMultiTree() {
    if (HasCapture()) ReleaseMouse();
}

// Handlers bound here run before the control's own handling, so whether each one calls Skip
// decides if the control still sees the event.
void CMultiTree::BindHandlers() {
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_UP, wxEVT_MOTION,
                             wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DCLICK})
        Bind(type, &CMultiTree::OnMouse, this);
    Bind(wxEVT_KEY_DOWN, &CMultiTree::OnKeyDown, this);
    Bind(wxEVT_TREE_ITEM_COLLAPSING, &CMultiTree::OnItemCollapsing, this);
    Bind(wxEVT_TREE_DELETE_ITEM, &CMultiTree::OnItemDeleted, this);
    Bind(wxEVT_SET_FOCUS, &CMultiTree::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &CMultiTree::OnFocusChange, this);
    Bind(wxEVT_PAINT, &CMultiTree::OnPaintEvent, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CMultiTree::OnCaptureLost, this);
    m_bandTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CMultiTree::OnBandTimer, this);
}

// ---- Selection ------------------------------------------------------------------------------

bool CMultiTree::SelectTreeItem(const wxTreeItemId& item, bool select, bool focus) {
    if (!item.IsOk()) return false;
    if (select && !IsSelected(item)) {
        // Selecting scrolls the control to the item: put back unless the caller asked for the focus.
        int x = 0, y = 0;
        GetViewStart(&x, &y);
        SelectItem(item, true);
        if (!focus) {
            int nx = 0, ny = 0;
            GetViewStart(&nx, &ny);
            if (nx != x || ny != y) Scroll(x, y);
        }
        if (!IsSelected(item)) return false;
    } else if (!select && IsSelected(item)) {
        SelectItem(item, false);
        if (IsSelected(item)) return false;
    }
    if (focus) FocusItem(item);
    return true;
}

wxTreeItemId CMultiTree::FirstShownItem() const { return GetRootItem(); }

// Steps down one row: into the first child when the item is expanded, otherwise past its branch.
// Children of collapsed items are skipped.
wxTreeItemId CMultiTree::GetNextShownItem(const wxTreeItemId& item) const {
    if (!item.IsOk()) return {};
    if (ItemHasChildren(item) && IsExpanded(item)) {
        wxTreeItemIdValue cookie;
        wxTreeItemId child = GetFirstChild(item, cookie);
        if (child.IsOk()) return child;
    }
    return next_after_branch(*this, item);
}

// Steps up one row. The row above an item is the last shown descendant of its previous sibling, or
// its parent when it is the first child.
wxTreeItemId CMultiTree::GetPrevShownItem(const wxTreeItemId& item) const {
    if (!item.IsOk()) return {};
    wxTreeItemId prev = GetPrevSibling(item);
    if (!prev.IsOk()) return GetItemParent(item);
    while (ItemHasChildren(prev) && IsExpanded(prev)) {
        wxTreeItemId last = GetLastChild(prev);
        if (!last.IsOk()) break;
        prev = last;
    }
    return prev;
}

// Walks the shown rows from the top, so selected items come out in display order and those inside
// collapsed branches are not found.
wxTreeItemId CMultiTree::GetFirstSelectedItem() const {
    for (wxTreeItemId item = FirstShownItem(); item.IsOk(); item = GetNextShownItem(item))
        if (IsSelected(item)) return item;
    return {};
}

wxTreeItemId CMultiTree::GetNextSelectedItem(const wxTreeItemId& after) const {
    for (wxTreeItemId item = GetNextShownItem(after); item.IsOk(); item = GetNextShownItem(item))
        if (IsSelected(item)) return item;
    return {};
}

// Counts by walking the shown rows on each call, so keep the result rather than calling this in a
// loop.
int CMultiTree::GetSelectedCount() const {
    int count = 0;
    for (wxTreeItemId item = GetFirstSelectedItem(); item.IsOk(); item = GetNextSelectedItem(item)) ++count;
    return count;
}

// A snapshot: callers may change the selection while going through the list, but deleting items
// leaves dead handles in it.
std::vector<wxTreeItemId> CMultiTree::GetSelectedList() const {
    std::vector<wxTreeItemId> list;
    for (wxTreeItemId item = GetFirstSelectedItem(); item.IsOk(); item = GetNextSelectedItem(item))
        list.push_back(item);
    return list;
}

void CMultiTree::SelectAll(bool select) { SelectAllExcept(select, wxTreeItemId()); }

// An invalid `except` matches no item, which is how SelectAll covers every shown row. Items
// already in the wanted state are passed over, so they cause no selection events.
void CMultiTree::SelectAllExcept(bool select, const wxTreeItemId& except) {
    for (wxTreeItemId item = FirstShownItem(); item.IsOk(); item = GetNextShownItem(item))
        if (item != except && IsSelected(item) != select) SelectTreeItem(item, select);
}

// Selects the shown items between the two ends, whichever comes first; with `only` the rest is
// deselected. With rows A to E, first D and last B: A is cleared, B opens the range, C is
// selected, D closes it and E is cleared. Both ends should be shown rows: if one is not, the range
// runs on to the last row.
void CMultiTree::SelectRange(const wxTreeItemId& first, const wxTreeItemId& last, bool only) {
    // 0 before the first end met, 1 inside the range, 2 after it.
    int phase = 0;
    for (wxTreeItemId item = FirstShownItem(); item.IsOk(); item = GetNextShownItem(item)) {
        const bool isEnd = item == first || item == last;
        if (phase == 0 && isEnd) {
            // A range of one item is complete at once; phase 1 would wait for a second end that
            // never comes.
            phase = first == last ? 2 : 1;
            SelectTreeItem(item, true);
            continue;
        }
        if (phase == 1) {
            SelectTreeItem(item, true);
            if (isEnd) phase = 2;
            continue;
        }
        if (only) SelectTreeItem(item, false);
    }
}

// Returns whether the caret is on one of the visited children, so a caller that hides them can
// move it. The loop does not stop at the caret, since the remaining children still need their
// state set. Recursion enters expanded children only.
bool CMultiTree::SelectChildren(const wxTreeItemId& parent, bool select, bool recurse) {
    bool hadFocus = false;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        if (child == m_caret) hadFocus = true;
        SelectTreeItem(child, select);
        if (recurse && IsExpanded(child) && SelectChildren(child, select, true)) hadFocus = true;
    }
    return hadFocus;
}

// Returns the previous mode. Switching off cuts the selection down to the caret item while the
// control still allows several, then drops the style and selects the caret item.
bool CMultiTree::SetMultiSelect(bool on) {
    const bool old = m_multiSelect;
    m_multiSelect = on;
    if (old && !on) {
        const wxTreeItemId caret = m_caret;
        if (caret.IsOk() && IsSelected(caret)) SelectAllExcept(false, caret);
        else SelectAll(false);
        SetWindowStyleFlag(GetWindowStyleFlag() & ~wxTR_MULTIPLE);
        if (caret.IsOk()) SelectItem(caret, true);
    } else if (!old && on) {
        SetWindowStyleFlag(GetWindowStyleFlag() | wxTR_MULTIPLE);
    }
    return old;
}

// Moves the caret without touching the selection; an invalid item clears it. Both the old and the
// new row are repainted, and rows without a bounding rectangle are left out.
void CMultiTree::FocusItem(const wxTreeItemId& item) {
    if (m_caret == item) return;
    // The control's own focus setter selects; the caret is kept here and drawn with the items.
    const wxTreeItemId old = m_caret;
    m_caret = item;
    wxRect rect;
    if (old.IsOk() && GetBoundingRect(old, rect)) RefreshRect(rect);
    if (item.IsOk() && GetBoundingRect(item, rect)) RefreshRect(rect);
}

// ---- Colours and fonts ----------------------------------------------------------------------

void CMultiTree::SetItemColor(const wxTreeItemId& item, const wxColour& colour) {
    if (!item.IsOk()) return;
    // Creates the entry on first use and leaves any font already in it alone. An entry may
    // therefore hold just one of the two, and readers test each with IsOk.
    m_colours[item.GetID()].colour = colour;
    Refresh();
}

// An item without an entry gives an invalid wxColour, so test the result with IsOk before use.
wxColour CMultiTree::GetItemColor(const wxTreeItemId& item) const {
    auto found = m_colours.find(item.GetID());
    return found == m_colours.end() ? wxColour() : found->second.colour;
}

void CMultiTree::SetItemOwnFont(const wxTreeItemId& item, const wxFont& font) {
    if (!item.IsOk()) return;
    m_colours[item.GetID()].font = font;
    Refresh();
}

// Returns false and leaves `font` unchanged when the item has no entry or its entry sets just a
// colour.
bool CMultiTree::GetItemOwnFont(const wxTreeItemId& item, wxFont& font) const {
    auto found = m_colours.find(item.GetID());
    if (found == m_colours.end() || !found->second.font.IsOk()) return false;
    font = found->second.font;
    return true;
}

void CMultiTree::OnItemDeleted(wxTreeEvent& event) {
    // A later item may get the same handle: it must not inherit the entry.
    m_colours.erase(event.GetItem().GetID());
    // The anchor, caret and tracked item are cleared as well; later code tests them with IsOk and
    // would otherwise use a dead handle, for instance when an item is deleted between button-down
    // and button-up.
    if (event.GetItem() == m_anchor) m_anchor = wxTreeItemId();
    if (event.GetItem() == m_caret) m_caret = wxTreeItemId();
    if (event.GetItem() == m_trackItem) m_trackItem = wxTreeItemId();
    event.Skip();
}

// Draws selected items that have an entry in m_colours over what the control painted; other items
// keep the control's look.
void CMultiTree::Paint(wxDC& dc) {
    if (m_colours.empty()) return;
    const int bottom = GetClientSize().y;
    for (wxTreeItemId item = FirstShownItem(); item.IsOk(); item = GetNextShownItem(item)) {
        if (!IsSelected(item)) continue;
        auto found = m_colours.find(item.GetID());
        if (found == m_colours.end()) continue;
        wxRect rect;
        if (!GetBoundingRect(item, rect, true)) continue;
        if (rect.GetBottom() < 0) continue;
        // Rows come in top-to-bottom order, so the first one below the client area ends the walk.
        if (rect.GetTop() > bottom) break;
        wxFont font = found->second.font.IsOk() ? found->second.font : GetFont();
        if (IsBold(item)) font.MakeBold();
        dc.SetFont(font);
        dc.SetTextForeground(found->second.colour.IsOk() ? found->second.colour : *wxBLACK);
        dc.SetBrush(wxBrush(wxColour(0, 0, 200)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        dc.DrawText(GetItemText(item), rect.GetLeft() + 2, rect.GetTop() + 1);
    }
}

void CMultiTree::OnPaintEvent(wxPaintEvent& event) {
    // The control paints first, because Paint draws over its result.
    wxTreeCtrl::OnPaint(event);
    wxPaintDC dc(this);
    Paint(dc);
}

void CMultiTree::OnFocusChange(wxFocusEvent& event) {
    // The selection colours follow the focus.
    Refresh();
    event.Skip();
}

// ---- Search ---------------------------------------------------------------------------------

wxTreeItemId CMultiTree::GetNextTreeItem(const wxTreeItemId& item) const {
    if (!item.IsOk()) return {};
    wxTreeItemIdValue cookie;
    wxTreeItemId child = GetFirstChild(item, cookie);
    if (child.IsOk()) return child;
    return next_after_branch(*this, item);
}

// Follows last children down to the deepest one. An invalid `from` means the whole tree, which
// gives the upward search its wrap-around point.
wxTreeItemId CMultiTree::GetLastTreeItem(const wxTreeItemId& from) const {
    wxTreeItemId item = from.IsOk() ? from : GetRootItem();
    while (item.IsOk()) {
        wxTreeItemId last = GetLastChild(item);
        if (!last.IsOk()) break;
        item = last;
    }
    return item;
}

// The reverse of GetNextTreeItem: the deepest last item of the previous sibling's branch, or the
// parent when there is no such sibling.
wxTreeItemId CMultiTree::GetPrevTreeItem(const wxTreeItemId& item) const {
    if (!item.IsOk()) return {};
    wxTreeItemId prev = GetPrevSibling(item);
    if (prev.IsOk()) return GetLastTreeItem(prev);
    return GetItemParent(item);
}

// Searches from the item after `start`, or before it when going upward, and wraps around the end
// of the tree. `start` itself is not tested, so repeated calls from the last hit move on; a sole
// match at `start` gives an invalid result.
wxTreeItemId CMultiTree::FindItem(const wxString& text, bool caseSensitive, bool downward, bool wholeWord,
                                  wxTreeItemId start) {
    if (text.empty()) return {};
    if (!start.IsOk()) start = m_caret;
    if (!start.IsOk()) start = GetRootItem();
    if (!start.IsOk()) return {};
    const wxString wanted = caseSensitive ? text : text.Lower();
    auto step = [&](const wxTreeItemId& at) {
        wxTreeItemId next = downward ? GetNextTreeItem(at) : GetPrevTreeItem(at);
        // Wraps at either end. With items R, A, B and start A, a downward search visits B, then R,
        // and stops on reaching A; in a tree with just a root it stops at once.
        if (!next.IsOk()) next = downward ? GetRootItem() : GetLastTreeItem(wxTreeItemId());
        return next;
    };
    for (wxTreeItemId item = step(start); item.IsOk() && item != start; item = step(item)) {
        const wxString label = caseSensitive ? GetItemText(item) : GetItemText(item).Lower();
        // IsFindValid has the last word on a matching label; a refused item does not end the
        // search.
        if (label_matches(label, wanted, wholeWord) && IsFindValid(item)) return item;
    }
    return {};
}

// ---- Branches -------------------------------------------------------------------------------

bool CMultiTree::IsInBranch(const wxTreeItemId& item, const wxTreeItemId& top) const {
    for (wxTreeItemId at = item; at.IsOk(); at = GetItemParent(at))
        if (at == top) return true;
    return false;
}

// Rebuilds the branch under the new parent and returns the new top. The children of `item` are
// deleted along the way but `item` itself stays, and the caller has to delete it, as the recursion
// does for each child. Label and image are carried over; entries in m_colours are not. The new
// parent must lie outside the moved branch.
wxTreeItemId CMultiTree::MoveBranch(const wxTreeItemId& item, const wxTreeItemId& newParent) {
    if (!item.IsOk() || !newParent.IsOk()) return {};
    const wxString label = GetItemText(item).Left(kBranchLabelLength);
    const int image = GetItemImage(item);
    // In sorted place among the new parent's children.
    size_t position = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(newParent, cookie); child.IsOk();
         child = GetNextChild(newParent, cookie), ++position)
        if (GetItemText(child).CmpNoCase(label) > 0) break;
    wxTreeItemId copy = InsertItem(newParent, position, label, image, image);
    for (;;) {
        // Fetched anew each round, because deleting the child invalidates the enumeration; that
        // deletion is also what lets the loop end.
        wxTreeItemId child = GetFirstChild(item, cookie);
        if (!child.IsOk()) break;
        MoveBranch(child, copy);
        Delete(child);
    }
    return copy;
}

// Appends a copy of the branch as the last child of `parent` and leaves the source in place.
bool CMultiTree::CopyBranch(const wxTreeItemId& item, const wxTreeItemId& parent) {
    if (!item.IsOk() || !parent.IsOk()) return false;
    const int image = GetItemImage(item);
    // The "Copy of" prefix needs m_copyCounter at zero. The counter is raised before each child is
    // copied, so nested items keep their plain label, cut to the branch length.
    const wxString label =
        m_copyCounter == 0 ? "Copy of " + GetItemText(item) : GetItemText(item).Left(kBranchLabelLength);
    wxTreeItemId copy = AppendItem(parent, label, image, image);
    // The children as they are now: the copy may itself be a child of the item.
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        if (child != copy) children.push_back(child);
    for (const wxTreeItemId& child : children) {
        ++m_copyCounter;
        CopyBranch(child, copy);
    }
    return true;
}

// ---- Mouse ----------------------------------------------------------------------------------

void CMultiTree::OnMouse(wxMouseEvent& event) {
    if (!m_multiSelect) {
        event.Skip();
        return;
    }
    const TreeKeys keys{event.ShiftDown(), event.ControlDown()};
    const wxPoint point = event.GetPosition();
    if (event.LeftDown() || event.RightDown()) {
        if (!OnButtonDown(point, event.LeftDown(), keys)) event.Skip();
    } else if (event.LeftUp() || event.RightUp()) {
        OnButtonUp(point, event.LeftUp(), keys);
    } else if (event.LeftDClick()) {
        // The control's double click toggles the branch; the selection stays as it is.
        int flags = 0;
        wxTreeItemId item = HitTest(point, flags);
        if (item.IsOk() && (flags & (wxTREE_HITTEST_ONITEM | wxTREE_HITTEST_ONITEMBUTTON))) Toggle(item);
    } else if (event.Dragging() || m_track != Track::None) {
        OnPointerMove(point, keys);
    } else if (event.Moving()) {
        OnPointerMove(point, keys);
        event.Skip();
    }
}

// Starts a Click or Band gesture and returns true, or returns false for the expand button, which
// the control handles itself.
bool CMultiTree::OnButtonDown(const wxPoint& point, bool left, TreeKeys keys) {
    int flags = 0;
    const wxTreeItemId item = HitTest(point, flags);
    if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEMBUTTON)) return false;
    // A second button may go down while the first still tracks. The old capture is released first
    // so that captures and releases stay balanced.
    if (HasCapture()) ReleaseMouse();
    m_trackLeft = left;
    m_trackKeys = keys;
    m_trackPoint = point;
    m_lastPoint = point;
    if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEM)) {
        SelectOnButtonDown(item, left, keys);
        m_track = Track::Click;
        m_trackItem = item;
        CaptureMouse();
        return true;
    }
    // A band from empty space or beside a label.
    SetFocus();
    CaptureMouse();
    m_track = Track::Band;
    m_trackItem = wxTreeItemId();
    m_bandEarlier.clear();
    // With Shift or Ctrl the band adds to or toggles the present selection, so that selection is
    // remembered. Without them the set stays empty.
    if (keys.shift || keys.ctrl)
        for (const wxTreeItemId& selected : GetSelectedList()) m_bandEarlier.insert(selected.GetID());
    // Kept in unscrolled coordinates, so the starting corner stays on the same content when the
    // tree scrolls under the band.
    m_bandStart = CalcUnscrolledPosition(point);
    m_bandStarted = false;
    m_bandRect = wxRect();
    m_bandTimer.Start(75);
    return true;
}

// Does the part of the selection change that belongs to the press; EndClick does the rest on
// release.
void CMultiTree::SelectOnButtonDown(const wxTreeItemId& item, bool left, TreeKeys keys) {
    if (left && keys.shift) {
        // The anchor survives Shift clicks, so a series of them keeps stretching the range from
        // the same item.
        if (!m_anchor.IsOk()) m_anchor = m_caret.IsOk() ? m_caret : item;
        SelectRange(m_anchor, item, !keys.ctrl);
        FocusItem(item);
    } else if (left) {
        // A press on an already selected item changes nothing yet, so that a selection of several
        // items can be dragged. If no drag follows, EndClick reduces the selection to this item,
        // or toggles it with Ctrl.
        if (!keys.ctrl && !IsSelected(item)) {
            SelectAllExcept(false, item);
            SelectTreeItem(item, true, true);
        }
        m_anchor = wxTreeItemId();
    } else if (keys.ctrl && !keys.shift) {
        m_anchor = item;
    } else if (!keys.shift && !keys.ctrl && !IsSelected(item)) {
        SelectAllExcept(false, item);
        SelectTreeItem(item, true, true);
    }
}

void CMultiTree::OnPointerMove(const wxPoint& point, TreeKeys) {
    m_lastPoint = point;
    if (m_track == Track::Click) {
        // The distance must be exceeded on one axis: with a limit of 4, a move of 4 pixels is
        // still a click and 5 starts a drag.
        if (std::abs(point.x - m_trackPoint.x) > drag_distance(this, wxSYS_DRAG_X) ||
            std::abs(point.y - m_trackPoint.y) > drag_distance(this, wxSYS_DRAG_Y))
            EndClick(true);
    } else if (m_track == Track::Band) {
        BandMove(point);
    } else {
        OnTreeMouseMove(point);
    }
}

void CMultiTree::OnButtonUp(const wxPoint& point, bool left, TreeKeys) {
    m_lastPoint = point;
    if (m_track == Track::Click) {
        EndClick(false);
        if (left) OnTreeLButtonUp();
        return;
    }
    if (m_track == Track::Band) {
        // The button that began the band is reported with the click; `left` is the button just
        // released and may differ.
        const bool bandLeft = m_trackLeft;
        EndBand();
        OnTreeClick(point, bandLeft);
    }
    // The button-up itself, as the window gets it.
    if (left) OnTreeLButtonUp();
    else OnTreeRButtonUp();
}

void CMultiTree::ReleaseTracking() {
    // The state is reset before the capture is given up, so anything triggered by the release
    // finds no gesture running.
    m_track = Track::None;
    m_bandTimer.Stop();
    if (HasCapture()) ReleaseMouse();
}

// Finishes a Click gesture, either as a drag or as a completed click.
void CMultiTree::EndClick(bool dragged) {
    // Copied first, because the calls below can run other handlers that change the tracking
    // members.
    const wxTreeItemId item = m_trackItem;
    const bool left = m_trackLeft;
    const TreeKeys keys = m_trackKeys;
    ReleaseTracking();
    if (!item.IsOk()) return;
    if (dragged) {
        // A Ctrl press leaves an unselected item as it was, so it is selected here to make sure
        // the drag includes it.
        SelectTreeItem(item, true, true);
        OnTreeBeginDrag(item, left, m_trackPoint);
        return;
    }
    // A left Shift click already set its range on the press, so release must not reduce it. Right
    // clicks keep the selection made on the press.
    if (left && !keys.shift) {
        if (keys.ctrl) {
            SelectTreeItem(item, !IsSelected(item));
        } else {
            SelectAllExcept(false, item);
            SelectTreeItem(item, true);
        }
    }
    FocusItem(item);
    if (!HasFocus()) SetFocus();
    OnTreeClick(m_lastPoint, left);
}

// wxWidgets requires windows that capture the mouse to handle this event. A band is closed
// properly; a pending click is dropped without reporting a click.
void CMultiTree::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (m_track == Track::Band) EndBand();
    m_track = Track::None;
    m_bandTimer.Stop();
}

// ---- Band -----------------------------------------------------------------------------------

void CMultiTree::BandMove(const wxPoint& point) {
    // The start is converted with the current scroll position, and again after the scrolling
    // below, which shifts it in the client area.
    const wxPoint start = CalcScrolledPosition(m_bandStart);
    if (!m_bandStarted) {
        if (std::abs(point.x - start.x) <= drag_distance(this, wxSYS_DRAG_X) &&
            std::abs(point.y - start.y) <= drag_distance(this, wxSYS_DRAG_Y))
            return;
        m_bandStarted = true;
        // The old selection goes only once the band really starts, so a tiny movement does not
        // count as a band.
        if (!m_trackKeys.shift && !m_trackKeys.ctrl) {
            SelectAll(false);
            Update();
        }
    }
    // One line towards a point outside the client area.
    const wxSize client = GetClientSize();
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    int nx = x, ny = y;
    if (point.y < 0) --ny;
    else if (point.y >= client.y) ++ny;
    if (point.x < 0) --nx;
    else if (point.x >= client.x) ++nx;
    // A negative target means the view is already at the top or left edge.
    if ((nx != x || ny != y) && nx >= 0 && ny >= 0) Scroll(nx, ny);
    const wxPoint from = CalcScrolledPosition(m_bandStart);
    // wxRect needs the top-left and bottom-right corners, whichever way the pointer went: from
    // (50,80) to (20,120) gives (20,80) and (50,120).
    m_bandRect = wxRect(wxPoint(std::min(from.x, point.x), std::min(from.y, point.y)),
                        wxPoint(std::max(from.x, point.x), std::max(from.y, point.y)));
    UpdateBandSelection(m_bandRect);
    DrawBand(false);
}

// Recomputes each shown row against the band, so rows are released again when the band shrinks.
// Without modifiers the selection is just what the band touches.
void CMultiTree::UpdateBandSelection(const wxRect& band) {
    for (wxTreeItemId item = FirstShownItem(); item.IsOk(); item = GetNextShownItem(item)) {
        wxRect row;
        const bool inside = GetBoundingRect(item, row, false) && row.Intersects(band);
        auto earlier = m_bandEarlier.find(item.GetID());
        const bool isEarlier = earlier != m_bandEarlier.end();
        const bool selected = IsSelected(item);
        if (inside) {
            if (!selected && !isEarlier) SelectTreeItem(item, true);
            else if (isEarlier && m_trackKeys.ctrl) SelectTreeItem(item, false);
            else if (isEarlier && m_trackKeys.shift) m_bandEarlier.erase(earlier);
        } else {
            if (isEarlier) SelectTreeItem(item, true);
            else if (selected) SelectTreeItem(item, false);
        }
    }
    Update();
}

void CMultiTree::DrawBand(bool erase) {
    wxClientDC dc(this);
    wxDCOverlay overlay(m_overlay, &dc);
    // Restores the pixels under the previous band before a new one is drawn, so no trail is left.
    overlay.Clear();
    if (erase) return;
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(m_bandRect);
}

void CMultiTree::EndBand() {
    ReleaseTracking();
    if (m_bandStarted) {
        DrawBand(true);
        // Only after the last erase: Reset drops the saved pixels that DrawBand needs.
        m_overlay.Reset();
        Refresh();
    } else if (!m_trackKeys.shift && !m_trackKeys.ctrl) {
        // A click on empty space.
        SelectAll(false);
    }
    m_bandStarted = false;
    m_bandEarlier.clear();
}

// No motion events arrive while the pointer rests outside the window, so the timer repeats
// BandMove there to keep scrolling. Inside the client area motion events are enough.
void CMultiTree::OnBandTimer(wxTimerEvent&) {
    if (m_track != Track::Band) return;
    const wxPoint point = ScreenToClient(wxGetMousePosition());
    if (!wxRect(GetClientSize()).Contains(point)) BandMove(point);
}

void CMultiTree::OnBandEscape() {
    if (m_track != Track::Band) return;
    SelectAll(false);
    // With the keys cleared, EndBand treats the band as a plain one; the selection from before the
    // band is not brought back.
    m_trackKeys = {};
    EndBand();
}

// ---- Keys and collapse ----------------------------------------------------------------------

bool CMultiTree::OnArrowKey(bool up, TreeKeys keys) {
    const wxTreeItemId caret = m_caret;
    if (!m_anchor.IsOk()) m_anchor = caret;
    if (!keys.shift && !keys.ctrl) {
        m_anchor = wxTreeItemId();
        SelectAll(false);
    }
    // Without a caret there is nothing to step from, so the first arrow press selects the root.
    if (!caret.IsOk()) {
        if (GetRootItem().IsOk()) SelectTreeItem(GetRootItem(), true, true);
        return true;
    }
    wxTreeItemId next = up ? GetPrevShownItem(caret) : GetNextShownItem(caret);
    // At the top or bottom row the caret stays where it is.
    if (!next.IsOk()) next = caret;
    if (keys.shift) {
        SelectRange(m_anchor, next, true);
        FocusItem(next);
    } else if (keys.ctrl) {
        FocusItem(next);
    } else {
        SelectTreeItem(next, true, true);
    }
    EnsureVisible(next);
    return true;
}

void CMultiTree::OnKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    // Escape is taken just while a band is being drawn; otherwise it goes on to the control.
    if (m_track == Track::Band && code == WXK_ESCAPE) {
        OnBandEscape();
        return;
    }
    if (m_multiSelect && (code == WXK_UP || code == WXK_DOWN)) {
        OnArrowKey(code == WXK_UP, {event.ShiftDown(), event.ControlDown()});
        return;
    }
    event.Skip();
}

void CMultiTree::OnItemCollapsing(wxTreeEvent& event) {
    // Nothing inside a collapsed branch stays selected; the collapsed item keeps its state.
    if (m_multiSelect) {
        const bool wasSelected = IsSelected(event.GetItem());
        // SelectChildren stands first in the condition because it must run in either case to clear
        // the children. A caret on a row about to be hidden is dropped when the collapsed item was
        // not selected.
        if (SelectChildren(event.GetItem(), false, true) && !wasSelected) FocusItem(wxTreeItemId());
    }
    event.Skip();
}

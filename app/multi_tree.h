// A tree control in which the user selects any number of items: click, Ctrl-click, Shift-click,
// a rubber band drawn from empty space, and the Up and Down keys with Shift or Ctrl. The selection
// is the items' selected state; the focused item is the caret and the fixed end of Shift ranges
// is the anchor. Selected items may carry their own text colour and font, which show while the
// item is selected. Items are searched by text and whole branches are copied and moved.
//
// The mouse is tracked as a small state machine instead of a nested message loop: a button press
// on an item waits for its release (a click) or a move past the drag distance (a drag); a press
// elsewhere draws a band until the release. A subclass hears of clicks, drags and the end of a
// left click or band through the virtual hooks below.
#pragma once

#include <wx/font.h>
#include <wx/overlay.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Key state of a button press or key: the two modifiers that steer the selection.
struct TreeKeys {
    bool shift = false;
    bool ctrl = false;
};

// An item's own text colour and font. An invalid colour means none; an invalid font means the
// control's own.
struct ItemColorFont {
    wxColour colour;
    wxFont font;
};

class CMultiTree : public wxTreeCtrl {
public:
    CMultiTree() = default;
    CMultiTree(wxWindow* parent, wxWindowID id = wxID_ANY, long style = 0);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, long style = 0);
    ~CMultiTree() override;

    // Sets or clears the selected state. With `focus` the item also becomes the caret. False
    // when the selection handler vetoes the change.
    bool SelectTreeItem(const wxTreeItemId& item, bool select, bool focus = false);

    // The selected items in display order; items inside collapsed branches are never returned.
    wxTreeItemId GetFirstSelectedItem() const;
    wxTreeItemId GetNextSelectedItem(const wxTreeItemId& item) const;
    int GetSelectedCount() const;
    std::vector<wxTreeItemId> GetSelectedList() const;

    // Every shown item (those not inside collapsed branches) to `select`; the second form leaves one.
    void SelectAll(bool select);
    void SelectAllExcept(bool select, const wxTreeItemId& except);
    // Selects the shown items from one end to the other (inclusive); with `only` every other
    // shown item is de-selected.
    void SelectRange(const wxTreeItemId& first, const wxTreeItemId& last, bool only);
    // The children's selected state, descending into expanded children with `recurse`; true when
    // a visited child had the focus.
    bool SelectChildren(const wxTreeItemId& parent, bool select, bool recurse);
    // Returns the old flag. Switching off keeps only the caret item selected (when it was).
    bool SetMultiSelect(bool on);
    // The caret moves to the item without changing selections; a null item removes it.
    void FocusItem(const wxTreeItemId& item);
    wxTreeItemId GetCaretItem() const { return m_caret; }

    // Own colour and font of an item; an item's entry goes with the item.
    void SetItemColor(const wxTreeItemId& item, const wxColour& colour);
    wxColour GetItemColor(const wxTreeItemId& item) const;
    void SetItemOwnFont(const wxTreeItemId& item, const wxFont& font);
    bool GetItemOwnFont(const wxTreeItemId& item, wxFont& font) const;

    // Search by label from the item after `start` (the caret when null), wrapping round; the start
    // itself is never a result. With `wholeWord` the match may not touch a letter or '_'.
    virtual wxTreeItemId FindItem(const wxString& text, bool caseSensitive, bool downward, bool wholeWord,
                                  wxTreeItemId start = wxTreeItemId());
    virtual bool IsFindValid(const wxTreeItemId&) { return true; }
    // Depth-first walkers over every item, collapsed or not.
    wxTreeItemId GetNextTreeItem(const wxTreeItemId& item) const;
    wxTreeItemId GetPrevTreeItem(const wxTreeItemId& item) const;
    wxTreeItemId GetLastTreeItem(const wxTreeItemId& item) const;
    // The shown items in display order.
    wxTreeItemId GetNextShownItem(const wxTreeItemId& item) const;
    wxTreeItemId GetPrevShownItem(const wxTreeItemId& item) const;

    // True when `top` is the item or one of its ancestors.
    bool IsInBranch(const wxTreeItemId& item, const wxTreeItemId& top) const;
    // A copy of the item's branch (labels cut to 48 characters, images) under the new parent in
    // sorted place; the caller deletes the item. Item data and states are not carried over.
    wxTreeItemId MoveBranch(const wxTreeItemId& item, const wxTreeItemId& newParent);
    // A copy of the branch as the parent's last child; the top copy is labelled "Copy of " and
    // the label while the copy counter is 0 (the caller zeroes it first).
    bool CopyBranch(const wxTreeItemId& item, const wxTreeItemId& parent);
    int m_copyCounter = 0;

    // The mouse and keys as the event handlers pass them on (client coordinates). Exposed so that
    // a caller can drive the control exactly as the user does.
    // False when the press is left to the control (an expand button).
    bool OnButtonDown(const wxPoint& point, bool left, TreeKeys keys);
    void OnButtonUp(const wxPoint& point, bool left, TreeKeys keys);
    void OnPointerMove(const wxPoint& point, TreeKeys keys);
    // Up or Down; false for any other key (left to the control).
    bool OnArrowKey(bool up, TreeKeys keys);
    void OnBandEscape();
    bool IsTrackingBand() const { return m_track == Track::Band; }

    // Draws the selected items that have an own colour or font over the native painting.
    void Paint(wxDC& dc);

protected:
    // Hooks for the window built on the control. A click or a right click ended (item may be
    // null); a drag of an item started at the press point; the left button went up after a
    // tracked click, a band, or outside any tracking (also after a drag).
    virtual void OnTreeClick(const wxPoint& /*point*/, bool /*left*/) {}
    virtual void OnTreeBeginDrag(const wxTreeItemId&, bool /*left*/, const wxPoint&) {}
    virtual void OnTreeLButtonUp() {}
    virtual void OnTreeRButtonUp() {}
    // Mouse moves outside any tracking (a drag of the subclass).
    virtual void OnTreeMouseMove(const wxPoint&) {}

private:
    enum class Track { None, Click, Band };

    void BindHandlers();
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnItemCollapsing(wxTreeEvent& event);
    void OnItemDeleted(wxTreeEvent& event);
    void OnFocusChange(wxFocusEvent& event);
    void OnPaintEvent(wxPaintEvent& event);
    void OnBandTimer(wxTimerEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    void SelectOnButtonDown(const wxTreeItemId& item, bool left, TreeKeys keys);
    void EndClick(bool dragged);
    void BandMove(const wxPoint& point);
    void EndBand();
    void UpdateBandSelection(const wxRect& band);
    void DrawBand(bool erase);
    void ReleaseTracking();
    wxTreeItemId FirstShownItem() const;

    bool m_multiSelect = true;
    wxTreeItemId m_anchor;
    wxTreeItemId m_caret;
    std::unordered_map<void*, ItemColorFont> m_colours;

    Track m_track = Track::None;
    bool m_trackLeft = true;
    TreeKeys m_trackKeys;
    wxPoint m_trackPoint;
    wxTreeItemId m_trackItem;
    // Band: its start in scrolled coordinates, the selection before it, the current rectangle.
    wxPoint m_bandStart;
    bool m_bandStarted = false;
    std::unordered_set<void*> m_bandEarlier;
    wxRect m_bandRect;
    wxPoint m_lastPoint;
    wxTimer m_bandTimer;
    wxOverlay m_overlay;
};

// The main frame's tool bars: dockable bars of command buttons with tool tips and fly-by help (the
// button's text in the status bar while the mouse is over it). A bar may have two layouts, one
// for a horizontal dock (top, bottom) and one for a vertical dock (left, right); it shows the
// one that fits where it is docked.
#pragma once

#include <wx/aui/auibar.h>

#include <vector>

class CCommandToolBar : public wxAuiToolBar {
public:
    // Buttons by command id, 0 a separator; `vertical` empty: one layout for both.
    CCommandToolBar(wxWindow* parent, int id, std::vector<int> horizontal, std::vector<int> vertical = {});

    bool ShowsHorizontalLayout() const { return m_horizontalShown; }
    // Follows the orientation the dock gave the bar; true when the buttons changed.
    bool FollowOrientation();
    // The orientation of a bar about to be docked at a side (vertical) or at the top or bottom.
    void SetDockedVertical(bool vertical);

protected:
    void LoadLayout(bool horizontal);

private:
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void GiveHelp(const wxString& text, bool show);

    std::vector<int> m_horizontal;
    std::vector<int> m_vertical;
    bool m_horizontalShown = true;
    int m_helpTool = wxID_NONE;
};

// The side bar (129), docked at the right: background colour and display switches. Its buttons
// stand in one column.
class CSideToolBar : public CCommandToolBar {
public:
    explicit CSideToolBar(wxWindow* parent);

    static constexpr int kMargin = 5;
};

// The view and transform mode bar (131), on the main bar's row; the same buttons in both layouts.
class CComboToolBar : public CCommandToolBar {
public:
    explicit CComboToolBar(wxWindow* parent);
};

// The 2D edit bar (132), "2D Edit", docked at the left: 12 buttons in its horizontal layout, 10
// (without the seam and waist lines) in its vertical one.
class CEdit2DToolBar : public CCommandToolBar {
public:
    explicit CEdit2DToolBar(wxWindow* parent);
};

// A small popup that shows lines of text beside the mouse, like a tool tip that its owner moves
// and fills itself: lines split at "\n", "\r" lines drawn as separators, lines that begin with
// character 7 and two digits drawn after that icon of the image list, and a checkered shadow
// along the bottom and right edges. It never takes the focus.
#pragma once

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/popupwin.h>

#include <memory>
#include <vector>

class wxDC;
class wxImageList;
class wxPaintEvent;

class CInfoTipWnd : public wxPopupWindow {
public:
    // Frame around the text on every side, width of the shadow, height of a separator line.
    static constexpr int kBorder = 3;
    static constexpr int kShadow = 5;
    static constexpr int kSeparatorHeight = 5;
    // Lines keep this far above the bottom of the screen.
    static constexpr int kScreenBottomMargin = 20;
    // Marks a line that begins with an icon: the character, then the icon's two-digit number.
    static constexpr wxChar kIconMark = 7;

    // Constructing makes no window: the owner calls Create when it first needs the tip.
    CInfoTipWnd();
    ~CInfoTipWnd() override;

    // The hidden, empty popup owned by `parent`; `icons` (not owned, may be null) gives the icons.
    bool Create(wxWindow* parent, wxImageList* icons = nullptr);
    // Icons cut from a strip of `iconWidth` wide pictures (owned by the tip); `grow` is how many
    // more the list may take. False when the strip is not valid.
    bool SetImageList(const wxBitmap& strip, int iconWidth, int grow);

    // The text of the tip: the lines and the window's size follow it; the position stays.
    void SetText(const wxString& text);
    const wxString& GetText() const { return m_text; }
    const std::vector<wxString>& Lines() const { return m_lines; }
    int LineHeight() const { return m_lineHeight; }

    // Shows the text at (x, y) in screen pixels without taking the focus, kept on the screen;
    // nothing happens when text and place are those already shown.
    void ShowAt(int x, int y, const wxString& text);
    // Hides the tip and forgets its text, so the next ShowAt shows it again.
    void Hide();

    void SetShadow(bool shadow) { m_shadow = shadow; }
    bool HasShadow() const { return m_shadow; }
    // Draws the whole tip (border, lines, icons, shadow) as its paint handler does.
    void DrawTip(wxDC& dc);

    // The shadow's 8 x 8 checker pattern (rows alternating 0xAA and 0x55: set bits dark).
    static const wxBitmap& ShadowPattern();

private:
    void OnPaint(wxPaintEvent& event);
    void ComputeLayout(wxDC& dc);
    wxFont TipFont() const;

    std::vector<wxString> m_lines;
    wxString m_text;
    wxPoint m_lastPos{-1, -1};
    wxImageList* m_images = nullptr;
    std::unique_ptr<wxImageList> m_ownImages;
    int m_iconWidth = 0;  // icon width + 3: the icon and the gap before its text
    int m_iconHeight = 0;
    int m_lineHeight = 0;
    bool m_singleLine = true;
    bool m_shadow = true;
};

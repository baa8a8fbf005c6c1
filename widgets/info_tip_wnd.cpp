/*
 * Splits a text into lines, sizes a popup to fit them and paints them with icons, separators and a
 * shadow. ShowAt drives it: SetText fills m_lines, ComputeLayout derives the line height and
 * window size from them, and only then is the position chosen. Painting later walks the same
 * m_lines in DrawTip. ComputeLayout and DrawTip must agree on font, line height, separator height
 * and shadow, or text is cut off or misplaced.
 */
#include "widgets/info_tip_wnd.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace {

// The first character decides; whatever follows it is neither measured nor drawn. In "a\r\n\r\nb"
// the middle line is "\r" and becomes a separator, while "a\r" stays a text line.
bool is_separator(const wxString& line) { return !line.empty() && line[0] == '\r'; }

bool has_icon(const wxString& line) { return line.length() >= 3 && line[0] == CInfoTipWnd::kIconMark; }

// The text a line shows: without the icon mark and its number.
wxString shown_text(const wxString& line) { return has_icon(line) ? line.Mid(3) : line; }

// The icon number after the mark; -1 when the two characters are not digits.
int icon_number(const wxString& line) {
    if (!has_icon(line) || !wxIsdigit(line[1]) || !wxIsdigit(line[2])) return -1;
    return (line[1] - '0') * 10 + (line[2] - '0');
}

}  // namespace

CInfoTipWnd::CInfoTipWnd() = default;

CInfoTipWnd::~CInfoTipWnd() = default;

bool CInfoTipWnd::Create(wxWindow* parent, wxImageList* icons) {
    if (!wxPopupWindow::Create(parent, wxBORDER_NONE)) return false;
    // DrawTip fills the box itself, so wx must not erase the background first, which would
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    SetFont(TipFont());
    if (icons) {
        m_images = icons;
        icons->GetSize(0, m_iconWidth, m_iconHeight);
        m_iconWidth += 3;
    }
    Bind(wxEVT_PAINT, &CInfoTipWnd::OnPaint, this);
    ShadowPattern();
    return true;
}

bool CInfoTipWnd::SetImageList(const wxBitmap& strip, int iconWidth, int grow) {
    if (!strip.IsOk() || iconWidth <= 0 || strip.GetWidth() < iconWidth) return false;
    auto list = std::make_unique<wxImageList>(iconWidth, strip.GetHeight(), true, strip.GetWidth() / iconWidth + grow);
    if (list->Add(strip) < 0) return false;
    // No member changes until the strip has been added, so a failure leaves the earlier icons in
    // use. m_images is reset right after because this assignment deletes a list the tip owned
    // before.
    m_ownImages = std::move(list);
    m_images = m_ownImages.get();
    m_iconWidth = iconWidth + 3;
    m_iconHeight = strip.GetHeight();
    return true;
}

wxFont CInfoTipWnd::TipFont() const { return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT); }

const wxBitmap& CInfoTipWnd::ShadowPattern() {
    static const wxBitmap pattern = [] {
        wxImage image(8, 8);
        for (int y = 0; y < 8; ++y) {
            const unsigned bits = y % 2 == 0 ? 0xAA : 0x55;
            for (int x = 0; x < 8; ++x) {
                // Bit 7 is the leftmost pixel: 0xAA starts an even row dark, 0x55 starts an odd
                // row light.
                const unsigned char level = (bits >> (7 - x)) & 1 ? 64 : 192;
                image.SetRGB(x, y, level, level, level);
            }
        }
        return wxBitmap(image);
    }();
    return pattern;
}

void CInfoTipWnd::SetText(const wxString& text) {
    m_text = text;
    m_lines.clear();
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        wxString line = lines.GetNextToken();
        m_lines.push_back(line.empty() ? wxString(" ") : line);
    }
    // The tokenizer returns no token for an empty text, and the layout still needs one line to
    // have a height.
    if (m_lines.empty()) m_lines.push_back(" ");
    m_singleLine = m_lines.size() == 1;
    if (!GetHandle()) return;
    wxClientDC dc(this);
    ComputeLayout(dc);
}

void CInfoTipWnd::ComputeLayout(wxDC& dc) {
    dc.SetFont(GetFont().IsOk() ? GetFont() : TipFont());
    wxCoord charWidth = 0, charHeight = 0, descent = 0, leading = 0;
    dc.GetTextExtent("Ag", &charWidth, &charHeight, &descent, &leading);
    m_lineHeight = std::max<int>(charHeight + leading, m_iconHeight);

    int widest = 0, textLines = 0, separators = 0;
    for (const wxString& line : m_lines) {
        if (is_separator(line)) {
            separators += kSeparatorHeight;
            continue;
        }
        ++textLines;
        widest = std::max(widest, dc.GetTextExtent(shown_text(line)).x);
    }
    // Text lines reserve the icon column whether or not they have an icon. Text 100 wide without
    // images gives 100 + 0 + 6 + 10 = 116, and 121 with the shadow.
    int width = widest + m_iconWidth + 2 * kBorder + 10;
    int height = textLines * m_lineHeight + 2 * kBorder + separators;
    if (m_shadow) {
        width += kShadow;
        height += kShadow;
    }
    SetSize(width, height);
}

void CInfoTipWnd::ShowAt(int x, int y, const wxString& text) {
    if (text == m_text && wxPoint(x, y) == m_lastPos && IsShown()) return;
    // The requested place is stored, not the corrected one moved to below; otherwise a repeated
    // call near the screen edge would not match and would repaint the tip.
    m_lastPos = wxPoint(x, y);
    SetText(text);
    const wxSize size = GetSize();
    const int screenWidth = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    const int screenHeight = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    if (x + size.x > screenWidth) x = screenWidth - size.x;
    if (y + size.y > screenHeight - kScreenBottomMargin) y = screenHeight - kScreenBottomMargin - size.y;
    // On a screen 1080 high, a tip 48 high asked for at y 1050 goes to 1080 - 20 - 48 = 1012. A
    // tip larger than the screen keeps its top left corner visible.
    Move(std::max(x, 0), std::max(y, 0));
    Show(true);
    Refresh(false);
    Update();
}

void CInfoTipWnd::Hide() {
    Show(false);
    m_text.clear();
    m_lastPos = wxPoint(-1, -1);
}

void CInfoTipWnd::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawTip(dc);
}

void CInfoTipWnd::DrawTip(wxDC& dc) {
    const wxSize client = GetClientSize();
    const int shadow = m_shadow ? kShadow : 0;
    const int boxWidth = client.x - shadow;
    const int boxHeight = client.y - shadow;

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
    dc.DrawRectangle(0, 0, boxWidth, boxHeight);
    // The raised 3D frame.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT)));
    dc.DrawLine(0, 0, boxWidth - 1, 0);
    dc.DrawLine(0, 0, 0, boxHeight - 1);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW)));
    dc.DrawLine(0, boxHeight - 1, boxWidth, boxHeight - 1);
    dc.DrawLine(boxWidth - 1, 0, boxWidth - 1, boxHeight);

    dc.SetFont(GetFont().IsOk() ? GetFont() : TipFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int y = kBorder;
    for (const wxString& line : m_lines) {
        if (is_separator(line)) {
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
            dc.DrawLine(kBorder, y + kSeparatorHeight / 2, boxWidth - 5, y + kSeparatorHeight / 2);
            y += kSeparatorHeight;
            continue;
        }
        const int icon = icon_number(line);
        // A number with no picture in the list is skipped; the text keeps its indent and the mark
        // stays hidden.
        if (icon >= 0 && m_images && icon < m_images->GetImageCount())
            m_images->Draw(icon, dc, kBorder, y + (m_lineHeight - m_iconHeight) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
        const wxString text = shown_text(line);
        dc.DrawText(text, kBorder + m_iconWidth, y + (m_lineHeight - dc.GetTextExtent(text).y) / 2);
        y += m_lineHeight;
    }

    if (shadow) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ShadowPattern()));
        // The right strip starts one shadow width down and includes the bottom corner; the lower
        // strip ends where it begins, so they don't overlap. For a 116 x 43 box they cover x 116
        // to 120 and x 5 to 115.
        dc.DrawRectangle(boxWidth, shadow, shadow, boxHeight);
        dc.DrawRectangle(shadow, boxHeight, boxWidth - shadow, shadow);
    }
}

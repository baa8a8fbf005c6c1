/*
 * Specialises the generic hyperlink control so that it launches the browser itself and can shrink
 * or grow to its text. Changes of address, underline or adjust mode pass through FitToText, which
 * does nothing until SetAdjustToFit turns it on. A click ends either in SetVisited or in a beep
 * and a message.
 */
#include "app/hyperlink_text.h"

#include "app/about_window.h"
#include "platform/ui_services.h"

#include <wx/utils.h>

const wxColour CHyperlinkStatic::kLinkColour(0, 0, 238);
const wxColour CHyperlinkStatic::kVisitedColour(85, 26, 139);

CHyperlinkStatic::CHyperlinkStatic(wxWindow* parent, int id, const std::string& text, const std::string& url,
                                   const wxPoint& pos, const wxSize& size, long style)
    : wxGenericHyperlinkCtrl(parent, id, wxString::FromUTF8(text.empty() ? url : text),
                             wxString::FromUTF8(url.empty() ? text : url), pos, size, style | wxNO_BORDER) {
    SetNormalColour(kLinkColour);
    SetHoverColour(kLinkColour);
    SetVisitedColour(kVisitedColour);
    // Fitting is still off during construction, so this call leaves the given size alone.
    SetUnderline(true);
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetToolTip(GetURL());
    Bind(wxEVT_HYPERLINK, &CHyperlinkStatic::OnClick, this);
}

void CHyperlinkStatic::SetURL(const std::string& url) {
    wxGenericHyperlinkCtrl::SetURL(wxString::FromUTF8(url));
    SetToolTip(GetURL());
    FitToText();
    Refresh();
}

void CHyperlinkStatic::SetColours(const wxColour& link, const wxColour& visited) {
    SetNormalColour(link);
    SetHoverColour(link);
    SetVisitedColour(visited);
    Refresh();
}

void CHyperlinkStatic::SetVisited(bool visited) {
    wxGenericHyperlinkCtrl::SetVisited(visited);
    Refresh();
}

void CHyperlinkStatic::SetUnderline(bool underline) {
    wxFont font = GetFont();
    font.SetUnderlined(underline);
    // Set before fitting, because the text is measured with the control's current font.
    SetFont(font);
    FitToText();
    Refresh();
}

void CHyperlinkStatic::SetAdjustToFit(bool adjust) {
    m_adjustToFit = adjust;
    FitToText();
    Refresh();
}

void CHyperlinkStatic::FitToText() {
    if (!m_adjustToFit) return;
    const wxRect old = GetRect();
    // The text's own extent: the best size would keep the size the control was made with.
    const wxSize best = GetTextExtent(GetLabel());
    // Left-aligned text keeps x. With x 100, width 200 and text 80 wide, right alignment gives 220
    // and centring 160.
    int x = old.x;
    if (HasFlag(wxHL_ALIGN_RIGHT)) x = old.x + old.width - best.x;
    else if (HasFlag(wxHL_ALIGN_CENTRE)) x = old.x + (old.width - best.x) / 2;
    SetSize(x, old.y, best.x, best.y);
}

// The event is not skipped, so the base control's own launch does not follow and the address opens
// once.
void CHyperlinkStatic::OnClick(wxHyperlinkEvent&) {
    // The address is the program's own text: it goes to the desktop's browser as it stands.
    if (wxLaunchDefaultBrowser(GetURL())) {
        SetVisited(true);
        return;
    }
    wxBell();
    message_box_ok(hyperlink_failure_text(31));
}

// The hyperlink text: a line of text that opens its address in the desktop's browser when
// clicked, drawn in the link colour until visited, underlined, with the address as its tool tip;
// it can size itself to its text, keeping the edge (or the centre) its alignment names.
#pragma once

#include <wx/hyperlink.h>

#include <string>

class CHyperlinkStatic : public wxGenericHyperlinkCtrl {
public:
    static const wxColour kLinkColour;
    static const wxColour kVisitedColour;

    // An empty address takes the text, an empty text the address. `style` holds one of
    // wxHL_ALIGN_LEFT, wxHL_ALIGN_CENTRE, wxHL_ALIGN_RIGHT.
    CHyperlinkStatic(wxWindow* parent, int id, const std::string& text, const std::string& url,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxHL_ALIGN_LEFT);

    // Each setter repaints (and fits, with adjust-to-fit on).
    void SetURL(const std::string& url);
    void SetColours(const wxColour& link, const wxColour& visited);
    void SetVisited(bool visited = true) override;
    void SetUnderline(bool underline);
    void SetAdjustToFit(bool adjust);

    std::string URL() const { return std::string(GetURL().utf8_str()); }
    bool Underlined() const { return GetFont().GetUnderlined(); }
    bool AdjustsToFit() const { return m_adjustToFit; }

private:
    void FitToText();
    void OnClick(wxHyperlinkEvent& event);

    bool m_adjustToFit = false;
};

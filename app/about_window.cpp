/*
 * Builds the About window in its constructor and opens its two links in the desktop's browser. The
 * window paints its own gradient when the background is erased. Both links share one handler,
 * which marks a link visited once the launch succeeds, or else beeps and shows a text from the
 * failure table.
 */
#include "app/about_window.h"

#include "platform/ui_services.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cstdio>

namespace {

const wxColour kLinkColour(0, 0, 238);
const wxColour kVisitedColour(85, 26, 139);

}  // namespace

std::string hyperlink_failure_text(int code) {
    // Stays null only on the default path, which returns by itself, so the final line always has a
    // text to append.
    const char* reason = nullptr;
    switch (code) {
        case 0: reason = "The operating system is out\nof memory or resources."; break;
        case 2: reason = "The specified file was not found."; break;
        case 3: reason = "The specified path was not found."; break;
        case 5: reason = "The operating system denied\naccess to the specified file."; break;
        case 8: reason = "There was not enough memory to complete the operation."; break;
        case 11: reason = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
        case 26: reason = "A sharing violation occurred. "; break;
        case 27: reason = "The filename association is\nincomplete or invalid."; break;
        case 28: reason = "The DDE transaction could not\nbe completed because the request timed out."; break;
        case 29: reason = "The DDE transaction failed."; break;
        case 30:
            reason = "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
            break;
        case 31: reason = "There is no application associated\nwith the given filename extension."; break;
        case 32: reason = "The specified dynamic-link library was not found."; break;
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "Unknown Error (%d) occurred.", code);
            // Returned from inside the case because text is a local array that ends with this
            // block; pointing reason at it would leave a dangling pointer. Code 7 gives "Unknown
            // Error (7) occurred."
            return std::string("Unable to open hyperlink:\n\n") + text;
        }
    }
    return std::string("Unable to open hyperlink:\n\n") + reason;
}

CAboutDialog::CAboutDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxPoint(100, 100), wxDefaultSize,
               wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR) {
    // This style has the background drawn by the erase event, which the handler bound next answers
    // with the gradient.
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    Bind(wxEVT_ERASE_BACKGROUND, &CAboutDialog::OnEraseBackground, this);

    auto* product = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Zelvik 三维场景编辑系统"));
    product->SetFont(product->GetFont().Bold().Scaled(1.6f));
    auto* version = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("单机版 V2021-1104"));
    // The links open only these fixed addresses through the desktop's own handler.
    m_contact = new wxGenericHyperlinkCtrl(this, kIdContactLine, wxString::FromUTF8("联系我们: support@zelvik.example.org"),
                                    kContactUrl);
    m_web = new wxGenericHyperlinkCtrl(this, kIdWebLine, kWebUrl, kWebUrl);
    for (wxGenericHyperlinkCtrl* link : {m_contact, m_web}) {
        link->SetNormalColour(kLinkColour);
        link->SetVisitedColour(kVisitedColour);
        link->SetToolTip(link->GetURL());
        link->Bind(wxEVT_HYPERLINK, &CAboutDialog::OnLink, this);
    }

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddSpacer(40);
    sizer->Add(product, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 40);
    sizer->Add(version, 0, wxALIGN_CENTER | wxALL, 8);
    sizer->AddSpacer(30);
    sizer->Add(m_contact, 0, wxALIGN_CENTER | wxALL, 4);
    sizer->Add(m_web, 0, wxALIGN_CENTER | wxALL, 4);
    sizer->AddSpacer(30);
    // The fit sets the final size from the contents, so centring has to come after it; it also
    // replaces the starting position given to the base class.
    SetSizerAndFit(sizer);
    CentreOnScreen();
}

void CAboutDialog::OnEraseBackground(wxEraseEvent& event) {
    wxDC* dc = event.GetDC();
    if (!dc) return;
    // A drawn background stands in for the picture: top light, bottom deeper blue.
    dc->GradientFillLinear(GetClientRect(), wxColour(236, 242, 252), wxColour(150, 180, 225), wxSOUTH);
}

void CAboutDialog::OnLink(wxHyperlinkEvent& event) {
    // The cast holds because the constructor binds this handler to the two generic link controls
    // and nothing else.
    auto* link = static_cast<wxGenericHyperlinkCtrl*>(event.GetEventObject());
    // The event is not skipped, so the control does not go on to open the address a second time by
    // itself.
    if (wxLaunchDefaultBrowser(event.GetURL())) {
        link->SetVisited(true);
        link->Refresh();
        return;
    }
    wxBell();
    // wxLaunchDefaultBrowser reports only success or failure, so one fixed code picks the message.
    message_box_ok(hyperlink_failure_text(31));
}

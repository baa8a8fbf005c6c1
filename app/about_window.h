// The About window: a caption-less modeless window over the main window with the product's
// name and two hyperlinks, shown at start-up and closed by the idle handling after a while.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxGenericHyperlinkCtrl;
class wxHyperlinkEvent;

// The message for a hyperlink that could not be opened.
std::string hyperlink_failure_text(int code);

class CAboutDialog : public wxDialog {
public:
    static constexpr int kIdContactLine = 1326;
    static constexpr int kIdWebLine = 1327;
    static constexpr const char* kContactUrl = "mailto:support@zelvik.example.org";
    static constexpr const char* kWebUrl = "https://zelvik.example.org/";

    // Creates and lays out the window; the caller shows it.
    explicit CAboutDialog(wxWindow* parent);

    wxGenericHyperlinkCtrl* ContactLine() const { return m_contact; }
    wxGenericHyperlinkCtrl* WebLine() const { return m_web; }

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnLink(wxHyperlinkEvent& event);

    wxGenericHyperlinkCtrl* m_contact = nullptr;
    wxGenericHyperlinkCtrl* m_web = nullptr;
};

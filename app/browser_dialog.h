// The browser windows: the user guide (Help > User Guide) and an object's web page (a double
// click on the object in the perspective view), each a wxWebView over WebKitGTK. Where no web view
// can be made the window says so and offers the page to the desktop's browser.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>

#include <optional>
#include <string>

class wxButton;
class wxStaticText;
class wxWebView;

// The address a browser window may show for a page address taken from a file or a field: http
// and https addresses as they stand; a file: address or a path (stored or local) only when it
// names an existing file, which becomes a file: URL. Anything else (another scheme, a missing
// file, an empty text) gives nullopt, so no outside text can start a program or reach a scheme
// handler of the desktop.
std::optional<std::string> page_url_for(const std::string& address);

// A browser filling its window, or, where no web view can be made, a line saying so and a
// button that opens the page in the desktop's browser.
class CBrowserPane : public wxPanel {
public:
    static constexpr int kIdOpenOutside = 1100;

    CBrowserPane(wxWindow* parent, int browserId);

    // Shows the page of the address (see page_url_for); a refused address is reported with a
    // message and leaves the page shown before. True when the page was asked for.
    bool Navigate(const std::string& address);
    // The page last asked for ("" before the first).
    const std::string& CurrentUrl() const { return m_url; }
    // Null where no web view could be made.
    wxWebView* Browser() const { return m_browser; }

private:
    void OnOpenOutside();

    wxWebView* m_browser = nullptr;
    wxStaticText* m_notice = nullptr;
    wxButton* m_openOutside = nullptr;
    std::string m_url;
};

// Help > User Guide: a browser window with OK, made once by the document and then shown again.
class CUserGuideDialog : public wxDialog {
public:
    static constexpr int kIdBrowser = 139;

    explicit CUserGuideDialog(wxWindow* parent);
    ~CUserGuideDialog() override;

    bool Navigate(const std::string& address) { return m_pane->Navigate(address); }
    CBrowserPane* Pane() const { return m_pane; }

private:
    CBrowserPane* m_pane = nullptr;
};

// An object's web page: a resizable browser window with a close button.
class CObjectWebPageDialog : public wxDialog {
public:
    static constexpr int kIdBrowser = 4;

    explicit CObjectWebPageDialog(wxWindow* parent);
    ~CObjectWebPageDialog() override;

    bool Navigate(const std::string& address) { return m_pane->Navigate(address); }
    CBrowserPane* Pane() const { return m_pane; }
    // Close: the waiting page takes the old page's place (so a playing page falls silent), and
    // the window hides.
    void OnOK();

private:
    void OnSize(wxSizeEvent& event);

    CBrowserPane* m_pane = nullptr;
    wxButton* m_close = nullptr;
};

// The one user guide window and the one object web page window, null while they do not exist.
extern CUserGuideDialog* g_user_guide_dialog;
extern CObjectWebPageDialog* g_object_web_page_dialog;

// The user guide page in the work directory, shown in the user guide window (made on first use
// with `parent`), centred.
void open_user_guide(wxWindow* parent);
// An object's page (its link text with every blank removed; nothing for an empty one) in the web
// page window, made on first use with `parent`: centred and shown, the mouse put near its lower
// right corner.
void open_object_web_page(wxWindow* parent, const std::string& link);

/*
 * Shows web pages and local files in two reusable windows, one for the user guide and one for
 * object pages. Each holds a CBrowserPane, and an address reaches the web view or the desktop's
 * browser only after page_url_for has turned it into an accepted URL. The open functions create a
 * window on first use, navigate, and show it only if the address was accepted. Closing normally
 * hides the window for the next use, while real destruction clears its global pointer. The C
 * functions at the end expose this to a host that looks them up by name.
 */
#include "app/browser_dialog.h"

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uri.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <system_error>

CUserGuideDialog* g_user_guide_dialog = nullptr;
CObjectWebPageDialog* g_object_web_page_dialog = nullptr;

namespace {

const char* const kUserGuidePage = "/文档/Ombra虚拟现实系统使用说明书.mht";
const char* const kWaitPage = "/htm/pls-wait.htm";

// A close that may be refused is, and `instead` runs; one that may not destroys the dialog.
void keep_on_close(wxDialog* dialog, std::function<void()> instead) {
    // The function is moved into the handler, so it lives as long as the binding does, well after
    // the constructor that passed it has returned.
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog, instead = std::move(instead)](wxCloseEvent& event) {
        if (event.CanVeto()) {
            event.Veto();
            instead();
        } else {
            dialog->Destroy();
        }
    });
}

// The scheme of an address ("" when it has none). A single letter before ':' is a drive letter.
std::string scheme_of(const std::string& address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon < 2) return {};
    if (!std::isalpha(static_cast<unsigned char>(address[0]))) return {};
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return lower_ascii(address.substr(0, colon));
}

// The existing local file a stored or local path names, as a file: URL.
std::optional<std::string> file_url_for(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // The htm folder under the program path is the fallback place to look for the file.
    const std::optional<std::string> local = find_local_path(path, {join_path(g_app_path, "htm")});
    std::error_code ec;
    // A folder also exists by its path, so the regular-file test is what keeps folders out.
    if (!local || !std::filesystem::is_regular_file(*local, ec)) return std::nullopt;
    const std::filesystem::path absolute = std::filesystem::absolute(*local, ec);
    if (ec) return std::nullopt;
    return std::string(wxFileSystem::FileNameToURL(wxFileName(wxString::FromUTF8(absolute.string()))).utf8_str());
}

}  // namespace

std::optional<std::string> page_url_for(const std::string& address) {
    // Control characters have no place in an address; a line break could smuggle a second one.
    if (address.empty() || std::any_of(address.begin(), address.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return std::nullopt;
    const std::string scheme = scheme_of(address);
    if (scheme == "http" || scheme == "https") {
        // Something after "//" must name the server.
        const std::string rest = address.substr(scheme.size() + 1);
        if (rest.size() <= 2 || rest.compare(0, 2, "//") != 0) return std::nullopt;
        return address;
    }
    if (scheme == "file") {
        // Turning the URL back into a path puts it through the same existence test as a plain
        // path.
        const wxFileName name = wxFileSystem::URLToFileName(wxString::FromUTF8(address));
        return file_url_for(std::string(name.GetFullPath().utf8_str()));
    }
    if (!scheme.empty()) return std::nullopt;
    return file_url_for(address);
}

CBrowserPane::CBrowserPane(wxWindow* parent, int browserId) : wxPanel(parent, wxID_ANY) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // After this, either m_browser is set or m_notice and m_openOutside are, never both. Navigate
    // relies on that when it uses the notice and button without testing them.
    if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
        m_browser = wxWebView::New(this, browserId, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize,
                                   wxWebViewBackendDefault, wxBORDER_NONE);
    if (m_browser) {
        sizer->Add(m_browser, 1, wxEXPAND);
    } else {
        m_notice = new wxStaticText(this, wxID_ANY,
                                    wxString::FromUTF8("本机不能在程序窗口里显示网页 (没有可用的网页浏览组件)."));
        m_openOutside = new wxButton(this, kIdOpenOutside, wxString::FromUTF8("在桌面浏览器中打开"));
        // Nothing has been asked for yet; Navigate enables the button with the first accepted
        // page.
        m_openOutside->Enable(false);
        m_openOutside->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOpenOutside(); });
        sizer->AddStretchSpacer();
        sizer->Add(m_notice, 0, wxALIGN_CENTER | wxALL, 8);
        sizer->Add(m_openOutside, 0, wxALIGN_CENTER | wxALL, 8);
        sizer->AddStretchSpacer();
    }
    SetSizer(sizer);
}

bool CBrowserPane::Navigate(const std::string& address) {
    const std::optional<std::string> url = page_url_for(address);
    if (!url) {
        message_box_ok("不能打开网页: " + address + "\n只能打开 http、https 网址和本机上存在的文件.");
        return false;
    }
    // Stored only after the address was accepted, so a refused one leaves the outside button on
    // the previous page.
    m_url = *url;
    if (m_browser) {
        m_browser->LoadURL(wxString::FromUTF8(m_url));
    } else {
        m_notice->SetLabel(wxString::FromUTF8("本机不能在程序窗口里显示网页 (没有可用的网页浏览组件):\n" + m_url));
        m_openOutside->Enable(true);
        // The label has grown by the address line, so the sizer must place the notice and button
        // again.
        Layout();
    }
    return true;
}

void CBrowserPane::OnOpenOutside() {
    if (m_url.empty()) return;
    if (!wxLaunchDefaultBrowser(wxString::FromUTF8(m_url))) message_box_ok("不能打开桌面浏览器: " + m_url);
}

CUserGuideDialog::CUserGuideDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("浏览器"), wxDefaultPosition, wxSize(800, 600),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    m_pane = new CBrowserPane(this, kIdBrowser);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pane, 1, wxEXPAND | wxALL, 4);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    sizer->Add(ok, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizer(sizer);
    // Modeless: OK and closing only hide the window, which the document keeps.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); });
    keep_on_close(this, [this] { Hide(); });
}

CUserGuideDialog::~CUserGuideDialog() {
    // Also covers destruction along with the parent window, after which the global would dangle.
    // The comparison keeps an old window from clearing the pointer to a newer one.
    if (g_user_guide_dialog == this) g_user_guide_dialog = nullptr;
}

CObjectWebPageDialog::CObjectWebPageDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("浏览器"), wxDefaultPosition, wxSize(640, 520),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    m_pane = new CBrowserPane(this, kIdBrowser);
    m_close = new wxButton(this, wxID_OK, wxString::FromUTF8("关闭"));
    m_close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    Bind(wxEVT_SIZE, &CObjectWebPageDialog::OnSize, this);
    keep_on_close(this, [this] { OnOK(); });
    // The window has no sizer, so the first layout is run by hand. Pane and button already exist
    // here, as OnSize uses both without a null test.
    wxSizeEvent first(GetSize());
    OnSize(first);
}

CObjectWebPageDialog::~CObjectWebPageDialog() {
    if (g_object_web_page_dialog == this) g_object_web_page_dialog = nullptr;
}

void CObjectWebPageDialog::OnOK() {
    // Without the waiting page the old page stays: closing is no occasion for a message.
    if (m_pane->Browser() && page_url_for(g_app_path + kWaitPage)) m_pane->Navigate(g_app_path + kWaitPage);
    Hide();
}

void CObjectWebPageDialog::OnSize(wxSizeEvent& event) {
    // The browser and the button keep their distances to the window's outer edges.
    const wxSize outer = GetSize();
    // At 640 by 520 the pane gets 617 by 439, and the button sits at 562, 447. The lower bound of
    // 1 keeps a very small window from giving the pane a zero or negative size.
    m_pane->SetSize(5, 5, std::max(outer.x - 23, 1), std::max(outer.y - 81, 1));
    m_close->SetSize(outer.x - 78, outer.y - 73, 55, 20);
    event.Skip();
}

void open_user_guide(wxWindow* parent) {
    if (!g_user_guide_dialog) g_user_guide_dialog = new CUserGuideDialog(parent);
    // A missing guide is reported by Navigate, and a window just made then stays hidden, ready for
    // the next try.
    if (!g_user_guide_dialog->Navigate(g_app_path + kUserGuidePage)) return;
    g_user_guide_dialog->CentreOnParent();
    g_user_guide_dialog->Show();
    g_user_guide_dialog->Raise();
}

void open_object_web_page(wxWindow* parent, const std::string& link) {
    // Blanks typed into the link go, but not those of a file or folder that exists by its name:
    // a page in a folder whose name holds a blank still opens.
    std::error_code ec;
    const std::string folder = folder_of(link);
    const bool keepFile = std::filesystem::is_regular_file(link, ec);
    const bool keepFolder = !keepFile && !folder.empty() && std::filesystem::is_directory(folder, ec);
    // If "/my docs" exists but "/my docs/pa ge.htm" does not, only the file name is stripped and
    // the result is "/my docs/page.htm". With neither found, blanks go from the whole link.
    std::string page = keepFile ? link : keepFolder ? file_name_of(link) : link;
    if (!keepFile) page.erase(std::remove(page.begin(), page.end(), ' '), page.end());
    // A link of nothing but blanks ends here, before a window is made.
    if (page.empty()) return;
    if (keepFolder) page = join_path(folder, page);
    if (!g_object_web_page_dialog) g_object_web_page_dialog = new CObjectWebPageDialog(parent);
    if (!g_object_web_page_dialog->Navigate(page)) return;
    g_object_web_page_dialog->CentreOnScreen();
    g_object_web_page_dialog->Show();
    g_object_web_page_dialog->Raise();
    const wxRect outer = g_object_web_page_dialog->GetScreenRect();
    // WarpPointer takes client coordinates, so the screen point is converted first. A bottom right
    // corner at 1000, 800 puts the mouse at 700, 600 on the screen.
    const wxPoint target = g_object_web_page_dialog->ScreenToClient(outer.GetBottomRight() - wxPoint(300, 200));
    g_object_web_page_dialog->WarpPointer(target.x, target.y);
}

// The module's entry points, found by name when it is loaded (app/optional_windows).
extern "C" {
// C linkage keeps the name unmangled for the lookup, so the compiler cannot check the caller's
// signature against this one; the two must be changed together.
void zelvik_open_user_guide(wxWindow* parent) { open_user_guide(parent); }
void zelvik_close_user_guide() {
    if (g_user_guide_dialog) g_user_guide_dialog->Destroy();
    // Destroy may delete a top-level window later, from the idle loop, so the pointer is cleared
    // at once and a new open request makes a fresh window.
    g_user_guide_dialog = nullptr;
}
// The link is dereferenced without a test, so the caller must pass a valid string.
void zelvik_open_object_web_page(wxWindow* parent, const std::string* link) { open_object_web_page(parent, *link); }
}

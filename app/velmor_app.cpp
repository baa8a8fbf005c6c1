#include "app/velmor_app.h"

#include "app/doc_template.h"
#include "app/main_frame.h"
#include "app/player_frame.h"
#include "widgets/menu_commands.h"
#include "app/velmor_doc.h"
#include "app/work_folder.h"
#include "dialogs/max_import_dialog.h"
#include "dialogs/options_dialog.h"
#include "fileio/import_m2s.h"
#include "views/velmor_3d_view.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/clock.h"

#include <wx/filehistory.h>
#include <wx/snglinst.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>


namespace {
const char* kRecentSection = "Recent File List";
// How long the About window stays up at most.
constexpr uint32_t kAboutShownMs = 100001;
}

bool acquire_single_instance(std::unique_ptr<wxSingleInstanceChecker>& checker) {
    // The lock sits beside the user's profile, so one copy runs per user (and per profile).
    const std::string folder = folder_of(app_profile_path());
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    auto candidate = std::make_unique<wxSingleInstanceChecker>();
    if (candidate->Create("zelvik-" + wxGetUserId() + ".lock", wxString::FromUTF8(folder)) &&
        candidate->IsAnotherRunning()) {
        message_box_ok("程序已在运行!");
        checker.reset();
        return false;
    }
    checker = std::move(candidate);
    return true;
}

CVelmorApp::CVelmorApp() {
    SetAppName("Zelvik");
    Bind(wxEVT_MENU, static_cast<void (CVelmorApp::*)(wxCommandEvent&)>(&CVelmorApp::OnExit), this, wx_id(kCmdExit));
    Bind(wxEVT_QUERY_END_SESSION, &CVelmorApp::OnEndSession, this);
    Bind(wxEVT_END_SESSION, &CVelmorApp::OnEndSession, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAbout(); }, wx_id(kCmdAbout));
    m_aboutTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CloseAboutWindowWhenDue(time_get_time()); }, m_aboutTimer.GetId());
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnTipsOfTheDay(); }, wx_id(kCmdTipsOfTheDay));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOptions(); }, wx_id(kCmdOptions));
}

CVelmorApp::~CVelmorApp() = default;

namespace {

// The program speaks Chinese whatever the system's locale: the toolkit's own catalogue for its
// stock buttons and dialogs, and GTK's for the texts of its own choosers. Only the messages
// category changes, so numbers keep their locale-independent form.
void use_toolkit_chinese_texts() {
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxLANGUAGE_CHINESE_SIMPLIFIED);
    translations->AddStdCatalog();
    wxTranslations::Set(translations);
    // gettext follows LANGUAGE, except under the plain "C" messages locale.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    setenv("LANGUAGE", "zh_CN", 1);
}

}  // namespace

bool CVelmorApp::OnInit() {
    use_toolkit_chinese_texts();
    set_ui_services(&m_services);
    set_texture_set_question(ask_import_texture_sets);

    if (!acquire_single_instance(m_instance)) return false;

    // Installed and started from the desktop's menu: the user's own work directory.
    enter_installed_work_folder();
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec) {
        g_current_folder = cwd.string();
        g_app_path = g_current_folder;
    }

    LoadStdProfileSettings();

    // `zelvik --player`: the presentation player in a window of its own instead of the editor.
    for (int i = 1; i < argc; ++i)
        if (argv[i] == "--player") {
            SetTopWindow(new CPlayerFrame);
            SetMainWindowTitle();
            return true;
        }

    m_docTemplate = std::make_unique<CSingleDocTemplate>(
        kDocTemplateId, kDocumentStrings, [] { return std::make_unique<CVelmorDoc>(); },
        [](std::unique_ptr<CVelmorDoc> document, CSingleDocTemplate& docTemplate) {
            return new CMainFrame(std::move(document), &docTemplate);
        },
        [](wxWindow* parent) { return CVelmor3DView::CreateObject(parent); });
    OnFileNew();

    SetMainWindowTitle();
    return true;
}

void CVelmorApp::OnFileNew() {
    if (CMainFrame* frame = m_docTemplate ? m_docTemplate->OpenDocumentFile() : nullptr) SetTopWindow(frame);
}

void CVelmorApp::OnEndSession(wxCloseEvent& event) {
    if (g_main_frame) g_main_frame->OnEndSession();
    event.Skip();
}

int CVelmorApp::OnExit() {
    m_aboutTimer.Stop();
    // The tip dialog stores where the next tip starts when it goes.
    if (m_tipDialog) m_tipDialog->Destroy();
    if (m_aboutWindow) m_aboutWindow->Destroy();
    SaveStdProfileSettings();
    m_docTemplate.reset();
    destroy_shared_windows();
    set_ui_services(nullptr);
    m_instance.reset();
    return wxApp::OnExit();
}

void CVelmorApp::LoadStdProfileSettings() {
    m_recentFiles = std::make_unique<wxFileHistory>(kRecentFileCount);
    // Oldest first, so the first entry ends on top.
    for (int i = kRecentFileCount; i >= 1; --i) {
        const std::string file = read_app_profile_string(kRecentSection, "File" + std::to_string(i), "");
        if (!file.empty()) m_recentFiles->AddFileToHistory(wxString::FromUTF8(file));
    }
}

void CVelmorApp::SaveStdProfileSettings() {
    if (!m_recentFiles) return;
    for (size_t i = 0; i < m_recentFiles->GetCount(); ++i)
        write_app_profile_string(kRecentSection, "File" + std::to_string(i + 1),
                                 std::string(m_recentFiles->GetHistoryFile(i).utf8_str()));
}

wxString CVelmorApp::MainWindowTitle() {
    const std::string title =
        read_profile_string(settings_file_path(), "OPTION", "TITLE", "Ombra虚拟现实仿真系统", 100);
    return wxString::FromUTF8(title + "(单机版V2021-1104): " + g_scene_name);
}

void CVelmorApp::SetMainWindowTitle() {
    if (wxWindow* top = GetTopWindow()) top->SetLabel(MainWindowTitle());
}

void CVelmorApp::OnExit(wxCommandEvent&) {
    // Quits through the main window's close, which saves its state and lets the scene be saved.
    if (g_main_frame) g_main_frame->Close();
}

int CVelmorApp::OnRun() {
    OnAbout();
    return wxApp::OnRun();
}

void CVelmorApp::OnAbout() {
    wxWindow* top = GetTopWindow();
    auto* frame = dynamic_cast<wxTopLevelWindow*>(top);
    if (!top || (frame && frame->IsIconized()) || argc > 1) return;
    if (!m_aboutWindow) m_aboutWindow = new CAboutDialog(top);
    m_aboutTick = time_get_time();
    m_aboutWindow->Show();
    m_aboutWindow->Raise();
    m_aboutWindow->Update();
    // The main window may still come up over it (its first showing, the desktop's focus).
    CallAfter([this] {
        if (m_aboutWindow) m_aboutWindow->Raise();
    });
    m_aboutTimer.StartOnce(kAboutShownMs);
}

bool CVelmorApp::CloseAboutWindowWhenDue(uint32_t now) {
    if (!m_aboutWindow) return false;
    if (const uint32_t shown = now - m_aboutTick; shown < kAboutShownMs) {
        // Woken early (or asked directly): wait for the rest, not for idle time.
        m_aboutTimer.StartOnce(static_cast<int>(kAboutShownMs - shown));
        return true;
    }
    m_aboutTimer.Stop();
    m_aboutWindow->Destroy();
    m_aboutWindow = nullptr;
    if (wxWindow* top = GetTopWindow()) top->Refresh();
    return false;
}

int CVelmorApp::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (m_aboutWindow && !m_tipAsked &&
        (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN ||
         type == wxEVT_KEY_DOWN)) {
        // The modal tip must not run inside the press's own handling.
        m_tipAsked = true;
        CallAfter([this] { ShowTipAtStartup(); });
    }
    return wxApp::FilterEvent(event);
}

// The tip dialog belongs to the main window: a hidden window of its own would keep the program
// running after the main window closed.
void CVelmorApp::ShowTipAtStartup() {
    if (m_tipDialog) return;
    m_tipDialog = new CTipOfTheDayDialog(GetTopWindow());
    if (m_tipDialog->ShowAtStartup()) m_tipDialog->ShowModal();
}

void CVelmorApp::OnTipsOfTheDay() {
    if (!m_tipDialog) m_tipDialog = new CTipOfTheDayDialog(GetTopWindow());
    m_tipDialog->ShowModal();
}

void CVelmorApp::OnOptions() {
    COptionDialog dialog(GetTopWindow());
    dialog.ShowModal();
}

#include "app/velmor_app.h"

#include "app/doc_template.h"
#include "app/main_frame.h"
#include "app/menu_commands.h"
#include "app/velmor_doc.h"
#include "dialogs/max_import_dialog.h"
#include "fileio/import_m2s.h"
#include "views/velmor_3d_view.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <wx/filehistory.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <filesystem>
#include <system_error>


namespace {
const char* kRecentSection = "Recent File List";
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
}

CVelmorApp::~CVelmorApp() = default;

bool CVelmorApp::OnInit() {
    set_ui_services(&m_services);
    set_texture_set_question(ask_import_texture_sets);

    if (!acquire_single_instance(m_instance)) return false;

    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec) {
        g_current_folder = cwd.string();
        g_app_path = g_current_folder;
    }

    LoadStdProfileSettings();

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

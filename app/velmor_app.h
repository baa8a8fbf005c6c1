// The application object: single instance, work directory, recent files, the main frame, and
// the main window's title built from the settings and the scene name.
#pragma once

#include "app/wx_ui_services.h"
#include "scene/view_settings.h"

#include <wx/app.h>

#include <memory>
#include <string>

class wxFileHistory;
class wxSingleInstanceChecker;
class CSingleDocTemplate;


// Takes the program's single-instance lock (in the user's profile folder). When another copy
// holds it, says "程序已在运行!" and gives false; the lock then stays empty.
bool acquire_single_instance(std::unique_ptr<wxSingleInstanceChecker>& checker);

class CVelmorApp : public wxApp {
public:
    CVelmorApp();
    ~CVelmorApp() override;

    bool OnInit() override;  // the start-up (InitInstance)
    int OnExit() override;

    void SetMainWindowTitle();
    // The title the settings and the scene name give.
    static wxString MainWindowTitle();

    // File > Exit: closes the main window, which ends the program.
    void OnExit(wxCommandEvent& event);
    // File New: the document, the main frame and the views through the document template.
    void OnFileNew();
    CSingleDocTemplate* DocTemplate() const { return m_docTemplate.get(); }

    // The document template's resource id and document strings.
    static constexpr int kDocTemplateId = 128;
    static constexpr const char* kDocumentStrings = "Zelvik\n\nZelvik\n\n\nZelvik.Document\nZelvik Document";

    wxFileHistory* RecentFiles() const { return m_recentFiles.get(); }
    WxUiServices& Services() { return m_services; }

    static constexpr int kRecentFileCount = 4;

private:
    void LoadStdProfileSettings();
    void SaveStdProfileSettings();
    // The session ends: the main window saves its state while its views exist.
    void OnEndSession(wxCloseEvent& event);

    WxUiServices m_services;
    std::unique_ptr<wxSingleInstanceChecker> m_instance;
    std::unique_ptr<wxFileHistory> m_recentFiles;
    std::unique_ptr<CSingleDocTemplate> m_docTemplate;
};

wxDECLARE_APP(CVelmorApp);

// The application object: single instance, work directory, recent files, the main frame, and
// the main window's title built from the settings and the scene name.
#pragma once

#include "app/about_window.h"
#include "app/tip_dialog.h"
#include "app/wx_ui_services.h"
#include "scene/view_settings.h"

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdint>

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

    // The main loop starts with the About window up (the window tests start the program without
    // the main loop, so it never covers the views they read back).
    int OnRun() override;
    // Help > About: the About window, created once, shown from now (not while the main window is
    // minimised or when the program was given arguments).
    void OnAbout();
    // The timer's check: closes the About window once it has been up 100001 ms at `now` (a tick
    // of time_get_time()). True while it stays up.
    bool CloseAboutWindowWhenDue(uint32_t now);
    // Whether the check is waiting for its time (the program sleeps meanwhile).
    bool AboutTimerRunning() const { return m_aboutTimer.IsRunning(); }
    CAboutDialog* AboutWindow() const { return m_aboutWindow.get(); }
    uint32_t AboutTick() const { return m_aboutTick; }
    // The Tip of the Day once per run, on the first input while the About window shows, when
    // its start-up option is on.
    void ShowTipAtStartup();
    // Help > Tips of the Day: the tip dialog, every time.
    void OnTipsOfTheDay();
    CTipOfTheDayDialog* TipDialog() const { return m_tipDialog.get(); }
    // Settings > Options.
    void OnOptions();
    // Key and mouse presses while the About window shows bring the tip at start-up.
    int FilterEvent(wxEvent& event) override;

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
    wxWeakRef<CAboutDialog> m_aboutWindow;
    uint32_t m_aboutTick = 0;
    wxTimer m_aboutTimer;
    wxWeakRef<CTipOfTheDayDialog> m_tipDialog;
    bool m_tipAsked = false;
};

wxDECLARE_APP(CVelmorApp);

// The wait window: a message line, a progress bar and a lower text line while long work runs.
// Made without a window; Create (hidden) or CreateAndShow make it. The first 3D view makes the
// program's one wait window, g_wait_window.
#pragma once

#include <wx/dialog.h>

class wxGauge;
class wxStaticText;

class CProgressDialog : public wxDialog {
public:
    enum { IDC_PROGRESS_TEXT = 2403, IDC_PROGRESS_BAR = 2404, IDC_PROGRESS_TIME = 2406 };

    explicit CProgressDialog(wxWindow* parentView = nullptr);
    ~CProgressDialog() override;

    // Makes the window without a parent, hidden; a second call does nothing.
    bool Create();
    // Makes the window when needed, centres it on the screen and shows it.
    void CreateAndShow();

    // The message line; before the window exists only the member changes.
    void SetText(const wxString& text);
    void SetLowerText(const wxString& text);
    void SetProgress(int percent);
    // Dispatches every pending event so that the windows repaint during long work.
    void PumpMessages();

    wxString m_text;

    wxStaticText* MessageText() const { return m_message; }
    wxStaticText* TimeText() const { return m_time; }
    wxGauge* ProgressBar() const { return m_bar; }

private:
    void OnInitDialog();

    wxWindow* m_parentView;
    wxStaticText* m_message = nullptr;
    wxGauge* m_bar = nullptr;
    wxStaticText* m_time = nullptr;
};

extern CProgressDialog* g_wait_window;

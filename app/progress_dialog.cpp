#include "app/progress_dialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <algorithm>

CProgressDialog* g_wait_window = nullptr;

CProgressDialog::CProgressDialog(wxWindow* parentView) : m_parentView(parentView) {}

CProgressDialog::~CProgressDialog() {
    if (g_wait_window == this) g_wait_window = nullptr;
}

bool CProgressDialog::Create() {
    if (GetHandle()) return true;
    // No caption bar; callers still set a title, which the window list shows.
    if (!wxDialog::Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxBORDER_RAISED | wxDIALOG_NO_PARENT))
        return false;
    SetClientSize(wxDLG_UNIT(this, wxSize(276, 102)));
    m_message = new wxStaticText(this, IDC_PROGRESS_TEXT, "please wait ...", wxDLG_UNIT(this, wxPoint(14, 14)),
                                 wxDLG_UNIT(this, wxSize(248, 24)), wxST_NO_AUTORESIZE);
    m_bar = new wxGauge(this, IDC_PROGRESS_BAR, 100, wxDLG_UNIT(this, wxPoint(14, 44)),
                        wxDLG_UNIT(this, wxSize(248, 12)));
    m_time = new wxStaticText(this, IDC_PROGRESS_TIME, "time", wxDLG_UNIT(this, wxPoint(14, 64)),
                              wxDLG_UNIT(this, wxSize(180, 10)), wxST_NO_AUTORESIZE);
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel", wxDLG_UNIT(this, wxPoint(212, 80)),
                                wxDLG_UNIT(this, wxSize(50, 14)));
    cancel->Hide();
    OnInitDialog();
    return true;
}

void CProgressDialog::OnInitDialog() {
    m_time->SetLabel(" ");
    m_message->SetLabel(" ");
    m_bar->SetRange(100);
    m_bar->SetValue(0);
}

void CProgressDialog::CreateAndShow() {
    if (!Create()) return;
    CentreOnScreen();
    Show();
}

void CProgressDialog::SetText(const wxString& text) {
    m_text = text;
    if (m_message) m_message->SetLabel(text);
}

void CProgressDialog::SetLowerText(const wxString& text) {
    if (m_time) m_time->SetLabel(text);
}

void CProgressDialog::SetProgress(int percent) {
    if (m_bar) m_bar->SetValue(std::clamp(percent, 0, 100));
}

void CProgressDialog::PumpMessages() {
    if (IsShown()) Update();
    // Only when no other yield runs: the pump is called from inside handlers.
    if (wxTheApp) wxTheApp->Yield(true);
}

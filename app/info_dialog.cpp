#include "app/info_dialog.h"

#include <wx/button.h>
#include <wx/listbox.h>

CInfoDialog* g_info_window = nullptr;

CInfoDialog::CInfoDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("信息"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    SetSize(wxDLG_UNIT(this, wxSize(322, 218)));
    m_list = new wxListBox(this, IDC_INFO_LIST, wxDLG_UNIT(this, wxPoint(3, 3)), wxDLG_UNIT(this, wxSize(315, 199)),
                           0, nullptr, wxLB_SINGLE | wxLB_NEEDED_SB);
    // wxID_OK: the dialog's own OK handling hides a modeless window.
    m_close = new wxButton(this, wxID_OK, wxString::FromUTF8("关闭"));
    Bind(wxEVT_SIZE, &CInfoDialog::OnSize, this);
    Bind(wxEVT_SHOW, &CInfoDialog::OnShow, this);
    wxSizeEvent first(GetSize());
    OnSize(first);
}

CInfoDialog::~CInfoDialog() {
    // Deleted with its parent window, too: the shared pointer must not outlive it.
    if (g_info_window == this) g_info_window = nullptr;
}

void CInfoDialog::AddLine(const wxString& text) {
    m_list->Append(text);
    if (IsIconized()) Iconize(false);
    Show();
}

void CInfoDialog::Clear() {
    const unsigned count = m_list->GetCount();
    for (unsigned i = 0; i < count; ++i) m_list->Delete(0);
}

void CInfoDialog::OnSize(wxSizeEvent& event) {
    event.Skip();
    // Placed from the window's outer size, so the list keeps its margins and the button
    // stays near the lower right corner at any size.
    const wxSize outer = GetSize();
    m_list->SetSize(5, 5, outer.x - 20, outer.y - 82);
    m_close->SetSize(outer.x - 80, outer.y - 74, 55, 26);
    m_list->Refresh();
    m_close->Refresh();
}

void CInfoDialog::OnShow(wxShowEvent& event) {
    event.Skip();
    Refresh();
}

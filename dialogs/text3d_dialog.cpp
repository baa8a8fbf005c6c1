/*
 * Asks for one text and copies it into m_text on every keystroke. Because of that, m_text has
 * changed even after Cancel, and the caller must go by the return code.
 */
#include "dialogs/text3d_dialog.h"

#include "widgets/dialog_helpers.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CText3DDialog::CText3DDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("三维字符")) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("字符")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_edit = new wxTextCtrl(this, IDC_TEXT, wxEmptyString, wxDefaultPosition, wxSize(240, -1));
    // Each change is read at once, as the caller may look at the text while the dialog is up.
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_text = m_edit->GetValue(); });
    row->Add(m_edit, 1);
    column->Add(row, 0, wxEXPAND | wxALL, 8);
    column->Add(make_ok_cancel_buttons(this), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);
}

// Runs when the dialog is initialised for showing, so a text put in m_text beforehand appears in
// the edit.
bool CText3DDialog::TransferDataToWindow() {
    m_edit->ChangeValue(m_text);
    return true;
}

bool CText3DDialog::TransferDataFromWindow() {
    m_text = m_edit->GetValue();
    return true;
}

/*
 * Carries one string between m_text and an edit box: in when the dialog is initialised, out on OK,
 * so Cancel leaves m_text as it was.
 */
#include "dialogs/text_field_dialog.h"

#include "widgets/dialog_helpers.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

CTextFieldDialog::CTextFieldDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxEmptyString) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_edit = new wxTextCtrl(this, IDC_FIELD, wxEmptyString, wxDefaultPosition, wxSize(240, -1));
    column->Add(m_edit, 0, wxEXPAND | wxALL, 8);
    column->Add(make_ok_cancel_buttons(this), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);
}

bool CTextFieldDialog::TransferDataToWindow() {
    m_edit->ChangeValue(m_text);
    return true;
}

// Returning true lets OK close the dialog.
bool CTextFieldDialog::TransferDataFromWindow() {
    m_text = m_edit->GetValue();
    return true;
}

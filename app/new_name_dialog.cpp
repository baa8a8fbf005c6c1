#include "app/new_name_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CNewNameDialog::CNewNameDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("新名称")) {
    m_promptText = new wxStaticText(this, IDC_NAME_PROMPT, wxString::FromUTF8("请给新面片或新面片群赋予新名称"));
    m_edit = new wxTextCtrl(this, IDC_NAME_EDIT, wxEmptyString, wxDefaultPosition, wxDLG_UNIT(this, wxSize(160, -1)));
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    ok->SetDefault();

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_promptText, 0, wxALL, 10);
    column->Add(m_edit, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    column->Add(ok, 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, &CNewNameDialog::OnOK, this, wxID_OK);
}

int CNewNameDialog::ShowModal() {
    OnInitDialog();
    return wxDialog::ShowModal();
}

void CNewNameDialog::OnInitDialog() {
    TransferDataToWindow();
    SetTitle(m_caption);
    Layout();
    GetSizer()->Fit(this);
    CentreOnParent();
}

bool CNewNameDialog::TransferDataToWindow() {
    m_promptText->SetLabel(m_prompt);
    m_edit->ChangeValue(m_name);
    return true;
}

bool CNewNameDialog::TransferDataFromWindow() {
    m_name = m_edit->GetValue();
    m_prompt = m_promptText->GetLabel();
    return true;
}

void CNewNameDialog::OnOK(wxCommandEvent&) {
    TransferDataFromWindow();
    EndModal(wxID_OK);
}

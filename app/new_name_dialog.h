// The question for one new name (a garment, a panel, an object): a prompt, an edit box, OK.
// The caller fills the members, runs it modally and reads m_name back after wxID_OK.
#pragma once

#include <wx/dialog.h>

class wxStaticText;
class wxTextCtrl;

class CNewNameDialog : public wxDialog {
public:
    enum { IDC_NAME_PROMPT = 1252, IDC_NAME_EDIT = 1253 };

    explicit CNewNameDialog(wxWindow* parent = nullptr);

    wxString m_caption;
    wxString m_name;
    wxString m_prompt;

    int ShowModal() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxTextCtrl* NameEdit() const { return m_edit; }
    wxStaticText* PromptText() const { return m_promptText; }

private:
    void OnInitDialog();
    void OnOK(wxCommandEvent& event);

    wxStaticText* m_promptText = nullptr;
    wxTextCtrl* m_edit = nullptr;
};

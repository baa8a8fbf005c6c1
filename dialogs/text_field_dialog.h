// One line of text with OK and Cancel. Nothing in the program opens it.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class CTextFieldDialog : public wxDialog {
public:
    enum { IDC_FIELD = 1055 };

    explicit CTextFieldDialog(wxWindow* parent = nullptr);

    wxString m_text;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    wxTextCtrl* FieldEdit() const { return m_edit; }

private:
    wxTextCtrl* m_edit = nullptr;
};

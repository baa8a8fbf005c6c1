// The text of Create 3D Texts: one edit, OK and Cancel. The caller reads m_text after wxID_OK.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class CText3DDialog : public wxDialog {
public:
    enum { IDC_TEXT = 1220 };

    explicit CText3DDialog(wxWindow* parent = nullptr);

    wxString m_text;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    wxTextCtrl* TextEdit() const { return m_edit; }

private:
    wxTextCtrl* m_edit = nullptr;
};

// The name of the first selected jump area: modeless, created once by its caller and shown again
// for each Property command; OK writes the name into the area and hides the window.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class CJumpAreaDialog : public wxDialog {
public:
    enum { IDC_NAME = 1336 };

    // Creates the modeless window (not shown).
    explicit CJumpAreaDialog(wxWindow* parent);

    wxString m_name = " ";

    bool Show(bool show = true) override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    wxTextCtrl* NameEdit() const { return m_edit; }

private:
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* m_edit = nullptr;
};

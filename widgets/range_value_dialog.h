// A key time between two limits. The caller fills the limits and the value, runs it modally and
// reads m_value after wxID_OK; a value outside the limits keeps the dialog open with the previous
// value back in the field.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class CRangeValueDialog : public wxDialog {
public:
    enum { IDC_VALUE = 137 };

    explicit CRangeValueDialog(wxWindow* parent = nullptr);

    float m_lower = 0.0f;
    float m_upper = 0.0f;
    float m_value = 0.0f;

    int ShowModal() override;
    bool TransferDataToWindow() override;
    // False (the field left as typed) when the text is not a number.
    bool TransferDataFromWindow() override;
    wxTextCtrl* ValueEdit() const { return m_edit; }

private:
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* m_edit = nullptr;
};

// The modeless editor of one of the two lengthening factors of the particle vector drawing
// (mode 0 the first, initially 0.0001; mode 1 the second, initially 1.0). Each change stores the
// typed value into the chosen factor and redraws the active view. Nothing in the program opens it.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class CSetValueDialog : public wxDialog {
public:
    enum { IDC_VALUE = 1178 };

    // Creates the modeless window (not shown).
    explicit CSetValueDialog(wxWindow* parent = nullptr, int mode = 0);

    // The two factors the dialog edits.
    static double s_vectorScales[2];

    int m_mode = 0;
    double m_value = 0.0;

    void SetValue(double value);
    double GetValue() const { return m_value; }
    wxTextCtrl* ValueEdit() const { return m_edit; }

private:
    void OnChange();

    wxTextCtrl* m_edit = nullptr;
};

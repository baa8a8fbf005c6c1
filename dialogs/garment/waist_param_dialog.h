// "椭圆腰带参数": the modeless window that edits the waist ring of the current character (the
// ellipse the attachment lines are pulled onto): its three angles (shown in degrees, stored in
// radians), its centre and its two half-axes. Every change is written into the character at once.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class CWaistParamDialog : public wxDialog {
public:
    enum {
        IDD = 147,
        IDC_APPLY = 1251,
        IDC_ANGLE_X = 10511,
        IDC_ANGLE_Y = 10512,
        IDC_ANGLE_Z = 1053,
        IDC_CENTRE_X = 10418,
        IDC_CENTRE_Y = 10419,
        IDC_CENTRE_Z = 10510,
        IDC_X_LENGTH = 10416,
        IDC_Z_LENGTH = 10427,
        IDC_ANGLE_X_SPIN = 1115,
        IDC_ANGLE_Y_SPIN = 11019,
        IDC_ANGLE_Z_SPIN = 11110,
        IDC_CENTRE_X_SPIN = 11025,
        IDC_CENTRE_Y_SPIN = 1113,
        IDC_CENTRE_Z_SPIN = 1114,
        IDC_X_LENGTH_SPIN = 11111,
        IDC_Z_LENGTH_SPIN = 1112,
    };
    // The eight values in their order: angles about x, y, z (degrees), centre x, y, z, X and Z
    // half-axis lengths.
    enum { kAngleX, kAngleY, kAngleZ, kCentreX, kCentreY, kCentreZ, kXLength, kZLength, kValueCount };

    // Made hidden with the values of g_current_character.
    explicit CWaistParamDialog(wxWindow* parent);

    // value k changed by its spin (step +1 up arrow, -1 down arrow) and written at once.
    void OnSpin(int value, int step);
    // A length field typed: the fields are read and that length written.
    void OnLengthChanged(int value);
    // All eight written.
    void OnApply();

    wxTextCtrl* Edit(int value) const { return m_edit[value]; }

    float m_values[kValueCount] = {};

private:
    bool PullFields();
    void PushFields();
    // Value k into the current character (angles into radians); redraws the active view.
    void Store(int value);

    wxTextCtrl* m_edit[kValueCount] = {};
    bool m_pushing = false;
};

// "二维旋转": the modeless tool window that turns the selected panels (or lines) of the working
// garment by a typed angle in degrees, each about the centre of its bounding box.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class CRotate2DDialog : public wxDialog {
public:
    enum {
        IDD = 7288,
        IDC_APPLY = 3,
        IDC_ANGLE = 1201,
        IDC_ANGLE_SPIN = 1202,
    };

    // Made hidden; the opener shows it. Null parent: a window of its own.
    explicit CRotate2DDialog(wxWindow* parent);

    void OnApply();
    // step +1 for the up arrow, -1 for the down arrow.
    void OnSpin(int step);

    wxTextCtrl* AngleEdit() const { return m_edit; }

    float m_angle = 0.0f;  // degrees

private:
    wxTextCtrl* m_edit = nullptr;
};

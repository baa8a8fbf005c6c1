// "三维旋转": the modeless tool window that turns the 3D selection by three typed angles (degrees)
// about the world or the screen axes, X first, then Y, then Z. Its boxes switch the axes that the
// view's mouse turns the selection about, or, while the view is in free-rotate mode, the view.
#pragma once

#include <wx/dialog.h>

#include "records/geometry.h"

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;
class CVelmor3DView;

class CRotate3DDialog : public wxDialog {
public:
    enum {
        IDD = 7285,
        IDC_APPLY = 3,
        IDC_X_AXIS = 1354,
        IDC_Y_AXIS = 1355,
        IDC_Z_AXIS = 1356,
        IDC_WORLD_AXES = 1361,
        IDC_SCREEN_AXES = 1362,
        IDC_ANGLE_X = 1189,
        IDC_ANGLE_Y = 1190,
        IDC_ANGLE_Z = 1191,
        IDC_SPIN_X = 1115,
        IDC_SPIN_Y = 11019,
        IDC_SPIN_Z = 11110,
    };

    // Creates the window (not shown) acting on `view`.
    CRotate3DDialog(CVelmor3DView* view, wxWindow* parent);

    // Handlers of the controls, reachable by the window tests as well.
    void OnApply();
    void OnAxisBox(int axis);  // 0 X, 1 Y, 2 Z
    void OnWorldAxes();
    void OnScreenAxes();
    void OnSpin(int axis, int step);  // +1 the up arrow, -1 the down arrow

    // The combined turn the angles give under the current flags and axes (identity for zeros).
    Quaternion CombinedRotation() const;

    wxCheckBox* AxisBox(int axis) const { return m_axisBox[axis]; }
    wxTextCtrl* AngleEdit(int axis) const { return m_angleEdit[axis]; }
    wxRadioButton* WorldRadio() const { return m_worldRadio; }
    wxRadioButton* ScreenRadio() const { return m_screenRadio; }

    double m_angle[3] = {0.0, 0.0, 0.0};
    CVelmor3DView* m_view;

private:
    // The flag a box writes: the view-rotate ones in free-rotate mode, else the selection's.
    int32_t* AxisFlag(int axis) const;
    bool PullFields();
    void PushFields();

    wxCheckBox* m_axisBox[3] = {};
    wxTextCtrl* m_angleEdit[3] = {};
    wxRadioButton* m_worldRadio = nullptr;
    wxRadioButton* m_screenRadio = nullptr;
};

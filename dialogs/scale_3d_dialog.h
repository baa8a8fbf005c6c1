// "三维缩放": the modeless tool window that scales the selected objects and walls by one typed
// factor about the object selection's reference point. Its X/Y/Z boxes switch the axes that the
// view's mouse scaling uses; Apply itself always scales uniformly.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;
class CVelmor3DView;

class CScale3DDialog : public wxDialog {
public:
    enum {
        IDD = 7286,
        IDC_APPLY = 3,
        IDC_X_AXIS = 1354,
        IDC_Y_AXIS = 1355,
        IDC_Z_AXIS = 1356,
        IDC_FACTOR = 1192,
        IDC_SPIN_FACTOR = 1193,
    };
    // Factors whose magnitude is not above this are raised to it before use.
    static constexpr double kSmallestFactor = 1e-6;

    // Creates the window (not shown) acting on `view`.
    CScale3DDialog(CVelmor3DView* view, wxWindow* parent);

    void OnApply();
    void OnAxisBox(int axis);  // 0 X, 1 Y, 2 Z
    void OnSpin(int step);     // +1 the up arrow, -1 the down arrow

    wxCheckBox* AxisBox(int axis) const { return m_axisBox[axis]; }
    wxTextCtrl* FactorEdit() const { return m_factorEdit; }

    double m_factor = 1.0;
    int m_enabled[3];
    CVelmor3DView* m_view;

private:
    wxCheckBox* m_axisBox[3] = {};
    wxTextCtrl* m_factorEdit = nullptr;
};

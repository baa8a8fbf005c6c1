// "二维缩放": the modeless tool window that scales the selected panels (or lines) of the working
// garment by a typed factor about the centre of each one's bounding box. A factor not above zero
// is refused: it becomes 1.0. Its X and Y boxes switch the axes that mouse scaling in the UV
// editors and the animation edit window uses (g_scale_x_on, g_scale_y_on).
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;

class CScale2DDialog : public wxDialog {
public:
    enum {
        IDD = 7289,
        IDC_APPLY = 3,
        IDC_X_AXIS = 1354,
        IDC_Y_AXIS = 1355,
        IDC_LEFT_RIGHT = 1366,
        IDC_UP_DOWN = 1367,
        IDC_LEFT_RIGHT_SPIN = 1368,
        IDC_UP_DOWN_SPIN = 1369,
    };

    // Made hidden; the opener shows it. Null parent: a window of its own.
    explicit CScale2DDialog(wxWindow* parent);

    // Scales by the left-right factor (panels take one factor).
    void OnApply();
    void OnXBox();
    void OnYBox();
    // axis 0 left-right, 1 up-down; step +1 for the up arrow, -1 for the down arrow.
    void OnSpin(int axis, int step);

    wxCheckBox* XBox() const { return m_xBox; }
    wxCheckBox* YBox() const { return m_yBox; }
    wxTextCtrl* FactorEdit(int axis) const { return m_edit[axis]; }

    float m_leftRight = 0.0f;
    float m_upDown = 0.0f;

private:
    bool PullFields();
    void PushFields();

    wxCheckBox* m_yBox = nullptr;
    wxCheckBox* m_xBox = nullptr;
    wxTextCtrl* m_edit[2] = {};
};

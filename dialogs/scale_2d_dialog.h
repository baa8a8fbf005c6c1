// "二维缩放": the modeless tool window that scales the selected panels (or lines) of the working
// garment by a typed factor about the centre of each one's bounding box. A factor not above zero
// is refused: it becomes 1.0. Its X and Y boxes switch the axes that mouse scaling in the UV
// editors and the animation edit window uses (g_scale_x_on, g_scale_y_on).
#pragma once

#include "dialogs/axis_pair_2d_dialog.h"

class CScale2DDialog : public CAxisPair2DDialog {
public:
    enum {
        IDD = 7289,
        IDC_LEFT_RIGHT = 1366,
        IDC_UP_DOWN = 1367,
        IDC_LEFT_RIGHT_SPIN = 1368,
        IDC_UP_DOWN_SPIN = 1369,
    };

    // Made hidden; the opener shows it. Null parent: a window of its own.
    explicit CScale2DDialog(wxWindow* parent);

    // Scales by the left-right factor (panels take one factor).
    void OnApply() override;
    // axis 0 left-right, 1 up-down; step +1 for the up arrow, -1 for the down arrow.
    void OnSpin(int axis, int step) override;

    wxTextCtrl* FactorEdit(int axis) const { return m_edit[axis]; }
};

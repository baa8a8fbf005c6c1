// "二维移动": the modeless tool window that moves the selected panels (or lines, or points) of
// the working garment by two typed offsets. Its X and Y boxes switch the axes that mouse moves
// in the 2D view, the UV editors and the animation edit window use (g_move_x_on, g_move_y_on).
#pragma once

#include "dialogs/axis_pair_2d_dialog.h"

class CMove2DDialog : public CAxisPair2DDialog {
public:
    enum {
        IDD = 7290,
        IDC_LEFT_RIGHT = 1186,
        IDC_UP_DOWN = 1187,
        IDC_LEFT_RIGHT_SPIN = 11025,
        IDC_UP_DOWN_SPIN = 1113,
    };

    // Made hidden; the opener shows it. Null parent: a window of its own.
    explicit CMove2DDialog(wxWindow* parent);

    // Handlers, reachable by the window tests as well.
    void OnApply() override;
    // axis 0 left-right, 1 up-down; step +1 for the up arrow, -1 for the down arrow.
    void OnSpin(int axis, int step) override;

    wxTextCtrl* OffsetEdit(int axis) const { return m_edit[axis]; }
};

/*
 * Supplies the ids, labels and axis flags of a two-offset window and its two actions. Both pull
 * the typed fields first and stop if that fails, so stale offsets are neither stepped nor applied.
 */
#include "dialogs/move_2d_dialog.h"

#include "dialogs/grid_size_2d_dialog.h"
#include "garment/panel_operations.h"
#include "views/velmor_3d_view.h"

CMove2DDialog::CMove2DDialog(wxWindow* parent)
    : CAxisPair2DDialog(parent, {"二维移动", "移动", IDC_LEFT_RIGHT, IDC_UP_DOWN, IDC_LEFT_RIGHT_SPIN, IDC_UP_DOWN_SPIN,
                                 &g_move_x_on, &g_move_y_on}) {}

void CMove2DDialog::OnSpin(int axis, int step) {
    if (!PullFields()) return;
    (axis == 0 ? m_leftRight : m_upDown) += static_cast<float>(step);
    PushFields();
}

void CMove2DDialog::OnApply() {
    if (!PullFields()) return;
    move_garment_panels(m_leftRight, m_upDown);
    redraw_2d_view();
}

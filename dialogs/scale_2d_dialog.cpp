/*
 * Sets up the shared axis-pair window for scaling, steps its factors by halves and applies the
 * left-right one to the panels.
 */
#include "dialogs/scale_2d_dialog.h"

#include "dialogs/grid_size_2d_dialog.h"
#include "garment/panel_operations.h"
#include "views/velmor_3d_view.h"

CScale2DDialog::CScale2DDialog(wxWindow* parent)
    : CAxisPair2DDialog(parent, {"二维缩放", "比例", IDC_LEFT_RIGHT, IDC_UP_DOWN, IDC_LEFT_RIGHT_SPIN, IDC_UP_DOWN_SPIN,
                                 &g_scale_x_on, &g_scale_y_on}) {}

void CScale2DDialog::OnSpin(int axis, int step) {
    if (!PullFields()) return;
    float& factor = axis == 0 ? m_leftRight : m_upDown;
    factor += 0.5f * static_cast<float>(step);
    // A factor stepped to zero or below restarts at 1.0: 1.0 goes down to 0.5, and the next step
    // down gives 1.0 again.
    if (factor <= 0.0f) factor = 1.0f;
    PushFields();
}

void CScale2DDialog::OnApply() {
    if (!PullFields()) return;
    if (m_leftRight > 0.0f) {
        scale_garment_panels(m_leftRight);
        redraw_2d_view();
    } else {
        m_leftRight = 1.0f;
        PushFields();
    }
}

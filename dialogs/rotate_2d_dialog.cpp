/*
 * Keeps one angle in step with its edit field, and on Apply turns the selected panels by it and
 * redraws the 2D view.
 */
#include "dialogs/rotate_2d_dialog.h"

#include "widgets/float_fields.h"
#include "dialogs/grid_size_2d_dialog.h"
#include "garment/panel_operations.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

CRotate2DDialog::CRotate2DDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxString::FromUTF8("二维旋转")) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("旋转角度"));
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    m_edit = add_float_row(group->GetStaticBox(), grid, "", IDC_ANGLE, IDC_ANGLE_SPIN, [this](int s) { OnSpin(s); });
    group->Add(grid, 0, wxALL, 6);
    column->Add(group, 0, wxALL | wxEXPAND, 8);
    column->Add(add_apply_row(this, IDC_APPLY, wxID_CANCEL, "取消", [this] { OnApply(); }), 0,
                wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
    show_float_field(m_edit, m_angle);
}

void CRotate2DDialog::OnSpin(int step) {
    // The field is read first so that typed text counts: with 30 typed, the up arrow gives 31.
    // Unreadable text leaves everything unchanged.
    if (!read_float_fields(&m_edit, &m_angle, 1)) return;
    m_angle += static_cast<float>(step);
    show_float_field(m_edit, m_angle);
}

void CRotate2DDialog::OnApply() {
    if (!read_float_fields(&m_edit, &m_angle, 1)) return;
    // The panels take radians; the factor is pi/180, so 90 degrees become about 1.5708.
    rotate_garment_panels(m_angle * 0.017453292f);
    redraw_2d_view();
}

#include "dialogs/scale_2d_dialog.h"

#include "dialogs/float_fields.h"
#include "dialogs/grid_size_2d_dialog.h"
#include "garment/panel_operations.h"
#include "views/velmor_3d_view.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

CScale2DDialog::CScale2DDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxString::FromUTF8("二维缩放")) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("比例"));
    wxWindow* box = group->GetStaticBox();
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    m_xBox = new wxCheckBox(box, IDC_X_AXIS, wxString::FromUTF8("X方向"));
    m_yBox = new wxCheckBox(box, IDC_Y_AXIS, wxString::FromUTF8("Y方向"));
    boxes->Add(m_xBox, 0, wxRIGHT, 12);
    boxes->Add(m_yBox);
    group->Add(boxes, 0, wxALL, 6);
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    m_edit[0] = add_float_row(box, grid, "左右", IDC_LEFT_RIGHT, IDC_LEFT_RIGHT_SPIN, [this](int s) { OnSpin(0, s); });
    m_edit[1] = add_float_row(box, grid, "上下", IDC_UP_DOWN, IDC_UP_DOWN_SPIN, [this](int s) { OnSpin(1, s); });
    group->Add(grid, 0, wxALL, 6);
    column->Add(group, 0, wxALL | wxEXPAND, 8);
    column->Add(add_apply_row(this, IDC_APPLY, wxID_CANCEL, "取消", [this] { OnApply(); }), 0,
                wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
    m_xBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnXBox(); });
    m_yBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnYBox(); });

    m_xBox->SetValue(g_scale_x_on != 0);
    m_yBox->SetValue(g_scale_y_on != 0);
    PushFields();
}

bool CScale2DDialog::PullFields() {
    float values[2] = {m_leftRight, m_upDown};
    if (!read_float_fields(m_edit, values, 2)) return false;
    m_leftRight = values[0];
    m_upDown = values[1];
    return true;
}

void CScale2DDialog::PushFields() {
    show_float_field(m_edit[0], m_leftRight);
    show_float_field(m_edit[1], m_upDown);
}

void CScale2DDialog::OnXBox() { g_scale_x_on = m_xBox->GetValue() ? 1 : 0; }
void CScale2DDialog::OnYBox() { g_scale_y_on = m_yBox->GetValue() ? 1 : 0; }

void CScale2DDialog::OnSpin(int axis, int step) {
    if (!PullFields()) return;
    float& factor = axis == 0 ? m_leftRight : m_upDown;
    factor += 0.5f * static_cast<float>(step);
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

/*
 * Connects the controls of a two-axis tool window to its numbers and to two axis flags owned
 * elsewhere. The check boxes write straight through to the flags, while the numbers move only when
 * a derived class calls PullFields or PushFields from its OnApply or OnSpin.
 */
#include "dialogs/axis_pair_2d_dialog.h"

#include "widgets/float_fields.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

CAxisPair2DDialog::CAxisPair2DDialog(wxWindow* parent, const Layout& layout)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(layout.title)),
      m_xFlag(layout.xFlag),
      m_yFlag(layout.yFlag) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(layout.group));
    wxWindow* box = group->GetStaticBox();
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    m_xBox = new wxCheckBox(box, IDC_X_AXIS, wxString::FromUTF8("X方向"));
    m_yBox = new wxCheckBox(box, IDC_Y_AXIS, wxString::FromUTF8("Y方向"));
    boxes->Add(m_xBox, 0, wxRIGHT, 12);
    boxes->Add(m_yBox);
    group->Add(boxes, 0, wxALL, 6);
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    m_edit[0] = add_float_row(box, grid, "左右", layout.leftRightId, layout.leftRightSpinId, [this](int s) { OnSpin(0, s); });
    m_edit[1] = add_float_row(box, grid, "上下", layout.upDownId, layout.upDownSpinId, [this](int s) { OnSpin(1, s); });
    group->Add(grid, 0, wxALL, 6);
    column->Add(group, 0, wxALL | wxEXPAND, 8);
    column->Add(add_apply_row(this, IDC_APPLY, wxID_CANCEL, "取消", [this] { OnApply(); }), 0,
                wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
    m_xBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnXBox(); });
    m_yBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnYBox(); });

    // The flags are read just this once; a later change made elsewhere does not reach the boxes.
    m_xBox->SetValue(*m_xFlag != 0);
    m_yBox->SetValue(*m_yFlag != 0);
    PushFields();
}

bool CAxisPair2DDialog::PullFields() {
    // Reading into copies keeps the pair together: if either field is refused, neither member
    // changes.
    float values[2] = {m_leftRight, m_upDown};
    if (!read_float_fields(m_edit, values, 2)) return false;
    m_leftRight = values[0];
    m_upDown = values[1];
    return true;
}

void CAxisPair2DDialog::PushFields() {
    show_float_field(m_edit[0], m_leftRight);
    show_float_field(m_edit[1], m_upDown);
}

void CAxisPair2DDialog::OnXBox() { *m_xFlag = m_xBox->GetValue() ? 1 : 0; }
void CAxisPair2DDialog::OnYBox() { *m_yFlag = m_yBox->GetValue() ? 1 : 0; }

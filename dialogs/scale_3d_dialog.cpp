/*
 * Scales the selected objects and walls by one factor typed into a field. The factor is read from
 * the field when an arrow or Apply is used, and a value not above zero is replaced by 1.0. The
 * axis boxes work separately: they write the global scale flags at once and play no part in Apply.
 */
#include "dialogs/scale_3d_dialog.h"

#include "widgets/number_field_rows.h"
#include "dialogs/axis_rows.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/wall.h"
#include "views/velmor_3d_view.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

// Indexed by axis in the order X, Y, Z, the same order as the boxes and m_enabled.
int32_t* const kScaleFlags[3] = {&g_scale_x_on, &g_scale_y_on, &g_scale_z_on};

}  // namespace

CScale3DDialog::CScale3DDialog(CVelmor3DView* view, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("三维缩放")), m_view(view) {
    // m_enabled has no initialiser, so it must be filled before the boxes below read it. The flags
    // are read only here; later changes made elsewhere do not reach the boxes.
    for (int k = 0; k < 3; ++k) m_enabled[k] = *kScaleFlags[k];
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* factorRow = new wxBoxSizer(wxHORIZONTAL);
    factorRow->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("比例")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                   6);
    m_factorEdit = new wxTextCtrl(this, IDC_FACTOR, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    factorRow->Add(m_factorEdit);
    auto* spin = new wxSpinButton(this, IDC_SPIN_FACTOR, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    bind_spin(spin, [this](int step) { OnSpin(step); });
    factorRow->Add(spin);
    column->Add(factorRow, 0, wxALL, 8);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("自由度"));
    const char* const labels[3] = {"沿X方向", "沿Y方向", "沿Z方向"};
    for (int k = 0; k < 3; ++k) {
        m_axisBox[k] = new wxCheckBox(group->GetStaticBox(), IDC_X_AXIS + k, wxString::FromUTF8(labels[k]));
        m_axisBox[k]->SetValue(m_enabled[k] != 0);
        m_axisBox[k]->Bind(wxEVT_CHECKBOX, [this, k](wxCommandEvent&) { OnAxisBox(k); });
        group->Add(m_axisBox[k], 0, wxALL, 3);
    }
    column->Add(group, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    column->Add(add_apply_close_buttons(this, IDC_APPLY, "取消", [this] { OnApply(); }), 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
    show_double_field(m_factorEdit, m_factor);
}

void CScale3DDialog::OnAxisBox(int axis) {
    m_enabled[axis] = m_axisBox[axis]->GetValue() ? 1 : 0;
    *kScaleFlags[axis] = m_enabled[axis];
}

void CScale3DDialog::OnSpin(int step) {
    // Reading into a local copy keeps m_factor unchanged when the text is not a number.
    double factor = m_factor;
    if (!read_double_field(m_factorEdit, factor)) return;
    factor += 0.5 * step;
    // From 0.5 one step down gives 0, which is replaced by 1.0; from 1.0 one step up gives 1.5.
    m_factor = factor > 0 ? factor : 1.0;
    show_double_field(m_factorEdit, m_factor);
}

void CScale3DDialog::OnApply() {
    if (!read_double_field(m_factorEdit, m_factor)) return;
    // A factor of zero or less scales nothing: the field shows 1.0 and the user has to press Apply
    // again.
    if (m_factor <= 0) {
        m_factor = 1.0;
        show_double_field(m_factorEdit, m_factor);
        return;
    }
    // Set before the selection is checked, so the view enters this mode even when nothing is
    // selected.
    if (m_view) m_view->m_scaleSelectedMode = 1;
    const Point5 translation{};
    if (!g_cloth_selection && !g_object_selection && g_walls.selectedWalls.empty()) {
        show_double_field(m_factorEdit, m_factor);
        return;
    }
    // The factor is above zero here, so this only raises tiny ones: 1e-9 is applied as 1e-6, while
    // m_factor and the field keep the typed value.
    const double factor = std::fabs(m_factor) <= kSmallestFactor ? kSmallestFactor : m_factor;
    const Point5 axis{};
    // The reference point is read through this pointer, so the test must come first; walls can be
    // selected with no object selection.
    if (g_object_selection)
        transform_selected_objects(kTransformScale, translation, g_object_selection->reference_point, axis, 0.0,
                                   factor);
    g_walls.transformSelected(kTransformScale, translation, axis, 0.0, factor);
    if (m_view) m_view->Refresh(false);
    show_double_field(m_factorEdit, m_factor);
}

/*
 * Shows the waist ellipse of g_current_character as eight numbers and writes edits back. m_values
 * sits in between and holds floats in the units on screen: the constructor fills it from the
 * character, and later each handler pulls the fields into it before Store converts a value and
 * writes it out. Typed lengths are written at once, while typed angles and centre coordinates wait
 * for Apply or their own spin. Without a current character nothing is stored.
 */
#include "dialogs/garment/waist_param_dialog.h"

#include "widgets/ui_host.h"
#include "widgets/float_fields.h"
#include "scene/character.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

constexpr double kDegreesPerRadian = 57.29577791868204;
constexpr double kRadiansPerDegree = 0.017453292;

struct Row {
    const char* label;
    int edit, spin;
};
// Row k, value k of the enum and entry k in waist_field must stay in one order, or a row would
// edit another field of the character.
const Row kRows[CWaistParamDialog::kValueCount] = {
    {"绕X轴", CWaistParamDialog::IDC_ANGLE_X, CWaistParamDialog::IDC_ANGLE_X_SPIN},
    {"绕Y轴", CWaistParamDialog::IDC_ANGLE_Y, CWaistParamDialog::IDC_ANGLE_Y_SPIN},
    {"绕Z轴", CWaistParamDialog::IDC_ANGLE_Z, CWaistParamDialog::IDC_ANGLE_Z_SPIN},
    {"X :", CWaistParamDialog::IDC_CENTRE_X, CWaistParamDialog::IDC_CENTRE_X_SPIN},
    {"Y :", CWaistParamDialog::IDC_CENTRE_Y, CWaistParamDialog::IDC_CENTRE_Y_SPIN},
    {"Z :", CWaistParamDialog::IDC_CENTRE_Z, CWaistParamDialog::IDC_CENTRE_Z_SPIN},
    {"椭圆X轴长", CWaistParamDialog::IDC_X_LENGTH, CWaistParamDialog::IDC_X_LENGTH_SPIN},
    {"椭圆Z轴长", CWaistParamDialog::IDC_Z_LENGTH, CWaistParamDialog::IDC_Z_LENGTH_SPIN},
};

// The character field value k writes.
double* waist_field(Character& c, int k) {
    double* const fields[CWaistParamDialog::kValueCount] = {
        &c.waist_angle_x, &c.waist_angle_y, &c.waist_angle_z, &c.centre.x,
        &c.centre.y,      &c.centre.z,      &c.waist_axis_x,  &c.waist_axis_z};
    return fields[k];
}

// Relies on the three angles standing first in the enum.
bool is_angle(int k) { return k <= CWaistParamDialog::kAngleZ; }

}  // namespace

CWaistParamDialog::CWaistParamDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("椭圆腰带参数")) {
    if (Character* c = g_current_character)
        for (int k = 0; k < kValueCount; ++k)
            m_values[k] = static_cast<float>(*waist_field(*c, k) * (is_angle(k) ? kDegreesPerRadian : 1.0));

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    for (int k = 0; k < kValueCount; ++k)
        m_edit[k] = add_float_row(this, grid, kRows[k].label, kRows[k].edit, kRows[k].spin,
                                  [this, k](int step) { OnSpin(k, step); });
    column->Add(grid, 0, wxALL, 8);
    column->Add(add_apply_row(this, IDC_APPLY, wxID_CANCEL, "取消", [this] { OnApply(); }), 0,
                wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
    for (int k : {kXLength, kZLength})
        m_edit[k]->Bind(wxEVT_TEXT, [this, k](wxCommandEvent&) {
            // PushFields raises m_pushing, so text events arriving while it fills the fields are
            // not taken for typing.
            if (!m_pushing) OnLengthChanged(k);
        });
    PushFields();
}

bool CWaistParamDialog::PullFields() { return read_float_fields(m_edit, m_values, kValueCount); }

void CWaistParamDialog::PushFields() {
    m_pushing = true;
    for (int k = 0; k < kValueCount; ++k) refresh_float_field(m_edit[k], m_values[k]);
    m_pushing = false;
}

void CWaistParamDialog::Store(int k) {
    // An angle of 90 is stored as 90 * 0.017453292, about 1.5708; centre and lengths go in
    // unscaled.
    if (Character* c = g_current_character)
        *waist_field(*c, k) = static_cast<double>(m_values[k]) * (is_angle(k) ? kRadiansPerDegree : 1.0);
}

void CWaistParamDialog::OnSpin(int value, int step) {
    // Reading all the fields first keeps what was typed in other rows through the refill below;
    // one unreadable field stops the step.
    if (!PullFields()) return;
    m_values[value] += static_cast<float>(step);
    PushFields();
    Store(value);
    redraw_active_view();
}

void CWaistParamDialog::OnLengthChanged(int value) {
    // A field emptied while typing is not yet a refusal.
    if (m_edit[value]->GetValue().Trim().Trim(false).empty() || !PullFields()) return;
    Store(value);
    redraw_active_view();
}

void CWaistParamDialog::OnApply() {
    if (!PullFields()) return;
    for (int k = 0; k < kValueCount; ++k) Store(k);
    redraw_active_view();
}

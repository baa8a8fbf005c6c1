/*
 * Lets the user choose a flat or a conical starting shape and hands the answer out as an
 * InitialShape. The radio buttons and spins change the members at once, while typed angles wait in
 * their edits until OnOK reads them through TransferDataFromWindow. After a successful read the
 * caller fetches the members with Result. The dialog can run modal or modeless, and OnOK closes it
 * accordingly.
 */
#include "dialogs/garment/initial_shape_dialog.h"

#include "widgets/number_field_rows.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

CInitialShapeDialog::CInitialShapeDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("编辑已选面片的初始形状")) {
    auto* shapeBox = new wxStaticBoxSizer(wxVERTICAL, this, "Shape ");
    // wxRB_GROUP starts a group that the next radio button joins, so choosing one clears the
    // other.
    m_flat = new wxRadioButton(shapeBox->GetStaticBox(), IDC_FLAT, "Flat", wxDefaultPosition, wxDefaultSize,
                               wxRB_GROUP);
    m_cone = new wxRadioButton(shapeBox->GetStaticBox(), IDC_CONE, "Cone");
    shapeBox->Add(m_flat, 0, wxALL, 4);
    shapeBox->Add(m_cone, 0, wxALL, 4);

    auto* coneBox = new wxStaticBoxSizer(wxVERTICAL, this, "Cone Parameters : ");
    // Controls inside a static box are created as children of the box itself, which wxWidgets
    // recommends for correct drawing and stacking.
    wxWindow* box = coneBox->GetStaticBox();
    const wxSize numberSize = wxDLG_UNIT(this, wxSize(40, -1));
    m_roundEdit = new wxTextCtrl(box, IDC_ROUND_ANGLE, wxEmptyString, wxDefaultPosition, numberSize);
    m_uprightEdit = new wxTextCtrl(box, IDC_UPRIGHT_ANGLE, wxEmptyString, wxDefaultPosition, numberSize);
    auto* roundSpin = new wxSpinButton(box, IDC_ROUND_ANGLE_SPIN);
    auto* uprightSpin = new wxSpinButton(box, IDC_UPRIGHT_ANGLE_SPIN);
    auto* grid = new wxFlexGridSizer(3, 4, 4);
    // The labels get ids of their own because EnableConeFields grays them together with their
    // edits and spins.
    add_spin_field_row(grid, new wxStaticText(box, IDC_ROUND_ANGLE_LABEL, wxString::FromUTF8("横截面扇形角度")),
                       m_roundEdit, roundSpin);
    add_spin_field_row(grid, new wxStaticText(box, IDC_UPRIGHT_ANGLE_LABEL, wxString::FromUTF8("轴截面斜角度")),
                       m_uprightEdit, uprightSpin);
    coneBox->Add(grid, 0, wxALL, 4);

    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    boxes->Add(shapeBox, 0, wxEXPAND | wxRIGHT, 8);
    boxes->Add(coneBox, 1, wxEXPAND);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, wxString::FromUTF8("确定")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
    buttons->Realize();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(boxes, 0, wxEXPAND | wxALL, 8);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);

    m_flat->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnFlat(); });
    m_cone->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnCone(); });
    bind_spin(roundSpin, [this](int direction) { OnSpinRoundAngle(direction); });
    bind_spin(uprightSpin, [this](int direction) { OnSpinUprightAngle(direction); });
    // The event is not skipped, so wxDialog's own OK handling does not run as well and OnOK alone
    // decides whether the dialog closes.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);

    // The members start as flat, so the cone fields start disabled; OnCone enables them later.
    TransferDataToWindow();
    EnableConeFields(false);
}

// Switches both angle rows as a whole: edit, spin and label. An id without a window is passed
// over.
void CInitialShapeDialog::EnableConeFields(bool enable) {
    for (int id : {IDC_ROUND_ANGLE, IDC_ROUND_ANGLE_SPIN, IDC_ROUND_ANGLE_LABEL, IDC_UPRIGHT_ANGLE,
                   IDC_UPRIGHT_ANGLE_SPIN, IDC_UPRIGHT_ANGLE_LABEL})
        if (wxWindow* w = Control(id)) w->Enable(enable);
}

bool CInitialShapeDialog::TransferDataToWindow() {
    m_flat->SetValue(m_shape == 0);
    m_cone->SetValue(m_shape == 1);
    show_double_field(m_roundEdit, m_roundAngle);
    show_double_field(m_uprightEdit, m_uprightAngle);
    return true;
}

// The shape is taken at once, but the angles go through locals and reach the members together.
// With 90 typed as round angle and "abc" as upright angle, the second read fails and m_roundAngle
// keeps its old value. The round angle is checked for a flat shape too.
bool CInitialShapeDialog::TransferDataFromWindow() {
    m_shape = m_cone->GetValue() ? 1 : 0;
    const FieldLimits round{kLowestRoundAngle, kHighestRoundAngle};
    double roundAngle = m_roundAngle, uprightAngle = m_uprightAngle;
    if (!read_double_field(m_roundEdit, roundAngle, &round)) return false;
    if (!read_double_field(m_uprightEdit, uprightAngle)) return false;
    m_roundAngle = roundAngle;
    m_uprightAngle = uprightAngle;
    return true;
}

// Built from the members, not from the edits, so a typed angle is included only once OnOK has read
// it.
InitialShape CInitialShapeDialog::Result() const { return InitialShape{m_shape, m_roundAngle, m_uprightAngle}; }

void CInitialShapeDialog::OnFlat() {
    m_shape = 0;
    EnableConeFields(false);
}

void CInitialShapeDialog::OnCone() {
    m_shape = 1;
    EnableConeFields(true);
}

// Counts from the member and not from the typed text, then overwrites the edit. The clamp keeps
// the range: from 719.5 a step up gives 720, and from 30 a step down stays at 30.
void CInitialShapeDialog::OnSpinRoundAngle(int direction) {
    m_roundAngle = std::clamp(m_roundAngle + direction, kLowestRoundAngle, kHighestRoundAngle);
    show_double_field(m_roundEdit, m_roundAngle);
}

// Unlike the round angle this one has no limits, here or when it is read at OK.
void CInitialShapeDialog::OnSpinUprightAngle(int direction) {
    m_uprightAngle += direction;
    show_double_field(m_uprightEdit, m_uprightAngle);
}

// A refused read returns before anything closes, so the user can correct the field.
void CInitialShapeDialog::OnOK() {
    if (!TransferDataFromWindow()) return;
    // EndModal may be called only while a modal loop runs. Shown modeless, the dialog records the
    // same return code and hides instead.
    if (IsModal()) EndModal(wxID_OK);
    else {
        SetReturnCode(wxID_OK);
        Hide();
    }
}

/*
 * Edits the collision settings of the garment simulation, which live in globals, through a row of
 * text field and spin button for each. The constructor copies the globals into members; spins and
 * typed numbers change a member, and Store bounds it and writes it back to its global. Spins and
 * the typed distances and frictions thus take effect before OK, while a typed time interval waits
 * for it. OK reads all the fields again and stores them together.
 */
#include "dialogs/garment/collision_setting_dialog.h"

#include "widgets/number_field_rows.h"
#include "garment/simulation_setup.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {

struct Field {
    int edit, spin;
    double step;
};
// The order matters: the constructor picks its rows by index, and TransferDataFromWindow pairs
// entries 1 to 4 with its values array. A row moved here would put a number into the wrong
// setting.
constexpr Field kFields[] = {
    {CCollisionSettingDialog::IDC_TIME_INTERVAL, CCollisionSettingDialog::IDC_TIME_INTERVAL_SPIN, 1.0},
    {CCollisionSettingDialog::IDC_CLOTH_SELF_DISTANCE, CCollisionSettingDialog::IDC_CLOTH_SELF_DISTANCE_SPIN, 0.05},
    {CCollisionSettingDialog::IDC_CLOTH_SELF_FRICTION, CCollisionSettingDialog::IDC_CLOTH_SELF_FRICTION_SPIN, 0.00001},
    {CCollisionSettingDialog::IDC_OBJECT_DISTANCE, CCollisionSettingDialog::IDC_OBJECT_DISTANCE_SPIN, 0.05},
    {CCollisionSettingDialog::IDC_OBJECT_FRICTION, CCollisionSettingDialog::IDC_OBJECT_FRICTION_SPIN, 0.0001},
};

// Takes the text only if all of it, apart from blanks around it, is one finite number: " +0.5 "
// gives 0.5, while "", "-" and "0.5x" give false. std::from_chars does not accept a leading plus,
// so it is stepped over; it also ignores the locale, so the decimal sign is a point.
bool parse_number(const wxTextCtrl* edit, double& value) {
    std::string s(edit->GetValue().utf8_str());
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

}  // namespace

CCollisionSettingDialog::CCollisionSettingDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("碰撞检测设置")),
      m_timeInterval(g_collision_interval),
      m_clothSelfDistance(g_cloth_self_distance),
      m_clothSelfFriction(g_cloth_self_friction),
      m_objectDistance(g_object_collision_distance),
      m_objectFriction(g_object_collision_friction) {
    const wxSize numberSize = wxDLG_UNIT(this, wxSize(50, -1));
    auto row = [&](wxWindow* parentWindow, wxFlexGridSizer* grid, const char* label, const Field& f) {
        auto* edit = new wxTextCtrl(parentWindow, f.edit, wxEmptyString, wxDefaultPosition, numberSize);
        auto* spin = new wxSpinButton(parentWindow, f.spin);
        add_spin_field_row(grid, new wxStaticText(parentWindow, wxID_ANY, label), edit, spin);
        // Copied so that the handlers can hold the id by value; they run long after this row call
        // has ended.
        const int id = f.edit;
        bind_spin(spin, [this, id](int direction) { OnSpin(id, direction); });
        // The time interval is taken from its field at OK only.
        if (id != IDC_TIME_INTERVAL) edit->Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) { OnEdit(id); });
    };
    auto* intervalGrid = new wxFlexGridSizer(3, 4, 4);
    row(this, intervalGrid, "Time Interval", kFields[0]);
    auto* clothBox = new wxStaticBoxSizer(wxVERTICAL, this, "Cloth Self");
    auto* clothGrid = new wxFlexGridSizer(3, 4, 4);
    row(clothBox->GetStaticBox(), clothGrid, "Detecting Distance", kFields[1]);
    row(clothBox->GetStaticBox(), clothGrid, "Friction Factor", kFields[2]);
    clothBox->Add(clothGrid, 0, wxALL, 4);
    auto* objectBox = new wxStaticBoxSizer(wxVERTICAL, this, "Object");
    auto* objectGrid = new wxFlexGridSizer(3, 4, 4);
    row(objectBox->GetStaticBox(), objectGrid, "Detecting Distance", kFields[3]);
    row(objectBox->GetStaticBox(), objectGrid, "Friction Factor", kFields[4]);
    objectBox->Add(objectGrid, 0, wxALL, 4);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, wxString::FromUTF8("确定")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
    buttons->Realize();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(intervalGrid, 0, wxALL, 8);
    column->Add(clothBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(objectBox, 0, wxEXPAND | wxALL, 8);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);
    // The handler does not skip the event, so wxDialog's own OK handling does not run and OnOK
    // alone decides whether the window closes.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    TransferDataToWindow();
}

// FindWindow searches nested children too, so fields inside the static boxes are found by id. The
// ids must stay unique within the dialog.
wxTextCtrl* CCollisionSettingDialog::Edit(int editId) const {
    return dynamic_cast<wxTextCtrl*>(FindWindow(editId));
}

bool CCollisionSettingDialog::TransferDataToWindow() {
    show_int_field(Edit(IDC_TIME_INTERVAL), m_timeInterval);
    show_double_field(Edit(IDC_CLOTH_SELF_DISTANCE), m_clothSelfDistance);
    show_double_field(Edit(IDC_CLOTH_SELF_FRICTION), m_clothSelfFriction);
    show_double_field(Edit(IDC_OBJECT_DISTANCE), m_objectDistance);
    show_double_field(Edit(IDC_OBJECT_FRICTION), m_objectFriction);
    return true;
}

bool CCollisionSettingDialog::TransferDataFromWindow() {
    int interval = m_timeInterval;
    double values[4] = {m_clothSelfDistance, m_clothSelfFriction, m_objectDistance, m_objectFriction};
    // Reads go into local copies, and the members change only after all five succeed; one bad
    // field leaves every setting as it was. The interval may be any int here, since Store raises
    // zero and negatives to 1.
    if (!read_int_field(Edit(IDC_TIME_INTERVAL), interval, INT32_MIN, INT32_MAX)) return false;
    for (int i = 0; i < 4; ++i)
        if (!read_double_field(Edit(kFields[i + 1].edit), values[i])) return false;
    m_timeInterval = interval;
    m_clothSelfDistance = values[0];
    m_clothSelfFriction = values[1];
    m_objectDistance = values[2];
    m_objectFriction = values[3];
    return true;
}

// Bounds the member first and then copies it to the global, so callers can show or compare the
// corrected value. A distance of exactly 0 is kept; only a negative one becomes kSmallestDistance.
// Spinning 0.02 down by 0.05 gives -0.03 and so ends at kSmallestDistance.
void CCollisionSettingDialog::Store(int editId) {
    switch (editId) {
        case IDC_TIME_INTERVAL:
            if (m_timeInterval <= 0) m_timeInterval = 1;
            g_collision_interval = m_timeInterval;
            break;
        case IDC_CLOTH_SELF_DISTANCE:
            if (m_clothSelfDistance < 0.0) m_clothSelfDistance = kSmallestDistance;
            g_cloth_self_distance = m_clothSelfDistance;
            break;
        case IDC_CLOTH_SELF_FRICTION:
            if (m_clothSelfFriction < 0.0) m_clothSelfFriction = 0.0;
            g_cloth_self_friction = m_clothSelfFriction;
            break;
        case IDC_OBJECT_DISTANCE:
            if (m_objectDistance < 0.0) m_objectDistance = kSmallestDistance;
            g_object_collision_distance = m_objectDistance;
            break;
        case IDC_OBJECT_FRICTION:
            if (m_objectFriction < 0.0) m_objectFriction = 0.0;
            g_object_collision_friction = m_objectFriction;
            break;
    }
}

// Counts from the member, not from the text in the field. Afterwards all the fields are rewritten
// from the members, so a bounded result shows at once.
void CCollisionSettingDialog::OnSpin(int editId, int direction) {
    for (const Field& f : kFields) {
        if (f.edit != editId) continue;
        switch (editId) {
            case IDC_TIME_INTERVAL: m_timeInterval += direction; break;
            case IDC_CLOTH_SELF_DISTANCE: m_clothSelfDistance += f.step * direction; break;
            case IDC_CLOTH_SELF_FRICTION: m_clothSelfFriction += f.step * direction; break;
            case IDC_OBJECT_DISTANCE: m_objectDistance += f.step * direction; break;
            case IDC_OBJECT_FRICTION: m_objectFriction += f.step * direction; break;
        }
        Store(editId);
        TransferDataToWindow();
    }
}

void CCollisionSettingDialog::OnEdit(int editId) {
    wxTextCtrl* edit = Edit(editId);
    double typed = 0.0;
    if (!parse_number(edit, typed)) return;  // still being typed
    // The last branch takes any other id, so this relies on the constructor binding OnEdit to the
    // distance and friction fields only.
    double* member = editId == IDC_CLOTH_SELF_DISTANCE   ? &m_clothSelfDistance
                     : editId == IDC_CLOTH_SELF_FRICTION ? &m_clothSelfFriction
                     : editId == IDC_OBJECT_DISTANCE     ? &m_objectDistance
                                                         : &m_objectFriction;
    *member = typed;
    Store(editId);
    // The field shows the bounded value; a value kept as typed keeps its text.
    if (*member != typed) show_double_field(edit, *member);
}

void CCollisionSettingDialog::OnOK() {
    if (!TransferDataFromWindow()) return;
    // A typed interval of 0 passes the read above and becomes 1 here, which is why the fields are
    // shown once more.
    for (const Field& f : kFields) Store(f.edit);
    TransferDataToWindow();
    // EndModal is valid only while the dialog runs modally; shown otherwise, it records the result
    // and hides.
    if (IsModal()) EndModal(wxID_OK);
    else {
        SetReturnCode(wxID_OK);
        Hide();
    }
}

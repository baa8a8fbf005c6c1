/*
 * Collects a start and a length, bounds them, and inserts that much time into the animation on OK.
 * Typed text and spin steps both pass through the same bounding functions before being shown
 * again. The file also holds what the delete-keyframes dialog shares: the owner pointer, the spin
 * step size and the refresh after an edit.
 */
#include "dialogs/animation/insert_time_dialog.h"

#include "animation/keyframe_editing.h"
#include "widgets/number_field_rows.h"
#include "widgets/time_slider_ui.h"

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Set by the constructor of either dialog, so the latest one built decides which owner is
// refreshed. It does not own the object.
CTimeRulerOwner* g_keyframe_dialog = nullptr;

// The step depends on the value before the move: 0.1 goes up to 0.14, while 0.3 goes up to 0.4.
// Exactly 0.2 still takes the fine step.
double time_spin_step(double value) { return value > 0.2 ? 0.1 : 0.04; }

void show_keys_edited_from(double start) {
    // Without an owner the edit stands and there is just nothing to redraw.
    if (CTimeRulerOwner* owner = g_keyframe_dialog) {
        owner->TimeSlider().setPosition(static_cast<float>(start));
        owner->RefreshAllKeyMarks();
        owner->ShowFields();
    }
}

CInsertTimeDialog::CInsertTimeDialog(CTimeRulerOwner* owner, wxWindow* parent) {
    g_keyframe_dialog = owner;
    Create(parent, IDD, wxString::FromUTF8("插入关键帧"));
    const wxSize edit = wxDLG_UNIT(this, wxSize(50, -1));
    m_startEdit = new wxTextCtrl(this, IDC_START, wxEmptyString, wxDefaultPosition, edit);
    m_startSpin = new wxSpinButton(this, IDC_START_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_lengthEdit = new wxTextCtrl(this, IDC_LENGTH, wxEmptyString, wxDefaultPosition, edit);
    m_lengthSpin = new wxSpinButton(this, IDC_LENGTH_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    wxBoxSizer* buttons = add_ok_close_buttons(this, [this] { OnOK(); });

    auto* grid = new wxFlexGridSizer(3, wxDLG_UNIT(this, wxSize(4, 4)));
    add_spin_field_row(grid, new wxStaticText(this, wxID_ANY, wxString::FromUTF8("开始时间(秒)")), m_startEdit,
                       m_startSpin);
    add_spin_field_row(grid, new wxStaticText(this, wxID_ANY, wxString::FromUTF8("插入时间长度(秒)")), m_lengthEdit,
                       m_lengthSpin);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 10);
    column->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(column);

    // A spin steps what was typed in its field.
    bind_field_spin(m_startSpin, m_startEdit, [this] { OnStartChange(); }, [this](int d) { OnStartSpin(d); });
    bind_field_spin(m_lengthSpin, m_lengthEdit, [this] { OnLengthChange(); }, [this](int d) { OnLengthSpin(d); });
    bind_field_leave(m_startEdit, [this] { OnStartChange(); });
    bind_field_leave(m_lengthEdit, [this] { OnLengthChange(); });
    TransferDataToWindow();
}

bool CInsertTimeDialog::TransferDataToWindow() {
    show_double_field(m_startEdit, m_start);
    show_double_field(m_lengthEdit, m_length);
    return true;
}

bool CInsertTimeDialog::TransferDataFromWindow() {
    // The limits are applied while reading. The start is read first, and if it is refused the
    // length field is not read at all.
    const FieldLimits start{0.0, kStartMax}, length{kLengthMin, kLengthMax};
    return read_double_field(m_startEdit, m_start, &start) && read_double_field(m_lengthEdit, m_length, &length);
}

void CInsertTimeDialog::boundStart() {
    // Clamping comes before rounding, and the negated test turns NaN into 0 as well. A start of
    // 0.02 stepped down by 0.04 ends at 0.
    if (!(m_start > 0.0)) m_start = 0.0;
    m_start = round_to_hundredths(m_start);
}

void CInsertTimeDialog::boundLength() {
    // Unlike the start, a length may not rest at zero: 0.04 stepped down once reaches 0 and is put
    // back to kLengthMin.
    if (!(m_length > 0.0)) m_length = kLengthMin;
    m_length = round_to_hundredths(m_length);
}

void CInsertTimeDialog::OnStartChange() {
    // The result is not needed here: bounding and redrawing follow either way, so the field always
    // returns to a stored value.
    TransferDataFromWindow();
    boundStart();
    TransferDataToWindow();
}

void CInsertTimeDialog::OnStartSpin(int delta) {
    m_start = round_to_hundredths(m_start + delta * time_spin_step(m_start));
    boundStart();
    TransferDataToWindow();
}

void CInsertTimeDialog::OnLengthChange() {
    TransferDataFromWindow();
    boundLength();
    TransferDataToWindow();
}

void CInsertTimeDialog::OnLengthSpin(int delta) {
    m_length = round_to_hundredths(m_length + delta * time_spin_step(m_length));
    boundLength();
    TransferDataToWindow();
}

void CInsertTimeDialog::OnOK() {
    // Fields are read again because OK can follow typing directly, and a refusal keeps the dialog
    // open.
    if (!TransferDataFromWindow()) {
        // Refused: nothing moves; the fields show the bounded values for the next try.
        boundStart();
        boundLength();
        TransferDataToWindow();
        return;
    }
    insert_time(m_start, m_length);
    // Runs after the insertion so that the redrawn marks show the moved keys, with the slider at
    // the start of the inserted time.
    show_keys_edited_from(m_start);
    Hide();
}

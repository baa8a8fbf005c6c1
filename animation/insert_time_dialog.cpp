/*
 * Asks for a start time and a length and opens a gap of that length in the recorded keys. Typed
 * values and spin steps both end in m_start and m_length, which are bounded, rounded to hundredths
 * and shown again, so that edits and members agree. OK reads the edits, shifts the keys, then
 * moves the owner's time slider and refreshes its marks and fields. The buttons and the close box
 * hide the window rather than destroy it, so its values survive.
 */
#include "animation/insert_time_dialog.h"

#include "animation/keyframe_editing.h"
#include "animation/keyframe_fields_dialog.h"
#include "animation/time_slider_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CTimeRulerOwner* g_keyframe_dialog = nullptr;

namespace {

// The spins' step: 0.1 per unit while the value is above 0.2, finer below.
double spin_step(double value) { return value > 0.2 ? 0.1 : 0.04; }

}  // namespace

CInsertTimeDialog::CInsertTimeDialog(CTimeRulerOwner* owner, wxWindow* parent) {
    g_keyframe_dialog = owner;
    Create(parent, IDD, wxString::FromUTF8("插入关键帧"));
    const wxSize edit = wxDLG_UNIT(this, wxSize(50, -1));
    m_startEdit = new wxTextCtrl(this, IDC_START, wxEmptyString, wxDefaultPosition, edit);
    m_startSpin = new wxSpinButton(this, IDC_START_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_lengthEdit = new wxTextCtrl(this, IDC_LENGTH, wxEmptyString, wxDefaultPosition, edit);
    m_lengthSpin = new wxSpinButton(this, IDC_LENGTH_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    auto* close = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("关闭"));
    // Enter can press the default button while an edit still has the focus, so OnOK reads the
    // edits itself.
    ok->SetDefault();

    auto* grid = new wxFlexGridSizer(3, wxDLG_UNIT(this, wxSize(4, 4)));
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("开始时间(秒)")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_startEdit);
    grid->Add(m_startSpin);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("插入时间长度(秒)")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_lengthEdit);
    grid->Add(m_lengthSpin);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(close);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 10);
    column->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(column);

    bind_spin(m_startSpin, [this](int d) { OnStartSpin(d); });
    bind_spin(m_lengthSpin, [this](int d) { OnLengthSpin(d); });
    bind_field_leave(m_startEdit, [this] { OnStartChange(); });
    bind_field_leave(m_lengthEdit, [this] { OnLengthChange(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CANCEL);
    // Handled without Skip(), so the default closing does not run and the window object stays
    // alive.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    TransferDataToWindow();
}

bool CInsertTimeDialog::TransferDataToWindow() {
    show_double_field(m_startEdit, m_start);
    show_double_field(m_lengthEdit, m_length);
    return true;
}

bool CInsertTimeDialog::TransferDataFromWindow() {
    const FieldLimits start{0.0, kStartMax}, length{kLengthMin, kLengthMax};
    // The && stops at a refused start: the length edit is then not read and m_length keeps its
    // value.
    return read_double_field(m_startEdit, m_start, &start) && read_double_field(m_lengthEdit, m_length, &length);
}

void CInsertTimeDialog::boundStart() {
    // The negated test also turns a NaN into 0.
    if (!(m_start > 0.0)) m_start = 0.0;
    m_start = round_to_hundredths(m_start);
}

void CInsertTimeDialog::boundLength() {
    // Zero, negative and NaN lengths become the smallest length, so spinning down from 0.04 ends
    // at kLengthMin, rounded like the rest.
    if (!(m_length > 0.0)) m_length = kLengthMin;
    m_length = round_to_hundredths(m_length);
}

void CInsertTimeDialog::OnStartChange() {
    TransferDataFromWindow();
    boundStart();
    TransferDataToWindow();
}

void CInsertTimeDialog::OnStartSpin(int delta) {
    m_start = round_to_hundredths(m_start + delta * spin_step(m_start));
    boundStart();
    TransferDataToWindow();
}

void CInsertTimeDialog::OnLengthChange() {
    TransferDataFromWindow();
    boundLength();
    TransferDataToWindow();
}

void CInsertTimeDialog::OnLengthSpin(int delta) {
    m_length = round_to_hundredths(m_length + delta * spin_step(m_length));
    boundLength();
    TransferDataToWindow();
}

void CInsertTimeDialog::OnOK() {
    if (!TransferDataFromWindow()) {
        // Refused: nothing moves; the fields show the bounded values for the next try.
        boundStart();
        boundLength();
        TransferDataToWindow();
        return;
    }
    // The keys must move before the marks are refreshed, so that the ruler shows their new times.
    insert_time(m_start, m_length);
    if (CTimeRulerOwner* owner = g_keyframe_dialog) {
        owner->TimeSlider().setPosition(static_cast<float>(m_start));
        owner->RefreshAllKeyMarks();
        owner->ShowFields();
    }
    Hide();
}

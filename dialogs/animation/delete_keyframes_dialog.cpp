/*
 * Runs a modeless form over one time span, whose members hold the values while the fields only
 * mirror them. Each spin or field-leave handler changes the members, makes start and end agree,
 * and writes both back. OK reads the fields once more, checks the span, deletes, then refreshes
 * the keyframe dialog through the helper shared with the insert-time dialog. The delete-time
 * choice lives in a global that the box, Show and OK keep in step with the member.
 */
#include "dialogs/animation/delete_keyframes_dialog.h"

#include "dialogs/animation/insert_time_dialog.h"
#include "animation/keyframe_editing.h"
#include "widgets/number_field_rows.h"
#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "platform/ui_services.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CDeleteKeyframesDialog::CDeleteKeyframesDialog(CTimeRulerOwner* owner, wxWindow* parent) {
    g_delete_time = 0;
    g_keyframe_dialog = owner;
    // The base was default-constructed, so the window exists only from this call on; the controls
    // below need it as their parent. Tab order follows their creation order.
    Create(parent, IDD, wxString::FromUTF8("删除被选物体或角色关键帧"));
    const wxSize edit = wxDLG_UNIT(this, wxSize(50, -1));
    m_startEdit = new wxTextCtrl(this, IDC_START, wxEmptyString, wxDefaultPosition, edit);
    m_startSpin = new wxSpinButton(this, IDC_START_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_endEdit = new wxTextCtrl(this, IDC_END, wxEmptyString, wxDefaultPosition, edit);
    m_endSpin = new wxSpinButton(this, IDC_END_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_deleteTimeBox = new wxCheckBox(this, IDC_DELETE_TIME, wxString::FromUTF8("删除时间"));
    m_deleteSoundsBox = new wxCheckBox(this, IDC_DELETE_SOUNDS, wxString::FromUTF8("删除音效"));
    wxBoxSizer* buttons = add_ok_close_buttons(this, [this] { OnOK(); });

    auto* grid = new wxFlexGridSizer(3, wxDLG_UNIT(this, wxSize(4, 4)));
    add_spin_field_row(grid, new wxStaticText(this, wxID_ANY, wxString::FromUTF8("开始时间")), m_startEdit, m_startSpin);
    add_spin_field_row(grid, new wxStaticText(this, wxID_ANY, wxString::FromUTF8("终止时间")), m_endEdit, m_endSpin);
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    boxes->Add(m_deleteTimeBox, 0, wxRIGHT, 10);
    boxes->Add(m_deleteSoundsBox);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 10);
    column->Add(boxes, 0, wxLEFT | wxRIGHT, 10);
    column->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(column);

    bind_spin(m_startSpin, [this](int d) { OnStartSpin(d); });
    bind_spin(m_endSpin, [this](int d) { OnEndSpin(d); });
    bind_field_leave(m_startEdit, [this] { OnStartLeave(); });
    bind_field_leave(m_endEdit, [this] { OnEndLeave(); });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnDeleteTime(); }, IDC_DELETE_TIME);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_deleteSounds = m_deleteSoundsBox->GetValue(); }, IDC_DELETE_SOUNDS);
    // Must come after the controls are created, since it writes through their pointers.
    TransferDataToWindow();
}

bool CDeleteKeyframesDialog::TransferDataToWindow() {
    show_double_field(m_startEdit, m_start);
    show_double_field(m_endEdit, m_end);
    m_deleteTimeBox->SetValue(m_deleteTime != 0);
    m_deleteSoundsBox->SetValue(m_deleteSounds != 0);
    return true;
}

bool CDeleteKeyframesDialog::TransferDataFromWindow() {
    // Stops at the first field that cannot be read, leaving the box members as they were; a start
    // already read stays in m_start even if the end then fails.
    if (!read_double_field(m_startEdit, m_start) || !read_double_field(m_endEdit, m_end)) return false;
    m_deleteTime = m_deleteTimeBox->GetValue();
    m_deleteSounds = m_deleteSoundsBox->GetValue();
    return true;
}

bool CDeleteKeyframesDialog::Show(bool show) {
    if (show) {
        // Taken before the refresh so that the box shows the shared choice. Hide() arrives here
        // with false and skips this, so hiding leaves fields and members alone.
        m_deleteTime = g_delete_time;
        TransferDataToWindow();
    }
    return wxDialog::Show(show);
}

// The end at least 0.04 and not before the start, which gives way to it.
void CDeleteKeyframesDialog::boundEnd() {
    // The negated test also catches NaN, which a plain "less than or equal" would let through.
    if (!(m_end > kMinEnd)) m_end = kMinEnd;
    m_end = round_to_hundredths(m_end);
    if (m_end < m_start) {
        // The edited end wins: with start 5 and end set to 3, the start becomes 2.96. With the end
        // at its minimum of 0.04 the start lands on 0.
        m_start = round_to_hundredths(m_end - kMinEnd);
        if (m_start < 0.0) {
            m_start = 0.0;
            m_end = kMinEnd;
        }
    }
}

void CDeleteKeyframesDialog::OnStartSpin(int delta) {
    m_start = round_to_hundredths(m_start + delta * time_spin_step(m_start));
    if (!(m_start > 0.0)) m_start = 0.0;
    m_start = round_to_hundredths(m_start);
    // Here the start wins and pushes the end a full second ahead: start and end both 5, one step
    // up, gives 5.1 and 6.1.
    if (m_start > m_end) m_end = m_start + 1.0;
    TransferDataToWindow();
}

void CDeleteKeyframesDialog::OnEndSpin(int delta) {
    m_end = round_to_hundredths(m_end + delta * time_spin_step(m_end));
    boundEnd();
    TransferDataToWindow();
}

void CDeleteKeyframesDialog::OnStartLeave() {
    TransferDataFromWindow();
    // The span is bounded and shown again whatever the read returned, so the field ends up
    // displaying the stored value.
    m_start = round_to_hundredths(m_start);
    if (!(m_start > 0.0)) m_start = 0.0;
    if (m_end < m_start) m_end = m_start + 1.0;
    TransferDataToWindow();
}

void CDeleteKeyframesDialog::OnEndLeave() {
    TransferDataFromWindow();
    boundEnd();
    TransferDataToWindow();
}

void CDeleteKeyframesDialog::OnDeleteTime() {
    m_deleteTime = m_deleteTimeBox->GetValue();
    // Published on the click, not on OK, so the choice holds even if the dialog is then closed
    // without deleting.
    g_delete_time = m_deleteTime;
}

void CDeleteKeyframesDialog::OnOK() {
    if (!TransferDataFromWindow()) return;
    // A span typed but not yet bounded by leaving its field is refused rather than guessed at.
    if (m_start < 0.0) {
        message_box_ok("开始时间不能小于0!");
        m_startEdit->SetFocus();
        return;
    }
    if (m_end < m_start) {
        message_box_ok("终止时间不能小于开始时间!");
        m_endEdit->SetFocus();
        return;
    }
    // Set before the delete call, because range deletes take the close-the-gap choice from this
    // global.
    g_delete_time = m_deleteTime;
    delete_keyframes_in_range(m_start, m_end);
    if (m_deleteSounds) {
        g_sound_keyframes.deleteRange(m_start, m_end);
        g_narration_keyframes.deleteRange(m_start, m_end);
    }
    show_keys_edited_from(m_start);
    Hide();
}

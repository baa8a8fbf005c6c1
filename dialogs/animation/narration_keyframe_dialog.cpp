/*
 * Edits narration keys in the shared g_narration_keyframes track through one set of members that
 * mirrors the fields. Opening the dialog resets those members, refills the voice list and then
 * browses back from just after the current animation time. Insert, Previous, Next and Delete first
 * read the fields into the members and give up if a field is refused; the track is then searched
 * or changed, and browsing or deleting writes the members back to the fields. Spin arrows change a
 * member directly and redisplay, so they rely on typed text having been read already.
 */
#include "dialogs/animation/narration_keyframe_dialog.h"

#include "widgets/number_field_rows.h"
#include "animation/keyframes.h"
#include "animation/narration_keyframes.h"
#include "platform/speech.h"
#include "platform/ui_services.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

CNarrationKeyframeDialog::CNarrationKeyframeDialog(wxWindow* parent)
    : wxDialog(parent, IDD, wxString::FromUTF8("解说词与语音关键帧")) {
    const wxSize edit = wxDLG_UNIT(this, wxSize(40, -1));
    auto* textBox = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("解说词"));
    m_textEdit = new wxTextCtrl(textBox->GetStaticBox(), IDC_TEXT, wxEmptyString, wxDefaultPosition,
                                wxDLG_UNIT(this, wxSize(200, 40)), wxTE_MULTILINE);
    textBox->Add(m_textEdit, 1, wxEXPAND | wxALL, 4);

    m_voiceList = new wxChoice(this, IDC_VOICE, wxDefaultPosition, wxDLG_UNIT(this, wxSize(120, -1)));
    m_volumeEdit = new wxTextCtrl(this, IDC_VOLUME, wxEmptyString, wxDefaultPosition, edit);
    m_volumeSpin = new wxSpinButton(this, IDC_VOLUME_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_rateEdit = new wxTextCtrl(this, IDC_RATE, wxEmptyString, wxDefaultPosition, edit);
    m_rateSpin = new wxSpinButton(this, IDC_RATE_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // IDC_START is 40060, above the 32767 that wxWidgets accepts for a window id, so it goes
    // through wx_control_id while the smaller ids are passed as they are.
    m_startEdit = new wxTextCtrl(this, wx_control_id(IDC_START), wxEmptyString, wxDefaultPosition, edit);
    m_startSpin = new wxSpinButton(this, IDC_START_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);

    auto* grid = new wxFlexGridSizer(3, wxDLG_UNIT(this, wxSize(4, 4)));
    grid->Add(new wxStaticText(this, 1295, wxString::FromUTF8("语音包")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_voiceList);
    // The voice row has no spin button; without this filler for the third column, the volume label
    // would move up into its cell.
    grid->AddSpacer(0);
    add_spin_field_row(grid, new wxStaticText(this, 1294, wxString::FromUTF8("音量")), m_volumeEdit, m_volumeSpin);
    add_spin_field_row(grid, new wxStaticText(this, 1296, wxString::FromUTF8("语速")), m_rateEdit, m_rateSpin);
    add_spin_field_row(grid, new wxStaticText(this, wxID_ANY, wxString::FromUTF8("开始时间(秒)")), m_startEdit,
                       m_startSpin);

    wxBoxSizer* buttons = add_keyframe_buttons(this, {IDC_PREVIOUS, IDC_NEXT, IDC_DELETE_CURRENT,
                                                      [this] { OnInsert(); }, [this] { OnPrevious(); },
                                                      [this] { OnNext(); }, [this] { OnDeleteCurrent(); }});

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(textBox, 0, wxEXPAND | wxALL, 8);
    column->Add(grid, 0, wxALL, 8);
    column->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(column);

    bind_spin(m_startSpin, [this](int d) { OnStartSpin(d); });
    bind_spin(m_volumeSpin, [this](int d) { OnVolumeSpin(d); });
    bind_spin(m_rateSpin, [this](int d) { OnRateSpin(d); });
    // Every change reads the fields back, so a spin steps what was typed; the prompt for a
    // text that is no number waits until the field is left.
    for (wxTextCtrl* e : {m_startEdit, m_volumeEdit, m_rateEdit, m_textEdit}) {
        bind_field_change(e, [this] { OnFieldChange(); });
        bind_field_leave(e, [this] { TransferDataFromWindow(); });
    }
    // The choice's command event propagates up to the dialog, so it is bound here by id.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnVoiceChange(); }, IDC_VOICE);
}

// The reset must come before the base call, which blocks until the dialog closes. Since it runs on
// each call, a reused dialog starts afresh.
int CNarrationKeyframeDialog::ShowModal() {
    OnInitDialog();
    OnShowWindow();
    CentreOnScreen();
    return wxDialog::ShowModal();
}

void CNarrationKeyframeDialog::OnInitDialog() {
    m_text = "解说词在这里";
    m_volume = 100;
    m_rate = 0;
    m_startTime = g_animation_time;
    m_voiceIndex = 0;
    // The list must be filled before the transfer, which selects m_voiceIndex only if it lies
    // within the list's count.
    FillVoiceList();
    TransferDataToWindow();
}

void CNarrationKeyframeDialog::OnShowWindow() {
    m_startTime = std::max(0.1, m_startTime + 0.1);
    // OnPrevious begins by reading the fields back, so the shifted time has to be in its field
    // first. With the animation at 5.0 the search starts from 5.1; without this line the field's
    // 5.0 would overwrite it.
    TransferDataToWindow();
    OnPrevious();
}

// Names are appended in engine order, and that order gives the voice indices. An engine that
// starts but has no voices still returns true, which lets FillVoiceList tell the two cases apart.
bool CNarrationKeyframeDialog::InstalledVoiceNames(std::vector<std::string>& names) {
    if (!speech_engine_start()) return false;
    for (const SpeechVoiceInfo& v : speech_installed_voices()) names.push_back(v.name);
    return true;
}

// After either message the list stays empty and the dialog remains usable: the voice index then
// reads as 0 and an inserted key gets an empty voice name.
void CNarrationKeyframeDialog::FillVoiceList() {
    m_voiceList->Clear();
    std::vector<std::string> names;
    if (!InstalledVoiceNames(names)) {
        ui_services().messageBox("初始化COM组件失败!", MessageButtons::Ok, "提示");
        return;
    }
    if (names.empty()) {
        ui_services().messageBox("该机器没有安装语音包!", MessageButtons::Ok, "提示");
        return;
    }
    for (const std::string& n : names) m_voiceList->Append(wxString::FromUTF8(n));
    m_voiceList->SetSelection(0);
}

// The match is case-sensitive and the first hit wins. An unknown name leaves the selection alone.
void CNarrationKeyframeDialog::SelectVoiceByName(const std::string& name) {
    const int i = m_voiceList->FindString(wxString::FromUTF8(name), true);
    if (i != wxNOT_FOUND) m_voiceList->SetSelection(i);
}

bool CNarrationKeyframeDialog::TransferDataToWindow() {
    // An index outside the list, as with an empty list or a key made with more voices installed,
    // leaves the selection unchanged.
    if (m_voiceIndex >= 0 && m_voiceIndex < static_cast<int>(m_voiceList->GetCount()))
        m_voiceList->SetSelection(m_voiceIndex);
    // ChangeValue sends no text event, unlike SetValue, so filling this field does not run
    // OnFieldChange halfway through the transfer.
    m_textEdit->ChangeValue(wxString::FromUTF8(m_text));
    show_int_field(m_volumeEdit, m_volume);
    show_int_field(m_rateEdit, m_rate);
    show_double_field(m_startEdit, m_startTime);
    return true;
}

bool CNarrationKeyframeDialog::TransferDataFromWindow() {
    const FieldLimits start{0.0, kStartMax};
    m_voiceIndex = std::max(0, m_voiceList->GetSelection());
    m_text = std::string(m_textEdit->GetValue().utf8_str());
    // The && chain stops at the first refused field. If the rate is refused, the voice, text and
    // volume are already stored while the start time keeps its old value.
    return read_int_field(m_volumeEdit, m_volume, 0, 100) && read_int_field(m_rateEdit, m_rate, -10, 10) &&
           read_double_field(m_startEdit, m_startTime, &start);
}

// Spin handlers redisplay all the fields from the members, so text typed in one field must be
// stored here before an arrow of another is used, or it would be overwritten.
void CNarrationKeyframeDialog::OnFieldChange() {
    const FieldLimits start{0.0, kStartMax};
    m_text = std::string(m_textEdit->GetValue().utf8_str());
    peek_int_field(m_volumeEdit, m_volume, 0, 100);
    peek_int_field(m_rateEdit, m_rate, -10, 10);
    peek_double_field(m_startEdit, m_startTime, &start);
}

void CNarrationKeyframeDialog::OnVoiceChange() {
    TransferDataFromWindow();
    m_voiceIndex = std::max(0, m_voiceList->GetSelection());
}

void CNarrationKeyframeDialog::OnInsert() {
    if (!TransferDataFromWindow()) return;  // refused: the prompt was shown, nothing added
    TransferDataToWindow();
    if (m_text.empty()) {
        ui_services().messageBox("解说词内容不能为空!", MessageButtons::Ok, "提示");
        return;
    }
    const int selected = m_voiceList->GetSelection();
    // The name is stored beside the index so that browsing can find the voice again even if its
    // position in the list has changed.
    m_voiceName = selected == wxNOT_FOUND ? std::string() : std::string(m_voiceList->GetString(selected).utf8_str());
    g_narration_keyframes.add(m_startTime, m_voiceIndex, m_rate, m_volume, m_text.c_str(), m_voiceName.c_str());
}

void CNarrationKeyframeDialog::OnPrevious() {
    if (!TransferDataFromWindow()) return;
    int index = 0;
    const bool found =
        g_narration_keyframes.findPrevious(m_startTime, index, m_voiceIndex, m_rate, m_volume, m_text, m_voiceName);
    TransferDataToWindow();
    // The transfer has selected the voice by the key's index; the name then takes precedence. If a
    // key holds index 0 but its voice now stands third, the selection ends on index 2, and the
    // next read of the fields stores 2.
    if (found) SelectVoiceByName(m_voiceName);
}

void CNarrationKeyframeDialog::OnNext() {
    if (!TransferDataFromWindow()) return;
    int index = 0;
    const bool found =
        g_narration_keyframes.findNext(m_startTime, index, m_voiceIndex, m_rate, m_volume, m_text, m_voiceName);
    TransferDataToWindow();
    if (found) SelectVoiceByName(m_voiceName);
}

void CNarrationKeyframeDialog::OnDeleteCurrent() {
    if (!TransferDataFromWindow()) return;
    // The range reaches 0.1 to each side, so a shown time of 5.0 deletes from 4.9 to 5.1 and a key
    // need not match exactly.
    g_narration_keyframes.deleteRange(m_startTime - 0.1, m_startTime + 0.1);
    if (m_voiceList->GetCount() > 0) m_voiceList->SetSelection(0);
    // The other fields return to defaults but the start time stays, so browsing goes on from the
    // same place. The emptied text must be filled in before OnInsert accepts a new key.
    m_text.clear();
    m_voiceIndex = 0;
    m_rate = 0;
    m_volume = 100;
    TransferDataToWindow();
}

void CNarrationKeyframeDialog::OnStartSpin(int delta) {
    // Steps are half a second and stop at zero: one step down from 0.3 gives 0, not -0.2.
    m_startTime = std::max(0.0, m_startTime + 0.5 * delta);
    TransferDataToWindow();
}

void CNarrationKeyframeDialog::OnVolumeSpin(int delta) {
    // The arrows keep to 10..100 although 0..100 can be typed, so a step either way from a typed 5
    // gives 10.
    m_volume = std::clamp(m_volume + delta, 10, 100);
    TransferDataToWindow();
}

void CNarrationKeyframeDialog::OnRateSpin(int delta) {
    // The arrows keep to -5..5 although -10..10 can be typed, so a step either way from a typed 8
    // gives 5.
    m_rate = std::clamp(m_rate + delta, -5, 5);
    TransferDataToWindow();
}

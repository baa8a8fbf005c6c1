/*
 * Edits one sound key at a time. The loop flag, the numbers and the file name live in the members,
 * and the window is a view of them. Most handlers read the fields into the members, work on them
 * or on g_sound_keyframes, and then show the members again. The spin handlers need no reading
 * step, because OnFieldChange has already taken in what was typed.
 */
#include "dialogs/animation/sound_keyframe_dialog.h"

#include "widgets/number_field_rows.h"
#include "animation/sound_keyframes.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// The length test comes first because size() - 4 would wrap round for a shorter name and make
// substr throw. "a.WAV" gives the tail ".WAV", lowered to ".wav", and passes; the test looks at
// the name alone, not at the file.
bool is_sound_file_name(const std::string& path) {
    if (path.size() < 4) return false;
    const std::string tail = lower_ascii(path.substr(path.size() - 4));
    return tail == ".wav" || tail == ".mp3";
}

CSoundKeyframeDialog::CSoundKeyframeDialog(wxWindow* parent)
    : wxDialog(parent, IDD, wxString::FromUTF8("音效关键帧")) {
    const wxSize edit = wxDLG_UNIT(this, wxSize(40, -1));
    auto* fileBox = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("音效文件名"));
    m_fileEdit = new wxTextCtrl(fileBox->GetStaticBox(), wx_control_id(IDC_FILE), wxEmptyString, wxDefaultPosition,
                                wxDLG_UNIT(this, wxSize(180, 24)), wxTE_MULTILINE);
    auto* browse = new wxButton(fileBox->GetStaticBox(), wx_control_id(IDC_BROWSE), wxString::FromUTF8("浏览"));
    fileBox->Add(m_fileEdit, 1, wxEXPAND | wxALL, 4);
    fileBox->Add(browse, 0, wxALIGN_RIGHT | wxALL, 4);

    m_loopBox = new wxCheckBox(this, IDC_LOOP, wxString::FromUTF8("循环播放"));
    m_startEdit = new wxTextCtrl(this, wx_control_id(IDC_START), wxEmptyString, wxDefaultPosition, edit);
    m_startSpin = new wxSpinButton(this, IDC_START_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_lengthLabel = new wxStaticText(this, IDC_LENGTH_LABEL, wxString::FromUTF8("播放时间长度"));
    m_lengthEdit = new wxTextCtrl(this, IDC_LENGTH, wxEmptyString, wxDefaultPosition, edit);
    m_lengthSpin = new wxSpinButton(this, IDC_LENGTH_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_volumeEdit = new wxTextCtrl(this, IDC_VOLUME, wxEmptyString, wxDefaultPosition, edit);
    m_volumeSpin = new wxSpinButton(this, IDC_VOLUME_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);

    auto* grid = new wxFlexGridSizer(3, wxDLG_UNIT(this, wxSize(4, 4)));
    add_spin_field_row(grid, new wxStaticText(this, wxID_ANY, wxString::FromUTF8("开始时间")), m_startEdit, m_startSpin);
    add_spin_field_row(grid, m_lengthLabel, m_lengthEdit, m_lengthSpin);
    add_spin_field_row(grid, new wxStaticText(this, 1294, wxString::FromUTF8("音量")), m_volumeEdit, m_volumeSpin);

    wxBoxSizer* buttons = add_keyframe_buttons(this, {IDC_PREVIOUS, IDC_NEXT, IDC_DELETE_CURRENT,
                                                      [this] { OnInsert(); }, [this] { OnPrevious(); },
                                                      [this] { OnNext(); }, [this] { OnDeleteCurrent(); }});

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(fileBox, 0, wxEXPAND | wxALL, 8);
    column->Add(m_loopBox, 0, wxLEFT | wxRIGHT, 8);
    column->Add(grid, 0, wxALL, 8);
    column->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(column);

    // The spin handlers get a signed step count and scale it themselves, so the size of a step is
    // set in each handler.
    bind_spin(m_startSpin, [this](int d) { OnStartSpin(d); });
    bind_spin(m_lengthSpin, [this](int d) { OnLengthSpin(d); });
    bind_spin(m_volumeSpin, [this](int d) { OnVolumeSpin(d); });
    // Every change reads the fields back, so a spin steps what was typed; the prompt for a
    // text that is no number waits until the field is left.
    for (wxTextCtrl* e : {m_startEdit, m_lengthEdit, m_volumeEdit, m_fileEdit}) {
        bind_field_change(e, [this] { OnFieldChange(); });
        bind_field_leave(e, [this] { TransferDataFromWindow(); });
    }
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnLoop(); }, IDC_LOOP);
    // The id goes through wx_control_id here just as it did when the button was made; with the
    // bare number the two might not match.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, wx_control_id(IDC_BROWSE));
    TransferDataToWindow();
}

int CSoundKeyframeDialog::ShowModal() {
    // This must come before the base call, which returns only once the dialog is closed.
    OnShowWindow();
    CentreOnScreen();
    return wxDialog::ShowModal();
}

void CSoundKeyframeDialog::OnShowWindow() {
    // A start time of 0.0 becomes 0.1 and 3.0 becomes 3.1, so a key at the time last shown lies
    // before the point where the search begins.
    m_startTime = std::max(0.1, m_startTime + 0.1);
    // OnPrevious begins by reading the window, so the raised start time has to be in its field
    // first, or the old one would be read back.
    TransferDataToWindow();
    OnPrevious();
}

bool CSoundKeyframeDialog::TransferDataToWindow() {
    m_loopBox->SetValue(m_loop != 0);
    // ChangeValue sends no text event. With SetValue, OnFieldChange would run here and read the
    // number fields, which still hold their old texts, over the members about to be shown.
    m_fileEdit->ChangeValue(wxString::FromUTF8(m_soundFile));
    show_double_field(m_startEdit, m_startTime);
    show_double_field(m_lengthEdit, m_playLength);
    show_double_field(m_volumeEdit, m_volume);
    // Previous and Next can load a looping key, so the length controls are set again at each
    // showing.
    enableLength();
    return true;
}

bool CSoundKeyframeDialog::TransferDataFromWindow() {
    const FieldLimits times{0.0, kTimeMax};
    m_loop = m_loopBox->GetValue();
    m_soundFile = std::string(m_fileEdit->GetValue().utf8_str());
    // The chain stops at the first refused field and leaves the later ones unread. The loop flag
    // and file name are already stored by then, even when the result is false. The volume has no
    // limits.
    return read_double_field(m_startEdit, m_startTime, &times) &&
           read_double_field(m_lengthEdit, m_playLength, &times) && read_double_field(m_volumeEdit, m_volume);
}

void CSoundKeyframeDialog::OnFieldChange() {
    const FieldLimits times{0.0, kTimeMax};
    m_soundFile = std::string(m_fileEdit->GetValue().utf8_str());
    peek_double_field(m_startEdit, m_startTime, &times);
    peek_double_field(m_lengthEdit, m_playLength, &times);
    peek_double_field(m_volumeEdit, m_volume);
}

// A looping sound has no play length.
void CSoundKeyframeDialog::enableLength() {
    const bool on = m_loop == 0;
    m_lengthLabel->Enable(on);
    m_lengthEdit->Enable(on);
    m_lengthSpin->Enable(on);
}

void CSoundKeyframeDialog::OnLoop() {
    TransferDataFromWindow();
    m_loop = m_loopBox->GetValue();
    enableLength();
}

void CSoundKeyframeDialog::OnBrowse() {
    // The result is not needed: a refused number keeps its member, and the showing below puts that
    // value back in the field.
    TransferDataFromWindow();
    const auto chosen = ui_services().chooseOpenFile(
        "Load Audiow File", "WAV 文件 (*.wav)|*.wav|MP3 文件 (*.mp3)|*.mp3|All files (*.*)|*.*||",
        g_app_path + "/音效");
    // Cancelling the chooser empties the file name.
    m_soundFile = chosen ? *chosen : std::string();
    TransferDataToWindow();
}

void CSoundKeyframeDialog::OnInsert() {
    if (!TransferDataFromWindow()) return;  // refused: the prompt was shown, nothing added
    // Shows the numbers as they were read, so the window matches the key about to be added.
    TransferDataToWindow();
    if (!is_sound_file_name(m_soundFile)) {
        message_box_ok("出错: 音频文件不是'.wav或.mp3'格式!");
        return;
    }
    g_sound_keyframes.add(m_startTime, m_loop, m_playLength, m_volume, m_soundFile.c_str());
}

void CSoundKeyframeDialog::OnPrevious() {
    if (!TransferDataFromWindow()) return;
    int index = 0;
    // The search starts from the typed time and works on the members, which are shown afterwards
    // whatever it found. The index is local and dropped.
    g_sound_keyframes.findPrevious(m_startTime, index, m_playLength, m_loop, m_volume, m_soundFile);
    TransferDataToWindow();
}

void CSoundKeyframeDialog::OnNext() {
    if (!TransferDataFromWindow()) return;
    int index = 0;
    g_sound_keyframes.findNext(m_startTime, index, m_playLength, m_loop, m_volume, m_soundFile);
    TransferDataToWindow();
}

void CSoundKeyframeDialog::OnDeleteCurrent() {
    if (!TransferDataFromWindow()) return;
    // The key is looked for by time, within 0.1 either side: at 2.0 the range is 1.9 to 2.1. The
    // start time stays, while the other values return to the defaults of a new dialog.
    g_sound_keyframes.deleteRange(m_startTime - 0.1, m_startTime + 0.1);
    m_loop = 0;
    m_soundFile.clear();
    m_playLength = 5.0;
    m_volume = 10.0;
    TransferDataToWindow();
}

void CSoundKeyframeDialog::OnStartSpin(int delta) {
    // One arrow step is half a unit, so 2.0 becomes 2.5; length and volume move by whole units.
    m_startTime += 0.5 * delta;
    TransferDataToWindow();
}

void CSoundKeyframeDialog::OnLengthSpin(int delta) {
    m_playLength += 1.0 * delta;
    TransferDataToWindow();
}

void CSoundKeyframeDialog::OnVolumeSpin(int delta) {
    m_volume += 1.0 * delta;
    TransferDataToWindow();
}

/*
 * Plays a series of saved cloth frames and can write each one as a bitmap or a photo. Play loads
 * the frames into the global cloth sets, and from then on a timer makes one set after another the
 * current one and repaints the view. TakeValues copies the controls to the members and PutValues
 * does the reverse; handlers take, change and put in that order. A change of the file name, the
 * series or the garment count unloads the frames, so the next Play loads them afresh. Photo runs
 * share the timer with playback but advance by their own counter.
 */
#include "dialogs/garment/replay_simulation_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

#include "animation/keyframe_capture.h"
#include "widgets/number_field_rows.h"
#include "dialogs/photo_progress_dialog.h"
#include "scene/cloth_store.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "render/raytracer_binding.h"
#include "render/render_globals.h"
#include "scene/selection.h"
#include "views/velmor_3d_view.h"
#include "widgets/ui_host.h"

namespace {

// The prefix the window starts with; a play with it still in place asks for a name first.
std::string default_file_name() { return join_path(join_path(g_app_path, "3维"), "NON"); }

wxString utf8(const char* text) { return wxString::FromUTF8(text); }

}  // namespace

// The default prefix is set before any control exists; PutValues at the end of the constructor
// brings it into the edit.
CReplaySimulationDialog::CReplaySimulationDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, utf8("仿真重放"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL),
      m_fileName(default_file_name()),
      m_timer(this, kTimerId) {
    auto id = [](int control) { return wx_control_id(control); };
    // wxTE_PROCESS_ENTER is needed for the edit to send wxEVT_TEXT_ENTER, which bind_number relies
    // on.
    auto number_edit = [this, &id](int control) {
        return new wxTextCtrl(this, id(control), "", wxDefaultPosition, wxSize(56, -1), wxTE_PROCESS_ENTER);
    };
    auto spin = [this, &id](int control) {
        return new wxSpinButton(this, id(control), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    };
    m_firstEdit = number_edit(IDC_FIRST_FRAME);
    m_lastEdit = number_edit(IDC_LAST_FRAME);
    m_stepEdit = number_edit(IDC_FRAME_STEP);
    m_currentEdit = number_edit(IDC_CURRENT_FRAME);
    m_garmentEdit = number_edit(IDC_GARMENT_COUNT);
    wxSpinButton* firstSpin = spin(IDC_FIRST_FRAME_SPIN);
    wxSpinButton* lastSpin = spin(IDC_LAST_FRAME_SPIN);
    wxSpinButton* stepSpin = spin(IDC_FRAME_STEP_SPIN);
    wxSpinButton* garmentSpin = spin(IDC_GARMENT_COUNT_SPIN);
    m_fileEdit = new wxTextCtrl(this, id(IDC_FILE_NAME), "", wxDefaultPosition, wxSize(260, -1));
    m_bmpCheck = new wxCheckBox(this, id(IDC_BMP), "BMP");
    m_raytracingCheck = new wxCheckBox(this, id(IDC_RAYTRACING), utf8("照相"));
    m_repeatCheck = new wxCheckBox(this, id(IDC_REPEAT), utf8("重复"));
    m_frameRuler = new CTimeSlider(this, id(IDC_FRAME_RULER), CTimeSlider::kDrawLabels | CTimeSlider::kWholeLabels,
                                   CTimeSlider::kTicksTopLeft, wxDefaultPosition, wxSize(320, 48));

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto add_number = [&](const char* label, wxTextCtrl* edit, wxSpinButton* button) {
        top->Add(new wxStaticText(this, wxID_ANY, utf8(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        top->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
        top->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    };
    add_number("开始帧编号", m_firstEdit, firstSpin);
    add_number("终止帧编号", m_lastEdit, lastSpin);
    add_number("帧步长", m_stepEdit, stepSpin);

    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    for (wxCheckBox* box : {m_bmpCheck, m_raytracingCheck, m_repeatCheck}) checks->Add(box, 0, wxRIGHT, 12);

    auto* ruler = new wxBoxSizer(wxHORIZONTAL);
    ruler->Add(m_frameRuler, 0, wxRIGHT, 6);
    ruler->Add(m_currentEdit, 0, wxALIGN_CENTER_VERTICAL);

    // The seven picture buttons of the player, left to right.
    struct Button {
        int control;
        const char* label;
        // A member function pointer lets one loop create and bind all the player's buttons.
        void (CReplaySimulationDialog::*handler)();
    };
    const Button buttons[] = {
        {IDC_FIRST, "|<<", &CReplaySimulationDialog::OnFirstFrame},
        {IDC_PREVIOUS, "<|", &CReplaySimulationDialog::OnPreviousFrame},
        {IDC_PLAY_BACKWARD, "<", &CReplaySimulationDialog::OnPlayBackward},
        {IDC_PAUSE, "||", &CReplaySimulationDialog::OnPause},
        {IDC_PLAY_FORWARD, ">", &CReplaySimulationDialog::OnPlayForward},
        {IDC_NEXT, "|>", &CReplaySimulationDialog::OnNextFrame},
        {IDC_LAST, ">>|", &CReplaySimulationDialog::OnLastFrame},
    };
    auto* player = new wxBoxSizer(wxHORIZONTAL);
    for (const Button& b : buttons) {
        player->Add(new wxButton(this, id(b.control), b.label, wxDefaultPosition, wxSize(40, -1)), 0, wxRIGHT, 2);
        // The handler is copied into the lambda because the table is local to the constructor and
        // is gone by the time a button is pressed.
        Bind(wxEVT_BUTTON, [this, handler = b.handler](wxCommandEvent&) { (this->*handler)(); }, id(b.control));
    }

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxStaticText(this, wxID_ANY, utf8("面片数目")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bottom->Add(m_garmentEdit, 0, wxALIGN_CENTER_VERTICAL);
    bottom->Add(garmentSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    bottom->Add(new wxStaticText(this, wxID_ANY, utf8("文件名")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bottom->Add(m_fileEdit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bottom->Add(new wxButton(this, id(IDC_BROWSE), utf8("浏览")), 0, wxRIGHT, 4);
    bottom->Add(new wxButton(this, wxID_CANCEL, utf8("关闭")));

    auto* column = new wxBoxSizer(wxVERTICAL);
    for (wxSizer* row : {static_cast<wxSizer*>(top), static_cast<wxSizer*>(checks), static_cast<wxSizer*>(ruler),
                         static_cast<wxSizer*>(player), static_cast<wxSizer*>(bottom)})
        column->Add(row, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);

    // Number fields take effect on Enter or when the focus leaves them; their spins at once.
    auto bind_number = [this](wxTextCtrl* edit, void (CReplaySimulationDialog::*handler)()) {
        edit->Bind(wxEVT_TEXT_ENTER, [this, handler](wxCommandEvent&) { (this->*handler)(); });
        bind_field_leave(edit, [this, edit, handler] {
            // Leaving a field the user has not edited does nothing. Several of these handlers
            // unload the frames, so tabbing through the window would otherwise drop a loaded
            // series.
            if (edit->IsModified()) (this->*handler)();
        });
    };
    bind_number(m_firstEdit, &CReplaySimulationDialog::OnFirstFrameChange);
    bind_number(m_lastEdit, &CReplaySimulationDialog::OnLastFrameChange);
    bind_number(m_stepEdit, &CReplaySimulationDialog::OnFrameStepChange);
    bind_number(m_currentEdit, &CReplaySimulationDialog::OnFrameNumberChange);
    bind_number(m_garmentEdit, &CReplaySimulationDialog::OnGarmentCountChange);
    bind_spin(firstSpin, [this](int d) { OnFirstFrameSpin(d); });
    bind_spin(lastSpin, [this](int d) { OnLastFrameSpin(d); });
    bind_spin(stepSpin, [this](int d) { OnFrameStepSpin(d); });
    bind_spin(garmentSpin, [this](int d) { OnGarmentCountSpin(d); });
    // The flag keeps text events raised while PutValues fills the window from counting as a new
    // name, which would unload the frames.
    m_fileEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_putting) OnFileNameChange();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, id(IDC_BROWSE));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    // Without Skip or Destroy the window outlives its closing and can be shown again.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBmp(); }, id(IDC_BMP));
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnRaytracing(); }, id(IDC_RAYTRACING));
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnRepeat(); }, id(IDC_REPEAT));
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); }, kTimerId);
    Bind(EVT_TIME_SLIDER_NOTIFY, [this](wxCommandEvent&) { OnHScroll(); }, id(IDC_FRAME_RULER));

    // The ruler: whole tens around the series, one thumb at the current frame.
    const ReplayRulerRange range = replay_ruler_range(m_series);
    // The ruler works in floats and takes its thumbs as an array; here that is the address of a
    // single value.
    const float thumb = static_cast<float>(m_series.current_frame);
    m_frameRuler->setup(static_cast<float>(range.start), static_cast<float>(range.end), 10, 1, &thumb,
                        {wxColour(0, 0, 255), wxColour(0, 255, 0)});
    m_frameRuler->setOwner(CTimeSlider::kOwnerReplay, this);
    PutValues();
}

CReplaySimulationDialog::~CReplaySimulationDialog() { m_timer.Stop(); }

// wxWidgets may delete a top-level window some time after Destroy, so the timer is stopped here as
// well as in the destructor, and no tick arrives in between.
bool CReplaySimulationDialog::Destroy() {
    m_timer.Stop();
    if (m_photoWindow) m_photoWindow->Destroy();
    return wxDialog::Destroy();
}

bool CReplaySimulationDialog::TakeValues() {
    // The fields are read into copies, since the frame numbers are useful only as a consistent
    // set.
    ReplaySeries s = m_series;
    int garments = m_garmentCount;
    // A refused field stops the reading there; the fields before it are taken.
    const bool ok = read_int_field(m_firstEdit, s.first_frame, 0, kReplayFrameLimit) &&
                    read_int_field(m_currentEdit, s.current_frame, 0, kReplayFrameLimit) &&
                    read_int_field(m_stepEdit, s.frame_step, 0, kReplayFrameLimit) &&
                    read_int_field(m_lastEdit, s.last_frame, 0, kReplayFrameLimit) &&
                    read_int_field(m_garmentEdit, garments, INT_MIN, INT_MAX);
    // The numbers are taken all together or not at all: if the step is refused, a newly typed
    // first frame is not taken either. The file name and the check boxes below are taken in both
    // cases, so a false result still changes members.
    if (ok) {
        m_series = s;
        m_garmentCount = garments;
    }
    m_fileName = std::string(m_fileEdit->GetValue().utf8_str());
    m_playback.bmp_output = m_bmpCheck->GetValue() ? 1 : 0;
    m_playback.repeat = m_repeatCheck->GetValue() ? 1 : 0;
    m_raytracing = m_raytracingCheck->GetValue() ? 1 : 0;
    return ok;
}

// Writes all members to the controls, replacing whatever was typed and not yet taken. Handlers
// therefore call TakeValues first when typed text has to count.
void CReplaySimulationDialog::PutValues() {
    m_putting = true;
    show_int_field(m_firstEdit, m_series.first_frame);
    show_int_field(m_currentEdit, m_series.current_frame);
    show_int_field(m_stepEdit, m_series.frame_step);
    show_int_field(m_lastEdit, m_series.last_frame);
    show_int_field(m_garmentEdit, m_garmentCount);
    if (m_fileEdit->GetValue() != wxString::FromUTF8(m_fileName)) m_fileEdit->ChangeValue(wxString::FromUTF8(m_fileName));
    m_bmpCheck->SetValue(m_playback.bmp_output != 0);
    m_repeatCheck->SetValue(m_playback.repeat != 0);
    m_raytracingCheck->SetValue(m_raytracing != 0);
    m_putting = false;
}

// State 1 plays forward and 2 backward. A refused field, the untouched default name or a failed
// load ends the call before the timer starts.
void CReplaySimulationDialog::Play(int state) {
    if (!TakeValues()) return;
    if (m_fileName == default_file_name()) {
        message_box_ok("请输入次序文件名.");
        return;
    }
    // Loaded frames are reused by the next play; Unload clears the flag when they no longer fit
    // the fields.
    if (!m_framesLoaded) {
        bool loaded;
        {
            // The inner block ends the busy cursor before the result is handled.
            wxBusyCursor wait;
            // Drawing is off for the length of the load and on again before the result is tested,
            // so success and failure both leave it enabled.
            g_drawing_enabled = false;
            loaded = m_frames.load(m_fileName, m_garmentCount, m_series);
            g_drawing_enabled = true;
        }
        // The play state and the timer are reset, and the fields show the members again, which
        // load may have changed through its series argument.
        if (!loaded) {
            StopPlayback();
            PutValues();
            return;
        }
        m_framesLoaded = 1;
        // A cloth pick named the garments the frames replaced: it would mark a frame's panels.
        clear_cloth_selection();
    }
    // Each play starts from its own end of the series.
    m_series.current_frame = state == 1 ? m_series.first_frame : m_series.last_frame;
    // In a series from 10 to 50, forward play begins at 10 and backward play at 50, wherever an
    // earlier play was paused.
    m_playback.play_state = state;
    // With an interval of 1 ms the speed depends on how long the event loop needs for each frame.
    m_timer.Start(1);
    PutValues();
}

void CReplaySimulationDialog::OnPlayForward() { Play(1); }

void CReplaySimulationDialog::OnPlayBackward() { Play(2); }

// A refused field does not prevent the pause, so the result of TakeValues is ignored. The frames
// stay loaded.
void CReplaySimulationDialog::OnPause() {
    TakeValues();
    m_timer.Stop();
    m_playback.play_state = 0;
}

// Stops ticking but keeps the frames and the photo counter; Unload and EndPhotoRun do the wider
// clearing.
void CReplaySimulationDialog::StopPlayback() {
    TakeValues();
    m_timer.Stop();
    m_playback.play_state = 0;
}

// Returns the window to the state before a load. The timer goes first, so no tick looks for a set
// that is being freed.
void CReplaySimulationDialog::Unload() {
    m_timer.Stop();
    m_playback.play_state = 0;
    // A photo run is of the frames loaded: it ends with them.
    m_raytracing = 0;
    m_photoCounter = -1;
    // The box has to be cleared along with the member, because callers run TakeValues afterwards
    // and a box still checked would set m_raytracing to 1 again.
    m_raytracingCheck->SetValue(false);
    // Only the frames this window loaded are freed: garments opened since stay.
    if (m_framesLoaded) {
        // Drawing is off while the sets are freed, as it is during the load.
        g_drawing_enabled = false;
        free_all_cloth_sets();
        g_drawing_enabled = true;
    }
    // Cleared after the test above, which needs the old value to know whose cloth sets these are.
    m_framesLoaded = 0;
    m_frames.forget();
}

// Goes to the start of the ruler and not to first_frame. The ruler covers whole tens around the
// series, so the two can differ.
void CReplaySimulationDialog::OnFirstFrame() {
    m_series.current_frame = static_cast<int>(m_frameRuler->getRangeStart());
    m_frameRuler->setPosition(static_cast<float>(m_series.current_frame));
    PutValues();
    ShowCurrentFrame();
}

// The counterpart at the other end: the target is the ruler's end, not last_frame.
void CReplaySimulationDialog::OnLastFrame() {
    m_series.current_frame = static_cast<int>(m_frameRuler->getRangeEnd());
    m_frameRuler->setPosition(static_cast<float>(m_series.current_frame));
    PutValues();
    ShowCurrentFrame();
}

void CReplaySimulationDialog::OnPreviousFrame() {
    int position = static_cast<int>(m_frameRuler->getPosition()) - 1;
    // Steps wrap around: on a ruler from 0 to 50, one step back from 0 gives -1, which becomes 50.
    if (position < static_cast<int>(m_frameRuler->getRangeStart())) position = static_cast<int>(m_frameRuler->getRangeEnd());
    m_frameRuler->setPosition(static_cast<float>(position));
    m_series.current_frame = position;
    PutValues();
    ShowCurrentFrame();
}

void CReplaySimulationDialog::OnNextFrame() {
    int position = static_cast<int>(m_frameRuler->getPosition()) + 1;
    // The same wrap the other way: from 50 the step gives 51, which becomes 0. Both step by one
    // frame, whatever frame_step holds.
    if (position > static_cast<int>(m_frameRuler->getRangeEnd())) position = static_cast<int>(m_frameRuler->getRangeStart());
    m_frameRuler->setPosition(static_cast<float>(position));
    m_series.current_frame = position;
    PutValues();
    ShowCurrentFrame();
}

// The cast drops the fraction of the thumb's position, so 12.9 becomes frame 12. The fields follow
// the thumb; the cloth set on view is not changed here.
void CReplaySimulationDialog::OnHScroll() {
    m_series.current_frame = static_cast<int>(m_frameRuler->getPosition());
    PutValues();
}

// Sets the member alone; unlike OnHScroll it leaves the fields untouched.
void CReplaySimulationDialog::SetTimeFromSlider(float value) { m_series.current_frame = static_cast<int>(value); }

void CReplaySimulationDialog::ShowCurrentFrame() { ShowFrameOfCurrent(); }

// Makes the cloth set of the current frame the one that is drawn. With no frames loaded it merely
// repaints.
void CReplaySimulationDialog::ShowFrameOfCurrent() {
    if (m_framesLoaded) {
        const int set = m_frames.setForFrame(m_series, m_series.current_frame);
        // Set numbers count from 1 while the array counts from 0: set 3 is g_cloth_sets[2]. A
        // number outside the loaded sets leaves the current one in place.
        if (set >= 1 && set <= g_cloth_set_count) g_current_cloth_set = &g_cloth_sets[set - 1];
    }
    RepaintView();
}

void CReplaySimulationDialog::OnFrameNumberChange() {
    if (!TakeValues()) return;
    // A typed frame is brought into the series: with frames 10 to 50, 70 becomes 50. PutValues
    // then shows the corrected number.
    m_series.current_frame = std::clamp(m_series.current_frame, m_series.first_frame, m_series.last_frame);
    PutValues();
    m_frameRuler->setPosition(static_cast<float>(m_series.current_frame));
    ShowFrameOfCurrent();
}

// StopPlayback reads the fields first, so m_fileName already holds the new text when Unload drops
// the frames of the old one.
void CReplaySimulationDialog::OnFileNameChange() {
    StopPlayback();
    Unload();
}

// The frames are unloaded before the chooser opens, so cancelling it leaves the window without
// frames but with its old name.
void CReplaySimulationDialog::OnBrowse() {
    OnFileNameChange();
    const std::string folder = join_path(g_app_path, "3维");
    const auto choice = ui_services().chooseFileToOpen({"", " 3D files (*.3d)|*.3d||", folder, "*.3d"});
    if (!choice) return;
    // The edit holds the series' prefix with its folder, so that the frames are found wherever
    // the current folder is.
    m_fileName = frame_prefix_of(choice->path);
    // The new prefix reaches the edit through PutValues and so does not count as typing; the
    // unloading was done above.
    PutValues();
}

// The range comes from the series, so this has to follow any rule that changes it. The position is
// set after the range so that it refers to the new scale.
void CReplaySimulationDialog::SetRulerRange() {
    const ReplayRulerRange range = replay_ruler_range(m_series);
    m_frameRuler->setRange(static_cast<float>(range.start), static_cast<float>(range.end));
    m_frameRuler->setPosition(static_cast<float>(m_series.current_frame));
    m_frameRuler->Refresh();
}

// The pattern of all the series handlers: drop the frames, read the fields, apply the rule for the
// changed one, show the result, fit the ruler. The rule may correct the other members too, hence
// the full PutValues.
void CReplaySimulationDialog::OnFirstFrameChange() {
    Unload();
    TakeValues();
    replay_first_frame_typed(m_series);
    PutValues();
    SetRulerRange();
}

void CReplaySimulationDialog::OnLastFrameChange() {
    Unload();
    // The result is ignored on purpose of the flow here: with a refused field the rule works on
    // the previous numbers, and PutValues shows those again.
    TakeValues();
    replay_last_frame_typed(m_series);
    PutValues();
    SetRulerRange();
}

// The step decides which frames are loaded, so a new one makes the loaded set useless just as a
// new first or last frame does.
void CReplaySimulationDialog::OnFrameStepChange() {
    Unload();
    TakeValues();
    replay_frame_step_typed(m_series);
    PutValues();
    SetRulerRange();
}

// Typed text is taken before the step, so a spin continues from the number in the field even if it
// was not confirmed with Enter.
void CReplaySimulationDialog::OnFirstFrameSpin(int direction) {
    Unload();
    TakeValues();
    replay_first_frame_spun(m_series, direction);
    PutValues();
    SetRulerRange();
}

// Differs from the typed variant in its rule alone, which gets the direction instead of finding
// the new number in the series.
void CReplaySimulationDialog::OnLastFrameSpin(int direction) {
    Unload();
    TakeValues();
    replay_last_frame_spun(m_series, direction);
    PutValues();
    SetRulerRange();
}

void CReplaySimulationDialog::OnFrameStepSpin(int direction) {
    Unload();
    TakeValues();
    replay_frame_step_spun(m_series, direction);
    PutValues();
    SetRulerRange();
}

void CReplaySimulationDialog::OnGarmentCountChange() {
    TakeValues();
    // The field accepts any int and the limit is applied here, so a typed 0 becomes 1 instead of
    // being refused.
    m_garmentCount = std::clamp(m_garmentCount, 1, kMaxGarments);
    Unload();
    PutValues();
}

// Clamped after the step, so at 1 a step down stays at 1. The ruler needs no update because the
// garment count does not alter the series.
void CReplaySimulationDialog::OnGarmentCountSpin(int direction) {
    TakeValues();
    m_garmentCount = std::clamp(m_garmentCount + direction, 1, kMaxGarments);
    Unload();
    PutValues();
}

// With no frames loaded the box is merely noted, and the next Play carries the setting into its
// ticks. With frames loaded, checking it starts a run at once.
void CReplaySimulationDialog::OnBmp() {
    TakeValues();
    if (!m_framesLoaded || !m_playback.bmp_output) return;
    // Pictures of the whole series, once, from its first frame.
    m_series.current_frame = m_series.first_frame;
    m_playback.play_state = 1;
    // Repeat is turned off so that the run ends after one pass; PutValues below clears its box as
    // well.
    m_playback.repeat = 0;
    m_timer.Start(1);
    PutValues();
}

// Starts or ends a photo run, depending on what TakeValues has just read from the box. A start can
// still be called off by missing frames or by the size question, and each of those paths clears
// the member and the box.
void CReplaySimulationDialog::OnRaytracing() {
    TakeValues();
    // Switched off during a run: the run stops (the photo under way is still finished and saved)
    // instead of going on as a plain playback.
    if (!m_raytracing) {
        if (Playing()) StopPlayback();
        m_photoCounter = -1;
        return;
    }
    // A run needs the frames to photograph; without them the box does not stay on, so that a
    // later Play does not start a run whose pictures have no name.
    if (g_cloth_set_count <= 0 || !m_framesLoaded) {
        m_raytracing = 0;
        PutValues();
        return;
    }
    // Playback stops before the question is asked, because timer events keep arriving while a
    // modal dialog is open.
    StopPlayback();
    if (!ask_run_photo_size(m_photoBase, m_photoExtension)) {
        m_raytracing = 0;
        PutValues();
        return;
    }
    m_raytracing = 1;
    // The value -1 means that no photo has been started; the first PhotoTick turns it into 1.
    m_photoCounter = -1;
    m_playback.play_state = 1;
    m_playback.repeat = 0;
    m_timer.Start(1);
    PutValues();
}

// The order matters: StopPlayback reads the boxes and would set m_raytracing from the box that is
// still checked, so the member is cleared after it. PutValues then unchecks the box.
void CReplaySimulationDialog::EndPhotoRun() {
    StopPlayback();
    m_raytracing = 0;
    m_photoCounter = -1;
    if (m_photoWindow) m_photoWindow->Destroy();
    PutValues();
}

// One timer tick of a photo run: waits for the tracer, moves on to the next cloth set and starts
// its photo, or ends the run after the last set.
void CReplaySimulationDialog::PhotoTick() {
    // One photo at a time: the next starts once the tracer has finished and saved the last.
    if (m_photoCounter > g_cloth_set_count || !photo_tracer_idle()) return;
    // With three sets the counter goes from -1 to 1, 2 and 3; the next tick makes it 4, which is
    // past the count and ends the run.
    m_photoCounter = m_photoCounter == -1 ? 1 : m_photoCounter + 1;
    // The number is shared through a global whose address start_run_photo receives, so it has to
    // be current before that call.
    g_photo_cloth_set_number = m_photoCounter;
    if (m_photoCounter > g_cloth_set_count) return EndPhotoRun();
    CVelmor3DView* view = ActiveView();
    // Without a 3D view or cloth sets there is nothing to photograph, so the run ends instead of
    // waiting.
    if (!view || !g_cloth_sets) return EndPhotoRun();
    g_current_cloth_set = &g_cloth_sets[m_photoCounter - 1];
    RepaintView();
    // The counter starts at 1 but sets and pictures are numbered from 0: the first photo shows
    // g_cloth_sets[0] and gets number 0.
    const std::string picture = frame_photo_path(m_photoBase, m_photoCounter - 1, m_photoExtension);
    start_run_photo(*view, &g_photo_cloth_set_number, picture, m_photoWindow);
}

// Copies its own flag and touches nothing else, so playback goes on and the next tick sees the new
// value.
void CReplaySimulationDialog::OnRepeat() { m_playback.repeat = m_repeatCheck->GetValue() ? 1 : 0; }

// Keeps the file part of the prefix and drops its folder: a prefix ending in "walk" and number 7
// give "walk7.bmp" in the animation folder.
std::string CReplaySimulationDialog::PictureName(int m) const {
    return join_path(join_path(g_app_path, "动画"), file_name_of(m_fileName) + std::to_string(m) + ".bmp");
}

// One tick of playback: replay_tick picks the set to show and moves the series on, then the
// window, the view and possibly a picture follow.
void CReplaySimulationDialog::OnTimer() {
    if (m_raytracing) return PhotoTick();
    // Saved before replay_tick, which advances current_frame to the frame of the next tick.
    const int shownFrame = m_series.current_frame;
    const ReplayTick tick = replay_tick(m_series, m_playback, m_frames);
    // The timer stops here, but the rest still runs, so a set delivered with the last tick is
    // shown.
    if (tick.stop) m_timer.Stop();
    // A shown_set of 0 means this tick has nothing to show; the fields are refreshed and the view
    // is left alone.
    if (!tick.shown_set) {
        PutValues();
        return;
    }
    if (tick.shown_set <= g_cloth_set_count) g_current_cloth_set = &g_cloth_sets[tick.shown_set - 1];
    // The window shows the frame on view; the next tick's frame is kept aside.
    const int nextFrame = m_series.current_frame;
    m_series.current_frame = shownFrame;
    PutValues();
    // PutValues writes whatever current_frame holds, hence the swap around it. If 12 is shown and
    // 14 comes next, the field reads 12 and the series goes back to 14; without this line playback
    // would repeat frame 12.
    m_series.current_frame = nextFrame;
    m_frameRuler->setPosition(static_cast<float>(shownFrame));
    CVelmor3DView* view = ActiveView();
    // A negative picture number means no bitmap is due at this tick. Without a 3D view none can be
    // made either.
    if (tick.picture < 0 || !view) {
        RepaintView();
        return;
    }
    // The picture is of the frame just made current: the view draws it now and writes it.
    std::error_code ec;
    // The overload with an error code does not throw. If the folder cannot be made, the failed
    // save below is what ends the picture output.
    std::filesystem::create_directories(folder_of(PictureName(tick.picture)), ec);
    // Drawn and written within the tick, since a queued repaint could come after the next frame
    // has become current.
    if (!view->SaveViewAsBmp(PictureName(tick.picture))) {
        // Reported once by the writer; the frames go on without pictures.
        m_playback.bmp_output = 0;
        PutValues();
    }
    RepaintView();
}

// Closing unloads the frames, so the view is repainted to stop showing a set that has been freed.
// The window itself is only hidden.
void CReplaySimulationDialog::OnCancel() {
    OnFileNameChange();
    RepaintView();
    Hide();
}

// Takes the host's active view if it is a 3D view, otherwise the parent under the same condition.
// The cast gives null for any other window, so callers have to test the result.
CVelmor3DView* CReplaySimulationDialog::ActiveView() const {
    if (g_view_host)
        if (auto* view = dynamic_cast<CVelmor3DView*>(g_view_host->GetActiveView())) return view;
    return dynamic_cast<CVelmor3DView*>(GetParent());
}

// Queues a paint without erasing the background; with no 3D view at hand it does nothing.
void CReplaySimulationDialog::RepaintView() {
    if (CVelmor3DView* view = ActiveView()) view->Refresh(false);
}

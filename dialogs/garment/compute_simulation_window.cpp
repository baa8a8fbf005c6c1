/*
 * Keeps one CSimulationRun in step with the window's controls and drives it from the event loop. A
 * control's handler passes the new value to m_run, whose rules may alter it, and ShowMembers then
 * writes the run's members back to the controls. OnStart sets the run going; from then on OnIdle
 * calls RunTick for one step per idle event and asks for another while the run lasts. RunTick
 * turns the outcome of a step into repainting, refreshed fields or the end of the animation.
 * Stopping and closing both pass through OnStop, and closing normally hides the window rather than
 * destroying it.
 */
#include "dialogs/garment/compute_simulation_window.h"

#include "widgets/number_field_rows.h"
#include "widgets/float_fields.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "views/velmor_3d_view.h"
#include "widgets/ui_host.h"

#include <wx/activityindicator.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// The text of an edit as a number; false while it is none (an edit being typed).
bool parse_number(const wxTextCtrl* edit, float& value) {
    // Blanks are trimmed by hand on both sides because std::from_chars skips no leading white
    // space and the test below wants the number to reach the very end of the text.
    std::string s(edit->GetValue().utf8_str());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t first = s.find_first_not_of(" \t");
    // An empty or blank edit counts as no number, not as 0, so clearing a field to retype it
    // leaves its member alone.
    if (first == std::string::npos) return false;
    const char* begin = s.data() + first;
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over: " +0.5 " is
    // parsed from the '0' and ends right behind the '5'.
    if (*begin == '+') ++begin;
    double v = 0.0;
    auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v);
    // A number followed by other text is refused: "1.5cm" stops at the 'c', short of the end. The
    // isfinite test is needed because from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    // The output is written on success alone, so a caller's value survives a refused text.
    value = static_cast<float>(v);
    return true;
}

}  // namespace

CComputeSimulationDialog::CComputeSimulationDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("仿真计算"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    // The same mapping serves creation, Bind and Control(); a control made with its raw id would
    // be missed by the other two.
    auto id = [](int control) { return wx_control_id(control); };
    auto label = [this](const char* text) { return new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text)); };
    const wxSize numberSize = wxDLG_UNIT(this, wxSize(50, -1));

    m_outputEdit = new wxTextCtrl(this, id(IDC_OUTPUT_FILE), wxEmptyString, wxDefaultPosition,
                                  wxDLG_UNIT(this, wxSize(150, -1)));
    // Read-only: the frame number comes from the run and has no handler here.
    m_frameEdit = new wxTextCtrl(this, id(IDC_FRAME_NO), wxEmptyString, wxDefaultPosition, numberSize, wxTE_READONLY);
    m_timeLengthEdit = new wxTextCtrl(this, id(IDC_TIME_LENGTH), wxEmptyString, wxDefaultPosition, numberSize);
    m_finishedTimeEdit = new wxTextCtrl(this, id(IDC_FINISHED_TIME), wxEmptyString, wxDefaultPosition, numberSize);
    m_snapEdit = new wxTextCtrl(this, id(IDC_SNAP_INTERVAL), wxEmptyString, wxDefaultPosition, numberSize);
    auto* timeLengthSpin = new wxSpinButton(this, id(IDC_TIME_LENGTH_SPIN));
    auto* finishedTimeSpin = new wxSpinButton(this, id(IDC_FINISHED_TIME_SPIN));
    auto* snapSpin = new wxSpinButton(this, id(IDC_SNAP_INTERVAL_SPIN));
    m_clothCheck = new wxCheckBox(this, id(IDC_CLOTH_COLLISION), "Cloth Collision Detection");
    m_objectCheck = new wxCheckBox(this, id(IDC_OBJECT_COLLISION), "Object Collision Detection");
    m_animation = new wxActivityIndicator(this, wxID_ANY, wxDefaultPosition, wxDLG_UNIT(this, wxSize(20, 20)));

    auto* output = new wxBoxSizer(wxHORIZONTAL);
    output->Add(label("Output File"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    output->Add(m_outputEdit, 1, wxRIGHT, 4);
    output->Add(new wxButton(this, id(IDC_BROWSE), "Browse"));

    auto* grid = new wxFlexGridSizer(3, 4, 4);
    add_spin_field_row(grid, label("Time Length"), m_timeLengthEdit, timeLengthSpin);
    add_spin_field_row(grid, label("Finished Time"), m_finishedTimeEdit, finishedTimeSpin);
    add_spin_field_row(grid, label("Snap Time Interval"), m_snapEdit, snapSpin);
    grid->Add(label("Frame No :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_frameEdit);
    grid->AddSpacer(0);

    auto* checks = new wxBoxSizer(wxVERTICAL);
    checks->Add(m_clothCheck, 0, wxBOTTOM, 4);
    checks->Add(m_objectCheck, 0, wxBOTTOM, 8);
    checks->Add(m_animation, 0, wxALIGN_CENTER_HORIZONTAL);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(grid, 0, wxRIGHT, 12);
    middle->Add(checks);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, id(IDC_START), "Start"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, id(IDC_STOP), "Stop"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("关闭")));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(output, 0, wxEXPAND | wxALL, 8);
    top->Add(middle, 0, wxLEFT | wxRIGHT, 8);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);

    // These handlers sit on the dialog and are told apart by id, since button and check box events
    // travel up to the parent window.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStart(); }, id(IDC_START));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStop(); }, id(IDC_STOP));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, id(IDC_BROWSE));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCollisionCheck(); }, id(IDC_CLOTH_COLLISION));
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCollisionCheck(); }, id(IDC_OBJECT_COLLISION));
    // Each keystroke passes the name on. ShowMembers writes this edit with ChangeValue, which
    // sends no wxEVT_TEXT, so the refresh does not come back here.
    m_outputEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        m_run.setOutputName(std::string(m_outputEdit->GetValue().utf8_str()));
    });
    // Control() looks the edits up among the child windows, so this loop has to follow their
    // creation. The id is captured by value because one handler serves all three edits.
    for (int edit : {IDC_TIME_LENGTH, IDC_FINISHED_TIME, IDC_SNAP_INTERVAL})
        Control(edit)->Bind(wxEVT_TEXT, [this, edit](wxCommandEvent&) { OnNumberEdit(edit); });
    // A spin changes the member rather than the text, so ShowMembers has to follow for the new
    // value, and whatever the rule did to the others, to appear.
    bind_spin(timeLengthSpin, [this](int direction) {
        m_run.spinTimeLength(direction);
        ShowMembers();
    });
    bind_spin(finishedTimeSpin, [this](int direction) {
        m_run.spinFinishedTime(direction);
        ShowMembers();
    });
    bind_spin(snapSpin, [this](int direction) {
        m_run.spinSnapInterval(direction);
        ShowMembers();
    });
    // The title bar's close is the close button: the window is kept for the next command.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be vetoed has to end the window. The run is stopped first, so no
        // idle event that arrives before the actual deletion takes another step.
        if (!event.CanVeto()) {
            m_run.stop();
            Destroy();
            return;
        }
        // The veto tells wxWidgets that the window stays alive; OnCancel then stops the run and
        // hides it.
        event.Veto();
        OnCancel();
    });
    Bind(wxEVT_IDLE, &CComputeSimulationDialog::OnIdle, this);
    // Shown again by the command: a garment built or read meanwhile starts a new run.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        // Skip lets wxWidgets go on with its own handling. The event also arrives when the window
        // is hidden, as by OnCancel, and then the run must not be touched.
        event.Skip();
        if (!event.IsShown()) return;
        m_run.followClothStore();
        ShowMembers();
    });

    // ChangeValue fills the edit without a text event, so the starting name is not sent back
    // through setOutputName.
    m_outputEdit->ChangeValue(wxString::FromUTF8(m_run.outputName));
    ShowMembers();
}

// No step runs after this: the run lives in the window, and steps run only from its idle handler.
CComputeSimulationDialog::~CComputeSimulationDialog() { m_run.stop(); }

// The ids in the header are the unmapped ones, so callers pass those and the mapping happens here.
// FindWindow gives null for an id that no child has.
wxWindow* CComputeSimulationDialog::Control(int id) const { return FindWindow(wx_control_id(id)); }

// Copies in one direction, from the run to the controls. Handlers call it after changing m_run,
// since one rule can move several members; calling it before a typed value is taken would
// overwrite that value.
void CComputeSimulationDialog::ShowMembers() {
    // A text that already matches is left alone, because writing it again would move the caret
    // while the user types the name.
    if (m_outputEdit->GetValue() != wxString::FromUTF8(m_run.outputName))
        m_outputEdit->ChangeValue(wxString::FromUTF8(m_run.outputName));
    show_int_field(m_frameEdit, m_run.frameNumber);
    // The members are floats: shown to a float's digits, as typed ("0.04", not "0.0399999991").
    show_float_field(m_timeLengthEdit, m_run.timeLength);
    show_float_field(m_finishedTimeEdit, m_run.finishedTime);
    show_float_field(m_snapEdit, m_run.snapInterval);
    // wxCheckBox::SetValue sends no event, so showing the switches does not run OnCollisionCheck.
    m_clothCheck->SetValue(m_run.clothCollision != 0);
    m_objectCheck->SetValue(m_run.objectCollision != 0);
}

// Runs on each change of a number edit: parse, apply the member's rule, refresh all fields, then
// put the typed text back if the rule accepted the value. Without the last step the formatted
// number would replace the text under the user's caret.
void CComputeSimulationDialog::OnNumberEdit(int id) {
    auto* edit = static_cast<wxTextCtrl*>(Control(id));
    float typed = 0.0f;
    // A text such as "-" or an empty edit ends here, with the member and the other fields as they
    // were.
    if (!parse_number(edit, typed)) return;
    // Points at the member that belongs to the edit, so that the value after the rule can be
    // compared with the typed one further down.
    float* member = nullptr;
    switch (id) {
        case IDC_TIME_LENGTH:
            m_run.editTimeLength(typed);
            member = &m_run.timeLength;
            break;
        case IDC_FINISHED_TIME:
            m_run.editFinishedTime(typed);
            member = &m_run.finishedTime;
            break;
        // The constructor binds three ids to this handler, so what remains here is the snap
        // interval. A further edit bound to it would need a case of its own.
        default:
            m_run.editSnapInterval(typed);
            member = &m_run.snapInterval;
            break;
    }
    // The other members are shown again; the edit itself only when its rule changed the value,
    // so that typing goes on undisturbed ("0." stays "0." on the way to "0.5").
    const wxString kept = edit->GetValue();
    // Text and caret are both saved before ShowMembers, which may rewrite the edit and move the
    // caret.
    const long insertion = edit->GetInsertionPoint();
    ShowMembers();
    // Exact comparison of floats is right here: a rule that accepts the number stores the same
    // float. Typing "0.50" gives 0.5 on both sides, so "0.50" is put back; if the rule stored
    // another value, its text stays on show.
    if (*member == typed) {
        edit->ChangeValue(kept);
        edit->SetInsertionPoint(insertion);
    }
}

// Both boxes are read whichever one was clicked, so the two switches reach the run together.
void CComputeSimulationDialog::OnCollisionCheck() {
    m_run.clothCollision = m_clothCheck->GetValue() ? 1 : 0;
    m_run.objectCollision = m_objectCheck->GetValue() ? 1 : 0;
    // A null result leaves the global contacts pointer as it was; any other result replaces it.
    if (CollisionContact* contacts = m_run.applyCollisionSwitches()) g_collision_contacts = contacts;
    ShowMembers();
}

// A refused start changes nothing in the window. No step is taken here: OnIdle picks the run up
// once its running flag is set.
void CComputeSimulationDialog::OnStart() {
    if (!m_run.start()) return;
    ShowMembers();
    m_animation->Start();
}

void CComputeSimulationDialog::StopAnimation() {
    m_animationCounter = 0;
    m_animation->Stop();
}

// The run is stopped before the fields are shown, so they hold its final state. The repaint brings
// the view up to the last step, which may lie between two snaps.
void CComputeSimulationDialog::OnStop() {
    m_run.stop();
    StopAnimation();
    ShowMembers();
    RepaintView();
}

// Hiding alone would not end the run, because the steps hang on the idle event and not on
// visibility. The window object stays for the next show.
void CComputeSimulationDialog::OnCancel() {
    OnStop();
    Hide();
}

void CComputeSimulationDialog::OnBrowse() {
    // A cancelled chooser gives no value, and the output name stays. A chosen path goes through
    // setOutputName like a typed one.
    const auto choice = ui_services().chooseFileToSave(
        FileChooserRequest{"", "3D cloth files(*.3d)|*.3d||", join_path(g_app_path, "3维"), "*.3d"});
    if (!choice) return;
    m_run.setOutputName(choice->path);
    ShowMembers();
}

// Prefers the host's perspective view and falls back to the parent window when there is no host or
// it has no such view. Refresh(false) queues a paint without erasing the background first.
void CComputeSimulationDialog::RepaintView() {
    wxWindow* view = g_view_host ? g_view_host->GetLayoutWindow(kLayoutPerspectiveView) : nullptr;
    if (!view) view = GetParent();
    if (view) view->Refresh(false);
}

// Takes one step of the run and brings the window in line with its outcome. The result is also
// returned for a caller that drives the loop itself.
SimulationTick CComputeSimulationDialog::RunTick() {
    // A message box of the run (finished, crashed, a frame file not written) pumps events: no
    // second step starts from inside it.
    if (m_inTick) return SimulationTick::Idle;
    // The flag covers the tick alone and is down again before the outcome is handled.
    m_inTick = true;
    const SimulationTick result = m_run.tick();
    m_inTick = false;
    switch (result) {
        case SimulationTick::Idle:
            break;
        case SimulationTick::Stepped:
            // An ordinary step repaints nothing; the view and the fields wait for the next snap.
            ++m_animationCounter;
            break;
        case SimulationTick::Snapped:
            ++m_animationCounter;
            RepaintView();
            ShowMembers();
            break;
        case SimulationTick::Finished:
        case SimulationTick::Crashed:
            // The run ended by itself, so this does what OnStop does apart from stopping the run.
            StopAnimation();
            ShowMembers();
            RepaintView();
            break;
    }
    return result;
}

// The step loop: at most one step per idle event, so paints and clicks are handled between steps.
void CComputeSimulationDialog::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // The second test matters while a message box raised by the step is open, since its event loop
    // sends idle events too.
    if (!m_run.running || m_inTick) return;
    RunTick();
    // Without a request the next idle event would wait for other input, and the run would advance
    // only as the user moved the mouse. The flag is read again because the step just taken may
    // have ended the run.
    if (m_run.running) event.RequestMore();
}

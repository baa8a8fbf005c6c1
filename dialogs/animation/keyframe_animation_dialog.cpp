/*
 * Plays, records and edits a keyframe animation from one window with a time ruler. Values go from
 * the text fields into members through TransferDataFromWindow, are bounded by the Validate
 * methods, and come back to fields and ruler through refreshRuler. To show a time, the code stores
 * m_currentTime in g_animation_time and calls applyTime, which poses the scene; the view is then
 * redrawn. Playing, frame capture, photo runs and real-time recording share one timer, whose ticks
 * OnTick sorts by g_auto_set_keyframes, m_playState and m_photo. Several box settings are mirrored
 * in globals, so a handler that changes one has to keep member, box and global in step.
 */
#include "dialogs/animation/keyframe_animation_dialog.h"

#include "dialogs/animation/delete_keyframes_dialog.h"
#include "animation/keyframe_capture.h"
#include "platform/screen_saver.h"
#include "dialogs/animation/insert_time_dialog.h"
#include "animation/keyframe_editing.h"
#include "widgets/number_field_rows.h"
#include "animation/keyframes.h"
#include "animation/motion_path.h"
#include "dialogs/animation/narration_keyframe_dialog.h"
#include "animation/narration_keyframes.h"
#include "dialogs/animation/sound_keyframe_dialog.h"
#include "animation/sound_keyframes.h"
#include "dialogs/photo_progress_dialog.h"
#include "fileio/view_state.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/ui_services.h"
#include "render/object_drawing.h"
#include "render/raytracer_binding.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_walk.h"
#include "scene/view_settings.h"
#include "views/velmor_3d_view.h"
#include "widgets/ui_host.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <charconv>
#include <cmath>

// Outlives the window: the constructor takes the first state of the repeat box from here, OnRepeat
// writes it, and choosing files for a capture or photo run sets it back to 0.
int g_keyframe_repeat = 0;
// Seeds its box in the constructor and is written back by OnAnimateWhileRoaming, so the setting
// carries over to a new window.
int g_animate_while_roaming = 0;

namespace {

// Milliseconds to seconds, so a tick of 12500 gives 12.5. The real-time code uses just the
// difference between two of these readings.
double clock_seconds() { return time_get_time() * 0.001; }

// Floats are shown with six significant digits, independent of the locale.
void show_float_field(wxTextCtrl* edit, float value) {
    // Six digits in general form stay far below 32 characters even with sign, point and exponent,
    // for example -1.23457e+10.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    // ChangeValue, unlike SetValue, sends no text event, so filling a field from the code doesn't
    // look like typing. If the conversion fails the field shows 0.
    edit->ChangeValue(ec == std::errc() ? wxString(buf, end - buf) : wxString("0"));
}

bool read_float_field(wxTextCtrl* edit, float& value, const FieldLimits* limits) {
    // The old value goes in as the starting point. Whatever v holds afterwards is stored even if
    // the reading was refused, so a caller that stops on false may still find the member changed.
    // With an upper limit of 100, a v of 250 is stored as 100.
    double v = value;
    const bool ok = read_double_field(edit, v, limits);
    // A number below the field's limit is kept for the field's validation to bound; one above it
    // is taken at the limit, which no validation would do, so that the next reading succeeds.
    if (limits && v > limits->upper) v = limits->upper;
    // The value is read as a double and stored in single precision, the type of the time members.
    value = static_cast<float>(v);
    return ok;
}

// The pictures of the transport buttons, drawn in dark grey on the button face.
enum class Glyph { ToStart, StepBack, PlayBackward, Stop, Play, StepForward, ToEnd };

// Draws one transport picture into a 20 by 16 bitmap from bars and triangles. The helpers take the
// left edge of a triangle: right(7) has its corners at (7,3), (13,8) and (7,13), and left(7) is
// its mirror image over the same columns.
wxBitmap transport_bitmap(Glyph glyph) {
    const int w = 20, h = 16;
    wxBitmap bitmap(w, h, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(40, 40, 40)));
    dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
    auto right = [&](int x) {
        const wxPoint p[3] = {{x, 3}, {x + 6, 8}, {x, 13}};
        dc.DrawPolygon(3, p);
    };
    auto left = [&](int x) {
        const wxPoint p[3] = {{x + 6, 3}, {x, 8}, {x + 6, 13}};
        dc.DrawPolygon(3, p);
    };
    switch (glyph) {
    // The bar covers columns 4 and 5, and the two arrowheads start at 7 and 12, so the second ends
    // at 18 and still fits the width of 20.
    case Glyph::ToStart: dc.DrawRectangle(4, 3, 2, 11); left(7); left(12); break;
    case Glyph::StepBack: dc.DrawRectangle(5, 3, 2, 11); left(9); break;
    case Glyph::PlayBackward: left(6); break;
    case Glyph::Stop: dc.DrawRectangle(5, 3, 10, 10); break;
    case Glyph::Play: right(7); break;
    case Glyph::StepForward: right(5); dc.DrawRectangle(13, 3, 2, 11); break;
    case Glyph::ToEnd: right(2); right(7); dc.DrawRectangle(14, 3, 2, 11); break;
    }
    // The bitmap has to be released from the memory DC before it is used elsewhere; a bitmap still
    // selected into a DC must not be handed to a button.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Gives null when there is no view host, when the active view is of another kind, and when the
// view is already being destroyed. Callers must test the result each time and not keep it.
CVelmor3DView* active_3d_view() {
    if (!g_view_host) return nullptr;
    auto* view = dynamic_cast<CVelmor3DView*>(g_view_host->GetActiveView());
    return view && !view->IsBeingDeleted() ? view : nullptr;
}

// Moves sounds and narration to the same time. OnTick and photoTick pair it with applyTime, which
// does the same for the scene, so both must get the same g_animation_time.
void update_tracks(double t) {
    g_sound_keyframes.update(t);
    g_narration_keyframes.update(t);
}

}  // namespace

// Set as the last step of the constructor, so other code never finds a half-built window through
// Current, and cleared by the destructor if it still points at that window.
CKeyframeAnimationDialog* CKeyframeAnimationDialog::s_current = nullptr;

CKeyframeAnimationDialog* CKeyframeAnimationDialog::Current() { return s_current; }

// A newly opened scene brings other keys, so the time goes back to the start and the marks are
// built again. Without a window nothing happens.
void refresh_keyframe_window_after_open() {
    if (CKeyframeAnimationDialog* w = CKeyframeAnimationDialog::Current()) {
        w->ApplyStartTime();
        w->RefreshAllKeyMarks();
    }
}

void refresh_keyframe_window_after_save() {
    if (CKeyframeAnimationDialog* w = CKeyframeAnimationDialog::Current()) w->ShowCurrentTime();
}

// The box members start from the globals and not from fixed values, so a new window agrees with
// what the rest of the program is using. buildControls has to come before RefreshAllKeyMarks and
// ShowFields, since both reach for the slider and the boxes.
CKeyframeAnimationDialog::CKeyframeAnimationDialog(wxWindow* parent)
    : m_repeat(g_keyframe_repeat),
      m_curvePath(g_curve_path_on),
      m_animateWhileRoaming(g_animate_while_roaming),
      m_animatedTexture(g_animated_texture_on),
      m_pathBackwards(g_path_backwards),
      m_timer(this, kTimerId) {
    Create(parent, IDD, wxString::FromUTF8("关键帧动画"), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE);
    buildControls();
    // Escape acts as a click on the close button and therefore runs OnCancel, with its stopping
    // and tidying, instead of just hiding the dialog.
    SetEscapeId(IDC_CLOSE);
    RefreshAllKeyMarks();
    g_setting_path = 0;

    // Initialisation: a timeline that holds the whole animation, at least 20 s.
    m_endTime = static_cast<float>(static_cast<long long>(get_animation_length())) + 2.0f;
    // The length is cut to whole seconds before 2 is added: an animation of 47.8 s gives 49, while
    // one of 5.5 s gives 7 and is raised to 20.
    if (m_endTime < 20.0f) m_endTime = 20.0f;
    const float upper = std::floor(m_endTime) == 0.0f ? 10.0f : std::floor(m_endTime);
    const std::vector<wxColour> colours = {*wxRED, *wxGREEN, *wxBLUE, wxColour(255, 100, 0), wxColour(0, 255, 100),
                                           wxColour(100, 0, 255), *wxYELLOW, *wxWHITE};
    m_timeSlider->setup(std::floor(m_startTime), upper, 10, 1, &m_currentTime, colours, 170);
    g_realtime_running = 0;
    // The current-time field is still empty at this point, so ShowFields sees its text change and
    // also applies the starting time to the scene.
    ShowFields();
    s_current = this;
}

CKeyframeAnimationDialog::~CKeyframeAnimationDialog() {
    if (s_current == this) s_current = nullptr;
    // Whatever ends the window, nothing it started goes on playing or recording.
    m_timer.Stop();
    // The shared flags and the sounds are touched only if this window had a run or a recording
    // going; otherwise its end leaves them as they are.
    if (m_playState != kStopped || g_auto_set_keyframes) {
        g_animation_playing = 0;
        g_auto_set_keyframes = 0;
        stopSounds();
    }
    // The insert-time and delete-keyframes dialogs work through this pointer, so it must not
    // outlive the window. The test keeps a pointer to another window intact.
    if (g_keyframe_dialog == this) g_keyframe_dialog = nullptr;
    // The sound and narration dialogs are made without this window as parent, so they have to be
    // destroyed here. The insert-time and delete-keyframes dialogs get it as their parent and go
    // with it.
    if (m_soundDialog) m_soundDialog->Destroy();
    if (m_narrationDialog) m_narrationDialog->Destroy();
    if (m_photoProgress) m_photoProgress->Destroy();
}

// Works in three stages: create the controls, lay them out, then bind the handlers from tables of
// ids and methods. A new button or box needs an entry in both its layout table and its handler
// table; without the second it shows up but does nothing.
void CKeyframeAnimationDialog::buildControls() {
    const wxSize timeSize = wxDLG_UNIT(this, wxSize(36, -1));
    // wxTE_PROCESS_ENTER is what makes a field send wxEVT_TEXT_ENTER. Without it Enter would go to
    // the dialog's own key handling and the change bound below would not run.
    auto edit = [&](int id, long style = 0) {
        return new wxTextCtrl(this, wx_control_id(id), wxEmptyString, wxDefaultPosition, timeSize,
                              style | wxTE_PROCESS_ENTER);
    };
    auto label = [&](const char* text) { return new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text)); };
    auto spinButton = [&](int id) {
        return new wxSpinButton(this, wx_control_id(id), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    };
    auto box = [&](int id, const char* text) { return new wxCheckBox(this, id, wxString::FromUTF8(text)); };
    auto button = [&](int id, const char* text) { return new wxButton(this, id, wxString::FromUTF8(text)); };

    m_startEdit = edit(IDC_START_TIME);
    m_endEdit = edit(IDC_END_TIME);
    m_setStepEdit = edit(IDC_SET_STEP);
    m_currentEdit = edit(IDC_CURRENT_TIME, wxTE_RIGHT);
    m_playStepEdit = edit(IDC_PLAY_STEP);
    wxSpinButton* startSpin = spinButton(IDC_START_SPIN);
    wxSpinButton* endSpin = spinButton(IDC_END_SPIN);
    wxSpinButton* setStepSpin = spinButton(IDC_SET_STEP_SPIN);
    wxSpinButton* playStepSpin = spinButton(IDC_PLAY_STEP_SPIN);

    m_timeSlider = new CTimeSlider(174);
    m_timeSlider->Create(this, wx_control_id(IDC_TIME_SLIDER), CTimeSlider::kTicksTopLeft, wxDefaultPosition,
                         wxDLG_UNIT(this, wxSize(400, 30)));
    m_timeSlider->setOwner(CTimeSlider::kOwnerKeyframe, this);

    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    auto addField = [&](const char* text, wxTextCtrl* e, wxSpinButton* s) {
        fields->Add(label(text), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        fields->Add(e, 0, wxALIGN_CENTER_VERTICAL);
        if (s) fields->Add(s, 0, wxALIGN_CENTER_VERTICAL);
        fields->AddSpacer(8);
    };
    addField("起始(秒)", m_startEdit, startSpin);
    addField("终止(秒)", m_endEdit, endSpin);
    addField("设置步长(秒)", m_setStepEdit, setStepSpin);
    addField("播放步长(秒)", m_playStepEdit, playStepSpin);
    fields->Add(m_currentEdit, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(label("秒"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
    // The order of this table is the order of the buttons from left to right.
    const std::pair<int, Glyph> transport[] = {
        {IDC_GO_START, Glyph::ToStart}, {IDC_STEP_BACK, Glyph::StepBack}, {IDC_PLAY_BACKWARD, Glyph::PlayBackward},
        {IDC_STOP, Glyph::Stop},        {IDC_PLAY, Glyph::Play},          {IDC_STEP_FORWARD, Glyph::StepForward},
        {IDC_GO_END, Glyph::ToEnd}};
    for (auto [id, glyph] : transport) fields->Add(new wxBitmapButton(this, id, transport_bitmap(glyph)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> buttonRow[] = {
        {IDC_SET_FRAME, "设置帧"},        {IDC_CLEAR_FRAME, "清除帧"},   {IDC_CLEAR_ALL_FRAMES, "清除全部帧"},
        {IDC_CLEAR_ALL_ANIMATION, "清除全部动画"}, {IDC_INSERT_TIME, "插入时间"}, {IDC_SET_PATH, "设置路径"},
        {IDC_CLEAR_PATH, "清除路径"},     {IDC_REVERSE_TIMING, "反转时序"}, {IDC_INSERT_SOUND, "插入音效"},
        {IDC_INSERT_NARRATION, "插入解说"}, {IDC_CLOSE, "关闭"}};
    for (auto [id, text] : buttonRow) buttons->Add(button(id, text), 0, wxRIGHT, 3);

    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> boxRow[] = {
        {IDC_VIEW_CAPTURE, "视景截取"}, {IDC_PHOTO, "照相"},         {IDC_REPEAT, "重复"},
        {IDC_CAMERA, "摄像机"},         {IDC_CURVE_PATH, "曲线路径"}, {IDC_AUTO_SET, "自动设置桢"},
        {IDC_SOUND, "音效"},            {IDC_REAL_TIME, "实时播放"},  {IDC_ANIMATE_WHILE_ROAMING, "漫游时动画"},
        {IDC_ANIMATED_TEXTURE, "动态贴图"}, {IDC_PATH_BACKWARDS, "路径倒退"}};
    for (auto [id, text] : boxRow) boxes->Add(box(id, text), 0, wxRIGHT, 6);

    auto* marks = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString::FromUTF8("关键帧标示"));
    const std::pair<int, const char*> radios[] = {{IDC_MARKS_ALL, "全部"},
                                                  {IDC_MARKS_CAMERA, "摄像机"},
                                                  {IDC_MARKS_CHARACTERS, "角色"},
                                                  {IDC_MARKS_OBJECTS, "物体"},
                                                  {IDC_MARKS_SELECTED, "被选"}};
    // The radio buttons are children of the static box, not of the dialog, as a static box sizer
    // expects. wxRB_GROUP on the first one opens the group; the others join it by following
    // without the flag.
    for (auto [id, text] : radios)
        marks->Add(new wxRadioButton(marks->GetStaticBox(), id, wxString::FromUTF8(text), wxDefaultPosition,
                                     wxDefaultSize, id == IDC_MARKS_ALL ? wxRB_GROUP : 0),
                   0, wxRIGHT, 6);
    // Setting the value from code sends no event, so no marks are drawn here; the constructor does
    // that once the controls are complete.
    Radio(IDC_MARKS_ALL)->SetValue(true);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_timeSlider, 0, wxEXPAND | wxALL, 4);
    column->Add(fields, 0, wxLEFT | wxRIGHT, 4);
    column->Add(buttons, 0, wxALL, 4);
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    lower->Add(boxes, 0, wxALIGN_CENTER_VERTICAL);
    lower->Add(marks, 0, wxLEFT, 8);
    column->Add(lower, 0, wxALL, 4);
    SetSizerAndFit(column);

    // Fields: Enter or leaving the field runs its change.
    const std::pair<wxTextCtrl*, void (CKeyframeAnimationDialog::*)()> changes[] = {
        {m_startEdit, &CKeyframeAnimationDialog::OnStartTimeChange},
        {m_endEdit, &CKeyframeAnimationDialog::OnEndTimeChange},
        {m_setStepEdit, &CKeyframeAnimationDialog::OnSetStepChange},
        {m_playStepEdit, &CKeyframeAnimationDialog::OnPlayStepChange},
        {m_currentEdit, &CKeyframeAnimationDialog::OnCurrentTimeChange}};
    // Maps each field to its change handler for the spin set-up further down. It must be filled
    // first: looking up a field that isn't in it would silently yield an empty function.
    std::map<wxTextCtrl*, std::function<void()>> fieldChange;
    for (auto [e, handler] : changes) {
        // A refused field takes the focus back, and the field that loses it then must not read
        // the refused text again: one prompt per change.
        auto change = [this, handler] {
            if (m_inFieldChange) return;
            // One flag serves all five fields and both ways of ending an edit, so a prompt that
            // takes the focus away while Enter is handled can't start a second change in another
            // field.
            m_inFieldChange = true;
            (this->*handler)();
            m_inFieldChange = false;
        };
        bind_field_leave(e, change);
        e->Bind(wxEVT_TEXT_ENTER, [change](wxCommandEvent&) { change(); });
        fieldChange[e] = change;
    }
    // A spin steps what was typed in its field.
    auto spinField = [&fieldChange](wxSpinButton* spin, wxTextCtrl* edit, std::function<void(int)> step) {
        bind_field_spin(spin, edit, fieldChange[edit], step);
    };
    spinField(startSpin, m_startEdit, [this](int d) { OnStartTimeSpin(d); });
    spinField(endSpin, m_endEdit, [this](int d) { OnEndTimeSpin(d); });
    spinField(setStepSpin, m_setStepEdit, [this](int d) { OnSetStepSpin(d); });
    spinField(playStepSpin, m_playStepEdit, [this](int d) { OnPlayStepSpin(d); });

    const std::pair<int, void (CKeyframeAnimationDialog::*)()> commands[] = {
        {IDC_GO_START, &CKeyframeAnimationDialog::OnGoToStart},
        {IDC_STEP_BACK, &CKeyframeAnimationDialog::OnStepBack},
        {IDC_PLAY_BACKWARD, &CKeyframeAnimationDialog::OnPlayBackward},
        {IDC_STOP, &CKeyframeAnimationDialog::OnStop},
        {IDC_PLAY, &CKeyframeAnimationDialog::OnPlay},
        {IDC_STEP_FORWARD, &CKeyframeAnimationDialog::OnStepForward},
        {IDC_GO_END, &CKeyframeAnimationDialog::OnGoToEnd},
        {IDC_SET_FRAME, &CKeyframeAnimationDialog::OnSetFrame},
        {IDC_CLEAR_FRAME, &CKeyframeAnimationDialog::OnClearFrame},
        {IDC_CLEAR_ALL_FRAMES, &CKeyframeAnimationDialog::OnClearAllFrames},
        {IDC_CLEAR_ALL_ANIMATION, &CKeyframeAnimationDialog::OnClearAllAnimation},
        {IDC_INSERT_TIME, &CKeyframeAnimationDialog::OnInsertTime},
        {IDC_SET_PATH, &CKeyframeAnimationDialog::OnSetPath},
        {IDC_CLEAR_PATH, &CKeyframeAnimationDialog::OnClearPath},
        {IDC_REVERSE_TIMING, &CKeyframeAnimationDialog::OnReverseTiming},
        {IDC_INSERT_SOUND, &CKeyframeAnimationDialog::OnInsertSound},
        {IDC_INSERT_NARRATION, &CKeyframeAnimationDialog::OnInsertNarration},
        {IDC_CLOSE, &CKeyframeAnimationDialog::OnCancel}};
    // Button clicks are command events and travel up to the parent, so binding on the dialog by id
    // is enough and the buttons themselves need not be kept.
    for (auto [id, handler] : commands)
        Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); }, id);

    const std::pair<int, void (CKeyframeAnimationDialog::*)()> boxHandlers[] = {
        {IDC_VIEW_CAPTURE, &CKeyframeAnimationDialog::OnViewCapture},
        {IDC_PHOTO, &CKeyframeAnimationDialog::OnPhoto},
        {IDC_REPEAT, &CKeyframeAnimationDialog::OnRepeat},
        {IDC_CAMERA, &CKeyframeAnimationDialog::OnCamera},
        {IDC_CURVE_PATH, &CKeyframeAnimationDialog::OnCurvePath},
        {IDC_AUTO_SET, &CKeyframeAnimationDialog::OnAutoSet},
        {IDC_SOUND, &CKeyframeAnimationDialog::OnSoundBox},
        {IDC_REAL_TIME, &CKeyframeAnimationDialog::OnRealTime},
        {IDC_ANIMATE_WHILE_ROAMING, &CKeyframeAnimationDialog::OnAnimateWhileRoaming},
        {IDC_ANIMATED_TEXTURE, &CKeyframeAnimationDialog::OnAnimatedTexture},
        {IDC_PATH_BACKWARDS, &CKeyframeAnimationDialog::OnPathBackwards}};
    for (auto [id, handler] : boxHandlers)
        Bind(wxEVT_CHECKBOX, [this, handler](wxCommandEvent&) { (this->*handler)(); }, id);
    for (auto [id, text] : radios) {
        (void)text;
        // Each radio button hands its own id to ShowKeyMarks, which uses it directly as the
        // filter.
        Bind(wxEVT_RADIOBUTTON, [this, id = id](wxCommandEvent&) { ShowKeyMarks(id); }, id);
    }

    Bind(wxEVT_TIMER, &CKeyframeAnimationDialog::OnTimer, this, kTimerId);
    Bind(wxEVT_CLOSE_WINDOW, &CKeyframeAnimationDialog::OnClose, this);
    Bind(wxEVT_ACTIVATE, &CKeyframeAnimationDialog::OnActivate, this);
    // The slider was created with the id that wx_control_id returns, so the binding must go
    // through the same call to match its events.
    Bind(EVT_TIME_SLIDER_NOTIFY, &CKeyframeAnimationDialog::OnSliderNotify, this,
         wx_control_id(IDC_TIME_SLIDER));
}

// FindWindow searches nested children too, which is how Radio finds the buttons inside the static
// box. Both lookups give null for an id that isn't found or belongs to another kind of control.
wxCheckBox* CKeyframeAnimationDialog::Box(int id) const { return dynamic_cast<wxCheckBox*>(FindWindow(id)); }
wxRadioButton* CKeyframeAnimationDialog::Radio(int id) const {
    return dynamic_cast<wxRadioButton*>(FindWindow(id));
}

// Made at first use and then kept, so each later opening gets the same dialog. The destructor
// destroys it.
CSoundKeyframeDialog* CKeyframeAnimationDialog::SoundDialog() {
    if (!m_soundDialog) m_soundDialog = new CSoundKeyframeDialog();
    return m_soundDialog;
}

CNarrationKeyframeDialog* CKeyframeAnimationDialog::NarrationDialog() {
    if (!m_narrationDialog) m_narrationDialog = MakeNarrationDialog();
    return m_narrationDialog;
}

CNarrationKeyframeDialog* CKeyframeAnimationDialog::MakeNarrationDialog() { return new CNarrationKeyframeDialog(); }

// ---- field exchange ------------------------------------------------------------------------

bool CKeyframeAnimationDialog::TransferDataToWindow() {
    // The float fields show six significant digits, so a round trip through the text can change a
    // value: 1234.567 is shown as 1234.57 and comes back as that. Code that needs the exact time
    // must save it before TransferDataFromWindow, as OnStop does.
    show_float_field(m_startEdit, m_startTime);
    show_float_field(m_endEdit, m_endTime);
    show_float_field(m_setStepEdit, m_setStep);
    show_float_field(m_currentEdit, m_currentTime);
    show_double_field(m_playStepEdit, m_playStep);
    const std::pair<int, int> boxes[] = {{IDC_VIEW_CAPTURE, m_viewCapture},
                                         {IDC_PHOTO, m_photo},
                                         {IDC_REPEAT, m_repeat},
                                         {IDC_CAMERA, m_camera},
                                         {IDC_CURVE_PATH, m_curvePath},
                                         {IDC_AUTO_SET, m_autoSet},
                                         {IDC_SOUND, m_sound},
                                         {IDC_REAL_TIME, m_realTime},
                                         {IDC_ANIMATE_WHILE_ROAMING, m_animateWhileRoaming},
                                         {IDC_ANIMATED_TEXTURE, m_animatedTexture},
                                         {IDC_PATH_BACKWARDS, m_pathBackwards}};
    for (auto [id, value] : boxes) Box(id)->SetValue(value != 0);
    return true;
}

bool CKeyframeAnimationDialog::TransferDataFromWindow() {
    // The start and the current time may be 0, but the end has its own lower limit. The set step
    // may be read as 0 here; ValidateSetStep raises it afterwards.
    const FieldLimits time{0.0, kTimeMax}, end{kEndMin, kTimeMax}, step{0.0, kSetStepMax};
    // Reading stops at the first refused field, so the fields after it, the boxes and the play
    // step keep their old members.
    if (!read_float_field(m_startEdit, m_startTime, &time) || !read_float_field(m_endEdit, m_endTime, &end) ||
        !read_float_field(m_setStepEdit, m_setStep, &step) || !read_float_field(m_currentEdit, m_currentTime, &time))
        return false;
    const std::pair<int, int*> boxes[] = {{IDC_VIEW_CAPTURE, &m_viewCapture},
                                          {IDC_PHOTO, &m_photo},
                                          {IDC_REPEAT, &m_repeat},
                                          {IDC_CAMERA, &m_camera},
                                          {IDC_CURVE_PATH, &m_curvePath},
                                          {IDC_AUTO_SET, &m_autoSet},
                                          {IDC_SOUND, &m_sound},
                                          {IDC_REAL_TIME, &m_realTime},
                                          {IDC_ANIMATE_WHILE_ROAMING, &m_animateWhileRoaming},
                                          {IDC_ANIMATED_TEXTURE, &m_animatedTexture},
                                          {IDC_PATH_BACKWARDS, &m_pathBackwards}};
    for (auto [id, value] : boxes) *value = Box(id)->GetValue() ? 1 : 0;
    // The play step is read last and without limits. If it is refused, the boxes above have
    // already been stored.
    return read_double_field(m_playStepEdit, m_playStep);
}

void CKeyframeAnimationDialog::ShowFields() {
    // Fields are overwritten from the members, so an edit not yet read is lost; handlers that need
    // it call TransferDataFromWindow first. If the text of the current time changes, the time is
    // read back from it, and goes through ValidateCurrentTime, which calls here again by way of
    // refreshRuler. m_applying is set by then, and that ends the loop. A change too small to alter
    // the six digits applies nothing.
    const wxString shown = m_currentEdit->GetValue();
    TransferDataToWindow();
    // A new current time in its field is applied to the scene, as typing it would.
    if (!m_applying && m_currentEdit->GetValue() != shown) OnCurrentTimeChange();
}

bool CKeyframeAnimationDialog::Show(bool show) {
    if (show) g_realtime_running = 0;
    return wxDialog::Show(show);
}

void CKeyframeAnimationDialog::setSliderRange() {
    // The ruler works in whole seconds, so an end of 12.7 gives 12. An end below 1 would give an
    // empty range from 0 to 0 and is shown as 10 instead; m_endTime itself keeps its value.
    const float upper = std::floor(m_endTime) == 0.0f ? 10.0f : std::floor(m_endTime);
    m_timeSlider->setRange(std::floor(m_startTime), upper);
}

// The order matters: ShowFields can still change the current time and stretch the end, the range
// then follows the end, and the thumb is placed last, on the new range.
void CKeyframeAnimationDialog::refreshRuler() {
    ShowFields();
    setSliderRange();
    m_timeSlider->setPosition(m_currentTime);
}


void CKeyframeAnimationDialog::ValidateStartTime() {
    // Keeps 0 <= start and pulls the current time up to the start. With an end of 20, a start of
    // 25 becomes 19 and a current time of 10 moves to 19. With an end of 0.5, a start of 3 first
    // becomes -0.5 and then 0, which is why the test against zero comes second.
    m_startTime = round_to_decimals(m_startTime, 2);
    if (!(m_startTime < m_endTime)) m_startTime = m_endTime - 1.0f;
    if (m_startTime < 0.0f) m_startTime = 0.0f;
    if (m_currentTime < m_startTime) m_currentTime = m_startTime;
    refreshRuler();
}

void CKeyframeAnimationDialog::ValidateEndTime() {
    // The comparison with the start comes after the rounding, because rounding can bring the end
    // down again: 0.001 rounds to 0 and, with a start of 0, becomes 1. With a start of 5, an end
    // of 3 becomes 6, and a current time of 8 is then pulled back to 6.
    if (!(m_endTime > 0.0f)) m_endTime = 0.04f;
    m_endTime = round_to_decimals(m_endTime, 2);
    if (!(m_endTime > m_startTime)) m_endTime = m_startTime + 1.0f;
    if (m_currentTime > m_endTime) m_currentTime = m_endTime;
    refreshRuler();
}

void CKeyframeAnimationDialog::ValidateSetStep() {
    // Rounding to two decimals can give 0, for example from 0.003; the lower bound turns that into
    // 0.0001, so the step buttons never work with a step of zero or less.
    m_setStep = round_to_decimals(m_setStep, 2);
    if (!(m_setStep > 0.0001f)) m_setStep = 0.0001f;
    refreshRuler();
}

void CKeyframeAnimationDialog::ValidatePlayStep() {
    // Rounded in single precision; kept as the double of its two-decimal value, so that the
    // frame numbers of the pictures come out on the grid the user typed.
    m_playStep = round_to_hundredths(round_to_decimals(static_cast<float>(m_playStep), 2));
    // Keeps the play step at 0.01 or more, so a stepped run always moves and comes to its end.
    // Written as a negated test, it catches a value that is not a number as well.
    if (!(m_playStep > 0.01)) m_playStep = 0.01;
    refreshRuler();
}

void CKeyframeAnimationDialog::ValidateCurrentTime() {
    // Entered again through refreshRuler and ShowFields while it is at work, so it returns at once
    // if m_applying is set. The flag covers just the refresh; posing the scene and redrawing come
    // after it, once, with the bounded time. With a timeline from 5 to 20, a time of 2 becomes 5,
    // while 25 stays and makes 25 the new end.
    if (m_applying) return;
    m_applying = true;
    if (m_currentTime < m_startTime) m_currentTime = m_startTime;
    // A time past the end stretches the timeline to it.
    if (m_currentTime > m_endTime) m_endTime = m_currentTime;
    refreshRuler();
    m_applying = false;
    g_animation_time = m_currentTime;
    applyTime();
    redrawActiveView();
}

void CKeyframeAnimationDialog::OnStartTimeChange() {
    // The result is not tested: after a refused reading the validation still runs on the members,
    // and its refresh replaces the refused text with a valid value. The other field changes work
    // the same way.
    TransferDataFromWindow();
    ValidateStartTime();
}

void CKeyframeAnimationDialog::OnEndTimeChange() {
    TransferDataFromWindow();
    ValidateEndTime();
}

void CKeyframeAnimationDialog::OnSetStepChange() {
    TransferDataFromWindow();
    ValidateSetStep();
}

void CKeyframeAnimationDialog::OnPlayStepChange() {
    TransferDataFromWindow();
    ValidatePlayStep();
}

void CKeyframeAnimationDialog::OnCurrentTimeChange() {
    // ShowFields can lead here while a time is being applied. Returning before the fields are read
    // keeps the half-written text out of the members.
    if (m_applying) return;
    TransferDataFromWindow();
    ValidateCurrentTime();
}

// One spin click is a whole second. Nothing is bounded here; the validation does that and also
// refreshes the ruler.
void CKeyframeAnimationDialog::OnStartTimeSpin(int delta) {
    m_startTime += static_cast<float>(delta);
    ValidateStartTime();
}

void CKeyframeAnimationDialog::OnEndTimeSpin(int delta) {
    m_endTime += static_cast<float>(delta);
    ValidateEndTime();
}

void CKeyframeAnimationDialog::OnSetStepSpin(int delta) {
    // Finer steps for small values: from 0.2 a click up gives 0.24, and the next one 0.34. A click
    // down from 0.04 reaches 0, which the validation raises to 0.0001.
    m_setStep += static_cast<float>(delta) * (m_setStep > 0.2f ? 0.1f : 0.04f);
    ValidateSetStep();
}

void CKeyframeAnimationDialog::OnPlayStepSpin(int delta) {
    // From the minimum of 0.01 a click up adds 0.01, and from there on 0.04: 0.01, 0.02, 0.06. A
    // click down from 0.02 gives -0.02 and is bounded to 0.01.
    m_playStep += delta * (m_playStep > 0.01 ? 0.04 : 0.01);
    ValidatePlayStep();
}

// ---- helpers -------------------------------------------------------------------------------

void CKeyframeAnimationDialog::redrawActiveView() {
    // Does nothing while no 3D view is active, so callers need no check of their own.
    if (CVelmor3DView* view = active_3d_view()) view->Redraw();
}

void CKeyframeAnimationDialog::applyTime() {
    // The camera routines work on the perspective view's camera.
    g_current_camera = g_perspective_camera;
    // The time is taken from g_animation_time and not from m_currentTime, so a caller has to store
    // the new time there first or the scene is posed at the old one.
    set_animation_time(g_animation_time);
}

void CKeyframeAnimationDialog::applyCurrentTime() {
    // Poses the scene before the fields are written. ShowFields may apply the time a second time
    // if its text changed, this time with the value as shown.
    g_animation_time = m_currentTime;
    applyTime();
    ShowFields();
    redrawActiveView();
}

void CKeyframeAnimationDialog::stopSounds() {
    g_sound_keyframes.stopAll();
    g_narration_keyframes.stop();
    if (g_background_player) g_background_player->stop();
}

// ---- transport -----------------------------------------------------------------------------

void CKeyframeAnimationDialog::OnPlay() {
    g_realtime_running = 0;
    // Real-time play computes its times from the start of the timeline, so it has to begin there.
    // The clock is read again after OnGoToStart, which leaves the time spent on posing and
    // redrawing out of the run.
    if (m_realTime) {
        OnGoToStart();
        g_realtime_start = clock_seconds();
    }
    g_narration_keyframes.resetSpoken();
    startRun(kForward);
}

void CKeyframeAnimationDialog::OnPlayBackward() {
    g_realtime_running = 0;
    // A backward run counts down from the end, so in real time it begins there, and again the
    // clock starts after the jump.
    if (m_realTime) {
        OnGoToEnd();
        g_realtime_start = clock_seconds();
    }
    startRun(kBackward);
}

// A run from the current time: the timer ticks as often as it can.
void CKeyframeAnimationDialog::startRun(PlayState state) {
    // The state is set before the timer starts, because OnTick ignores ticks while it is kStopped.
    // Stopping the timer first lets a press during a run change direction without a second timer.
    m_playState = state;
    g_animation_time = m_currentTime;
    applyTime();
    m_timer.Stop();
    m_timer.Start(1);
    g_animation_playing = 1;
    ShowFields();
}

void CKeyframeAnimationDialog::OnStop() {
    g_animation_time = m_currentTime;
    applyTime();
    // The fields are read back, but the time just applied stays: a run that stops at its end
    // stops exactly there, not at the last time its field showed.
    const float stoppedAt = m_currentTime;
    TransferDataFromWindow();
    m_currentTime = stoppedAt;
    g_animation_playing = 0;
    m_timer.Stop();
    // From here on a queued tick finds the run stopped and returns. m_autoSet may be cleared only
    // after the fields are read, since reading them would set it again from the ticked box;
    // ShowFields below then unticks the box.
    m_playState = kStopped;
    m_autoSet = 0;
    g_auto_set_keyframes = 0;
    ShowFields();
    stopSounds();
    g_realtime_running = 0;
    redrawActiveView();
}

void CKeyframeAnimationDialog::OnGoToStart() {
    TransferDataFromWindow();
    // The ruler begins at the floored start, so the current time is held to the real one: with a
    // start of 2.5 the ruler gives 2 and the current time becomes 2.5.
    const float start = std::trunc(m_timeSlider->getRangeStart());
    m_timeSlider->setPosition(start);
    m_currentTime = std::max(start, m_startTime);
    g_realtime_running = 0;
    g_realtime_start = clock_seconds();
    g_narration_keyframes.resetSpoken();
    applyCurrentTime();
}

void CKeyframeAnimationDialog::OnGoToEnd() {
    TransferDataFromWindow();
    const float end = std::trunc(m_timeSlider->getRangeEnd());
    m_timeSlider->setPosition(end);
    // The ruler's end can lie past the real one: with an end of 0.5 the ruler runs to 10, and the
    // current time becomes 0.5.
    m_currentTime = std::min(end, m_endTime);
    g_realtime_running = 0;
    g_realtime_start = clock_seconds();
    applyCurrentTime();
}

void CKeyframeAnimationDialog::OnStepBack() {
    TransferDataFromWindow();
    // Steps from the thumb, not from m_currentTime, and wraps round at the ruler's start. On a
    // ruler from 0 to 20 with a step of 0.5, a thumb at 0.2 would reach -0.3 and goes to 20.
    float t = m_timeSlider->getPosition() - m_setStep;
    if (t < m_timeSlider->getRangeStart()) t = m_timeSlider->getRangeEnd();
    m_timeSlider->setPosition(t);
    m_currentTime = std::max(t, m_startTime);
    applyCurrentTime();
}

void CKeyframeAnimationDialog::OnStepForward() {
    TransferDataFromWindow();
    // Wraps the other way: with a step of 0.5, a thumb at 19.8 would reach 20.3 on a ruler that
    // ends at 20 and goes to its start. The recording methods use this step to move on to the next
    // key.
    float t = m_timeSlider->getPosition() + m_setStep;
    if (t > m_timeSlider->getRangeEnd()) t = m_timeSlider->getRangeStart();
    m_timeSlider->setPosition(t);
    m_currentTime = std::min(t, m_endTime);
    applyCurrentTime();
}

void CKeyframeAnimationDialog::OnTimer(wxTimerEvent&) { OnTick(); }

// A wrap at either end of the range: the time goes to the other end, and the run stops unless
// it repeats.
void CKeyframeAnimationDialog::endOfRange(bool toEnd) {
    g_narration_keyframes.resetSpoken();
    // Set before OnStop, because OnStop applies m_currentTime to the scene and keeps it as the
    // place where the run ended. toEnd is true when the time fell below the start.
    m_currentTime = toEnd ? m_endTime : m_startTime;
    if (!m_repeat) OnStop();
    ShowFields();
}

void CKeyframeAnimationDialog::OnTick() {
    if (g_auto_set_keyframes) {
        // Real-time recording: a key set whenever the clock reaches the thumb.
        const uint32_t elapsed = time_get_time() - static_cast<uint32_t>(g_autoset_base_tick);
        // The elapsed time is an unsigned difference, so it stays right when the 32-bit tick
        // counter wraps: from 4294967000 to 704 is 1000 ms. With a base time of 3, 2500 ms after
        // the base tick gives 5.5.
        const float t = static_cast<float>(g_autoset_base_time + elapsed * 0.001);
        m_currentTime = t;
        g_animation_time = t;
        // The thumb stands at the time of the next key. While the clock is behind it nothing is
        // recorded; once it is reached, a key is set at the clock's time and OnStepForward moves
        // the thumb one set step on.
        if (!(m_timeSlider->getPosition() > t)) {
            g_current_camera = g_perspective_camera;
            insert_keyframes_at_time(t);
            // Recording may run past the end of the timeline: the end grows by a set step, up to
            // the cap, when the next key would lie beyond it.
            if (m_currentTime + m_setStep > m_endTime) {
                TransferDataFromWindow();
                m_endTime = std::min(m_endTime + m_setStep, kSetPathEndCap);
                ShowFields();
                refreshRuler();
                m_timeSlider->setPosition(m_currentTime);
            }
            OnStepForward();
        }
        return;
    }
    // A timer event already queued when the run stopped does nothing.
    if (m_playState == kStopped) return;
    g_realtime_running = 0;
    // Reached with a time beyond the end, as photoTick leaves it after its last picture. The time
    // returns to the start and the run ends unless it repeats. m_viewCapture is cleared after
    // OnStop, since OnStop reads the boxes and would set it again.
    if (m_currentTime > m_endTime) {
        g_narration_keyframes.resetSpoken();
        m_currentTime = m_startTime;
        g_animation_time = m_currentTime;
        update_tracks(g_animation_time);
        applyTime();
        if (!m_repeat) OnStop();
        m_viewCapture = 0;
        ShowFields();
        return;
    }
    // A photo run renders one frame at a time, in place of the timed step; real-time play does
    // not apply to it.
    if (m_photo) return photoTick();
    if (m_playState == kForward) {
        // In real time the time follows the clock, so 3.2 s after the start of a run from 5 it is
        // 8.2, and slow drawing leaves frames out instead of stretching the run. Otherwise each
        // tick adds the play step however long it took.
        m_currentTime = m_realTime ? static_cast<float>(clock_seconds() - g_realtime_start + m_startTime)
                                   : static_cast<float>(m_currentTime + m_playStep);
        g_animation_time = m_currentTime;
        update_tracks(g_animation_time);
        applyTime();
        if (m_currentTime > m_endTime) {
            // A run without repeat is put exactly on the end and stopped. The method then goes on,
            // so with view capture on the frame at the end is still written. A repeating stepped
            // run is not handled here but wraps through endOfRange below.
            if (!m_repeat) {
                g_narration_keyframes.resetSpoken();
                m_currentTime = m_endTime;
                OnStop();
            } else if (m_realTime) {
                // The clock base must be renewed with the jump; otherwise the next tick would
                // compute a time past the end again.
                OnGoToStart();
                g_realtime_start = clock_seconds();
            }
        }
    } else if (m_playState == kBackward) {
        // In real time the elapsed seconds are taken off the end: with an end of 20, 3 s into the
        // run gives 17.
        m_currentTime = m_realTime ? static_cast<float>(m_endTime - (clock_seconds() - g_realtime_start))
                                   : static_cast<float>(m_currentTime - m_playStep);
        // The bound is checked before the scene is posed here, so the tracks and the scene below
        // get the corrected time.
        if (m_currentTime < m_startTime) {
            if (!m_repeat) {
                g_narration_keyframes.resetSpoken();
                m_currentTime = m_startTime;
                OnStop();
            } else if (m_realTime) {
                g_narration_keyframes.resetSpoken();
                OnGoToEnd();
                g_realtime_start = clock_seconds();
            }
        }
        g_animation_time = m_currentTime;
        update_tracks(g_animation_time);
        applyTime();
    }
    // Repeating stepped runs wrap here. On a timeline from 0 to 20, a backward time of -0.02 goes
    // to 20 and a forward time of 20.02 goes to 0.
    if (m_currentTime < m_startTime) return endOfRange(true);
    if (m_currentTime > m_endTime) return endOfRange(false);
    m_timeSlider->setPosition(m_currentTime);
    if (m_viewCapture) captureFrame();
    m_timeSlider->setPosition(m_currentTime);
    redrawActiveView();
    ShowFields();
}

void CKeyframeAnimationDialog::captureFrame() {
    // No saver picture in the frames; it stays off after the run.
    switch_screen_saver_off();
    // Without a 3D view this frame is left out, but the run and the capture setting stay on.
    CVelmor3DView* view = active_3d_view();
    if (!view) return;
    // The number in the file name comes from the time and the play step, not from a counter, so
    // the same time and step give the same path in a later run with the same base name.
    const std::string path = frame_capture_path(g_photo_frame_base, frame_number(m_currentTime, m_playStep));
    // The view is first saved as a BMP and then rewritten as a JPEG under the same path, with
    // m_frameImage as the working image. If saving fails, the rewrite is not tried.
    if (view->SaveViewAsBmp(path) && rewrite_bmp_as_jpeg(m_frameImage, path)) return;
    // A run that cannot write its pictures stops at the first failure (one message, not one
    // per frame).
    m_viewCapture = 0;
    // The box has to be unticked before OnStop, which reads the boxes and would otherwise switch
    // the capture on again.
    Box(IDC_VIEW_CAPTURE)->SetValue(false);
    OnStop();
}

void CKeyframeAnimationDialog::photoTick() {
    // One photo at a time: the next waits until the tracer has let the last one go.
    if (!photo_tracer_idle()) return;
    // Returns before the time advances, so without a 3D view the run waits at the same frame
    // instead of missing pictures.
    CVelmor3DView* view = active_3d_view();
    if (!view) return;
    redrawActiveView();
    // Named from the time before the step. With a start at 0 and a play step of 0.04, the photos
    // belong to 0, 0.04, 0.08 and so on.
    g_photo_file_path = frame_photo_path(g_photo_frame_base, frame_number(m_currentTime, m_playStep), g_photo_frame_suffix);
    int mode = 1;
    start_run_photo(*view, &mode, g_photo_file_path, m_photoProgress);

    // The time moves on only after the photo has been started, so the first picture shows the time
    // at which the run began.
    m_currentTime = static_cast<float>(m_playState == kBackward ? m_currentTime - m_playStep : m_currentTime + m_playStep);
    g_animation_time = m_currentTime;
    update_tracks(g_animation_time);
    applyTime();
    if (m_currentTime < m_startTime) return endOfRange(true);
    // Past the end the next tick ends the run; the fields must not show a time beyond the end,
    // which would stretch the timeline to it.
    if (m_currentTime > m_endTime) return;
    m_timeSlider->setPosition(m_currentTime);
    redrawActiveView();
    ShowFields();
}

// ---- recording -----------------------------------------------------------------------------

void CKeyframeAnimationDialog::growEndAfterRecording(float cap) {
    // Leaves the timeline alone while another set step fits. At time 20 with an end of 20 and a
    // step of 1, the end becomes 21, and the OnStepForward that follows reaches 21 instead of
    // wrapping to the start. The cap stops the growth, and recording at the cap then wraps.
    if (!(m_setStep + m_currentTime > m_endTime)) return;
    TransferDataFromWindow();
    m_endTime = std::min(m_endTime + m_setStep, cap);
    ShowFields();
    refreshRuler();
    m_timeSlider->setPosition(m_currentTime);
}

void CKeyframeAnimationDialog::OnSetFrame() {
    g_setting_path = 0;
    g_animation_time = m_currentTime;
    g_current_camera = g_perspective_camera;
    insert_keyframes_at_time(g_animation_time);
    // Adds one mark at the thumb instead of collecting the marks again from every object. After
    // that the end grows if needed and the thumb steps on, so pressing the button repeatedly
    // records key after key.
    m_timeSlider->addKeyMark(m_timeSlider->getPosition());
    m_timeSlider->Refresh(false);
    growEndAfterRecording(kSetFrameEndCap);
    OnStepForward();
}

void CKeyframeAnimationDialog::OnSetPath() {
    // Stays 1 while the point is set and through OnStepForward, and goes back to 0 at the end, so
    // ordinary key recording doesn't run with it set.
    g_setting_path = 1;
    g_animation_time = m_currentTime;
    set_motion_path_point(g_animation_time);
    m_timeSlider->addKeyMark(m_timeSlider->getPosition());
    m_timeSlider->Refresh(false);
    growEndAfterRecording(kSetPathEndCap);
    OnStepForward();
    g_setting_path = 0;
}

void CKeyframeAnimationDialog::OnAutoSet() {
    TransferDataFromWindow();
    g_auto_set_keyframes = m_autoSet;
    m_realTime = 0;
    m_timer.Stop();
    if (m_autoSet) {
        // The tick and the time stored below form a pair from which OnTick computes the recording
        // time, so they must be taken together. The first key is set here at the thumb and
        // OnStepForward then moves the thumb on: with the thumb at 3 and a set step of 1, the next
        // key waits for 4. Timer events arrive through the event loop, so no tick comes in
        // between.
        g_autoset_base_tick = time_get_time();
        m_currentTime = m_timeSlider->getPosition();
        g_animation_time = m_currentTime;
        g_autoset_base_time = m_currentTime;
        g_current_camera = g_perspective_camera;
        insert_keyframes_at_time(g_animation_time);
        m_timer.Start(1);
        OnStepForward();
    }
    ShowFields();
}

void CKeyframeAnimationDialog::OnClearAllAnimation() {
    // The run stops before the question is asked, so it stays stopped even if the answer is no.
    OnStop();
    if (message_box_yes_no("你确定要清除全部物体的动画吗 ?") != MessageAnswer::Yes) return;
    OnGoToStart();
    // The scene is posed at time 0 while the keys still exist; once they are gone there is nothing
    // left to pose it from.
    set_animation_time(0.0);
    clear_all_keyframes();
    g_sound_keyframes.clear();
    g_narration_keyframes.clear();
    g_motion_path.clear();
    m_timeSlider->clearKeyMarks();
    redrawActiveView();
    Refresh();
}

void CKeyframeAnimationDialog::OnClearAllFrames() {
    OnStop();
    if (message_box_yes_no("你确定要清除全部所选物体的关键帧动画吗 ?") != MessageAnswer::Yes) return;
    OnGoToStart();
    set_animation_time(0.0);
    clear_selected_keyframes();
    m_timeSlider->clearKeyMarks();
    // Sounds and narration belong to no selected object; they are cleared along with the
    // selection's keys only while the sound setting is on.
    if (g_background_sound_on) {
        g_sound_keyframes.clear();
        g_narration_keyframes.clear();
    }
    redrawActiveView();
    Refresh();
}

void CKeyframeAnimationDialog::OnReverseTiming() {
    // Gets the length of the animation and not the end of the timeline, so the empty time after
    // the last key is not passed on.
    reverse_timing(get_animation_length());
    redrawActiveView();
    OnGoToStart();
}

void CKeyframeAnimationDialog::OnClearPath() {
    g_motion_path.clear();
    // Marks that OnSetPath added belong to no object or camera key, so collecting the marks again
    // from the keys removes them.
    RefreshAllKeyMarks();
    ShowFields();
}

void CKeyframeAnimationDialog::OnInsertTime() {
    OnStop();
    if (!m_insertTimeDialog) m_insertTimeDialog = new CInsertTimeDialog(this, this);
    // Set before the dialog is shown, so that its edits can find this window and refresh its
    // slider and marks. The dialog is made once and shown without blocking; Raise brings forward
    // one that is already open behind this window.
    g_keyframe_dialog = this;
    m_insertTimeDialog->Show();
    m_insertTimeDialog->Raise();
}

void CKeyframeAnimationDialog::OnClearFrame() {
    OnStop();
    if (!m_deleteKeyframesDialog) m_deleteKeyframesDialog = new CDeleteKeyframesDialog(this, this);
    g_keyframe_dialog = this;
    m_deleteKeyframesDialog->Show();
    m_deleteKeyframesDialog->Raise();
}

void CKeyframeAnimationDialog::OnInsertSound() { SoundDialog()->ShowModal(); }

void CKeyframeAnimationDialog::OnInsertNarration() { NarrationDialog()->ShowModal(); }

// ---- check boxes ---------------------------------------------------------------------------

void CKeyframeAnimationDialog::OnViewCapture() {
    // The fields are read first because ShowFields at the end writes them all again. If the file
    // choice is cancelled, m_viewCapture goes to 0 and that same ShowFields unticks the box.
    TransferDataFromWindow();
    if (m_viewCapture) {
        FileChooserRequest request;
        request.filter = "image file (*.jpg)|*.jpg||";
        request.folder = join_path(g_app_path, "动画");
        request.fileName = "*.jpg";
        const std::optional<FileChoice> choice = ui_services().chooseFileToSave(request);
        if (choice && !choice->path.empty()) {
            g_photo_frame_base = frame_name_stem(choice->path);
            m_currentTime = m_startTime;
            // The direction of the next run; nothing starts here.
            m_playState = kForward;
            // A repeating run would pass through the same times, and so the same file names, again
            // and again; both the member and the global are cleared.
            m_repeat = 0;
            g_keyframe_repeat = 0;
        } else {
            m_viewCapture = 0;
        }
    }
    ShowFields();
}

void CKeyframeAnimationDialog::OnPhoto() {
    TransferDataFromWindow();
    if (m_photo) {
        // Has to come before m_playState is set, since OnStop resets it. The current time is kept,
        // so the photo run begins where the thumb stands.
        OnStop();
        if (ask_run_photo_size(g_photo_frame_base, g_photo_frame_suffix)) {
            m_playState = kForward;
            m_repeat = 0;
            g_keyframe_repeat = 0;
        } else {
            m_photo = 0;
        }
    }
    ShowFields();
}

void CKeyframeAnimationDialog::OnRepeat() {
    // Reads just its own box, so text still being typed in the fields is neither checked nor
    // overwritten.
    m_repeat = Box(IDC_REPEAT)->GetValue() ? 1 : 0;
    g_keyframe_repeat = m_repeat;
}

void CKeyframeAnimationDialog::OnCamera() {
    m_camera = Box(IDC_CAMERA)->GetValue() ? 1 : 0;
    g_camera_animation_on = m_camera;
    ShowFields();
}

void CKeyframeAnimationDialog::OnCurvePath() {
    m_curvePath = Box(IDC_CURVE_PATH)->GetValue() ? 1 : 0;
    g_curve_path_on = m_curvePath;
    redrawActiveView();
}

void CKeyframeAnimationDialog::OnSoundBox() {
    TransferDataFromWindow();
    g_background_sound_on = m_sound;
    // Switching off silences what is playing at once. Switching on only sets the flag and starts
    // nothing.
    if (!m_sound) {
        g_sound_keyframes.stopAll();
        g_narration_keyframes.stop();
    }
}

void CKeyframeAnimationDialog::OnRealTime() {
    // Real-time play and real-time recording exclude each other.
    g_auto_set_keyframes = 0;
    if (m_autoSet) {
        m_autoSet = 0;
        // The box is cleared as well as the member, because the fields are read at the end and a
        // ticked box would set m_autoSet again. The timer stops only if no playback is using it.
        Box(IDC_AUTO_SET)->SetValue(false);
        if (m_playState == kStopped) m_timer.Stop();
    }
    TransferDataFromWindow();
}

void CKeyframeAnimationDialog::OnAnimateWhileRoaming() {
    TransferDataFromWindow();
    g_animate_while_roaming = m_animateWhileRoaming;
}

void CKeyframeAnimationDialog::OnAnimatedTexture() {
    TransferDataFromWindow();
    g_animated_texture_on = m_animatedTexture;
}

void CKeyframeAnimationDialog::OnPathBackwards() {
    TransferDataFromWindow();
    g_path_backwards = m_pathBackwards;
    ShowFields();
}

// ---- key marks -----------------------------------------------------------------------------

void CKeyframeAnimationDialog::markObjectKeys(const SceneObject* object) {
    // An object that is null or has no keys adds no marks.
    for (const ObjectKeyframe* k = object ? object->keyframes : nullptr; k; k = k->next)
        m_timeSlider->addKeyMark(static_cast<float>(k->time));
}

void CKeyframeAnimationDialog::markCharacterKeys(const Character* character) {
    // A character is marked by the keys of its first limb.
    if (character && character->limbs && character->limb_count > 0) markObjectKeys(&character->limbs[0]);
}

bool CKeyframeAnimationDialog::markCameraKeys() {
    const Camera* camera = g_perspective_camera;
    // Without camera keys the camera setting is left as the user has it; it is never switched off
    // here.
    if (!camera || !camera->keyframes) return false;
    for (const CameraKeyframe* k = camera->keyframes; k; k = k->next)
        m_timeSlider->addKeyMark(static_cast<float>(k->time));
    // Keys of the camera are played only with camera animation on.
    m_camera = 1;
    g_camera_animation_on = 1;
    // The box is set directly and not through ShowFields, which would overwrite the fields and
    // could apply a new time. SetValue sends no event, so OnCamera doesn't run.
    if (wxCheckBox* box = Box(IDC_CAMERA)) box->SetValue(true);
    return true;
}

void CKeyframeAnimationDialog::ShowKeyMarks(int filterId) {
    // Remembered so that RefreshSelectedKeyMarks knows whether the marks on show depend on the
    // selection. The old marks are cleared first, as the mark methods only add.
    m_markFilter = filterId;
    m_timeSlider->clearKeyMarks();
    const bool characters = filterId == IDC_MARKS_ALL || filterId == IDC_MARKS_CHARACTERS;
    const bool objects = filterId == IDC_MARKS_ALL || filterId == IDC_MARKS_OBJECTS;
    if (characters && g_characters) {
        for (int32_t i = 0; i < used_characters(); ++i) {
            // The shared current character and current object serve as loop variables and
            // afterwards point at the last entry visited, so code that relies on them has to set
            // them again after this call.
            g_current_character = &g_characters[i];
            markCharacterKeys(g_current_character);
        }
    }
    if (objects && g_scene_objects) {
        for (int32_t i = 0; i < used_objects(); ++i) {
            g_current_object = &g_scene_objects[i];
            markObjectKeys(g_current_object);
        }
    }
    if (filterId == IDC_MARKS_ALL || filterId == IDC_MARKS_CAMERA) markCameraKeys();
    if (filterId == IDC_MARKS_SELECTED) {
        // A character number of 0 or below counts as no character selected.
        if (g_character_selection && g_character_selection->character > 0)
            markCharacterKeys(character_at(g_character_selection->character));
        for_each_listed_object([this](SceneObject* o) { markObjectKeys(o); });
    }
    m_timeSlider->Refresh(false);
    Refresh(false);
}

void CKeyframeAnimationDialog::RefreshSelectedKeyMarks() {
    // With the other filters a change of selection doesn't alter the marks, so nothing is rebuilt.
    if (m_markFilter == IDC_MARKS_SELECTED) ShowKeyMarks(IDC_MARKS_SELECTED);
}

void CKeyframeAnimationDialog::RefreshAllKeyMarks() {
    // ShowKeyMarks stores the filter it is given, so the user's choice is saved and put back. The
    // ruler then shows all the marks, while a later change of selection still finds the filter
    // that was chosen.
    const int filter = m_markFilter;
    ShowKeyMarks(IDC_MARKS_ALL);
    m_markFilter = filter;
    redrawActiveView();
}

// ---- what other windows call ---------------------------------------------------------------

void CKeyframeAnimationDialog::ApplyStartTime() {
    m_currentTime = m_startTime;
    ShowCurrentTime();
}

void CKeyframeAnimationDialog::ShowCurrentTime() {
    // Poses the scene and moves the thumb but has no redraw of its own; the view is redrawn
    // through ShowFields when the shown time changes.
    g_animation_time = m_currentTime;
    applyTime();
    m_timeSlider->setPosition(m_currentTime);
    ShowFields();
}

// ---- window --------------------------------------------------------------------------------

void CKeyframeAnimationDialog::OnCancel() {
    // Stopped first, so that nothing the run started (timer, sounds, the playing flag) outlives it.
    OnStop();
    m_playState = kStopped;
    m_timer.Stop();
    g_auto_set_keyframes = 0;
    // Leaves the scene at the start of the timeline, not in the pose where the run stopped. It
    // needs the window's fields and slider, so it comes before Hide.
    OnGoToStart();
    redrawActiveView();
    m_frameImage.freeImage();
    g_motion_path.clear();
    if (g_background_player) g_background_player->stop();
    // The window is hidden, not destroyed, so its settings and s_current remain and the refresh
    // functions for opening and saving still reach it.
    Hide();
    g_narration_keyframes.speaker().stop();
}

void CKeyframeAnimationDialog::OnClose(wxCloseEvent& event) {
    // A close that can't be refused has to end the window for real, and the destructor then does
    // the stopping. Any other close is treated like the close button.
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    OnCancel();
}

void CKeyframeAnimationDialog::OnActivate(wxActivateEvent& event) {
    // Lets wxWidgets do its own activation handling as well, which includes restoring the focus.
    event.Skip();
    // Switching to another window silences the sounds, but the timer and the play state are left
    // alone, so a run goes on.
    if (!event.GetActive()) stopSounds();
}

void CKeyframeAnimationDialog::OnSliderNotify(wxCommandEvent&) {
    // A dropped or edited thumb: its time becomes the current time.
    m_currentTime = m_timeSlider->getPosition();
    g_animation_time = m_currentTime;
    // The changed text makes ShowFields run the current-time change, and that poses the scene and
    // redraws the view; this is why applyTime isn't called here.
    ShowFields();
}

/*
 * Runs the environment window: a notebook with a gravity, a lights and a wind page, inside a small
 * frame that hides instead of closing. The lights and wind pages edit one numbered source at a
 * time through m_values, a working copy that select functions fill and write or spin functions
 * carry back to the scene. When such a function returns false, Refused selects the same number
 * again, so the page shows the scene's values and not the rejected ones. Exchange goes one way,
 * from members to controls; reading the controls is left to the handlers. Changes that affect the
 * picture end with a redraw, and changes of a source count also rebuild the scene tree.
 */
#include "dialogs/environment_sheet.h"

#include "widgets/number_field_rows.h"
#include "widgets/scene_tree_kinds.h"
#include "widgets/ui_host.h"
#include "widgets/float_fields.h"
#include "garment/simulation_setup.h"
#include "platform/profile.h"
#include "platform/ui_services.h"
#include "scene/lights_winds.h"
#include "views/velmor_3d_view.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <climits>
#include <cmath>
#include <string>

// When set, this answers choose_colour in place of the wx colour dialog; an empty result counts as
// a cancel.
EnvironmentColourChooser g_environment_colour_chooser;

namespace {

std::optional<wxColour> choose_colour(wxWindow* parent, const wxColour& start) {
    if (g_environment_colour_chooser) return g_environment_colour_chooser(parent, start);
    wxColourData data;
    data.SetColour(start);
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.GetColourData().GetColour();
}

// Colour components 0..1 as a colour (x 255, cut to an integer) and back (/ 255).
unsigned char to_byte(double c) { return static_cast<unsigned char>(static_cast<int>(c * 255.0)); }
// The cut loses a little on a round trip: 0.5 gives 127.5, so 127, which comes back as about
// 0.498.
wxColour to_colour(double r, double g, double b) { return wxColour(to_byte(r), to_byte(g), to_byte(b)); }

// The 3D view whose background the gravity page shows and changes (null without a frame).
CVelmor3DView* background_view() {
    // The view is looked up on each call and not kept, since it depends on the active view. The
    // cast also gives null when the window found is not a 3D view, so callers have to test the
    // result.
    if (!g_view_host) return nullptr;
    return dynamic_cast<CVelmor3DView*>(
        g_view_host->GetViewWindow(background_view_for(g_view_host->GetActiveViewIndex())));
}

// GetValue returns a copy, so trimming both ends here leaves the text in the field untouched.
bool is_blank(wxTextCtrl* edit) { return edit->GetValue().Trim().Trim(false).empty(); }

// A typed int: a text that is not a number brings the prompt and gives nullopt; an empty field
// is taken as not typed yet. With a range, a value outside it brings the range prompt and is
// then kept, for the caller to bound.
std::optional<int> typed_int(wxTextCtrl* edit, int lower = INT_MIN, int upper = INT_MAX) {
    // Text events also arrive while the user clears a field to type a new number; testing for
    // blank first keeps the prompt from popping up at that moment.
    if (is_blank(edit)) return std::nullopt;
    int value = 0;
    // Read with the full int range, so that only unusable text ends here. The caller's range is
    // tested separately below: with 1..8, a typed 12 brings the range prompt and is still returned
    // as 12.
    if (!read_int_field(edit, value, INT_MIN, INT_MAX)) return std::nullopt;
    if (value < lower || value > upper) message_box_ok(std::string(field_integer_range_prompt(lower, upper).utf8_str()));
    return value;
}

std::optional<double> typed_double(wxTextCtrl* edit) {
    if (is_blank(edit)) return std::nullopt;
    double value = 0;
    if (!read_double_field(edit, value)) return std::nullopt;
    return value;
}

// The page members are floats: a number beyond their range would be stored as infinity.
std::optional<float> typed_float(wxTextCtrl* edit) {
    // The test is made after narrowing: 1e39 is a finite double but lies beyond the float limit of
    // about 3.4e38, so it brings the number prompt and gives nullopt.
    const auto value = typed_double(edit);
    if (!value) return std::nullopt;
    if (!std::isfinite(static_cast<float>(*value))) {
        message_box_ok(std::string(field_number_prompt().utf8_str()));
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

// The three position fields into the page's x, y and z: all or none, each within the float range.
template <class PageValues>
bool read_position_fields(wxTextCtrl* const* edits, PageValues& values) {
    // Works on a copy: if z turns out bad, x and y have not yet reached the page. The members are
    // assigned only after the three numbers have passed.
    float read[3] = {values.x, values.y, values.z};
    if (!read_float_fields(edits, read, 3)) return false;
    for (float v : read)
        if (!std::isfinite(v)) {
            message_box_ok(std::string(field_number_prompt().utf8_str()));
            return false;
        }
    values.x = read[0];
    values.y = read[1];
    values.z = read[2];
    return true;
}

// A template because the light and the wind page values are separate types that share only the
// member names x, y and z.
template <class PageValues>
void show_position_fields(wxTextCtrl* const* edits, const PageValues& values) {
    const float position[3] = {values.x, values.y, values.z};
    for (int axis = 0; axis < 3; ++axis) refresh_float_field(edits[axis], position[axis]);
}

// A field with its label and spin button in a grid row; the field's change handler is bound.
wxTextCtrl* add_field(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int editId, int spinId,
                      std::function<void(int)> onSpin, std::function<void()> onChange) {
    // The row is built before the handler is bound, so nothing that happens during its creation
    // reaches the page. An empty onChange leaves the field without a handler, as the position
    // fields want: their text is read only when 应用 is pressed.
    wxTextCtrl* edit = add_float_row(parent, grid, label, editId, spinId, std::move(onSpin));
    if (onChange) edit->Bind(wxEVT_TEXT, [f = std::move(onChange)](wxCommandEvent&) { f(); });
    return edit;
}

// Three columns, for the label, the field and the spin button that add_field puts in a row.
wxFlexGridSizer* field_grid() {
    auto* grid = new wxFlexGridSizer(3, 4, 4);
    return grid;
}

// The point and the other type button side by side, each calling onType.
wxSizer* type_row(wxRadioButton* point, wxRadioButton* other, const std::function<void()>& onType) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxRadioButton* radio : {point, other}) {
        // Both buttons are bound because wx reports only the one that becomes selected. onType
        // gets no argument and has to ask the buttons for their state.
        radio->Bind(wxEVT_RADIOBUTTON, [onType](wxCommandEvent&) { onType(); });
        row->Add(radio, 0, wxRIGHT, 12);
    }
    return row;
}

// The labels and control ids of the x, y and z rows.
struct PositionFieldIds {
    const char* labels[3];
    int edits[3];
    int spins[3];
};

// The x, y, z fields with their spins in `box`; a spin calls onSpin(axis, direction).
void add_position_fields(wxStaticBoxSizer* box, const PositionFieldIds& ids,
                         const std::function<void(int, int)>& onSpin, wxTextCtrl* (&position)[3]) {
    // Fills position in the order x, y, z. That index is also the axis number handed to onSpin, so
    // the arrays in ids must keep the same order.
    auto* grid = field_grid();
    for (int axis = 0; axis < 3; ++axis)
        position[axis] = add_field(box->GetStaticBox(), grid, ids.labels[axis], ids.edits[axis], ids.spins[axis],
                                   [onSpin, axis](int d) { onSpin(axis, d); }, nullptr);
    box->Add(grid, 0, wxALL, 4);
}

}  // namespace

// ---- Swatch ---------------------------------------------------------------------------------

CColourSwatch::CColourSwatch(wxWindow* parent, int id, std::function<std::optional<wxColour>()> colour,
                             std::function<void()> onClick)
    : wxPanel(parent, wx_control_id(id), wxDefaultPosition, wxSize(60, 22), wxBORDER_SUNKEN),
      m_colour(std::move(colour)) {
    // The swatch stores no colour: it asks m_colour at each paint, so after a change its owner
    // only has to refresh it. With no colour to show, the plain panel background remains.
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        // Created even when there is nothing to draw: on Windows a paint handler without a
        // wxPaintDC leaves the area invalid, and paint events keep coming.
        wxPaintDC dc(this);
        if (const auto c = m_colour()) {
            dc.SetBrush(wxBrush(*c));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(GetClientRect());
        }
    });
    Bind(wxEVT_LEFT_DOWN, [f = std::move(onClick)](wxMouseEvent&) { f(); });
}

// ---- Gravity page ---------------------------------------------------------------------------

CEnvironmentGravityPage::CEnvironmentGravityPage(wxWindow* parent) : wxPanel(parent) {
    // The page starts from the values in force in the scene, so opening it changes nothing.
    m_airViscosity = static_cast<float>(g_air_viscosity);
    m_gravity = gravity_switch() ? 1 : 0;

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_gravityBox = new wxCheckBox(this, wx_control_id(IDC_GRAVITY), wxString::FromUTF8("重力"));
    m_gravityBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnGravity(); });
    top->Add(m_gravityBox, 0, wxALL, 8);

    auto* grid = field_grid();
    m_viscosityEdit = add_field(this, grid, "空气粘度:", IDC_AIR_VISCOSITY, IDC_AIR_VISCOSITY_SPIN,
                                [this](int d) { OnAirViscositySpin(d); }, [this] { OnAirViscosityChange(); });
    top->Add(grid, 0, wxLEFT | wxRIGHT, 8);

    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    colourRow->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("背景颜色:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // The colour comes from the view at paint time, so the swatch follows a change of the active
    // view at its next repaint and stays unpainted while there is no 3D view.
    m_swatch = new CColourSwatch(
        this, IDC_BACKGROUND_SWATCH,
        []() -> std::optional<wxColour> {
            CVelmor3DView* view = background_view();
            if (!view) return std::nullopt;
            const float* rgb = view->Background();
            return to_colour(rgb[0], rgb[1], rgb[2]);
        },
        [this] { OnBackgroundSwatch(); });
    colourRow->Add(m_swatch);
    top->Add(colourRow, 0, wxALL, 8);

    auto* musicRow = new wxBoxSizer(wxHORIZONTAL);
    auto* music = new wxButton(this, wx_control_id(IDC_MUSIC_BUTTON), wxString::FromUTF8("音乐"));
    // Bound on the page: a click reaches it from the button, as does the command sent to the page.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMusic(); }, music->GetId());
    musicRow->Add(music, 0, wxRIGHT, 6);
    m_pathEdit = new wxTextCtrl(this, wx_control_id(IDC_MUSIC_PATH), wxEmptyString, wxDefaultPosition, wxSize(240, -1));
    musicRow->Add(m_pathEdit, 1);
    top->Add(musicRow, 0, wxALL | wxEXPAND, 8);
    SetSizerAndFit(top);

    m_musicPath = read_profile_string(settings_file_path(), "OPTION", "BACKGROUND_SOUND_FILE", " ", 1024);
    // Has to come after the controls are created and m_musicPath is read, since it writes into the
    // controls from the members.
    Exchange();
}

void CEnvironmentGravityPage::Exchange() {
    m_gravityBox->SetValue(m_gravity != 0);
    refresh_float_field(m_viscosityEdit, m_airViscosity);
    // ChangeValue, unlike SetValue, sends no text event.
    m_pathEdit->ChangeValue(wxString::FromUTF8(m_musicPath));
}

void CEnvironmentGravityPage::OnGravity() {
    m_gravity = m_gravityBox->GetValue() ? 1 : 0;
    set_gravity_switch(m_gravity != 0);
}

void CEnvironmentGravityPage::OnAirViscosityChange() {
    // Runs on each keystroke. Blank or unusable text leaves the viscosity as it was, so a
    // half-typed number does no harm.
    const auto typed = typed_float(m_viscosityEdit);
    if (!typed) return;
    // The page keeps what set_air_viscosity returns, not the typed number, and Exchange then shows
    // that. The wind page holds a copy of its own, which this does not touch.
    m_airViscosity = static_cast<float>(set_air_viscosity(*typed));
    Exchange();
}

void CEnvironmentGravityPage::OnAirViscositySpin(int direction) {
    m_airViscosity = static_cast<float>(spin_air_viscosity(m_airViscosity, direction));
    Exchange();
}

void CEnvironmentGravityPage::OnBackgroundSwatch() {
    CVelmor3DView* view = background_view();
    if (!view) return;
    // This points at the view's own three floats: writing through it below changes the background
    // directly, with no setter to call.
    float* rgb = view->Background();
    const auto chosen = choose_colour(this, to_colour(rgb[0], rgb[1], rgb[2]));
    if (chosen) {
        // Bytes go back to 0..1 by dividing by 255: 255 gives 1.0 and 51 gives 0.2.
        rgb[0] = static_cast<float>(chosen->Red() * (1.0 / 255));
        rgb[1] = static_cast<float>(chosen->Green() * (1.0 / 255));
        rgb[2] = static_cast<float>(chosen->Blue() * (1.0 / 255));
        // Refresh only marks the swatch as dirty; Update paints it at once, before the views are
        // redrawn.
        m_swatch->Refresh();
        m_swatch->Update();
    }
    // Reached after a cancel too. The background view need not be the active one, so both are
    // redrawn.
    view->Refresh(false);
    redraw_active_view();
}

void CEnvironmentGravityPage::OnMusic() {
    FileChooserRequest request;
    // Only what the music player takes: MP3 and WAV.
    request.filter = "Audio Files {*.mp3;*.wav}|*.mp3;*.wav|All Files {*.*}|*.*||";
    request.fileName = "*.mp3";
    // A cancelled chooser gives no choice, and a file that check_background_music turns down gives
    // no stored path; in both cases the global and the page keep their old values.
    if (const auto choice = ui_services().chooseFileToOpen(request)) {
        // A file the player cannot take is reported, and the music stays as it was.
        if (const auto stored = check_background_music(choice->path)) {
            g_background_sound_file = *stored;
            m_musicPath = *stored;
        }
    }
    // Also drops text typed by hand into the path field, because the field is set from m_musicPath
    // again and its text is not read in this page.
    Exchange();
    // Written on every way through, a cancel included; the setting then receives the sound file
    // that is in force.
    write_profile_string(settings_file_path(), "OPTION", "BACKGROUND_SOUND_FILE", g_background_sound_file);
}

// ---- Lights page ----------------------------------------------------------------------------

CEnvironmentLightsPage::CEnvironmentLightsPage(wxWindow* parent) : wxPanel(parent) {
    // Lights are numbered from 1, so the page opens on the first one. Without lights the global
    // page pointer is cleared, so that it does not keep pointing at an earlier selection.
    if (g_light_count > 0) {
        m_values.count = g_light_count;
        select_light_page(1, m_values);
    } else {
        g_current_light_page = nullptr;
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* numbers = field_grid();
    m_countEdit = add_field(this, numbers, "光源数目:", IDC_LIGHT_COUNT, IDC_LIGHT_COUNT_SPIN,
                            [this](int d) { OnCountSpin(d); }, [this] { OnCountChange(); });
    m_numberEdit = add_field(this, numbers, "光源编号", IDC_LIGHT_NUMBER, IDC_LIGHT_NUMBER_SPIN,
                             [this](int d) { OnNumberSpin(d); }, [this] { OnNumberChange(); });
    top->Add(numbers, 0, wxALL, 8);

    // wxRB_GROUP starts a new group and the next button joins it, which makes the two exclude each
    // other. A radio button put between them would become part of the choice.
    m_point = new wxRadioButton(this, wx_control_id(IDC_POINT), wxString::FromUTF8("点光源"), wxDefaultPosition,
                                wxDefaultSize, wxRB_GROUP);
    m_direction = new wxRadioButton(this, wx_control_id(IDC_DIRECTION), wxString::FromUTF8("方向光源"));
    top->Add(type_row(m_point, m_direction, [this] { OnType(); }), 0, wxLEFT | wxRIGHT, 8);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("位置或方向"));
    add_position_fields(box, {{"x :", "y :", "z :"}, {IDC_X, IDC_Y, IDC_Z}, {IDC_X_SPIN, IDC_Y_SPIN, IDC_Z_SPIN}},
                        [this](int axis, int d) { OnPositionSpin(axis, d); }, m_position);
    auto* apply = new wxButton(box->GetStaticBox(), wx_control_id(IDC_APPLY), wxString::FromUTF8("应用"));
    // Bound on the page although the button sits in the static box: button clicks are command
    // events and travel up through the parents.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, apply->GetId());
    box->Add(apply, 0, wxALL, 4);
    top->Add(box, 0, wxALL, 8);

    auto* switches = new wxBoxSizer(wxHORIZONTAL);
    m_on = new wxCheckBox(this, wx_control_id(IDC_ON), wxString::FromUTF8("开亮"));
    m_shadows = new wxCheckBox(this, wx_control_id(IDC_SHADOWS), wxString::FromUTF8("产生阴影"));
    m_highlights = new wxCheckBox(this, wx_control_id(IDC_HIGHLIGHTS), wxString::FromUTF8("产生反光"));
    // The three boxes share one handler, which reads them together and writes them as a set.
    for (wxCheckBox* check : {m_on, m_shadows, m_highlights}) {
        check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSwitches(); });
        switches->Add(check, 0, wxRIGHT, 12);
    }
    top->Add(switches, 0, wxLEFT | wxRIGHT, 8);

    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    colourRow->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("颜色")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_swatch = new CColourSwatch(
        this, IDC_COLOUR_SWATCH,
        [this]() -> std::optional<wxColour> {
            // Looked up by number at each paint instead of keeping a pointer, so the swatch
            // follows the selection and copes with a light that has gone.
            const SceneLight* light = light_by_number(m_values.number);
            if (!light) return std::nullopt;
            return to_colour(light->diffuse.x, light->diffuse.y, light->diffuse.z);
        },
        [this] { OnColourSwatch(); });
    colourRow->Add(m_swatch);
    top->Add(colourRow, 0, wxALL, 8);
    SetSizerAndFit(top);
    Exchange();
}

// Setting check boxes and radio buttons from code raises no wx event, so showing a light does not
// run OnType or OnSwitches. Type 1 is a direction light; other values show as a point light.
void CEnvironmentLightsPage::Exchange() {
    show_int_field(m_countEdit, m_values.count);
    show_int_field(m_numberEdit, m_values.number);
    show_position_fields(m_position, m_values);
    if (m_values.type == 1) m_direction->SetValue(true);
    else m_point->SetValue(true);
    m_on->SetValue(m_values.on != 0);
    m_shadows->SetValue(m_values.casts_shadows != 0);
    m_highlights->SetValue(m_values.makes_highlights != 0);
}

void CEnvironmentLightsPage::SelectLight(int n) {
    select_light_page(n, m_values);
    // Number 0 means that no light is selected: the fields are still shown, but there is nothing
    // to redraw in the view or the swatch.
    if (m_values.number == 0) {
        Exchange();
        return;
    }
    Exchange();
    redraw_active_view();
    m_swatch->Refresh();
}

// Called when a write or spin returns false. By then m_values may already hold the rejected value;
// selecting the same number again loads the page anew and shows it.
void CEnvironmentLightsPage::Refused() { SelectLight(m_values.number); }

// The shared end of typing and spinning. The count is set first because the fields, swatch, view
// and tree shown afterwards depend on it; fromSpin is only passed on to set_light_count.
void CEnvironmentLightsPage::CountChanged(int count, bool fromSpin) {
    set_light_count(count, fromSpin, m_values);
    Exchange();
    m_swatch->Refresh();
    redraw_active_view();
    ui_services().rebuildTree();
}

void CEnvironmentLightsPage::OnCountChange() {
    // A count outside 1..kMaxLights brings the prompt but is still passed on, as typed_int returns
    // it unbounded.
    if (const auto typed = typed_int(m_countEdit, 1, kMaxLights)) CountChanged(*typed, false);
}

// The new count is not bounded here: with 1 light and a spin down, 0 goes to set_light_count,
// marked as coming from a spin.
void CEnvironmentLightsPage::OnCountSpin(int direction) { CountChanged(m_values.count + direction, true); }

void CEnvironmentLightsPage::OnNumberChange() {
    if (const auto typed = typed_int(m_numberEdit, 1, kMaxLights)) SelectLight(*typed);
}

void CEnvironmentLightsPage::OnNumberSpin(int direction) {
    // Puts the new number into m_values; SelectLight then takes it from there and also redraws the
    // view and the swatch.
    spin_light_number(m_values.number, direction, m_values);
    SelectLight(m_values.number);
}

void CEnvironmentLightsPage::OnType() {
    // Without lights there is nothing to write to, so the click is ignored. The other editing
    // handlers of this page start with the same test.
    if (g_light_count == 0) return;
    m_values.type = m_direction->GetValue() ? 1 : 0;
    if (!write_light_type(m_values)) return Refused();
    redraw_active_view();
}

void CEnvironmentLightsPage::OnSwitches() {
    if (g_light_count == 0) return;
    // All three are read whichever box was clicked, because write_light_switches takes the whole
    // page.
    m_values.on = m_on->GetValue() ? 1 : 0;
    m_values.casts_shadows = m_shadows->GetValue() ? 1 : 0;
    m_values.makes_highlights = m_highlights->GetValue() ? 1 : 0;
    if (!write_light_switches(m_values)) return Refused();
    redraw_active_view();
}

// A spin changes the light at once, while typed coordinates wait for 应用. Exchange then shows the
// new value in the fields.
void CEnvironmentLightsPage::OnPositionSpin(int axis, int direction) {
    if (g_light_count == 0) return;
    if (!spin_light_position(m_values, axis, direction)) return Refused();
    Exchange();
    redraw_active_view();
}

void CEnvironmentLightsPage::OnColourSwatch() {
    if (g_light_count == 0) return;
    const SceneLight* light = light_by_number(m_values.number);
    if (!light) return Refused();
    // The picker opens on the light's present colour. A cancel skips the write and falls through
    // to the redraw.
    if (const auto chosen = choose_colour(this, to_colour(light->diffuse.x, light->diffuse.y, light->diffuse.z))) {
        // The light may have left the table while the dialog was open.
        if (!write_light_colour(m_values, chosen->Red(), chosen->Green(), chosen->Blue())) return Refused();
        m_swatch->Refresh();
        m_swatch->Update();
    }
    redraw_active_view();
}

void CEnvironmentLightsPage::OnApply() {
    if (g_light_count == 0) return;
    // One bad coordinate stops here with the page and the light unchanged. Once the three are
    // read, m_values holds them, so a refused write has to go through Refused to get rid of them.
    if (!read_position_fields(m_position, m_values)) return;
    if (!write_light_position(m_values)) return Refused();
    redraw_active_view();
}

// ---- Wind page ------------------------------------------------------------------------------

CEnvironmentWindPage::CEnvironmentWindPage(wxWindow* parent) : wxPanel(parent) {
    m_airViscosity = g_air_viscosity;
    // Same start as the lights page: wind 1 when there is one, otherwise the global pointer is
    // cleared.
    if (g_wind_count > 0) {
        m_values.count = g_wind_count;
        select_wind_page(1, m_values);
    } else {
        g_current_wind = nullptr;
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = field_grid();
    m_countEdit = add_field(this, grid, "风源数目", IDC_WIND_COUNT, IDC_WIND_COUNT_SPIN,
                            [this](int d) { OnCountSpin(d); }, [this] { OnCountChange(); });
    m_numberEdit = add_field(this, grid, "风编号", IDC_WIND_NUMBER, IDC_WIND_NUMBER_SPIN,
                             [this](int d) { OnNumberSpin(d); }, [this] { OnNumberChange(); });
    // The start, end and speed rows differ only in the spin function given to SpinField; typing
    // goes to a handler for each field.
    m_startEdit = add_field(this, grid, "开始时间", IDC_START, IDC_START_SPIN,
                            [this](int d) { SpinField(spin_wind_start_time, d); }, [this] { OnStartChange(); });
    m_endEdit = add_field(this, grid, "结束时间", IDC_END, IDC_END_SPIN,
                          [this](int d) { SpinField(spin_wind_end_time, d); }, [this] { OnEndChange(); });
    top->Add(grid, 0, wxALL, 8);

    m_point = new wxRadioButton(this, wx_control_id(IDC_POINT), wxString::FromUTF8("点风源"), wxDefaultPosition,
                                wxDefaultSize, wxRB_GROUP);
    m_directional = new wxRadioButton(this, wx_control_id(IDC_DIRECTIONAL), wxString::FromUTF8("方向风源"));
    top->Add(type_row(m_point, m_directional, [this] { OnType(); }), 0, wxLEFT | wxRIGHT, 8);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("源位置或方向"));
    add_position_fields(box, {{"X  :", "Y :", "Z :"}, {IDC_X, IDC_Y, IDC_Z}, {IDC_X_SPIN, IDC_Y_SPIN, IDC_Z_SPIN}},
                        [this](int axis, int d) {
                            // The same steps as SpinField, written out here because a position
                            // spin needs the axis as well and is followed by a redraw.
                            if (g_wind_count == 0) return;
                            if (!spin_wind_position(m_values, axis, d)) return Refused();
                            Exchange();
                            redraw_active_view();
                        },
                        m_position);
    top->Add(box, 0, wxALL, 8);

    auto* more = field_grid();
    m_speedEdit = add_field(this, more, "速度", IDC_SPEED, IDC_SPEED_SPIN,
                            [this](int d) { SpinField(spin_wind_speed, d); }, [this] { OnSpeedChange(); });
    m_viscosityEdit = add_field(this, more, "空气粘度", IDC_AIR_VISCOSITY, IDC_AIR_VISCOSITY_SPIN,
                                [this](int d) { OnAirViscositySpin(d); }, [this] { OnAirViscosityChange(); });
    top->Add(more, 0, wxALL, 8);

    auto* apply = new wxButton(this, wx_control_id(IDC_APPLY), wxString::FromUTF8("应用"));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, apply->GetId());
    top->Add(apply, 0, wxALL, 8);
    SetSizerAndFit(top);
    Exchange();
}

void CEnvironmentWindPage::Exchange() {
    show_int_field(m_countEdit, m_values.count);
    show_int_field(m_numberEdit, m_values.number);
    refresh_float_field(m_startEdit, m_values.start_time);
    refresh_float_field(m_endEdit, m_values.end_time);
    refresh_float_field(m_speedEdit, m_values.speed);
    show_position_fields(m_position, m_values);
    if (m_values.type == 1) m_directional->SetValue(true);
    else m_point->SetValue(true);
    // The viscosity text is replaced only when it does not already read as the current value. With
    // 0.5 in force, a typed "0.50" stays as it is, so the text does not change under the user's
    // hands. The return makes this the last step: a field added below it would sometimes not be
    // shown.
    double shown = 0;
    if (m_viscosityEdit->GetValue().ToCDouble(&shown) && shown == m_airViscosity) return;
    show_double_field(m_viscosityEdit, m_airViscosity);
}

// Unlike SelectLight, this only fills and shows the fields; choosing another wind does not redraw
// the view.
void CEnvironmentWindPage::SelectWind(int n) {
    select_wind_page(n, m_values);
    Exchange();
}

void CEnvironmentWindPage::Refused() { SelectWind(m_values.number); }

void CEnvironmentWindPage::CountChanged(int count, bool fromSpin) {
    set_wind_count(count, fromSpin, m_values);
    Exchange();
    // A typed count leaves the view as it is; only a spin redraws it. The tree is rebuilt in both
    // cases.
    if (fromSpin) redraw_active_view();
    ui_services().rebuildTree();
}

void CEnvironmentWindPage::OnCountChange() {
    // No range is given, so there is no range prompt, and a whole number of any size is passed on
    // to set_wind_count.
    if (const auto typed = typed_int(m_countEdit)) CountChanged(*typed, false);
}

void CEnvironmentWindPage::OnCountSpin(int direction) { CountChanged(m_values.count + direction, true); }

void CEnvironmentWindPage::OnNumberChange() {
    if (const auto typed = typed_int(m_numberEdit)) SelectWind(*typed);
}

void CEnvironmentWindPage::OnNumberSpin(int direction) {
    spin_wind_number(m_values.number, direction, m_values);
    Exchange();
}

// spin is one of the spin_wind functions. It works on m_values and returns false when the change
// is refused, in which case the page is loaded again instead of shown.
void CEnvironmentWindPage::SpinField(bool (*spin)(WindPageValues&, int), int direction) {
    if (g_wind_count == 0) return;
    if (!spin(m_values, direction)) return Refused();
    Exchange();
}

// field must be a member of m_values: write receives only m_values, so a value stored elsewhere
// would not reach the wind. The result is true only when the value was written, and the text then
// stays as typed because Exchange is not called.
bool CEnvironmentWindPage::WriteTyped(wxTextCtrl* edit, float& field, bool (*write)(const WindPageValues&)) {
    if (g_wind_count == 0) return false;
    const auto typed = typed_float(edit);
    if (!typed) return false;
    field = *typed;
    // The value is already in m_values at this point, so a refused write is followed by Refused,
    // which selects the wind again.
    if (write(m_values)) return true;
    Refused();
    return false;
}

void CEnvironmentWindPage::OnStartChange() { WriteTyped(m_startEdit, m_values.start_time, write_wind_start_time); }

void CEnvironmentWindPage::OnEndChange() { WriteTyped(m_endEdit, m_values.end_time, write_wind_end_time); }

void CEnvironmentWindPage::OnSpeedChange() {
    // Of the three typed wind fields only the speed redraws the view, and only after a successful
    // write; the two times ignore the result.
    if (WriteTyped(m_speedEdit, m_values.speed, write_wind_speed)) redraw_active_view();
}

void CEnvironmentWindPage::OnType() {
    if (g_wind_count == 0) return;
    // Same coding as for the lights: 1 for directional, 0 for point. A change of type does not
    // redraw the view.
    m_values.type = m_directional->GetValue() ? 1 : 0;
    if (!write_wind_type(m_values)) Refused();
}

void CEnvironmentWindPage::OnAirViscosityChange() {
    // Read as a double and kept without a cast to float. Exchange compares the field's text with
    // this value exactly, and rounding a typed 0.1 to float would make the two differ.
    const auto typed = typed_double(m_viscosityEdit);
    if (!typed) return;
    m_airViscosity = set_air_viscosity(*typed);
    Exchange();
}

void CEnvironmentWindPage::OnAirViscositySpin(int direction) {
    m_airViscosity = spin_air_viscosity(m_airViscosity, direction);
    Exchange();
}

// This is what 应用 runs: it writes the position and leaves the window open. The other fields of the
// page were written as they were typed or spun.
void CEnvironmentWindPage::OnOK() {
    if (g_wind_count == 0) return;
    if (!read_position_fields(m_position, m_values)) return;
    if (!write_wind_position(m_values)) return Refused();
    redraw_active_view();
}

// ---- Sheet and frame ------------------------------------------------------------------------

CEnvironmentPropertySheet::CEnvironmentPropertySheet(wxWindow* frame) : wxNotebook(frame, wxID_ANY) {
    m_gravityPage = new CEnvironmentGravityPage(this);
    m_lightsPage = new CEnvironmentLightsPage(this);
    m_windPage = new CEnvironmentWindPage(this);
    // The order of the AddPage calls fixes the page indices; it has to agree with kLightsPage and
    // kWindPage, which the scene tree uses to pick a tab.
    AddPage(m_gravityPage, wxString::FromUTF8("重力, 空气粘度, 背景颜色,音乐"));
    AddPage(m_lightsPage, wxString::FromUTF8("光源"));
    AddPage(m_windPage, wxString::FromUTF8("风源"));
    // The handler may hold the plain frame pointer because the frame is the sheet's parent and
    // destroys the sheet with itself.
    Bind(
        wxEVT_MENU,
        [frame](wxCommandEvent&) {
            frame->Hide();
            ui_services().rebuildTree();
        },
        ID_HIDE_SHEET);
}

CEnvironmentPropertyFrame::CEnvironmentPropertyFrame(wxWindow* parent)
    : wxMiniFrame(parent, wxID_ANY, wxString::FromUTF8("环境"), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxFRAME_FLOAT_ON_PARENT) {
    m_sheet = new CEnvironmentPropertySheet(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_sheet, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    // Closing only hides: the pages keep their values until the program ends.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be vetoed is a forced one; skipping it lets the default handler
        // destroy the frame. Otherwise the veto keeps the frame alive, and Hide only takes it off
        // the screen.
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        event.Veto();
        Hide();
    });
}

// ---- The scene tree's way in ----------------------------------------------------------------

bool is_environment_tree_kind(int kind) {
    // The two roots count as well as the single lights and winds, so a click on a heading also
    // opens the sheet.
    return kind == kTreeLightsRoot || kind == kTreeLight || kind == kTreeWindsRoot || kind == kTreeWind;
}

bool open_environment_sheet_for_tree_item(int kind, int lightNumber, int windNumber) {
    // False tells the caller that no sheet was opened, because the item is of another kind or
    // there is no host or window.
    if (!is_environment_tree_kind(kind) || !g_view_host) return false;
    wxWindow* shown = g_view_host->ShowEnvironmentSheet();
    if (!shown) return false;
    auto* frame = dynamic_cast<CEnvironmentPropertyFrame*>(shown);
    // A window was shown, so the answer is true even if it is not this frame type; just the choice
    // of page and source is left out.
    if (!frame) return true;
    CEnvironmentPropertySheet* sheet = frame->GetSheet();
    // A root and its items take the same path, so the number passed in is selected for a root too.
    // Only the number that belongs to the kind is used: windNumber is ignored for lights, and
    // lightNumber for winds.
    if (kind == kTreeLightsRoot || kind == kTreeLight) {
        sheet->SetSelection(CEnvironmentPropertySheet::kLightsPage);
        sheet->m_lightsPage->SelectLight(lightNumber);
    } else {
        sheet->SetSelection(CEnvironmentPropertySheet::kWindPage);
        sheet->m_windPage->SelectWind(windNumber);
    }
    return true;
}

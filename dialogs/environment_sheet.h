// The environment sheet: a small frame holding a notebook of three pages that edit the scene's
// environment at once, without OK or Cancel: gravity, air viscosity, background colour and music;
// the scene lights; the wind sources of the cloth simulation. The document makes the frame once
// and only hides it afterwards, so the pages keep their values between showings.
#pragma once

#include "scene/environment_edits.h"

#include <wx/colour.h>
#include <wx/minifram.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include <functional>
#include <optional>

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

// The colour chooser of the swatches: the desktop's colour dialog preset with `start`; nullopt on
// Cancel. Window tests put their own answer here.
using EnvironmentColourChooser = std::function<std::optional<wxColour>(wxWindow* parent, const wxColour& start)>;
extern EnvironmentColourChooser g_environment_colour_chooser;

// A colour rectangle that calls back on a left click; it paints the colour its source gives.
class CColourSwatch : public wxPanel {
public:
    CColourSwatch(wxWindow* parent, int id, std::function<std::optional<wxColour>()> colour,
                  std::function<void()> onClick);

private:
    std::function<std::optional<wxColour>()> m_colour;
};

class CEnvironmentGravityPage : public wxPanel {
public:
    enum {
        IDC_GRAVITY = 1134,
        IDC_AIR_VISCOSITY = 40043,
        IDC_AIR_VISCOSITY_SPIN = 10942,
        IDC_BACKGROUND_SWATCH = 1212,
        IDC_MUSIC_BUTTON = 1339,
        IDC_MUSIC_PATH = 1340,
    };
    explicit CEnvironmentGravityPage(wxWindow* parent);

    void OnGravity();
    void OnAirViscosityChange();
    void OnAirViscositySpin(int direction);
    void OnBackgroundSwatch();
    void OnMusic();

    int m_gravity = 0;
    float m_airViscosity = 0;
    std::string m_musicPath;

private:
    void Exchange();
    wxCheckBox* m_gravityBox = nullptr;
    wxTextCtrl* m_viscosityEdit = nullptr;
    wxTextCtrl* m_pathEdit = nullptr;
    CColourSwatch* m_swatch = nullptr;
};

class CEnvironmentLightsPage : public wxPanel {
public:
    enum {
        IDC_LIGHT_COUNT = 1056,
        IDC_LIGHT_COUNT_SPIN = 10952,
        IDC_LIGHT_NUMBER = 1057,
        IDC_LIGHT_NUMBER_SPIN = 10933,
        IDC_POINT = 1058,
        IDC_DIRECTION = 1059,
        IDC_X = 1060,
        IDC_Y = 1061,
        IDC_Z = 1062,
        IDC_X_SPIN = 10914,
        IDC_Y_SPIN = 10915,
        IDC_Z_SPIN = 10916,
        IDC_ON = 40021,
        IDC_SHADOWS = 1312,
        IDC_HIGHLIGHTS = 1313,
        IDC_COLOUR_SWATCH = 1213,
        IDC_APPLY = 1249,
    };
    explicit CEnvironmentLightsPage(wxWindow* parent);

    // Light n made current and shown (see select_light_page); the active view is redrawn.
    void SelectLight(int n);

    void OnCountChange();
    void OnCountSpin(int direction);
    void OnNumberChange();
    void OnNumberSpin(int direction);
    void OnType();
    void OnSwitches();
    void OnPositionSpin(int axis, int direction);
    void OnColourSwatch();
    void OnApply();

    LightPageValues m_values;

private:
    void CountChanged(int count, bool fromSpin);
    // After a write was refused (the light left the table meanwhile): the page shows what is there.
    void Refused();
    void Exchange();
    wxTextCtrl* m_countEdit = nullptr;
    wxTextCtrl* m_numberEdit = nullptr;
    wxTextCtrl* m_position[3] = {};
    wxRadioButton* m_point = nullptr;
    wxRadioButton* m_direction = nullptr;
    wxCheckBox* m_on = nullptr;
    wxCheckBox* m_shadows = nullptr;
    wxCheckBox* m_highlights = nullptr;
    CColourSwatch* m_swatch = nullptr;
};

class CEnvironmentWindPage : public wxPanel {
public:
    enum {
        IDC_WIND_COUNT = 10417,
        IDC_WIND_COUNT_SPIN = 1111,
        IDC_WIND_NUMBER = 10443,
        IDC_WIND_NUMBER_SPIN = 11034,
        IDC_START = 10434,
        IDC_START_SPIN = 11015,
        IDC_END = 1048,
        IDC_END_SPIN = 11016,
        IDC_POINT = 1046,
        IDC_DIRECTIONAL = 10415,
        IDC_X = 1049,
        IDC_Y = 1050,
        IDC_Z = 1051,
        IDC_X_SPIN = 11017,
        IDC_Y_SPIN = 11018,
        IDC_Z_SPIN = 1109,
        IDC_SPEED = 1052,
        IDC_SPEED_SPIN = 1110,
        IDC_AIR_VISCOSITY = 40043,
        IDC_AIR_VISCOSITY_SPIN = 10942,
        IDC_APPLY = 1,
    };
    explicit CEnvironmentWindPage(wxWindow* parent);

    // Wind n made current and shown (see select_wind_page).
    void SelectWind(int n);

    void OnCountChange();
    void OnCountSpin(int direction);
    void OnNumberChange();
    void OnNumberSpin(int direction);
    void OnStartChange();
    void OnEndChange();
    void OnSpeedChange();
    void OnType();
    void OnAirViscosityChange();
    void OnAirViscositySpin(int direction);
    void OnOK();

    WindPageValues m_values;
    double m_airViscosity = 0;

private:
    void CountChanged(int count, bool fromSpin);
    void Refused();
    void Exchange();
    // A spin of one field of the wind, written at once.
    void SpinField(bool (*spin)(WindPageValues&, int), int direction);
    // A typed number into `field` of the wind, written at once; false when nothing was written.
    bool WriteTyped(wxTextCtrl* edit, float& field, bool (*write)(const WindPageValues&));
    wxTextCtrl* m_countEdit = nullptr;
    wxTextCtrl* m_numberEdit = nullptr;
    wxTextCtrl* m_startEdit = nullptr;
    wxTextCtrl* m_endEdit = nullptr;
    wxTextCtrl* m_speedEdit = nullptr;
    wxTextCtrl* m_position[3] = {};
    wxTextCtrl* m_viscosityEdit = nullptr;
    wxRadioButton* m_point = nullptr;
    wxRadioButton* m_directional = nullptr;
};

class CEnvironmentPropertySheet : public wxNotebook {
public:
    enum { kGravityPage = 0, kLightsPage = 1, kWindPage = 2 };
    // Command 6: hides the frame and rebuilds the scene tree.
    enum { ID_HIDE_SHEET = 6 };
    explicit CEnvironmentPropertySheet(wxWindow* frame);

    CEnvironmentGravityPage* m_gravityPage;
    CEnvironmentLightsPage* m_lightsPage;
    CEnvironmentWindPage* m_windPage;
};

class CEnvironmentPropertyFrame : public wxMiniFrame {
public:
    explicit CEnvironmentPropertyFrame(wxWindow* parent);
    CEnvironmentPropertySheet* GetSheet() const { return m_sheet; }

private:
    CEnvironmentPropertySheet* m_sheet = nullptr;
};

// The scene tree's Property on a light (or the lights) or a wind (or the winds) item, by the
// item's kind: the document's Environment command, then the page of the kind with its light or
// wind selected. False for the other kinds.
bool is_environment_tree_kind(int kind);
bool open_environment_sheet_for_tree_item(int kind, int lightNumber, int windNumber);

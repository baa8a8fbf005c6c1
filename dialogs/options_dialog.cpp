/*
 * Keeps the program's options in globals, loads and saves them in the OPTION section of a settings
 * file, and lets a dialog edit them live. Opening the dialog rereads the file into the globals and
 * then fills the controls from them. Sliders, check boxes and a valid distance take effect while
 * being edited; the texture size waits for OK. OK gathers every control and writes the file, while
 * Cancel reloads the globals from it, so the file acts as the undo copy.
 */
#include "dialogs/options_dialog.h"

#include "widgets/dialog_helpers.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/ui_services.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/view_settings.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr const char* kSection = "OPTION";
constexpr int kSpeedMin = kTransformSpeedMin, kSpeedMax = kTransformSpeedMax;
constexpr int kAngleMin = kViewAngleMin, kAngleMax = kViewAngleMax;
constexpr int kVolumeMin = 1, kVolumeMax = kSoundVolumeMax;
constexpr int kDistanceMin = kVisibleDistanceMin;

// Each key is read through a 100-byte buffer and converted like atoi.
long long read_option(const std::string& path, const char* key, const char* default_value) {
    // Text without leading digits converts to 0, not to the default, and the callers then clamp
    // that 0 into range.
    return std::atoll(read_profile_string(path, kSection, key, default_value, 100).c_str());
}

// Clamps while still 64 bits wide, so 3000000000 becomes the upper limit instead of wrapping to a
// negative int.
int clamp_int(long long value, int low, int high) {
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

// Returns the last entry not above the size, which is the largest fitting one only while
// kTextureSizes ascends. A size below every entry gives index 0.
int texture_index(int size) {
    int index = 0;
    for (int i = 0; i < 7; ++i)
        if (COptionDialog::kTextureSizes[i] <= size) index = i;
    return index;
}

void apply_volume() {
    // Each volume step is worth 300 on the player's scale, with 10 landing on 0: volume 1 gives
    // -2700 and volume 0 gives -3000.
    if (g_background_player) g_background_player->setVolume(g_sound_volume * 300L - 3000L);
}

}  // namespace

int read_option_settings(const std::string& path) {
    // The file and the slider hold the speed as whole tenths, so a stored 5 becomes 0.5.
    g_transform_speed = clamp_int(read_option(path, "TRANSFM_SPEED", "1"), kSpeedMin, kSpeedMax) * 0.1;
    g_visible_distance = clamp_int(read_option(path, "VISIBLE_DISTANCE", "16000"), kDistanceMin, INT_MAX);
    // Any positive number switches a flag on; zero, negative numbers and text that is no number
    // switch it off.
    g_mipmap = read_option(path, "MIPMAP", "1") > 0 ? 1 : 0;
    g_background_sound_on = read_option(path, "BACKGROUND_SOUND", "1") > 0 ? 1 : 0;
    g_full_screen = read_option(path, "FULL_SCREEN", "0") > 0 ? 1 : 0;
    // Negative volumes are silence; the slider's lowest stop stands for them.
    g_sound_volume = clamp_int(read_option(path, "SOUND_VOLUME", "1"), 0, kVolumeMax);
    g_view_angle = static_cast<float>(clamp_int(read_option(path, "VIEW_ANGLE", "60"), kAngleMin, kAngleMax));
    // An unlisted size is rounded down to a listed one, and the index is returned so the dialog
    // can select that row.
    const int index = texture_index(clamp_int(read_option(path, "TEXTURE_SIZE", "4096"), 0, INT_MAX));
    g_texture_size = COptionDialog::kTextureSizes[index];
    return index;
}

bool write_option_settings(const std::string& path) {
    // Adding 0.5 before the cast rounds to the nearest tenth; a product that falls just under a
    // whole number would otherwise lose a step.
    bool ok = write_profile_int(path, kSection, "TRANSFM_SPEED", static_cast<int>(g_transform_speed * 10.0 + 0.5));
    // The write stands before "&& ok" so that it still runs after an earlier failure. One failed
    // key makes the result false without keeping the later keys from being saved.
    ok = write_profile_int(path, kSection, "VIEW_ANGLE", static_cast<int>(g_view_angle + 0.5f)) && ok;
    ok = write_profile_int(path, kSection, "VISIBLE_DISTANCE", static_cast<int>(g_visible_distance)) && ok;
    ok = write_profile_int(path, kSection, "TEXTURE_SIZE", g_texture_size) && ok;
    ok = write_profile_int(path, kSection, "MIPMAP", g_mipmap ? 1 : 0) && ok;
    ok = write_profile_int(path, kSection, "BACKGROUND_SOUND", g_background_sound_on ? 1 : 0) && ok;
    ok = write_profile_int(path, kSection, "SOUND_VOLUME", g_sound_volume) && ok;
    return ok;
}

COptionDialog::COptionDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("选项 Option")),
      m_mipmap(g_mipmap),
      m_backgroundMusic(g_background_sound_on),
      m_visibleDistance(100) {
    auto label = [this](const char* text) { return new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text)); };
    auto sliderRow = [&](wxSlider*& slider, int id, int low, int high, const char* left, const char* right) {
        // The slider starts at its lowest stop only until OnInitDialog, called at the end of the
        // constructor, sets the real position.
        slider = new wxSlider(this, id, low, low, high, wxDefaultPosition, wxSize(220, -1));
        slider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnHScroll(); });
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(label(left), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        row->Add(slider, 1, wxALIGN_CENTER_VERTICAL);
        row->Add(label(right), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        return row;
    };

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(label("键盘移动/转动速度"), 0, wxLEFT | wxTOP, 8);
    top->Add(sliderRow(m_speed, kIdSpeed, kSpeedMin, kSpeedMax, "慢", "快"), 0, wxEXPAND | wxALL, 6);
    top->Add(label("场景视角"), 0, wxLEFT, 8);
    top->Add(sliderRow(m_angle, kIdViewAngle, kAngleMin, kAngleMax, "10", "160"), 0, wxEXPAND | wxALL, 6);

    wxArrayString sizes;
    for (int size : kTextureSizes) sizes.Add(wxString::Format("%d", size));
    m_textureSize = new wxChoice(this, kIdTextureSize, wxDefaultPosition, wxDefaultSize, sizes);
    auto* textureRow = new wxBoxSizer(wxHORIZONTAL);
    textureRow->Add(label("贴图尺寸最大阀值"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    textureRow->Add(m_textureSize, 0);
    top->Add(textureRow, 0, wxALL, 6);

    m_distance = new wxTextCtrl(this, kIdDistance, wxEmptyString);
    m_distance->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnDistanceEdited(); });
    auto* distanceRow = new wxBoxSizer(wxHORIZONTAL);
    distanceRow->Add(label("可见范围距离(CM)"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    distanceRow->Add(m_distance, 1);
    top->Add(distanceRow, 0, wxEXPAND | wxALL, 6);

    m_mipmapCheck = new wxCheckBox(this, kIdMipmap, "MIPMAP");
    m_mipmapCheck->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnMipmap(); });
    top->Add(m_mipmapCheck, 0, wxALL, 6);

    auto* sound = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("音效"));
    m_musicCheck = new wxCheckBox(sound->GetStaticBox(), kIdBackgroundMusic, wxString::FromUTF8("背景音乐"));
    m_musicCheck->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBackgroundMusic(); });
    sound->Add(m_musicCheck, 0, wxALL, 4);
    m_volume = new wxSlider(sound->GetStaticBox(), kIdVolume, kVolumeMin, kVolumeMin, kVolumeMax,
                            wxDefaultPosition, wxSize(220, -1));
    m_volume->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnHScroll(); });
    auto* volumeRow = new wxBoxSizer(wxHORIZONTAL);
    volumeRow->Add(new wxStaticText(sound->GetStaticBox(), wxID_ANY, wxString::FromUTF8("低")), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    volumeRow->Add(m_volume, 1);
    volumeRow->Add(new wxStaticText(sound->GetStaticBox(), wxID_ANY, wxString::FromUTF8("高")), 0,
                   wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    sound->Add(volumeRow, 0, wxEXPAND | wxALL, 4);
    top->Add(sound, 0, wxEXPAND | wxALL, 6);

    top->Add(make_ok_cancel_buttons(this), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, &COptionDialog::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &COptionDialog::OnCancel, this, wxID_CANCEL);
    OnInitDialog();
}

// Overwrites the option globals with the file's values, so live edits that were not saved are lost
// here. OnCancel relies on that.
void COptionDialog::OnInitDialog() {
    m_visibleDistance = static_cast<int>(g_visible_distance);
    const int index = read_option_settings(settings_file_path());
    m_speed->SetValue(static_cast<int>(g_transform_speed * 10.0 + 0.5));
    m_visibleDistance = static_cast<int>(g_visible_distance);
    m_mipmap = g_mipmap;
    m_backgroundMusic = g_background_sound_on;
    // A stored volume of 0 lies below the slider's range and is shown at stop 1; the global stays
    // 0 until a slider moves or OK is pressed.
    m_volume->SetValue(std::max(g_sound_volume, kVolumeMin));
    m_angle->SetValue(static_cast<int>(g_view_angle));
    m_textureSize->SetSelection(index);
    // ChangeValue sends no text event, unlike SetValue, so filling the field does not run
    // OnDistanceEdited.
    m_distance->ChangeValue(wxString::Format("%d", m_visibleDistance));
    m_mipmapCheck->SetValue(m_mipmap != 0);
    m_musicCheck->SetValue(m_backgroundMusic != 0);
}

// Shared by the three sliders: whichever one moved, all three are read again. The angle and speed
// are stored before the redraw is requested.
void COptionDialog::OnHScroll() {
    g_view_angle = static_cast<float>(m_angle->GetValue());
    g_transform_speed = m_speed->GetValue() * 0.1;
    ui_services().requestRedraw();
    g_sound_volume = m_volume->GetValue();
    apply_volume();
}

void COptionDialog::OnMipmap() {
    m_mipmap = m_mipmapCheck->GetValue() ? 1 : 0;
    g_mipmap = m_mipmap;
}

void COptionDialog::OnBackgroundMusic() {
    m_backgroundMusic = m_musicCheck->GetValue() ? 1 : 0;
    g_background_sound_on = m_backgroundMusic;
    // Without a player the choice is still recorded in the global, and so reaches the file on OK.
    if (!g_background_player) return;
    // Stops in both cases, so switching the music on starts from a stopped player.
    g_background_player->stop();
    if (m_backgroundMusic) g_background_player->play(0, 0);
}

// Writes value only on success. OnDistanceEdited depends on this, since it passes the member
// itself and a half-typed number must leave the last valid distance in place.
bool COptionDialog::ReadDistance(int& value) const {
    long long number = 0;
    const wxString text = m_distance->GetValue().Strip(wxString::both);
    // Parsing as 64 bits lets a number above INT_MAX be recognised and refused before the cast.
    if (!text.ToLongLong(&number) || number < kDistanceMin || number > INT_MAX) return false;
    value = static_cast<int>(number);
    return true;
}

void COptionDialog::OnDistanceEdited() {
    // Only a value the range allows takes effect; OK refuses any other.
    if (!ReadDistance(m_visibleDistance)) return;
    g_visible_distance = m_visibleDistance;
}

void COptionDialog::OnOK(wxCommandEvent&) {
    int distance = 0;
    // Checked before anything is stored, so a refused distance leaves the dialog open and the file
    // unwritten.
    if (!ReadDistance(distance)) {
        message_box_ok("Please enter an integer between 10 and 2147483647.");
        m_distance->SetFocus();
        return;
    }
    OnDistanceEdited();
    g_transform_speed = m_speed->GetValue() * 0.1;
    g_view_angle = static_cast<float>(m_angle->GetValue());
    const int index = m_textureSize->GetSelection();
    // With no row selected the present texture size stays, as wxNOT_FOUND is -1 and must not index
    // the table.
    if (index != wxNOT_FOUND) g_texture_size = kTextureSizes[index];
    g_mipmap = m_mipmap;
    g_background_sound_on = m_backgroundMusic;
    g_sound_volume = m_volume->GetValue();
    write_option_settings(settings_file_path());
    End(wxID_OK);
    ui_services().requestRedraw();
}

void COptionDialog::OnCancel(wxCommandEvent&) {
    OnInitDialog();
    // OnInitDialog restores only the volume number; the player has to be told separately.
    apply_volume();
    End(wxID_CANCEL);
}

void COptionDialog::End(int code) {
    // EndModal may be called only while the modal loop runs; otherwise just the return code is
    // recorded.
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

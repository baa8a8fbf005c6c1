// The options dialog: the display and sound settings of section "OPTION" of Zelvik.ini. Its
// sliders and check boxes change the running settings at once; OK stores them; Cancel reads
// everything back from the file.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxSlider;
class wxChoice;
class wxTextCtrl;
class wxCheckBox;

// The running settings as the settings file gives them. A value outside what the dialog can show
// is brought to the nearest it can: speed 1..800, angle 10..120, distance at least 10, volume
// 0..10, and a texture size that is no list size to the largest list size not above it (128 at
// least). Returns the list index of the texture size.
int read_option_settings(const std::string& path);
// Stores the running settings (every key but FULL_SCREEN); false when the file cannot be written.
bool write_option_settings(const std::string& path);

class COptionDialog : public wxDialog {
public:
    static constexpr int kIdSpeed = 1360;
    static constexpr int kIdViewAngle = 1361;
    static constexpr int kIdTextureSize = 1337;
    static constexpr int kIdDistance = 1344;
    static constexpr int kIdMipmap = 1338;
    static constexpr int kIdBackgroundMusic = 1339;
    static constexpr int kIdVolume = 1364;
    static constexpr int kTextureSizes[7] = {128, 256, 512, 1024, 2048, 4096, 8192};

    explicit COptionDialog(wxWindow* parent);

    void OnInitDialog();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnHScroll();
    void OnMipmap();
    void OnBackgroundMusic();
    void OnDistanceEdited();

private:
    void End(int code);
    // The edit's value when it is an integer in 10 .. 2147483647.
    bool ReadDistance(int& value) const;

    int m_mipmap = 0;
    int m_backgroundMusic = 0;
    int m_visibleDistance = 100;
    wxSlider* m_speed = nullptr;
    wxSlider* m_angle = nullptr;
    wxSlider* m_volume = nullptr;
    wxChoice* m_textureSize = nullptr;
    wxTextCtrl* m_distance = nullptr;
    wxCheckBox* m_mipmapCheck = nullptr;
    wxCheckBox* m_musicCheck = nullptr;
};

// The sound keyframe editor of the keyframe animation dialog: places keys that start a WAV or
// MP3 file at a time, once for a length or looping, browses the keys of the track and deletes the
// one at the shown time. Modal; it stays open after an insertion and keeps its values between runs.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxCheckBox;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

class CSoundKeyframeDialog : public wxDialog {
public:
    enum {
        IDD = 7299,
        IDC_PREVIOUS = 3,
        IDC_NEXT = 4,
        IDC_DELETE_CURRENT = 5,
        IDC_LOOP = 1350,
        IDC_START_SPIN = 1351,
        IDC_LENGTH = 1352,
        IDC_LENGTH_SPIN = 1353,
        IDC_VOLUME = 1354,
        IDC_VOLUME_SPIN = 1355,
        IDC_LENGTH_LABEL = 1359,
        IDC_START = 40060,
        IDC_FILE = 40063,
        IDC_BROWSE = 40066,
    };
    // The field checks' upper limit of the start time and the play length.
    static constexpr double kTimeMax = 9000000000.0;

    // No parent: the keyframe animation dialog runs it modally.
    explicit CSoundKeyframeDialog(wxWindow* parent = nullptr);

    int m_loop = 0;
    std::string m_soundFile;
    double m_startTime = 0.0;
    double m_playLength = 5.0;
    double m_volume = 10.0;

    int ShowModal() override;
    // What showing the window does: start time + 0.1 (at least 0.1), then Previous.
    void OnShowWindow();
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // A field's text changed: the fields that hold numbers are read back, without prompts.
    void OnFieldChange();
    void OnLoop();
    void OnBrowse();
    void OnInsert();
    void OnPrevious();
    void OnNext();
    void OnDeleteCurrent();
    void OnStartSpin(int delta);
    void OnLengthSpin(int delta);
    void OnVolumeSpin(int delta);

    wxCheckBox* LoopBox() const { return m_loopBox; }
    wxTextCtrl* FileEdit() const { return m_fileEdit; }
    wxTextCtrl* StartEdit() const { return m_startEdit; }
    wxTextCtrl* LengthEdit() const { return m_lengthEdit; }
    wxTextCtrl* VolumeEdit() const { return m_volumeEdit; }
    wxStaticText* LengthLabel() const { return m_lengthLabel; }
    wxSpinButton* LengthSpin() const { return m_lengthSpin; }

private:
    void enableLength();

    wxCheckBox* m_loopBox = nullptr;
    wxTextCtrl* m_fileEdit = nullptr;
    wxTextCtrl* m_startEdit = nullptr;
    wxTextCtrl* m_lengthEdit = nullptr;
    wxTextCtrl* m_volumeEdit = nullptr;
    wxStaticText* m_lengthLabel = nullptr;
    wxSpinButton* m_startSpin = nullptr;
    wxSpinButton* m_lengthSpin = nullptr;
    wxSpinButton* m_volumeSpin = nullptr;
};

// True when the name ends in ".wav" or ".mp3" in any letter case.
bool is_sound_file_name(const std::string& path);

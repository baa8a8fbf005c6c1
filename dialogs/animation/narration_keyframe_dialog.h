// The narration keyframe editor of the keyframe animation dialog: places keys whose text an
// installed voice speaks from a time, at a volume and rate, browses the keys of the track and
// deletes the one at the shown time. Modal; it stays open after an insertion.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxChoice;
class wxSpinButton;
class wxTextCtrl;

class CNarrationKeyframeDialog : public wxDialog {
public:
    enum {
        IDD = 7304,
        IDC_PREVIOUS = 3,
        IDC_NEXT = 4,
        IDC_DELETE_CURRENT = 5,
        IDC_START_SPIN = 1351,
        IDC_VOLUME = 1354,
        IDC_VOLUME_SPIN = 1355,
        IDC_RATE = 1356,
        IDC_RATE_SPIN = 1357,
        IDC_TEXT = 1378,
        IDC_VOICE = 1380,
        IDC_START = 40060,
    };
    static constexpr double kStartMax = 9000000000.0;

    explicit CNarrationKeyframeDialog(wxWindow* parent = nullptr);

    int m_voiceIndex = 0;
    std::string m_text;
    int m_volume = 100;
    int m_rate = 0;
    double m_startTime = 0.0;
    std::string m_voiceName;

    int ShowModal() override;
    // The initialisation of every run (fields reset, the voice list filled), then what showing
    // the window does (start time + 0.1, at least 0.1, then Previous).
    void OnInitDialog();
    void OnShowWindow();
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    void FillVoiceList();
    void SelectVoiceByName(const std::string& name);
    // A field's text changed: the fields that hold numbers are read back, without prompts.
    void OnFieldChange();
    void OnVoiceChange();
    void OnInsert();
    void OnPrevious();
    void OnNext();
    void OnDeleteCurrent();
    void OnStartSpin(int delta);
    void OnVolumeSpin(int delta);
    void OnRateSpin(int delta);

    wxChoice* VoiceList() const { return m_voiceList; }
    wxTextCtrl* TextEdit() const { return m_textEdit; }
    wxTextCtrl* StartEdit() const { return m_startEdit; }
    wxTextCtrl* VolumeEdit() const { return m_volumeEdit; }
    wxTextCtrl* RateEdit() const { return m_rateEdit; }

protected:
    // The names of the installed voices; false when the speech engine cannot start.
    virtual bool InstalledVoiceNames(std::vector<std::string>& names);

private:
    wxChoice* m_voiceList = nullptr;
    wxTextCtrl* m_textEdit = nullptr;
    wxTextCtrl* m_startEdit = nullptr;
    wxTextCtrl* m_volumeEdit = nullptr;
    wxTextCtrl* m_rateEdit = nullptr;
    wxSpinButton* m_startSpin = nullptr;
    wxSpinButton* m_volumeSpin = nullptr;
    wxSpinButton* m_rateSpin = nullptr;
};

// Video > 生成视频: the modeless window that turns a numbered picture series (prefix + number +
// extension, as the per-frame captures and photos write them) into prefix + ".avi", compressed
// with Microsoft Video 1, with or without a WAV sound track. OK runs the conversion; 关闭 hides it.
#pragma once

#include <wx/dialog.h>

#include <string>

class CImageFile;
class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

class CCreateVideoDialog : public wxDialog {
public:
    // Control ids; those of 40000 and above are 30000 lower here (wx takes window ids below 32767).
    enum {
        IDD = 181,
        IDC_FIRST_FRAME = 10027,
        IDC_FIRST_FRAME_SPIN = 1089,
        IDC_LAST_FRAME = 10031,
        IDC_LAST_FRAME_SPIN = 10920,
        IDC_TIME_INTERVAL = 10034,
        IDC_TIME_INTERVAL_SPIN = 11024,
        IDC_FRAME_STEP = 10032,
        IDC_FRAME_STEP_SPIN = 10911,
        IDC_PICTURE_NAME = 10039,
        IDC_PICTURE_BROWSE = 10061,
        IDC_SOUND_NAME = 10063,
        IDC_SOUND_BROWSE = 10066,
        IDC_RATIO = 10037,
        IDC_RATIO_SPIN = 11025,
        IDC_STATUS = 1291,
        IDC_PROGRESS = 1277,
        IDC_PICTURE_LABEL = 1292,
        IDC_INTERVAL_LABEL = 1293,
    };

    // Creates the window (not shown) with the default fields.
    explicit CCreateVideoDialog(wxWindow* parent);

    int m_firstFrame = 1;
    int m_lastFrame = 25;
    int m_timeInterval = 1;  // 0..100000
    int m_frameStep = 1;
    std::string m_pictureFileName;
    std::string m_soundFileName;
    int m_compressionRatio = 80;  // 50..100
    std::string m_namePrefix, m_nameExtension;

    bool TransferDataToWindow() override;
    // Reads every field; false (with a message) for a value outside its range.
    bool TransferDataFromWindow() override;

    // Field handlers (each reads the fields first and shows them again after).
    void OnChangeFirstFrame();
    void OnChangeLastFrame();
    void OnChangeFrameStep();
    void OnChangeRatio();
    void OnChangePictureName();
    // A spin by `delta` (+1 up) of the field of the spin control `spinId`.
    void OnSpin(int spinId, int delta);
    void OnBrowsePicture();
    void OnBrowseSound();
    // Runs the conversion with the fields; then the window hides.
    void OnOK();

    // The video a run writes: prefix + ".avi".
    std::string VideoPath() const { return m_namePrefix + ".avi"; }
    std::string PicturePath(int n) const { return m_namePrefix + std::to_string(n) + m_nameExtension; }

private:
    // The two ways of a run; true when a video was made.
    bool WriteDirect();
    bool WriteWithSound();
    // The bar and status line for picture n.
    void ShowProgress(int n);
    // The picture-size question for a picture of another size; true: rescaled, go on.
    bool MatchPreviousSize(CImageFile& image, int previousWidth, int previousHeight);
    void SplitPictureName();

    wxTextCtrl* Edit(int id) const;
    wxGauge* m_progress = nullptr;
    wxStaticText* m_status = nullptr;
    bool m_showing = false;  // fields being shown: their change events are ours
};

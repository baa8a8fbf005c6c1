// The size, quality and output file of a ray-traced picture. The caller may choose the animation
// folder (SetAnimationOutput) and the save-only mode without quality choice (SetSaveImageMode),
// runs it modally and, after wxID_OK, reads m_width, m_height and m_outputPath.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxStaticBox;
class wxTextCtrl;

class CImageSizeDialog : public wxDialog {
public:
    enum {
        IDC_HEIGHT = 1134,
        IDC_WIDTH = 1141,
        IDC_QUALITY_LOW = 1143,
        IDC_WIDTH_SPIN = 1145,
        IDC_HEIGHT_SPIN = 1148,
        IDC_KEEP_RATIO = 1238,
        IDC_QUALITY_BEST = 1290,
        IDC_QUALITY_GOOD = 1291,
        IDC_QUALITY_MEDIUM = 1292,
        IDC_PRESET = 1318,
        IDC_CUSTOM = 1321,
        IDC_QUALITY_GROUP = 1322,
        IDC_WIDTH_LABEL = 1323,
        IDC_HEIGHT_LABEL = 1324,
    };
    static constexpr int kMinEdge = 10;
    static constexpr int kMaxEdge = 2048;

    // The ray tracer's quality (0..3), progress (0..1) and cancelling state (1 while a render is
    // being cancelled), reached through the pointers the tracer hands out. Until a tracer installs
    // its own, the dialog keeps values of its own.
    static void SetRaytracerValues(int* quality, float* progress, int* cancel);
    static int* Quality();
    static float* Progress();
    static int* Cancel();

    explicit CImageSizeDialog(wxWindow* parent = nullptr);

    int m_height = 240;
    int m_width = 320;
    int m_keepRatio = 1;
    int m_customSize = 0;
    float m_ratio = 320.0f / 240.0f;
    wxString m_outputPath = "NON";
    int m_animationOutput = 0;
    int m_saveImage = 0;
    float m_progressPercent = 0.0f;

    void SetAnimationOutput(int on) { m_animationOutput = on; }
    void SetSaveImageMode(int on);
    void UpdateAspectRatio();

    int ShowModal() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The handlers (the preset is read by OK).
    void OnInitDialog();
    void OnCustom();
    void OnWidthChange();
    void OnHeightChange();
    void OnWidthSpin(int delta);
    void OnHeightSpin(int delta);
    void OnKeepRatio();
    // True when the dialog ended with wxID_OK.
    bool OnOK();

    wxTextCtrl* WidthEdit() const { return m_widthEdit; }
    wxTextCtrl* HeightEdit() const { return m_heightEdit; }
    wxCheckBox* KeepRatioBox() const { return m_keepRatioBox; }
    wxCheckBox* CustomBox() const { return m_customBox; }
    wxChoice* PresetCombo() const { return m_preset; }
    wxRadioButton* QualityRadio(int quality) const { return m_quality[quality]; }

private:
    void EnableSizeControls();
    void FollowWidth();
    void FollowHeight();

    wxTextCtrl* m_widthEdit = nullptr;
    wxTextCtrl* m_heightEdit = nullptr;
    wxCheckBox* m_keepRatioBox = nullptr;
    wxCheckBox* m_customBox = nullptr;
    wxChoice* m_preset = nullptr;
    wxRadioButton* m_quality[4] = {};
    wxStaticBox* m_qualityGroup = nullptr;
};

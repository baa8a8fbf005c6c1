// The delete-keyframes dialog of the keyframe animation dialog: deletes the keys of the camera
// and the selection inside a span, optionally the sound and narration keys too, and optionally
// closes the gap (g_delete_time, which every later range delete obeys). Modeless; OK and close
// only hide it.
#pragma once

#include <wx/dialog.h>

class CTimeRulerOwner;
class wxCheckBox;
class wxSpinButton;
class wxTextCtrl;

class CDeleteKeyframesDialog : public wxDialog {
public:
    enum {
        IDD = 7298,
        IDC_START = 1284,
        IDC_END = 1285,
        IDC_START_SPIN = 1286,
        IDC_END_SPIN = 1287,
        IDC_DELETE_TIME = 1334,
        IDC_DELETE_SOUNDS = 1335,
    };
    static constexpr double kMinEnd = 0.04;

    CDeleteKeyframesDialog(CTimeRulerOwner* owner, wxWindow* parent = nullptr);

    double m_start = 0.0;
    double m_end = 0.0;
    int m_deleteTime = 0;
    int m_deleteSounds = 0;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // Showing takes the delete-time choice from g_delete_time.
    bool Show(bool show = true) override;

    void OnStartSpin(int delta);
    void OnEndSpin(int delta);
    void OnStartLeave();
    void OnEndLeave();
    void OnDeleteTime();
    void OnOK();

    wxTextCtrl* StartEdit() const { return m_startEdit; }
    wxTextCtrl* EndEdit() const { return m_endEdit; }
    wxSpinButton* StartSpin() const { return m_startSpin; }
    wxSpinButton* EndSpin() const { return m_endSpin; }
    wxCheckBox* DeleteTimeBox() const { return m_deleteTimeBox; }
    wxCheckBox* DeleteSoundsBox() const { return m_deleteSoundsBox; }

private:
    void boundEnd();

    wxTextCtrl* m_startEdit = nullptr;
    wxTextCtrl* m_endEdit = nullptr;
    wxSpinButton* m_startSpin = nullptr;
    wxSpinButton* m_endSpin = nullptr;
    wxCheckBox* m_deleteTimeBox = nullptr;
    wxCheckBox* m_deleteSoundsBox = nullptr;
};

// The insert-time dialog of the keyframe animation dialog: opens a gap of a length at a start
// time in the keys of the camera and the selection. Modeless; OK and close only hide it.
#pragma once

#include <wx/dialog.h>

class CTimeRulerOwner;
class wxSpinButton;
class wxTextCtrl;

// The keyframe animation dialog that the insert-time and delete-keyframes dialogs work for
// (null while there is none: they then edit the keys only).
extern CTimeRulerOwner* g_keyframe_dialog;

// The spins' step of the two dialogs: 0.1 per unit while the value is above 0.2, finer below.
double time_spin_step(double value);
// After an edit of the keys from `start` on: the keyframe dialog, when there is one, moves its
// slider there and shows the new key marks and its fields.
void show_keys_edited_from(double start);

class CInsertTimeDialog : public wxDialog {
public:
    enum {
        IDD = 7297,
        IDC_START = 1284,
        IDC_START_SPIN = 1286,
        IDC_LENGTH = 1288,
        IDC_LENGTH_SPIN = 1289,
    };
    static constexpr double kStartMax = 800000.0;
    static constexpr double kLengthMin = 0.04;
    static constexpr double kLengthMax = 80000.0;

    CInsertTimeDialog(CTimeRulerOwner* owner, wxWindow* parent = nullptr);

    double m_start = 0.0;
    double m_length = 1.0;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    void OnStartChange();
    void OnStartSpin(int delta);
    void OnLengthChange();
    void OnLengthSpin(int delta);
    void OnOK();

    wxTextCtrl* StartEdit() const { return m_startEdit; }
    wxTextCtrl* LengthEdit() const { return m_lengthEdit; }
    wxSpinButton* StartSpin() const { return m_startSpin; }
    wxSpinButton* LengthSpin() const { return m_lengthSpin; }

private:
    void boundStart();
    void boundLength();

    wxTextCtrl* m_startEdit = nullptr;
    wxTextCtrl* m_lengthEdit = nullptr;
    wxSpinButton* m_startSpin = nullptr;
    wxSpinButton* m_lengthSpin = nullptr;
};

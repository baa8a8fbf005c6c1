// The Collision Detection Setting dialog: the detection interval, and the detecting distance and
// friction factor of cloth against cloth and of cloth against objects. Every typed or spun value
// goes to its simulation setting at once, within its bounds; OK writes the fields back again.
#pragma once

#include <wx/dialog.h>

#include <cstdint>

class wxTextCtrl;

class CCollisionSettingDialog : public wxDialog {
public:
    enum {
        IDC_TIME_INTERVAL = 10425,
        IDC_TIME_INTERVAL_SPIN = 11012,
        IDC_CLOTH_SELF_DISTANCE = 10433,
        IDC_CLOTH_SELF_DISTANCE_SPIN = 11011,
        IDC_CLOTH_SELF_FRICTION = 10424,
        IDC_CLOTH_SELF_FRICTION_SPIN = 11014,
        IDC_OBJECT_DISTANCE = 1045,
        IDC_OBJECT_DISTANCE_SPIN = 11010,
        IDC_OBJECT_FRICTION = 1046,
        IDC_OBJECT_FRICTION_SPIN = 11013,
    };
    // A negative detecting distance becomes this (a distance of 0 would detect nothing).
    static constexpr double kSmallestDistance = 0.0001;

    explicit CCollisionSettingDialog(wxWindow* parent);

    int32_t m_timeInterval;
    double m_clothSelfDistance;
    double m_clothSelfFriction;
    double m_objectDistance;
    double m_objectFriction;

    bool TransferDataToWindow() override;
    // False (with the prompt) when a field is no number.
    bool TransferDataFromWindow() override;
    // The spin of a field's edit id, direction +1 (up) or -1 (down).
    void OnSpin(int editId, int direction);
    // OK: the fields read and written to the settings, then the dialog ends.
    void OnOK();
    wxTextCtrl* Edit(int editId) const;

private:
    // A field's typed text, when it is a number, goes to its member and setting.
    void OnEdit(int editId);
    // The member's bound applied and the member written to its setting.
    void Store(int editId);
};

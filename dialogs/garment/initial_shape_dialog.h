// The Initial Shape dialog of Edit > Initial Shape of Selected Panel: Flat, or Cone with its round
// angle (30 to 720 degrees) and upright angle. The angle fields are enabled only for a cone;
// their spins move the angles by a degree; typed angles count only at OK, which refuses a round
// angle outside its range and keeps the dialog open.
#pragma once

#include "garment/panel_grids.h"

#include <wx/dialog.h>

class wxRadioButton;
class wxSpinButton;
class wxTextCtrl;

class CInitialShapeDialog : public wxDialog {
public:
    enum {
        IDC_FLAT = 10317,
        IDC_CONE = 1039,
        IDC_ROUND_ANGLE = 1041,
        IDC_ROUND_ANGLE_SPIN = 10932,
        IDC_UPRIGHT_ANGLE = 1043,
        IDC_UPRIGHT_ANGLE_SPIN = 10913,
        IDC_ROUND_ANGLE_LABEL = 1278,
        IDC_UPRIGHT_ANGLE_LABEL = 1279,
    };
    static constexpr double kLowestRoundAngle = 30.0;
    static constexpr double kHighestRoundAngle = 720.0;

    explicit CInitialShapeDialog(wxWindow* parent);

    int m_shape = 0;  // 0 flat, 1 cone
    double m_roundAngle = kLowestRoundAngle;
    double m_uprightAngle = 0.0;

    bool TransferDataToWindow() override;
    // Reads the members; false (with the prompt) for a text that is no number or a round angle
    // outside 30 to 720.
    bool TransferDataFromWindow() override;
    // The answer after OK.
    InitialShape Result() const;

    void OnFlat();
    void OnCone();
    void OnSpinRoundAngle(int direction);
    void OnSpinUprightAngle(int direction);
    // OK: the members read, then the dialog ends; nothing when they do not read.
    void OnOK();
    wxWindow* Control(int id) const { return FindWindow(id); }

private:
    void EnableConeFields(bool enable);

    wxRadioButton* m_flat = nullptr;
    wxRadioButton* m_cone = nullptr;
    wxTextCtrl* m_roundEdit = nullptr;
    wxTextCtrl* m_uprightEdit = nullptr;
};

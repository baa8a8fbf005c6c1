// "Waist Belt Attachment": the modal dialog that chooses, for a new attachment line, the stretch
// of the waist ring between two landmarks (front 270, left 0 or 360, back 90, right 180 degrees)
// and the height. The caller sets the two angles before it opens and reads all three after OK.
#pragma once

#include <wx/dialog.h>

class wxChoice;
class wxTextCtrl;

class CWaistBeltDialog : public wxDialog {
public:
    enum {
        IDD = 184,
        IDC_FROM = 1217,
        IDC_TO = 1218,
        IDC_HEIGHT = 1271,
        IDC_HEIGHT_SPIN = 1184,
    };

    explicit CWaistBeltDialog(wxWindow* parent);

    // Selects the landmarks of the two angles (other angles select nothing).
    bool TransferDataToWindow() override;
    // The height spin: -5 per step of the delta (the up arrow, step +1, raises it by 5).
    void OnHeightSpin(int step);
    void OnHeightChanged();
    // Angles from the selected landmarks (an empty choice keeps its angle), an end angle of 0
    // below the start becomes 360; then the dialog ends with OK.
    void OnOK();

    wxChoice* FromList() const { return m_from; }
    wxChoice* ToList() const { return m_to; }
    wxTextCtrl* HeightEdit() const { return m_heightEdit; }

    double m_height = 0.0;
    double m_startAngle = 0.0;  // degrees
    double m_endAngle = 0.0;

private:
    wxChoice* m_from = nullptr;
    wxChoice* m_to = nullptr;
    wxTextCtrl* m_heightEdit = nullptr;
};

// The landmark of a list entry (0 front, 1 left, 2 back, 3 right) in degrees, and back (-1 when
// the angle is none of them); 360 is the left point too.
double waist_landmark_angle(int entry);
int waist_landmark_entry(double angle);

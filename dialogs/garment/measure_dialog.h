// "角色测量": the modeless window that reports the distance between two body vertices picked in
// the 3D view (g_measure_point_count, g_measured_distance). It looks again every 300 ms.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <string>

class wxTextCtrl;

class CBodyMeasureDialog : public wxDialog {
public:
    enum {
        IDD = 179,
        IDC_TEXT = 1177,
        kTimerId = 1,
    };

    explicit CBodyMeasureDialog(wxWindow* parent);
    ~CBodyMeasureDialog() override;

    // Clears the text and starts the timer.
    bool TransferDataToWindow() override;
    // One tick: the text for the measurement state (a count above 1 is reset to 0 after showing).
    void OnTimer();
    // The button: measuring off (g_pick_state, g_mouse_mode 0), the view redrawn, the window closed.
    void OnCancel();

    wxTextCtrl* Text() const { return m_text; }

private:
    wxTextCtrl* m_text = nullptr;
    wxTimer m_timer;
};

// The window's text for the measurement state.
std::string body_measure_text(int pointCount, double distance, const double* axisDistances);

// The Compute Simulation window: runs the cloth simulation of the current cloth set from the
// window's own controls, one step per idle pass of the event loop (the window and the views stay
// responsive, Stop ends the run before the next step), repaints the perspective view at every
// snap interval and can save every garment as a frame file per snap. Modeless: the document
// creates it once and Cancel hides it.
#pragma once

#include "simulation/simulation_driver.h"

#include <wx/dialog.h>

class wxActivityIndicator;
class wxCheckBox;
class wxIdleEvent;
class wxSpinButton;
class wxTextCtrl;

class CComputeSimulationDialog : public wxDialog {
public:
    // Control ids (the window ids of the five-digit ones are moved below 32767).
    enum {
        IDC_OUTPUT_FILE = 40039,
        IDC_FRAME_NO = 40041,
        IDC_TIME_LENGTH = 40067,
        IDC_FINISHED_TIME = 40070,
        IDC_SNAP_INTERVAL = 40068,
        IDC_TIME_LENGTH_SPIN = 1102,
        IDC_FINISHED_TIME_SPIN = 11024,
        IDC_SNAP_INTERVAL_SPIN = 11023,
        IDC_CLOTH_COLLISION = 1014,
        IDC_OBJECT_COLLISION = 1015,
        IDC_START = 40064,
        IDC_STOP = 40069,
        IDC_BROWSE = 40061,
    };

    explicit CComputeSimulationDialog(wxWindow* parent);
    ~CComputeSimulationDialog() override;

    void OnStart();
    void OnStop();
    void OnBrowse();
    void OnCancel();
    // One pass of the step loop; the idle handler calls it while the run goes on.
    SimulationTick RunTick();

    // The members (see CSimulationRun) and the view they are shown in.
    CSimulationRun& Run() { return m_run; }
    void ShowMembers();
    // The window of one control id (the ids above).
    wxWindow* Control(int id) const;

private:
    void OnIdle(wxIdleEvent& event);
    void OnCollisionCheck();
    // A number edit changed: the rule runs when the text is a number (typing goes on otherwise).
    void OnNumberEdit(int id);
    void StopAnimation();
    void RepaintView();

    CSimulationRun m_run;
    int m_animationCounter = 0;
    bool m_inTick = false;
    wxTextCtrl* m_outputEdit = nullptr;
    wxTextCtrl* m_frameEdit = nullptr;
    wxTextCtrl* m_timeLengthEdit = nullptr;
    wxTextCtrl* m_finishedTimeEdit = nullptr;
    wxTextCtrl* m_snapEdit = nullptr;
    wxCheckBox* m_clothCheck = nullptr;
    wxCheckBox* m_objectCheck = nullptr;
    wxActivityIndicator* m_animation = nullptr;
};

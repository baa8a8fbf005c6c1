// The replay window: plays a saved simulation back in the active 3D view, one frame per tick
// of a 1 ms timer, forwards or backwards, once or repeatedly; steps and drags through the frames
// on the frame ruler; and can write every shown frame as a BMP picture or render each loaded
// frame as a ray-traced photo, one after the other. Modeless, made by the
// document's Play Back command; loading happens on the first play, and any change of the file
// name, the frame numbers or the garment count stops the playback and frees the loaded frames.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <string>

#include "widgets/time_slider_ui.h"
#include "simulation/replay_series.h"

class wxCheckBox;
class wxSpinButton;
class wxTextCtrl;
class CVelmor3DView;

class CReplaySimulationDialog : public wxDialog, public CTimeRulerOwner {
public:
    // Control numbers (window ids through wx_control_id).
    enum {
        IDD = 7277,
        IDC_FIRST_FRAME = 40027,
        IDC_FIRST_FRAME_SPIN = 1089,
        IDC_CURRENT_FRAME = 40038,
        IDC_FRAME_STEP = 40032,
        IDC_FRAME_STEP_SPIN = 10911,
        IDC_LAST_FRAME = 40031,
        IDC_LAST_FRAME_SPIN = 10920,
        IDC_FILE_NAME = 40039,
        IDC_GARMENT_COUNT = 40065,
        IDC_GARMENT_COUNT_SPIN = 10922,
        IDC_BMP = 1132,
        IDC_RAYTRACING = 1133,
        IDC_REPEAT = 1134,
        IDC_FRAME_RULER = 1266,
        IDC_FIRST = 1269,
        IDC_PREVIOUS = 1270,
        IDC_PLAY_BACKWARD = 1272,
        IDC_PAUSE = 1273,
        IDC_PLAY_FORWARD = 1274,
        IDC_NEXT = 1275,
        IDC_LAST = 1276,
        IDC_BROWSE = 40061,
    };
    static constexpr int kTimerId = 1;

    // Made (not shown) as a child of `parent`, the active 3D view.
    explicit CReplaySimulationDialog(wxWindow* parent);
    ~CReplaySimulationDialog() override;

    // The fields, as the data exchange binds them.
    ReplaySeries m_series;
    std::string m_fileName;
    int m_garmentCount = 1;
    ReplayPlayback m_playback;
    int m_framesLoaded = 0;
    // The photo run: on while each loaded frame is photographed in turn; the 1-based cloth set
    // being photographed (-1 before the first); the stem and extension of the pictures, which are
    // named by the cloth set's place in the series from 0.
    int m_raytracing = 0;
    int m_photoCounter = -1;
    std::string m_photoBase;
    std::string m_photoExtension;

    // Window values into the members (a refused field stops with its prompt: false), and back.
    bool TakeValues();
    void PutValues();

    void OnPlayForward();
    void OnPlayBackward();
    void OnPause();
    void OnFirstFrame();
    void OnLastFrame();
    void OnPreviousFrame();
    void OnNextFrame();
    // The frame ruler was released at a frame.
    void OnHScroll();
    void OnFrameNumberChange();
    void OnFileNameChange();
    void OnBrowse();
    void OnFirstFrameChange();
    void OnLastFrameChange();
    void OnFrameStepChange();
    void OnFirstFrameSpin(int direction);
    void OnLastFrameSpin(int direction);
    void OnFrameStepSpin(int direction);
    void OnGarmentCountChange();
    void OnGarmentCountSpin(int direction);
    void OnBmp();
    // The 照相 box: with frames loaded, asks the size and name of the photos and starts the run.
    void OnRaytracing();
    void OnRepeat();
    // One playback step, as each tick of the timer runs it.
    void OnTimer();
    void StopPlayback();
    // Close: stops, frees the loaded frames, repaints the view and hides the window.
    void OnCancel();
    // The photo window goes with this window.
    bool Destroy() override;

    // CTimeRulerOwner: the ruler dragged to a frame.
    CTimeSlider& TimeSlider() override { return *m_frameRuler; }
    void SetTimeFromSlider(float value) override;
    void ShowFields() override { PutValues(); }
    void ShowCurrentFrame() override;

    bool Playing() const { return m_timer.IsRunning(); }
    // The folder the pictures go to (the work folder's 动画) and the picture of series frame m.
    std::string PictureName(int m) const;
    const ReplayFrames& Frames() const { return m_frames; }
    // The progress window of the frame photographed last, null when none.
    wxDialog* PhotoWindow() const { return m_photoWindow.get(); }

private:
    void Play(int state);
    // A photo run's tick: once the tracer is idle, the next loaded frame is photographed, and
    // past the last one the run ends.
    void PhotoTick();
    void EndPhotoRun();
    // Stop, forget the frames and free every cloth set.
    void Unload();
    // The ruler's range from the series, its thumb at the current frame.
    void SetRulerRange();
    // The cloth set of the current frame made current (when loaded), and the view repainted.
    void ShowFrameOfCurrent();
    CVelmor3DView* ActiveView() const;
    void RepaintView();

    ReplayFrames m_frames;
    wxTimer m_timer;
    wxWeakRef<wxDialog> m_photoWindow;
    CTimeSlider* m_frameRuler = nullptr;
    wxTextCtrl* m_firstEdit = nullptr;
    wxTextCtrl* m_currentEdit = nullptr;
    wxTextCtrl* m_stepEdit = nullptr;
    wxTextCtrl* m_lastEdit = nullptr;
    wxTextCtrl* m_fileEdit = nullptr;
    wxTextCtrl* m_garmentEdit = nullptr;
    wxCheckBox* m_bmpCheck = nullptr;
    wxCheckBox* m_raytracingCheck = nullptr;
    wxCheckBox* m_repeatCheck = nullptr;
    // Set while the members are put into the window, so that no change handler runs.
    bool m_putting = false;
};

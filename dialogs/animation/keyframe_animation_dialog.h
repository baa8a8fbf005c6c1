// The keyframe animation window: the transport and recording panel of the timeline. It holds the
// start, end and current time, plays the keyframed scene forward or backward on a timer (one tick
// per timer event, never a nested loop), records keys by hand (Set Frame, Set Path) or against the
// clock (auto-set), marks the keys on the time ruler and can write one JPEG capture of the active
// view per played frame. Modeless, made by the document and kept: closing only hides it.
#pragma once

#include "animation/realtime_play.h"
#include "widgets/time_slider_ui.h"
#include "imaging/image_file.h"

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdint>

class CDeleteKeyframesDialog;
class CInsertTimeDialog;
class CNarrationKeyframeDialog;
class CSoundKeyframeDialog;
struct Character;
struct SceneObject;
class wxCheckBox;
class wxRadioButton;
class wxSpinButton;
class wxTextCtrl;

// The remembered check boxes: each the default of the next window.
extern int g_keyframe_repeat;
extern int g_animate_while_roaming;

// What the file commands tell the keyframe window, when there is one. After a file opened by its
// extension (motions add keys): the window goes to its start time and marks every key again.
// After a scene save (which stores the scene posed at time 0): the scene is posed at the
// window's time again.
void refresh_keyframe_window_after_open();
void refresh_keyframe_window_after_save();

class CKeyframeAnimationDialog : public wxDialog, public CTimeRulerOwner {
public:
    enum {
        IDD = 7296,
        IDC_CLOSE = 2,
        IDC_SET_FRAME = 3,
        IDC_CLEAR_FRAME = 4,
        IDC_CLEAR_ALL_ANIMATION = 5,
        IDC_CLEAR_ALL_FRAMES = 6,
        IDC_CLEAR_PATH = 7,
        IDC_SET_PATH = 8,
        IDC_REVERSE_TIMING = 9,
        IDC_START_SPIN = 1089,
        IDC_VIEW_CAPTURE = 1132,
        IDC_PHOTO = 1133,
        IDC_REPEAT = 1134,
        IDC_CAMERA = 1135,
        IDC_CURVE_PATH = 1136,
        IDC_AUTO_SET = 1137,
        IDC_SOUND = 1138,
        IDC_ANIMATE_WHILE_ROAMING = 1139,
        IDC_REAL_TIME = 1140,
        IDC_ANIMATED_TEXTURE = 1141,
        IDC_PATH_BACKWARDS = 1142,
        IDC_TIME_SLIDER = 1266,
        IDC_GO_START = 1269,
        IDC_STEP_BACK = 1270,
        IDC_PLAY_BACKWARD = 1272,
        IDC_STOP = 1273,
        IDC_PLAY = 1274,
        IDC_STEP_FORWARD = 1275,
        IDC_GO_END = 1276,
        IDC_MARKS_ALL = 1279,
        IDC_MARKS_CAMERA = 1280,
        IDC_MARKS_CHARACTERS = 1281,
        IDC_MARKS_SELECTED = 1282,
        IDC_MARKS_OBJECTS = 1283,
        IDC_INSERT_TIME = 1333,
        IDC_INSERT_SOUND = 1334,
        IDC_INSERT_NARRATION = 1335,
        IDC_SET_STEP_SPIN = 10911,
        IDC_PLAY_STEP_SPIN = 10912,
        IDC_END_SPIN = 10920,
        IDC_START_TIME = 40027,
        IDC_END_TIME = 40031,
        IDC_SET_STEP = 40032,
        IDC_PLAY_STEP = 40035,
        IDC_CURRENT_TIME = 40038,
    };
    static constexpr int kTimerId = 10;
    static constexpr double kTimeMax = 800000.0;
    static constexpr double kEndMin = 0.000001;
    static constexpr double kSetStepMax = 100.0;
    // How far Set Frame and Set Path (and real-time recording) may push the end time.
    static constexpr float kSetFrameEndCap = 100000.0f;
    static constexpr float kSetPathEndCap = 10000.0f;
    enum PlayState { kStopped = 0, kForward = 1, kBackward = 2 };

    explicit CKeyframeAnimationDialog(wxWindow* parent);
    ~CKeyframeAnimationDialog() override;

    // The document's keyframe window while it exists (shown or hidden), else null: the views
    // reach it through this for their key presses, picks and saves.
    static CKeyframeAnimationDialog* Current();

    // The members the fields and boxes exchange with.
    CImageFile m_frameImage;
    // The progress window of the last photo of a photo run (it goes when the next photo starts
    // or with this window).
    wxWeakRef<wxDialog> m_photoProgress;
    float m_startTime = 0.0f;
    float m_currentTime = 0.0f;
    float m_setStep = 2.0f;
    float m_endTime = 30.0f;
    int m_viewCapture = 0;
    int m_photo = 0;
    int m_repeat;
    int m_camera = 0;
    int m_curvePath;
    double m_playStep = 0.04;
    int m_autoSet = 0;
    int m_sound = 1;
    int m_realTime = 1;
    int m_animateWhileRoaming;
    int m_animatedTexture;
    int m_pathBackwards;
    int m_playState = kStopped;

    // What other windows call.
    void ApplyStartTime();
    void ShowCurrentTime();
    void RefreshSelectedKeyMarks();
    void RefreshAllKeyMarks() override;

    // The ruler's side.
    CTimeSlider& TimeSlider() override { return *m_timeSlider; }
    void SetTimeFromSlider(float value) override { m_currentTime = value; }
    void ShowFields() override;

    bool TransferDataToWindow() override;
    // Reads the fields in their order; stops at the first refused one (after its prompt), the
    // fields before it keeping their new values.
    bool TransferDataFromWindow() override;
    bool Show(bool show = true) override;

    // The bounds of each field, then the ruler refresh; the current time's also applies the time.
    void ValidateStartTime();
    void ValidateEndTime();
    void ValidateSetStep();
    void ValidatePlayStep();
    void ValidateCurrentTime();
    // Field changes (Enter or leaving the field): the fields read back, then the validation.
    void OnStartTimeChange();
    void OnEndTimeChange();
    void OnSetStepChange();
    void OnPlayStepChange();
    void OnCurrentTimeChange();
    void OnStartTimeSpin(int delta);
    void OnEndTimeSpin(int delta);
    void OnSetStepSpin(int delta);
    void OnPlayStepSpin(int delta);

    // Transport.
    void OnPlay();
    void OnPlayBackward();
    void OnStop();
    void OnGoToStart();
    void OnGoToEnd();
    void OnStepBack();
    void OnStepForward();
    // One tick of play or recording (the timer's handler).
    void OnTick();

    // Recording and editing.
    void OnSetFrame();
    void OnSetPath();
    void OnAutoSet();
    void OnClearAllAnimation();
    void OnClearAllFrames();
    void OnReverseTiming();
    void OnClearPath();
    void OnInsertTime();
    void OnClearFrame();
    void OnInsertSound();
    void OnInsertNarration();

    // Check boxes and the key-mark filters (the radio id).
    void OnViewCapture();
    // 照相: with the picture size, quality and output name asked, each played frame is rendered
    // by the ray tracer, one frame after the other.
    void OnPhoto();
    void OnRepeat();
    void OnCamera();
    void OnCurvePath();
    void OnSoundBox();
    void OnRealTime();
    void OnAnimateWhileRoaming();
    void OnAnimatedTexture();
    void OnPathBackwards();
    void ShowKeyMarks(int filterId);

    // The close button and the cancel path: stops, goes to the start and hides the window.
    void OnCancel();

    wxTextCtrl* StartEdit() const { return m_startEdit; }
    wxTextCtrl* EndEdit() const { return m_endEdit; }
    wxTextCtrl* SetStepEdit() const { return m_setStepEdit; }
    wxTextCtrl* CurrentEdit() const { return m_currentEdit; }
    wxTextCtrl* PlayStepEdit() const { return m_playStepEdit; }
    wxCheckBox* Box(int id) const;
    wxRadioButton* Radio(int id) const;
    CInsertTimeDialog* InsertTimeDialog() const { return m_insertTimeDialog; }
    CDeleteKeyframesDialog* DeleteKeyframesDialog() const { return m_deleteKeyframesDialog; }
    CSoundKeyframeDialog* SoundDialog();
    CNarrationKeyframeDialog* NarrationDialog();
    bool TimerRunning() const { return m_timer.IsRunning(); }

protected:
    // The narration editor this window runs (tests give it a fixed voice list).
    virtual CNarrationKeyframeDialog* MakeNarrationDialog();

private:
    void buildControls();
    void refreshRuler();
    void setSliderRange();
    // The active view of the right tab pane drawn now, when it is a live 3D view.
    void redrawActiveView();
    void applyTime();
    // The current time applied to the scene and shown in the fields and the active view.
    void applyCurrentTime();
    void startRun(PlayState state);
    void stopSounds();
    // Set Frame and Set Path after their first step.
    void growEndAfterRecording(float cap);
    void captureFrame();
    // A photo run's tick: waits while a photo is under way, else starts the frame's photo and
    // steps the time.
    void photoTick();
    void endOfRange(bool toEnd);
    void markObjectKeys(const SceneObject* object);
    void markCharacterKeys(const Character* character);
    bool markCameraKeys();

    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnSliderNotify(wxCommandEvent& event);

    CSoundKeyframeDialog* m_soundDialog = nullptr;
    CNarrationKeyframeDialog* m_narrationDialog = nullptr;
    CInsertTimeDialog* m_insertTimeDialog = nullptr;
    CDeleteKeyframesDialog* m_deleteKeyframesDialog = nullptr;
    CTimeSlider* m_timeSlider = nullptr;
    wxTimer m_timer;
    wxTextCtrl* m_startEdit = nullptr;
    wxTextCtrl* m_endEdit = nullptr;
    wxTextCtrl* m_setStepEdit = nullptr;
    wxTextCtrl* m_currentEdit = nullptr;
    wxTextCtrl* m_playStepEdit = nullptr;
    int m_markFilter = IDC_MARKS_ALL;
    bool m_applying = false;
    bool m_inFieldChange = false;
    static CKeyframeAnimationDialog* s_current;
};

// The photo front end's window: a small modeless progress window that polls the tracer once a
// second, shows the elapsed and remaining minutes, and when the picture is complete shows it in
// an image window and saves it under the chosen name. Also Snap A Photo of a 3D view.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <ctime>
#include <string>

class CkvImage;
class CVelmor3DView;
class wxGauge;
class wxStaticText;

class CPhotoProgressDialog : public wxDialog {
public:
    enum { IDC_PROGRESS = 1162, IDC_PROGRESS_TEXT = 1168, kPollTimerId = 20 };

    // Made at once, hidden; the polling starts with OnInitDialog (run by Show).
    explicit CPhotoProgressDialog(wxWindow* parent);
    ~CPhotoProgressDialog() override;

    // The picture's full path; the caption names its file; the start time is now.
    void setPictureName(const std::string& name);
    bool Show(bool show = true) override;
    bool Destroy() override;

    void OnInitDialog();
    // One poll of the tracer for timer `id` (other ids change nothing).
    void OnTimer(int id);
    void OnCancel();

    CkvImage* ImageWindow() const { return m_image; }
    wxGauge* Bar() const { return m_bar; }
    wxStaticText* Text() const { return m_text; }
    const std::string& PictureName() const { return m_pictureName; }
    bool Polling() const { return m_timer.IsRunning(); }
    // For tests of the minutes shown: the time the render is taken to have started.
    void SetStartTime(std::time_t start) { m_startTime = start; }

private:
    void finish();

    wxGauge* m_bar = nullptr;
    wxStaticText* m_text = nullptr;
    std::string m_pictureName;
    std::time_t m_startTime = 0;
    std::time_t m_lastPoll = 0;
    CkvImage* m_image = nullptr;
    wxTimer m_timer;
    bool m_initialised = false;
};

// The photos of a run of frames (keyframe playback, the simulation replay), one at a time.
//
// Binds the tracer and asks the size, quality and name of the run's pictures (the picture-size
// dialog in its animation-output mode). On OK the size goes to the tracer and the name is split
// into its stem and its extension with the dot (split_photo_name). False when the tracer cannot
// be loaded (said) or the dialog was cancelled.
bool ask_run_photo_size(std::string& base, std::string& suffix);
// True when the tracer can take a run's next photo: none handed over, rendering, or complete and
// waiting for its progress window. A complete photo that no progress window polls any more (its
// window was cancelled or destroyed) is let go first, so that a run does not wait for it forever.
bool photo_tracer_idle();
// Hands the scene with cloth set *clothSetNumber to the tracer from the view's background and
// camera, starts rendering `pictureName` on its thread, and puts a new shown progress window for
// it in `window`, destroying the one there.
void start_run_photo(CVelmor3DView& view, int* clothSetNumber, const std::string& pictureName,
                     wxWeakRef<wxDialog>& window);

// Snap A Photo of the view: refuses an empty scene, asks the picture size, quality and name,
// hands the scene to the tracer with the view's background and camera, starts the render
// thread and shows a new progress window in place of the view's previous one. Returns at once;
// the progress window's timer finishes the photo.
void snap_photo(CVelmor3DView& view);
// The view's current progress window, null when none.
CPhotoProgressDialog* photo_progress_of(const CVelmor3DView& view);

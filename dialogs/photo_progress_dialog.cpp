/*
 * Runs a photo from the user's request to the saved picture. snap_photo and start_run_photo hand
 * the view to the tracer, start its render thread and open a progress window, which from then on
 * works from its own one-second timer. Each poll reads the shared value behind g_photo_progress;
 * at 1.0 or more the window frees the render data, loads the temporary picture, saves it under the
 * chosen name and hides itself. The tracer must be bound before its values are used, and the size
 * and the scene handed over before the thread starts. A run of frames asks photo_tracer_idle
 * between photos.
 */
#include "dialogs/photo_progress_dialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "animation/keyframe_capture.h"
#include "widgets/image_window.h"
#include "dialogs/image_size_dialog.h"
#include "scene/cloth_store.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "render/raytracer_binding.h"
#include "render/view_camera.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/wall.h"
#include "views/velmor_3d_view.h"
#include "widgets/ui_host.h"

namespace {

// Each view's progress window; the frame owns the windows, so a closed frame leaves null here.
std::map<const CVelmor3DView*, wxWeakRef<CPhotoProgressDialog>>& progress_windows() {
    // A weak reference turns null by itself when its window is deleted, so a stale entry can stay
    // in the map and still be looked up.
    static std::map<const CVelmor3DView*, wxWeakRef<CPhotoProgressDialog>> windows;
    return windows;
}

// Every progress window alive, so that a complete photo that none of them polls can be let go.
std::set<const CPhotoProgressDialog*>& live_windows() {
    // The constructor inserts and the destructor erases; photo_tracer_idle calls through these
    // pointers, so a deleted window must not stay in the set.
    static std::set<const CPhotoProgressDialog*> windows;
    return windows;
}

// The hand-over of one photo: the view's background, camera and the view angle.
void hand_view_to_tracer(CVelmor3DView& view, int* clothSetNumber) {
    Camera& camera = view.GetCamera();
    float* background = view.Background();
    start_photo_render(clothSetNumber, &background[0], &background[1], &background[2], &camera.eye[0],
                       &camera.eye[1], &camera.eye[2], &camera.target[0], &camera.target[1], &camera.target[2],
                       &camera.up[0], &camera.up[1], &camera.up[2], &g_view_angle);
}

// One non-empty kind of content is enough to render. A character counts only when it has limbs,
// and a null g_characters ends the loop before its first pass.
bool scene_is_empty() {
    bool characters = false;
    for (int i = 0; g_characters && i < g_character_count; ++i) characters = characters || g_characters[i].limb_count > 0;
    return g_cloth_set_count <= 0 && (!g_scene_objects || g_scene_object_count <= 0) && !characters &&
           g_walls.walls.empty();
}

}  // namespace

CPhotoProgressDialog::CPhotoProgressDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("高级渲染")), m_timer(this, kPollTimerId) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_bar = new wxGauge(this, IDC_PROGRESS, 100, wxDefaultPosition, wxSize(260, -1));
    column->Add(m_bar, 0, wxEXPAND | wxALL, 8);
    m_text = new wxStaticText(this, IDC_PROGRESS_TEXT, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
    column->Add(m_text, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("撤销"));
    column->Add(cancel, 0, wxALIGN_CENTER | wxALL, 8);
    SetSizerAndFit(column);
    // The button and the close box both end in OnCancel, which hides the window instead of
    // destroying it, so photo_progress_of still finds it afterwards.
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnTimer(event.GetId()); });
    live_windows().insert(this);
}

CPhotoProgressDialog::~CPhotoProgressDialog() {
    m_timer.Stop();
    live_windows().erase(this);
}

void CPhotoProgressDialog::setPictureName(const std::string& name) {
    m_pictureName = name;
    SetTitle(wxString::FromUTF8("高级渲染:" + file_name_of(name)));
    m_startTime = std::time(nullptr);
}

bool CPhotoProgressDialog::Show(bool show) {
    // The set-up runs on the first show only; showing a hidden window again does not restart its
    // timer.
    if (show && !m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    return wxDialog::Show(show);
}

void CPhotoProgressDialog::OnInitDialog() {
    m_bar->SetRange(100);
    m_bar->SetValue(0);
    m_timer.Start(1000);
}

bool CPhotoProgressDialog::Destroy() {
    // wxWidgets deletes a top-level window later, not inside Destroy, so the timer is stopped here
    // to keep another poll from arriving in between. Polling() is false from this point as well.
    m_timer.Stop();
    if (m_image) {
        m_image->Destroy();
        m_image = nullptr;
    }
    return wxDialog::Destroy();
}

void CPhotoProgressDialog::OnTimer(int id) {
    if (id != kPollTimerId || !g_photo_progress) return;
    const std::time_t now = std::time(nullptr);
    m_lastPoll = now;
    // The factor is 1/60, seconds to minutes: 90 seconds give 1.5.
    const float elapsed = float(now - m_startTime) * 0.016666668f;
    const float p = *g_photo_progress;
    // The lower bound keeps the division below away from zero; until it is passed the text stays
    // as it was.
    if (p > 0.00001f && p < 1.0f) {
        // Assumes a steady pace: a quarter done after 1 minute gives 0.75 * 1 / 0.25 = 3 minutes
        // left.
        const float remaining = (1.0f - p) * elapsed / p;
        char text[128];
        std::snprintf(text, sizeof(text), "已过去%.2f 分钟，还剩 %.2f 分钟完成...", elapsed, remaining);
        m_text->SetLabel(wxString::FromUTF8(text));
    }
    // The cast cuts off the fraction, so 0.999 shows 99, and the clamp keeps the value inside the
    // gauge's range.
    m_bar->SetValue(std::clamp(int(p * 100.0f), 0, 100));
    if (p >= 1.0f) finish();
}

// Reached from OnTimer at full progress. The picture comes from the temporary file, so the render
// data can go before it is loaded, and the file may be removed only after the load and the save.
void CPhotoProgressDialog::finish() {
    m_text->SetLabel(wxString::FromUTF8("清理上一帧图片渲染数据，请稍候...\n"));
    free_photo_render_data();
    const std::string temporary = photo_temporary_name(m_pictureName);
    if (m_image) m_image->Destroy();
    m_image = new CkvImage(this);
    if (m_image->loadFile(temporary)) {
        m_image->SetTitle(wxString::FromUTF8(file_name_of(m_pictureName)));
        m_image->Show();
        m_image->Raise();
    }
    m_image->saveFile(m_pictureName);
    std::error_code ec;
    // With the error_code overload a failed removal does not throw; the result is ignored.
    std::filesystem::remove(temporary, ec);
    m_timer.Stop();
    // Hidden rather than destroyed, because Destroy would take the image window along with it.
    Hide();
}

// With the timer stopped nobody saves this picture if the render still completes;
// photo_tracer_idle later lets such a photo go.
void CPhotoProgressDialog::OnCancel() {
    // Only a render still under way can be stopped: a flag set after it ended would stay set
    // and refuse every later photo.
    if (g_photo_cancel && g_photo_progress && *g_photo_progress > 0.0f && *g_photo_progress < 1.0f) *g_photo_cancel = 1;
    m_timer.Stop();
    Hide();
}

// Null has two sources: the view never had a window, or its window has been deleted.
CPhotoProgressDialog* photo_progress_of(const CVelmor3DView& view) {
    auto found = progress_windows().find(&view);
    return found == progress_windows().end() ? nullptr : found->second.get();
}

void snap_photo(CVelmor3DView& view) {
    if (scene_is_empty()) {
        message_box_ok("没有任何东西要渲染!");
        return;
    }
    g_status_prompt = "拍照";
    // Binding comes first because the progress value is passed to the dialog and dereferenced
    // further down.
    if (!bind_raytracer()) {
        message_box_ok("不能载入光线跟踪库 libraytracer.so.");
        return;
    }
    CImageSizeDialog::SetRaytracerValues(g_photo_quality, g_photo_progress, g_photo_cancel);
    CImageSizeDialog dialog(&view);
    dialog.SetAnimationOutput(0);
    // Cancelling leaves here, before the picture size, the running photo or the previous window is
    // touched.
    if (dialog.ShowModal() != wxID_OK) return;

    wxBusyCursor wait;
    // A photo complete but not yet polled is finished first: the new hand-over would take its
    // completion away and the picture would never be saved.
    wxWeakRef<CPhotoProgressDialog>& slot = progress_windows()[&view];
    // Calling OnTimer directly does the work of the poll that is due, including finish, which also
    // stops that window's timer.
    if (slot && slot->Polling() && *g_photo_progress >= 1.0f) slot->OnTimer(CPhotoProgressDialog::kPollTimerId);
    const std::string name(dialog.m_outputPath.utf8_str());
    *raytracer_width_value() = dialog.m_width;
    *raytracer_height_value() = dialog.m_height;
    int mode = 1;
    hand_view_to_tracer(view, &mode);
    start_photo_render_thread(name);

    // The previous window goes only after its complete photo has been saved above; its image
    // window closes with it.
    if (slot) slot->Destroy();
    auto* progress = new CPhotoProgressDialog(g_view_host ? g_view_host->FrameWindow() : nullptr);
    progress->setPictureName(name);
    progress->Centre();
    progress->Show();
    // slot refers into the map, so this assignment is what makes photo_progress_of return the new
    // window.
    slot = progress;
    view.RenderNow();
}

bool ask_run_photo_size(std::string& base, std::string& suffix) {
    if (!bind_raytracer()) {
        message_box_ok("不能载入光线跟踪库 libraytracer.so.");
        return false;
    }
    CImageSizeDialog::SetRaytracerValues(g_photo_quality, g_photo_progress, g_photo_cancel);
    CImageSizeDialog dialog(nullptr);
    dialog.SetAnimationOutput(1);
    // When the user cancels, base, suffix and the tracer's size all keep their values.
    if (dialog.ShowModal() != wxID_OK) return false;
    *raytracer_width_value() = dialog.m_width;
    *raytracer_height_value() = dialog.m_height;
    split_photo_name(std::string(dialog.m_outputPath.utf8_str()), base, suffix);
    return true;
}

bool photo_tracer_idle() {
    if (!g_photo_progress) return false;
    const float p = *g_photo_progress;
    // Exactly zero means nothing is handed over; values between zero and one mean a render under
    // way.
    if (p == 0.0f) return true;
    if (p < 1.0f) return false;
    // A single polling window, whichever view it belongs to, keeps the tracer busy, since its next
    // poll will save the picture.
    for (const CPhotoProgressDialog* window : live_windows())
        if (window->Polling()) return false;
    free_photo_render_data();
    // The value is read again: the tracer counts as idle only if freeing the data brought the
    // progress back to zero.
    return *g_photo_progress == 0.0f;
}

// Nothing here checks for a photo still under way or unsaved, so photo_tracer_idle should have
// returned true beforehand.
void start_run_photo(CVelmor3DView& view, int* clothSetNumber, const std::string& pictureName,
                     wxWeakRef<wxDialog>& window) {
    hand_view_to_tracer(view, clothSetNumber);
    start_photo_render_thread(pictureName);
    if (window) window->Destroy();
    auto* progress = new CPhotoProgressDialog(g_view_host ? g_view_host->FrameWindow() : nullptr);
    progress->setPictureName(pictureName);
    progress->Show();
    window = progress;
}

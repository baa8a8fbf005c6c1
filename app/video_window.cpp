/*
 * Plays one AVI file at a time in a frame whose title follows the player's events. play_video_file
 * checks the name, closes the previous window, builds a new one and publishes it in g_video_window
 * only once its player has accepted the file. Playback itself starts later, from the loaded event.
 * Without ZELVIK_HAVE_WX_MEDIA no player is made, so IsOk() stays false and an existing AVI file
 * ends in the error message.
 */
#include "app/video_window.h"

#include "app/main_frame.h"
#include "app/optional_windows.h"
#include "platform/paths.h"
#include "platform/ui_services.h"

#include <wx/sizer.h>
#include <wx/utils.h>

#include <filesystem>
#include <system_error>

#ifdef ZELVIK_HAVE_WX_MEDIA
#include <wx/mediactrl.h>
#endif

wxWindow* g_video_window = nullptr;

CVideoWindow::CVideoWindow(wxWindow* parent, const std::string& path)
    : wxFrame(parent, wxID_ANY, wxString::FromUTF8(file_name_of(path)), wxDefaultPosition, wxSize(480, 400)),
      m_path(path) {
#ifdef ZELVIK_HAVE_WX_MEDIA
    m_player = new wxMediaCtrl;
    if (m_player->Create(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxMC_NO_AUTORESIZE)) {
        m_player->ShowPlayerControls(wxMEDIACTRLPLAYERCONTROLS_DEFAULT);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_player, 1, wxEXPAND);
        SetSizer(sizer);
        m_player->Bind(wxEVT_MEDIA_LOADED, [this](wxMediaEvent&) {
            m_loaded = true;
            UpdateTitle("播放");
            m_player->Play();
        });
        m_player->Bind(wxEVT_MEDIA_FINISHED, [this](wxMediaEvent&) { UpdateTitle("停止"); });
        m_player->Bind(wxEVT_MEDIA_PAUSE, [this](wxMediaEvent&) { UpdateTitle("暂停"); });
        m_player->Bind(wxEVT_MEDIA_PLAY, [this](wxMediaEvent&) { UpdateTitle("播放"); });
        // True here means only that loading has begun; m_loaded and Play() wait for the loaded
        // event, so the handlers are bound first.
        m_ok = m_player->Load(wxString::FromUTF8(path));
        if (m_ok) UpdateTitle("打开");
    } else {
        delete m_player;
        m_player = nullptr;
    }
#endif
}

CVideoWindow::~CVideoWindow() {
    // Destroy() on a frame is deferred, so an older window can die after a newer one is
    // registered; the comparison keeps it from clearing the newer pointer.
    if (g_video_window == this) g_video_window = nullptr;
}

void CVideoWindow::UpdateTitle(const char* mode) {
    SetTitle(wxString::FromUTF8(file_name_of(m_path) + " - " + mode));
}

void play_video_file(const std::string& path) {
    // Names under four characters give an empty tail and are ignored, as is mixed case such as
    // "clip.Avi".
    const std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    if (tail != ".avi" && tail != ".AVI") return;
    wxBusyCursor wait;
    if (g_video_window) {
        g_video_window->Destroy();
        g_video_window = nullptr;
    }
    std::error_code ec;
    // The player would only find out later, in its own time, that there is nothing to play.
    CVideoWindow* window = std::filesystem::is_regular_file(path, ec) ? new CVideoWindow(g_main_frame, path) : nullptr;
    if (!window || !window->IsOk()) {
        if (window) window->Destroy();
        message_box_ok("不能打开影音文件.");
        return;
    }
    g_video_window = window;
    g_last_video_path = path;
    window->Show();
}

// The module's entry point, found by name when it is loaded (app/optional_windows).
extern "C" void zelvik_play_video_file(const std::string* path) { play_video_file(*path); }

/*
 * Runs the one Flash window from creation to playback: play_flash_file makes or reuses it, shows
 * it, loads a path and starts it. A load ends either with the player visible or with a notice in
 * its place, and Play does nothing while a notice stands. wxMediaCtrl loads in its own time, so
 * two flags carry a requested start over to its loaded event; LoadMovie must therefore come before
 * Play.
 */
#include "dialogs/flash_dialog.h"

#include "platform/paths.h"
#include "platform/ui_services.h"

#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <filesystem>
#include <system_error>

#ifdef ZELVIK_HAVE_WX_MEDIA
#include <wx/mediactrl.h>
#endif

CFlashIntroDialog* g_flash_dialog = nullptr;

namespace {

std::string shockwave_notice(const std::string& path) {
    return "Shockwave Flash 动画 (*.swf) 不能在 Linux 上播放: 这里没有它的播放器.\n" + file_name_of(path);
}

}  // namespace

CFlashIntroDialog::CFlashIntroDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(640, 500),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
#ifdef ZELVIK_HAVE_WX_MEDIA
    m_player = new wxMediaCtrl;
    if (m_player->Create(this, kIdFlash, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxMC_NO_AUTORESIZE)) {
        m_player->ShowPlayerControls(wxMEDIACTRLPLAYERCONTROLS_DEFAULT);
        m_player->Bind(wxEVT_MEDIA_LOADED, [this](wxMediaEvent&) {
            m_loaded = true;
            if (m_playWhenLoaded) m_player->Play();
        });
    } else {
        // A null player means that the control could not be created; the other methods check for
        // it, and LoadMovie then answers with a notice.
        delete m_player;
        m_player = nullptr;
    }
#endif
    m_notice = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_notice->SetFont(m_notice->GetFont().Scaled(1.2f));
    m_notice->Hide();

    Bind(wxEVT_SIZE, &CFlashIntroDialog::OnSize, this);
    // Closing only hides the window, which is made once; the movie must not go on behind it.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        StopPlay();
        Stop();
        // A close that cannot be vetoed, such as Close(true), destroys the window. The destructor
        // then clears g_flash_dialog, so the next play_flash_file makes a new one.
        if (event.CanVeto()) {
            event.Veto();
            Hide();
        } else {
            Destroy();
        }
    });
    // Focus events do not propagate from child windows, so this answers the dialog's own loss of
    // focus. A video still loading at that moment loses its pending start as well.
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        StopPlay();
        Stop();
        event.Skip();
    });
    wxSizeEvent first(GetSize());
    OnSize(first);
}

CFlashIntroDialog::~CFlashIntroDialog() {
    if (g_flash_dialog == this) g_flash_dialog = nullptr;
}

void CFlashIntroDialog::OnSize(wxSizeEvent& event) {
    const wxSize client = GetClientSize();
    // A client height of 480 gives the movie 460; the floor of 1 keeps the height positive in a
    // window lower than the strip.
    const wxRect movie(0, 0, client.x, std::max(client.y - kBottomStrip, 1));
    if (m_player) m_player->SetSize(movie);
    // The notice sits in the middle of the movie's place, all its lines.
    int width = 0, height = 0;
    wxClientDC dc(m_notice);
    dc.SetFont(m_notice->GetFont());
    dc.GetMultiLineTextExtent(m_notice->GetLabel(), &width, &height);
    m_notice->SetSize(movie.x, movie.y + std::max((movie.height - height) / 2, 0), movie.width, height);
    event.Skip();
}

void CFlashIntroDialog::ShowNotice(const std::string& text) {
    m_notice->SetLabel(wxString::FromUTF8(text));
    // Empty text hides the label and brings the player back. The layout is redone because the
    // label's height and place depend on its text.
    m_notice->Show(!text.empty());
    if (m_player) m_player->Show(text.empty());
    wxSizeEvent resize(GetSize());
    OnSize(resize);
}

std::string CFlashIntroDialog::Notice() const {
    return m_notice->IsShown() ? std::string(m_notice->GetLabel().utf8_str()) : std::string();
}

bool CFlashIntroDialog::LoadMovie(int layer, const std::string& path) {
    // Another layer is refused before anything changes, so path, flags and notice stay as they
    // were.
    if (layer != 0) return false;
    m_path = path;
    m_loaded = false;
    m_playWhenLoaded = false;
    Stop();
    if (extension_of(path) == ".swf") {
        ShowNotice(shockwave_notice(path));
        return false;
    }
    // With an error code the file test gives false for a missing path instead of throwing.
    std::error_code ec;
    // The player would only find out later, in its own time, that there is nothing to play.
    if (!m_player || !std::filesystem::is_regular_file(path, ec)) {
        ShowNotice("不能打开FLASH视频文件: " + file_name_of(path));
        return false;
    }
#ifdef ZELVIK_HAVE_WX_MEDIA
    if (!m_player->Load(wxString::FromUTF8(path))) {
        ShowNotice("不能打开FLASH视频文件: " + file_name_of(path));
        return false;
    }
#endif
    ShowNotice("");
    SetTitle(wxString::FromUTF8(file_name_of(path)));
    return true;
}

void CFlashIntroDialog::Play() {
#ifdef ZELVIK_HAVE_WX_MEDIA
    if (!m_player || !Notice().empty()) return;
    // A video still loading starts once the player has it.
    if (m_loaded) m_player->Play();
    else m_playWhenLoaded = true;
#endif
}

void CFlashIntroDialog::StopPlay() {
    // Cleared whatever the player's state, so a start still waiting for the load is cancelled too.
    m_playWhenLoaded = false;
#ifdef ZELVIK_HAVE_WX_MEDIA
    if (m_player && m_loaded && m_player->GetState() == wxMEDIASTATE_PLAYING) m_player->Pause();
#endif
}

void CFlashIntroDialog::Stop() {
    m_playWhenLoaded = false;
#ifdef ZELVIK_HAVE_WX_MEDIA
    if (m_player && m_loaded) m_player->Stop();
#endif
}

void CFlashIntroDialog::OnMovieCommand(const std::string& command, const std::string& args) {
    if (command == "bt" && args == "enter") {
        message_box_ok("欢迎进入系统！");
    } else if (command == "quit") {
        message_box_ok("您选择了退出！");
        Close();
    }
}

void play_flash_file(wxWindow* parent, const std::string& path, bool asVideo) {
    if (!g_flash_dialog) g_flash_dialog = new CFlashIntroDialog(parent);
    CFlashIntroDialog* dialog = g_flash_dialog;
    if (asVideo) dialog->StopPlay();
    dialog->CentreOnScreen();
    dialog->Show();
    dialog->Raise();
    // A Shockwave movie given as a video is still a Shockwave movie: the window says so.
    const bool loaded = dialog->LoadMovie(0, path);
    // A failed .flv asked for as a video gets a message box repeating the notice; a .swf, or a
    // file not asked for as a video, leaves only the notice in the window.
    if (loaded) {
        dialog->Play();
    } else if (asVideo && extension_of(path) != ".swf") {
        message_box_ok(dialog->Notice());
    }
}

// The module's entry point, found by name when it is loaded (app/optional_windows).
extern "C" void zelvik_play_flash_file(wxWindow* parent, const std::string* path, bool asVideo) {
    play_flash_file(parent, *path, asVideo);
}

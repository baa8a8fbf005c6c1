// The Flash window: Flash videos (.flv) play in it through wxMediaCtrl over GStreamer, which reads
// them directly. Shockwave Flash movies (.swf) have no player on Linux: the window says so in
// place of the movie.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxMediaCtrl;
class wxStaticText;

class CFlashIntroDialog : public wxDialog {
public:
    static constexpr int kIdFlash = 1370;
    // The strip under the player that the player leaves free.
    static constexpr int kBottomStrip = 20;

    explicit CFlashIntroDialog(wxWindow* parent);
    ~CFlashIntroDialog() override;

    // Loads a movie into the one layer there is (layer 0): a Flash video is handed to the player;
    // a Shockwave movie, or a video the player cannot take, leaves the player empty and the
    // window saying why. True when the player took the file.
    bool LoadMovie(int layer, const std::string& path);
    void Play();
    // Pauses where the movie is / stops and rewinds it.
    void StopPlay();
    void Stop();
    // A command a movie sends to its window: "bt" with "enter" welcomes the user, "quit" says
    // goodbye and closes the window.
    void OnMovieCommand(const std::string& command, const std::string& args);

    // What the window says in place of a movie ("" while a video plays or loads).
    std::string Notice() const;
    const std::string& MoviePath() const { return m_path; }
    // The player reported the video loaded (its size and length are known).
    bool Loaded() const { return m_loaded; }
    wxMediaCtrl* Player() const { return m_player; }

private:
    void OnSize(wxSizeEvent& event);
    void ShowNotice(const std::string& text);

    wxMediaCtrl* m_player = nullptr;
    wxStaticText* m_notice = nullptr;
    std::string m_path;
    bool m_loaded = false;
    bool m_playWhenLoaded = false;
};

// The one Flash window, made on first use; null while it does not exist.
extern CFlashIntroDialog* g_flash_dialog;

// Plays a Flash file in the Flash window (made on first use with `parent`), centred and shown:
// `asVideo` plays it as a Flash video, else as a Shockwave movie. A video that cannot be opened
// is reported.
void play_flash_file(wxWindow* parent, const std::string& path, bool asVideo);

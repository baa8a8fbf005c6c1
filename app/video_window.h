// The video window: an AVI file played in a top-level window of its own (wxMediaCtrl over
// GStreamer), with the file's name and the play state in its title. One at a time: a new video
// closes the one before. Its parent is the main frame, so it ends with the program.
#pragma once

#include <wx/frame.h>

#include <string>

class wxMediaCtrl;
class wxMediaEvent;

class CVideoWindow : public wxFrame {
public:
    // Makes the window and its player, and starts loading the file; IsOk() tells whether it could.
    CVideoWindow(wxWindow* parent, const std::string& path);
    ~CVideoWindow() override;

    bool IsOk() const { return m_ok; }
    // Loading ended (the player knows the video's size and length) / playback reached the end.
    bool Loaded() const { return m_loaded; }
    const std::string& Path() const { return m_path; }
    wxMediaCtrl* Player() const { return m_player; }

private:
    void UpdateTitle(const char* mode);

    std::string m_path;
    wxMediaCtrl* m_player = nullptr;
    bool m_ok = false;
    bool m_loaded = false;
};

// The window of the video being played, null when none.
extern wxWindow* g_video_window;
// The video last played or made, where the next video chooser starts; empty before the first.
extern std::string g_last_video_path;

// Plays the AVI file at path: the previous video window is closed first; a window that cannot
// play the file gives "不能打开影音文件.". Names not ending in ".avi" / ".AVI" do nothing.
void play_video_file(const std::string& path);

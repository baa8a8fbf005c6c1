// The top-level window of the presentation player (`zelvik --player`): the player view filling
// it and a File menu with Open a Scene File. Closing it ends the program.
#pragma once

#include <wx/frame.h>

class CPlayerView;

class CPlayerFrame : public wxFrame {
public:
    CPlayerFrame();
    CPlayerView* View() const { return m_view; }

private:
    CPlayerView* m_view = nullptr;
};

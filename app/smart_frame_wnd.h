// A frame that restores its state from the user profile when it is first shown and saves it
// when it is destroyed. The base versions keep the window placement; subclasses may replace them.
#pragma once

#include <wx/frame.h>

class CSmartFrameWnd : public wxFrame {
public:
    CSmartFrameWnd(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style = wxDEFAULT_FRAME_STYLE);

    virtual bool SaveWindowState(const wxString& section);
    virtual bool LoadWindowState(const wxString& section);

    // Saves the state while every child window still exists.
    bool Destroy() override;

    static constexpr const char* kStateSection = "Version 1.0";

protected:
    void OnShowWindow(wxShowEvent& event);

    int m_firstShow = 1;
};

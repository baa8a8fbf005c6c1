/*
 * Keeps a frame's placement between runs in the user profile. The first show event leads to
 * LoadWindowState and Destroy leads to SaveWindowState, both as virtual calls with kStateSection,
 * so a subclass can store something else by overriding the pair. The two base versions share their
 * key names and must change together.
 */
#include "app/smart_frame_wnd.h"

#include "platform/profile.h"

#include <wx/display.h>
#include <wx/settings.h>

CSmartFrameWnd::CSmartFrameWnd(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
    Bind(wxEVT_SHOW, &CSmartFrameWnd::OnShowWindow, this);
}

void CSmartFrameWnd::OnShowWindow(wxShowEvent& event) {
    // The flag is cleared before loading, so a show event raised while the state is applied does
    // not load it again.
    if (m_firstShow && event.IsShown()) {
        m_firstShow = 0;
        LoadWindowState(kStateSection);
        return;
    }
    event.Skip();
}

bool CSmartFrameWnd::Destroy() {
    SaveWindowState(kStateSection);
    return wxFrame::Destroy();
}

bool CSmartFrameWnd::SaveWindowState(const wxString& section) {
    const std::string s(section.utf8_str());
    const wxRect r = GetRect();
    const int flags = 0;
    const int showCmd = IsMaximized() ? 3 : IsIconized() ? 2 : 1;
    // The right and bottom edges are stored one past the last pixel: left 100 and width 800 give
    // x2 = 900, and loading gets 900 - 100 = 800 back.
    return write_app_profile_int(s, "flags", flags) && write_app_profile_int(s, "showCmd", showCmd) &&
           write_app_profile_int(s, "x1", r.GetLeft()) && write_app_profile_int(s, "y1", r.GetTop()) &&
           write_app_profile_int(s, "x2", r.GetRight() + 1) && write_app_profile_int(s, "y2", r.GetBottom() + 1);
}

bool CSmartFrameWnd::LoadWindowState(const wxString& section) {
    const std::string s(section.utf8_str());
    const int flags = read_app_profile_int(s, "flags", -1);
    const int showCmd = read_app_profile_int(s, "showCmd", -1);
    const int x1 = read_app_profile_int(s, "x1", -1);
    const int y1 = read_app_profile_int(s, "y1", -1);
    const int x2 = read_app_profile_int(s, "x2", -1);
    const int y2 = read_app_profile_int(s, "y2", -1);
    if (flags == -1 || showCmd == -1 || x1 == -1 || y1 == -1 || x2 == -1 || y2 == -1) return false;
    const wxRect screen = wxDisplay(this).GetGeometry();
    // With a screen 1920 wide and icons 32 wide, a left edge beyond 1888 is refused and the frame
    // keeps the place it was built with.
    if (x1 > screen.width - wxSystemSettings::GetMetric(wxSYS_ICON_X) ||
        y1 > screen.height - wxSystemSettings::GetMetric(wxSYS_ICON_Y))
        return false;
    SetSize(x1, y1, x2 - x1, y2 - y1);
    if (showCmd == 3) Maximize();
    return true;
}

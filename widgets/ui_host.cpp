/*
 * Holds the program-wide view host, null until set, and uses it to repaint the active view.
 */
#include "widgets/ui_host.h"

#include <wx/string.h>
#include <wx/window.h>

#include "platform/paths.h"
#include "platform/profile.h"
#include "scene/view_settings.h"

CViewHost* g_view_host = nullptr;
std::string g_last_video_path;

wxString main_window_title() {
    const std::string title =
        read_profile_string(settings_file_path(), "OPTION", "TITLE", "Ombra虚拟现实仿真系统", 100);
    // The joined bytes must be valid UTF-8, or FromUTF8 returns an empty title.
    return wxString::FromUTF8(title + "(单机版V2021-1104): " + g_scene_name);
}

void redraw_active_view() {
    if (!g_view_host) return;
    if (wxWindow* view = g_view_host->GetActiveView()) view->Refresh(false);
}

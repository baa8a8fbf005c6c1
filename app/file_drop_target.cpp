#include "app/file_drop_target.h"

#include "app/main_frame.h"

#include <string>

bool CFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& fileNames) {
    if (!g_main_frame) return false;
    for (const wxString& name : fileNames) {
        // The frame may close under a dropped scene's questions.
        if (!g_main_frame) break;
        g_main_frame->OpenFileByExtension(std::string(name.utf8_str()));
    }
    return true;
}

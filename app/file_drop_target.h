// Files dropped from the desktop onto a 3D view: each is opened by its extension, in drop order.
#pragma once

#include <wx/dnd.h>

class CFileDropTarget : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& fileNames) override;
};

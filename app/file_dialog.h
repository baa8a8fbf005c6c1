// A file dialog 300 pixels taller than the desktop's, so that its file list shows more files.
// The desktop's chooser lays out its own controls and grows its list with the window. Nothing
// in the program creates one: the file commands go through ui_services.
#pragma once

#include <wx/filedlg.h>

class CCoolFileDialog : public wxFileDialog {
public:
    static constexpr int kExtraHeight = 300;

    CCoolFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir = wxEmptyString,
                    const wxString& defaultFile = wxEmptyString, const wxString& wildcard = wxFileSelectorDefaultWildcardStr,
                    long style = wxFD_DEFAULT_STYLE);

    int ShowModal() override;

private:
    bool m_enlarged = false;
};

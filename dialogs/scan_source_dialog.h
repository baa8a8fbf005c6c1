// The choice of the scanner or camera to scan from: one line per device the scanner layer lists,
// the current one selected; OK (or a double click) takes the selected line.
#pragma once

#include <wx/dialog.h>

#include <vector>

#include "platform/twain_client.h"

class wxListBox;

class CScanSourceDialog : public wxDialog {
public:
    enum { IDC_SOURCE_LIST = 1401 };

    CScanSourceDialog(wxWindow* parent, const std::vector<TwIdentity>& sources, int current);

    // The chosen line after wxID_OK; -1 when none is selected.
    int Selection() const;
    wxListBox* SourceList() const { return m_list; }

    // The line a device shows: its name, then maker, model and kind as it tells them.
    static wxString SourceLine(const TwIdentity& source);

private:
    wxListBox* m_list = nullptr;
};

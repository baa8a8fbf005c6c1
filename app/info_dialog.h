// The information window "信息": collects warning lines (for example during a file read) in a
// list and shows itself when a line arrives. Modeless; hidden, never destroyed, between uses.
#pragma once

#include <wx/dialog.h>

class wxListBox;
class wxButton;

class CInfoDialog : public wxDialog {
public:
    enum { IDC_INFO_LIST = 1341 };

    explicit CInfoDialog(wxWindow* parent);
    ~CInfoDialog() override;

    // Appends the text as the last line and shows the window (restored when minimised).
    void AddLine(const wxString& text);
    // Deletes every line; the window keeps its visibility.
    void Clear();

    wxListBox* List() const { return m_list; }
    wxButton* CloseButton() const { return m_close; }

private:
    void OnSize(wxSizeEvent& event);
    void OnShow(wxShowEvent& event);

    wxListBox* m_list = nullptr;
    wxButton* m_close = nullptr;
};

// The program's one information window, made by the first 3D view (or start-up); may be null.
extern CInfoDialog* g_info_window;

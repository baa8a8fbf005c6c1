#include "app/player_frame.h"

#include <wx/menu.h>
#include <wx/sizer.h>

#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "app/velmor_app.h"
#include "app/wx_ui_services.h"
#include "views/player_view.h"

CPlayerFrame::CPlayerFrame() : wxFrame(nullptr, wxID_ANY, CVelmorApp::MainWindowTitle()) {
    auto* file = new wxMenu;
    file->Append(wx_id(kCmdOpenScene), wxString::FromUTF8("打开场景文件\tCtrl+O"));
    auto* bar = new wxMenuBar;
    bar->Append(file, wxString::FromUTF8("文件"));
    SetMenuBar(bar);

    m_view = CPlayerView::CreateObject(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_view, 1, wxEXPAND);
    SetSizer(sizer);
    SetClientSize(1024, 768);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_view->OnOpenScene(); }, wx_id(kCmdOpenScene));
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // As the program's main window, the hidden message windows go with it, or they would
        // keep the program running; beside the editor they are the editor's.
        if (!g_main_frame) destroy_shared_windows();
        Destroy();
    });

    // The settings are read once, before the player shows.
    m_view->ReadOptions();
    Show();
    m_view->SetFocus();
    m_view->LayoutButtons();
}

/*
 * Wraps a texture coordinate editor in a frame with a menu, an OK button and a layout of its own.
 * The base class does the work, and each derived class passes a function that makes its kind of
 * editor. Menu commands are forwarded to that editor. The open functions make a frame on first
 * use, give it an item and show it; later calls find the same frame through the page's weak
 * reference.
 */
#include "dialogs/uv_editor_dialog.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <algorithm>

#include "widgets/menu_commands.h"
#include "dialogs/edit_window_menu.h"
#include "dialogs/uv_editor_window.h"
#include "render/anim_edit_ruler.h"

namespace {

wxString text(const char* s) { return wxString::FromUTF8(s); }

}  // namespace

CUvEditDialog::CUvEditDialog(wxWindow* parent, CUvEditWnd* (*make)(wxWindow* parent))
    : wxFrame(parent, wxID_ANY, text("UV编辑"), wxDefaultPosition, wxSize(860, 900),
              wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW) {
    g_show_grid_2d = 0;
    auto* panel = new wxPanel(this);
    // The maker comes in as an argument because a virtual call from this constructor would not
    // reach the derived class.
    m_window = make(panel);
    m_window->SetSize(70, 38, 770, 842);
    m_ok = new wxButton(panel, wxID_OK, text("确定"));
    m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); });
    BuildMenu();
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close by the user only hides the frame, which keeps its editor and view. A close that
        // cannot be refused goes on to the default handling, which destroys it.
        if (event.CanVeto()) {
            Hide();
            event.Veto();
        } else {
            event.Skip();
        }
    });
    Bind(wxEVT_SIZE, &CUvEditDialog::OnSize, this);
    // The editor shows and hides with the window; either way its picks are let go.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (!m_window) return;
        m_window->Show(event.IsShown());
        m_window->FreeSelection();
    });
    // Lays the children out once by hand, replacing the provisional size given above.
    wxSizeEvent size(GetSize());
    OnSize(size);
}

void CUvEditDialog::BuildMenu() {
    wxMenuBar* bar = make_edit_window_menu_bar(true);
    SetMenuBar(bar);

    auto onWindow = [this](int id, void (CUvEditWnd::*handler)()) {
        // The menu sends its commands to the frame, while the handlers belong to the editor, so
        // each id is passed on.
        Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { (m_window->*handler)(); }, wx_id(id));
    };
    onWindow(kCmdSelect2D, &CUvEditWnd::OnSelect);
    onWindow(kCmdViewMove, &CUvEditWnd::OnViewMove);
    onWindow(kCmdViewZoom, &CUvEditWnd::OnViewZoom);
    onWindow(kCmdMoveSelected, &CUvEditWnd::OnMoveSelected);
    onWindow(kCmdDeselect, &CUvEditWnd::OnDeselect);
    // Show Vertices, Scale and Turn have no handler here and stay disabled (the editor's
    // right-button menu scales and turns).
    for (int id : {kCmdShowVertices2D, kCmdScaleSelected, kCmdRotateSelected}) bar->Enable(wx_id(id), false);
    bind_edit_window_switches(this, [this] { m_window->Redraw(); });
}

void CUvEditDialog::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!m_window) return;
    const wxSize size = GetClientSize();
    // For a client area of 800 by 800 the editor is 787 by 717 and ends at y 720, with the button
    // below it at (730, 723). The minimum of 10 keeps the editor from a zero or negative size in a
    // very small frame.
    m_ok->SetSize(size.x - 70, size.y - 77, 55, 20);
    m_window->SetSize(3, 3, std::max(size.x - 13, 10), std::max(size.y - 83, 10));
    m_window->Refresh(false);
}

CPanelUVEditDialog::CPanelUVEditDialog(wxWindow* parent)
    : CUvEditDialog(parent, [](wxWindow* p) -> CUvEditWnd* { return new CPanelUVEditWnd(p); }) {}

// The cast holds because the constructor above passes a maker of exactly this type.
CPanelUVEditWnd* CPanelUVEditDialog::Editor() const { return static_cast<CPanelUVEditWnd*>(Window()); }

CObjectUVEditDialog::CObjectUVEditDialog(wxWindow* parent)
    : CUvEditDialog(parent, [](wxWindow* p) -> CUvEditWnd* { return new CObjectUVEditWnd(p); }) {}

CObjectUVEditWnd* CObjectUVEditDialog::Editor() const { return static_cast<CObjectUVEditWnd*>(Window()); }

CPanelUVEditDialog* open_panel_uv_editor(wxWindow* page, wxWeakRef<CPanelUVEditDialog>& editor, int garment,
                                         int panel, bool allGarments, bool allPanels) {
    // The reference turns null when the frame is destroyed, for example together with its parent
    // page, and the next call then makes a new one.
    if (!editor) editor = new CPanelUVEditDialog(page);
    editor->Editor()->SetItem(choose_panel_uv_item(garment, panel, allGarments, allPanels));
    editor->Show();
    editor->Raise();
    return editor;
}

CObjectUVEditDialog* open_object_uv_editor(wxWindow* page, wxWeakRef<CObjectUVEditDialog>& editor, bool aim,
                                           int first, int last) {
    if (!editor) editor = new CObjectUVEditDialog(page);
    // Without `aim` the editor keeps the item it already had.
    if (aim) editor->Editor()->SetItem(choose_object_uv_item(first, last));
    editor->Show();
    editor->Raise();
    return editor;
}

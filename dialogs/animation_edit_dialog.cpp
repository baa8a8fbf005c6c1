/*
 * A frame around the time ruler m_child, which does the drawing and key editing. The dialog passes
 * it keys, menu commands, the item and its size, and turns the four check boxes into
 * g_anim_edit_parts. The selection is shared state outside both classes, freed here on Deselect
 * and whenever the window is shown or hidden.
 */
#include "dialogs/animation_edit_dialog.h"

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <algorithm>
#include <vector>

#include "animation/anim_edit_keys.h"
#include "widgets/menu_commands.h"
#include "dialogs/edit_window_menu.h"
#include "render/anim_edit_ruler.h"
#include "render/render_globals.h"
#include "views/animation_edit_view.h"

namespace {

struct Box {
    int id;
    const char* label;
};
// The order is a contract: both transfer functions pair these entries by index with all, colour,
// sound and coordinates, and the loops run to 4.
constexpr Box kBoxes[] = {
    {CAnimationEditDialog::IDC_ALL, "全部"},
    {CAnimationEditDialog::IDC_COLOUR, "色彩"},
    {CAnimationEditDialog::IDC_SOUND, "音效"},
    {CAnimationEditDialog::IDC_COORDINATES, "坐标值"},
};

}  // namespace

CAnimationEditDialog::CAnimationEditDialog(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxString::FromUTF8("动画编辑"), wxDefaultPosition, wxSize(860, 500),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW) {
    // The grid switch is a global, so making this window turns the grid off for whatever else
    // reads it.
    g_show_grid_2d = 0;
    auto* panel = new wxPanel(this);
    // Key-up events do not travel from a child to its parent, so the frame, the panel and each box
    // need a handler of their own.
    std::vector<wxWindow*> keyWindows = {this, panel};
    for (int i = 0; i < 4; ++i)
        keyWindows.push_back(
            new wxCheckBox(panel, kBoxes[i].id, wxString::FromUTF8(kBoxes[i].label), wxPoint(6, 10 + 28 * i)));
    Bind(wxEVT_CHECKBOX, &CAnimationEditDialog::OnCheckBox, this);
    m_child = new CAnimationEditWnd(panel);
    // Keys pressed anywhere in the window reach the ruler's key handlers (the ruler's own come to
    // it directly); the boxes still get theirs.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Without Skip the focused box would never see the key, and Space could not toggle it.
        event.Skip();
        // A focused ruler gets the key by itself; passing it on as well would handle one press
        // twice.
        if (wxWindow::FindFocus() == m_child) return;
        // The ruler works on a copy, so its own calls to Skip do not change the event the boxes
        // get.
        wxKeyEvent key(event);
        m_child->OnKeyDown(key);
    });
    for (wxWindow* window : keyWindows)
        window->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
            event.Skip();
            wxKeyEvent key(event);
            m_child->OnKeyUp(key);
        });
    // The pointer moving over the window redraws the ruler.
    panel->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        event.Skip();
        m_child->Redraw();
    });
    BuildMenu();
    // Closing hides the window: the document keeps it.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // An ordinary close can be vetoed and just hides the window; a forced one cannot, so the
        // frame is destroyed.
        if (event.CanVeto()) Hide();
        else Destroy();
    });
    Bind(wxEVT_SIZE, &CAnimationEditDialog::OnSize, this);
    // Showing or hiding the window clears the child's selection, which holds nothing.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (m_child) m_child->Show(event.IsShown());
        free_anim_edit_selection();
    });
    TransferDataToWindow();
    // The frame got its size before the handler was bound, so the ruler is laid out once by hand.
    wxSizeEvent size(GetSize());
    OnSize(size);
}

void CAnimationEditDialog::BuildMenu() {
    wxMenuBar* bar = make_edit_window_menu_bar(false);
    SetMenuBar(bar);

    auto onChild = [this](int id, void (CAnimationEditWnd::*handler)()) {
        // The member pointer is captured by value because the lambda outlives this call; m_child
        // is looked up only when the command runs.
        Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { (m_child->*handler)(); }, wx_id(id));
    };
    onChild(kCmdSelect2D, &CAnimationEditWnd::OnSelect);
    onChild(kCmdViewMove, &CAnimationEditWnd::OnViewMove);
    onChild(kCmdViewZoom, &CAnimationEditWnd::OnViewZoom);
    onChild(kCmdMoveSelected, &CAnimationEditWnd::OnMoveSelected);
    // Scale stretches the picked keys' span; it is the ruler's mode, reached from here.
    onChild(kCmdScaleSelected, &CAnimationEditWnd::OnScaleSelected);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        free_anim_edit_selection();
        m_child->Redraw();
    }, wx_id(kCmdDeselect));
    // Show Vertices has no handler here and stays disabled.
    bar->Enable(wx_id(kCmdShowVertices2D), false);
    bind_edit_window_switches(this, [this] { m_child->Redraw(); });
}

void CAnimationEditDialog::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!m_child) return;
    const wxSize size = GetSize();
    // The margins come off the outer frame size: 860 by 500 gives a ruler of 764 by 417. The floor
    // of 10 keeps both sides positive in a tiny window.
    m_child->SetSize(80, 3, std::max(size.x - 96, 10), std::max(size.y - 83, 10));
    m_child->Refresh(false);
}

// SetValue sends no check box event, so setting boxes here does not call this handler again. With
// all four set, clearing Sound clears All, and setting it again brings All back.
void CAnimationEditDialog::OnCheckBox(wxCommandEvent& event) {
    // All sets the other three; the three together set All.
    auto box = [this](int id) { return dynamic_cast<wxCheckBox*>(FindWindowById(id, this)); };
    if (event.GetId() == IDC_ALL) {
        for (int id : {IDC_COLOUR, IDC_SOUND, IDC_COORDINATES})
            if (wxCheckBox* b = box(id)) b->SetValue(event.IsChecked());
    } else if (wxCheckBox* all = box(IDC_ALL)) {
        bool every = true;
        for (int id : {IDC_COLOUR, IDC_SOUND, IDC_COORDINATES})
            if (wxCheckBox* b = box(id)) every = every && b->GetValue();
        all->SetValue(every);
    }
    TransferDataFromWindow();
}

void CAnimationEditDialog::SetItem(SceneObject* item) {
    if (m_child) {
        m_child->SetItem(item);
        m_child->Refresh(false);
    }
}

bool CAnimationEditDialog::TransferDataToWindow() {
    const int values[4] = {m_all, m_colour, m_sound, m_coordinates};
    for (int i = 0; i < 4; ++i)
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindowById(kBoxes[i].id, this))) box->SetValue(values[i] != 0);
    return true;
}

bool CAnimationEditDialog::TransferDataFromWindow() {
    int* values[4] = {&m_all, &m_colour, &m_sound, &m_coordinates};
    for (int i = 0; i < 4; ++i)
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindowById(kBoxes[i].id, this))) *values[i] = box->GetValue() ? 1 : 0;
    // The parts go in as coordinates, colour, sound, which is not the order of the boxes. All is
    // left out, as the other three already carry it.
    g_anim_edit_parts = AnimEditKeyParts{m_coordinates != 0, m_colour != 0, m_sound != 0};
    return true;
}

/*
 * Builds tool bars from lists of command ids and swaps the buttons when a bar with two layouts
 * changes its docking direction. An idle handler compares the orientation set by the dock with
 * m_horizontalShown, reloads through LoadLayout and has the dock lay out the pane again. Mouse
 * moves send the hovered button's help text to the frame, with m_helpTool remembering what was
 * sent last. The derived bars supply an id, command lists and small settings.
 */
#include "app/tool_bars.h"

#include "app/command_icons.h"
#include "widgets/menu_commands.h"

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include <utility>

CCommandToolBar::CCommandToolBar(wxWindow* parent, int id, std::vector<int> horizontal, std::vector<int> vertical)
    : wxAuiToolBar(parent, wx_id(id), wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER),
      m_horizontal(std::move(horizontal)),
      m_vertical(std::move(vertical)) {
    SetToolBitmapSize(wxSize(kCommandIconSize, kCommandIconSize));
    LoadLayout(true);
    Bind(wxEVT_MOTION, &CCommandToolBar::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CCommandToolBar::OnLeave, this);
    // The dock sets the orientation on an idle pass; the buttons follow it on the next one.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (FollowOrientation()) {
            if (wxAuiManager* manager = wxAuiManager::GetManager(this)) {
                wxAuiPaneInfo& pane = manager->GetPane(this);
                if (pane.IsOk()) {
                    // The pane still holds the size of the former layout; without a new best size
                    // and Update the dock would go on giving the bar that space.
                    pane.BestSize(GetHintSize(m_horizontalShown ? wxAUI_DOCK_TOP : wxAUI_DOCK_LEFT));
                    manager->Update();
                }
            }
        }
    });
}

void CCommandToolBar::LoadLayout(bool horizontal) {
    m_horizontalShown = horizontal;
    // An empty vertical list means a single layout, so the horizontal list serves both directions.
    const std::vector<int>& commands = horizontal || m_vertical.empty() ? m_horizontal : m_vertical;
    Clear();
    for (int command : commands) {
        if (command == 0) {
            AddSeparator();
            continue;
        }
        const wxString label = wxString::FromUTF8(command_label(command));
        AddTool(wx_id(command), label, command_icon(command), label,
                command_is_checkable(command) ? wxITEM_CHECK : wxITEM_NORMAL);
        SetToolLongHelp(wx_id(command), label);
    }
    Realize();
}

bool CCommandToolBar::FollowOrientation() {
    const bool horizontal = m_orientation == wxHORIZONTAL;
    if (horizontal == m_horizontalShown) return false;
    // With a single layout the buttons stay. The flag is still brought up to date, so the
    // comparison above finds no difference on the next idle pass, and false spares the dock a new
    // layout.
    if (m_vertical.empty()) {
        m_horizontalShown = horizontal;
        return false;
    }
    LoadLayout(horizontal);
    return true;
}

void CCommandToolBar::SetDockedVertical(bool vertical) {
    SetOrientation(vertical ? wxVERTICAL : wxHORIZONTAL);
    LoadLayout(!vertical);
}

void CCommandToolBar::GiveHelp(const wxString& text, bool show) {
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) frame->DoGiveHelp(text, show);
}

void CCommandToolBar::OnMotion(wxMouseEvent& event) {
    event.Skip();
    const wxAuiToolBarItem* item = FindToolByPosition(event.GetX(), event.GetY());
    // A separator counts as no tool. Motion events come in great numbers, so the frame is told
    // only when the hovered tool differs from the last one.
    const int tool = item && item->GetKind() != wxITEM_SEPARATOR ? item->GetId() : wxID_NONE;
    if (tool == m_helpTool) return;
    m_helpTool = tool;
    if (tool == wxID_NONE) GiveHelp(wxEmptyString, false);
    else GiveHelp(item->GetLongHelp(), true);
}

void CCommandToolBar::OnLeave(wxMouseEvent& event) {
    event.Skip();
    if (m_helpTool == wxID_NONE) return;
    m_helpTool = wxID_NONE;
    GiveHelp(wxEmptyString, false);
}

CSideToolBar::CSideToolBar(wxWindow* parent) : CCommandToolBar(parent, 129, side_tool_bar_commands()) {
    SetMargins(kMargin, kMargin, kMargin, kMargin);
    // The base constructor has already realised the bar without these margins, so its size is
    // computed again.
    Realize();
}

CComboToolBar::CComboToolBar(wxWindow* parent) : CCommandToolBar(parent, 131, combo_tool_bar_commands()) {}

CEdit2DToolBar::CEdit2DToolBar(wxWindow* parent)
    : CCommandToolBar(parent, 132, edit_2d_tool_bar_horizontal_commands(), edit_2d_tool_bar_commands()) {
    SetName("2D Edit");
}

#include "app/main_frame.h"

#include "app/menu_commands.h"
#include "platform/profile.h"
#include "render/image_file.h"
#include "views/velmor_3d_side_views.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <charconv>
#include <cstdio>
#include <string>

CMainFrame* g_main_frame = nullptr;

namespace {

struct LayoutRow {
    int id;
    const char* caption;
    int parent;
    bool tabWindow;
};

// In the order the objects are added to their parents, which is the order of the tabs.
const LayoutRow kLayoutRows[] = {
    {kLayoutLeftTabs, "", kLayoutSplitter, true},
    {kLayoutRightTabs, "", kLayoutSplitter, true},
    {kLayout2DView, "二维设计", kLayoutRightTabs, false},
    {kLayoutFrontView, "前视景", kLayoutRightTabs, false},
    {kLayoutRightView, "右视景", kLayoutRightTabs, false},
    {kLayoutTopView, "顶视景", kLayoutRightTabs, false},
    {kLayoutPerspectiveView, "透视景", kLayoutRightTabs, false},
    {kLayoutSceneTree, "场景内容", kLayoutLeftTabs, false},
    {kLayoutResourceTabs, "资源", kLayoutLeftTabs, true},
    {kLayoutObjectsForm, "物体", kLayoutResourceTabs, false},
    {kLayoutHotSpotsForm, "热点", kLayoutResourceTabs, false},
    {kLayoutTexturesForm, "贴图", kLayoutResourceTabs, false},
    {kLayoutCharactersForm, "角色", kLayoutResourceTabs, false},
    {kLayoutMotionsForm, "动作", kLayoutResourceTabs, false},
    {kLayoutSoundsForm, "音效", kLayoutResourceTabs, false},
    {kLayoutWorksTabs, "作品", kLayoutLeftTabs, true},
    {kLayoutPicturesForm, "图片", kLayoutWorksTabs, false},
    {kLayoutAnimationsForm, "动画", kLayoutWorksTabs, false},
    {kLayoutScenesForm, "场景", kLayoutWorksTabs, false},
};

const std::vector<ResourceFormSetup> kResourceForms = {
    {kLayoutObjectsForm, "物体", "*.ojt", false},
    {kLayoutHotSpotsForm, "热点", nullptr, false},
    {kLayoutTexturesForm, "贴图", nullptr, false},
    {kLayoutCharactersForm, "角色", "*.bdy", false},
    {kLayoutMotionsForm, "动作", "*.ofm", false},
    {kLayoutSoundsForm, "音效", "*.mp3;*.wav", false},
    {kLayoutPicturesForm, "图片", nullptr, false},
    {kLayoutAnimationsForm, "动画", "*.avi", true},
    {kLayoutScenesForm, "场景", "*.scn", false},
};

wxBitmap tool_bitmap(int id) {
    const wxSize size(22, 22);
    wxArtID art;
    switch (id) {
        case kCmdNewScene: art = wxART_NEW; break;
        case kCmdOpenScene: art = wxART_FILE_OPEN; break;
        case kCmdSaveScene: art = wxART_FILE_SAVE; break;
        case kCmdFilePrint: art = wxART_PRINT; break;
        case kCmdDeleteSelected: art = wxART_DELETE; break;
        case kCmdUserGuide: art = wxART_HELP_BOOK; break;
        default: break;
    }
    if (!art.empty()) {
        wxBitmap bmp = wxArtProvider::GetBitmap(art, wxART_TOOLBAR, size);
        if (bmp.IsOk()) return bmp;
    }
    // The other buttons show the first character of their label.
    wxBitmap bmp(size);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
    const wxString label = wxString::FromUTF8(command_label(id));
    const wxString glyph = label.empty() ? wxString("?") : label.Left(1);
    wxFont font = dc.GetFont();
    font.SetPixelSize(wxSize(0, 14));
    dc.SetFont(font);
    const wxSize extent = dc.GetTextExtent(glyph);
    dc.DrawText(glyph, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

const char* kColourKeys[6][3] = {
    {},
    {"2DBackGrnd_r", "2DBackGrnd_g", "2DBackGrnd_b"},
    {"3DPspBackGrnd_r", "3DPspBackGrnd_g", "3DPspBackGrnd_b"},
    {"3DFrntBackGrnd_r", "3DFrntBackGrnd_g", "3DFrntBackGrnd_b"},
    {"3DRSideBackGrnd_r", "3DRSideBackGrnd_g", "3DRSideBackGrnd_b"},
    {"3DTopBackGrnd_r", "3DTopBackGrnd_g", "3DTopBackGrnd_b"},
};

// "%g" without the locale's decimal comma.
std::string format_g(double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// The leading decimal number of the text, 0 when there is none (as atof reads it).
double parse_leading_double(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return 0.0;
    if (text[start] == '+') ++start;
    double value = 0.0;
    auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

}  // namespace

const std::vector<ResourceFormSetup>& resource_form_setups() { return kResourceForms; }

CMainFrame::CMainFrame()
    : CSmartFrameWnd(nullptr, wxID_ANY, "Zelvik", wxDefaultPosition, wxSize(1200, 800)) {
    g_main_frame = this;
    if (!g_texture_image_loader) g_texture_image_loader = new CImageFile;
    for (int v = kView2D; v <= kViewTop; ++v) {
        const float start = v == kView2D ? 1.0f : 0.6f;
        for (float& c : m_ownBackground[v]) c = start;
        m_background[v] = m_ownBackground[v];
    }
    m_menu2D = build_menu_bar(menu_2d_entries());
    m_menu3D = build_menu_bar(menu_3d_entries());
    OnCreate();
}

CMainFrame::~CMainFrame() {
    // The frame deletes the menu bar it shows; the other one is ours.
    delete (GetMenuBar() == m_menu2D ? m_menu3D : m_menu2D);
    delete g_texture_image_loader;
    g_texture_image_loader = nullptr;
    if (g_main_frame == this) g_main_frame = nullptr;
}

void CMainFrame::OnCreate() {
    SetMenuBar(m_menu3D);

    wxStatusBar* status = CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wx_id(ID_STATUS_BAR));
    const wxString indicator = " Ombra Virtual Reality System ";
    const int widths[2] = {-1, status->GetTextExtent(indicator).x + 48};
    status->SetStatusWidths(2, widths);
    SetStatusText(indicator, 1);

    // The main bar with the combo bar after it on one row at the top, the 2D edit bar at the
    // left and the side bar at the right of the client area.
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* topRow = new wxBoxSizer(wxHORIZONTAL);
    m_mainToolBar = MakeToolBar(this, ID_MAIN_TOOLBAR, wxTB_HORIZONTAL, main_tool_bar_commands());
    m_comboToolBar = MakeToolBar(this, ID_COMBO_TOOLBAR, wxTB_HORIZONTAL, combo_tool_bar_commands());
    topRow->Add(m_mainToolBar, 0, wxEXPAND);
    topRow->Add(m_comboToolBar, 0, wxEXPAND | wxLEFT, 1);
    column->Add(topRow, 0, wxEXPAND);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    m_edit2DToolBar = MakeToolBar(this, ID_EDIT2D_TOOLBAR, wxTB_VERTICAL, edit_2d_tool_bar_commands());
    m_edit2DToolBar->SetName("2D Edit");
    m_sideToolBar = MakeToolBar(this, ID_SIDE_TOOLBAR, wxTB_VERTICAL, side_tool_bar_commands());
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH);
    m_splitter->SetName("Zelvik Studio");
    m_splitter->SetMinimumPaneSize(20);
    middle->Add(m_edit2DToolBar, 0, wxEXPAND);
    middle->Add(m_splitter, 1, wxEXPAND);
    middle->Add(m_sideToolBar, 0, wxEXPAND);
    column->Add(middle, 1, wxEXPAND);
    SetSizer(column);

    OnCreateClient();

    // Every command nothing carries out yet stays disabled; the application answers File > Exit.
    for (int id : all_command_ids())
        if (id != kCmdExit) Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUnbuiltCommand, this, wx_id(id));
    UpdateMenuBar(m_menu3D);
    UpdateMenuBar(m_menu2D);
    Layout();
}

wxToolBar* CMainFrame::MakeToolBar(wxWindow* parent, int id, long style, const std::vector<int>& commands) {
    auto* bar = new wxToolBar(parent, wx_id(id), wxDefaultPosition, wxDefaultSize, style | wxTB_FLAT | wxTB_NODIVIDER);
    bar->SetToolBitmapSize(wxSize(22, 22));
    for (int cmd : commands) {
        if (cmd == 0) {
            bar->AddSeparator();
            continue;
        }
        const wxString label = wxString::FromUTF8(command_label(cmd));
        bar->AddTool(wx_id(cmd), label, tool_bitmap(cmd), label);
    }
    bar->Realize();
    return bar;
}

void CMainFrame::OnCreateClient() {
    m_layout[kLayoutSplitter] = {"Zelvik Studio", 0, m_splitter};
    for (const LayoutRow& row : kLayoutRows) {
        wxWindow* parent = row.parent == kLayoutSplitter ? static_cast<wxWindow*>(m_splitter)
                                                         : m_layout.at(row.parent).window;
        wxWindow* window = row.tabWindow ? static_cast<wxWindow*>(new wxNotebook(parent, wxID_ANY))
                                         : static_cast<wxWindow*>(new wxPanel(parent));
        m_layout[row.id] = {wxString::FromUTF8(row.caption), row.parent, window};
        if (row.parent != kLayoutSplitter)
            static_cast<wxNotebook*>(parent)->AddPage(window, wxString::FromUTF8(row.caption));
    }
    m_rightTabs = static_cast<wxNotebook*>(m_layout.at(kLayoutRightTabs).window);
    m_splitter->SplitVertically(m_layout.at(kLayoutLeftTabs).window, m_rightTabs, 270);
    m_rightTabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CMainFrame::OnViewTabChanged, this);

    install_3d_views(*this);

    SetActiveObject(kLayoutFrontView);
    SetActiveObject(kLayoutSceneTree);
}

int CMainFrame::TabPageOf(int layoutId) const {
    auto found = m_layout.find(layoutId);
    if (found == m_layout.end() || !found->second.window) return wxNOT_FOUND;
    auto parent = m_layout.find(found->second.parent);
    if (parent == m_layout.end()) return wxNOT_FOUND;
    auto* tabs = dynamic_cast<wxNotebook*>(parent->second.window);
    return tabs ? tabs->FindPage(found->second.window) : wxNOT_FOUND;
}

wxWindow* CMainFrame::GetLayoutWindow(int layoutId) const {
    auto found = m_layout.find(layoutId);
    return found == m_layout.end() ? nullptr : found->second.window;
}

wxNotebook* CMainFrame::GetPaneParent(int layoutId) const {
    auto found = m_layout.find(layoutId);
    if (found == m_layout.end()) return nullptr;
    return dynamic_cast<wxNotebook*>(GetLayoutWindow(found->second.parent));
}

int CMainFrame::GetActiveTab(int tabsLayoutId) const {
    auto* tabs = dynamic_cast<wxNotebook*>(GetLayoutWindow(tabsLayoutId));
    if (!tabs || tabs->GetSelection() == wxNOT_FOUND) return 0;
    wxWindow* page = tabs->GetPage(tabs->GetSelection());
    for (const auto& [id, object] : m_layout)
        if (object.window == page && object.parent == tabsLayoutId) return id;
    return 0;
}

void CMainFrame::SetActiveObject(int layoutId) {
    auto found = m_layout.find(layoutId);
    if (found == m_layout.end()) return;
    const int parent = found->second.parent;
    if (parent != kLayoutSplitter && parent != 0) SetActiveObject(parent);
    const int page = TabPageOf(layoutId);
    if (page != wxNOT_FOUND) GetPaneParent(layoutId)->SetSelection(page);
}

void CMainFrame::InstallLayoutWindow(int layoutId, wxWindow* window) {
    wxNotebook* tabs = GetPaneParent(layoutId);
    const int page = TabPageOf(layoutId);
    if (!tabs || page == wxNOT_FOUND || !window || window->GetParent() != tabs) return;
    const bool active = tabs->GetSelection() == page;
    LayoutObject& object = m_layout.at(layoutId);
    wxWindow* old = object.window;
    object.window = window;
    tabs->InsertPage(page, window, object.caption, false);
    tabs->RemovePage(page + 1);
    if (active) tabs->ChangeSelection(page);
    old->Destroy();
}

void CMainFrame::SetViewBackground(int viewIndex, float* rgb) {
    if (viewIndex < kView2D || viewIndex > kViewTop) return;
    // A view that goes away hands its colours back, so that they are still saved at exit.
    if (!rgb && m_background[viewIndex] != m_ownBackground[viewIndex])
        for (int c = 0; c < 3; ++c) m_ownBackground[viewIndex][c] = m_background[viewIndex][c];
    m_background[viewIndex] = rgb ? rgb : m_ownBackground[viewIndex];
}

int CMainFrame::GetActiveViewIndex() const {
    switch (GetActiveTab(kLayoutRightTabs)) {
        case kLayoutPerspectiveView: return kViewPerspective;
        case kLayoutFrontView: return kViewFront;
        case kLayoutRightView: return kViewRight;
        case kLayoutTopView: return kViewTop;
        default: return kView2D;
    }
}

wxWindow* CMainFrame::GetActiveView() const { return GetLayoutWindow(GetActiveTab(kLayoutRightTabs)); }

void CMainFrame::OnViewTabChanged(wxBookCtrlEvent& event) {
    event.Skip();
    // A view takes the focus with its tab, and the menu bar follows it.
    if (wxWindow* view = GetActiveView()) view->SetFocus();
    if (GetActiveViewIndex() == kView2D) SetMenu2D();
    else SetMenu3D();
}

void CMainFrame::SetMenu2D() {
    if (GetMenuBar() == m_menu2D) return;
    SetMenuBar(m_menu2D);
    UpdateMenuBar(m_menu2D);
    PostSizeEvent();
}

void CMainFrame::SetMenu3D() {
    if (GetMenuBar() == m_menu3D) return;
    SetMenuBar(m_menu3D);
    UpdateMenuBar(m_menu3D);
    PostSizeEvent();
}

void CMainFrame::UpdateMenuBar(wxMenuBar* bar) {
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI(GetEventHandler());
}

void CMainFrame::OnUpdateUnbuiltCommand(wxUpdateUIEvent& event) { event.Enable(false); }

bool CMainFrame::SaveWindowState(const wxString& section) {
    // The window's placement is not kept: only the active view and the views' colours.
    const std::string s(section.utf8_str());
    if (!write_app_profile_int(s, "activeView", GetActiveViewIndex())) return false;
    for (int v : {kView2D, kViewPerspective, kViewFront, kViewTop, kViewRight})
        for (int c = 0; c < 3; ++c)
            if (!write_app_profile_string(s, kColourKeys[v][c], format_g(m_background[v][c]))) return false;
    return true;
}

bool CMainFrame::LoadWindowState(const wxString& section) {
    const std::string s(section.utf8_str());
    switch (read_app_profile_int(s, "activeView", -1)) {
        case kView2D: SetActiveObject(kLayout2DView); break;
        case kViewPerspective: SetActiveObject(kLayoutPerspectiveView); break;
        case kViewRight: SetActiveObject(kLayoutRightView); break;
        case kViewTop: SetActiveObject(kLayoutTopView); break;
        default: SetActiveObject(kLayoutFrontView); break;
    }
    for (int v : {kView2D, kViewPerspective, kViewTop, kViewFront, kViewRight})
        for (int c = 0; c < 3; ++c)
            m_background[v][c] = static_cast<float>(
                parse_leading_double(read_app_profile_string(s, kColourKeys[v][c], v == kView2D ? "1.0" : "0.6")));
    return true;
}

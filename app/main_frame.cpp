/*
 * Builds the main window: a splitter with a notebook of tabs on either side, dockable bars around
 * it, and two menu bars that are swapped as the active view changes. The map m_layout ties each
 * layout id to a caption, a parent id and a window; OnCreateClient() fills it with notebooks and
 * placeholder panels, then puts the real views and forms in the panels' places, and later searches
 * for views, pages and active tabs go through it. Menu commands and their update events are
 * offered to the active view and the document before the frame handles them itself. The
 * constructor has to set up the colour pointers and menu bars before the windows are made, because
 * making them uses both.
 */
#include "app/main_frame.h"

#include "app/doc_template.h"
#include "app/file_drop_target.h"
#include "app/file_tree_form.h"
#include "app/optional_windows.h"
#include "dialogs/animation/keyframe_animation_dialog.h"
#include "dialogs/garment/waist_belt_dialog.h"
#include "dialogs/grid_size_2d_dialog.h"
#include "dialogs/jump_area_dialog.h"
#include "dialogs/material_sheet.h"
#include "dialogs/move_2d_dialog.h"
#include "dialogs/photo_progress_dialog.h"
#include "dialogs/rotate_2d_dialog.h"
#include "dialogs/scale_2d_dialog.h"
#include "dialogs/text3d_dialog.h"
#include "widgets/menu_commands.h"
#include "app/tool_bars.h"
#include "app/velmor_app.h"
#include "dialogs/space_ball_dialog.h"
#include "dialogs/scan_source_dialog.h"
#include "widgets/image_window.h"
#include "imaging/dib_image.h"
#include "views/space_mouse_motion.h"
#include "app/velmor_doc.h"
#include "app/velmor_tree_view.h"
#include "animation/motion_path.h"
#include "app/wx_ui_services.h"
#include "scene/cloth_store.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/ui_services.h"
#include "imaging/image_file.h"
#include "render/render_globals.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/wall.h"
#include "views/velmor_3d_side_views.h"
#include "views/velmor_2d_view.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include <charconv>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

// Set by the constructor; the destructor clears it only while it still points to the frame being
// destroyed.
CMainFrame* g_main_frame = nullptr;
// 1 after the view command, 0 after the selected command; the check marks of the two menu items
// are worked out from it, so one excludes the other.
int g_spaceball_moves_view = 1;

namespace {

// A row's parent must stand in an earlier row or be the splitter, since OnCreateClient() looks the
// parent up with at(), which throws for an id not yet entered.
struct LayoutRow {
    int id;
    const char* caption;
    int parent;
    // True makes a notebook, false a plain panel that InstallLayoutWindow() can replace later. A
    // row named as parent by another row needs true here, because its window is cast to a notebook
    // unchecked.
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

// The second column is a folder name that is joined to g_app_path, and a null filter is passed on
// as an empty string. Each id must also have a row in kLayoutRows, or no tab is found for the
// browser and it isn't made.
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

// Indexed by view index, then by colour component. The first row holds only null pointers, so a
// view index used here must not be 0.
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
    // Six significant digits with sign and exponent, such as -1.23457e-308, fit easily into 32
    // characters, so the error code isn't looked at. to_chars writes no terminating zero, hence
    // the string is built from the two ends. The float 0.6, which widens to 0.60000002384, comes
    // out as "0.6".
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// The leading decimal number of the text, 0 when there is none (as atof reads it).
double parse_leading_double(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return 0.0;
    // from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
    if (text[start] == '+') ++start;
    double value = 0.0;
    auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // Reading stops at the first character that doesn't fit, so "0.6abc" gives 0.6. Text without a
    // number and a value out of range both give 0.
    return result.ec == std::errc() ? value : 0.0;
}

// The window ids that take the command road: every command of the menus and bars, and the
// status bar's prompt indicator.
const std::set<int>& routed_ids() {
    // Built on the first call and shared by later ones; commands added to the menus after that
    // would not be in it.
    static const std::set<int> ids = [] {
        std::set<int> out;
        // The set holds wx ids rather than command numbers, so that an event's GetId() can be
        // looked up directly.
        for (int id : all_command_ids()) out.insert(wx_id(id));
        // These are added by name; one that all_command_ids() already lists does no harm, as a set
        // keeps a single copy.
        for (int id : {kCmdDoubleSpeed, kCmdHalfSpeed, kCmdViewSlide, kCmdBackgroundColour,
                       kCmdOpenLightmapFile, kCmdSaveLightmapFile})
            out.insert(wx_id(id));
        out.insert(CVelmor3DView::kStatusPromptIndicator);
        return out;
    }();
    return ids;
}

// The type is tested as well as the id, because an unrelated event may carry the same number. Tool
// bar clicks pass too, since wxEVT_TOOL is the same type as wxEVT_MENU in wxWidgets.
bool is_routed(const wxEvent& event) {
    const wxEventType type = event.GetEventType();
    return (type == wxEVT_MENU || type == wxEVT_UPDATE_UI) && routed_ids().count(event.GetId());
}

// Reads a handler's static event table, which wx keeps protected.
struct EventTableReader : wxEvtHandler {
    // Naming the protected method through the derived struct is what the access rules allow, while
    // the resulting pointer still belongs to wxEvtHandler and so works on every handler. The call
    // stays virtual and gives the table of the handler's real class.
    static const wxEventTable* Table(const wxEvtHandler& handler) {
        return (handler.*(&EventTableReader::GetEventTable))();
    }
};

// A lastId of wxID_ANY means that the entry is for one id; otherwise both ends of the range count.
// An entry from 100 to 105 matches 103, while 100 with wxID_ANY matches 100 alone. Update-UI
// entries don't count, as they carry out no command.
bool entry_matches(int type, int id, int lastId, int wanted) {
    if (type != wxEVT_MENU || id == wxID_ANY) return false;  // a catch-all is no command handler
    return lastId == wxID_ANY ? id == wanted : wanted >= id && wanted <= lastId;
}

// Whether the handler, or one chained after it, binds the menu command of the id.
bool handler_binds_command(const wxEvtHandler* handler, int wxId) {
    for (; handler; handler = handler->GetNextHandler()) {
        size_t cookie = 0;
        // Handlers attached at run time with Bind() are listed here, apart from the static tables.
        for (const wxDynamicEventTableEntry* e = handler->GetFirstDynamicEntry(cookie); e;
             e = handler->GetNextDynamicEntry(cookie))
            if (entry_matches(e->m_eventType, e->m_id, e->m_lastId, wxId)) return true;
        // Each class has its own static table linked to that of its base class, so the walk goes
        // up the hierarchy; an entry without a function ends a table.
        for (const wxEventTable* table = EventTableReader::Table(*handler); table; table = table->baseTable)
            for (const wxEventTableEntry* e = table->entries; e && e->m_fn; ++e)
                if (entry_matches(e->m_eventType, e->m_id, e->m_lastId, wxId)) return true;
    }
    return false;
}

// Files dropped on the window: the frame looks at where they fell.
class FrameDropTarget : public wxFileDropTarget {
public:
    // The window owns its drop target once SetDropTarget() has taken it, so the reference to the
    // frame stays valid as long as the target is in use.
    explicit FrameDropTarget(CMainFrame& frame) : m_frame(frame) {}
    // Passes the point on unchanged, relative to the frame's client area, and the names as UTF-8.
    // The frame's answer tells wx whether the drop was accepted.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override {
        std::vector<std::string> files;
        for (const wxString& name : names) files.push_back(std::string(name.utf8_str()));
        return m_frame.OnDropFiles(wxPoint(x, y), files);
    }

private:
    CMainFrame& m_frame;
};

}  // namespace

const std::vector<ResourceFormSetup>& resource_form_setups() { return kResourceForms; }

// Takes over the document, while the template is only pointed to and may be null. The order of the
// body matters: globals, colours and menu bars first, then the windows, and the 3D mouse last,
// when the perspective view it moves has been made.
CMainFrame::CMainFrame(std::unique_ptr<CVelmorDoc> document, CSingleDocTemplate* docTemplate)
    : CSmartFrameWnd(nullptr, wxID_ANY, "Zelvik", wxDefaultPosition, wxSize(1200, 800)),
      m_document(std::move(document)),
      m_template(docTemplate) {
    g_main_frame = this;
    g_view_host = this;
    // The destructor deletes the loader and clears the pointer, so a frame made later creates a
    // new one.
    if (!g_texture_image_loader) g_texture_image_loader = new CImageFile;
    // Until a view supplies its own colour array, each pointer leads to the frame's array, so it
    // can be read and written without a null test. The 2D view starts at 1.0 in every component,
    // the others at 0.6.
    for (int v = kView2D; v <= kViewTop; ++v) {
        const float start = v == kView2D ? 1.0f : 0.6f;
        for (float& c : m_ownBackground[v]) c = start;
        m_background[v] = m_ownBackground[v];
    }
    // Both bars live as long as the frame. Only one is attached at a time, and the destructor has
    // to delete the other.
    m_menu2D = build_menu_bar(menu_2d_entries());
    m_menu3D = build_menu_bar(menu_3d_entries());
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSpaceBallSelected(); }, wx_id(kCmdSpaceBallSelected));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSpaceBallView(); }, wx_id(kCmdSpaceBallView));
    // These two items have update handlers of their own for the check mark; an item with none,
    // such as the scan command below, gets its enabled state from TryAfter(), which finds its menu
    // binding.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(g_spaceball_moves_view == 0); }, wx_id(kCmdSpaceBallSelected));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(g_spaceball_moves_view == 1); }, wx_id(kCmdSpaceBallView));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnScanPhoto(); }, wx_id(kCmdScanPhoto));
    // Bound before OpenSpaceMouse(), which may start the timer.
    m_spaceMouseTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnSpaceWareMessage(); });
    OnCreate();
    OpenSpaceMouse();
}

// Changes the mode, makes this mode's dialog on first use and hides the other one. A hidden dialog
// is kept and shown again, so at most one of the two is visible after either command.
void CMainFrame::OnSpaceBallSelected() {
    g_spaceball_moves_view = 0;
    if (!m_objectSpaceBall) m_objectSpaceBall = new CObjectSpaceBallDialog(this);
    if (m_viewSpaceBall) m_viewSpaceBall->Hide();
    m_objectSpaceBall->Show();
}

void CMainFrame::OnSpaceBallView() {
    g_spaceball_moves_view = 1;
    if (!m_viewSpaceBall) m_viewSpaceBall = new CViewSpaceBallDialog(this);
    if (m_objectSpaceBall) m_objectSpaceBall->Hide();
    m_viewSpaceBall->Show();
}

// ---- Scanner and 3D mouse ----------------------------------------------------------------------

namespace {

// A picture of 2, 16 or 256 colours as 24-bit pixels (1-bit pixels from the high bit on, 4-bit
// pixels high half first).
bool palette_image_to_24_bits(const CDibImage& in, CDibImage& out) {
    const int bits = in.bitCount();
    // The depth is tested before create(), so a picture of another depth leaves the output
    // untouched.
    if ((bits != 1 && bits != 4 && bits != 8) || !out.create(in.width(), in.height(), 24)) return false;
    for (int y = 0; y < in.height(); ++y) {
        const uint8_t* row = in.rowPointer(y);
        for (int x = 0; x < in.width(); ++x) {
            // For 4 bits, pixel 5 is the low half of byte 2. For 1 bit, pixel 10 lies in byte 1
            // and is shifted down by 7 - 2 = 5 places.
            const int index = bits == 8 ? row[x]
                              : bits == 4 ? (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F)
                                          : (row[x / 8] >> (7 - x % 8)) & 1;
            out.setPixel24(x, y, in.paletteColour(index));
        }
    }
    return true;
}

}  // namespace

// Shrinks to fit 800 by 600 with the proportions kept, and never enlarges. The side that exceeds
// its limit by the larger factor decides: 1600 by 1000 has factors 2 and 1.67 and becomes 800 by
// 500, while 600 by 1200 has 0.75 and 2 and becomes 300 by 600. Fractions are cut off.
wxSize scanned_picture_size(int width, int height) {
    if (width <= 800 && height <= 600) return {width, height};
    const double rw = width / 800.0, rh = height / 600.0;
    if (rw > rh) return {800, int(height / rw)};
    return {int(width / rh), 600};
}

// The driver is loaded on the first scan only; choosing no source ends the command without a
// message.
void CMainFrame::OnScanPhoto() {
    if (!isManagerLoaded() && !initTwain(this)) {
        message_box_ok("Unable to load Twain Driver.");
        return;
    }
    if (selectSource()) acquire(1);
}

// Returns the index of the chosen line in sources, or -1 when the dialog is cancelled.
int CMainFrame::userSelect(const std::vector<TwIdentity>& sources, int current) {
    // The settings shown are the device's own, read by opening it as its line is selected.
    CScanSourceDialog dialog(this, sources, current, [this, &sources](int line, ScanSettings& settings) {
        return openSource(&sources[size_t(line)]) && readSettings(settings);
    });
    if (dialog.ShowModal() != wxID_OK) return -1;
    const int chosen = dialog.Selection();
    ScanSettings settings;
    // The chosen source is opened before the settings are handed over. When a step fails the
    // settings are left out, but the choice is still returned.
    if (chosen >= 0 && dialog.Settings(settings) && openSource(&sources[size_t(chosen)])) setScanSettings(settings);
    return chosen;
}

// Shows the picture in a new image window. The pointer picture leads to one of the two local
// images, so it must not be kept beyond this call.
void CMainFrame::OnTwainImage(const DibBlock& dib, const TwImageInfo&) {
    CDibImage image(&dib);
    CDibImage colour;
    const CDibImage* picture = &image;
    if (!image.empty() && image.bitCount() != 24) {
        if (palette_image_to_24_bits(image, colour)) picture = &colour;
    }
    // Also catches a failed conversion: picture then still points to the original, whose depth
    // isn't 24. A 16-bit or 32-bit picture ends here as well.
    if (picture->empty() || picture->bitCount() != 24) {
        message_box_ok("扫描的图像不能显示.");
        return;
    }
    wxWindow* owner = GetActiveView() ? GetActiveView() : this;
    auto* window = new CkvImage(owner);
    CVelmorDoc* document = GetDocument();
    if (document) document->m_imageWindow = window;
    if (!window->createFromDibImage(*picture)) {
        // The document was given the window before it had a picture, so its pointer has to be
        // cleared here or it would lead to a destroyed window.
        window->Destroy();
        if (document) document->m_imageWindow = nullptr;
        return;
    }
    // The window's width and height are read only now, after the picture has been created in it.
    const wxSize size = scanned_picture_size(window->width, window->height);
    if (size.x != window->width || size.y != window->height) window->resize(size.x, size.y);
    window->Show();
    window->Iconize(false);
    window->Raise();
    window->Refresh(true);
    window->Refresh(false);
}

bool CMainFrame::OpenSpaceMouse() {
    SetSpaceMouseSource(open_space_mouse());
    return m_spaceMouse != nullptr;
}

// Takes over the source and drops the previous one. The timer runs, every 15 ms, only while there
// is a source to poll; a null source stops it.
void CMainFrame::SetSpaceMouseSource(std::unique_ptr<SpaceMouseSource> source) {
    m_spaceMouse = std::move(source);
    if (m_spaceMouse && !m_spaceMouseTimer.IsRunning()) m_spaceMouseTimer.Start(15);
    if (!m_spaceMouse) m_spaceMouseTimer.Stop();
}

bool CMainFrame::OnSpaceWareMessage() {
    SpaceMouseEvent event;
    // One tick empties the whole queue, so quick movements don't lag behind the timer. The source
    // is tested again on each round, in case handling an event has removed it.
    while (m_spaceMouse && m_spaceMouse->poll(event)) {
        if (event.kind == SpaceMouseEvent::kButton) {
            // The text is kept even while the frame is hidden; only drawing it needs the frame on
            // the screen.
            m_spaceMouseText = space_mouse_button_text(event.button, event.pressed);
            if (IsShownOnScreen()) {
                wxClientDC dc(this);
                dc.DrawText(wxString::FromUTF8(m_spaceMouseText), 0, 0);
            }
        } else if (event.kind == SpaceMouseEvent::kMotion) {
            OnSpaceMouseMotion(event);
        }
    }
    return true;
}

// If the layout slot holds something other than a 3D view, the cast gives null and the motion is
// dropped.
void CMainFrame::OnSpaceMouseMotion(const SpaceMouseEvent& event) {
    // The device drives the perspective view whichever view is active.
    if (auto* view = dynamic_cast<CVelmor3DView*>(GetLayoutWindow(kLayoutPerspectiveView)))
        move_perspective_view_by_space_mouse(*view, event);
}

CMainFrame::~CMainFrame() {
    // Stopped first, so that no tick polls the device while the frame is being taken apart.
    m_spaceMouseTimer.Stop();
    // The dock manager hooks itself into the frame's event handling and must be detached before
    // the frame goes.
    m_dock.UnInit();
    // The frame deletes the menu bar it shows; the other one is ours.
    delete (GetMenuBar() == m_menu2D ? m_menu3D : m_menu2D);
    delete g_texture_image_loader;
    g_texture_image_loader = nullptr;
    // Compared first, so that a frame destroyed late doesn't clear the pointer of another one.
    if (g_main_frame == this) g_main_frame = nullptr;
    if (g_view_host == this) g_view_host = nullptr;
}

void CMainFrame::OnCreate() {
    SetMenuBar(m_menu3D);

    wxStatusBar* status = CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wx_id(ID_STATUS_BAR));
    const wxString indicator = " Ombra Virtual Reality System ";
    // A width of -1 gives the first field whatever is left. The second is the text's width plus
    // 48, but at least 300: a text of 200 gives 300, one of 280 gives 328.
    const int widths[2] = {-1, std::max(status->GetTextExtent(indicator).x + 48, 300)};
    status->SetStatusWidths(2, widths);
    SetStatusText(indicator, 1);

    // The frame owns the drop target from here on.
    SetDropTarget(new FrameDropTarget(*this));

    // The manager has to know its window before panes are added to it.
    m_dock.SetManagedWindow(this);
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH);
    m_splitter->SetName("Zelvik Studio");
    // A minimum above zero keeps a pane from being dragged shut, which would remove the split.
    m_splitter->SetMinimumPaneSize(20);
    m_dock.AddPane(m_splitter, wxAuiPaneInfo().Name("client").CenterPane().PaneBorder(false));

    // The main bar at the top with the combo bar on its row after it, the side bar at the right,
    // the 2D edit bar at the left; every bar may be docked on any side or float.
    m_mainToolBar = new CCommandToolBar(this, ID_MAIN_TOOLBAR, main_tool_bar_commands());
    m_sideToolBar = new CSideToolBar(this);
    m_comboToolBar = new CComboToolBar(this);
    m_edit2DToolBar = new CEdit2DToolBar(this);
    m_dock.AddPane(m_mainToolBar, wxAuiPaneInfo().Name("main").Caption("Standard").ToolbarPane().Top().Row(0).Position(0));
    m_sideToolBar->SetDockedVertical(true);
    m_dock.AddPane(m_sideToolBar, wxAuiPaneInfo().Name("side").ToolbarPane().Right());
    m_dock.AddPane(m_comboToolBar, wxAuiPaneInfo().Name("combo").ToolbarPane().Top());
    // Both bars must already be panes of the manager, or the call does nothing.
    DockBarNextTo(m_comboToolBar, m_mainToolBar);
    m_edit2DToolBar->SetDockedVertical(true);
    m_dock.AddPane(m_edit2DToolBar, wxAuiPaneInfo().Name("edit2d").Caption("2D Edit").ToolbarPane().Left());

    // Needs m_splitter, the parent of everything made there.
    OnCreateClient();

    m_dock.Update();
    // Both bars are brought up to date, including the one not shown, so that its items already
    // have the right state.
    UpdateMenuBar(m_menu3D);
    UpdateMenuBar(m_menu2D);
}

// Places a bar directly after another one in the same row or column, whichever side that one is
// docked on.
void CMainFrame::DockBarNextTo(CCommandToolBar* bar, CCommandToolBar* leftBar) {
    // Lays the bars out first, because the left bar's position and size are read below.
    m_dock.Update();
    const wxAuiPaneInfo& left = m_dock.GetPane(leftBar);
    // Both references point into the manager's own list, so no pane may be added or removed while
    // they are in use. An unknown window gives a pane that is not IsOk().
    wxAuiPaneInfo& pane = m_dock.GetPane(bar);
    if (!left.IsOk() || !pane.IsOk()) return;
    // The side of the left bar's dock: top, else bottom, else left, else right.
    int direction = left.dock_direction;
    if (direction != wxAUI_DOCK_TOP && direction != wxAUI_DOCK_BOTTOM && direction != wxAUI_DOCK_LEFT)
        direction = wxAUI_DOCK_RIGHT;
    // In a row of bars a position is an offset in pixels along the row.
    const bool across = direction == wxAUI_DOCK_TOP || direction == wxAUI_DOCK_BOTTOM;
    // The offset is measured along the dock: a bar at position 0 that is 300 wide puts the next
    // one at 301, and in a vertical dock its height counts instead.
    const wxSize leftSize = leftBar->GetSize();
    pane.Direction(direction).Layer(left.dock_layer).Row(left.dock_row)
        .Position(left.dock_pos + (across ? leftSize.x : leftSize.y) + 1);
    bar->SetDockedVertical(direction == wxAUI_DOCK_LEFT || direction == wxAUI_DOCK_RIGHT);
    m_dock.Update();
}

// Works in two passes: first the whole tree of notebooks and placeholder panels, then the real
// windows, each put in the place of its panel. This keeps the order of the tabs independent of the
// order in which the views are made.
void CMainFrame::OnCreateClient() {
    // Parent 0 marks the root, where the climb in SetActiveObject() ends.
    m_layout[kLayoutSplitter] = {"Zelvik Studio", 0, m_splitter};
    for (const LayoutRow& row : kLayoutRows) {
        wxWindow* parent = row.parent == kLayoutSplitter ? static_cast<wxWindow*>(m_splitter)
                                                         : m_layout.at(row.parent).window;
        wxWindow* window = row.tabWindow ? static_cast<wxWindow*>(new wxNotebook(parent, wxID_ANY))
                                         : static_cast<wxWindow*>(new wxPanel(parent));
        m_layout[row.id] = {wxString::FromUTF8(row.caption), row.parent, window};
        // The two windows directly under the splitter are no pages; SplitVertically() places them.
        if (row.parent != kLayoutSplitter)
            static_cast<wxNotebook*>(parent)->AddPage(window, wxString::FromUTF8(row.caption));
    }
    m_rightTabs = static_cast<wxNotebook*>(m_layout.at(kLayoutRightTabs).window);
    m_splitter->SplitVertically(m_layout.at(kLayoutLeftTabs).window, m_rightTabs, 270);
    // Bound only after the placeholder pages are in, so that adding them doesn't run the handler.
    m_rightTabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CMainFrame::OnViewTabChanged, this);

    Install3DViews();
    if (wxNotebook* tabs = GetPaneParent(kLayout2DView)) InstallLayoutWindow(kLayout2DView, new CVelmor2DView(tabs));
    if (wxNotebook* tabs = GetPaneParent(kLayoutSceneTree)) InstallLayoutWindow(kLayoutSceneTree, new CVelmorTreeView(tabs));
    // The resource browsers: all made first, then each rooted at its folder of the work directory.
    for (const ResourceFormSetup& setup : kResourceForms)
        if (wxNotebook* tabs = GetPaneParent(setup.layoutId)) InstallLayoutWindow(setup.layoutId, new CFileTreeForm(tabs));
    // A slot without a browser gives a null cast and is skipped.
    for (const ResourceFormSetup& setup : kResourceForms)
        if (auto* form = dynamic_cast<CFileTreeForm*>(GetLayoutWindow(setup.layoutId)))
            form->SetUp(join_path(g_app_path, setup.folder), setup.filter ? setup.filter : "", setup.listsFiles);

    // One call for each side: the first picks the page in the right notebook, the second in the
    // left.
    SetActiveObject(kLayoutFrontView);
    SetActiveObject(kLayoutSceneTree);
}

// Each view is created with the notebook as its parent, since InstallLayoutWindow() refuses a
// window with another one.
void CMainFrame::Install3DViews() {
    // The perspective view is the template's view; the frame makes the front, right and top views.
    auto install = [this](int layoutId, auto make) {
        wxNotebook* tabs = GetPaneParent(layoutId);
        if (!tabs) return;
        CVelmor3DView* view = make(tabs);
        if (!view) return;
        InstallLayoutWindow(layoutId, view);
        // From now on the frame's colour pointer leads to the view's own array, so loading and
        // saving the window state works on the colours the view itself holds.
        SetViewBackground(view->ViewIndex(), view->Background());
    };
    install(kLayoutPerspectiveView, [this](wxWindow* p) {
        // Without a template the view class makes the perspective view itself.
        return m_template ? m_template->CreateView(p) : CVelmor3DView::CreateObject(p);
    });
    install(kLayoutFrontView, [](wxWindow* p) -> CVelmor3DView* { return new CVelmor3DFrontView(p); });
    install(kLayoutRightView, [](wxWindow* p) -> CVelmor3DView* { return new CVelmor3DRightSideView(p); });
    install(kLayoutTopView, [](wxWindow* p) -> CVelmor3DView* { return new CVelmor3DTopView(p); });
}

// Gives wxNOT_FOUND for an unknown id and for a window whose parent is no notebook, as with the
// two notebooks directly under the splitter.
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

// Null for an unknown id or when the parent is the splitter, so callers can use it to test whether
// a pane is a tab.
wxNotebook* CMainFrame::GetPaneParent(int layoutId) const {
    auto found = m_layout.find(layoutId);
    if (found == m_layout.end()) return nullptr;
    return dynamic_cast<wxNotebook*>(GetLayoutWindow(found->second.parent));
}

// Returns the layout id of the selected page, not its number, and 0 when nothing is selected or
// the id names no notebook.
int CMainFrame::GetActiveTab(int tabsLayoutId) const {
    auto* tabs = dynamic_cast<wxNotebook*>(GetLayoutWindow(tabsLayoutId));
    if (!tabs || tabs->GetSelection() == wxNOT_FOUND) return 0;
    wxWindow* page = tabs->GetPage(tabs->GetSelection());
    for (const auto& [id, object] : m_layout)
        if (object.window == page && object.parent == tabsLayoutId) return id;
    return 0;
}

// Selects the parents first, then the object's own tab. For kLayoutMotionsForm that is the
// resource tab in the left notebook, then the motion tab inside it.
void CMainFrame::SetActiveObject(int layoutId) {
    auto found = m_layout.find(layoutId);
    if (found == m_layout.end()) return;
    const int parent = found->second.parent;
    if (parent != kLayoutSplitter && parent != 0) SetActiveObject(parent);
    const int page = TabPageOf(layoutId);
    // A page number was found, so the parent is certain to be a notebook and needs no null test.
    if (page != wxNOT_FOUND) GetPaneParent(layoutId)->SetSelection(page);
}

// Replaces the window of a tab and keeps its place, caption and selection. On success the old
// window is destroyed, so no pointer to it may be kept.
void CMainFrame::InstallLayoutWindow(int layoutId, wxWindow* window) {
    wxNotebook* tabs = GetPaneParent(layoutId);
    const int page = TabPageOf(layoutId);
    // When a condition fails, the tabs and the map stay as they were.
    if (!tabs || page == wxNOT_FOUND || !window || window->GetParent() != tabs) return;
    // Read before the pages move, as inserting and removing can change the selection.
    const bool active = tabs->GetSelection() == page;
    LayoutObject& object = m_layout.at(layoutId);
    wxWindow* old = object.window;
    object.window = window;
    tabs->InsertPage(page, window, object.caption, false);
    // The new page pushed the old one back by one: with page 2, the new window is at 2 and the old
    // one at 3. RemovePage() only takes the tab away, which is why the window is destroyed
    // separately below.
    tabs->RemovePage(page + 1);
    // ChangeSelection() sends no page event, so the menu bar and the focus stay as they are during
    // the exchange.
    if (active) tabs->ChangeSelection(page);
    old->Destroy();
}

// Sets where a view's colour is kept; null goes back to the frame's own array. A view must pass
// null while its array still exists, because the three components are copied from it.
void CMainFrame::SetViewBackground(int viewIndex, float* rgb) {
    if (viewIndex < kView2D || viewIndex > kViewTop) return;
    // A view that goes away hands its colours back, so that they are still saved at exit.
    if (!rgb && m_background[viewIndex] != m_ownBackground[viewIndex])
        for (int c = 0; c < 3; ++c) m_ownBackground[viewIndex][c] = m_background[viewIndex][c];
    m_background[viewIndex] = rgb ? rgb : m_ownBackground[viewIndex];
}

// The default covers the 2D tab and also the case that no tab is selected.
int CMainFrame::GetActiveViewIndex() const {
    switch (GetActiveTab(kLayoutRightTabs)) {
        case kLayoutPerspectiveView: return kViewPerspective;
        case kLayoutFrontView: return kViewFront;
        case kLayoutRightView: return kViewRight;
        case kLayoutTopView: return kViewTop;
        default: return kView2D;
    }
}

// Null when no tab is selected.
wxWindow* CMainFrame::GetActiveView() const { return GetLayoutWindow(GetActiveTab(kLayoutRightTabs)); }

// The pointer leads to the view's own colour, so writing through it changes the view. Null when
// the active page is neither kind of view.
float* CMainFrame::ActiveViewBackground() {
    wxWindow* active = GetActiveView();
    if (auto* view = dynamic_cast<CVelmor3DView*>(active)) return view->Background();
    if (auto* view = dynamic_cast<CVelmor2DView*>(active)) return view->Background();
    return nullptr;
}

void CMainFrame::OnViewTabChanged(wxBookCtrlEvent& event) {
    // Lets the notebook finish its own handling of the change.
    event.Skip();
    // A view takes the focus with its tab, and the menu bar follows it.
    if (wxWindow* view = GetActiveView()) view->SetFocus();
    if (GetActiveViewIndex() == kView2D) SetMenu2D();
    else SetMenu3D();
}

void CMainFrame::SetMenu2D() {
    // Nothing is done when the bar is already shown, which is the usual case when changing from
    // one 3D view to another.
    if (GetMenuBar() == m_menu2D) return;
    // The bar replaced is detached, not deleted, so it can be shown again later.
    SetMenuBar(m_menu2D);
    UpdateMenuBar(m_menu2D);
    // Has the frame lay itself out again with the new bar in place.
    PostSizeEvent();
}

void CMainFrame::SetMenu3D() {
    if (GetMenuBar() == m_menu3D) return;
    SetMenuBar(m_menu3D);
    UpdateMenuBar(m_menu3D);
    PostSizeEvent();
}

// Asks through the frame's event handler, so every item's update event takes the same road as a
// command, by way of TryBefore() and TryAfter().
void CMainFrame::UpdateMenuBar(wxMenuBar* bar) {
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI(GetEventHandler());
}

// The handlers asked before the frame, in order: the active view, then the document. A page that
// is no view adds nothing, so the list may hold the document alone or be empty.
std::vector<wxEvtHandler*> CMainFrame::RouteBeforeFrame() const {
    std::vector<wxEvtHandler*> route;
    if (auto* view = dynamic_cast<CVelmor3DView*>(GetActiveView())) route.push_back(view->GetEventHandler());
    if (auto* view2d = dynamic_cast<CVelmor2DView*>(GetActiveView())) route.push_back(view2d->GetEventHandler());
    if (m_document) route.push_back(m_document.get());
    return route;
}

bool CMainFrame::TryBefore(wxEvent& event) {
    // While an event is being routed, further events that reach the frame go the normal way
    // instead of starting the round again.
    if (!m_routing && is_routed(event)) {
        // Each handler locally: nothing propagates back up to the frame from there.
        m_routing = true;
        bool handled = false;
        // The first handler that answers ends the round; one that calls Skip() passes the event to
        // the next.
        for (wxEvtHandler* handler : RouteBeforeFrame())
            if ((handled = handler->ProcessEventLocally(event))) break;
        m_routing = false;
        if (handled) return true;
    }
    // Not handled on the road: the frame's own bindings get their turn after this.
    return CSmartFrameWnd::TryBefore(event);
}

bool CMainFrame::TryAfter(wxEvent& event) {
    if (CSmartFrameWnd::TryAfter(event)) return true;
    // Nobody answered the item's update-UI event: it is enabled exactly when its command is bound
    // somewhere on the road, so a command nobody carries out yet stays disabled.
    if (event.GetEventType() == wxEVT_UPDATE_UI && is_routed(event) &&
        event.GetId() != CVelmor3DView::kStatusPromptIndicator) {
        // The cast relies on the event type tested above. The scan command, for example, is bound
        // in the constructor and so becomes enabled.
        static_cast<wxUpdateUIEvent&>(event).Enable(RouteBindsCommand(event.GetId()));
        return true;
    }
    return false;
}

// Must search the same handlers that a command passes: the road before the frame, then the frame,
// then the application. Otherwise an item could be disabled although its command works, or the
// reverse.
bool CMainFrame::RouteBindsCommand(int wxId) const {
    for (const wxEvtHandler* handler : RouteBeforeFrame())
        if (handler_binds_command(handler, wxId)) return true;
    return handler_binds_command(GetEventHandler(), wxId) || handler_binds_command(wxTheApp, wxId);
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // The prompt indicator shows what the active view's update handler gives it.
    wxUpdateUIEvent prompt(CVelmor3DView::kStatusPromptIndicator);
    prompt.SetEventObject(this);
    // The indicator's id is one of the routed ids, so the active view is asked first. The text is
    // set only when it differs, as this runs at every idle event.
    if (ProcessWindowEvent(prompt) && prompt.GetSetText() && GetStatusBar() &&
        GetStatusBar()->GetStatusText(1) != prompt.GetText())
        SetStatusText(prompt.GetText(), 1);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // While the real-time mode runs, a yes only raises the quit flag, and the close is refused
    // after either answer if it can be. A close that can't be refused goes on below.
    if (g_realtime_active) {
        if (message_box_yes_no("你确定要退出吗 ?") == MessageAnswer::Yes) g_realtime_quit = 1;
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    g_realtime_quit = 1;
    // False from SaveModified() stops the close, but only where a veto is possible; a forced close
    // goes on without it.
    if (m_document && !m_document->SaveModified() && event.CanVeto()) {
        event.Veto();
        return;
    }
    // The document is closed while the frame and its views still exist; Destroy() comes last.
    if (m_document) m_document->OnCloseDocument();
    // The hidden information and wait windows are top-level windows of their own: while one
    // of them is left, the program would go on running without a window to show.
    destroy_shared_windows();
    Destroy();
}

void CMainFrame::OnEndSession() { SaveWindowState(kStateSection); }

wxWindow* CMainFrame::GetViewWindow(int viewIndex) const {
    switch (viewIndex) {
        case kView2D: return GetLayoutWindow(kLayout2DView);
        case kViewPerspective: return GetLayoutWindow(kLayoutPerspectiveView);
        case kViewFront: return GetLayoutWindow(kLayoutFrontView);
        case kViewRight: return GetLayoutWindow(kLayoutRightView);
        case kViewTop: return GetLayoutWindow(kLayoutTopView);
        default: return nullptr;
    }
}

void CMainFrame::SetMainWindowTitle() {
    if (auto* app = dynamic_cast<CVelmorApp*>(wxTheApp)) app->SetMainWindowTitle();
}

// The wait and information windows stay hidden until used (and are made on a first use before
// this): made once the main window is up rather than before it, and not at all once it closes,
// as they would keep the program running without a window.
void CMainFrame::CreateSharedWindows() {
    CallAfter([this] {
        // The call waits in the event queue, and the frame may have been closed in the meantime,
        // so both signs of that are tested first.
        if (!IsBeingDeleted() && !wxTheApp->IsScheduledForDestruction(this)) create_shared_windows(this);
    });
}

// Makes a new object on each call, because a window takes ownership of the drop target it is
// given.
wxDropTarget* CMainFrame::CreateFileDropTarget() { return new CFileDropTarget; }

void CMainFrame::SceneSelectionChanged() { notify_scene_selection_changed(); }

void CMainFrame::CloseSeamingInfoWindow() {
    if (m_document) m_document->CloseSeamingInfoWindow();
}

void CMainFrame::RebuildSceneTree() {
    if (g_scene_tree_view) g_scene_tree_view->RebuildTree();
}

void CMainFrame::RenameSelectedTreeItem(const wxString& text) {
    if (g_scene_tree_view) g_scene_tree_view->RenameSelectedItem(text);
}

// The window is read after OnEnvironment() has run, as that call may set it.
wxWindow* CMainFrame::ShowEnvironmentSheet() {
    if (!m_document) return nullptr;
    m_document->OnEnvironment();
    return m_document->m_environmentFrame;
}

bool CMainFrame::OpenMaterialSheet(int treeKind, const MaterialItemNumbers& numbers) {
    return m_document && open_material_for_tree_item(m_document->m_materialFrame, treeKind, numbers);
}

void CMainFrame::PlayFlashFile(wxWindow* parent, const std::string& path, bool asVideo) {
    show_flash_file(parent, path, asVideo);
}

void CMainFrame::PlayVideoFile(const std::string& path) { show_video_file(path); }

void CMainFrame::OpenWebPage(wxWindow* parent, const std::string& link) { show_object_web_page(parent, link); }

void CMainFrame::KeyframesSaved() { refresh_keyframe_window_after_save(); }

void CMainFrame::KeyMarksChanged() {
    if (CKeyframeAnimationDialog* keyframes = CKeyframeAnimationDialog::Current()) keyframes->RefreshSelectedKeyMarks();
}

void CMainFrame::AllKeyMarksChanged() {
    if (CKeyframeAnimationDialog* keyframes = CKeyframeAnimationDialog::Current()) keyframes->RefreshAllKeyMarks();
}

// True tells the caller that the key frame window has used the tick; false means that there is no
// such window or its automatic setting is off.
bool CMainFrame::KeyframeClockTick() {
    CKeyframeAnimationDialog* keyframes = CKeyframeAnimationDialog::Current();
    if (!keyframes || !keyframes->m_autoSet) return false;
    keyframes->OnTick();
    return true;
}

// Each call makes a new window with the given parent; an unknown tool number gives null.
wxWindow* CMainFrame::MakeToolWindow(int tool, wxWindow* parent) {
    switch (tool) {
        case kToolMove2D: return new CMove2DDialog(parent);
        case kToolScale2D: return new CScale2DDialog(parent);
        case kToolRotate2D: return new CRotate2DDialog(parent);
        case kToolGridSize2D: return new CGridSize2DDialog(parent);
        case kToolJumpArea: return new CJumpAreaDialog(parent);
        default: return nullptr;
    }
}

// The grid size and jump area windows don't count as transforms. A null window gives false.
bool CMainFrame::IsTransformWindow2D(const wxWindow* window) const {
    return dynamic_cast<const CMove2DDialog*>(window) || dynamic_cast<const CScale2DDialog*>(window) ||
           dynamic_cast<const CRotate2DDialog*>(window);
}

// The three values go in as the dialog's starting values and are written back only on OK, so a
// cancel leaves them as they were.
bool CMainFrame::AskWaistBelt(wxWindow* parent, double& startAngle, double& endAngle, double& height) {
    CWaistBeltDialog dialog(parent);
    dialog.m_startAngle = startAngle;
    dialog.m_endAngle = endAngle;
    dialog.m_height = height;
    if (dialog.ShowModal() != wxID_OK) return false;
    startAngle = dialog.m_startAngle;
    endAngle = dialog.m_endAngle;
    height = dialog.m_height;
    return true;
}

// The text comes back as UTF-8 and is left alone when the dialog is cancelled.
bool CMainFrame::AskText3D(wxWindow* parent, std::string& text) {
    CText3DDialog dialog(parent);
    if (dialog.ShowModal() != wxID_OK) return false;
    text = std::string(dialog.m_text.utf8_str());
    return true;
}

void CMainFrame::SnapPhoto(CVelmor3DView& view) { snap_photo(view); }

void CMainFrame::OpenMaterialSheetOfSelection() { open_material_for_selection(); }

// Empties the scene in a fixed order: drawing off, selections, stores, name and folder, view
// states, then drawing on and the tree rebuilt.
void CMainFrame::ResetScene() {
    // Keeps the views from drawing while the stores are being emptied. A return added before the
    // end of this method would leave drawing off.
    g_drawing_enabled = false;
    // The selections go before the objects, garments and characters they refer to are freed.
    if (g_cloth_selection) clear_cloth_selection();
    if (g_object_selection) clear_object_selection();
    if (g_character_selection) clear_character_selection();
    free_object_table();
    free_all_cloth_sets();
    free_all_characters();
    g_motion_path.clear();  // the path of a character that is gone
    g_walls.clear();
    g_roaming_areas.clear();
    g_jump_areas.clear();

    g_scene_name = "未命名场景";
    SetMainWindowTitle();
    std::error_code ec;
    // With the error code given, a folder that can't be entered is ignored instead of throwing.
    std::filesystem::current_path(std::filesystem::path(g_current_folder), ec);

    for (int layout : {kLayoutTopView, kLayoutFrontView, kLayoutRightView, kLayoutPerspectiveView})
        if (auto* view = dynamic_cast<CVelmor3DView*>(GetLayoutWindow(layout))) view->ResetViewState();
    if (auto* view2d = dynamic_cast<CVelmor2DView*>(GetLayoutWindow(kLayout2DView))) view2d->ResetViewState();
    g_drawing_enabled = true;
    // Comes last, so that the tree is built from the emptied stores.
    ui_services().rebuildTree();
}

// Takes the drop only over the visible 3D view of the active tab. The files are opened in the
// order given, and the answer is true whether or not each of them could be opened.
bool CMainFrame::OnDropFiles(const wxPoint& point, const std::vector<std::string>& files) {
    // The 3D view whose window is under the point: the one of the active view tab, if any.
    const wxPoint screen = ClientToScreen(point);
    auto* view = dynamic_cast<CVelmor3DView*>(GetActiveView());
    // Both sides are in screen coordinates, because the point came in relative to the frame and
    // the view lies deeper in the window tree.
    if (!view || !view->IsShownOnScreen() || !view->GetScreenRect().Contains(screen)) return false;
    for (const std::string& file : files) OpenFileByExtension(file);
    return true;
}

// Stops at the first failed write and returns false; what was written before it stays in the
// profile.
bool CMainFrame::SaveWindowState(const wxString& section) {
    // The window's placement is not kept: only the active view and the views' colours.
    const std::string s(section.utf8_str());
    if (!write_app_profile_int(s, "activeView", GetActiveViewIndex())) return false;
    for (int v : {kView2D, kViewPerspective, kViewFront, kViewTop, kViewRight})
        for (int c = 0; c < 3; ++c)
            if (!write_app_profile_string(s, kColourKeys[v][c], format_g(m_background[v][c]))) return false;
    return true;
}

// Has to run after the views are installed, because the colours are written through m_background
// into the views' own arrays. Missing colours get the same starting values as in the constructor.
bool CMainFrame::LoadWindowState(const wxString& section) {
    const std::string s(section.utf8_str());
    // A missing entry reads as -1 and, like an unknown number, selects the front view.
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

/*
 * Shows folders and files as a tree, reading a folder when it is first expanded, and lets the user
 * open, rename, delete, move and copy entries or drop a file on a 3D view. An item's ItemData
 * holds the path that operations use; DisplayPath creates the items and WalkToPath turns a path
 * back into one. Work that may ask questions or delete items is often posted with CallAfter and
 * carries paths, because items do not outlive a re-read. MayChange guards changes on disk, and the
 * control's own changes run with watching off, while changes from outside reach ReReadFolder
 * through the watcher.
 */
#include "app/tree_file_ctrl.h"

#include "app/main_frame.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/volumes.h"
#include "platform/ui_services.h"
#include "render/object_drawing.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "views/velmor_3d_view.h"

#include <wx/artprov.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The values are positions in the image list, so their order must match the order in which
// Initialise adds the icons: kIconFolder is image 0, kIconNetwork is image 8.
enum Icon { kIconFolder, kIconFolderOpen, kIconFile, kIconImage, kIconAudio, kIconVideo, kIconComputer, kIconDrive,
            kIconNetwork };

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Without its trailing separators ("/" stays).
std::string trimmed_folder(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A theme icon at 16 x 16; the toolkit's own when the theme has none, a plain square when
// neither exists (a display without an icon theme).
wxBitmap theme_icon(const char* themeName, const wxArtID& fallback) {
    const wxSize size(16, 16);
    wxBitmap bitmap = wxArtProvider::GetBitmap(themeName, wxART_OTHER, size);
    if (!bitmap.IsOk()) bitmap = wxArtProvider::GetBitmap(fallback, wxART_OTHER, size);
    if (!bitmap.IsOk()) {
        wxImage blank(size);
        blank.SetRGB(wxRect(size), 200, 200, 200);
        return wxBitmap(blank);
    }
    // The image list is made for 16 x 16 pictures, so a theme icon delivered in another size is
    // scaled before it is added.
    if (bitmap.GetSize() != size) {
        wxImage image = bitmap.ConvertToImage();
        image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
        bitmap = wxBitmap(image);
    }
    return bitmap;
}

// The desktop's trash through GIO, loaded when first needed; false when there is none or the
// file's file system has no trash.
bool move_to_trash(const std::string& path) {
    // The handle is static: the library is loaded at most once and stays loaded. A failed load is
    // remembered as null, so later calls return false without trying again.
    static void* gio = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!gio) return false;
    using NewForPath = void* (*)(const char*);
    using Trash = int (*)(void*, void*, void**);
    using Unref = void (*)(void*);
    // Looking the functions up by name leaves the program without a link-time need for GIO. One
    // missing function turns the whole feature off, and the caller falls back to its own way.
    static auto newForPath = reinterpret_cast<NewForPath>(dlsym(gio, "g_file_new_for_path"));
    static auto trash = reinterpret_cast<Trash>(dlsym(gio, "g_file_trash"));
    static auto unref = reinterpret_cast<Unref>(dlsym(gio, "g_object_unref"));
    static auto errorFree = reinterpret_cast<Unref>(dlsym(gio, "g_error_free"));
    if (!newForPath || !trash || !unref || !errorFree) return false;
    void* file = newForPath(path.c_str());
    if (!file) return false;
    void* error = nullptr;
    // The call reports success as a non-zero int. On failure it may hand over an error object,
    // which belongs to this function and is freed here, as is the file object.
    const bool done = trash(file, nullptr, &error) != 0;
    if (error) errorFree(error);
    unref(file);
    return done;
}

// The desktop file manager's properties window for a path (org.freedesktop.FileManager1's
// ShowItemProperties on the session bus, through GIO); false when there is no session bus or no
// file manager answers. Only a bus the session already has is used: none is started for it.
bool show_desktop_properties(const std::string& path) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !address[0]) return false;
    static void* gio = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!gio) return false;
    using Connect = void* (*)(const char*, int, void*, void*, void**);
    using Close = int (*)(void*, void*, void**);
    using ToUri = char* (*)(const char*, const char*, void**);
    using VariantNew = void* (*)(const char*, ...);
    using Call = void* (*)(void*, const char*, const char*, const char*, const char*, void*, void*, int, int, void*,
                           void**);
    using Free = void (*)(void*);
    static auto connect = reinterpret_cast<Connect>(dlsym(gio, "g_dbus_connection_new_for_address_sync"));
    static auto closeBus = reinterpret_cast<Close>(dlsym(gio, "g_dbus_connection_close_sync"));
    static auto toUri = reinterpret_cast<ToUri>(dlsym(gio, "g_filename_to_uri"));
    static auto variantNew = reinterpret_cast<VariantNew>(dlsym(gio, "g_variant_new"));
    static auto call = reinterpret_cast<Call>(dlsym(gio, "g_dbus_connection_call_sync"));
    static auto variantUnref = reinterpret_cast<Free>(dlsym(gio, "g_variant_unref"));
    static auto unref = reinterpret_cast<Free>(dlsym(gio, "g_object_unref"));
    static auto errorFree = reinterpret_cast<Free>(dlsym(gio, "g_error_free"));
    static auto free = reinterpret_cast<Free>(dlsym(gio, "g_free"));
    // This check comes before the first call, so the code below can use the function pointers
    // without testing them again.
    if (!connect || !closeBus || !toUri || !variantNew || !call || !variantUnref || !unref || !errorFree || !free) return false;
    void* error = nullptr;
    // A connection of its own (authenticated, to a message bus): the process's shared one may be
    // to another bus than the session's address now names.
    void* bus = connect(address, 1 | 8, nullptr, nullptr, &error);
    if (!bus) {
        if (error) errorFree(error);
        return false;
    }
    char* uri = toUri(path.c_str(), nullptr, nullptr);
    bool shown = false;
    // The conversion yields null for a path it cannot turn into a URI, such as a relative one.
    // Then nothing is called and the result stays false.
    if (uri) {
        char* uris[] = {uri, nullptr};
        // The file manager's method takes a list of URIs and a start-up id; the list ends with a
        // null pointer and the id is empty. The call takes over the new variant, so it is not
        // released here. It blocks for at most 3000 ms, after which it counts as failed.
        void* reply = call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItemProperties", variantNew("(^ass)", uris, ""), nullptr,
                           0 /* G_DBUS_CALL_FLAGS_NONE */, 3000, nullptr, &error);
        shown = reply != nullptr;
        if (reply) variantUnref(reply);
        if (error) errorFree(error);
        free(uri);
    }
    // The connection was opened for this one call, so it is closed as well as released.
    closeBus(bus, nullptr, nullptr);
    unref(bus);
    return shown;
}

// The watching switch off for the duration of an operation of the control's own.
class WatchingOff {
public:
    // Keeps what SetWatching returned and hands it back in the destructor. Scopes can therefore
    // nest, and an early return inside one still restores the switch.
    explicit WatchingOff(CTreeFileCtrl& tree) : tree_(tree), was_(tree.SetWatching(0)) {}
    ~WatchingOff() { tree_.SetWatching(was_); }

private:
    CTreeFileCtrl& tree_;
    int was_;
};

// Finds the 3D view that is visible on screen and contains the point. The layouts are tried in the
// listed order; null means no main frame or no such view there.
CVelmor3DView* view_under(const wxPoint& screenPoint) {
    if (!g_main_frame) return nullptr;
    for (int layout : {kLayoutPerspectiveView, kLayoutFrontView, kLayoutRightView, kLayoutTopView})
        if (auto* view = dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(layout)))
            if (view->IsShownOnScreen() && view->GetScreenRect().Contains(screenPoint)) return view;
    return nullptr;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The modification time in local time, or an empty text when it cannot be read, which lets the
// caller leave the line out.
std::string time_text(const fs::path& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (ec) return "";
    const auto system = std::chrono::file_clock::to_sys(written);
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

}  // namespace

// Accepts a single path component. The separator would move the file to another folder, and a zero
// byte would cut the name short in system calls.
bool is_plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Tells whether path is folder itself or lies below it, after both are made absolute and links are
// resolved. The weakly canonical form also works for a path whose last parts do not exist yet, as
// the target of a rename. An empty argument or a file system error gives false.
bool path_is_inside(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return false;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    const fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // the trailing separator of a folder
        // Whole components are compared, not characters: "/work2/a" is not inside "/work", because
        // "work2" differs from "work", while "/work/a" matches until the folder's components run
        // out.
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

// Tries the patterns of a list separated by semicolons, ignoring ASCII case. For "A.OJT" and the
// mask "*.bmp; *.ojt" the first pattern fails, the second loses its leading blank and matches
// "a.ojt". Empty patterns are skipped, so an empty mask matches nothing.
bool matches_file_mask(const std::string& name, const std::string& mask) {
    const wxString lower = wxString::FromUTF8(lower_ascii(name));
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(';', start);
        if (end == std::string::npos) end = mask.size();
        std::string pattern = lower_ascii(mask.substr(start, end - start));
        // For a pattern of blanks alone the search returns npos, which erases the whole text and
        // leaves an empty pattern.
        pattern.erase(0, pattern.find_first_not_of(' '));
        if (pattern == "*.*" || pattern == "*") return true;
        if (!pattern.empty() && wxMatchWild(wxString::FromUTF8(pattern), lower, false)) return true;
        start = end + 1;
    }
    return false;
}

// Opens the file as if it had been dropped at the screen point; for .ojt and .bdy files it also
// moves what the opening selected to the scene point under the cursor. False means that there was
// no view at the point and nothing was opened.
bool drop_file_on_view(const std::string& path, const wxPoint& screenPoint) {
    CVelmor3DView* view = view_under(screenPoint);
    if (!view || !g_main_frame) return false;
    // The view takes the point as its cursor position, as a mouse move over it would.
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(view->ScreenToClient(screenPoint));
    motion.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(motion);

    const bool placed = ends_with(path, ".ojt") || ends_with(path, ".bdy");
    Point5 point = g_drop_point;
    if (placed) {
        // The old selections go first, so that the selection tests after the opening cannot move
        // things that were selected before the drop.
        if (g_cloth_selection) clear_cloth_selection();
        if (g_object_selection) clear_object_selection();
        if (g_character_selection) clear_character_selection();
        // A probe frame: the view's draw records the scene point under the cursor.
        g_view_changed = 1;
        view->RenderNow();
        point = g_drop_point;
        // Nothing drawn under the cursor (between the floor grid's lines): on the floor there.
        Point5 floor{};
        // All three coordinates at 0 are taken to mean that the draw recorded no point; the floor
        // point replaces it only when the view can supply one.
        if (point.x == 0 && point.y == 0 && point.z == 0 && view->ProbedFloorPoint(floor)) point = floor;
    }
    g_main_frame->OpenFileByExtension(path);
    // A scene's questions may close the frame, and the views with it.
    if (!g_main_frame) return true;
    if (placed) {
        // The point was taken before the opening, so the repaints and questions in between do not
        // change where things land.
        if (g_object_selection) place_selected_objects_at(point);
        if (g_character_selection) move_selected_characters_to(point);
    }
    // The view is looked up again instead of reusing the earlier pointer, since the opening may
    // have replaced or hidden it.
    if (CVelmor3DView* still = view_under(screenPoint)) still->RenderNow();
    return true;
}

// What an item stands for. The name is the one on disk, while the label may lack the ending;
// extensionHidden records that, and Rename relies on it to put the ending back. isComputer marks
// the top places (\"/\", volumes, network mounts), which cannot be renamed or deleted.
struct CTreeFileCtrl::ItemData : wxTreeItemData {
    std::string path;
    std::string name;
    bool extensionHidden = false;
    bool isFile = false;
    bool isComputer = false;
};

// A size of its own until the owner lays it out: GTK refuses scroll bars of no size.
CTreeFileCtrl::CTreeFileCtrl(wxWindow* parent, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxSize(100, 100),
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE),
      m_dragTimer(this) {
    // The hidden root carries no ItemData, so DataOf returns null for it and code that can meet it
    // compares with m_hiddenRoot first.
    m_hiddenRoot = AddRoot("");
    Bind(wxEVT_TREE_ITEM_EXPANDING, &CTreeFileCtrl::OnItemExpanding, this);
    Bind(wxEVT_TREE_ITEM_COLLAPSED, &CTreeFileCtrl::OnItemCollapsed, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &CTreeFileCtrl::OnSelChanged, this);
    Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CTreeFileCtrl::OnBeginLabelEdit, this);
    Bind(wxEVT_TREE_END_LABEL_EDIT, &CTreeFileCtrl::OnEndLabelEdit, this);
    Bind(wxEVT_TREE_BEGIN_DRAG, &CTreeFileCtrl::OnBeginDrag, this);
    Bind(wxEVT_TREE_END_DRAG, &CTreeFileCtrl::OnEndDrag, this);
    Bind(wxEVT_TREE_ITEM_MENU, &CTreeFileCtrl::OnItemMenu, this);
    Bind(wxEVT_MOTION, &CTreeFileCtrl::OnDragMotion, this);
    Bind(wxEVT_TIMER, &CTreeFileCtrl::OnDragTimer, this, m_dragTimer.GetId());
    Bind(wxEVT_KEY_DOWN, &CTreeFileCtrl::OnKeyDown, this);
    // One binding covers the whole id range from ID_UP_ONE_LEVEL to ID_FORWARD; a menu command
    // with an id outside it would not reach OnCommand.
    Bind(wxEVT_MENU, &CTreeFileCtrl::OnCommand, this, ID_UP_ONE_LEVEL, ID_FORWARD);
    Bind(wxEVT_FSWATCHER, &CTreeFileCtrl::OnFileSystemEvent, this);
    Bind(wxEVT_IDLE, &CTreeFileCtrl::OnIdle, this);
}

CTreeFileCtrl::~CTreeFileCtrl() {
    // The timer and the watcher both deliver events to this object, so they are stopped before the
    // items are deleted.
    m_dragTimer.Stop();
    StopAllWatches();
    m_watcher.reset();
    // The items go while this class's handlers are still whole.
    DeleteAllItems();
}

// The folder inside which the tree may change files; without one of its own it is the program's
// folder.
std::string CTreeFileCtrl::WorkFolder() const { return m_workFolder.empty() ? g_app_path : m_workFolder; }

// An empty path means the whole computer. Trailing separators are removed because WalkToPath
// compares with this text and adds its own "/" to it.
void CTreeFileCtrl::SetRootFolder(const std::string& path) {
    m_rootFolder = path.empty() ? std::string() : trimmed_folder(path);
    RefreshTree();
}

void CTreeFileCtrl::SetFileMask(const std::string& mask) {
    m_fileMask = mask.empty() ? "*.*" : mask;
    RefreshTree();
}

void CTreeFileCtrl::SetShowFiles(bool show) {
    m_showFiles = show;
    RefreshTree();
}

void CTreeFileCtrl::SetExtensionMode(int mode) {
    m_extensionMode = mode;
    RefreshTree();
}

void CTreeFileCtrl::SetShowRootItem(bool show) {
    m_showRootItem = show;
    RefreshTree();
}

void CTreeFileCtrl::SetMaxHistory(int limit) {
    // A negative limit becomes 0, which keeps no back history. When the limit shrinks, the oldest
    // entries at the front go first.
    m_maxHistory = std::max(limit, 0);
    while (static_cast<int>(m_back.size()) > m_maxHistory) m_back.pop_front();
}

void CTreeFileCtrl::Initialise() {
    auto* images = new wxImageList(16, 16, true, 9);
    images->Add(theme_icon("folder", wxART_FOLDER));
    images->Add(theme_icon("folder-open", wxART_FOLDER_OPEN));
    images->Add(theme_icon("text-x-generic", wxART_NORMAL_FILE));
    images->Add(theme_icon("image-x-generic", wxART_NORMAL_FILE));
    images->Add(theme_icon("audio-x-generic", wxART_NORMAL_FILE));
    images->Add(theme_icon("video-x-generic", wxART_NORMAL_FILE));
    images->Add(theme_icon("computer", wxART_HARDDISK));
    images->Add(theme_icon("drive-removable-media", wxART_REMOVABLE));
    images->Add(theme_icon("network-workgroup", wxART_FOLDER));
    // AssignImageList gives the list to the tree, which deletes it. The icons must be in place
    // before the first items are made.
    AssignImageList(images);
    RefreshTree();
}

// Null for an invalid item and for one without data. Callers test the result instead of the item.
CTreeFileCtrl::ItemData* CTreeFileCtrl::DataOf(const wxTreeItemId& item) const {
    return item.IsOk() ? static_cast<ItemData*>(GetItemData(item)) : nullptr;
}

std::string CTreeFileCtrl::GetItemPath(const wxTreeItemId& item) const {
    if (item == m_hiddenRoot) return m_rootFolder;
    const ItemData* data = DataOf(item);
    return data ? data->path : std::string();
}

std::string CTreeFileCtrl::GetSelectedPath() const {
    const wxTreeItemId item = GetSelection();
    return item.IsOk() && item != m_hiddenRoot ? GetItemPath(item) : std::string();
}

bool CTreeFileCtrl::IsFile(const wxTreeItemId& item) const {
    const ItemData* data = DataOf(item);
    return data && data->isFile;
}

// The item's own flag is not enough here: the disk is asked too, so a folder that has gone since
// it was read is no longer one.
bool CTreeFileCtrl::IsFolder(const wxTreeItemId& item) const {
    const ItemData* data = DataOf(item);
    return data && !data->isFile && IsFolder(data->path);
}

// The error_code form makes a path that is missing or cannot be read answer false instead of
// throwing.
bool CTreeFileCtrl::IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool CTreeFileCtrl::IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Hidden files have names beginning with a dot; backups ending in '~' are temporary files.
bool CTreeFileCtrl::IsFileToDisplay(const std::string& name) const {
    return m_showFiles && !name.empty() && name[0] != '.' && name.back() != '~' && matches_file_mask(name, m_fileMask);
}

bool CTreeFileCtrl::IsFolderToDisplay(const std::string& name) const { return !name.empty() && name[0] != '.'; }

int CTreeFileCtrl::IconOf(const std::string& path, bool isFile) const {
    if (!isFile) return kIconFolder;
    const std::string ext = extension_of(path);
    for (const char* e : {".bmp", ".jpg", ".png", ".gif", ".tga", ".dds"})
        if (ext == e) return kIconImage;
    if (ext == ".mp3" || ext == ".wav") return kIconAudio;
    if (ext == ".avi" || ext == ".flv" || ext == ".swf") return kIconVideo;
    return kIconFile;
}

// Tells whether an expand button is worth showing. It stops at the first entry that would be
// displayed, so a large folder usually need not be read to its end.
bool CTreeFileCtrl::HasSubEntries(const std::string& folder) const {
    std::error_code ec;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (it->is_directory(kind) ? IsFolderToDisplay(name) : IsFileToDisplay(name)) return true;
    }
    return false;
}

// Appends one item without reading what lies below it. The tree takes ownership of the data
// object.
wxTreeItemId CTreeFileCtrl::InsertFileItem(const wxTreeItemId& parent, const std::string& path, bool isFile) {
    auto* data = new ItemData;
    data->path = path;
    data->name = file_name_of(path);
    data->isFile = isFile;
    std::string shown = data->name;
    if (isFile && m_extensionMode == 0) {
        const size_t dot = shown.rfind('.');
        // A dot in the first position does not start an ending. "chair.ojt" is shown as "chair"
        // and "a.tar.gz" as "a.tar", while a name without a dot stays whole and is not marked.
        if (dot != std::string::npos && dot > 0) {
            shown.erase(dot);
            data->extensionHidden = true;
        }
    }
    const int icon = IconOf(path, isFile);
    const wxTreeItemId item = AppendItem(parent, wxString::FromUTF8(shown), icon,
                                         isFile ? icon : static_cast<int>(kIconFolderOpen), data);
    // A folder gets its button now and its children when it is expanded, so inserting a folder
    // looks one level down and no deeper.
    if (!isFile) SetItemHasChildren(item, HasSubEntries(path));
    return item;
}

// Replaces the children of parent with the entries now in folder. Item ids below parent become
// invalid, so callers that need the selection afterwards keep its path.
void CTreeFileCtrl::DisplayPath(const std::string& folder, const wxTreeItemId& parent) {
    DeleteChildren(parent);
    if (m_showRootItem && parent == m_hiddenRoot) {
        const wxTreeItemId root = InsertFileItem(parent, folder, false);
        // Expanding raises the expanding event, and OnItemExpanding calls this method again with
        // the new item as parent. That second call passes the test above and lists the entries.
        Expand(root);
        return;
    }
    std::vector<std::string> folders, files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (IsFolderToDisplay(name)) folders.push_back(it->path().string());
        } else if (it->is_regular_file(kind) && IsFileToDisplay(name)) {
            files.push_back(it->path().string());
        }
    }
    for (const std::string& path : folders) InsertFileItem(parent, path, false);
    for (const std::string& path : files) InsertFileItem(parent, path, true);
    SortChildren(parent);
    // A folder whose entries are filtered out or unreadable loses its button; the hidden root has
    // none to lose.
    if (folders.empty() && files.empty() && parent != m_hiddenRoot) SetItemHasChildren(parent, false);
}

int CTreeFileCtrl::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) {
    const ItemData* da = DataOf(a);
    const ItemData* db = DataOf(b);
    // Folders come before files whatever their names are.
    if (da && db && da->isFile != db->isFile) return da->isFile ? 1 : -1;
    const std::string ta = utf8(GetItemText(a)), tb = utf8(GetItemText(b));
    const int byName = lower_ascii(ta).compare(lower_ascii(tb));
    if (byName != 0) return byName;
    // Names that differ only in letter case still need a fixed order: "Alpha" and "alpha" are
    // equal in lower case, so the bytes decide and the capital comes first.
    return ta.compare(tb);
}

void CTreeFileCtrl::RefreshTree() {
    wxBusyCursor wait;
    Freeze();
    // The selection is kept as a path because the items are about to be deleted; the expanded
    // state is read now for the same reason.
    const std::string selected = GetSelectedPath();
    const wxTreeItemId selectedItem = GetSelection();
    const bool expanded = selectedItem.IsOk() && selectedItem != m_hiddenRoot && IsExpanded(selectedItem);
    StopAllWatches();
    DeleteChildren(m_hiddenRoot);
    if (!m_rootFolder.empty()) {
        DisplayPath(m_rootFolder, m_hiddenRoot);
        StartWatch(m_rootFolder);
    } else {
        // The whole computer: one file system under "/".
        auto* data = new ItemData;
        data->path = "/";
        data->name = "/";
        data->isComputer = true;
        // This item must stay the first child of the hidden root: with no root folder set,
        // WalkToPath starts from the first child as "/".
        const wxTreeItemId computer = AppendItem(m_hiddenRoot, "/", kIconComputer, kIconComputer, data);
        SetItemHasChildren(computer, true);
        // In place of drives and the network: the mounted volumes, then the network mounts.
        auto place = [this](const wxTreeItemId& parent, const std::string& path, const std::string& name, int icon) {
            auto* item = new ItemData;
            item->path = path;
            item->name = name;
            item->isComputer = true;
            const wxTreeItemId id = AppendItem(parent, wxString::FromUTF8(name), icon, icon, item);
            // The places are listed without their contents; the button shows whether there is
            // something to read on expanding.
            SetItemHasChildren(id, HasSubEntries(path));
            return id;
        };
        for (const std::string& volume : mounted_volumes_now())
            place(m_hiddenRoot, volume, volume.substr(volume.rfind('/') + 1), kIconDrive);
        const std::string gvfs = network_mounts_folder();
        const std::vector<std::string> shares = network_mounts(gvfs);
        // The network entry appears only when at least one share is mounted.
        if (!shares.empty()) {
            const wxTreeItemId network = place(m_hiddenRoot, gvfs, "网络", kIconNetwork);
            for (const std::string& share : shares)
                place(network, share, share.substr(share.rfind('/') + 1), kIconNetwork);
        }
    }
    RestoreSelection(selected, expanded);
    Thaw();
}

// Selects a path without leaving a trace in the back history: OnSelChanged records nothing while
// m_navigating is set. The former value is put back rather than false, so that nested calls keep
// the flag of the outer one.
void CTreeFileCtrl::RestoreSelection(const std::string& path, bool expand) {
    if (path.empty()) return;
    const bool was = m_navigating;
    m_navigating = true;
    SetSelectedPath(path, expand);
    m_navigating = was;
}

// An exact match wins over one that differs in ASCII letter case, wherever it stands among the
// children; otherwise the first such near match is used. The names on disk are compared, since
// labels may lack their endings.
wxTreeItemId CTreeFileCtrl::FindChildByName(const wxTreeItemId& parent, const std::string& name) const {
    wxTreeItemId byCase;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        const ItemData* data = DataOf(child);
        if (!data) continue;
        if (data->name == name) return child;
        if (!byCase.IsOk() && equal_ignoring_ascii_case(data->name, name)) byCase = child;
    }
    return byCase;
}

void CTreeFileCtrl::ReadChildrenIfNeeded(const wxTreeItemId& item) {
    // Children that are already there are kept. An item without a button has nothing to read.
    if (item == m_hiddenRoot || GetChildrenCount(item, false) > 0 || !ItemHasChildren(item)) return;
    const ItemData* data = DataOf(item);
    if (data && !data->isFile) DisplayPath(data->path, item);
}

// Follows a path down from the root, one component at a time. With read set, folders on the way
// are read and expanded; without it only items that already exist can be found. An invalid item
// means that the path lies outside the root or that a component has no item.
wxTreeItemId CTreeFileCtrl::WalkToPath(const std::string& path, bool read, bool expand) {
    const std::string target = trimmed_folder(path);
    wxTreeItemId current = m_hiddenRoot;
    std::string rest;
    if (m_rootFolder.empty()) {
        wxTreeItemIdValue cookie;
        current = GetFirstChild(m_hiddenRoot, cookie);
        if (!current.IsOk() || target.empty() || target[0] != '/') return {};
        rest = target.substr(1);
    } else {
        // The added separator keeps "/work2" from counting as below "/work", and the special case
        // avoids "//" for the root "/". With the root "/home/u" and the target "/home/u/a/b" the
        // rest is "a/b".
        const std::string prefix = m_rootFolder == "/" ? "/" : m_rootFolder + "/";
        if (target == m_rootFolder) {
            rest.clear();
        } else if (target.compare(0, prefix.size(), prefix) == 0) {
            rest = target.substr(prefix.size());
        } else {
            return {};
        }
        if (m_showRootItem) {
            wxTreeItemIdValue cookie;
            current = GetFirstChild(m_hiddenRoot, cookie);
            if (!current.IsOk()) return {};
        }
    }
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        const std::string part = rest.substr(start, end - start);
        start = end + 1;
        // Doubled separators give empty parts, which name no folder.
        if (part.empty()) continue;
        if (read) {
            ReadChildrenIfNeeded(current);
            // The hidden root is not shown and cannot be expanded, so it is left out.
            if (current != m_hiddenRoot) Expand(current);
        }
        current = FindChildByName(current, part);
        if (!current.IsOk()) return {};
    }
    // Reached when the path is the root folder and that folder has no item of its own.
    // FindPathItem answers this case before it calls here.
    if (current == m_hiddenRoot) return {};
    if (read && expand) Expand(current);
    return current;
}

wxTreeItemId CTreeFileCtrl::FindPathItem(const std::string& path) const {
    if (!m_rootFolder.empty() && !m_showRootItem && trimmed_folder(path) == m_rootFolder) return m_hiddenRoot;
    // With read false the walk changes nothing in the tree, which is what makes the cast
    // acceptable in a const method.
    return const_cast<CTreeFileCtrl*>(this)->WalkToPath(path, false, false);
}

void CTreeFileCtrl::SetSelectedPath(const std::string& path, bool expand) {
    Freeze();
    const wxTreeItemId item = WalkToPath(path, true, expand);
    // A path that cannot be reached leaves the selection as it was, though folders on the way may
    // now be expanded.
    if (item.IsOk()) {
        SelectItem(item);
        EnsureVisible(item);
    }
    Thaw();
}

// Brings the expand button of an unread or emptied folder in line with the disk. An item that has
// children keeps its button.
void CTreeFileCtrl::UpdateButton(const wxTreeItemId& item) {
    if (!item.IsOk() || item == m_hiddenRoot) return;
    if (GetChildrenCount(item, false) > 0) return;
    const ItemData* data = DataOf(item);
    SetItemHasChildren(item, data && !data->isFile && HasSubEntries(data->path));
}

// Tells whether the tree may change the path on disk: it must lie inside the work folder and be
// neither that folder nor the tree's root folder. With the work folder "/work", "/work/a.ojt" may
// change, "/work" and "/other/a" may not. It holds for targets that do not exist yet as well.
bool CTreeFileCtrl::MayChange(const std::string& path) const {
    const std::string work = WorkFolder();
    if (!path_is_inside(path, work)) return false;
    // Neither the work folder nor the tree's own root is one of the files it shows.
    std::error_code ec;
    if (fs::equivalent(path, work, ec)) return false;
    return m_rootFolder.empty() || !fs::equivalent(path, m_rootFolder, ec);
}

void CTreeFileCtrl::OnItemExpanding(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    // Items whose children are still there are simply shown again.
    if (GetChildrenCount(item, false) > 0) return;
    const ItemData* data = DataOf(item);
    if (!data || data->isFile) {
        event.Veto();
        return;
    }
    DisplayPath(data->path, item);
    // The read may find nothing, for instance when the folder was emptied since its button was
    // set; the veto stops an empty expansion.
    if (GetChildrenCount(item, false) == 0) event.Veto();
}

void CTreeFileCtrl::OnItemCollapsed(wxTreeEvent& event) {
    // Collapsed folders are read again when next expanded.
    const wxTreeItemId item = event.GetItem();
    if (!DataOf(item) || GetChildrenCount(item, false) == 0) return;
    DeleteChildren(item);
    // The button has to be set by hand, because without children the tree would drop it and the
    // folder could not be opened again.
    SetItemHasChildren(item, true);
}

void CTreeFileCtrl::OnSelChanged(wxTreeEvent& event) {
    event.Skip();
    const wxTreeItemId item = event.GetItem();
    const ItemData* data = DataOf(item);
    if (!data) return;
    std::error_code ec;
    if (!data->isComputer && !fs::exists(data->path, ec)) {
        // A path that has gone since it was read: its item goes too, after this event.
        const std::string gone = data->path;
        // The path is captured, not the item, since the tree may be read again before the posted
        // call runs; a path that no longer has an item is then ignored.
        CallAfter([this, gone] {
            const wxTreeItemId stale = FindPathItem(gone);
            if (!stale.IsOk() || stale == m_hiddenRoot) return;
            const wxTreeItemId parent = GetItemParent(stale);
            Delete(stale);
            UpdateButton(parent);
        });
        return;
    }
    // The place being left goes into the back history, unless the move came from RestoreSelection
    // or leads to the same path.
    if (!m_navigating && !m_currentPath.empty() && m_currentPath != data->path) RememberBack(m_currentPath);
    m_currentPath = data->path;
}

void CTreeFileCtrl::RememberBack(const std::string& path) {
    while (!m_back.empty() && static_cast<int>(m_back.size()) >= m_maxHistory) m_back.pop_front();
    // Room was made above by dropping the oldest entries: with a limit of 3, adding D to A, B, C
    // leaves B, C, D. A limit of 0 empties the history and stores nothing.
    if (m_maxHistory > 0) m_back.push_back(path);
}

// Takes paths from the newest end until one can be selected; those that cannot are dropped for
// good. The result is the path that was current before the move, for the caller to put on the
// opposite history, and nullopt when nothing could be reached.
std::optional<std::string> CTreeFileCtrl::SelectLastReachable(std::deque<std::string>& history) {
    while (!history.empty()) {
        const std::string path = history.back();
        history.pop_back();
        const std::string before = m_currentPath;
        RestoreSelection(path, false);
        // The selection is compared with the wanted path because RestoreSelection does not report
        // whether it found an item.
        if (GetSelectedPath() == path) return before;
    }
    return std::nullopt;
}

void CTreeFileCtrl::Back() {
    const auto before = SelectLastReachable(m_back);
    if (before && !before->empty()) m_forward.push_back(*before);
}

void CTreeFileCtrl::Forward() {
    const auto before = SelectLastReachable(m_forward);
    // The way forward refills the back history through RememberBack, so that its limit holds here
    // too.
    if (before && !before->empty()) RememberBack(*before);
}

void CTreeFileCtrl::UpOneLevel() {
    const wxTreeItemId item = GetSelection();
    if (!item.IsOk()) return;
    const wxTreeItemId parent = GetItemParent(item);
    // The hidden root is never selected, so a top item stays where it is.
    if (parent.IsOk() && parent != m_hiddenRoot) SelectItem(parent);
}

// Renames the entry on disk and then updates the item in place. newName is the text as the user
// sees it, without a hidden ending. False means that nothing was renamed; an unchanged name gives
// false without a message.
bool CTreeFileCtrl::Rename(const wxTreeItemId& item, const std::string& newName) {
    ItemData* data = DataOf(item);
    if (!data || data->isComputer) return false;
    if (!is_plain_file_name(newName) || newName.find("..") != std::string::npos) {
        message_box_ok("文件名不能含有 \"/\" 或 \"..\".");
        return false;
    }
    std::string finalName = newName;
    // The hidden ending is put back: for "chair.ojt", shown as "chair", the input "table" becomes
    // "table.ojt".
    if (data->extensionHidden) finalName += data->name.substr(data->name.rfind('.'));
    if (finalName == data->name) return false;
    const std::string oldPath = data->path;
    const std::string newPath = join_path(folder_of(oldPath), finalName);
    // The new path is checked as well as the old one, so both ends of the rename lie inside the
    // work folder.
    if (!MayChange(oldPath) || !MayChange(newPath)) {
        message_box_ok("只能改动工作目录中的文件.");
        return false;
    }
    std::error_code ec;
    // A change of letter case alone names the same file.
    if (fs::exists(newPath, ec) && !fs::equivalent(oldPath, newPath, ec)) {
        message_box_ok("已有同名的文件或文件夹: " + finalName);
        return false;
    }
    {
        // The scope covers the rename alone; watching is back as it was before a message box can
        // appear.
        WatchingOff off(*this);
        fs::rename(oldPath, newPath, ec);
    }
    if (ec) {
        message_box_ok("不能给 " + data->name + " 改名.");
        return false;
    }
    data->path = newPath;
    data->name = finalName;
    std::string shown = finalName;
    if (data->extensionHidden) shown.erase(shown.rfind('.'));
    SetItemText(item, wxString::FromUTF8(shown));
    const int icon = IconOf(newPath, data->isFile);
    // A new ending can mean another icon. Normal and selected pictures are set separately, because
    // a selected folder uses the open one.
    SetItemImage(item, icon);
    SetItemImage(item, data->isFile ? icon : static_cast<int>(kIconFolderOpen), wxTreeItemIcon_Selected);
    if (!data->isFile && GetChildrenCount(item, false) > 0) {
        // The children's paths were under the old name.
        Collapse(item);
        DeleteChildren(item);
        // Collapsing has already set the button through OnItemCollapsed; here it is set again from
        // what the folder under its new name contains.
        SetItemHasChildren(item, HasSubEntries(newPath));
    }
    // The current path is compared when the selection changes and is what goes into the history,
    // so it has to follow the rename.
    if (m_currentPath == oldPath) m_currentPath = newPath;
    SortChildren(GetItemParent(item));
    return true;
}

// Asks first, then tries the trash, and deletes for good only when permanent is set or the user
// agrees to it in a second question. The item leaves the tree only after the disk operation has
// succeeded.
bool CTreeFileCtrl::DeleteFileItem(const wxTreeItemId& item, bool permanent) {
    const ItemData* data = DataOf(item);
    if (!data || data->isComputer) return false;
    const std::string path = data->path;
    const std::string name = data->name;
    if (!MayChange(path)) {
        message_box_ok("只能删除工作目录中的文件.");
        return false;
    }
    const std::string question = permanent ? "确实要永久删除“" + name + "”吗?" : "确实要把“" + name + "”移到回收站吗?";
    if (message_box_yes_no(question) != MessageAnswer::Yes) return false;
    bool done = false;
    {
        WatchingOff off(*this);
        if (!permanent) done = move_to_trash(path);
        // Declining leaves through the scope's end, which turns watching back on as it was.
        if (!permanent && !done &&
            message_box_yes_no("不能把“" + name + "”移到回收站. 要永久删除它吗?") != MessageAnswer::Yes)
            return false;
        if (!done) {
            std::error_code ec;
            fs::remove_all(path, ec);
            // The status of the path itself is read, not that of a link's target, so a link left
            // behind still counts as not deleted.
            done = !ec && !fs::exists(fs::symlink_status(path, ec));
        }
    }
    if (!done) {
        message_box_ok("不能删除 " + name + ".");
        return false;
    }
    // The parent is fetched before the item is deleted, because the id is of no use afterwards.
    const wxTreeItemId parent = GetItemParent(item);
    Delete(item);
    UpdateButton(parent);
    return true;
}

bool CTreeFileCtrl::CanDrag(const wxTreeItemId& item) const { return IsFile(item); }

bool CTreeFileCtrl::IsDropTarget(const wxTreeItemId& item, const wxTreeItemId& dragged) const {
    // Refused are empty ground, files and the dragged item itself.
    if (!item.IsOk() || !dragged.IsOk() || item == m_hiddenRoot || IsFile(item) || item == dragged) return false;
    // Dropping on the present parent would change nothing, so it is refused too.
    if (item == GetItemParent(dragged) || !IsFolder(item)) return false;
    // Walks up from the target: a folder must not go into one of its own subfolders.
    for (wxTreeItemId up = GetItemParent(item); up.IsOk(); up = GetItemParent(up))
        if (up == dragged) return false;
    return true;
}

// Moves or copies the dragged entry into the target folder. The checks run in order: valid target,
// both paths inside the work folder, no entry of that name, and for a move the user's consent.
// Copying asks nothing.
bool CTreeFileCtrl::DropOnFolder(const wxTreeItemId& dragged, const wxTreeItemId& target, bool copy) {
    if (!IsDropTarget(target, dragged)) return false;
    const ItemData* source = DataOf(dragged);
    const ItemData* folder = DataOf(target);
    const std::string from = source->path;
    const std::string to = join_path(folder->path, source->name);
    if (!MayChange(from) || !MayChange(to)) {
        message_box_ok("只能移动或复制工作目录中的文件.");
        return false;
    }
    std::error_code ec;
    // A link whose target is missing also occupies the name, so the entry itself is examined.
    if (fs::exists(fs::symlink_status(to, ec))) {
        message_box_ok("“" + folder->name + "”中已有同名的文件: " + source->name);
        return false;
    }
    if (!copy && message_box_yes_no("确实要把“" + source->name + "”移动到“" + folder->name + "”吗?") != MessageAnswer::Yes)
        return false;
    {
        WatchingOff off(*this);
        if (copy) {
            fs::copy(from, to, fs::copy_options::recursive, ec);
        } else {
            fs::rename(from, to, ec);
            // A rename cannot cross file systems. The entry is then copied, and the source is
            // removed only when the copy reported no error, so a failed copy leaves the original
            // in place.
            if (ec == std::errc::cross_device_link) {
                ec.clear();
                fs::copy(from, to, fs::copy_options::recursive, ec);
                if (!ec) fs::remove_all(from, ec);
            }
        }
    }
    if (ec) {
        message_box_ok((copy ? "不能复制 " : "不能移动 ") + source->name + ".");
        return false;
    }
    const wxString text = GetItemText(dragged);
    bool hasChild = false;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(target, cookie); c.IsOk() && !hasChild; c = GetNextChild(target, cookie))
        hasChild = GetItemText(c) == text;
    if (!hasChild) {
        // The folder reads its entries again when next expanded.
        Collapse(target);
        DeleteChildren(target);
        SetItemHasChildren(target, true);
        SelectItem(target);
    }
    if (!copy) {
        const wxTreeItemId parent = GetItemParent(dragged);
        Delete(dragged);
        UpdateButton(parent);
    }
    return true;
}

// A file goes to the main frame. For a folder an activation event is made and sent through the
// window's handlers, so the owner needs one handler for the command and the double click.
void CTreeFileCtrl::Open(const wxTreeItemId& item) {
    const ItemData* data = DataOf(item);
    if (!data) return;
    if (data->isFile) {
        if (g_main_frame) g_main_frame->OpenFileByExtension(data->path);
        return;
    }
    // A folder is opened by whoever holds the tree, as on a double click.
    wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, this, item);
    ProcessWindowEvent(activated);
}

void CTreeFileCtrl::ShowProperties(const wxTreeItemId& item) {
    const ItemData* data = DataOf(item);
    if (!data) return;
    // The desktop's own properties window, as the system's shell would show it; without one,
    // what the file system tells in a small box.
    if (show_desktop_properties(data->path)) return;
    std::error_code ec;
    std::string text = "名称: " + data->name + "\n位置: " + folder_of(data->path) + "\n";
    if (fs::is_directory(data->path, ec)) {
        text += "类型: 文件夹\n";
    } else {
        const std::string ext = extension_of(data->path);
        text += "类型: " + (ext.empty() ? std::string("文件") : ext + " 文件") + "\n";
        const auto size = fs::file_size(data->path, ec);
        // A size that cannot be read is left out rather than shown as a wrong number.
        if (!ec) text += "大小: " + std::to_string(size) + " 字节\n";
    }
    const std::string changed = time_text(data->path);
    if (!changed.empty()) text += "修改时间: " + changed;
    ui_services().messageBox(text, MessageButtons::Ok, "属性");
}

// The one place that decides whether a command applies to the current selection. The popup menu
// greys its entries by it, and RunCommand asks it again for keys and menu commands.
bool CTreeFileCtrl::CommandEnabled(int id) const {
    const wxTreeItemId item = GetSelection();
    const ItemData* data = DataOf(item);
    const bool selected = data != nullptr;
    const bool plain = selected && !data->isComputer;
    switch (id) {
        case ID_OPEN: return selected && m_allowOpen;
        case ID_RENAME: return plain && m_allowRename;
        case ID_DELETE: return plain && m_allowDelete;
        case ID_PROPERTIES: return selected && m_allowProperties;
        case ID_UP_ONE_LEVEL: return selected && GetItemParent(item).IsOk() && GetItemParent(item) != m_hiddenRoot;
        case ID_REFRESH: return true;
        case ID_BACK: return CanGoBack();
        case ID_FORWARD: return CanGoForward();
        default: return false;
    }
}

void CTreeFileCtrl::RunCommand(int id, bool shift) {
    // Keys arrive here without having passed a greyed menu entry, so the test is repeated.
    if (!CommandEnabled(id)) return;
    const wxTreeItemId item = GetSelection();
    switch (id) {
        case ID_OPEN: Open(item); break;
        case ID_RENAME: EditLabel(item); break;
        // Shift matters for this command alone: it skips the trash and deletes for good.
        case ID_DELETE: DeleteFileItem(item, shift); break;
        case ID_PROPERTIES: ShowProperties(item); break;
        case ID_UP_ONE_LEVEL: UpOneLevel(); break;
        case ID_REFRESH: RefreshTree(); break;
        case ID_BACK: Back(); break;
        case ID_FORWARD: Forward(); break;
        default: break;
    }
}

// A menu command event carries no modifier keys, so Shift is read from the keyboard.
void CTreeFileCtrl::OnCommand(wxCommandEvent& event) { RunCommand(event.GetId(), wxGetKeyState(WXK_SHIFT)); }

void CTreeFileCtrl::ShowPopup(const wxPoint& point) {
    wxMenu menu;
    menu.Append(ID_OPEN, "&Open");
    menu.Append(ID_RENAME, "&Rename");
    menu.Append(ID_DELETE, "&Delete");
    menu.Append(ID_PROPERTIES, "&Properties");
    for (int id : {ID_OPEN, ID_RENAME, ID_DELETE, ID_PROPERTIES}) menu.Enable(id, CommandEnabled(id));
    PopupMenu(&menu, point);
}

void CTreeFileCtrl::OnItemMenu(wxTreeEvent& event) {
    // The menu's commands act on the selection, so the item under the mouse has to be selected
    // before the menu opens.
    if (event.GetItem().IsOk()) SelectItem(event.GetItem());
    ShowPopup(event.GetPoint());
}

void CTreeFileCtrl::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint point = event.GetPosition();
    // The default position marks a request from the keyboard. The menu then opens at the middle of
    // the selected label, or in the corner when there is no visible selection.
    if (point == wxDefaultPosition) {
        wxRect rect;
        point = GetSelection().IsOk() && GetBoundingRect(GetSelection(), rect, true) ? rect.GetPosition() + rect.GetSize() / 2
                                                                                   : wxPoint(0, 0);
    } else {
        point = ScreenToClient(point);
    }
    ShowPopup(point);
}

void CTreeFileCtrl::OnKeyDown(wxKeyEvent& event) {
    // While a label is being edited the keys belong to the edit field; otherwise Delete or
    // Backspace would act on the file instead of the text.
    if (GetEditControl()) {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    const bool alt = event.AltDown();
    if (key == WXK_ESCAPE && m_dragging) {
        // Escape only sets a mark; OnEndDrag sees it and drops nothing.
        m_dragCancelled = true;
        return;
    }
    if ((key == WXK_F10 && event.ShiftDown()) || key == WXK_WINDOWS_MENU) {
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), wxDefaultPosition);
        OnContextMenu(menu);
        return;
    }
    int command = 0;
    // Enter with Alt has to be tested before plain Enter, which would match it too.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && alt) command = ID_PROPERTIES;
    else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) command = ID_OPEN;
    else if (key == WXK_DELETE) command = ID_DELETE;
    else if (key == WXK_BACK) command = ID_UP_ONE_LEVEL;
    else if (key == WXK_F2) command = ID_RENAME;
    else if (key == WXK_F5) command = ID_REFRESH;
    else if (key == WXK_LEFT && alt) command = ID_BACK;
    else if (key == WXK_RIGHT && alt) command = ID_FORWARD;
    if (!command) {
        event.Skip();
        return;
    }
    RunCommand(command, event.ShiftDown());
}

void CTreeFileCtrl::OnBeginLabelEdit(wxTreeEvent& event) {
    const ItemData* data = DataOf(event.GetItem());
    // The veto keeps the edit field from opening for entries that Rename would refuse anyway.
    if (!m_allowRename || !data || data->isComputer || !MayChange(data->path)) event.Veto();
}

void CTreeFileCtrl::OnEndLabelEdit(wxTreeEvent& event) {
    // The tree keeps its text: Rename sets it when the file was renamed. Renaming waits until the
    // edit field has gone, as it may ask questions.
    event.Veto();
    if (event.IsEditCancelled()) return;
    const std::string path = GetItemPath(event.GetItem());
    const std::string name = utf8(event.GetLabel());
    // The item is found again by its path when the posted call runs, since a re-read may have
    // replaced it by then.
    CallAfter([this, path, name] {
        const wxTreeItemId item = FindPathItem(path);
        if (item.IsOk() && item != m_hiddenRoot) Rename(item, name);
    });
}

void CTreeFileCtrl::OnBeginDrag(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    if (!m_allowDrag || !CanDrag(item)) return;
    // The drag is remembered as a path, so that reading the tree again during the drag does not
    // leave a stale item id.
    m_dragPath = GetItemPath(item);
    m_dragging = true;
    m_dragCancelled = false;
    m_dropTarget = wxTreeItemId();
    m_hoverCount = 0;
    // The tree starts a drag only when the handler allows it; returning earlier means no drag.
    event.Allow();
    // The timer lets the tree scroll and expand while the mouse is held still.
    m_dragTimer.Start(300);
}

void CTreeFileCtrl::OnDragMotion(wxMouseEvent& event) {
    event.Skip();
    if (!m_dragging) return;
    const wxPoint point = event.GetPosition();
    if (!GetClientRect().Contains(point)) {
        SetCursor(wxNullCursor);
        return;
    }
    int flags = 0;
    const wxTreeItemId item = HitTest(point, flags);
    if (item != m_dropTarget) {
        m_dropTarget = item;
        // The hover count starts again on another item, so passing over folders does not open
        // them.
        m_hoverCount = 0;
    }
    const bool valid = IsDropTarget(item, FindPathItem(m_dragPath));
    const bool copy = event.ControlDown();
    SetCursor(wxCursor(valid ? (copy ? wxCURSOR_HAND : wxCURSOR_ARROW) : wxCURSOR_NO_ENTRY));
}

void CTreeFileCtrl::OnDragTimer(wxTimerEvent&) {
    if (!m_dragging) {
        m_dragTimer.Stop();
        return;
    }
    const wxPoint point = ScreenToClient(wxGetMousePosition());
    const wxSize client = GetClientSize();
    wxRect rect;
    const wxTreeItemId first = GetFirstVisibleItem();
    // The height of a line is taken from the first visible item; 18 serves when there is none.
    const int line = first.IsOk() && GetBoundingRect(first, rect) ? rect.height : 18;
    // The zones at the top and bottom edge are two lines high. With lines of 20 and a client
    // height of 400, y from 1 to 39 scrolls up and y from 361 to 399 scrolls down, one line per
    // tick. The item at that edge becomes the target, as no motion event reports it.
    if (point.y > 0 && point.y < 2 * line) {
        ScrollLines(-1);
        m_dropTarget = GetFirstVisibleItem();
    } else if (point.y > client.y - 2 * line && point.y < client.y) {
        ScrollLines(1);
        wxTreeItemId last = GetFirstVisibleItem();
        for (wxTreeItemId next = last; next.IsOk() && IsVisible(next); next = GetNextVisible(next)) last = next;
        m_dropTarget = last;
    }
    if (!m_dropTarget.IsOk()) return;
    // Three ticks over a closed folder raise the count to 3 and the fourth expands it, so resting
    // there for about a second opens it.
    if (m_hoverCount >= 3) {
        m_hoverCount = 0;
        Expand(m_dropTarget);
    }
    if (ItemHasChildren(m_dropTarget) && !IsExpanded(m_dropTarget)) ++m_hoverCount;
}

// Resets the drag state first, then decides by where the mouse was released: inside the tree the
// file goes to a folder, outside it to a 3D view. A cancelled drag ends after the reset.
void CTreeFileCtrl::OnEndDrag(wxTreeEvent&) {
    m_dragTimer.Stop();
    const bool cancelled = m_dragCancelled || !m_dragging;
    m_dragging = false;
    m_dropTarget = wxTreeItemId();
    SetCursor(wxNullCursor);
    if (cancelled) return;
    const wxPoint screen = wxGetMousePosition();
    const wxPoint client = ScreenToClient(screen);
    const std::string path = m_dragPath;
    if (GetClientRect().Contains(client)) {
        int flags = 0;
        const wxTreeItemId target = HitTest(client, flags);
        const wxTreeItemId dragged = FindPathItem(path);
        if (target.IsOk() && dragged.IsOk()) {
            // The Control key is read at the moment of release; by the time the posted call runs
            // it may be up again.
            const bool copy = wxGetKeyState(WXK_CONTROL);
            // After the drag has ended in the tree: the operation asks questions.
            CallAfter([this, path, target, copy] {
                const wxTreeItemId source = FindPathItem(path);
                if (source.IsOk()) DropOnFolder(source, target, copy);
            });
        }
        return;
    }
    // The point is captured here for the same reason: the mouse may have moved before the posted
    // call runs.
    CallAfter([path, screen] { drop_file_on_view(path, screen); });
}

void CTreeFileCtrl::CreateWatcherIfPossible() {
    // The system's watcher lives in an event loop; before the first one runs the watches wait.
    if (m_watcher || m_watchedFolders.empty() || !wxEventLoopBase::GetActive()) return;
    m_watcher = std::make_unique<wxFileSystemWatcher>();
    m_watcher->SetOwner(this);
    // Folders collected while no watcher existed are added now.
    for (const std::string& folder : m_watchedFolders)
        m_watcher->AddTree(wxFileName::DirName(wxString::FromUTF8(folder)), wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME);
}

// Records the folder and watches it with everything below it. A folder that is already in the set,
// or a path that is no folder, is ignored, so repeated calls add one watch. Without a watcher the
// record waits for OnIdle.
void CTreeFileCtrl::StartWatch(const std::string& folder) {
    const std::string path = trimmed_folder(folder);
    if (path.empty() || !IsFolder(path) || !m_watchedFolders.insert(path).second) return;
    if (m_watcher)
        m_watcher->AddTree(wxFileName::DirName(wxString::FromUTF8(path)), wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME);
    else
        CreateWatcherIfPossible();
}

void CTreeFileCtrl::StopWatch(const std::string& folder) {
    const std::string path = trimmed_folder(folder);
    for (auto it = m_watchedFolders.begin(); it != m_watchedFolders.end(); ++it) {
        if (!equal_ignoring_ascii_case(*it, path)) continue;
        if (m_watcher) m_watcher->RemoveTree(wxFileName::DirName(wxString::FromUTF8(*it)));
        m_watchedFolders.erase(it);
        // Erasing makes the iterator invalid, so the loop ends here.
        return;
    }
}

void CTreeFileCtrl::StopAllWatches() {
    if (m_watcher) m_watcher->RemoveAll();
    // The set must be emptied along with the watches; StartWatch would otherwise take a folder for
    // watched and skip it.
    m_watchedFolders.clear();
}

void CTreeFileCtrl::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // This is how the watcher comes into being when the tree was filled before the event loop ran;
    // once it exists the call returns at once.
    CreateWatcherIfPossible();
}

void CTreeFileCtrl::OnFileSystemEvent(wxFileSystemWatcherEvent& event) {
    if (!IsWatching()) return;
    if (!(event.GetChangeType() & (wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME))) return;
    // The folder that holds the changed entry is noted, not the entry. A rename can concern two
    // folders, so the new place is noted as well; the set drops repeats.
    m_pendingReReads.insert(trimmed_folder(utf8(event.GetPath().GetPath())));
    if (event.GetChangeType() & wxFSW_EVENT_RENAME)
        m_pendingReReads.insert(trimmed_folder(utf8(event.GetNewPath().GetPath())));
    // One re-read per folder for a burst of changes, on the control's thread after the event.
    if (m_reReadPosted) return;
    m_reReadPosted = true;
    CallAfter(&CTreeFileCtrl::ProcessPendingReReads);
}

void CTreeFileCtrl::ProcessPendingReReads() {
    // The flag is cleared and the set swapped out before the work begins, so changes that arrive
    // meanwhile collect in an empty set and post a new call.
    m_reReadPosted = false;
    std::set<std::string> folders;
    folders.swap(m_pendingReReads);
    // Watching may have been switched off between the event and this call; the noted folders are
    // then dropped.
    if (!IsWatching()) return;
    for (const std::string& folder : folders) {
        ReReadFolder(folder);
        if (onFolderChanged) onFolderChanged(folder);
    }
}

void CTreeFileCtrl::ReReadFolder(const std::string& folder) {
    const wxTreeItemId item = FindPathItem(folder);
    // A folder that has no item in the tree needs no update.
    if (!item.IsOk()) return;
    Freeze();
    const std::string selected = GetSelectedPath();
    const wxTreeItemId selectedItem = GetSelection();
    const bool expanded = selectedItem.IsOk() && selectedItem != m_hiddenRoot && IsExpanded(selectedItem);
    if (item != m_hiddenRoot && GetChildrenCount(item, false) == 0) {
        // Not read yet: only whether it has something to expand may have changed.
        UpdateButton(item);
    } else {
        DisplayPath(trimmed_folder(folder), item);
        // The items are new, so the selection is found again by its path; if the entry is gone, no
        // item is selected in its place.
        RestoreSelection(selected, expanded);
    }
    Thaw();
}

// A tree of folders (and, when asked, files) of the file system below a root folder, with the
// theme's icons, a popup menu and keys (Open, Rename, Delete, Properties, parent, re-read, back,
// forward), a back/forward history, drag and drop of files onto folders and onto the 3D views,
// and folder watching that re-reads a folder when it changes outside the program.
//
// What the desktop offers on Linux in place of a Windows shell:
// - there are no drive letters: without a root folder the tree shows the computer as one top
//   item "/", then each mounted volume (under /media, /mnt or /run/media) as a drive, then a
//   "网络" node holding the desktop's network mounts (GIO's folder $XDG_RUNTIME_DIR/gvfs) when
//   there are any;
// - Open hands a file to the program's own open by extension (a folder is opened in the form
//   that holds the tree);
// - Delete asks first; without Shift the file goes to the desktop's trash (GIO) when there is
//   one, with Shift (or without a trash) it is removed;
// - Properties asks the desktop's file manager for its properties window (FileManager1 on the
//   session bus); without one it shows a small information box (kind, size, last change);
// - rename, delete, move and copy never touch anything outside the work folder, and a new name
//   holding '/' or ".." is refused.
//
// Folder watching uses one wxFileSystemWatcher per control (no thread of ours); its
// notifications are collected and the folders re-read on the control's own thread.
#pragma once

#include <wx/fswatcher.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// True when `name` can name a file inside its folder: not empty, no '/', no NUL, and neither "."
// nor "..".
bool is_plain_file_name(const std::string& name);
// True when `path` is `folder` or lies below it, after resolving "..", "." and the links of the
// parts that exist. False when either is empty.
bool path_is_inside(const std::string& path, const std::string& folder);
// True when the name matches one of the wildcards of `mask` ("*.ojt", "*.mp3;*.wav", "*.*"),
// letters compared without case.
bool matches_file_mask(const std::string& name, const std::string& mask);

// Drops a file on the 3D view under a screen point: the view records the scene point under the
// cursor, the file is opened by its extension, and an object (".ojt") or body (".bdy") file is
// placed at that point. False (and nothing done) when no 3D view is under the point.
bool drop_file_on_view(const std::string& path, const wxPoint& screenPoint);

class CTreeFileCtrl : public wxTreeCtrl {
public:
    // Commands of the popup menu and the keys.
    enum {
        ID_OPEN = 9782,
        ID_DELETE = 9783,
        ID_RENAME = 9784,
        ID_PROPERTIES = 9785,
        ID_UP_ONE_LEVEL = 9778,
        ID_REFRESH = 9790,
        ID_BACK = 9803,
        ID_FORWARD = 9804,
    };

    explicit CTreeFileCtrl(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CTreeFileCtrl() override;

    // Options; each setter re-reads the tree.
    void SetRootFolder(const std::string& path);
    const std::string& GetRootFolder() const { return m_rootFolder; }
    void SetFileMask(const std::string& mask);
    const std::string& GetFileMask() const { return m_fileMask; }
    void SetShowFiles(bool show);
    bool GetShowFiles() const { return m_showFiles; }
    // 0 file names without extension, 1 or 2 as stored (the desktop shows names whole).
    void SetExtensionMode(int mode);
    // The root folder as the single top item, expanded.
    void SetShowRootItem(bool show);
    void SetAllowDrag(bool allow) { m_allowDrag = allow; }
    void SetAllowRename(bool allow) { m_allowRename = allow; }
    void SetAllowOpen(bool allow) { m_allowOpen = allow; }
    void SetAllowProperties(bool allow) { m_allowProperties = allow; }
    void SetAllowDelete(bool allow) { m_allowDelete = allow; }
    // The folder whose files the tree may change; empty (the default) means g_app_path.
    void SetWorkFolder(const std::string& path) { m_workFolder = path; }
    std::string WorkFolder() const;
    int GetMaxHistory() const { return m_maxHistory; }
    void SetMaxHistory(int limit);

    // The image list of the theme's icons, then the first fill.
    void Initialise();
    // The watching switch; returns the previous value.
    int SetWatching(int on) { return m_watching.exchange(on); }
    bool IsWatching() const { return m_watching.load() != 0; }

    std::string GetItemPath(const wxTreeItemId& item) const;
    std::string GetSelectedPath() const;
    // Selects the item of a path below the root, reading the folders on the way; nothing is
    // selected for a path outside the root.
    void SetSelectedPath(const std::string& path, bool expand);
    // The item of a path among the items read so far (invalid when none). The root folder
    // itself is the tree's hidden top unless it is shown as an item.
    wxTreeItemId FindPathItem(const std::string& path) const;
    bool IsFile(const wxTreeItemId& item) const;
    bool IsFolder(const wxTreeItemId& item) const;
    static bool IsFile(const std::string& path);
    static bool IsFolder(const std::string& path);

    // Re-reads the whole tree, keeping the selection. (Named so because wxWindow::Refresh is the
    // toolkit's repaint, which must stay what it is.)
    void RefreshTree();
    // Told of each watched folder whose entries changed, after the tree read it again.
    std::function<void(const std::string& folder)> onFolderChanged;
    // The folder's entries as the item's children, folders first, each group by name without
    // case; the item loses its expand button when nothing was added.
    void DisplayPath(const std::string& folder, const wxTreeItemId& parent);
    bool HasSubEntries(const std::string& folder) const;

    // The file operations, each asking first where it changes or removes something. True when
    // done; the tree is unchanged otherwise.
    bool Rename(const wxTreeItemId& item, const std::string& newName);
    // wxTreeCtrl::Delete removes a tree item only, hence the name. `permanent` is the Shift key.
    bool DeleteFileItem(const wxTreeItemId& item, bool permanent);
    // A dragged item dropped on a folder item: moved there, or copied when `copy`.
    bool DropOnFolder(const wxTreeItemId& dragged, const wxTreeItemId& target, bool copy);
    void Open(const wxTreeItemId& item);
    void ShowProperties(const wxTreeItemId& item);
    void UpOneLevel();

    void Back();
    bool CanGoBack() const { return !m_back.empty(); }
    void Forward();
    bool CanGoForward() const { return !m_forward.empty(); }
    const std::deque<std::string>& BackList() const { return m_back; }

    bool CanDrag(const wxTreeItemId& item) const;
    bool IsDropTarget(const wxTreeItemId& item, const wxTreeItemId& dragged) const;

    // Folder watching: the folder and everything below it.
    void StartWatch(const std::string& folder);
    void StopWatch(const std::string& folder);
    void StopAllWatches();
    const std::set<std::string>& WatchedFolders() const { return m_watchedFolders; }
    // Whether the watches run (the system watcher exists only while an event loop runs; the
    // watches asked for before wait for it).
    bool WatchesActive() const { return m_watcher != nullptr; }
    // Re-reads a watched folder's items, keeping the selection and its expanded state.
    void ReReadFolder(const std::string& folder);

protected:
    int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;

private:
    struct ItemData;
    ItemData* DataOf(const wxTreeItemId& item) const;
    wxTreeItemId InsertFileItem(const wxTreeItemId& parent, const std::string& path, bool isFile);
    wxTreeItemId FindChildByName(const wxTreeItemId& parent, const std::string& name) const;
    wxTreeItemId WalkToPath(const std::string& path, bool select, bool expand);
    bool IsFileToDisplay(const std::string& name) const;
    bool IsFolderToDisplay(const std::string& name) const;
    void ReadChildrenIfNeeded(const wxTreeItemId& item);
    void UpdateButton(const wxTreeItemId& item);
    bool MayChange(const std::string& path) const;
    int IconOf(const std::string& path, bool isFile) const;
    void RestoreSelection(const std::string& path, bool expand);
    // The newest path of `history` whose item is still there becomes the selection; the paths
    // whose items have gone are dropped. The path selected before it, nullopt when none was reached.
    std::optional<std::string> SelectLastReachable(std::deque<std::string>& history);
    // `path` at the end of the Back list, which keeps at most m_maxHistory paths.
    void RememberBack(const std::string& path);

    void OnItemExpanding(wxTreeEvent& event);
    void OnItemCollapsed(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    void OnBeginDrag(wxTreeEvent& event);
    void OnEndDrag(wxTreeEvent& event);
    void OnDragMotion(wxMouseEvent& event);
    void OnDragTimer(wxTimerEvent& event);
    void OnItemMenu(wxTreeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnFileSystemEvent(wxFileSystemWatcherEvent& event);
    void OnIdle(wxIdleEvent& event);
    void ShowPopup(const wxPoint& point);
    void RunCommand(int id, bool shift);
    bool CommandEnabled(int id) const;
    void CreateWatcherIfPossible();
    void ProcessPendingReReads();

    std::string m_rootFolder;
    std::string m_fileMask = "*.*";
    bool m_showFiles = true;
    int m_extensionMode = 2;
    bool m_showRootItem = false;
    bool m_allowDrag = true, m_allowRename = false, m_allowOpen = true, m_allowProperties = true,
         m_allowDelete = false;
    std::string m_workFolder;
    int m_maxHistory = 20;
    std::atomic<int> m_watching{0};

    wxTreeItemId m_hiddenRoot;
    std::deque<std::string> m_back, m_forward;
    std::string m_currentPath;
    bool m_navigating = false;

    // The drag: the dragged item's path, the hover target and its timer ticks.
    std::string m_dragPath;
    bool m_dragging = false, m_dragCancelled = false;
    wxTreeItemId m_dropTarget;
    int m_hoverCount = 0;
    wxTimer m_dragTimer;

    std::unique_ptr<wxFileSystemWatcher> m_watcher;
    std::set<std::string> m_watchedFolders;
    std::set<std::string> m_pendingReReads;
    bool m_reReadPosted = false;
};

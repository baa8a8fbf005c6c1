// One resource folder of the work directory as a folder tree over a page of 50 x 50 thumbnails
// of the usable files of the folder the user opened; a thumbnail dragged onto a 3D view is
// opened there. Which files are listed depends on the category words ("物体", "贴图" ...) in the
// opened folder's path; thumbnails are cached as "<name>_sm.jpg" beside the files.
//
// The thumbnails are made in idle time, a few at a time, and the page fills as they come, so a
// large folder never holds up the window; the progress bar and the status line show the run.
#pragma once

#include <wx/dcmemory.h>
#include <wx/generic/dragimgg.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

class CImageFile;
class CThumbnailRenderer;
class CTreeFileCtrl;
class wxCheckBox;
class wxGauge;
class wxStaticText;
class wxTreeEvent;

// The names of the listable files of `folder`, in the order the system gives them: for every
// category word found in `categoryPath` a file whose last four characters are one of that
// category's extensions (letters without case) is listed once; thumbnail caches ("_sm.jpg")
// never are. So a path with both "场景" and "物体" lists an ".obj" file twice.
std::vector<std::string> scan_resource_folder(const std::string& folder, const std::string& categoryPath);
// "<path without its last four characters>_sm.jpg".
std::string thumbnail_cache_path(const std::string& path);

// A thumbnail's caption as the lines drawn under it, each at most `width` wide by `measure`: the
// name whole on one line, else over two, the second ending as the name ends after a "…" where
// even two lines are too short.
std::vector<wxString> split_caption(const wxString& name, int width,
                                    const std::function<int(const wxString&)>& measure);

// The page of thumbnails: 50 x 50 pictures with their names under them in rows of `columns`
// items; item i lies at x = (i mod columns) x (spacing + 50), y = spacing + (i div columns) x 2 x
// (spacing + 25), so with the spacing of 15 the columns are 65 and the rows 80 pixels apart.
class CThumbnailList : public wxScrolledCanvas {
public:
    explicit CThumbnailList(wxWindow* parent);

    void DeleteAllItems();
    // Appends an item; its index.
    int Add(const wxString& name, const wxBitmap& bitmap);
    int GetItemCount() const { return static_cast<int>(m_bitmaps.size()); }
    const wxBitmap& GetBitmap(int index) const { return m_bitmaps.at(index); }
    wxString GetItemText(int index) const { return m_names.at(index); }
    void SetColumns(int columns, int spacing);
    wxPoint ItemPosition(int index) const;
    // The item under a point of the window (scrolling counted), -1 when none.
    int HitTest(const wxPoint& point) const;

    // A click on an item, and a drag that starts on one.
    std::function<void(int)> onClick;
    std::function<void(int)> onBeginDrag;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void UpdateVirtualSize();

    std::vector<wxBitmap> m_bitmaps;
    std::vector<wxString> m_names;
    int m_columns = 3;
    int m_spacing = 15;
    int m_selected = -1;
    int m_pressed = -1;
    wxPoint m_pressPoint;
};

class CFileTreeForm : public wxPanel {
public:
    static constexpr int kThumbnailSize = 50;

    explicit CFileTreeForm(wxWindow* parent);
    ~CFileTreeForm() override;

    // The creator's set-up: the category folder as the tree's root, the tree's file filter
    // (empty: every file) and whether it lists files, then the tree's first fill with watching on.
    void SetUp(const std::string& categoryRoot, const std::string& filter, bool showFiles);

    // Opens a folder: it becomes the tree's selection and g_current_folder, and its files are
    // listed and their thumbnails made.
    void OpenFolder(const std::string& folder);
    // The list of the opened folder, thumbnails to come in idle time.
    void ScanFolder();
    void BuildThumbnails();
    // Makes the rest of the thumbnails now.
    void FinishThumbnails();
    bool BuildingThumbnails() const { return m_building; }

    // Drops the file of thumbnail `index` at a screen point: opened there when a 3D view is
    // under it. False when nothing was opened.
    bool DropThumbnailAt(int index, const wxPoint& screenPoint);

    CTreeFileCtrl* Tree() const { return m_tree; }
    CThumbnailList* List() const { return m_list; }
    const std::vector<std::string>& Names() const { return m_names; }
    const std::string& OpenedFolder() const { return m_openedFolder; }
    const std::string& CategoryRoot() const { return m_categoryRoot; }
    int Columns() const { return m_columns; }
    // The "全部目录" box: the tree shows the whole computer instead of the category folder.
    void SetAllFolders(bool all);
    wxCheckBox* AllFoldersBox() const { return m_allFolders; }

private:
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnTreeActivated(wxTreeEvent& event);
    void OnListBeginDrag(int index);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void EndThumbnailDrag();
    void Layout2();
    // The thumbnail of the next name, then its list item; false when all are made.
    bool BuildNextThumbnail();
    void EndBuilding();

    std::vector<std::string> m_names;
    int m_clickedIndex = 0;
    int m_columns = 3;
    int m_spacing = 15;
    std::string m_openedFolder;
    bool m_dragging = false;
    std::unique_ptr<wxGenericDragImage> m_dragImage;

    wxCheckBox* m_allFolders = nullptr;
    CTreeFileCtrl* m_tree = nullptr;
    wxStaticText* m_relativeFolder = nullptr;
    CThumbnailList* m_list = nullptr;
    wxGauge* m_progress = nullptr;
    wxStaticText* m_status = nullptr;
    std::string m_categoryRoot;
    bool m_listedOnce = false;

    // The thumbnail run: the next name, the next image index, and the picture and renderer it
    // reuses.
    bool m_building = false;
    size_t m_nextName = 0;
    int m_nextImage = 0;
    std::unique_ptr<CImageFile> m_image;
    std::unique_ptr<CThumbnailRenderer> m_renderer;
};

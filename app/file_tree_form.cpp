/*
 * Shows a folder tree above a page of thumbnails and lets a thumbnail be dragged onto a view.
 * Choosing a folder scans it into m_names and starts a run, which idle events carry on in short
 * slices: each step makes or loads one picture, adds it to the CThumbnailList and ends the run
 * after the last name. The list reports presses and drags by index, and the form then captures the
 * mouse and passes the file on when the button is released. List positions and positions in
 * m_names must therefore match.
 */
#include "app/file_tree_form.h"

#include "app/tree_file_ctrl.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "imaging/image_file.h"
#include "render/thumbnail_renderer.h"
#include "views/gl_canvas_setup.h"

#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A category applies when its word occurs anywhere in the folder's path. Extensions are compared
// with the last four bytes of a name in lower case, so each must be four bytes long, lower case
// and include the dot.
struct Category {
    const char* word;
    std::vector<const char*> extensions;
};

const Category kCategories[] = {
    {"动作", {".ofm"}},
    {"热点", {".bmp", ".png", ".jpg", ".gif", ".tga"}},
    {"贴图", {".bmp", ".png", ".jpg", ".gif", ".tga"}},
    // The works' pictures: saved photos and views, the player's pictures.
    {"图片", {".bmp", ".png", ".jpg", ".gif", ".tga"}},
    {"场景", {".dsc", ".m2s", ".obj", ".scn"}},
    {"角色", {".bdy", ".kfm"}},
    {"物体", {".ojt", ".3ds", ".m2s", ".obj", ".dxf"}},
    {"音效", {".mp3", ".wav"}},
};

// Counts bytes, not characters, and returns a shorter text whole. For "photo.PNG" and 4 it gives
// ".PNG".
std::string last_bytes(const std::string& text, size_t count) {
    return text.size() <= count ? text : text.substr(text.size() - count);
}

bool is_cache_name(const std::string& name) { return lower_ascii(last_bytes(name, 7)) == "_sm.jpg"; }

bool one_of(const std::string& ext, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (ext == e) return true;
    return false;
}

bool exists(const std::string& path) {
    // With an error code the query does not throw; a folder, a missing file or a failed query all
    // give false.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Last-write time in whole seconds (0 when unknown).
long long write_seconds(const std::string& path) {
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    if (ec) return 0;
    // The file clock's epoch is up to the implementation, so a result has meaning only when
    // compared with another one from here.
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The picture in RGB, top row first, as resizing and the JPEG writer take it.
void make_rgb(CImageFile& image) {
    // A picture already in format 6407 needs no work, and one without a display copy or with no
    // area has nothing to convert.
    if (image.format == 6407 || !image.displayCopy || image.width <= 0 || image.height <= 0) return;
    // Rows of the display copy are padded to a multiple of four bytes: 51 pixels take 153 bytes
    // and occupy 156, 50 take 150 and occupy 152. The new rows are packed, so the copy below steps
    // by different amounts in source and target.
    const int stride = (image.width * 3 + 3) & ~3;
    auto* rows = new uint8_t[static_cast<size_t>(image.width) * image.height * 3];
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.displayCopy + static_cast<size_t>(y) * stride, image.width * 3,
                    rows + static_cast<size_t>(y) * image.width * 3);
    // Freed only after the copy is complete. The new block comes from new[] because the image owns
    // it from here on and pixels is released with delete[]. The display copy is rebuilt last, once
    // pixels and format agree.
    delete[] image.pixels;
    image.pixels = rows;  // blue, green, red, bottom row first, as buildDisplayBitmap takes it
    image.format = 6407;
    image.buildDisplayBitmap();
}

wxBitmap blank_thumbnail() {
    const int s = CFileTreeForm::kThumbnailSize;
    wxImage image(s, s);
    image.SetRGB(wxRect(0, 0, s, s), 255, 255, 255);
    image.SetRGB(wxRect(0, 0, s, 1), 190, 190, 190);
    image.SetRGB(wxRect(0, s - 1, s, 1), 190, 190, 190);
    image.SetRGB(wxRect(0, 0, 1, s), 190, 190, 190);
    image.SetRGB(wxRect(s - 1, 0, 1, s), 190, 190, 190);
    return wxBitmap(image);
}

// The picture scaled to 50 x 50, pixel by pixel as a colour-on-colour stretch does.
wxBitmap thumbnail_bitmap(const CImageFile& image) {
    if (!image.displayCopy || image.width <= 0 || image.height <= 0) return blank_thumbnail();
    const int w = image.width, h = image.height;
    const int stride = (w * 3 + 3) & ~3;
    // The false leaves the memory uncleared, which is fine because the loops write each pixel.
    // wxImage rows have no padding, so rgb simply moves on three bytes at a time.
    wxImage out(w, h, false);
    unsigned char* rgb = out.GetData();
    for (int y = 0; y < h; ++y) {
        // Rows are taken from the bottom up: with a height of 3, output row 0 reads source row 2.
        // The assignments below also swap the first and third byte, since the source stores blue
        // first and wxImage wants red first.
        const uint8_t* src = image.displayCopy + static_cast<size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x, rgb += 3) {
            rgb[0] = src[x * 3 + 2];
            rgb[1] = src[x * 3 + 1];
            rgb[2] = src[x * 3];
        }
    }
    const int s = CFileTreeForm::kThumbnailSize;
    if (w != s || h != s) out.Rescale(s, s, wxIMAGE_QUALITY_NEAREST);
    return wxBitmap(out);
}

// Loads the cache or the fixed picture into `image`; false when it does not load.
bool load_picture(CImageFile& image, const std::string& path) { return exists(path) && image.loadFile(path); }

// The thumbnail of one listed file, made and cached as the file's kind asks.
wxBitmap make_thumbnail(const std::string& path, CImageFile& image, std::unique_ptr<CThumbnailRenderer>& renderer) {
    // The extension picks one of four routes: pictures are scaled down, objects are rendered,
    // several other kinds fall back on a fixed icon, and the rest show a cache or nothing.
    const std::string ext = lower_ascii(last_bytes(path, 4));
    const std::string cache = thumbnail_cache_path(path);
    bool loaded = false;
    if (one_of(ext, {".bmp", ".jpg", ".gif", ".tga", ".png"})) {
        // The cache serves while the picture is not newer than it.
        if (exists(cache) && write_seconds(path) <= write_seconds(cache)) loaded = load_picture(image, cache);
        // Taken when the cache is missing, older than the picture or unreadable. A picture written
        // at second 101 outdates a cache of second 100; equal seconds let the cache serve.
        // Conversion comes before resizing, which expects RGB.
        if (!loaded && load_picture(image, path)) {
            make_rgb(image);
            image.resize(CFileTreeForm::kThumbnailSize, CFileTreeForm::kThumbnailSize);
            image.saveJpeg(cache);  // a cache that cannot be written is tried again next time
            loaded = true;
        }
    } else if (one_of(ext, {".ojt", ".3ds", ".dxf"})) {
        // An object's cache serves whatever its age.
        loaded = load_picture(image, cache);
        if (!loaded) {
            // Created when the first object without a cache turns up and reused for the rest of
            // the run through the caller's pointer; EndBuilding() releases it.
            if (!renderer) renderer = std::make_unique<CThumbnailRenderer>();
            renderer->loadObjectFile(path);
            const std::string scratch = thumbnail_picture_path();
            std::error_code ec;
            fs::create_directories(fs::path(scratch).parent_path(), ec);
            DibBlock picture;
            {
                // The inner braces end this guard's life right after rendering, before the scratch
                // file is read back.
                KeepViewContext keep;
                picture = renderer->renderToBmp(scratch, CFileTreeForm::kThumbnailSize, CFileTreeForm::kThumbnailSize);
            }
            // Both must hold: the renderer returned a picture and the scratch file it wrote can be
            // loaded. Only then is a cache written, so a failed rendering is tried again on the
            // next visit.
            if (!picture.empty() && load_picture(image, scratch)) {
                image.saveJpeg(cache);
                loaded = true;
            }
        }
    } else if (one_of(ext, {".bdy", ".scn", ".kfm", ".ofm", ".mp3", ".wav"})) {
        // The fixed icon is looked at only if the cache fails. substr(1) drops the dot, so a
        // ".kfm" file uses kfm.jpg from the icon folder.
        loaded = load_picture(image, cache) ||
                 load_picture(image, join_path(g_app_path, "图标/" + ext.substr(1) + ".jpg"));
    } else {
        // Kinds such as ".dsc" and ".m2s" get no picture made here; they show a cache that already
        // lies beside them, or else the blank thumbnail.
        loaded = load_picture(image, cache);
    }
    return loaded ? thumbnail_bitmap(image) : blank_thumbnail();
}

}  // namespace

std::vector<std::string> scan_resource_folder(const std::string& folder, const std::string& categoryPath) {
    std::vector<std::string> names;
    std::error_code ec;
    // Error codes replace exceptions throughout: a folder that cannot be opened gives an empty
    // list, and an error on the way ends the scan with the names found so far. Names come in the
    // file system's order and are not sorted.
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code kind;
        // Folders, hidden files and anything that is not a plain file are passed over.
        if (!it->is_regular_file(kind)) continue;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name.back() == '~' || is_cache_name(name)) continue;
        const std::string ext = lower_ascii(last_bytes(name, 4));
        for (const Category& category : kCategories) {
            if (categoryPath.find(category.word) == std::string::npos) continue;
            for (const char* e : category.extensions)
                if (ext == e) names.push_back(name);
        }
    }
    return names;
}

std::string thumbnail_cache_path(const std::string& path) {
    // Replaces the last four bytes, so "chair.3ds" becomes "chair_sm.jpg". A path shorter than
    // four bytes yields just the suffix.
    return path.substr(0, path.size() >= 4 ? path.size() - 4 : 0) + "_sm.jpg";
}

CFileTreeForm::CFileTreeForm(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    m_allFolders = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("全部目录"));
    m_tree = new CTreeFileCtrl(this);
    m_relativeFolder = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                        wxST_NO_AUTORESIZE | wxBORDER_SUNKEN);
    m_list = new CThumbnailList(this);
    m_progress = new wxGauge(this, wxID_ANY, 100);
    m_status = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);

    m_status->Hide();
    m_progress->Hide();
    m_progress->SetValue(1);
    m_relativeFolder->Hide();

    m_allFolders->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { SetAllFolders(e.IsChecked()); });
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CFileTreeForm::OnTreeActivated, this);
    // A click on a folder opens it as a double click does: the page should not stay empty
    // while a folder is chosen. Selections made while the tab is hidden (the tree's own fill)
    // wait for the tab's first showing.
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
        event.Skip();
        const std::string path = m_tree->GetItemPath(event.GetItem());
        if (!IsShownOnScreen() || path.empty() || !CTreeFileCtrl::IsFolder(path)) return;
        // Deferred until the tree has finished with its event. The path is captured by value, and
        // the comparison waits until the call runs, because a double click may have opened the
        // folder by then.
        CallAfter([this, path] {
            if (path != m_openedFolder) OpenFolder(path);
        });
    });
    // Files that come or go in the opened folder (a photo saved, a file deleted) come or go on
    // the page; the thumbnail caches the page writes itself are never listed, so they change nothing.
    m_tree->onFolderChanged = [this](const std::string& folder) {
        // Makes "a/b/" and "a/b" compare equal while leaving a lone "/" intact.
        const auto trimmed = [](std::string path) {
            while (path.size() > 1 && path.back() == '/') path.pop_back();
            return path;
        };
        // No rebuild during a drag: the dragged index must go on meaning the same entry of
        // m_names.
        if (m_dragging || m_openedFolder.empty() || trimmed(folder) != trimmed(m_openedFolder)) return;
        std::vector<std::string> names = scan_resource_folder(m_openedFolder, m_openedFolder);
        if (names == m_names) return;
        m_names = std::move(names);
        BuildThumbnails();
    };
    m_list->onClick = [this](int index) { m_clickedIndex = index; };
    m_list->onBeginDrag = [this](int index) { OnListBeginDrag(index); };
    Bind(wxEVT_MOTION, &CFileTreeForm::OnMouseMove, this);
    Bind(wxEVT_LEFT_UP, &CFileTreeForm::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CFileTreeForm::OnCaptureLost, this);
    Bind(wxEVT_SIZE, &CFileTreeForm::OnSize, this);
    Bind(wxEVT_IDLE, &CFileTreeForm::OnIdle, this);
}

CFileTreeForm::~CFileTreeForm() {
    // A window must not be destroyed while it holds the mouse, so a drag still under way is ended
    // here.
    if (m_dragImage) m_dragImage->EndDrag();
    if (HasCapture()) ReleaseMouse();
}

// Sets the tree's root, mask and switches before Initialise(). The page itself is not filled here;
// storing a non-empty category root lets OnIdle() do that at the first showing.
void CFileTreeForm::SetUp(const std::string& categoryRoot, const std::string& filter, bool showFiles) {
    m_categoryRoot = categoryRoot;
    // The category folder itself is the tree's top item, so that its own files can be opened;
    // renaming and deleting are on in the browser's trees.
    m_tree->SetShowRootItem(true);
    m_tree->SetAllowRename(true);
    m_tree->SetAllowDelete(true);
    m_tree->SetRootFolder(categoryRoot);
    m_tree->SetFileMask(filter);
    m_tree->SetShowFiles(showFiles);
    m_tree->Initialise();
    m_tree->SetWatching(1);
}

void CFileTreeForm::SetAllFolders(bool all) {
    // SetValue() sends no checkbox event, so this does not call itself again. The page keeps its
    // opened folder when the tree's root changes.
    m_allFolders->SetValue(all);
    m_tree->SetRootFolder(all ? std::string() : m_categoryRoot);
}

void CFileTreeForm::OpenFolder(const std::string& folder) {
    // Set first, so that the first-showing branch in OnIdle() cannot replace this folder with the
    // category root. If selecting the path below raises a selection event, its deferred handler
    // finds the folder already opened and does nothing.
    m_listedOnce = true;
    m_tree->SetSelectedPath(folder, false);
    g_current_folder = folder;
    m_openedFolder = folder;
    ScanFolder();
    BuildThumbnails();
}

void CFileTreeForm::ScanFolder() { m_names = scan_resource_folder(m_openedFolder, m_openedFolder); }

void CFileTreeForm::BuildThumbnails() {
    // The label drops the program's own path: with g_app_path "/app", the folder "/app/x" is shown
    // as "/x". A folder elsewhere is shown in full.
    std::string relative = m_openedFolder;
    if (!g_app_path.empty() && relative.compare(0, g_app_path.size(), g_app_path) == 0)
        relative = relative.substr(g_app_path.size());
    m_relativeFolder->SetLabel(wxString::FromUTF8(relative));
    m_relativeFolder->Show();

    m_list->DeleteAllItems();
    m_status->Show();
    m_progress->Show();
    m_progress->SetValue(10);
    m_list->SetCursor(wxCursor(wxCURSOR_ARROWWAIT));
    // Starting again in the middle of a run is allowed: the list is empty, both counters return to
    // zero and the image is new, so nothing of the old folder is carried on.
    m_building = true;
    m_nextName = 0;
    m_nextImage = 0;
    m_image = std::make_unique<CImageFile>();
    Layout2();
    // An empty folder gets no idle slices, so the progress controls are hidden again at once.
    if (m_names.empty()) EndBuilding();
}

// Handles one file and tells whether more remain, so the step for the last name already returns
// false.
bool CFileTreeForm::BuildNextThumbnail() {
    while (m_nextName < m_names.size() && is_cache_name(m_names[m_nextName])) ++m_nextName;
    if (m_nextName >= m_names.size()) return false;
    const std::string name = m_names[m_nextName++];
    const int index = m_nextImage++;
    // The share counts thumbnails finished before this one: the third of eight has index 2 and
    // shows 25.
    m_progress->SetValue(static_cast<int>(static_cast<double>(index) / m_names.size() * 100));
    m_status->SetLabel(wxString::FromUTF8("生成/载入 " + name + " 的缩微图..."));
    const wxBitmap bitmap = make_thumbnail(join_path(m_openedFolder, name), *m_image, m_renderer);
    // A failed picture is added too, as the blank thumbnail. The scan has already left out cache
    // names, so the list index stays equal to the index in m_names.
    m_list->Add(wxString::FromUTF8(name), bitmap);
    return m_nextName < m_names.size();
}

void CFileTreeForm::EndBuilding() {
    m_building = false;
    m_status->Hide();
    m_progress->Hide();
    m_image.reset();
    {
        // Its context goes with it.
        KeepViewContext keep;
        m_renderer.reset();
    }
    m_list->SetCursor(wxNullCursor);
    m_list->Refresh();
}

// Completes the run in one go, for a caller that cannot wait for idle time. It blocks until the
// last picture is done.
void CFileTreeForm::FinishThumbnails() {
    if (!m_building) return;
    while (BuildNextThumbnail()) {
    }
    EndBuilding();
}

void CFileTreeForm::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // A tab lists its category folder when it is first shown.
    if (!m_listedOnce && !m_categoryRoot.empty() && IsShownOnScreen()) {
        m_listedOnce = true;
        m_openedFolder = m_categoryRoot;
        ScanFolder();
        BuildThumbnails();
    }
    if (!m_building) return;
    // A slice of the run, then the window's own events again.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    // Time is checked between thumbnails, so one slow picture can overrun the 30 milliseconds.
    // RequestMore() keeps idle events coming; without it the run would pause until the next user
    // input.
    bool more = true;
    while (more && std::chrono::steady_clock::now() < until) more = BuildNextThumbnail();
    if (more) event.RequestMore();
    else EndBuilding();
}

void CFileTreeForm::OnTreeActivated(wxTreeEvent& event) {
    event.Skip();
    const std::string path = m_tree->GetItemPath(event.GetItem());
    // Opens the folder even if it is already open, so activating it again rescans it. Files in the
    // tree are ignored.
    if (CTreeFileCtrl::IsFolder(path)) OpenFolder(path);
}

void CFileTreeForm::OnListBeginDrag(int index) {
    // The index must exist in both lists, because thumbnails appear one by one while m_names is
    // complete from the start.
    if (index < 0 || index >= static_cast<int>(m_names.size()) || index >= m_list->GetItemCount()) return;
    m_clickedIndex = index;
    m_dragging = true;
    m_dragImage = std::make_unique<wxGenericDragImage>(m_list->GetBitmap(index));
    const wxPoint hotspot(kThumbnailSize / 2, kThumbnailSize / 2);
    // The last argument asks for a full-screen drag, so the picture can leave this panel on its
    // way to a view. If that fails, the drag goes on without a picture.
    if (m_dragImage->BeginDrag(hotspot, this, true)) {
        m_dragImage->Show();
        m_dragImage->Move(ScreenToClient(wxGetMousePosition()));
    } else {
        m_dragImage.reset();
    }
    // With the mouse captured, movement and the release reach this form wherever the pointer is.
    // The drag image may have taken the capture already, hence the test.
    if (!HasCapture()) CaptureMouse();
}

void CFileTreeForm::OnMouseMove(wxMouseEvent& event) {
    event.Skip();
    if (m_dragging && m_dragImage) m_dragImage->Move(event.GetPosition());
}

void CFileTreeForm::EndThumbnailDrag() {
    if (m_dragImage) {
        m_dragImage->Hide();
        m_dragImage->EndDrag();
        m_dragImage.reset();
    }
    if (HasCapture()) ReleaseMouse();
    m_dragging = false;
    m_list->Refresh();
}

void CFileTreeForm::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    if (!m_dragging) return;
    // Ends the drag before anything is opened. The index and the screen point are then copied,
    // since the deferred call runs after this event is gone.
    EndThumbnailDrag();
    const wxPoint screen = ClientToScreen(event.GetPosition());
    const int index = m_clickedIndex;
    // Opening may ask questions: after the mouse is free again.
    CallAfter([this, index, screen] { DropThumbnailAt(index, screen); });
}

void CFileTreeForm::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Losing the mouse cancels the drag: everything is tidied up, but no file is dropped.
    if (m_dragging) EndThumbnailDrag();
}

bool CFileTreeForm::DropThumbnailAt(int index, const wxPoint& screenPoint) {
    // Checked again because the page may have been rebuilt between the release and this deferred
    // call.
    if (index < 0 || index >= static_cast<int>(m_names.size())) return false;
    return drop_file_on_view(join_path(m_openedFolder, m_names[index]), screenPoint);
}

void CFileTreeForm::OnSize(wxSizeEvent& event) {
    event.Skip();
    Layout2();
}

void CFileTreeForm::Layout2() {
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y, middle = h / 2;
    // With 250 pixels, a spacing of 10 and thumbnails of 50 this gives 250 / 60 = 4 columns. At
    // least one is kept, as the list divides by this number.
    m_columns = std::max(w / (m_spacing + kThumbnailSize), 1);
    m_list->SetColumns(m_columns, m_spacing);
    // A tab not shown yet has no real size: the controls keep theirs until it has.
    if (w < 40 || h < 120) return;
    // Never narrower than its text (GTK refuses); a narrow pane just cuts it off.
    m_allFolders->SetSize(0, 0, std::max(w, m_allFolders->GetBestSize().x), 20);
    // For a height of 400 the tree covers 20 to 180, the folder label 182 to 200 and the list 200
    // to 400. Status and progress lie over the list's last 36 pixels, so they are raised at the
    // end.
    m_tree->SetSize(0, 20, w, std::max(middle - 40, 0));
    m_relativeFolder->SetSize(0, middle - 18, w, 18);
    m_list->SetSize(0, middle, w, std::max(h - middle, 0));
    m_status->SetSize(0, std::max(h - 36, middle), w, 18);
    m_progress->SetSize(0, std::max(h - 18, middle), w, 18);
    m_status->Raise();
    m_progress->Raise();
}

CThumbnailList::CThumbnailList(wxWindow* parent)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxSize(100, 100), wxVSCROLL | wxBORDER_SUNKEN) {
    SetBackgroundColour(*wxWHITE);
    // Tells wxWidgets that the paint handler fills the background itself, which avoids a separate
    // erase and its flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetScrollRate(0, 20);
    Bind(wxEVT_PAINT, &CThumbnailList::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CThumbnailList::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CThumbnailList::OnMotion, this);
}

void CThumbnailList::DeleteAllItems() {
    m_bitmaps.clear();
    m_names.clear();
    m_selected = m_pressed = -1;
    UpdateVirtualSize();
    Refresh();
}

int CThumbnailList::Add(const wxString& name, const wxBitmap& bitmap) {
    m_bitmaps.push_back(bitmap);
    m_names.push_back(name);
    const int index = GetItemCount() - 1;
    UpdateVirtualSize();
    // Item positions are page coordinates, while RefreshRect wants window coordinates. Redrawing
    // just the new cell keeps a long run from repainting the page for each picture.
    const wxPoint at = CalcScrolledPosition(ItemPosition(index));
    RefreshRect(wxRect(at, wxSize(m_spacing + CFileTreeForm::kThumbnailSize, 2 * (m_spacing + 25))));
    return index;
}

void CThumbnailList::SetColumns(int columns, int spacing) {
    columns = std::max(columns, 1);
    // Layout2() calls this at each resize, mostly with unchanged values, which should not cause a
    // repaint.
    if (columns == m_columns && spacing == m_spacing) return;
    m_columns = columns;
    m_spacing = spacing;
    UpdateVirtualSize();
    Refresh();
}

wxPoint CThumbnailList::ItemPosition(int index) const {
    // With 4 columns, spacing 10 and thumbnails of 50, a cell is 60 x 70. Index 5 is column 1 of
    // row 1 and lies at 60, 80.
    return {(index % m_columns) * (m_spacing + CFileTreeForm::kThumbnailSize),
            m_spacing + (index / m_columns) * 2 * (m_spacing + 25)};
}

int CThumbnailList::HitTest(const wxPoint& point) const {
    const wxPoint p = CalcUnscrolledPosition(point);
    const wxSize cell(m_spacing + CFileTreeForm::kThumbnailSize, 2 * (m_spacing + 25));
    // Negative values are rejected before dividing, because integer division rounds toward zero
    // and -5 / 60 would count as column 0. Caption and gaps belong to the cell, so a click there
    // hits the item.
    if (p.x < 0 || p.y < m_spacing) return -1;
    const int column = p.x / cell.x, row = (p.y - m_spacing) / cell.y;
    if (column >= m_columns) return -1;
    const int index = row * m_columns + column;
    return index < GetItemCount() ? index : -1;
}

void CThumbnailList::UpdateVirtualSize() {
    // Rounds up: 9 items in 4 columns need (9 + 3) / 4 = 3 rows.
    const int rows = (GetItemCount() + m_columns - 1) / m_columns;
    SetVirtualSize(m_columns * (m_spacing + CFileTreeForm::kThumbnailSize), m_spacing + rows * 2 * (m_spacing + 25));
}

void CThumbnailList::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Shifts the origin by the scroll position, so everything below draws in page coordinates.
    DoPrepareDC(dc);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const int s = CFileTreeForm::kThumbnailSize;
    const int cellWidth = m_spacing + s;
    // Two caption lines fit under the picture, above the next row.
    wxFont font = GetFont();
    dc.SetFont(font);
    // With spacing 10 and thumbnails of 50, 70 - 50 - 2 leaves 18 pixels for two lines. The font
    // shrinks point by point until they fit, but not below 6 points.
    const int room = 2 * (m_spacing + 25) - s - 2;
    while (2 * dc.GetCharHeight() > room && font.GetPointSize() > 6) {
        font.SetPointSize(font.GetPointSize() - 1);
        dc.SetFont(font);
    }
    const int lineHeight = dc.GetCharHeight();
    const auto measure = [&dc](const wxString& text) { return dc.GetTextExtent(text).x; };
    const wxRect visible(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize());
    for (int i = 0; i < GetItemCount(); ++i) {
        const wxPoint at = ItemPosition(i);
        const wxRect cell(at, wxSize(cellWidth, 2 * (m_spacing + 25)));
        if (!cell.Intersects(visible)) continue;
        const int left = at.x + m_spacing / 2;
        if (i == m_selected) {
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), 2));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(left - 2, at.y - 2, s + 4, s + 4);
        }
        if (m_bitmaps[i].IsOk()) dc.DrawBitmap(m_bitmaps[i], left, at.y);
        // The name under the picture, on two lines when one is too short for it.
        dc.SetTextForeground(*wxBLACK);
        int y = at.y + s + 2;
        for (const wxString& line : split_caption(m_names[i], cellWidth - 2, measure)) {
            dc.DrawText(line, at.x + (cellWidth - measure(line)) / 2, y);
            y += lineHeight;
        }
    }
}

std::vector<wxString> split_caption(const wxString& name, int width,
                                    const std::function<int(const wxString&)>& measure) {
    // Counting one unit per character and a width of 8, "longpicture01.jpg" becomes "longpict" and
    // "…e01.jpg". The first line takes at least one character, however narrow the width.
    if (measure(name) <= width) return {name};
    // The first line takes what fits; the second the rest, with its end (the extension) kept
    // and "…" for what is left out.
    size_t cut = 1;
    while (cut < name.length() && measure(name.Left(cut + 1)) <= width) ++cut;
    wxString rest = name.Mid(cut);
    if (measure(rest) > width) {
        const wxString ellipsis = wxString::FromUTF8("…");
        while (rest.length() > 1 && measure(ellipsis + rest) > width) rest.Remove(0, 1);
        rest = ellipsis + rest;
    }
    return {name.Left(cut), rest};
}

void CThumbnailList::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    SetFocus();
    // Only remembers the press; a drag starts in OnMotion(). Empty space gives -1 and leaves the
    // current selection as it was.
    m_pressed = HitTest(event.GetPosition());
    m_pressPoint = event.GetPosition();
    if (m_pressed < 0) return;
    m_selected = m_pressed;
    Refresh();
    if (onClick) onClick(m_pressed);
}

void CThumbnailList::OnMotion(wxMouseEvent& event) {
    event.Skip();
    if (m_pressed < 0 || !event.LeftIsDown()) {
        m_pressed = -1;
        return;
    }
    const wxPoint moved = event.GetPosition() - m_pressPoint;
    // Small jitters do not count as a drag: 3 pixels sideways are ignored, 2 across and 2 down
    // start one.
    if (std::abs(moved.x) + std::abs(moved.y) < 4) return;
    const int index = m_pressed;
    // Cleared before the callback, so one press starts at most one drag.
    m_pressed = -1;
    if (onBeginDrag) onBeginDrag(index);
}

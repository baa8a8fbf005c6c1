// The resource browsers of the main frame's left pane: each tab's form on its folder, the
// thumbnails and their caches, the page's columns, and a thumbnail dropped on the perspective view.
#include "app/file_tree_form.h"
#include "scene/material_edits.h"
#include "scene/selection_transforms.h"
#include "app/tree_file_ctrl.h"

#include "file_command_fixture.h"
#include "fileio/body_files.h"
#include "fileio/object_files.h"
#include "scene/character.h"
#include "imaging/image_file.h"
#include "render/object_drawing.h"
#include "scene/selection.h"

#include <gmock/gmock.h>
#include <algorithm>
#include <wx/checkbox.h>
#include <cmath>
#include <wx/bookctrl.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/utils.h>
#include <wx/panel.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A w x h 24-bit BMP of one colour.
void write_solid_bmp(const fs::path& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const int stride = (w * 3 + 3) & ~3;
    ByteWriter out;
    out.b = {'B', 'M'};
    out.i32(54 + stride * h);
    out.i32(0);
    out.i32(54);
    out.i32(40);
    out.i32(w);
    out.i32(h);
    out.b.insert(out.b.end(), {1, 0, 24, 0});
    out.i32(0);
    out.i32(stride * h);
    out.i32(2835);
    out.i32(2835);
    out.i32(0);
    out.i32(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) out.b.insert(out.b.end(), {b, g, r});
        out.b.resize(out.b.size() + (stride - w * 3), 0);
    }
    write_file(path, out.b);
}

// A JPEG of one colour, through the program's own writer.
void write_solid_jpeg(const fs::path& path, uint8_t r, uint8_t g, uint8_t b) {
    const fs::path bmp = path.string() + ".bmp";
    write_solid_bmp(bmp, 16, 16, r, g, b);
    CImageFile image;
    ASSERT_TRUE(image.loadFile(bmp.string()));
    ASSERT_TRUE(image.saveJpeg(path.string()));
    fs::remove(bmp);
}

struct Rgb {
    int r, g, b;
};

// The centre pixel of the thumbnail of a listed name.
Rgb centre_of(CFileTreeForm& form, const std::string& name) {
    const auto& names = form.Names();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return {-1, -1, -1};
    const wxImage image = form.List()->GetBitmap(int(found - names.begin())).ConvertToImage();
    if (image.GetWidth() != 50 || image.GetHeight() != 50) return {-2, -2, -2};
    return {image.GetRed(25, 25), image.GetGreen(25, 25), image.GetBlue(25, 25)};
}

MATCHER_P3(NearColour, r, g, b, "") { return std::abs(arg.r - r) < 40 && std::abs(arg.g - g) < 40 && std::abs(arg.b - b) < 40; }

void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

CFileTreeForm* form_of(int layoutId) { return dynamic_cast<CFileTreeForm*>(g_main_frame->GetLayoutWindow(layoutId)); }

class ResourceBrowserTest : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        // Below the work directory, where the category words of the path choose what is listed.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = fs::path(test_work_dir()) / "browser-tests" / info->name();
        fs::remove_all(base);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base, ec);
        FileCommandTest::TearDown();
    }

    // One object file with one green box.
    void write_sofa(const fs::path& path) {
        ASSERT_TRUE(add_box_object("sofa", {0, 100, 0, 0, 0}, {100, 100, 100, 0, 0}, {0.2, 0.85, 0.25, 0, 0}));
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(save_objects_file(path.string()));
        empty_scene();
        ui.reset();
    }

    fs::path base;
};

TEST_F(ResourceBrowserTest, EveryTabHoldsABrowserOfItsFolder) {
    for (const ResourceFormSetup& setup : resource_form_setups()) {
        CFileTreeForm* form = form_of(setup.layoutId);
        ASSERT_NE(form, nullptr) << setup.folder;
        const std::string root = join_path(g_app_path, setup.folder);
        EXPECT_EQ(form->CategoryRoot(), root);
        EXPECT_EQ(form->Tree()->GetRootFolder(), root);
        EXPECT_EQ(form->Tree()->GetFileMask(), setup.filter ? setup.filter : "*.*") << setup.folder;
        EXPECT_EQ(form->Tree()->GetShowFiles(), setup.listsFiles) << setup.folder;
        EXPECT_TRUE(form->Tree()->IsWatching());
    }
}

TEST_F(ResourceBrowserTest, ThumbnailsFollowTheCacheRulesOfEachKind) {
    // Every category word in the path: pictures, bodies and objects are all listed.
    const fs::path folder = base / "贴图" / "角色" / "物体";
    write_solid_bmp(folder / "wall.bmp", 8, 8, 230, 20, 20);
    write_file(folder / "man.bdy", {0, 1, 2, 3});
    write_solid_jpeg(folder / "man_sm.jpg", 20, 200, 20);
    write_file(folder / "woman.bdy", {0, 1, 2, 3});
    write_solid_jpeg(fs::path(g_app_path) / "图标" / "bdy.jpg", 230, 220, 20);
    write_sofa(folder / "sofa.ojt");
    write_solid_jpeg(folder / "sofa_sm.jpg", 20, 20, 220);

    CFileTreeForm* form = form_of(kLayoutTexturesForm);
    form->OpenFolder(folder.string());
    EXPECT_EQ(g_current_folder, folder.string());
    form->FinishThumbnails();
    ASSERT_EQ(form->List()->GetItemCount(), 4);
    EXPECT_THAT(centre_of(*form, "wall.bmp"), NearColour(230, 20, 20));
    EXPECT_TRUE(fs::exists(folder / "wall_sm.jpg"));
    // A cache beside a body is shown instead of the fixed icon, which the others show.
    EXPECT_THAT(centre_of(*form, "man.bdy"), NearColour(20, 200, 20));
    EXPECT_THAT(centre_of(*form, "woman.bdy"), NearColour(230, 220, 20));
    EXPECT_THAT(centre_of(*form, "sofa.ojt"), NearColour(20, 20, 220));

    // A newer picture makes its thumbnail again; a newer object keeps its cache.
    write_solid_bmp(folder / "wall.bmp", 8, 8, 20, 20, 230);
    write_sofa(folder / "sofa.ojt");
    const auto later = fs::last_write_time(folder / "wall_sm.jpg") + std::chrono::seconds(5);
    fs::last_write_time(folder / "wall.bmp", later);
    fs::last_write_time(folder / "sofa.ojt", later);
    form->OpenFolder(folder.string());
    form->FinishThumbnails();
    EXPECT_THAT(centre_of(*form, "wall.bmp"), NearColour(20, 20, 230));
    EXPECT_THAT(centre_of(*form, "sofa.ojt"), NearColour(20, 20, 220));
    fs::remove(fs::path(g_app_path) / "图标" / "bdy.jpg");
}

TEST_F(ResourceBrowserTest, AnObjectWithoutCacheIsRenderedAndCached) {
    const fs::path folder = base / "物体" / "家具";
    write_sofa(folder / "sofa.ojt");
    write_file(folder / "broken.ojt", {1, 2, 3});
    CFileTreeForm* form = form_of(kLayoutObjectsForm);
    form->OpenFolder(folder.string());
    form->FinishThumbnails();
    ASSERT_EQ(form->List()->GetItemCount(), 2);
    EXPECT_TRUE(fs::exists(folder / "sofa_sm.jpg"));
    CImageFile cache;
    ASSERT_TRUE(cache.loadFile((folder / "sofa_sm.jpg").string()));
    EXPECT_EQ(cache.width, 50);
    EXPECT_EQ(cache.height, 50);
    // The scene is not where thumbnails are made.
    EXPECT_EQ(g_scene_object_count, 0);
}

TEST_F(ResourceBrowserTest, AThumbnailDroppedOnThePerspectiveViewOpensThere) {
    const fs::path folder = base / "物体" / "沙发";
    write_sofa(folder / "sofa.ojt");
    CFileTreeForm* form = form_of(kLayoutObjectsForm);
    form->OpenFolder(folder.string());
    form->FinishThumbnails();
    ASSERT_EQ(form->Names(), std::vector<std::string>{"sofa.ojt"});
    CVelmor3DView* view = perspective_view();
    ASSERT_TRUE(view->IsShownOnScreen());

    // Outside the 3D views nothing is opened.
    const wxPoint onTree = g_main_frame->GetLayoutWindow(kLayoutLeftTabs)->GetScreenRect().GetPosition() + wxPoint(20, 40);
    EXPECT_FALSE(form->DropThumbnailAt(0, onTree));
    EXPECT_EQ(g_scene_object_count, 0);

    const wxRect rect = view->GetScreenRect();
    EXPECT_TRUE(form->DropThumbnailAt(0, rect.GetPosition() + rect.GetSize() / 2));
    EXPECT_EQ(g_scene_object_count, 1);
    ASSERT_NE(g_object_selection, nullptr);
    EXPECT_EQ(g_object_selection->object_count, 1);
}

TEST_F(ResourceBrowserTest, ALargeFolderFillsThePageInIdleTime) {
    const fs::path folder = base / "贴图" / "很多";
    for (int i = 0; i < 2000; ++i) write_solid_bmp(folder / ("p" + std::to_string(i) + ".bmp"), 2, 2, 200, 100, 50);
    CFileTreeForm* form = form_of(kLayoutTexturesForm);
    // Opening returns at once: nothing is made before the window's own events have run.
    form->OpenFolder(folder.string());
    EXPECT_TRUE(form->BuildingThumbnails());
    EXPECT_EQ(form->List()->GetItemCount(), 0);
    pump_events(1);
    EXPECT_GT(form->List()->GetItemCount(), 0);
    form->FinishThumbnails();
    EXPECT_FALSE(form->BuildingThumbnails());
    EXPECT_EQ(form->List()->GetItemCount(), 2000);
}

// What a file item dragged out of a tree onto a view does.
TEST_F(ResourceBrowserTest, ABodyDroppedOnAViewIsLoadedThere) {
    const fs::path body = base / "角色" / "man.bdy";
    ASSERT_TRUE(add_box_object("torso", {0, 100, 0, 0, 0}, {30, 60, 20, 0, 0}, {0.2, 0.85, 0.25, 0, 0}));
    fs::create_directories(body.parent_path());
    ASSERT_TRUE(save_objects_as_body(body.string()));
    empty_scene();
    ui.reset();
    const wxRect rect = perspective_view()->GetScreenRect();
    EXPECT_TRUE(drop_file_on_view(body.string(), rect.GetPosition() + rect.GetSize() / 2));
    EXPECT_EQ(g_character_count, 1);
    EXPECT_NE(g_character_selection, nullptr);
    EXPECT_EQ(g_scene_object_count, 0);
}

// What the program ships: the file-kind pictures, and something to list in the resource tabs.
TEST(ShippedBrowserData, HoldsTheKindPicturesAndSamplesForTheTabs) {
    const fs::path data = fs::path(ZELVIK_FIXTURES).parent_path().parent_path() / "data";
    for (const char* kind : {"bdy", "scn", "kfm", "ofm", "mp3", "wav"}) {
        CImageFile picture;
        ASSERT_TRUE(picture.loadFile((data / "图标" / (std::string(kind) + ".jpg")).string())) << kind;
        EXPECT_EQ(picture.width, 50) << kind;
        EXPECT_EQ(picture.height, 50) << kind;
    }
    for (const char* folder : {"物体/家具", "贴图", "热点", "角色", "音效", "场景", "图片/播放器"}) {
        const fs::path path = data / fs::u8path(folder);
        EXPECT_FALSE(scan_resource_folder(path.string(), path.string()).empty()) << folder;
    }
}

TEST_F(ResourceBrowserTest, ColumnsFollowTheWidth) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "browser", wxDefaultPosition, wxSize(400, 500));
    // A plain panel between: a frame would stretch its only child over its whole client area.
    auto* panel = new wxPanel(frame);
    auto* form = new CFileTreeForm(panel);
    frame->Show();
    for (auto [width, columns] : {std::pair{64, 1}, std::pair{130, 2}, std::pair{200, 3}}) {
        form->SetSize(width, 400);
        pump_events(2);
        EXPECT_EQ(form->Columns(), columns) << width;
    }
    // Items fill rows 65 pixels apart across and 80 down, below a margin of 15.
    form->SetSize(130, 400);
    pump_events(2);
    CThumbnailList* page = form->List();
    for (int i = 0; i < 5; ++i) page->Add(wxString::Format("%d.ojt", i), wxBitmap(50, 50));
    EXPECT_EQ(page->ItemPosition(1), wxPoint(65, 15));
    EXPECT_EQ(page->ItemPosition(4), wxPoint(0, 175));
    EXPECT_EQ(page->HitTest(wxPoint(70, 20)), 1);
    EXPECT_EQ(page->HitTest(wxPoint(10, 180)), 4);
    EXPECT_EQ(page->HitTest(wxPoint(70, 180)), -1);
    frame->Destroy();
    pump_events(2);
}

}  // namespace

TEST_F(ResourceBrowserTest, AThumbnailDroppedOnTheFloorGridLandsUnderTheCursor) {
    const fs::path folder = base / "物体" / "沙发";
    write_sofa(folder / "sofa.ojt");
    CFileTreeForm* form = form_of(kLayoutObjectsForm);
    form->OpenFolder(folder.string());
    form->FinishThumbnails();
    CVelmor3DView* view = perspective_view();
    const wxRect rect = view->GetScreenRect();
    // Below the middle the empty scene shows only the floor grid; the drop point falls between
    // its lines, where nothing is drawn.
    const wxPoint client(rect.width / 2 + 40, rect.height * 3 / 4);
    ASSERT_TRUE(form->DropThumbnailAt(0, view->ClientToScreen(client)));
    ASSERT_EQ(g_scene_object_count, 1);
    SceneObject* sofa = existing_object(g_object_selection->objects[0]);
    ASSERT_NE(sofa, nullptr);
    EXPECT_GT(std::hypot(sofa->centre.x, sofa->centre.z), 50.0);  // not at the origin
    EXPECT_NEAR(sofa->extremes[kMinY].y, 0.5, 1e-3);               // standing on the floor
    // The sofa is what the cursor now points at.
    clear_object_selection();
    view_mouse(view, wxEVT_MOTION, client);
    g_view_changed = 1;
    view->RenderNow();
    EXPECT_NEAR(g_drop_point.x, sofa->centre.x, 110.0);
    EXPECT_NEAR(g_drop_point.z, sofa->centre.z, 110.0);
    EXPECT_GT(g_drop_point.y, 1.0);
}

// The page holding `window` is brought forward in every book it lies in, as clicking the tabs does.
void show_tab_of(wxWindow* window) {
    for (wxWindow* w = window; w && w->GetParent(); w = w->GetParent())
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(w->GetParent())) {
            const int page = book->FindPage(w);
            if (page != wxNOT_FOUND) book->SetSelection(page);
        }
    pump_events(4);
}

// The works' pictures: a click on a folder of the 图片 tab shows its saved photos and the
// player's pictures.
TEST_F(ResourceBrowserTest, AClickOnAPictureFolderShowsItsThumbnails) {
    // The system watcher lives in an event loop, as in the running program.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    const fs::path folder = fs::path(g_app_path) / "图片" / "照片 1.2";
    fs::create_directories(folder);
    write_solid_bmp(folder / "按钮.bmp", 8, 8, 230, 20, 20);
    write_solid_jpeg(folder / "shot.jpg", 20, 20, 220);
    CFileTreeForm* form = form_of(kLayoutPicturesForm);
    show_tab_of(form);
    ASSERT_TRUE(form->IsShownOnScreen());
    CTreeFileCtrl* tree = form->Tree();
    tree->RefreshTree();
    tree->SetSelectedPath(folder.parent_path().string(), true);
    pump_events(4);
    const wxTreeItemId item = tree->FindPathItem(folder.string());
    ASSERT_TRUE(item.IsOk());
    tree->EnsureVisible(item);
    tree->Update();
    wxRect rect;
    ASSERT_TRUE(tree->GetBoundingRect(item, rect, true));
    const wxPoint at = rect.GetPosition() + rect.GetSize() / 2;
    view_mouse(tree, wxEVT_LEFT_DOWN, at);
    view_mouse(tree, wxEVT_LEFT_UP, at);
    pump_events(4);
    EXPECT_EQ(form->OpenedFolder(), folder.string());
    form->FinishThumbnails();
    EXPECT_EQ(form->List()->GetItemCount(), 2);
    EXPECT_THAT(centre_of(*form, "按钮.bmp"), NearColour(230, 20, 20));
    EXPECT_THAT(centre_of(*form, "shot.jpg"), NearColour(20, 20, 220));
    std::error_code ec;
    fs::remove_all(folder, ec);

    // A photo saved into the opened folder (the tab's own, where photos go) joins the page.
    const fs::path pictures = folder.parent_path();
    form->OpenFolder(pictures.string());
    form->FinishThumbnails();
    ASSERT_TRUE(tree->WatchesActive());
    const size_t before = form->Names().size();
    write_solid_bmp(pictures / "新照片.bmp", 8, 8, 20, 200, 20);
    for (int round = 0; round < 300 && form->Names().size() == before; ++round) {
        pump_events(1);
        wxMilliSleep(10);
    }
    form->FinishThumbnails();
    EXPECT_EQ(form->Names().size(), before + 1);
    EXPECT_THAT(centre_of(*form, "新照片.bmp"), NearColour(20, 200, 20));
    fs::remove(pictures / "新照片.bmp", ec);
    fs::remove(pictures / "新照片_sm.jpg", ec);
    tree->RefreshTree();
}

TEST(ThumbnailCaption, LongNamesGoOnTwoLinesAndKeepTheirEnd) {
    const auto measure = [](const wxString& text) { return int(text.length()) * 10; };
    const struct {
        const char* name;
        std::vector<const char*> lines;
    } cases[] = {
        {"a.ojt", {"a.ojt"}},
        {"棋盘格.bmp", {"棋盘格.bm", "p"}},
        {"a_very_long_name.ojt", {"a_very", "…e.ojt"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        for (const wxString& line : split_caption(wxString::FromUTF8(c.name), 60, measure))
            lines.push_back(std::string(line.utf8_str()));
        EXPECT_EQ(lines, std::vector<std::string>(c.lines.begin(), c.lines.end())) << c.name;
    }
}

// "全部目录" ticked on a resource tab: the whole computer, the mounted volumes and the desktop's
// network mounts under 网络; unticked, the tab's own folder again.
TEST_F(ResourceBrowserTest, AllFoldersShowsTheComputerAndItsNetworkMounts) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string restore = saved ? saved : "";
    const fs::path runtime = base / "run";
    fs::create_directories(runtime / "gvfs" / "smb-share:server=nas,share=模型");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    CFileTreeForm* form = form_of(kLayoutObjectsForm);
    ASSERT_NE(form, nullptr);
    CTreeFileCtrl* tree = form->Tree();
    auto tick = [&](bool on) {
        form->AllFoldersBox()->SetValue(on);
        wxCommandEvent click(wxEVT_CHECKBOX, form->AllFoldersBox()->GetId());
        click.SetEventObject(form->AllFoldersBox());
        click.SetInt(on ? 1 : 0);
        form->AllFoldersBox()->GetEventHandler()->ProcessEvent(click);
    };
    auto top = [&] {
        std::vector<std::string> texts;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(tree->GetRootItem(), cookie); c.IsOk();
             c = tree->GetNextChild(tree->GetRootItem(), cookie))
            texts.push_back(std::string(tree->GetItemText(c).utf8_str()));
        return texts;
    };
    tick(true);
    EXPECT_EQ(tree->GetRootFolder(), "");
    const std::vector<std::string> computer = top();
    ASSERT_GE(computer.size(), 2u);
    EXPECT_EQ(computer.front(), "/");
    EXPECT_EQ(computer.back(), "网络");
    const wxTreeItemId network = tree->GetLastChild(tree->GetRootItem());
    tree->Expand(network);
    wxTreeItemIdValue cookie;
    const wxTreeItemId share = tree->GetFirstChild(network, cookie);
    ASSERT_TRUE(share.IsOk());
    EXPECT_EQ(std::string(tree->GetItemText(share).utf8_str()), "smb-share:server=nas,share=模型");
    tick(false);
    EXPECT_EQ(tree->GetRootFolder(), form->CategoryRoot());
    const std::vector<std::string> own = top();
    EXPECT_EQ(std::find(own.begin(), own.end(), "网络"), own.end());
    if (saved) setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

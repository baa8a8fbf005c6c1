// The file tree over a folder made by each test: listing and order, rename, delete, move and
// copy with their questions and refusals, the back/forward history, and folder watching.
#include "app/tree_file_ctrl.h"

#include "app_fixture.h"
#include "platform/volumes.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test works in a fresh folder that serves as both the tree's work folder and, in most tests,
// its root. A test lays out files on disk, calls Root to read them, drives the control through its
// public methods, then compares three things: the item texts, the disk, and the messages recorded
// by the scripted services. Settings that shape the listing, such as the file mask, are mostly
// made before Root so that the first reading already follows them.
class FileTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_test_folder("file_tree");
        frame = new wxFrame(nullptr, wxID_ANY, "file tree", wxDefaultPosition, wxSize(300, 500));
        tree = new CTreeFileCtrl(frame);
        // The work folder bounds what may be renamed, deleted or dropped, so it covers the whole
        // test folder by default; one test narrows it. Rename and delete are switched on here, and
        // a test of the switch turns it off itself.
        tree->SetWorkFolder(dir.string());
        tree->SetAllowRename(true);
        tree->SetAllowDelete(true);
        frame->Show();
    }

    void TearDown() override {
        // wxWidgets destroys a top-level window later, from idle processing, and its child tree
        // with it. The events are pumped so that this happens before the next test builds its own
        // frame.
        frame->Destroy();
        pump_events(2);
    }

    void Root(const fs::path& root) {
        // The root is set before Initialise, which fills the tree. An empty path asks for the
        // computer view instead of a folder.
        tree->SetRootFolder(root.string());
        tree->Initialise();
    }

    // Collects the direct children only, in display order, so one comparison checks content and
    // sorting together. The texts are taken as UTF-8 to match the literals in the tests.
    std::vector<std::string> Texts(const wxTreeItemId& parent) const {
        std::vector<std::string> out;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
            out.push_back(std::string(tree->GetItemText(c).utf8_str()));
        return out;
    }

    // Gives an invalid item for a path the tree holds no item for, so callers can test IsOk. Paths
    // deeper than the first level are selected before they are looked up.
    wxTreeItemId Item(const fs::path& path) const { return tree->FindPathItem(path.string()); }

    // The item of a path, read and selected as a user reaches it.
    wxTreeItemId Select(const fs::path& path) {
        // Selecting comes first because it makes the tree read the folders on the way down; the
        // lookup then finds an item even for a deep path.
        tree->SetSelectedPath(path.string(), false);
        return Item(path);
    }

    fs::path dir;
    wxFrame* frame = nullptr;
    CTreeFileCtrl* tree = nullptr;
    ScopedScriptedUi scripted;
    // A shorthand for the services inside scripted, so it has to be declared after that member:
    // members are initialised in order of declaration.
    ScriptedUiServices& ui = scripted.ui;
};

TEST_F(FileTreeTest, ListsFoldersFirstThenFilesByNameWithoutCase) {
    fs::create_directories(dir / "b");
    fs::create_directories(dir / "A");
    write_file(dir / "c.ojt", {1});
    write_file(dir / "B.ojt", {1});
    write_file(dir / ".hidden.ojt", {1});
    write_file(dir / "skip.bdy", {1});
    tree->SetFileMask("*.ojt");
    Root(dir);
    // Of the four files two remain: skip.bdy fails the mask, and .hidden.ojt matches it but starts
    // with a dot. Folders are not put to the mask.
    EXPECT_EQ(Texts(tree->GetRootItem()), (std::vector<std::string>{"A", "b", "B.ojt", "c.ojt"}));

    // The switch takes effect on a tree that is already filled; the listing is read again without
    // another call to Root.
    tree->SetShowFiles(false);
    EXPECT_EQ(Texts(tree->GetRootItem()), (std::vector<std::string>{"A", "b"}));
}

TEST_F(FileTreeTest, FolderWithOnlyHiddenFilesHasNoExpandButton) {
    write_file(dir / "hidden" / ".a.ojt", {1});
    write_file(dir / "full" / "a.ojt", {1});
    Root(dir);
    // Neither folder has been expanded, so the button must be decided by looking into the folder
    // while its parent is listed. A dot file counts as nothing to show.
    EXPECT_FALSE(tree->ItemHasChildren(Item(dir / "hidden")));
    EXPECT_TRUE(tree->ItemHasChildren(Item(dir / "full")));
}

TEST_F(FileTreeTest, SelectsPathsBelowTheRootOnly) {
    write_file(dir / "root" / "x" / "y" / "z.ojt", {1});
    write_file(dir / "other" / "w.ojt", {1});
    Root(dir / "root");
    tree->SetSelectedPath((dir / "root" / "x" / "y" / "z.ojt").string(), false);
    EXPECT_EQ(tree->GetSelectedPath(), (dir / "root" / "x" / "y" / "z.ojt").string());
    // A path outside the root is ignored and does not clear the selection: z.ojt, selected before,
    // stays selected.
    tree->SetSelectedPath((dir / "other" / "w.ojt").string(), false);
    EXPECT_EQ(tree->GetSelectedPath(), (dir / "root" / "x" / "y" / "z.ojt").string());
    EXPECT_FALSE(Item(dir / "other").IsOk());
}

TEST_F(FileTreeTest, RenameKeepsAHiddenExtension) {
    write_file(dir / "chair.ojt", {7});
    // Mode 0 shows names without their extension, which is why the item reads "chair" for
    // chair.ojt.
    tree->SetExtensionMode(0);
    Root(dir);
    const wxTreeItemId chair = Item(dir / "chair.ojt");
    ASSERT_TRUE(chair.IsOk());
    EXPECT_EQ(tree->GetItemText(chair), "chair");

    // The new name comes without an extension, as the user sees it, and the hidden one is added
    // back: "table" becomes table.ojt on disk. The item id stays valid and takes the new text and
    // path.
    ASSERT_TRUE(tree->Rename(chair, "table"));
    EXPECT_TRUE(fs::exists(dir / "table.ojt"));
    EXPECT_FALSE(fs::exists(dir / "chair.ojt"));
    EXPECT_EQ(tree->GetItemText(chair), "table");
    EXPECT_EQ(tree->GetItemPath(chair), (dir / "table.ojt").string());
}

TEST_F(FileTreeTest, RenameRefusesPathsAndExistingNames) {
    write_file(dir / "chair.ojt", {7});
    write_file(dir / "table.ojt", {8});
    Root(dir);
    const wxTreeItemId chair = Item(dir / "chair.ojt");
    // Two names with a folder part, the parent folder, a name already taken and an empty name. The
    // recorded calls are cleared each round, so the count of one message belongs to that name
    // alone.
    for (const char* name : {"../chair.ojt", "sub/chair.ojt", "..", "table.ojt", ""}) {
        ui.calls.clear();
        EXPECT_FALSE(tree->Rename(chair, name)) << name;
        EXPECT_EQ(ui.texts("message").size(), 1u) << name;
    }
    // Different contents, 7 and 8, show that neither file was written over by the other.
    EXPECT_EQ(read_file(dir / "chair.ojt"), Bytes{7});
    EXPECT_EQ(read_file(dir / "table.ojt"), Bytes{8});
    // This is where "../chair.ojt" would have put the file.
    EXPECT_FALSE(fs::exists(dir.parent_path() / "chair.ojt"));
}

TEST_F(FileTreeTest, DeleteAsksFirstAndRemovesWithShift) {
    write_file(dir / "a.ojt", {1});
    write_file(dir / "b.ojt", {1});
    Root(dir);
    // The scripted answer is set before the call because the question is asked inside it. With No
    // the call returns false and the file stays, and the question must name the file.
    ui.answers = {MessageAnswer::No};
    EXPECT_FALSE(tree->DeleteFileItem(Item(dir / "a.ojt"), true));
    EXPECT_TRUE(fs::exists(dir / "a.ojt"));
    ASSERT_EQ(ui.texts("message").size(), 1u);
    EXPECT_NE(ui.texts("message")[0].find("a.ojt"), std::string::npos);

    ui.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(tree->DeleteFileItem(Item(dir / "a.ojt"), true));
    EXPECT_FALSE(fs::exists(dir / "a.ojt"));
    // The deleted file's item is gone without a refresh from the test.
    EXPECT_EQ(Texts(tree->GetRootItem()), (std::vector<std::string>{"b.ojt"}));
}

TEST_F(FileTreeTest, NothingOutsideTheWorkFolderIsChanged) {
    write_file(dir / "outside" / "keep.ojt", {1});
    write_file(dir / "work" / "in.ojt", {2});
    Root(dir);
    // The root stays at dir while the work folder shrinks to dir/work. The tree can therefore show
    // and select outside/keep.ojt, yet must not change it.
    tree->SetWorkFolder((dir / "work").string());
    tree->SetSelectedPath((dir / "outside" / "keep.ojt").string(), false);
    EXPECT_FALSE(tree->DeleteFileItem(Item(dir / "outside" / "keep.ojt"), true));
    EXPECT_FALSE(tree->Rename(Item(dir / "outside" / "keep.ojt"), "gone.ojt"));
    // The work folder itself is not one of its files.
    EXPECT_FALSE(tree->DeleteFileItem(Item(dir / "work"), true));
    tree->SetSelectedPath((dir / "work" / "in.ojt").string(), false);
    // The last argument chooses between move (false) and copy (true). The source lies in the work
    // folder here, but the target does not, and that alone is enough to refuse.
    EXPECT_FALSE(tree->DropOnFolder(Item(dir / "work" / "in.ojt"), Item(dir / "outside"), false));
    EXPECT_TRUE(fs::exists(dir / "outside" / "keep.ojt"));
    EXPECT_TRUE(fs::exists(dir / "work" / "in.ojt"));
    EXPECT_FALSE(fs::exists(dir / "outside" / "in.ojt"));
    // Refused before any question (an unanswered question would be a Yes).
    for (const auto& call : ui.calls) EXPECT_NE(call.value, static_cast<int>(MessageButtons::YesNo)) << call.text;
}

TEST_F(FileTreeTest, MovesAndCopiesFilesOntoFolders) {
    write_file(dir / "from" / "sofa.ojt", {5});
    write_file(dir / "from" / "lamp.ojt", {6});
    fs::create_directories(dir / "to");
    Root(dir);
    // Selecting sofa.ojt reads the folder "from", which also gives its neighbour lamp.ojt an item
    // for the lookups below.
    Select(dir / "from" / "sofa.ojt");
    const wxTreeItemId sofa = Item(dir / "from" / "sofa.ojt");
    const wxTreeItemId to = Item(dir / "to");

    // Onto its own folder, a file, or itself: no drop.
    EXPECT_FALSE(tree->IsDropTarget(Item(dir / "from"), sofa));
    EXPECT_FALSE(tree->IsDropTarget(Item(dir / "from" / "lamp.ojt"), sofa));
    EXPECT_FALSE(tree->IsDropTarget(sofa, sofa));
    EXPECT_TRUE(tree->IsDropTarget(to, sofa));
    // Files can be dragged, folders cannot.
    EXPECT_TRUE(tree->CanDrag(sofa));
    EXPECT_FALSE(tree->CanDrag(Item(dir / "from")));

    ui.answers = {MessageAnswer::No};
    // A move asks first; after No the file is still in its old folder.
    EXPECT_FALSE(tree->DropOnFolder(sofa, to, false));
    EXPECT_TRUE(fs::exists(dir / "from" / "sofa.ojt"));

    ui.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(tree->DropOnFolder(sofa, to, false));
    EXPECT_EQ(read_file(dir / "to" / "sofa.ojt"), Bytes{5});
    EXPECT_FALSE(fs::exists(dir / "from" / "sofa.ojt"));
    // The move takes sofa.ojt out of its old folder's listing, so the id held in sofa is not used
    // again. The steps below look their items up afresh.
    EXPECT_EQ(Texts(Item(dir / "from")), (std::vector<std::string>{"lamp.ojt"}));

    // A copy asks nothing and leaves the original.
    ui.calls.clear();
    const wxTreeItemId lamp = Item(dir / "from" / "lamp.ojt");
    EXPECT_TRUE(tree->DropOnFolder(lamp, Item(dir / "to"), true));
    EXPECT_EQ(read_file(dir / "to" / "lamp.ojt"), Bytes{6});
    EXPECT_TRUE(fs::exists(dir / "from" / "lamp.ojt"));
    EXPECT_TRUE(ui.texts("message").empty());

    // A second copy would overwrite: refused, the first copy stays.
    write_file(dir / "from" / "lamp.ojt", {9});
    // The source now holds 9 and the earlier copy 6. Reading 6 afterwards proves that the target
    // was left alone.
    EXPECT_FALSE(tree->DropOnFolder(Item(dir / "from" / "lamp.ojt"), Item(dir / "to"), true));
    EXPECT_EQ(read_file(dir / "to" / "lamp.ojt"), Bytes{6});
}

TEST_F(FileTreeTest, HistoryKeepsTheLastTwentyAndGoesBackAndForward) {
    for (int i = 0; i < 25; ++i) fs::create_directories(dir / ("f" + std::to_string(100 + i)));
    Root(dir);
    for (int i = 0; i < 25; ++i) Select(dir / ("f" + std::to_string(100 + i)));
    // The list holds the paths left behind, not the current one. Selecting f100 to f124 leaves
    // f100 to f123 behind, 24 entries; the oldest four are dropped, so f104 to f123 remain.
    ASSERT_EQ(tree->BackList().size(), 20u);
    EXPECT_EQ(tree->BackList().front(), (dir / "f104").string());
    EXPECT_EQ(tree->BackList().back(), (dir / "f123").string());

    // From f124 the two steps lead to f123 and then f122, which leaves f104 to f121, 18 entries.
    // One step forward returns to f123, puts f122 on the back list again for 19, and still has
    // f124 ahead.
    tree->Back();
    tree->Back();
    EXPECT_EQ(tree->GetSelectedPath(), (dir / "f122").string());
    EXPECT_EQ(tree->BackList().size(), 18u);
    tree->Forward();
    EXPECT_EQ(tree->GetSelectedPath(), (dir / "f123").string());
    EXPECT_TRUE(tree->CanGoForward());
    EXPECT_EQ(tree->BackList().size(), 19u);

    // An entry whose folder has gone is passed over.
    fs::remove(dir / "f122");
    tree->RefreshTree();
    // The next entry back is f122, whose folder was just removed, so the step lands on f121.
    tree->Back();
    EXPECT_EQ(tree->GetSelectedPath(), (dir / "f121").string());
}

TEST_F(FileTreeTest, AVanishedPathLosesItsItemWhenSelected) {
    write_file(dir / "gone.ojt", {1});
    write_file(dir / "kept.ojt", {1});
    Root(dir);
    // The file goes after the tree was read, so its item is still there. Selecting it is what
    // makes the tree notice, and the events are pumped before the listing is compared.
    fs::remove(dir / "gone.ojt");
    Select(dir / "gone.ojt");
    pump_events(2);
    EXPECT_EQ(Texts(tree->GetRootItem()), (std::vector<std::string>{"kept.ojt"}));
}

// The popup's and the keys' commands, as the menu sends them.
TEST_F(FileTreeTest, CommandsFollowTheirSwitchesAndTheSelection) {
    write_file(dir / "a" / "b" / "c.ojt", {1});
    Root(dir);
    // Sends the id through the control's own event handling, and the handler has run by the time
    // the call returns, so checks can follow at once.
    auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(tree);
        tree->ProcessWindowEvent(event);
    };
    Select(dir / "a" / "b" / "c.ojt");
    // With the switch off the command stops before any question, hence no recorded call at all.
    tree->SetAllowDelete(false);
    command(CTreeFileCtrl::ID_DELETE);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_TRUE(fs::exists(dir / "a" / "b" / "c.ojt"));

    // Going up counts as a selection in the history: Back returns to c.ojt and Forward to the
    // folder b again.
    command(CTreeFileCtrl::ID_UP_ONE_LEVEL);
    EXPECT_EQ(tree->GetSelectedPath(), (dir / "a" / "b").string());
    command(CTreeFileCtrl::ID_BACK);
    EXPECT_EQ(tree->GetSelectedPath(), (dir / "a" / "b" / "c.ojt").string());
    command(CTreeFileCtrl::ID_FORWARD);
    EXPECT_EQ(tree->GetSelectedPath(), (dir / "a" / "b").string());

    tree->SetAllowDelete(true);
    ui.answers = {MessageAnswer::No};
    command(CTreeFileCtrl::ID_DELETE);
    ASSERT_EQ(ui.texts("message").size(), 1u);
    EXPECT_TRUE(fs::exists(dir / "a" / "b"));

    // Re-reading keeps the selection; the tree's own root cannot be deleted.
    command(CTreeFileCtrl::ID_REFRESH);
    EXPECT_EQ(tree->GetSelectedPath(), (dir / "a" / "b").string());
    // The root item must be visible before it can be selected. Deleting is allowed at this point,
    // so the refusal comes from the item being the root.
    tree->SetShowRootItem(true);
    tree->SetSelectedPath(dir.string(), false);
    ui.calls.clear();
    EXPECT_FALSE(tree->DeleteFileItem(tree->GetSelection(), true));
    EXPECT_TRUE(fs::exists(dir));
}

TEST_F(FileTreeTest, AFileMadeOutsideAppearsKeepingTheSelection) {
    // The system watcher lives in an event loop, as in the running program.
    wxGUIEventLoop loop;
    // Makes the loop the active one for this scope. It is declared after the loop, so it is undone
    // before the loop is destroyed.
    wxEventLoopActivator active(&loop);
    write_file(dir / "models" / "old.ojt", {1});
    fs::create_directories(dir / "models" / "keep");
    Root(dir);
    tree->SetWatching(1);
    pump_events(2);
    ASSERT_TRUE(tree->WatchesActive());
    Select(dir / "models" / "keep");
    ASSERT_EQ(Texts(Item(dir / "models")), (std::vector<std::string>{"keep", "old.ojt"}));

    write_file(dir / "models" / "new.ojt", {2});
    // The watcher reports in its own time, so events are pumped until a third name appears, for at
    // most 400 rounds. If it does not come, the comparison below fails instead of the test
    // hanging.
    for (int round = 0; round < 400 && Texts(Item(dir / "models")).size() < 3; ++round) pump_events(1);
    EXPECT_EQ(Texts(Item(dir / "models")), (std::vector<std::string>{"keep", "new.ojt", "old.ojt"}));
    EXPECT_EQ(tree->GetSelectedPath(), (dir / "models" / "keep").string());

    // With the switch off changes are not followed.
    tree->SetWatching(0);
    write_file(dir / "models" / "later.ojt", {3});
    pump_events(20);
    // The folder on disk now has four entries, but the tree still lists the three it had when
    // watching stopped.
    EXPECT_EQ(Texts(Item(dir / "models")).size(), 3u);
}

}  // namespace

// Mounted volumes from a mount table: those under /media, /mnt and /run/media, their escapes
// undone; the system's own file systems are not volumes.
TEST(MountedVolumes, TheTableGivesTheVolumesUnderTheMountFolders) {
    const std::string table =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /media/anna/U\\040盘 vfat rw 0 0\n"
        "/dev/sr0 /run/media/anna/DVD iso9660 ro 0 0\n"
        "server:/pub /mnt/pub nfs rw 0 0\n"
        "tmpfs /mnt tmpfs rw 0 0\n"
        "/dev/sdb1 /media/anna/U\\040盘 vfat rw 0 0\n"
        "/dev/sdc1 /home/anna/media/x ext4 rw 0 0\n"
        "broken-line\n";
    // The escape \040 is octal for 32, a space. The volume listed twice appears once, /mnt itself
    // is not a volume below /mnt, /home/.../media is not under a mount folder, and the line
    // without a mount point is skipped. The result is sorted: /mnt/pub precedes /run/media
    // although the table has them the other way round.
    EXPECT_EQ(mounted_volumes(table),
              (std::vector<std::string>{"/media/anna/U 盘", "/mnt/pub", "/run/media/anna/DVD"}));
    EXPECT_TRUE(mounted_volumes("").empty());
}

// Without a root the tree shows the computer, then the desktop's network mounts under "网络".
TEST_F(FileTreeTest, TheComputerViewShowsTheNetworkMounts) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied because setenv below may invalidate the pointer from getenv. Afterwards
    // saved only tells whether the variable was set.
    const std::string restore = saved ? saved : "";
    const fs::path runtime = dir / "run";
    // The desktop's network mounts appear as folders below gvfs in the runtime folder, so plain
    // folders can stand in for them.
    fs::create_directories(runtime / "gvfs" / "smb-share:server=nas,share=图片" / "2024");
    fs::create_directories(runtime / "gvfs" / "sftp:host=box");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Root("");
    const std::vector<std::string> top = Texts(tree->GetRootItem());
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), "/");
    EXPECT_EQ(top.back(), "网络");
    wxTreeItemIdValue cookie;
    wxTreeItemId network = tree->GetLastChild(tree->GetRootItem());
    // Sorted by name, "sftp" comes before "smb-share", so the first child is the empty share and
    // the second the one holding "2024".
    EXPECT_EQ(Texts(network), (std::vector<std::string>{"sftp:host=box", "smb-share:server=nas,share=图片"}));
    const wxTreeItemId share = tree->GetFirstChild(network, cookie);
    EXPECT_FALSE(tree->ItemHasChildren(share)) << "an empty share";
    const wxTreeItemId pictures = tree->GetNextChild(network, cookie);
    ASSERT_TRUE(tree->ItemHasChildren(pictures));
    tree->Expand(pictures);
    EXPECT_EQ(Texts(pictures), std::vector<std::string>{"2024"});
    // A network mount is not the tree's to rename or delete.
    tree->SelectItem(pictures);
    // The runtime folder lies inside the test's work folder and both switches are on, so the
    // refusal must come from the item being a mount.
    EXPECT_FALSE(tree->Rename(pictures, "x"));
    EXPECT_FALSE(tree->DeleteFileItem(pictures, true));
    EXPECT_TRUE(fs::exists(runtime / "gvfs" / "smb-share:server=nas,share=图片"));

    fs::remove_all(runtime / "gvfs");
    tree->RefreshTree();
    EXPECT_NE(Texts(tree->GetRootItem()).back(), "网络") << "no network mounts, no network node";
    // A variable that was not set before is removed again, not left as an empty string.
    if (saved) setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

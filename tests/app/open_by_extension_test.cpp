// Files opened by their extension, as a drop on a 3D view or a resource browser hands them over.
#include "file_command_fixture.h"

#include "app/file_drop_target.h"
#include "fileio/body_files.h"
#include "fileio/object_files.h"
#include "platform/sound.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"

#include <wx/arrstr.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class OpenByExtension : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        // The fixed hot-spot and plane object files under the work folder, made here until the
        // work folder ships them.
        const fs::path shapes = fs::path(test_work_dir()) / "物体" / "基本几何体";
        fs::create_directories(shapes);
        for (const char* name : {"热点.ojt", "平面.ojt"}) {
            if (fs::exists(shapes / name)) continue;
            ASSERT_TRUE(add_box_object("shape", {0, 0, 0, 0, 0}, {50, 50, 1, 0, 0}, {0.8, 0.8, 0.8, 0, 0}));
            ASSERT_TRUE(save_objects_file((shapes / name).string()));
            empty_scene();
        }
        ui.reset();
    }

    // An object file of one box named `name` at `path`.
    void write_object_file_at(const fs::path& path, const char* name) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(add_box_object(name, {0, 0, 0, 0, 0}, {20, 20, 20, 0, 0}, {0.2, 0.8, 0.2, 0, 0}));
        ASSERT_TRUE(save_objects_file(path.string()));
        empty_scene();
        ui.reset();
    }

    void open(const fs::path& path) { g_main_frame->OpenFileByExtension(path.string()); }

    std::vector<std::string> messages() const { return ui.texts("message"); }
};

}  // namespace

TEST_F(OpenByExtension, ObjectAndBodyFilesAreAddedWithTheirRealNames) {
    // A capital extension is recognised, and the file is opened by its real (case-sensitive) name.
    const fs::path box = dir / "Big Box" / "门 BOX.OJT";
    write_object_file_at(box, "门");
    open(box);
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(g_scene_object_count, 1);
    EXPECT_STREQ(g_scene_objects[0].name, "门");
    EXPECT_EQ(g_current_folder, box.parent_path().string());
    EXPECT_EQ(ui.treeRebuilds, 1);
    EXPECT_TRUE(g_drawing_enabled);

    ASSERT_TRUE(save_objects_as_body((dir / "body.bdy").string()));
    ui.reset();
    open(dir / "body.bdy");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g_character_count, 1);
    EXPECT_EQ(ui.treeRebuilds, 1);
}

TEST_F(OpenByExtension, PicturesBecomeHotSpotsOrTexturesByTheirFolder) {
    const fs::path hotSpot = dir / "热点" / "大门.bmp";
    write_bmp(hotSpot);
    open(hotSpot);
    ASSERT_EQ(g_scene_object_count, 1);
    EXPECT_STREQ(g_scene_objects[0].name, "大门");
    EXPECT_EQ(std::string(g_scene_objects[0].link_path), hotSpot.string());
    EXPECT_TRUE(messages().empty());

    // A texture with nothing selected: a plane comes and wears it.
    empty_scene();
    const fs::path texture = dir / "贴图" / "wood.bmp";
    write_bmp(texture);
    open(texture);
    ASSERT_EQ(g_scene_object_count, 1);
    EXPECT_EQ(std::string(g_scene_objects[0].texture1_file).find("wood.bmp") != std::string::npos, true)
        << g_scene_objects[0].texture1_file;

    // From any other folder nothing happens, silently.
    empty_scene();
    ui.reset();
    const fs::path other = dir / "pictures" / "x.bmp";
    write_bmp(other);
    open(other);
    EXPECT_EQ(g_scene_object_count, 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(OpenByExtension, ScenesAskToSaveAnOpenScene) {
    const fs::path scene = dir / "s.scn";
    write_two_box_scene(scene);
    open(scene);  // an empty scene: no question
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g_scene_object_count, 2);
    EXPECT_EQ(g_scene_name, scene.string());
    EXPECT_EQ(frame_title(), kTitlePrefix + scene.string());

    // Cancel leaves everything as it was.
    g_scene_name = kUntitled;
    ui.reset();
    ui.answers = {MessageAnswer::Cancel};
    open(scene);
    EXPECT_EQ(messages(), std::vector<std::string>{"准备打开场景文件， 保存现有场景吗 ? "});
    EXPECT_EQ(g_scene_object_count, 2);
    EXPECT_EQ(g_scene_name, kUntitled);
    EXPECT_TRUE(g_drawing_enabled);

    // A damaged scene is reported and changes neither the scene nor its name.
    const fs::path damaged = dir / "bad.scn";
    write_file(damaged, Bytes{'v', 'e', 'r', 1, 2});
    ui.reset();
    ui.answers = {MessageAnswer::No, MessageAnswer::Yes};
    open(damaged);
    EXPECT_EQ(g_scene_object_count, 2);
    EXPECT_EQ(g_scene_name, kUntitled);
    EXPECT_FALSE(messages().empty());
}

TEST_F(OpenByExtension, EveryOtherExtensionGivesItsOutcome) {
    write_wav(dir / "ding.wav");
    struct Case {
        std::string file;
        const char* message;  // null: none; "": the reader's own message
    } cases[] = {
        {"notes.txt", "抱歉，不支持.txt格式文件."},
        {"photo.jpeg", "抱歉，不支持jpeg格式文件."},  // four characters: "jpeg"
        {"centre.cnt", ""},  // missing files: each reader reports its own failure
        {"light.lmp", ""},
        {"mesh.dxf", ""},
        {"mesh.3ds", ""},
        {"mesh.stl", ""},
        {"mesh.obj", ""},
        {"mesh.m2s", ""},
        {"clip.avi", "不能打开影音文件."},
        {"movie.swf", nullptr},  // the Flash window says it cannot play it
        {"walk.kfm", nullptr},  // no character selected: nothing happens
        {"walk.ofm", nullptr},  // nothing selected
        {"camera.cam", "抱歉，不支持.cam格式文件."},
    };
    for (const Case& c : cases) {
        ui.reset();
        open(dir / c.file);
        if (!c.message) EXPECT_TRUE(messages().empty()) << c.file;
        else if (*c.message) EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.file;
        else EXPECT_EQ(messages().size(), 1u) << c.file;
        EXPECT_EQ(g_scene_object_count, 0) << c.file;
        EXPECT_TRUE(g_drawing_enabled);
    }

    // A sound plays once from its start.
    ui.reset();
    open(dir / "ding.wav");
    if (g_sound_device && g_sound_device->isOpen()) {
        EXPECT_TRUE(messages().empty());
        ASSERT_NE(g_background_player, nullptr);
        EXPECT_EQ(g_background_player->path(), (dir / "ding.wav").string());
        EXPECT_FALSE(g_background_player->looping());
        g_background_player->stop();
    } else {
        EXPECT_EQ(messages(), std::vector<std::string>{"不能建立Direct Sound !"});
    }
}

// A named pipe, a folder or a device dropped as a file would block or never end its read: each is
// refused at once, saying that it is no file.
TEST_F(OpenByExtension, PipesFoldersAndDevicesDroppedAreRefusedAtOnce) {
    ASSERT_EQ(::mkfifo((dir / "pipe.scn").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.ojt").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.bdy");
    fs::create_symlink("/dev/zero", dir / "zero.dsc");
    fs::create_symlink("/dev/zero", dir / "zero.lmp");
    auto* target = dynamic_cast<CFileDropTarget*>(perspective_view()->GetDropTarget());
    ASSERT_NE(target, nullptr);
    for (const char* name : {"pipe.scn", "pipe.ojt", "folder.bdy", "zero.dsc", "zero.lmp"}) {
        ui.reset();
        wxArrayString files;
        files.Add(wxString::FromUTF8((dir / name).string()));
        target->OnDropFiles(10, 10, files);
        ASSERT_EQ(messages().size(), 1u) << name;
        EXPECT_NE(messages()[0].find((dir / name).string() + " 不是一个文件"), std::string::npos) << messages()[0];
        EXPECT_EQ(g_scene_object_count, 0) << name;
        EXPECT_EQ(g_character_count, 0) << name;
    }
}

TEST_F(OpenByExtension, DroppedFilesOpenInDropOrder) {
    write_object_file_at(dir / "first.ojt", "first");
    write_object_file_at(dir / "second.ojt", "second");
    wxArrayString files;
    files.Add(wxString::FromUTF8((dir / "first.ojt").string()));
    files.Add(wxString::FromUTF8((dir / "second.ojt").string()));
    auto* target = dynamic_cast<CFileDropTarget*>(perspective_view()->GetDropTarget());
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->OnDropFiles(10, 10, files));
    ASSERT_EQ(g_scene_object_count, 2);
    EXPECT_STREQ(g_scene_objects[0].name, "first");
    EXPECT_STREQ(g_scene_objects[1].name, "second");
    EXPECT_EQ(ui.treeRebuilds, 2);
}

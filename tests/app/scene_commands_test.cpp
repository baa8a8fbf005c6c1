// The scene file commands from the window: the frame receives the command ids, the scripted
// services answer the file dialogs and the questions, and the scene, the files, the title and the
// perspective view's pixels are checked.
#include "file_command_fixture.h"

#include "dialogs/flash_dialog.h"
#include "app/wx_ui_services.h"
#include "fileio/body_files.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "fileio/object_files.h"
#include "animation/sound_keyframes.h"
#include "platform/sound.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"

#include <fstream>

#include <wx/menu.h>

namespace fs = std::filesystem;

namespace {

bool has_message(const ScriptedUiServices& ui, const std::string& text) {
    const auto messages = ui.texts("message");
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

bool has_message_containing(const ScriptedUiServices& ui, const std::string& part) {
    for (const std::string& m : ui.texts("message"))
        if (m.find(part) != std::string::npos) return true;
    return false;
}

void write_settings(const std::string& text) { std::ofstream(test_work_dir() + "/Zelvik.ini") << text; }

using SceneCommands = FileCommandTest;

}  // namespace

TEST(FileDialogFilter, TakesTheWindowsFormAndMatchesBothCases) {
    struct Case {
        const char* windows;
        const char* wx;
    } cases[] = {
        {"3D Scene files (*.scn)|*.scn|All files (*.*)|*.*||", "3D Scene files (*.scn)|*.scn;*.SCN|All files (*.*)|*.*"},
        {"3D Object file (*.ojt)|*.ojt|OBJ files (*.obj)|*.obj|", "3D Object file (*.ojt)|*.ojt;*.OJT|OBJ files (*.obj)|*.obj;*.OBJ"},
        {"场景 (*.scn;*.dsc)|*.scn;*.dsc||", "场景 (*.scn;*.dsc)|*.scn;*.SCN;*.dsc;*.DSC"},
        // Capital patterns match small letters as well.
        {"JPG File (*.JPG)|*.JPG|All files (*.*)|*.*||", "JPG File (*.JPG)|*.jpg;*.JPG|All files (*.*)|*.*"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(to_wx_filter(c.windows).utf8_str()), c.wx) << c.windows;
}

TEST_F(SceneCommands, TheFileCommandsAreEnabledInTheViews) {
    CVelmor3DView* view = perspective_view();
    ASSERT_NE(view, nullptr);
    for (int id : std::initializer_list<int>{kCmdOpenScene, kCmdSaveScene, kCmdSaveSceneAs, kCmdNewScene, kCmdSaveSceneDescription,
                   kCmdOpenSceneDescription, kCmdSaveSceneToFolder, kCmdOpenObjectFile, kCmdSaveObjectFile,
                   kCmdOpenBodyFile, kCmdSaveBodyFile, kCmdOpenCameraFile, kCmdSaveCameraFile, 33018, 33019,
                   kCmdReadCentreFile, kCmdSaveCharacterAnimation, kCmdExport3DFile}) {
        wxUpdateUIEvent update(wx_id(id));
        update.SetEventObject(view);
        view->ProcessWindowEvent(update);
        EXPECT_TRUE(update.GetSetEnabled() && update.GetEnabled()) << id;
    }
    // Through the frame's road to the active view, the menu items are enabled too.
    wxMenuBar* bar = g_main_frame->Menu3D();
    g_main_frame->SetMenu3D();
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) bar->GetMenu(m)->UpdateUI(g_main_frame->GetEventHandler());
    for (int id : {kCmdOpenScene, kCmdSaveScene, kCmdSaveSceneAs, kCmdNewScene, kCmdOpenObjectFile, kCmdExport3DFile,
                   kCmdReadCentreFile, kCmdSaveCharacterAnimation}) {
        const wxMenuItem* item = bar->FindItem(wx_id(id));
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->IsEnabled()) << id;
    }
    // Dropped files land on every 3D view.
    for (int layout : {kLayoutPerspectiveView, kLayoutFrontView, kLayoutRightView, kLayoutTopView})
        EXPECT_NE(g_main_frame->GetLayoutWindow(layout)->GetDropTarget(), nullptr) << layout;
}

TEST_F(SceneCommands, OpenShowsTheSceneAndNamesItInTheTitle) {
    const fs::path scene = dir / "两个 盒子.scn";
    write_two_box_scene(scene);
    const int before = green_pixels_of_view();

    answer_file(scene);
    ASSERT_TRUE(send_command(kCmdOpenScene));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_TRUE(ui.texts("message").empty());  // an empty scene asks nothing
    EXPECT_EQ(ui.fileRequests[0].folder, test_work_dir() + "/场景");
    EXPECT_EQ(ui.fileRequests[0].fileName, "*.scn");
    EXPECT_EQ(ui.fileRequests[0].filter,
              "场景文件 (*.scn)|*.scn|场景描述文件 (*.dsc)|*.dsc|FLASH文件 (*.swf)|*.swf|FLASH文件 (*.flv)|*.flv|"
              "All files (*.*)|*.*||");
    EXPECT_EQ(g_scene_object_count, 2);
    EXPECT_EQ(g_scene_name, scene.string());
    EXPECT_EQ(g_current_folder, dir.string());
    EXPECT_EQ(frame_title(), kTitlePrefix + scene.string());
    EXPECT_TRUE(g_drawing_enabled);
    EXPECT_EQ(ui.treeRebuilds, 1);
    EXPECT_GT(green_pixels_of_view(), before + 200);
}

TEST_F(SceneCommands, SaveAsWritesTheSameBytesAfterAReopen) {
    const fs::path first = dir / "a.scn";
    write_two_box_scene(first);
    answer_file(first);
    ASSERT_TRUE(send_command(kCmdOpenScene));

    // The name typed without its extension gets ".scn"; the reports go beside it.
    answer_file(dir / "另存 的场景");
    ASSERT_TRUE(send_command(kCmdSaveSceneAs));
    const fs::path second = dir / "另存 的场景.scn";
    ASSERT_TRUE(fs::exists(second));
    // The reports: the name less its last four characters, ".scn".
    EXPECT_TRUE(fs::exists(dir / "另存 的场景_texture.txt"));
    EXPECT_TRUE(fs::exists(dir / "另存 的场景_sound.txt"));
    EXPECT_EQ(g_scene_name, second.string());
    EXPECT_EQ(frame_title(), kTitlePrefix + second.string());

    // Reopen the copy (keep the scene unsaved, replace it) and save it again under a third name.
    ui.answers = {MessageAnswer::No, MessageAnswer::Yes};
    answer_file(second);
    ASSERT_TRUE(send_command(kCmdOpenScene));
    EXPECT_EQ(g_scene_object_count, 2);
    const fs::path third = dir / "third.scn";
    answer_file(third);
    ASSERT_TRUE(send_command(kCmdSaveSceneAs));
    EXPECT_EQ(read_file(second), read_file(third));
}

TEST_F(SceneCommands, OpenFollowsTheChosenFilterAndExtension) {
    write_two_box_scene(dir / "x.scn");
    write_two_box_scene(dir / "Y.SCN");
    struct Case {
        std::string chosen;
        int filter;
        int objects;
        std::string name;  // the scene name after the command
    } cases[] = {
        {"x", 1, 2, (dir / "x.scn").string()},        // the scene filter appends ".scn"
        {"Y.SCN", 1, 2, (dir / "Y.SCN").string()},    // a capital extension is the scene's own
        {"x.scn", 5, 0, kUntitled},                   // all files: nothing is read
    };
    for (const Case& c : cases) {
        empty_scene();
        g_scene_name = kUntitled;
        ui.reset();
        answer_file(dir / c.chosen, c.filter);
        ASSERT_TRUE(send_command(kCmdOpenScene));
        EXPECT_EQ(g_scene_object_count, c.objects) << c.chosen;
        EXPECT_EQ(g_scene_name, c.name) << c.chosen;
        EXPECT_EQ(ui.treeRebuilds, 1) << c.chosen;  // the closing steps run for every filter
        EXPECT_TRUE(g_drawing_enabled);
    }
    // Flash files go to the Flash window (which says a Shockwave movie cannot be played), and
    // the scene stays.
    for (int filter : {3, 4}) {
        ui.reset();
        answer_file(dir / "movie.swf", filter);
        ASSERT_TRUE(send_command(kCmdOpenScene));
        EXPECT_TRUE(g_flash_dialog && g_flash_dialog->IsShown()) << filter;
        EXPECT_EQ(ui.treeRebuilds, 1);
    }
    if (g_flash_dialog) g_flash_dialog->Hide();
}

TEST_F(SceneCommands, CancelAtTheSaveQuestionChangesNothing) {
    const fs::path scene = dir / "s.scn";
    write_two_box_scene(scene);
    ASSERT_TRUE(add_box_object("mine", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {1, 1, 1, 0, 0}));
    static_cast<CVelmorApp*>(wxTheApp)->SetMainWindowTitle();
    const std::string title = frame_title();
    ui.answers = {MessageAnswer::Cancel};
    answer_file(scene);
    ASSERT_TRUE(send_command(kCmdOpenScene));
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"准备打开场景文件， 保存现有场景吗 ? "});
    EXPECT_EQ(g_scene_object_count, 1);
    EXPECT_EQ(g_scene_name, kUntitled);
    EXPECT_EQ(ui.treeRebuilds, 0);  // not even the tree or the title is rebuilt
    EXPECT_EQ(frame_title(), title);
}

TEST_F(SceneCommands, SaveAsksANameOnlyForAnUntitledScene) {
    build_two_boxes();
    struct Case {
        std::string chosen;
        int filter;
        std::string scene, textureReport, soundReport;
    } cases[] = {
        {"a.scn", 1, "a.scn", "a_texture.txt", "a_sound.txt"},
        {"abcdef", 2, "abcdef", "ab_texture.txt", "ab_sound.txt"},
        {"b.SCN", 1, "b.SCN", "b_texture.txt", "b_sound.txt"},
    };
    for (const Case& c : cases) {
        g_scene_name = kUntitled;
        ui.reset();
        answer_file(dir / c.chosen, c.filter);
        ASSERT_TRUE(send_command(kCmdSaveScene));
        ASSERT_EQ(ui.fileRequests.size(), 1u);
        EXPECT_EQ(ui.fileRequests[0].filter, "3D Scene files (*.scn)|*.scn|All files (*.*)|*.*||");
        EXPECT_EQ(ui.fileRequests[0].folder, test_work_dir() + "/场景");
        EXPECT_TRUE(fs::exists(dir / c.scene)) << c.chosen;
        EXPECT_TRUE(fs::exists(dir / c.textureReport)) << c.chosen;
        EXPECT_TRUE(fs::exists(dir / c.soundReport)) << c.chosen;
        EXPECT_EQ(g_scene_name, (dir / c.scene).string());
        EXPECT_EQ(frame_title(), kTitlePrefix + (dir / c.scene).string());
    }
    // A named scene is saved without a dialog; Cancel at an untitled one's name saves nothing.
    ui.reset();
    fs::remove(dir / "b.SCN");
    ASSERT_TRUE(send_command(kCmdSaveScene));
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_TRUE(fs::exists(dir / "b.SCN"));
    g_scene_name = kUntitled;
    ui.reset();
    ui.files.push_back(std::nullopt);
    EXPECT_FALSE(perspective_view()->SaveScene());
    EXPECT_EQ(g_scene_name, kUntitled);
}

TEST_F(SceneCommands, NewSceneAsksTwiceAndResetsTheScene) {
    // An empty scene is reset without questions.
    g_scene_name = (dir / "old.scn").string();
    ASSERT_TRUE(send_command(kCmdNewScene));
    EXPECT_TRUE(ui.texts("message").empty());
    EXPECT_EQ(g_scene_name, kUntitled);

    struct Case {
        std::vector<MessageAnswer> answers;
        bool reset;
    } cases[] = {
        {{MessageAnswer::Cancel}, false},
        {{MessageAnswer::No, MessageAnswer::No}, false},
        {{MessageAnswer::No, MessageAnswer::Cancel}, false},
        {{MessageAnswer::No, MessageAnswer::Yes}, true},
    };
    for (const Case& c : cases) {
        empty_scene();
        build_two_boxes();
        g_scene_name = (dir / "named.scn").string();
        ui.reset();
        ui.answers.assign(c.answers.begin(), c.answers.end());
        ASSERT_TRUE(send_command(kCmdNewScene));
        EXPECT_EQ(g_scene_object_count, c.reset ? 0 : 2);
        EXPECT_EQ(g_scene_name, c.reset ? std::string(kUntitled) : (dir / "named.scn").string());
        EXPECT_TRUE(g_drawing_enabled);
    }
    EXPECT_EQ(frame_title(), kTitlePrefix + std::string(kUntitled));
    // Yes at the first question saves the scene under its name first.
    empty_scene();
    build_two_boxes();
    g_scene_name = (dir / "kept.scn").string();
    ui.reset();
    ui.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    ASSERT_TRUE(send_command(kCmdNewScene));
    EXPECT_TRUE(fs::exists(dir / "kept.scn"));
    EXPECT_EQ(g_scene_object_count, 0);
}

TEST_F(SceneCommands, DescriptionAndFolderSaveIntoANewFolderAndReopen) {
    build_two_boxes();
    g_scene_name = (dir / "named.scn").string();
    answer_file(dir / "desc");
    ASSERT_TRUE(send_command(kCmdSaveSceneDescription));
    EXPECT_TRUE(fs::is_regular_file(dir / "desc.dsc" / "desc.dsc"));
    EXPECT_EQ(g_scene_name, (dir / "named.scn").string());  // the name stays

    // An existing folder: No ends the command, drawing on.
    ui.reset();
    ui.answers = {MessageAnswer::No};
    answer_file(dir / "desc");
    ASSERT_TRUE(send_command(kCmdSaveSceneDescription));
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"文件夹'" + (dir / "desc.dsc").string() + "'已存在 !"});
    EXPECT_TRUE(g_drawing_enabled);

    // A folder that cannot be made.
    ui.reset();
    answer_file(dir / "no such" / "desc", 2);
    ASSERT_TRUE(send_command(kCmdSaveSceneDescription));
    EXPECT_TRUE(has_message(ui, "不能生成文件夹 !"));
    EXPECT_TRUE(g_drawing_enabled);

    // The scene with its lists in a folder of its own.
    ui.reset();
    answer_file(dir / "整个 场景");
    ASSERT_TRUE(send_command(kCmdSaveSceneToFolder));
    EXPECT_TRUE(fs::is_regular_file(dir / "整个 场景" / "整个 场景.scn"));
    EXPECT_TRUE(fs::exists(dir / "整个 场景" / "texture_list.txt"));
    EXPECT_TRUE(fs::exists(dir / "整个 场景" / "sound_list.txt"));

    // The description reopens, without a question about saving; name and title stay.
    empty_scene();
    ui.reset();
    answer_file(dir / "desc.dsc" / "desc.dsc");
    ASSERT_TRUE(send_command(kCmdOpenSceneDescription));
    EXPECT_EQ(g_scene_object_count, 2);
    EXPECT_EQ(g_current_folder, (dir / "desc.dsc").string());
    EXPECT_EQ(g_scene_name, (dir / "named.scn").string());
    EXPECT_EQ(ui.treeRebuilds, 1);
    // Cancel still rebuilds the tree and turns drawing on.
    ui.reset();
    ASSERT_TRUE(send_command(kCmdOpenSceneDescription));
    EXPECT_EQ(ui.treeRebuilds, 1);
    EXPECT_TRUE(g_drawing_enabled);
}

TEST_F(SceneCommands, BackgroundMusicIsLoadedAfterAnOpen) {
    const fs::path scene = dir / "m.scn";
    write_two_box_scene(scene);
    write_wav(fs::path(test_work_dir()) / "音效" / "背景.wav");
    struct Case {
        const char* settings;
        const char* message;  // null: none
        bool reachesDevice;
        bool loaded;
    } cases[] = {
        {"[OPTION]\nTITLE=Ombra虚拟现实仿真系统\n", nullptr, false, false},
        {"[OPTION]\nBACKGROUND_SOUND_FILE=音效\\背景.wav\nSOUND_VOLUME=4\n", nullptr, true, true},
        {"[OPTION]\nBACKGROUND_SOUND_FILE=音效\\背景.txt\n", "不是'.wav或.mp3'格式!", false, false},
        {"[OPTION]\nBACKGROUND_SOUND_FILE=音效\\没有.wav\n", "出错: 不能载入音频文件!", true, false},
    };
    for (const Case& c : cases) {
        if (g_background_player) g_background_player->release();
        empty_scene();
        ui.reset();
        write_settings(c.settings);
        answer_file(scene);
        ASSERT_TRUE(send_command(kCmdOpenScene));
        EXPECT_EQ(g_scene_object_count, 2);  // the scene stays loaded in any case
        if (c.reachesDevice && (!g_sound_device || !g_sound_device->isOpen())) {
            // No audio output here: the device's message instead.
            EXPECT_TRUE(has_message(ui, "不能建立Direct Sound !")) << c.settings;
            continue;
        }
        if (c.message) EXPECT_TRUE(has_message_containing(ui, c.message)) << c.settings;
        else EXPECT_TRUE(ui.texts("message").empty()) << c.settings;
        const bool loaded = g_background_player && g_background_player->size() > 0;
        EXPECT_EQ(loaded, c.loaded) << c.settings;
        if (c.loaded) {
            EXPECT_EQ(g_background_player->volume(), 300 * 4 - 3000);
            EXPECT_FALSE(g_background_player->isPlaying());  // nothing plays here
        }
    }
}

// Bad input: each case gives a message and leaves the open scene as it was.
TEST_F(SceneCommands, BadFilesLeaveTheOpenSceneAsItWas) {
    const fs::path damaged = dir / "damaged.scn";
    write_file(damaged, Bytes{'v', 'e', 'r', 0x10, 0x2a, 0x33, 0x01, 0xff, 0xff, 0xff, 0x7f, 1, 2, 3});
    const fs::path chinese = dir / "中文 目录" / "我的 场景.scn";
    fs::create_directories(chinese.parent_path());
    write_two_box_scene(chinese);
    const std::string longName = std::string(300, 'n') + ".scn";

    struct Case {
        const char* what;
        fs::path path;
        const char* message;  // a part of the expected message; null: none
        int objects;           // after the open
    } cases[] = {
        {"missing", dir / "none.scn", "该文件不存在.", 1},
        {"damaged", damaged, "该文件已损坏，不能载入.", 1},
        {"300 characters", dir / longName, "该文件不存在.", 1},
        {"chinese and spaces", chinese, nullptr, 3},  // merged into the open scene
    };
    for (const Case& c : cases) {
        empty_scene();
        ASSERT_TRUE(add_box_object("kept", {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {1, 1, 1, 0, 0}));
        g_scene_name = (dir / "kept.scn").string();
        ui.reset();
        // Do not save the open scene; merge when asked.
        ui.answers = {MessageAnswer::No, MessageAnswer::No};
        answer_file(c.path);
        ASSERT_TRUE(send_command(kCmdOpenScene));
        if (c.message) {
            EXPECT_TRUE(has_message_containing(ui, c.message)) << c.what;
            EXPECT_EQ(g_scene_name, (dir / "kept.scn").string()) << c.what;
        } else {
            EXPECT_EQ(g_scene_name, c.path.string());
        }
        EXPECT_EQ(g_scene_object_count, c.objects) << c.what;
        EXPECT_STREQ(g_scene_objects[0].name, "kept") << c.what;
        EXPECT_TRUE(g_drawing_enabled);
    }

    // Saving where nothing can be written: a message, no file, and the scene keeps its name.
    fs::path readOnly = dir / "只读";
    fs::create_directories(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    if (std::ofstream(readOnly / "probe")) {  // the superuser writes anyway: use a file system that refuses
        fs::remove(readOnly / "probe");
        readOnly = "/proc";
    }
    for (const fs::path& target : {readOnly / "s.scn", dir / longName}) {
        ui.reset();
        g_scene_name = (dir / "kept.scn").string();
        answer_file(target);
        ASSERT_TRUE(send_command(kCmdSaveSceneAs));
        EXPECT_TRUE(has_message_containing(ui, "不能写.")) << target;
        std::error_code ec;
        EXPECT_FALSE(fs::exists(target, ec));
        EXPECT_EQ(g_scene_name, (dir / "kept.scn").string());
    }
    fs::permissions(dir / "只读", fs::perms::owner_all);
}

// The object, body and camera files of the File menu, by their filters.
TEST_F(SceneCommands, ObjectBodyAndCameraFiles) {
    // Nothing to save: the message, and no dialog.
    ASSERT_TRUE(send_command(kCmdSaveObjectFile));
    EXPECT_EQ(ui.texts("message"), std::vector<std::string>{"无物体可存 !"});
    EXPECT_TRUE(ui.fileRequests.empty());
    ui.reset();
    ASSERT_TRUE(send_command(kCmdSaveCameraFile));  // a camera without keyframes: nothing at all
    EXPECT_TRUE(ui.calls.empty());

    build_two_boxes();
    struct Save {
        int command, filter;
        const char* chosen;
        const char* written;
    } saves[] = {
        {kCmdSaveObjectFile, 1, "objects", "objects.ojt"},
        {kCmdSaveObjectFile, 2, "as body", "as body.bdy"},
    };
    for (const Save& s : saves) {
        ui.reset();
        answer_file(dir / s.chosen, s.filter);
        ASSERT_TRUE(send_command(s.command));
        EXPECT_EQ(ui.fileRequests.at(0).folder, test_work_dir() + "/物体");
        EXPECT_TRUE(fs::exists(dir / s.written)) << s.chosen;
    }

    // Open Object File: the filter chooses the reader (a name typed as x.ojt under the DXF filter
    // is read as x.ojt.dxf, which is missing here); cancelled or failed, it still rebuilds.
    empty_scene();
    struct Open {
        int filter;
        const char* chosen;
        int objects;
        const char* missing;  // the file the reader reports missing; null: read
    } opens[] = {{1, "objects", 2, nullptr}, {2, "objects.ojt", 2, "objects.ojt.dxf"}, {1, "objects.ojt", 4, nullptr}};
    for (const Open& o : opens) {
        ui.reset();
        answer_file(dir / o.chosen, o.filter);
        ASSERT_TRUE(send_command(kCmdOpenObjectFile));
        EXPECT_EQ(g_scene_object_count, o.objects) << o.chosen;
        if (o.missing) EXPECT_TRUE(has_message_containing(ui, o.missing)) << o.chosen;
        else EXPECT_TRUE(ui.texts("message").empty()) << o.chosen;
        EXPECT_EQ(ui.treeRebuilds, 1);
        EXPECT_TRUE(g_drawing_enabled);
    }
    ui.reset();
    ASSERT_TRUE(send_command(kCmdOpenObjectFile));  // Cancel
    EXPECT_EQ(ui.treeRebuilds, 1);
    EXPECT_EQ(g_object_selection, nullptr);

    // Bodies: the objects saved as a body open as a character.
    ui.reset();
    answer_file(dir / "as body");
    ASSERT_TRUE(send_command(kCmdOpenBodyFile));
    EXPECT_EQ(g_character_count, 1);
    EXPECT_EQ(ui.fileRequests.at(0).folder, test_work_dir() + "/角色");
    g_current_character = &g_characters[0];
    ui.reset();
    answer_file(dir / "again");
    ASSERT_TRUE(send_command(kCmdSaveBodyFile));
    EXPECT_TRUE(fs::exists(dir / "again.bdy"));
    ui.reset();
    g_current_character = nullptr;
    answer_file(dir / "nobody");
    ASSERT_TRUE(send_command(kCmdSaveBodyFile));
    EXPECT_FALSE(fs::exists(dir / "nobody.bdy"));
    EXPECT_FALSE(ui.texts("message").empty());

    // Cameras: a camera with a key saves and opens.
    Camera& camera = perspective_view()->GetCamera();
    camera.keyframes = new CameraKeyframe{};
    camera.keyframes->time = 1.5;
    ui.reset();
    answer_file(dir / "walk");
    ASSERT_TRUE(send_command(kCmdSaveCameraFile));
    EXPECT_TRUE(fs::exists(dir / "walk.cam"));
    free_camera_keyframes(camera);
    ui.reset();
    answer_file(dir / "walk");
    ASSERT_TRUE(send_command(kCmdOpenCameraFile));
    ASSERT_NE(camera.keyframes, nullptr);
    EXPECT_DOUBLE_EQ(camera.keyframes->time, 1.5);
    free_camera_keyframes(camera);
}

TEST_F(SceneCommands, ClothFilesFillTheGarmentSlots) {
    const fs::path cloth = dir / "裙子.3d";
    create_cloth_set();
    ASSERT_NE(g_current_cloth_set, nullptr);
    g_current_cloth_set->garment_count = 1;
    ASSERT_TRUE(save_garment_file(cloth.string(), 1));
    empty_scene();
    ui.reset();

    struct Case {
        std::vector<MessageAnswer> answers;
        fs::path file;
        int garmentsBefore;  // -1: no cloth set yet
        int garmentsAfter;
        const char* message;  // a message besides the question; null: none
    } cases[] = {
        {{}, cloth, -1, 1, nullptr},                                  // the first garment, no question
        {{MessageAnswer::No}, cloth, 1, 2, nullptr},                  // the next slot
        {{MessageAnswer::Yes}, cloth, 2, 2, nullptr},                 // the last one replaced
        {{MessageAnswer::Cancel}, cloth, 2, 2, nullptr},
        {{MessageAnswer::No}, cloth, 10, 10, "打开布料的数量太多 !"},  // a set holds ten
        {{MessageAnswer::Yes}, cloth, 10, 10, nullptr},
        {{MessageAnswer::No}, dir / "none.3d", 3, 3, "找不到文件"},    // no empty garment is left behind
    };
    for (const Case& c : cases) {
        if (c.garmentsBefore >= 0) g_current_cloth_set->garment_count = c.garmentsBefore;
        ui.reset();
        ui.answers.assign(c.answers.begin(), c.answers.end());
        answer_file(c.file);
        ASSERT_TRUE(send_command(kCmdOpenClothFile));
        ASSERT_EQ(g_cloth_set_count, 1);
        EXPECT_EQ(g_cloth_sets[0].garment_count, c.garmentsAfter) << c.garmentsBefore;
        EXPECT_EQ(ui.fileRequests.at(0).folder, test_work_dir() + "/3维");
        if (c.message) {
            EXPECT_TRUE(has_message_containing(ui, c.message)) << c.garmentsBefore;
        }
        EXPECT_TRUE(g_drawing_enabled);
    }
}

namespace {

// A machine without any audio output device, for one test: the shared device goes (its buffers
// with it) and no audio driver can start, until the test ends.
class NoAudioDevice {
public:
    NoAudioDevice() {
        if (const char* driver = std::getenv("SDL_AUDIODRIVER")) saved_ = driver;
        if (g_background_player) g_background_player->release();
        g_sound_keyframes.clear();
        delete g_sound_device;
        g_sound_device = nullptr;
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    }
    ~NoAudioDevice() {
        if (saved_) setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> saved_;
};

}  // namespace

TEST_F(SceneCommands, WithoutAnAudioDeviceScenesOpenAndDeleteSilently) {
    NoAudioDevice none;
    const fs::path scene = dir / "响.scn";
    write_wav(dir / "铃.wav");
    build_two_boxes();
    g_sound_keyframes.add(1.0, 0, 0.5, 10.0, (dir / "铃.wav").string().c_str());
    ASSERT_TRUE(save_scene_file(scene.string()));
    empty_scene();
    ui.reset();

    answer_file(scene);
    ASSERT_TRUE(send_command(kCmdOpenScene));
    EXPECT_FALSE(has_message(ui, "不能建立Direct Sound !"));
    ASSERT_NE(g_sound_device, nullptr);
    EXPECT_TRUE(g_sound_device->isOpen());
    ASSERT_EQ(g_sound_keyframes.keys().size(), 1u);
    EXPECT_EQ(g_sound_keyframes.keys()[0].loaded, 1);

    // A delete reopens the scene through a temporary scene, its sounds too: still no message.
    fs::create_directories(fs::path(test_work_dir()) / "场景");
    ui.reset();
    ASSERT_TRUE(append_selected_object(1));
    ui.answers = {MessageAnswer::Yes};
    ASSERT_TRUE(send_command(kCmdDeleteSelected));
    EXPECT_EQ(g_scene_object_count, 1);
    EXPECT_FALSE(has_message(ui, "不能建立Direct Sound !"));
    g_sound_keyframes.clear();
}

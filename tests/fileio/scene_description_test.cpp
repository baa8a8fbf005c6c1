// Scene descriptions and scene folders: a scene saved as a description and reopened from its
// folder alone, object file names that never leave the folder, textures of one name from two
// folders, missing and damaged object files, damaged descriptions, the entry fields of older
// versions, and a scene saved into a folder with its textures, sounds and lists.
#include "platform/part_files.h"
#include "fileio/scene_description.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "fileio/object_records.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "scene/cloth_store.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/scene_file_fixture.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Asked before an open replaces a scene that holds something. After clear_scene the tests below
// expect no question.
const std::string kReplaceQuestion = "载入场景文件, 替换现有场景吗 ?";

// Puts the texture file on a layer of a mesh from make_test_mesh, loaded and with UV faces, so that
// every writer stores the layer.
void put_texture(SceneObject& o, int layer, const fs::path& file) {
    // The assertion after this returns from the helper alone and not from the test, so on a failed
    // load the object goes on without its layer.
    TextureImage* texture = g_texture_manager->getTexture(file.string());
    ASSERT_NE(texture, nullptr) << file;
    // Four corners and two triangles that share the diagonal from 0 to 2, matching the mesh's four
    // vertices and two faces. The object's raw pointers take over both arrays.
    auto* uv = new UvPair[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto* uv_faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    if (layer == 1) {
        copy_to_field(o.texture1_file, file.string());
        // Layer 1 also has a frame list. With one frame it points to the same texture, so the
        // frame count must stay 1 unless a test supplies further files.
        o.texture1 = o.texture1_frames = texture;
        o.texture1_frame_count = 1;
        o.uv1_count = 4;
        o.uv1 = uv;
        o.uv1_faces = uv_faces;
    } else {
        copy_to_field(o.texture2_file, file.string());
        o.texture2 = texture;
        o.texture2_frame_count = 1;
        o.uv2_count = 4;
        o.uv2 = uv;
        o.uv2_faces = uv_faces;
    }
}

// Every file under `root`, but those under `except`.
std::set<fs::path> files_under(const fs::path& root, const fs::path& except = {}) {
    // Folders are entries of the walk as well, so a newly made subfolder changes the set just as a
    // file does.
    std::set<fs::path> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const fs::path p = e.path();
        // Compares whole path components: an entry is left out when `except` is used up
        // completely. So "b/Names.dsc/x" is skipped, while "b/Names.dsc2" would be kept. The
        // folder `except` itself is left out too.
        if (!except.empty() && std::mismatch(except.begin(), except.end(), p.begin(), p.end()).first == except.end())
            continue;
        files.insert(p);
    }
    return files;
}

// Looks at the folder itself without going down into subfolders, whose names would appear as
// entries.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct SceneDescriptionTest : SceneFileFixture {
    SceneDescriptionTest() : SceneFileFixture("scene_description") {}

    // Saves the scene as the description folder `folder` (made here) and gives the description file.
    fs::path save_description(const fs::path& folder) {
        // The description is named after its folder, so the folder "Street.dsc" holds a file
        // "Street.dsc". The helper returns a value, which rules out an ASSERT, so a failed save is
        // recorded and the test goes on.
        fs::create_directories(folder);
        EXPECT_TRUE(save_scene_description(folder.string()));
        return folder / folder.filename();
    }
    // Opens a description as the command does: its folder becomes g_current_folder.
    bool open_description(const fs::path& file) {
        g_current_folder = file.parent_path().string();
        return open_scene_description(file.string());
    }
    // Everything a scene file keeps, as the writer puts it.
    Bytes scene_bytes() {
        // Two snapshots are equal when everything the scene writer stores is equal, which saves
        // comparing field by field. The temporary file is removed so that it does not turn up when
        // a test lists the folder.
        const fs::path path = dir / "snapshot.scn";
        EXPECT_TRUE(save_scene_file(path.string()));
        Bytes bytes = read_file(path);
        fs::remove(path);
        return bytes;
    }
};

// The folder a texture path of a read record names.
fs::path folder_of_texture(const char* stored) { return fs::path(to_local_path(stored)).parent_path(); }

}  // namespace

TEST_F(SceneDescriptionTest, DescriptionReopensWholeFromItsFolderAlone) {
    const fs::path src = dir / "src";
    const char* textures[] = {"wood.bmp", "stone.bmp", "brick.bmp", "skin.bmp"};
    // Each texture is written with its own value, 0x10, 0x20, 0x30 and 0x40, so a copy stored
    // under the wrong name differs from its original.
    for (uint8_t i = 0; i < 4; ++i) write_bmp(src / textures[i], uint8_t(0x10 * (i + 1)));
    add_test_wall(100, src / "brick.bmp");
    SceneObject& box = add_test_object("箱子", 0);
    put_texture(box, 1, src / "wood.bmp");
    // The two objects get different flags, so a reader that mixed up their entries or fell back to
    // fixed values would fail below.
    box.solid = 0;
    box.back_faces_visible = 1;
    box.frame_interval = 0.4;
    SceneObject& ball = add_test_object("ball", 10);
    put_texture(ball, 2, src / "stone.bmp");
    ball.visible = 0;
    CObjectGroup group;
    group.setName("家具");
    group.addMember("箱子");
    group.addMember("ball");
    g_object_groups.addGroup(group);
    // Textures hang on walls and limbs as well as on objects; the save has to collect them from
    // all three.
    put_texture(add_test_character("Bob", 20).limbs[0], 1, src / "skin.bmp");
    SoundKeyframe sound;
    copy_to_field(sound.path, "kept.wav");
    g_sound_keyframes.insert(sound);

    // A folder chosen with a trailing separator still names the description after itself.
    const fs::path folder = dir / "场景" / "Street.dsc";
    fs::create_directories(folder);
    // With the separator at the end, the path's filename() is empty, so the saver has to strip it
    // before it can name the file "Street.dsc".
    ASSERT_TRUE(save_scene_description(folder.string() + "/"));
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_TRUE(scripted.ui.texts("info").empty());
    // Each object has an .ojt file of its own, while the wall and the character have none: their
    // meshes travel inside the description.
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"Street.dsc", "箱子.ojt", "ball.ojt", "wood.bmp", "stone.bmp",
                                                       "brick.bmp", "skin.bmp"}));
    for (const char* texture : textures) EXPECT_EQ(read_file(folder / texture), read_file(src / texture)) << texture;

    // The originals go: every texture must now come from the folder.
    fs::rename(src, dir / "gone");
    // Clears what the save reported. The old scene is still in memory, so the open has to ask
    // before it replaces it.
    scripted.ui.reset();
    ASSERT_TRUE(open_description(folder / "Street.dsc"));
    EXPECT_EQ(messages(), std::vector<std::string>{kReplaceQuestion});
    EXPECT_TRUE(scripted.ui.texts("info").empty()) << scripted.ui.texts("info").front();
    EXPECT_EQ(g_description_version, kSceneFileVersion);

    ASSERT_EQ(g_scene_object_count, 2);
    const SceneObject& box2 = g_scene_objects[0];
    const SceneObject& ball2 = g_scene_objects[1];
    EXPECT_STREQ(box2.name, "箱子");
    EXPECT_STREQ(ball2.name, "ball");
    ASSERT_EQ(box2.vertex_count, 4);
    ASSERT_EQ(box2.face_count, 2);
    EXPECT_DOUBLE_EQ(box2.vertices[3].z, 6);
    EXPECT_EQ(box2.faces[1].c2, 3);
    ASSERT_EQ(ball2.vertex_count, 4);
    // The helper's meshes have vertex 1 two units from their offset: the ball at 10 gives 12, and
    // Bob's limb at 20 gives 22 further down. The values tell which mesh was loaded.
    EXPECT_DOUBLE_EQ(ball2.vertices[1].x, 12);
    EXPECT_EQ(box2.solid, 0);
    EXPECT_EQ(box2.back_faces_visible, 1);
    EXPECT_DOUBLE_EQ(box2.frame_interval, 0.4);
    EXPECT_EQ(ball2.visible, 0);
    ASSERT_NE(box2.texture1, nullptr);
    // Compares the folders on disk and not the text of the paths, so another spelling of the same
    // folder still passes.
    EXPECT_TRUE(fs::equivalent(folder_of_texture(box2.texture1_file), folder)) << box2.texture1_file;
    ASSERT_NE(ball2.texture2, nullptr);
    EXPECT_TRUE(fs::equivalent(folder_of_texture(ball2.texture2_file), folder)) << ball2.texture2_file;
    ASSERT_NE(ball2.uv2_faces, nullptr);
    ASSERT_EQ(g_object_groups.groups.size(), 1u);
    EXPECT_EQ(g_object_groups.groups[0].getName(), "家具");
    EXPECT_EQ(g_object_groups.groups[0].members, (std::vector<std::string>{"箱子", "ball"}));

    ASSERT_EQ(g_character_count, 1);
    EXPECT_STREQ(g_characters[0].name, "Bob");
    ASSERT_EQ(g_characters[0].limb_count, 1);
    EXPECT_DOUBLE_EQ(g_characters[0].limbs[0].vertices[1].x, 22);
    EXPECT_NE(g_characters[0].limbs[0].texture1, nullptr);
    ASSERT_EQ(g_walls.walls.size(), 1u);
    EXPECT_DOUBLE_EQ(g_walls.walls[0].outline[1].x, 100);
    EXPECT_NE(g_walls.walls[0].object.texture1, nullptr);

    // A description holds no tracks: the current ones stay.
    ASSERT_EQ(g_sound_keyframes.keys().size(), 1u);
    EXPECT_STREQ(g_sound_keyframes.keys()[0].path, "kept.wav");

    // Saved back into its own folder: the textures it was read from are already in place.
    scripted.ui.reset();
    // Source and target of each texture are now the same file. The save must neither report a
    // clash nor ruin the file by copying it onto itself.
    ASSERT_TRUE(save_scene_description(folder.string()));
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_TRUE(scripted.ui.texts("info").empty()) << scripted.ui.texts("info").front();
    // Still the description, two object files and four textures; a repeated save adds no second
    // set under other names.
    EXPECT_EQ(names_in(folder).size(), 7u);
}

TEST_F(SceneDescriptionTest, ObjectFilesOfAnyNameStayInsideTheFolder) {
    // Names GBK lacks come back as other text: their files must still be found.
    const struct {
        const char* name;
        // False where the text coding cannot hold the name. For those entries the test does not
        // compare the name, just the mesh.
        bool kept_as_is;
    } names[] = {
        {"a/b", true},  {"a\\b", true},           {"..", true},   {"../../outside", true}, {"..\\..\\outside", true},
        {"/abs", true}, {"Box", true},            {"box", true},  {"BOX", true},           {"box_2", true},
        {"", true},     {"한국", false},          {"조선", false},
    };
    // The offset marks each mesh: "box_2", at index 9, starts at x = 90. The three spellings of
    // "box" would be one file where case is ignored, and "box_2" could clash with a number added
    // to "box" to tell them apart.
    for (size_t i = 0; i < std::size(names); ++i) add_test_object(names[i].name, 10.0 * double(i));

    // Two levels down, so a name such as "../../outside" used as it stands would land in dir/a,
    // still inside the tree that is being watched.
    const fs::path folder = dir / "a" / "b" / "Names.dsc";
    fs::create_directories(folder);
    // Taken after the folder was made, because its parents "a" and "a/b" are part of the listing
    // and would otherwise look like new entries.
    const std::set<fs::path> outside = files_under(dir, folder);
    const fs::path file = save_description(folder);
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(files_under(dir, folder), outside);
    size_t object_files = 0;
    // Walks down as well: a name such as "a/b" used unchanged would make a subfolder, and then an
    // entry would not have `folder` as its parent.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        EXPECT_EQ(e.path().parent_path(), folder);
        EXPECT_TRUE(e.is_regular_file()) << e.path();
        if (e.path().string().ends_with(".ojt")) ++object_files;
    }
    // One file for each object. A smaller number would mean that two names were mapped to one file
    // and one mesh overwrote the other.
    EXPECT_EQ(object_files, std::size(names));

    // An empty scene, so the open asks no question and no object in memory can stand in for one
    // that was not read.
    clear_scene();
    ASSERT_TRUE(open_description(file));
    EXPECT_TRUE(messages().empty()) << messages().front();
    ASSERT_EQ(g_scene_object_count, int32_t(std::size(names)));
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i].name);
        const SceneObject& o = g_scene_objects[i];
        if (names[i].kept_as_is) {
            EXPECT_STREQ(o.name, names[i].name);
        }
        ASSERT_EQ(o.vertex_count, 4);
        EXPECT_DOUBLE_EQ(o.vertices[0].x, 10.0 * double(i));  // its own file, no other's
    }
}

TEST_F(SceneDescriptionTest, TexturesOfOneNameFromTwoFoldersAreCopiedOnce) {
    // An object's wood.bmp is copied first; another wood.bmp on a second object or on a garment
    // panel follows it.
    struct Case {
        const char* label;
        bool saves_folder;  // save_scene_to_folder, else save_scene_description
        bool on_garment;
        bool same_bytes;
    } cases[] = {
        {"description, object, same bytes", false, false, true},
        {"description, object, other bytes", false, false, false},
        {"description, garment, same bytes", false, true, true},
        {"description, garment, other bytes", false, true, false},
        {"scene folder, object, other bytes", true, false, false},
        {"scene folder, garment, other bytes", true, true, false},
    };
    // The current directory belongs to the whole process, so it is kept here and put back after
    // each save.
    const fs::path working = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clear_scene();
        // The cases write the same two paths with different contents, so no texture loaded for an
        // earlier case may remain in the manager.
        g_texture_manager->deleteAllTextures();
        const fs::path first = dir / "first" / "wood.bmp";
        const fs::path second = dir / "second" / "wood.bmp";
        write_bmp(first, 0x11);
        // The second file has the same name as the first, and its bytes match or differ as the
        // case says.
        write_bmp(second, c.same_bytes ? 0x11 : 0x99);
        put_texture(add_test_object("one", 0), 1, first);
        if (c.on_garment) {
            create_cloth_set();
            Garment& garment = g_cloth_sets[0].garments[0];
            g_cloth_sets[0].garment_count = 1;
            garment.panel_count = 1;
            // The panel holds both the loaded texture and its path. The panel is otherwise empty,
            // because just the copying of its texture matters here.
            garment.panels[0].texture = g_texture_manager->getTexture(second.string());
            copy_to_field(garment.panels[0].texture_path, sizeof garment.panels[0].texture_path, second.string());
        } else {
            put_texture(add_test_object("two", 10), 1, second);
        }
        const fs::path folder = dir / (c.saves_folder ? "Saved" : "Street.dsc");
        // Removes what an earlier case saved; an old wood.bmp there would count as already copied.
        fs::remove_all(folder);
        fs::create_directories(folder);
        scripted.ui.reset();
        // As the commands do: the folder is the current directory while it is written.
        fs::current_path(folder);
        const bool saved = c.saves_folder ? save_scene_to_folder(folder.string()) : save_scene_description(folder.string());
        // Put back before the result is checked, since a failed ASSERT leaves the test at once and
        // later tests would run in the wrong directory.
        fs::current_path(working);
        ASSERT_TRUE(saved);
        // The first copy stays in place, whatever the second file holds.
        EXPECT_EQ(read_file(folder / "wood.bmp"), read_file(first));
        const std::vector<std::string> reports = scripted.ui.texts("info");
        // With equal bytes one copy serves both users, so there is nothing to tell. With different
        // bytes the second texture cannot be stored under that name: the save still succeeds, but
        // one report names the file that was left out.
        if (c.same_bytes) {
            EXPECT_TRUE(reports.empty()) << reports.front();
        } else {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_TRUE(contains(reports[0], second.string())) << reports[0];
        }
    }
}

TEST_F(SceneDescriptionTest, AnimatedLayerCopiesEachFrame) {
    struct Case {
        int32_t frames;
        std::set<std::string> copied;
    } cases[] = {
        {1, {"wave_00.bmp"}},
        {3, {"wave_00.bmp", "wave_01.bmp", "wave_02.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        clear_scene();
        // There is one more file on disk than any case uses. wave_03.bmp must not be copied, so
        // the frame count sets the end and not the files that happen to follow.
        for (const char* frame : {"wave_00.bmp", "wave_01.bmp", "wave_02.bmp", "wave_03.bmp"}) write_bmp(dir / "src" / frame);
        SceneObject& waves = add_test_object("waves", 0);
        put_texture(waves, 1, dir / "src" / "wave_00.bmp");
        // Set after put_texture, which writes 1. With 3 the copier has to count up from wave_00 to
        // wave_02 by itself, as the object stores just the first name.
        waves.texture1_frame_count = c.frames;
        const fs::path folder = dir / ("Frames" + std::to_string(c.frames));
        fs::create_directories(folder);
        ASSERT_TRUE(copy_object_textures(&waves, folder.string()));
        EXPECT_EQ(names_in(folder), c.copied);
    }
}

TEST_F(SceneDescriptionTest, MissingOrDamagedObjectFileLeavesItsEntryWithoutAMesh) {
    struct Case {
        const char* label;
        bool remove;
        const char* message;
    } cases[] = {
        {"missing", true, "该文件不存在."},
        {"cut short", false, "该文件已损坏，不能载入."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clear_scene();
        g_texture_manager->deleteAllTextures();
        write_bmp(dir / "src" / "wood.bmp");
        add_test_object("first", 0);
        SceneObject& middle = add_test_object("middle", 10);
        put_texture(middle, 1, dir / "src" / "wood.bmp");
        middle.solid = 0;
        middle.back_faces_visible = 1;
        middle.frame_interval = 0.4;
        add_test_object("last", 20);
        const fs::path file = save_description(dir / (std::string(c.label) + ".dsc"));
        // The object file is named after its object, "middle", and lies beside the description.
        const fs::path object_file = file.parent_path() / "middle.ojt";
        if (c.remove) {
            fs::remove(object_file);
        } else {
            Bytes bytes = read_file(object_file);
            // Half the file is left, so it opens but ends inside the record.
            bytes.resize(bytes.size() / 2);
            write_file(object_file, bytes);
        }

        clear_scene();
        scripted.ui.reset();
        // One unreadable object file does not make the open fail; it is reported by its full path
        // and the rest of the scene loads.
        ASSERT_TRUE(open_description(file));
        EXPECT_EQ(messages(), std::vector<std::string>{object_file.string() + c.message});
        ASSERT_EQ(g_scene_object_count, 3);
        EXPECT_EQ(g_scene_objects[0].vertex_count, 4);
        // The object after the bad one still has its own mesh, at x = 20, so the entries did not
        // move up or stop at the gap.
        EXPECT_DOUBLE_EQ(g_scene_objects[2].vertices[0].x, 20);
        const SceneObject& o = g_scene_objects[1];
        EXPECT_STREQ(o.name, "middle");
        // No half-read arrays may stay behind: pointers and counts must agree, or drawing code
        // would walk over vertices that are not there.
        EXPECT_EQ(o.vertices, nullptr);
        EXPECT_EQ(o.faces, nullptr);
        EXPECT_EQ(o.vertex_count, 0);
        EXPECT_EQ(o.face_count, 0);
        // From here on the values come from the description's entry, which holds the flags, centre
        // and texture names apart from the mesh. The centre is 11: offset 10 plus 1.
        EXPECT_EQ(o.solid, 0);
        EXPECT_EQ(o.visible, 1);
        EXPECT_EQ(o.back_faces_visible, 1);
        EXPECT_DOUBLE_EQ(o.frame_interval, 0.4);
        EXPECT_DOUBLE_EQ(o.centre.x, 11);
        // The name is stored without a folder. The texture is not loaded for an entry without a
        // mesh, so the pointer stays null although name and frame count are known.
        EXPECT_STREQ(o.texture1_file, "wood.bmp");
        EXPECT_EQ(o.texture1_frame_count, 1);
        EXPECT_EQ(o.texture1, nullptr);
    }
}

TEST_F(SceneDescriptionTest, DamagedDescriptionLeavesTheSceneAsItWas) {
    add_test_wall(100);
    add_test_object("箱子", 0);
    add_test_object("ball", 10);
    CObjectGroup group;
    group.setName("家具");
    group.addMember("ball");
    g_object_groups.addGroup(group);
    add_test_character("Bob", 20);
    // Gives the saved scene a camera track, which the scene opened into later does not have.
    camera.keyframes = new CameraKeyframe{};
    camera.keyframes->time = 2.5;
    const fs::path good_file = save_description(dir / "Street.dsc");
    const Bytes good = read_file(good_file);

    // The scene the damaged descriptions are opened into.
    clear_scene();
    // The camera track is cleared by its own call, next to clear_scene.
    clear_camera_keyframes();
    add_test_wall(10);
    add_test_object("mine", 0);
    add_test_character("Ann", 0);
    // Lights and mouse mode are changed as well, so the snapshot covers more than objects and
    // characters.
    g_light_count = 1;
    g_lights[0].position = {9, 9, 9, 0, 0};
    g_mouse_mode = 23;
    const Bytes before = scene_bytes();

    // Tries an empty file, a few bytes, and a file that lacks just its last byte.
    std::vector<size_t> cuts{0, 7, good.size() - 1};
    // Adds cuts spread over the whole file. With 2900 bytes the step is 100 and the cuts are 11,
    // 111 and so on up to 2811. The file must have at least 29 bytes, or the step would be 0 and
    // the loop would not end.
    for (size_t cut = 11; cut < good.size(); cut += good.size() / 29) cuts.push_back(cut);
    // Lies in the folder of the good description, so its object files are within reach and the cut
    // is the one thing wrong.
    const fs::path damaged = dir / "Street.dsc" / "damaged.dsc";
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        write_file(damaged, Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut)));
        scripted.ui.reset();
        EXPECT_FALSE(open_description(damaged));
        // The question comes first and the report second: the user agrees to the replacement
        // before the contents are read, so a failure after that must still keep the scene.
        EXPECT_EQ(messages(), (std::vector<std::string>{kReplaceQuestion, damaged.string() + "该文件已损坏，不能载入."}));
        EXPECT_EQ(scene_bytes(), before);
        // The scene that was saved had a camera keyframe. Finding one here would mean that part of
        // the description was applied before the reader gave up.
        EXPECT_EQ(camera.keyframes, nullptr);
        EXPECT_NE(g_texture_manager, nullptr);
    }
    // Bytes after the garments, the last section.
    Bytes longer = good;
    // A single extra byte is enough: the reader has to end exactly at the end of the file.
    longer.push_back(0);
    write_file(damaged, longer);
    scripted.ui.reset();
    EXPECT_FALSE(open_description(damaged));
    EXPECT_EQ(messages(), (std::vector<std::string>{kReplaceQuestion, damaged.string() + "该文件已损坏，不能载入."}));
    EXPECT_EQ(scene_bytes(), before);

    // No to the question, and a file that is not there, change nothing either.
    scripted.ui.reset();
    // Just one answer is queued, because the second open finds no file and reports that without
    // asking. The expected list shows one question, for the good file.
    scripted.ui.answers = {MessageAnswer::No};
    EXPECT_FALSE(open_description(good_file));
    EXPECT_FALSE(open_description(dir / "none.dsc"));
    EXPECT_EQ(messages(), (std::vector<std::string>{kReplaceQuestion, (dir / "none.dsc").string() + "该文件不存在."}));
    EXPECT_EQ(scene_bytes(), before);
}

namespace {

// A description as an older writer made it: no walls, areas, characters or garments, two
// entries ("first" with every field the version holds, then "second") and one group when the
// version holds groups. Version 0 writes no header.
Bytes older_description(int32_t version) {
    // Writes field by field into memory, in the order the reader expects. A field too many or in
    // another place would shift everything after it.
    Archive ar = Archive::toMemory();
    write_older_view_state(ar, version, 1, 1, 0);
    write_lights_section(ar);
    for (int section = 0; section < 3; ++section) ar.writeInt32(0);  // walls, roaming and jump areas

    ar.writeInt32(2);
    for (const char* name : {"first", "second"}) {
        // "first" gets marked values and "second" plain ones, so the test can tell a value that
        // was read from one that was filled in.
        const bool first = name[0] == 'f';
        ar.writeText(name);
        ar.writeInt32(4);
        ar.writeInt32(2);
        ar.writeInt32(first ? 0 : 1);  // solid
        ar.writeInt32(1);              // visible
        // The constants name the last version without the field, hence the strict comparison: a
        // file of exactly that version does not have it.
        if (version > kEntryBackFacesAfter) ar.writeInt32(first ? 1 : 0);
        if (version > kEntryFrameIntervalAfter) ar.writeDouble(first ? 0.4 : 0.1);
        write_xyz(ar, first ? 1 : 4, 2, 3);
        // The names come after the centre, each followed by its frame count; "second" has empty
        // names and 0 frames.
        if (version > kEntryTextureNamesAfter) {
            ar.writeText(first ? "wood.bmp" : "");
            ar.writeInt32(first ? 1 : 0);
            ar.writeText(first ? "stone.bmp" : "");
            ar.writeInt32(first ? 1 : 0);
        }
    }
    // Groups stand between the objects and the characters, and an older file has no count there at
    // all. Reading one anyway would take the character count for it.
    if (version > kDescriptionGroupsAfter) {
        ar.writeInt32(1);
        ar.writeText("g");
        ar.writeInt32(2);
        ar.writeText("first");
        ar.writeText("second");
    }
    // Written for every version, because these two sections end the description.
    ar.writeInt32(0);  // characters
    ar.writeInt32(0);  // garments
    return ar.bytes();
}

}  // namespace

TEST_F(SceneDescriptionTest, OlderDescriptionsReadTheEntryFieldsOfTheirVersion) {
    struct Case {
        int32_t version;
        bool groups, texture_names, frame_interval, back_faces;
    } cases[] = {
        {0, false, false, false, false},
        {20040904, false, false, false, false},
        {20040905, true, false, false, false},
        {20091114, true, false, false, false},
        {20091115, true, true, false, false},
        {20100201, true, true, false, false},
        {20100202, true, true, true, false},
        {20111124, true, true, true, false},
        {20111125, true, true, true, true},
        {kSceneFileVersion, true, true, true, true},
    };
    // No object files are put here, so what the records hold afterwards comes from the entries
    // alone.
    const fs::path folder = dir / "Old.dsc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        clear_scene();
        const fs::path file = folder / ("v" + std::to_string(c.version));
        // The versions go in pairs on both sides of a change: 20040904 has no groups and 20040905
        // has them, 20091114 has no texture names and 20091115 has them.
        write_file(file, older_description(c.version));
        scripted.ui.reset();
        // No object files: the records keep what their entries gave.
        ASSERT_TRUE(open_description(file));
        // Both missing meshes are reported, in entry order. There is no replace question, since
        // the scene was cleared.
        EXPECT_EQ(messages(), (std::vector<std::string>{(folder / "first.ojt").string() + "该文件不存在.",
                                                        (folder / "second.ojt").string() + "该文件不存在."}));
        EXPECT_EQ(g_description_version, c.version);
        ASSERT_EQ(g_scene_object_count, 2);
        const SceneObject& first = g_scene_objects[0];
        const SceneObject& second = g_scene_objects[1];
        EXPECT_EQ(first.solid, 0);
        EXPECT_EQ(first.visible, 1);
        // A field that the version does not hold must come out as 0 or empty and must not keep a
        // value from the case before.
        EXPECT_EQ(first.back_faces_visible, c.back_faces ? 1 : 0);
        EXPECT_DOUBLE_EQ(first.frame_interval, c.frame_interval ? 0.4 : 0);
        EXPECT_DOUBLE_EQ(first.centre.x, 1);
        EXPECT_DOUBLE_EQ(first.centre.z, 3);
        EXPECT_STREQ(first.texture1_file, c.texture_names ? "wood.bmp" : "");
        EXPECT_STREQ(first.texture2_file, c.texture_names ? "stone.bmp" : "");
        EXPECT_EQ(first.texture2_frame_count, c.texture_names ? 1 : 0);
        // The second entry starts where the first one's fields end.
        EXPECT_STREQ(second.name, "second");
        EXPECT_EQ(second.solid, 1);
        // The second centre starts at 4 and the first at 1, so a reader that gave both entries the
        // same centre would fail.
        EXPECT_DOUBLE_EQ(second.centre.x, 4);
        // For a version without groups the list must be empty and not still hold the group from
        // another case.
        EXPECT_EQ(g_object_groups.groups.size(), c.groups ? 1u : 0u);
    }
}

TEST_F(SceneDescriptionTest, SceneFolderHoldsTheSceneItsTexturesSoundsAndLists) {
    const fs::path src = dir / "src";
    const char* textures[] = {"wood.bmp", "brick.bmp", "skin.bmp"};
    for (uint8_t i = 0; i < 3; ++i) write_bmp(src / textures[i], uint8_t(0x10 * (i + 1)));
    for (const char* sound : {"rain.wav", "wind.wav"}) write_wav(src / "sounds" / sound);
    add_test_wall(100, src / "brick.bmp");
    put_texture(add_test_object("箱子", 0), 1, src / "wood.bmp");
    put_texture(add_test_character("Bob", 20).limbs[0], 1, src / "skin.bmp");
    for (const char* sound : {"rain.wav", "wind.wav"}) {
        SoundKeyframe key;
        // Different times keep the two sounds apart as separate keyframes on the track.
        key.time = sound[0] == 'r' ? 1.0 : 2.0;
        // The full path is stored, so the save has to find the file there and copy it into the
        // folder.
        copy_to_field(key.path, (src / "sounds" / sound).string());
        g_sound_keyframes.insert(key);
    }

    const fs::path folder = dir / "Saved";
    fs::create_directories(folder);
    ASSERT_TRUE(save_scene_to_folder(folder.string()));
    EXPECT_TRUE(messages().empty()) << messages().front();
    // Unlike a description, a scene folder has no .ojt files; the meshes are in Saved.scn. The two
    // list files come on top of the copied textures and sounds.
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"Saved.scn", "wood.bmp", "brick.bmp", "skin.bmp", "rain.wav",
                                                       "wind.wav", "texture_list.txt", "sound_list.txt"}));
    for (const char* texture : textures) EXPECT_EQ(read_file(folder / texture), read_file(src / texture)) << texture;
    for (const char* sound : {"rain.wav", "wind.wav"})
        EXPECT_EQ(read_file(folder / sound), read_file(src / "sounds" / sound)) << sound;
    // The lists name the files by their original full paths and not by the copies, so they still
    // tell where each one came from.
    const Bytes texture_list = read_file(folder / "texture_list.txt");
    const Bytes sound_list = read_file(folder / "sound_list.txt");
    for (const char* texture : textures)
        EXPECT_TRUE(contains(std::string(texture_list.begin(), texture_list.end()), (src / texture).string())) << texture;
    for (const char* sound : {"rain.wav", "wind.wav"})
        EXPECT_TRUE(contains(std::string(sound_list.begin(), sound_list.end()), (src / "sounds" / sound).string())) << sound;

    // The folder opens without the originals.
    fs::rename(src, dir / "gone");
    clear_scene();
    // The scene was saved while its textures lay in a folder that no longer has that name, so they
    // have to be found through the current folder.
    g_current_folder = folder.string();
    scripted.ui.reset();
    ASSERT_TRUE(open_scene_file((folder / "Saved.scn").string()));
    ASSERT_EQ(g_scene_object_count, 1);
    EXPECT_NE(g_scene_objects[0].texture1, nullptr);
    ASSERT_EQ(g_character_count, 1);
    EXPECT_NE(g_characters[0].limbs[0].texture1, nullptr);
    ASSERT_EQ(g_walls.walls.size(), 1u);
    EXPECT_NE(g_walls.walls[0].object.texture1, nullptr);
}

TEST_F(SceneDescriptionTest, FoldersThatCannotBeWrittenAreReported) {
    add_test_object("box", 0);
    // Neither "no" nor "such" exists, so opening the file for writing fails with ENOENT.
    const fs::path missing = dir / "no" / "such";
    EXPECT_FALSE(save_scene_description(missing.string()));
    // Just the last message is compared here, while the scene folder save below must give exactly
    // one.
    EXPECT_EQ(messages().back(), "文件'" + (missing / "such").string() + "'不能写." + system_reason(ENOENT));
    scripted.ui.reset();
    EXPECT_FALSE(save_scene_to_folder(missing.string()));
    EXPECT_EQ(messages(), std::vector<std::string>{"文件'" + (missing / "such.scn").string() + "'不能写." + system_reason(ENOENT)});
    // A refused save leaves nothing behind, not even the first folder of the path.
    EXPECT_FALSE(fs::exists(dir / "no"));
    // The description itself writes, but an object file cannot: the save is not whole.
    const fs::path blocked = dir / "blocked";
    // A folder with the name of the object file stands in its way. Opening a folder for writing
    // fails with EISDIR, which stops this one file and not the description.
    fs::create_directories(blocked / "box.ojt");
    scripted.ui.reset();
    EXPECT_FALSE(save_scene_description(blocked.string()));
    // The report names the object and not the path, and the save returns false although the
    // description was written.
    EXPECT_EQ(messages(), std::vector<std::string>{"box该文件不能写." + system_reason(EISDIR)});
}

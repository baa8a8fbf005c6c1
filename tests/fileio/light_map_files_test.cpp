// Light map files: written from the lit scene and read back over the base scene field by field,
// the two stops the reader makes with its information lines, and damaged files that must leave
// every object as it was.
#include "platform/part_files.h"
#include "fileio/light_map_files.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "render/texture_manager.h"
#include "scene/scene_object.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// An object of v vertices and f faces; with `uv` coordinates its layer 1 names `texture` and each
// face's UV corners are (k, k + 1, k + 2) mod uv.
SceneObject* add_object(const char* name, int v, int f, const char* texture = "", int uv = 0) {
    EXPECT_TRUE(allocate_object_table());
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    // Records are reused after empty_table: each starts as a fresh table's record.
    std::memset(o, 0, sizeof *o);
    o->solid = o->visible = 1;
    copy_to_field(o->name, name);
    o->vertex_count = v;
    o->face_count = f;
    o->vertices = new Point5[v + 1]();
    o->faces = new ObjectFace[f + 1]();
    for (int k = 0; k < f; ++k) o->faces[k] = {0, (k + 1) % v, (k + 2) % v, {}};
    copy_to_field(o->texture1_file, texture);
    if (uv > 0) {
        o->uv1_count = uv;
        o->uv1 = new UvPair[uv];
        for (int k = 0; k < uv; ++k) o->uv1[k] = {0.125 * k, 1.0 - 0.0625 * k};
        o->uv1_faces = new ObjectFace[f + 1]();
        for (int k = 0; k < f; ++k) o->uv1_faces[k] = {k % uv, (k + 1) % uv, (k + 2) % uv, {}};
    }
    return o;
}

// Frees the records in use and keeps the table (allocating 10,000 records per case is slow).
void empty_table() {
    for (int i = 0; g_scene_objects && i < g_scene_object_count; ++i) free_object_arrays(&g_scene_objects[i]);
    g_scene_object_count = 0;
}

// What the reader may change of an object.
struct LayerTwo {
    std::string file;
    int32_t count;
    std::vector<double> uv;
    std::vector<int32_t> corners;
    int32_t visible, back_faces;
    const TextureImage* texture;
    bool operator==(const LayerTwo&) const = default;
};

LayerTwo layer_two(const SceneObject& o) {
    LayerTwo s{o.texture2_file, o.uv2_count, {}, {}, o.visible, o.back_faces_visible, o.texture2};
    for (int k = 0; o.uv2 && k < o.uv2_count; ++k) s.uv.insert(s.uv.end(), {o.uv2[k].u, o.uv2[k].v});
    for (int k = 0; o.uv2_faces && k < o.face_count; ++k)
        s.corners.insert(s.corners.end(), {o.uv2_faces[k].c0, o.uv2_faces[k].c1, o.uv2_faces[k].c2});
    return s;
}

std::vector<LayerTwo> scene_layers() {
    std::vector<LayerTwo> out;
    for (int i = 0; g_scene_objects && i < g_scene_object_count; ++i) out.push_back(layer_two(g_scene_objects[i]));
    return out;
}

class LightMapFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fresh_test_folder("light_map_files");
        saved_app_path_ = g_app_path;
        saved_folder_ = g_current_folder;
        g_app_path = dir_.string();
        g_current_folder = dir_.string();
        free_object_table();
        fs::create_directories(dir_ / "光影");
        write_bmp(dir_ / "光影" / "wall.bmp");
    }
    void TearDown() override {
        free_object_table();
        delete g_texture_manager;
        g_texture_manager = nullptr;
        g_app_path = saved_app_path_;
        g_current_folder = saved_folder_;
    }

    // The lit scene: a textured wall, a floor whose texture is missing, an object without either.
    static void build_lit_scene() {
        add_object("wall", 4, 2, "\\光影\\wall.bmp", 4);
        add_object("地板 1", 3, 1, "\\光影\\missing.bmp", 3);
        add_object("bare", 3, 1);
    }
    // The base scene of the same objects, with a layer 2 of its own on the floor.
    static void build_base_scene() {
        empty_table();
        add_object("wall", 4, 2);
        SceneObject* floor = add_object("地板 1", 3, 1);
        copy_to_field(floor->texture2_file, "old.bmp");
        floor->uv2_count = 1;
        floor->uv2 = new UvPair[1]{{9, 9}};
        floor->uv2_faces = new ObjectFace[1]{{0, 0, 0, {}}};
        add_object("bare", 3, 1);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    Bytes saved_file() {
        build_lit_scene();
        save_lightmap_file(path("lit.lmp"));
        return read_file(dir_ / "lit.lmp");
    }

    fs::path dir_;
    ScopedScriptedUi scripted_;
    std::string saved_app_path_, saved_folder_;
};

TEST_F(LightMapFileTest, RoundTripGivesEachObjectItsSecondLayer) {
    build_lit_scene();
    save_lightmap_file(path("lit.lmp"));
    ASSERT_TRUE(fs::exists(dir_ / "lit.lmp"));
    // Expected layer 2 of each object: its lit layer 1.
    std::vector<LayerTwo> expected;
    for (int i = 0; i < g_scene_object_count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        LayerTwo s{o.texture1_file, o.uv1_count, {}, {}, 1, 0, nullptr};
        for (int k = 0; k < o.uv1_count; ++k) s.uv.insert(s.uv.end(), {o.uv1[k].u, o.uv1[k].v});
        for (int k = 0; o.uv1_faces && k < o.face_count; ++k)
            s.corners.insert(s.corners.end(), {o.uv1_faces[k].c0, o.uv1_faces[k].c1, o.uv1_faces[k].c2});
        expected.push_back(s);
    }
    build_base_scene();
    g_texture_manager = new CTextureManager;
    scripted_.ui.reset();
    open_lightmap_file(path("lit.lmp"));

    const TextureImage* wall_texture = g_scene_objects[0].texture2;
    ASSERT_NE(wall_texture, nullptr);
    EXPECT_EQ(wall_texture->tilesAcross, 1);
    EXPECT_EQ(wall_texture->tilesDown, 1);
    EXPECT_EQ(g_scene_objects[0].texture2_frame_count, 1);
    expected[0].texture = wall_texture;
    // The missing texture is looked for beside the file and kept as tried, its layer empty.
    expected[1].file = to_stored_path((dir_ / "missing.bmp").string());
    std::vector<LayerTwo> got = scene_layers();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(g_scene_objects[2].uv2_faces, nullptr);
    EXPECT_EQ(g_scene_objects[2].texture2_file[0], '\0');

    const ScriptedUiServices& ui = scripted_.ui;
    EXPECT_EQ(ui.texts("wait_caption"), std::vector<std::string>{"载入文件'lit.lmp', 请等候..."});
    EXPECT_EQ(ui.texts("info_clear").size(), 1u);
    std::vector<int> progress;
    for (const auto& c : ui.calls)
        if (c.kind == "wait_progress") progress.push_back(c.value);
    EXPECT_EQ(progress, (std::vector<int>{0, 0, 33, 66}));
    const std::vector<std::string> texts = ui.texts("wait_text");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "载入物体'wall'的第二个贴图wall.bmp..."), texts.end());
    EXPECT_TRUE(ui.texts("message").empty());
}

TEST_F(LightMapFileTest, MissingObjectEndsTheLoadAfterTheEntriesBeforeIt) {
    const Bytes file = saved_file();
    build_base_scene();
    // Rename the middle object: the floor's entry finds no object.
    copy_to_field(g_scene_objects[1].name, "other");
    const std::vector<LayerTwo> before = scene_layers();
    scripted_.ui.reset();
    open_lightmap_file(path("lit.lmp"));
    const std::vector<LayerTwo> after = scene_layers();
    EXPECT_EQ(after[0].count, 4);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);  // not read
    EXPECT_EQ(scripted_.ui.texts("info"),
              std::vector<std::string>{"出错:光影文件中物体'地板 1'在场景中不存在! \n 中断文件载入 !"});
    EXPECT_TRUE(scripted_.ui.texts("message").empty());
}

TEST_F(LightMapFileTest, DifferentCountsEndTheLoad) {
    saved_file();
    build_base_scene();
    g_scene_objects[0].face_count = 1;  // the wall's first entry does not fit
    const std::vector<LayerTwo> before = scene_layers();
    open_lightmap_file(path("lit.lmp"));
    EXPECT_EQ(scene_layers(), before);
    EXPECT_EQ(scripted_.ui.texts("info"),
              std::vector<std::string>{"出错:光影文件中物体'wall'的顶点和三角片数目与固有色场景里相应物体不一致! \n 中断文件载入 !"});
}

TEST_F(LightMapFileTest, DuplicateNamesGiveTheEntryToTheFirst) {
    saved_file();
    build_base_scene();
    add_object("wall", 4, 2);
    open_lightmap_file(path("lit.lmp"));
    EXPECT_EQ(g_scene_objects[0].uv2_count, 4);
    EXPECT_EQ(g_scene_objects[3].uv2_count, 0);
}

TEST_F(LightMapFileTest, NothingToSaveOrNothingToReadInto) {
    save_lightmap_file(path("none.lmp"));
    EXPECT_FALSE(fs::exists(dir_ / "none.lmp"));
    EXPECT_TRUE(scripted_.ui.calls.empty());

    write_file(dir_ / "some.lmp", {0, 0, 0, 0});
    open_lightmap_file(path("some.lmp"));
    open_lightmap_file(path("absent.lmp"));
    EXPECT_EQ(scripted_.ui.texts("message"),
              (std::vector<std::string>{"请先载入固有色场景 !", path("absent.lmp") + "该文件不存在."}));

    add_object("a", 3, 1);
    scripted_.ui.reset();
    const std::string folderless = path("no/x.lmp");
    save_lightmap_file(folderless);
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>{"文件'" + folderless + "'不能写." + system_reason(ENOENT)});
}

// A file of one entry for the base object "a" (3 vertices, 1 face), built field by field.
Bytes one_entry(int32_t count, int32_t name_length, int32_t texture_length, int32_t uv_count,
                std::vector<int32_t> corners) {
    ByteWriter w;
    w.i32(count);
    w.i32(name_length);
    w.b.push_back('a');
    w.i32(3);
    w.i32(1);
    w.i32(texture_length);
    for (int32_t k = 0; k < texture_length && k < 700; ++k) w.b.push_back('t');
    w.i32(uv_count);
    for (int32_t k = 0; k < uv_count && k < 4; ++k) {
        w.f64(0.5);
        w.f64(0.25);
    }
    for (int32_t c : corners) w.i32(c);
    return w.b;
}

TEST_F(LightMapFileTest, DamagedFilesLeaveEveryObjectAsItWas) {
    const Bytes good = saved_file();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"negative object count", one_entry(-1, 1, 0, 0, {})},
        {"object count beyond the file", one_entry(0x7FFFFFFF, 1, 0, 0, {})},
        {"name length beyond the file", one_entry(1, 0x40000000, 0, 0, {})},
        {"negative name length", one_entry(1, -5, 0, 0, {})},
        {"texture name longer than its field", one_entry(1, 1, 600, 0, {})},
        {"coordinate count beyond the file", one_entry(1, 1, 0, 0x10000000, {})},
        {"negative coordinate count", one_entry(1, 1, 0, -2, {})},
        {"corner past the coordinates", one_entry(1, 1, 0, 2, {0, 1, 2})},
        {"negative corner", one_entry(1, 1, 0, 2, {0, -1, 1})},
        {"corners cut short", one_entry(1, 1, 0, 2, {0, 1})},
    };
    // The written file cut at every length.
    for (size_t n = 0; n < good.size(); ++n) cases.push_back({"cut", Bytes(good.begin(), good.begin() + n)});
    // A well-formed entry for "a" is accepted: the cases above differ from it in one field only.
    ASSERT_EQ(one_entry(1, 1, 0, 2, {0, 1, 1}).size(), 4 + 4 + 1 + 8 + 4 + 4 + 32 + 12u);

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        build_base_scene();
        add_object("a", 3, 1);
        const std::vector<LayerTwo> before = scene_layers();
        write_file(dir_ / "bad.lmp", c.bytes);
        scripted_.ui.reset();
        open_lightmap_file(path("bad.lmp"));
        EXPECT_EQ(scene_layers(), before);
        EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>{path("bad.lmp") + "该文件已损坏，不能载入."});
        EXPECT_TRUE(scripted_.ui.texts("info").empty());
    }
    // The well-formed one-entry file for comparison.
    build_base_scene();
    add_object("a", 3, 1);
    write_file(dir_ / "ok.lmp", one_entry(1, 1, 0, 2, {0, 1, 1}));
    scripted_.ui.reset();
    open_lightmap_file(path("ok.lmp"));
    EXPECT_TRUE(scripted_.ui.texts("message").empty());
    EXPECT_EQ(g_scene_objects[3].uv2_count, 2);
    EXPECT_EQ(g_scene_objects[3].uv2_faces[0].c2, 1);
}

}  // namespace

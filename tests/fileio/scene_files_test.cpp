// Scene files: a scene of every kind of content saved and reopened field by field, merging as
// each part of the scene should, files of the older version gates, damaged files that must
// leave the scene as it was, and the compaction through the temporary scene.
#include "platform/part_files.h"
#include "fileio/scene_files.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "animation/narration_keyframes.h"
#include "animation/sound_keyframes.h"
#include "fileio/object_records.h"
#include "fileio/view_state.h"
#include "scene/cloth_store.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/areas.h"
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

// The triangle has its right angle at the origin and both legs `size` long, so a size of 50 puts
// vertex 1 at x 50, the value the reopening test looks for. The name is left empty for roaming
// areas.
AreaPolygon triangle_area(double size, const char* name = "") {
    AreaPolygon area{};
    area.count = 3;
    area.vertices[0] = {0, 0};
    area.vertices[1] = {size, 0};
    area.vertices[2] = {0, size};
    copy_to_field(area.name, name);
    return area;
}

// The key is made with new and handed over by storing the pointer in camera.keyframes. Whoever
// replaces that pointer has to drop the old key first, which is what clear_camera_keyframes is
// called for in the tests.
CameraKeyframe* camera_key(double time) {
    auto* key = new CameraKeyframe{};
    key->time = time;
    key->local_eye = {0, 0, 100, 0, 0};
    key->orientation = {0, 0, 0, 1};
    return key;
}

// The path is copied into the key's own field, so the caller may pass the c_str() of a temporary
// string, as build_rich_scene does. The length is fixed because the tests tell sound keys apart by
// path.
SoundKeyframe sound_key(double time, const char* path) {
    SoundKeyframe key;
    key.time = time;
    key.length = 2;
    copy_to_field(key.path, path);
    return key;
}

NarrationKeyframe narration_key(double time, const char* text) {
    NarrationKeyframe key;
    key.time = time;
    copy_to_field(key.text, text);
    return key;
}

struct SceneFileTest : SceneFileFixture {
    SceneFileTest() : SceneFileFixture("scene_files") {}

    // The fixture is set up first, then the sound files whose names the tests' keys use are
    // written, so these paths name real files in the test folder.
    void SetUp() override {
        SceneFileFixture::SetUp();
        fs::create_directories(dir / "场景");
        for (const char* sound : {"a.wav", "b.wav", "kept.wav", "old.wav"}) write_wav(dir / sound);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // Walls, areas, a textured object with a key and a group, a plain object, a character, a
    // garment with a wind, a camera key, lights, view switches and both tracks.
    void build_rich_scene() {
        // The view values are picked to differ from what the reopening test sets before it loads
        // (eye 0, mouse mode 0, speed 1). A value that comes back as 5, 23 or 2.5 must then have
        // come from the file.
        camera.eye[0] = 5;
        camera.pivot = {1, 2, 3, 0, 0};
        camera.orientation = {0, 0, 0, 1};
        camera.keyframes = camera_key(2.5);
        g_show_axes = 1;
        g_mouse_mode = 23;
        g_transform_speed = 2.5;
        g_light_count = 2;
        g_lights[1].position = {5, 6, 7, 0, 0};
        g_lights[1].diffuse = {0.5, 0.5, 0.25, 0, 0};
        add_test_wall(100);
        g_roaming_areas.addArea(triangle_area(50));
        g_jump_areas.addArea(triangle_area(20, "门口"));

        write_bmp(dir / "wood.bmp");
        SceneObject& box = add_test_object("箱子", 0);
        TextureImage* wood = g_texture_manager->getTexture(file("wood.bmp"));
        // A fatal assertion in a helper returns from the helper only. The test that called it is
        // marked failed but runs on with the scene half built.
        ASSERT_NE(wood, nullptr);
        // The tiling belongs to the shared texture image, not to the object, so it is set on what
        // the manager returned and read back through box.texture1.
        wood->tilesAcross = 2;
        wood->tilesDown = 3;
        copy_to_field(box.texture1_file, file("wood.bmp"));
        // A texture with a single frame is its own frame list: both pointers name the same image,
        // and the frame count must be 1 to match.
        box.texture1 = box.texture1_frames = wood;
        box.texture1_frame_count = 1;
        box.uv1_count = 4;
        box.uv1 = new UvPair[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // These faces index uv1, not the vertices. The two triangles share the diagonal from 0 to
        // 2 and so cover the unit square. The test later reads c2 of the second one and expects 3.
        box.uv1_faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
        auto* key = new ObjectKeyframe{};
        key->time = 1.5;
        key->position = {7, 8, 9, 0, 0};
        key->visible = 1;
        box.keyframes = key;
        add_test_object("ball", 10);
        CObjectGroup group;
        group.setName("家具");
        // Members are held by name, so these strings must match the names given to add_test_object
        // above.
        group.addMember("箱子");
        group.addMember("ball");
        g_object_groups.addGroup(group);

        add_test_character("Bob", 20);

        create_cloth_set();
        g_cloth_sets[0].garment_count = 1;
        // The first garment of a new cloth set goes by the set's name.
        copy_to_field(g_cloth_sets[0].garments[0].name, "面片群-1");
        g_wind_count = 1;
        g_winds[0].speed = 3.5;
        g_winds[0].type = 1;

        write_wav(dir / "rain.wav");
        g_sound_keyframes.insert(sound_key(1.0, file("rain.wav").c_str()));
        g_narration_keyframes.insert(narration_key(4.0, "欢迎"));
    }

    // Everything a scene file keeps, as the writer puts it.
    Bytes scene_bytes() {
        // The bytes serve as a fingerprint of the whole scene: two equal results mean that nothing
        // a scene file stores has changed. The save is checked with EXPECT because a fatal
        // assertion can't be used in a function that returns a value. The file is removed so that
        // each call starts without one.
        const std::string path = file("snapshot.scn");
        EXPECT_TRUE(save_scene_file(path));
        Bytes bytes = read_file(path);
        fs::remove(path);
        return bytes;
    }
};

}  // namespace

// Two checks back each other up. The field checks show that values land in the right places, and
// the byte comparison at the end covers what they leave out.
TEST_F(SceneFileTest, EveryKindOfContentSavesAndReopensFieldByField) {
    build_rich_scene();
    const std::string path = file("rich.scn");
    ASSERT_TRUE(save_scene_file(path));
    const Bytes written = read_file(path);
    ASSERT_EQ(std::string(written.begin(), written.begin() + 3), "ver");

    clear_scene();
    // The camera keys, view values, lights and wind count are reset one by one besides
    // clear_scene. Left as they were, they would pass the checks below even if the reader skipped
    // them.
    clear_camera_keyframes();
    camera.eye[0] = 0;
    g_mouse_mode = 0;
    g_transform_speed = 1;
    set_default_lights();
    g_wind_count = 0;
    scripted.ui.reset();
    ASSERT_TRUE(open_scene_file(path));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g_file_version, kSceneFileVersion);

    EXPECT_FLOAT_EQ(camera.eye[0], 5);
    ASSERT_NE(camera.keyframes, nullptr);
    EXPECT_DOUBLE_EQ(camera.keyframes->time, 2.5);
    EXPECT_FLOAT_EQ(background[2], 0.3f);
    EXPECT_EQ(g_mouse_mode, 23);
    EXPECT_EQ(g_show_axes, 1);
    EXPECT_DOUBLE_EQ(g_transform_speed, 2.5);
    EXPECT_EQ(g_light_count, 2);
    EXPECT_DOUBLE_EQ(g_lights[1].position.z, 7);

    ASSERT_EQ(g_walls.walls.size(), 1u);
    EXPECT_FLOAT_EQ(g_walls.walls[0].height, 250);
    ASSERT_EQ(g_walls.walls[0].outline.size(), 2u);
    // The expected coordinates follow from the numbers given while building. The wall was added
    // with 100, the object "ball" with 10 puts its vertex 1 at x 12, and "Bob" with 20 puts his at
    // x 22.
    EXPECT_DOUBLE_EQ(g_walls.walls[0].outline[1].x, 100);
    ASSERT_EQ(g_roaming_areas.areas.size(), 1u);
    EXPECT_DOUBLE_EQ(g_roaming_areas.areas[0].vertices[1].x, 50);
    ASSERT_EQ(g_jump_areas.areas.size(), 1u);
    EXPECT_STREQ(g_jump_areas.areas[0].name, "门口");

    ASSERT_EQ(g_scene_object_count, 2);
    const SceneObject& box = g_scene_objects[0];
    EXPECT_STREQ(box.name, "箱子");
    EXPECT_STREQ(g_scene_objects[1].name, "ball");
    ASSERT_EQ(box.vertex_count, 4);
    EXPECT_DOUBLE_EQ(box.vertices[3].z, 6);
    EXPECT_DOUBLE_EQ(g_scene_objects[1].vertices[1].x, 12);
    ASSERT_NE(box.texture1, nullptr);
    EXPECT_EQ(box.texture1->tilesDown, 3);
    ASSERT_NE(box.uv1_faces, nullptr);
    EXPECT_EQ(box.uv1_faces[1].c2, 3);
    ASSERT_NE(box.keyframes, nullptr);
    EXPECT_DOUBLE_EQ(box.keyframes->position.y, 8);
    ASSERT_EQ(g_object_groups.groups.size(), 1u);
    EXPECT_EQ(g_object_groups.groups[0].getName(), "家具");
    EXPECT_EQ(g_object_groups.groups[0].members, (std::vector<std::string>{"箱子", "ball"}));

    ASSERT_EQ(g_character_count, 1);
    EXPECT_STREQ(g_characters[0].name, "Bob");
    ASSERT_EQ(g_characters[0].limb_count, 1);
    EXPECT_DOUBLE_EQ(g_characters[0].limbs[0].vertices[1].x, 22);

    ASSERT_EQ(g_cloth_set_count, 1);
    EXPECT_EQ(g_cloth_sets[0].garment_count, 1);
    EXPECT_EQ(g_wind_count, 1);
    EXPECT_DOUBLE_EQ(g_winds[0].speed, 3.5);

    ASSERT_EQ(g_sound_keyframes.keys().size(), 1u);
    EXPECT_EQ(g_sound_keyframes.keys()[0].path, file("rain.wav"));
    ASSERT_EQ(g_narration_keyframes.keys().size(), 1u);
    EXPECT_STREQ(g_narration_keyframes.keys()[0].text, "欢迎");

    // Nothing stored was lost or changed on the way.
    EXPECT_EQ(scene_bytes(), written);
}

// A section large enough that its geometry is decoded and finished off the reading thread:
// every record comes back whole with its normals and extremes, and a bad index in any record,
// found there, refuses the file as the reader would.
struct LargeSceneTest : SceneFileTest {
    static constexpr int kObjects = 300;
    static constexpr int kSide = 8;  // quads a side: 81 vertices, 128 faces
    static constexpr int kHugeSide = 40;  // a file of 36 MB, mapped

    // Grids whose heights vary, every seventh textured with its own UV faces, some with a key;
    // `side` quads a side.
    void build_large_scene(int side = kSide) {
        // The scene must be cleared before this runs: the object table is allocated afresh and
        // filled from the current count on, while the groups and the later checks count objects
        // from 0.
        write_bmp(dir / "wood.bmp");
        TextureImage* wood = g_texture_manager->getTexture(file("wood.bmp"));
        ASSERT_NE(wood, nullptr);
        ASSERT_TRUE(allocate_object_table());
        // A row has one vertex more than it has quads: 8 quads a side need 9 vertices, which gives
        // 81 vertices. With 40 quads a side it is 41, so 1681 vertices and 3200 faces an object.
        const int row = side + 1;
        for (int n = 0; n < kObjects; ++n) {
            SceneObject& o = g_scene_objects[g_scene_object_count++];
            make_test_mesh(o, ("grid" + std::to_string(n)).c_str(), n);
            // make_test_mesh fills in the whole object with a small mesh. Its arrays are freed
            // before the grid's own take their place, or they would leak.
            free_object_arrays(&o);
            o.vertex_count = row * row;
            o.face_count = 2 * side * side;
            o.vertices = new Point5[o.vertex_count];
            o.initial_vertices = new Point5[o.vertex_count];
            // The normals start as zeros, so nonzero ones in a reopened object have been computed
            // and not just carried over from here.
            o.vertex_normals = new Point5[o.vertex_count]();
            o.faces = new ObjectFace[o.face_count];
            for (int i = 0; i < o.vertex_count; ++i)
                o.vertices[i] = o.initial_vertices[i] = {double(i % row) + n, double(i / row), 0.1 * ((i * 7 + n) % 5), 0, 0};
            for (int q = 0, f = 0; q < side * side; ++q) {
                // This is the quad's first vertex. It steps by row, not by side, because of the
                // extra vertex on each line. With 8 quads a side, quad 9 starts at 1 * 9 + 1 = 10
                // and gives the faces 10, 11, 20 and 10, 20, 19.
                const int corner = q / side * row + q % side;
                o.faces[f++] = {corner, corner + 1, corner + row + 1, {}};
                o.faces[f++] = {corner, corner + row + 1, corner + row, {}};
            }
            // Objects 3, 10, 17 and so on up to 297 are textured. The bad index cases below depend
            // on this rule: 150 is textured, while 0, 298 and 299 are not.
            if (n % 7 == 3) {
                copy_to_field(o.texture1_file, file("wood.bmp"));
                o.texture1 = o.texture1_frames = wood;
                o.texture1_frame_count = 1;
                o.uv1_count = o.vertex_count;
                o.uv1 = new UvPair[o.uv1_count];
                for (int i = 0; i < o.uv1_count; ++i) o.uv1[i] = {double(i % row) / side, double(i / row) / side};
                o.uv1_faces = new ObjectFace[o.face_count];
                // There is one UV pair for each vertex in the same order, so the vertex indices of
                // the faces serve as UV indices too.
                std::copy(o.faces, o.faces + o.face_count, o.uv1_faces);
            }
            if (n % 50 == 0) {
                auto* key = new ObjectKeyframe{};
                key->time = n;
                key->visible = 1;
                o.keyframes = key;
            }
        }
        // One group of all, as a reader leaves a scene without groups.
        CObjectGroup all;
        // Saved without this group, the scene would come back with one that the first file lacks,
        // and the byte comparison after reopening would fail.
        all.setName("缺省组");
        for (int n = 0; n < kObjects; ++n) all.addMember(g_scene_objects[n].name);
        g_object_groups.addGroup(all);
    }
};

TEST_F(LargeSceneTest, LargeSectionsReopenWholeWithNormalsAndExtremes) {
    build_large_scene();
    const std::string path = file("large.scn");
    ASSERT_TRUE(save_scene_file(path));
    // This guards the test's premise: should the grids or the format shrink, it fails here and
    // does not quietly pass on a file too small to matter.
    ASSERT_GT(fs::file_size(path), size_t(1) << 20);
    const Bytes written = read_file(path);
    // What the reader must give each record, made here on the originals.
    std::vector<std::vector<Point5>> normals;
    std::vector<std::vector<Point5>> extremes;
    for (int n = 0; n < kObjects; ++n) {
        SceneObject& o = g_scene_objects[n];
        // The expected values are computed only after the save. The normals were still zeros when
        // save_scene_file was called, and the reader has to arrive at these numbers itself.
        compute_face_normals(&o);
        compute_object_bounds(&o);
        // The arrays are copied because clear_scene below drops the objects they belong to.
        normals.emplace_back(o.vertex_normals, o.vertex_normals + o.vertex_count);
        extremes.emplace_back(o.extremes, o.extremes + 6);
    }

    clear_scene();
    scripted.ui.reset();
    ASSERT_TRUE(open_scene_file(path));
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(g_scene_object_count, kObjects);
    for (int n = 0; n < kObjects; ++n) {
        SCOPED_TRACE(n);
        const SceneObject& o = g_scene_objects[n];
        // This check is fatal because the loop below indexes the saved normals by the reopened
        // object's vertex count.
        ASSERT_EQ(o.vertex_count, int(normals[n].size()));
        for (int i = 0; i < o.vertex_count; ++i) {
            EXPECT_DOUBLE_EQ(o.vertex_normals[i].x, normals[n][i].x);
            EXPECT_DOUBLE_EQ(o.vertex_normals[i].y, normals[n][i].y);
            EXPECT_DOUBLE_EQ(o.vertex_normals[i].z, normals[n][i].z);
        }
        for (int e = 0; e < 6; ++e) {
            EXPECT_DOUBLE_EQ(o.extremes[e].x, extremes[n][e].x);
            EXPECT_DOUBLE_EQ(o.extremes[e].y, extremes[n][e].y);
            EXPECT_DOUBLE_EQ(o.extremes[e].z, extremes[n][e].z);
        }
        EXPECT_EQ(o.uv1_faces != nullptr, n % 7 == 3);
    }
    EXPECT_EQ(scene_bytes(), written);
}

// A large file has its pages dropped as its records are decoded: every byte still comes back.
TEST_F(LargeSceneTest, ALargeFileDroppedAsItIsDecodedComesBackWhole) {
    // With 40 quads a side the same scene has 25 times as many faces, which lifts the file over
    // the 32 MB checked below.
    build_large_scene(kHugeSide);
    const std::string path = file("huge.scn");
    ASSERT_TRUE(save_scene_file(path));
    ASSERT_GT(fs::file_size(path), size_t(32) << 20);
    const Bytes written = read_file(path);
    clear_scene();
    scripted.ui.reset();
    ASSERT_TRUE(open_scene_file(path));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(scene_bytes(), written);
}

// Each case spoils a single index in one object out of 300, so the file is sound up to that record
// and after it. The refusal must not depend on where the record lies.
TEST_F(LargeSceneTest, ABadIndexInAnyRecordOfALargeSectionRefusesTheFile) {
    // Which record, whether its faces or its UV faces point past their arrays, and the grids'
    // size (the last case a file whose pages are dropped as it is read).
    struct Case {
        int object;
        bool uv;
        int side = kSide;
    };
    // The objects are the last, the first, the middle one and the last but one. Object 150 is the
    // UV case because 150 % 7 is 3, which makes it a textured grid.
    const Case cases[] = {{kObjects - 1, false}, {0, false}, {kObjects / 2, true}, {kObjects - 2, false, kHugeSide}};
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.object);
        // The previous case leaves object "A" in the scene, which would shift the grids' numbers.
        clear_scene();
        build_large_scene(bad.side);
        SceneObject& o = g_scene_objects[bad.object];
        // This ties the cases to the texturing rule in build_large_scene: if either changes alone,
        // the test stops here and does not spoil the wrong array.
        ASSERT_EQ(o.uv1_faces != nullptr, bad.uv);
        ObjectFace* const faces = bad.uv ? o.uv1_faces : o.faces;
        ASSERT_NE(faces, nullptr);
        // The index is the first one past the end, the hardest to catch. A small grid has vertices
        // 0 to 80, and c1 of face 64 becomes 81. The save still has to succeed, since it is the
        // reader that must refuse the file.
        faces[o.face_count / 2].c1 = bad.uv ? o.uv1_count : o.vertex_count;
        const std::string path = file("bad.scn");
        ASSERT_TRUE(save_scene_file(path));

        clear_scene();
        // The scene is given content of its own, so that a refused file has something to damage.
        // The snapshot taken next is compared after the attempt.
        add_test_object("A", 0);
        const Bytes before = scene_bytes();
        scripted.ui.reset();
        EXPECT_FALSE(open_scene_file(path));
        const std::vector<std::string> shown = messages();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), path + "该文件已损坏，不能载入.");
        // The message must be shown once, even if more than one step of the load notices the
        // damage.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), shown.back()), 1);
        EXPECT_EQ(scene_bytes(), before);
    }
}

// Another program cuts a large file short in place while it is being read: the bytes it lost
// would have killed the program; instead the file is refused as unreadable and the scene stays
// as it was. Where the reader is when the cut comes and how much is left vary.
TEST_F(LargeSceneTest, ALargeFileCutShortWhileItIsReadIsRefused) {
    // Cuts the file to `keep` of its size when the reader first reports `at` percent of the
    // objects read.
    struct CuttingUi : ScriptedUiServices {
        std::string path;
        int at = 0;
        double keep = 0;
        bool cut = false;
        // The progress reports are used as a clock: they tell how far the reader has come, so the
        // cut can be made in the middle of a load without a second program.
        void waitSetProgress(int percent) override {
            ScriptedUiServices::waitSetProgress(percent);
            // Progress goes on being reported after the cut. Without the flag, each later report
            // would shorten the file again by the same share.
            if (cut || percent < at) return;
            cut = true;
            // truncate shortens the same file in place, which takes the lost pages away from an
            // existing mapping as well. Touching such a page raises SIGBUS. Writing a new file
            // under the same name could leave the old mapping whole and test nothing.
            ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(fs::file_size(path) * keep)), 0);
        }
    };
    const struct {
        const char* what;
        int at;
        double keep;
    } cases[] = {
        {"cut ahead of the reader", 10, 0.75},
        {"cut behind the reader", 60, 0.25},
        {"last page gone", 0, 0.9999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_scene();
        build_large_scene(kHugeSide);
        const std::string path = file("cut.scn");
        ASSERT_TRUE(save_scene_file(path));
        ASSERT_GT(fs::file_size(path), size_t(32) << 20);
        clear_scene();
        add_test_object("A", 0);
        const Bytes before = scene_bytes();

        CuttingUi ui;
        ui.path = path;
        ui.at = c.at;
        ui.keep = c.keep;
        set_ui_services(&ui);
        const bool opened = open_scene_file(path);
        // The scripted services are put back before the first assertion that can leave the test.
        // `ui` is a local object, and a pointer to it must not stay installed after it is gone.
        set_ui_services(&scripted.ui);
        // If the cut was not made, a refusal would say nothing about how the reader deals with it.
        ASSERT_TRUE(ui.cut);
        EXPECT_FALSE(opened);
        // The messages are read from `ui`, because it was the installed service while the file was
        // opened.
        const std::vector<std::string> shown = ui.texts("message");
        ASSERT_FALSE(shown.empty());
        // Lost bytes are reported as a read error with the system's text for EIO. They are not
        // reported as damage, since the content of the file was not at fault.
        EXPECT_EQ(shown.back(), path + " 不能打开: " + std::strerror(EIO));
        EXPECT_EQ(std::count(shown.begin(), shown.end(), shown.back()), 1);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), path + "该文件已损坏，不能载入."), 0);
        EXPECT_EQ(scene_bytes(), before);
    }
}

TEST_F(SceneFileTest, MergeAppendsItemsAndReplacesTracksAndStoredLightFields) {
    // The file: a wall, object B, character Cy, a camera without keys, one light, other tracks.
    add_test_wall(30);
    add_test_object("B", 5);
    add_test_character("Cy", 1);
    g_light_count = 1;
    g_lights[0].position = {9, 9, 9, 0, 0};
    g_sound_keyframes.insert(sound_key(3.0, "b.wav"));
    g_narration_keyframes.insert(narration_key(5.0, "file"));
    const std::string path = file("other.scn");
    ASSERT_TRUE(save_scene_file(path));

    // The scene: a wall, object A, character Ann, camera keys, three lights, its own tracks.
    clear_scene();
    add_test_wall(10);
    add_test_object("A", 0);
    add_test_character("Ann", 0);
    camera.keyframes = camera_key(1.0);
    set_default_lights();
    g_lights[1].position = {4, 4, 4, 0, 0};
    g_sound_keyframes.insert(sound_key(1.0, "a.wav"));

    // The answer No means merge, Yes means replace, and Cancel leaves without loading.
    scripted.ui.answers = {MessageAnswer::No};
    ASSERT_TRUE(open_scene_file(path));
    EXPECT_EQ(messages(), std::vector<std::string>{"载入场景文件, 替换现有场景吗 ? \n 不替换将融合现有场景。"});
    // The scene's own items stay in front and the file's are appended, so the wall of length 10
    // comes before the one of length 30. Objects and characters follow the same order.
    ASSERT_EQ(g_walls.walls.size(), 2u);
    EXPECT_DOUBLE_EQ(g_walls.walls[0].outline[1].x, 10);
    EXPECT_DOUBLE_EQ(g_walls.walls[1].outline[1].x, 30);
    ASSERT_EQ(g_scene_object_count, 2);
    EXPECT_STREQ(g_scene_objects[0].name, "A");
    EXPECT_STREQ(g_scene_objects[1].name, "B");
    ASSERT_EQ(g_character_count, 2);
    EXPECT_STREQ(g_characters[1].name, "Cy");
    ASSERT_NE(camera.keyframes, nullptr);  // the file's camera has none: ours stay
    EXPECT_DOUBLE_EQ(camera.keyframes->time, 1.0);
    // The count is taken from the file even though it is lower than the scene's. The entries past
    // it keep their values and are merely out of use.
    EXPECT_EQ(g_light_count, 1);
    EXPECT_DOUBLE_EQ(g_lights[0].position.x, 9);
    EXPECT_DOUBLE_EQ(g_lights[1].position.x, 4);  // beyond the stored count: as it was
    // Tracks are replaced and not joined: a.wav at 1.0 is gone, and only the file's key is left.
    ASSERT_EQ(g_sound_keyframes.keys().size(), 1u);
    EXPECT_STREQ(g_sound_keyframes.keys()[0].path, "b.wav");
    ASSERT_EQ(g_narration_keyframes.keys().size(), 1u);
    EXPECT_STREQ(g_narration_keyframes.keys()[0].text, "file");

    // A file whose camera has keys replaces ours; Cancel changes nothing at all.
    camera.keyframes->time = 7.0;
    const std::string keyed = file("keyed.scn");
    ASSERT_TRUE(save_scene_file(keyed));
    camera.keyframes->time = 1.0;
    const Bytes before = scene_bytes();
    scripted.ui.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(open_scene_file(keyed));
    EXPECT_EQ(scene_bytes(), before);
    scripted.ui.answers = {MessageAnswer::No};
    ASSERT_TRUE(open_scene_file(keyed));
    EXPECT_DOUBLE_EQ(camera.keyframes->time, 7.0);
    // The saved file holds A and B, as does the scene, so merging gives 2 + 2 objects. Equal names
    // are not folded together.
    EXPECT_EQ(g_scene_object_count, 4);
}

TEST_F(SceneFileTest, EmptyAndTemporaryScenesAreReplacedWithoutAQuestion) {
    add_test_object("file", 0);
    // The file's name is what makes the scene temporary here. In the merge test, opening other.scn
    // over a scene with content brings up the question, while this file replaces the object "mine"
    // without one.
    const std::string path = file("user_tmp_9_9_9_9_copy.scn");
    ASSERT_TRUE(save_scene_file(path));
    clear_scene();
    // Areas and lights alone do not make a scene.
    g_roaming_areas.addArea(triangle_area(5));
    ASSERT_TRUE(open_scene_file(path));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(g_roaming_areas.areas.empty());
    add_test_object("mine", 1);
    ASSERT_TRUE(open_scene_file(path));
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(g_scene_object_count, 1);
    EXPECT_STREQ(g_scene_objects[0].name, "file");
}

TEST_F(SceneFileTest, MissingAndUnwritableFilesAreReported) {
    EXPECT_FALSE(open_scene_file(file("none.scn")));
    EXPECT_FALSE(save_scene_file(file("no/such/folder/x.scn")));
    // Both messages come in the order of the calls. A missing scene has a text of its own, while a
    // failed write adds the system's reason, here ENOENT because the folder does not exist.
    EXPECT_EQ(messages(), (std::vector<std::string>{file("none.scn") + "该文件不存在.",
                                                    "文件'" + file("no/such/folder/x.scn") + "'不能写." + system_reason(ENOENT)}));
}

namespace {

// A scene file as an older writer made it: one item in each section that its version holds, the
// others empty. Version 0 writes no header.
Bytes older_scene(int32_t version) {
    // The sections are written by hand in file order, and no section carries a mark of its kind. A
    // reader finds its place only by knowing which sections a version holds, so the order here
    // must not change.
    Archive ar = Archive::toMemory();
    write_older_view_state(ar, version, 0, 1.5, 21);
    ar.writeInt32(1);  // lights
    ar.writeInt32(1);
    for (int i = 0; i < 12; ++i) ar.writeDouble(0.25);
    // The mesh version names the first version with the newer wall layout, hence >=. The constants
    // ending in After name the last version without a section, hence > in the tests below.
    if (version >= kWallMeshVersion) {
        CWallSet walls;
        CWall wall;
        wall.appendPoint({0, 0});
        wall.appendPoint({40, 0});
        wall.rebuildMesh();
        walls.addWall(wall);
        walls.writeSection(ar);
    } else if (version > kSceneWallsAfter) {
        ar.writeInt32(1);
        ar.writeText("墙");
        ar.writeFloat(10);
        ar.writeFloat(300);
        // The texture fields sit between the wall's sizes and its outline, so they can't be moved
        // to the end of the record.
        if (version >= kWallTextureVersion) {
            ar.writeText("");
            ar.writeInt32(1);
            ar.writeInt32(1);
        }
        ar.writeInt32(2);
        for (double d : {0.0, 0.0, 40.0, 0.0}) ar.writeDouble(d);
    }
    for (bool named : {false, true}) {
        // The pass with named false writes the roaming areas, the pass with named true the jump
        // areas. They share one layout except for the name in front, and each has its own version
        // gate.
        if (version <= (named ? kSceneJumpAreasAfter : kSceneRoamingAreasAfter)) continue;
        ar.writeInt32(1);
        if (named) ar.writeText("出口");
        ar.writeInt32(3);
        for (double d : {0.0, 0.0, 9.0, 0.0, 0.0, 9.0}) ar.writeDouble(d);
    }
    write_object_count_header(ar, 0);
    // In this group of sections only the object groups depend on the version. The counts around
    // them are written for each version, and zero stands for an empty section.
    if (version > 20040904) ar.writeInt32(0);  // groups
    ar.writeInt32(0);  // characters
    ar.writeInt32(0);  // garments
    if (version > kSceneSoundsAfter) {
        ar.writeInt32(1);
        for (double d : {2.0, 8.0, 1.0}) ar.writeDouble(d);
        ar.writeInt32(0);
        ar.writeText("old.wav");
    }
    if (version > kSceneNarrationsAfter) {
        ar.writeInt32(1);
        ar.writeDouble(3.0);
        for (int v : {100, 0, 0}) ar.writeInt32(v);
        ar.writeText("旧");
        ar.writeText("");
    }
    return ar.bytes();
}

}  // namespace

TEST_F(SceneFileTest, OlderFilesOpenWithTheSectionsOfTheirVersion) {
    struct Case {
        int32_t version;
        bool walls, roaming, jump, sounds, narration;
    } cases[] = {
        {0, false, false, false, false, false},
        {20040923, false, false, false, false, false},
        {20040924, true, false, false, false, false},
        {20050908, true, false, false, false, false},
        {20050911, true, true, false, false, false},
        {20090409, true, true, true, false, false},
        {20090410, true, true, true, true, false},
        {20200205, true, true, true, true, false},
        {20200206, true, true, true, true, true},
        {20991231, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        clear_scene();
        // These keys show whether a track was touched: a file without a track leaves them, a file
        // with one replaces them. Tracks alone do not bring up the question, so no message is
        // expected.
        g_sound_keyframes.insert(sound_key(9.0, "kept.wav"));
        g_narration_keyframes.insert(narration_key(9.0, "kept"));
        g_mouse_mode = 0;
        const std::string path = file("old_" + std::to_string(c.version) + ".scn");
        write_file(path, older_scene(c.version));
        scripted.ui.reset();
        ASSERT_TRUE(open_scene_file(path));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(g_file_version, c.version);
        // This is the 21 that older_scene passes to write_older_view_state. The mode is set to 0
        // before each case, so it can't be left over from the previous one.
        EXPECT_EQ(g_mouse_mode, 21);
        EXPECT_EQ(g_light_count, 1);
        EXPECT_EQ(g_walls.walls.size(), c.walls ? 1u : 0u);
        EXPECT_EQ(g_roaming_areas.areas.size(), c.roaming ? 1u : 0u);
        EXPECT_EQ(g_jump_areas.areas.size(), c.jump ? 1u : 0u);
        // at(0) throws if a track came back empty, which fails the test and avoids reading past
        // the end.
        EXPECT_STREQ(g_sound_keyframes.keys().at(0).path, c.sounds ? "old.wav" : "kept.wav");
        EXPECT_STREQ(g_narration_keyframes.keys().at(0).text, c.narration ? "旧" : "kept");
    }
}

TEST_F(SceneFileTest, DamagedFilesLeaveTheSceneAsItWas) {
    build_rich_scene();
    const Bytes good = [&] {
        Bytes b = scene_bytes();
        return b;
    }();
    // The scene the damaged files are opened into.
    clear_scene();
    // The key made by build_rich_scene is dropped here, before a new one is stored in the same
    // pointer below.
    clear_camera_keyframes();
    add_test_wall(10);
    add_test_object("A", 0);
    add_test_character("Ann", 0);
    camera.keyframes = camera_key(1.0);
    g_sound_keyframes.insert(sound_key(1.0, "a.wav"));
    g_narration_keyframes.insert(narration_key(1.0, "mine"));
    const Bytes before = scene_bytes();

    std::vector<Bytes> damaged;
    // The cuts are spread evenly over the file, so they fall in different sections. For 23000
    // bytes the step is 1000, and the files kept are 7, 1007 and so on up to 22007 bytes long.
    for (size_t cut = 7; cut < good.size(); cut += good.size() / 23) damaged.emplace_back(good.begin(), good.begin() + cut);
    damaged.emplace_back(good.begin(), good.end() - 1);  // inside the narration text
    // The narration text's length (before its 4 bytes and the empty voice) blown up.
    Bytes huge_length = good;
    // The last 12 bytes are the text's length, its 4 bytes and the voice's length. Offset 3 is the
    // highest byte of a little-endian length, so 4 becomes 0x7F000004, about 2.1 billion. It is
    // still positive, so a check for negative lengths alone would let it through.
    huge_length[good.size() - 12 + 3] = 0x7F;
    damaged.push_back(huge_length);
    // Bytes after the narration track, the last section: a damaged end, not a longer file.
    for (size_t extra : {1, 4, 300}) {
        Bytes longer = good;
        // The added bytes are zeros. Four of them look just like the count of one more empty
        // section, so they can be told from real content only by knowing where the file should
        // end.
        longer.resize(good.size() + extra, 0);
        damaged.push_back(longer);
    }
    // A load can register textures before it reaches the damage. The counts are taken here, with
    // the textures of the scenes above already in, and a refused file must not add to them.
    const size_t textures = g_texture_manager->entries.size();
    const std::vector<std::string> required = g_texture_manager->requiredNames;
    // Both ways of loading are tried, because replacing and merging must each be able to give the
    // old scene back.
    for (MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
        for (size_t i = 0; i < damaged.size(); ++i) {
            SCOPED_TRACE(i);
            const std::string path = file("damaged.scn");
            write_file(path, damaged[i]);
            scripted.ui.reset();
            scripted.ui.answers = {answer};
            EXPECT_FALSE(open_scene_file(path));
            const std::vector<std::string> shown = messages();
            EXPECT_EQ(shown.back(), path + "该文件已损坏，不能载入.");
            EXPECT_EQ(std::count(shown.begin(), shown.end(), shown.back()), 1);  // once, however many readers saw it
            EXPECT_EQ(scene_bytes(), before);
            EXPECT_EQ(g_texture_manager->entries.size(), textures);
            EXPECT_EQ(g_texture_manager->requiredNames, required);
            EXPECT_NE(g_texture_manager, nullptr);
            // Drawing has to be on again after a refused load too, or the scene would be intact
            // but not shown.
            EXPECT_TRUE(g_drawing_enabled);
        }
    }
}

// Each version ends with a different section; bytes after it are damage whatever it is.
TEST_F(SceneFileTest, BytesAfterTheLastSectionOfEachVersionAreDamage) {
    for (int32_t version : {0, 20040923, 20090409, 20090410, 20200205, 20200206}) {
        SCOPED_TRACE(version);
        clear_scene();
        add_test_object("A", 0);
        const Bytes before = scene_bytes();
        Bytes longer = older_scene(version);
        // The extra byte follows the garment count for versions up to 20090409, the sound track
        // for 20090410 and 20200205, and the narration track for 20200206.
        longer.push_back(0);
        const std::string path = file("longer.scn");
        write_file(path, longer);
        for (MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
            scripted.ui.reset();
            scripted.ui.answers = {answer};
            EXPECT_FALSE(open_scene_file(path));
            EXPECT_EQ(messages(), (std::vector<std::string>{"载入场景文件, 替换现有场景吗 ? \n 不替换将融合现有场景。",
                                                            path + "该文件已损坏，不能载入."}));
            EXPECT_EQ(scene_bytes(), before);
        }
        // The same bytes without the extra one must open. This shows that the single byte was the
        // reason for the refusal.
        longer.pop_back();
        write_file(path, longer);
        clear_scene();
        scripted.ui.reset();
        EXPECT_TRUE(open_scene_file(path));
    }
}

TEST_F(SceneFileTest, CompactionDropsEmptiedObjectsAndKeepsWhatNoFileHolds) {
    // The reference is still used after two more objects are added, which relies on the table not
    // moving as it fills.
    SceneObject& first = add_test_object("first", 0);
    add_test_object("gone", 5);
    SceneObject& last = add_test_object("last", 10);
    // A scene file does not hold the flags and the link set here. Compaction goes through such a
    // file, so it has to carry them across on its own.
    first.cyclic = 1;
    copy_to_field(last.link_path, "\\文档\\说明.htm");
    last.name_visible = 1;
    last.texture2_shown = 0;
    Character& bob = add_test_character("Bob", 0);
    bob.cyclic = 1;
    bob.name_visible = 1;
    // An object counts as emptied when its arrays are gone and its vertex count is 0. It still
    // takes up a place in the table until compaction.
    free_object_arrays(&g_scene_objects[1]);
    g_scene_objects[1].vertex_count = 0;

    ASSERT_TRUE(compact_object_table());
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(fs::exists(temporary_scene_path()));
    ASSERT_EQ(g_scene_object_count, 2);
    EXPECT_STREQ(g_scene_objects[0].name, "first");
    EXPECT_STREQ(g_scene_objects[1].name, "last");
    EXPECT_EQ(g_scene_objects[0].cyclic, 1);
    // The object "last" moves from place 2 to place 1, and what is carried over must move with it.
    // Taken by the old place, it would get the values of "gone", which has no link path.
    EXPECT_EQ(g_scene_objects[1].cyclic, 0);
    EXPECT_STREQ(g_scene_objects[1].link_path, "\\文档\\说明.htm");
    EXPECT_EQ(g_scene_objects[1].name_visible, 1);
    EXPECT_EQ(g_scene_objects[1].texture2_shown, 0);
    EXPECT_EQ(g_characters[0].cyclic, 1);
    EXPECT_EQ(g_characters[0].name_visible, 1);
}

TEST_F(SceneFileTest, ClearSceneEmptiesTablesAndTracks) {
    build_rich_scene();
    clear_scene();
    EXPECT_FALSE(scene_has_content());
    // The table itself is released, not just emptied, so code that fills it directly has to
    // allocate it first, as build_large_scene does.
    EXPECT_EQ(g_scene_objects, nullptr);
    EXPECT_TRUE(g_roaming_areas.areas.empty());
    EXPECT_TRUE(g_jump_areas.areas.empty());
    EXPECT_TRUE(g_sound_keyframes.keys().empty());
    EXPECT_TRUE(g_narration_keyframes.keys().empty());
    EXPECT_TRUE(g_drawing_enabled);
    // errno is set directly before the call, since other library calls in between could change it.
    // The number appears in the message as it is.
    errno = 5;
    show_last_error("CreateEx");
    EXPECT_EQ(messages(), std::vector<std::string>{"CreateEx failed: GetLastError returned 5\n"});
}

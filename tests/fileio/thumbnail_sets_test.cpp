// The thumbnail renderer's private sets: object, DXF, 3DS and body files load into records of
// their own, the scene's tables and cursor stay as they were, damaged files add nothing, and the
// bounding box follows its rules.
#include "fileio/thumbnail_sets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileio/body_files.h"
#include "fileio/thumbnail_test_files.h"
#include "render/render_globals.h"
#include "scene/scene_object.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using namespace thumbnail_files;

namespace {

// SetUp notes the scene's table, count and cursor, and TearDown compares them, so each test here
// also checks that the sets left the scene alone. A test that moves the cursor for its own needs
// must put it back before it ends.
class ThumbnailSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_test_folder("thumbnail_sets");
        // A scene the sets must not touch.
        scene_box = add_box_object("scene box", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {0, 0, 1, 0, 0});
        ASSERT_NE(scene_box, nullptr);
        g_current_object = scene_box;
        table = g_scene_objects;
        count = g_scene_object_count;
    }
    void TearDown() override {
        EXPECT_EQ(g_scene_objects, table);
        EXPECT_EQ(g_scene_object_count, count);
        EXPECT_EQ(g_current_object, scene_box);
        EXPECT_STREQ(scene_box->name, "scene box");
        // Freed only after the checks above, which still read scene_box. The cursor is cleared
        // too, so that no pointer from this test reaches the next one.
        free_object_table();
        g_current_object = nullptr;
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    ScopedScriptedUi scripted;
    fs::path dir;
    SceneObject* scene_box = nullptr;
    SceneObject* table = nullptr;
    int32_t count = 0;
};

std::vector<std::string> names(const CThumbnailObjectSet& set) {
    std::vector<std::string> out;
    for (const SceneObject& o : set.objects) out.push_back(o.name);
    return out;
}

TEST_F(ThumbnailSetTest, ObjectFilesReplaceTheSetAndKeepEveryObjectWithVertices) {
    SceneObject empty = blank_object_record(nullptr);
    copy_to_field(empty.name, "empty");
    // Of the three records the middle one has no vertices and is dropped. The two left share a
    // name: the first is renamed because a later one still holds "box", and the last then keeps
    // it, which gives box0002 and box.
    write_objects(dir / "three.ojt", {box_record("box", {0, 0, 0, 0, 0}, {4, 2, 1, 0, 0}, {1, 0, 0, 0, 0}), empty,
                                      box_record("box", {-1, -1, -1, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0})});
    write_objects(dir / "one.ojt", {box_record("other", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {0, 0, 1, 0, 0})});

    CThumbnailObjectSet set;
    set.loadObjectFile(file("one.ojt"));
    set.loadObjectFile(file("three.ojt"));
    EXPECT_EQ(names(set), (std::vector<std::string>{"box0002", "box"})) << "replaced, no question, names unique";
    EXPECT_TRUE(scripted.ui.texts("message").empty());
    copy_to_field(set.objects[1].name, "box0002");
    // The number is added to the whole name and does not replace digits already there: box0002 is
    // taken by objects[0], so objects[1] becomes box0002 followed by 0002.
    set.makeNameUnique(2);
    EXPECT_STREQ(set.objects[1].name, "box00020002");
    EXPECT_EQ(g_file_version, kObjectFileVersion);
    EXPECT_EQ(set.objects[0].diffuse.x, 1.0);
    // Six sides of two triangles each.
    EXPECT_EQ(set.objects[0].face_count, 12);
    EXPECT_NE(set.objects[0].vertex_normals, nullptr);
    // The loader leaves the scene's bounds on the set's box.
    EXPECT_EQ(g_scene_bounds[kMinX], -1.0);
    // In x the boxes span 0 to 4 and -1 to 0, so the bounds are -1 to 4 and the centre is 1.5. In
    // y they span 0 to 2 and -1 to 0, so the centre is 0.5.
    EXPECT_EQ(g_scene_bounds[kMaxX], 4.0);
    EXPECT_EQ(g_scene_centre[0], 1.5);
    EXPECT_EQ(g_scene_centre[1], 0.5);

    // More objects than the scene table can hold all load.
    std::vector<SceneObject> many;
    for (int i = 0; i < kMaxSceneObjects + 1; ++i)
        many.push_back(box_record("m", {double(i), 0, 0, 0, 0}, {i + 0.5, 1, 1, 0, 0}, {1, 1, 1, 0, 0}));
    // All of one name: each takes the next free number, without trying every one again.
    write_objects(dir / "many.ojt", std::move(many));
    set.loadObjectFile(file("many.ojt"));
    ASSERT_EQ(set.objects.size(), size_t(kMaxSceneObjects + 1));
    EXPECT_STREQ(set.objects[0].name, "m0002");
    EXPECT_STREQ(set.objects[1].name, "m0003");
    // The number is the index plus 2, padded to four digits, and simply grows to a fifth digit
    // when it needs one.
    EXPECT_STREQ(set.objects[kMaxSceneObjects - 1].name, "m10001");
    EXPECT_STREQ(set.objects[kMaxSceneObjects].name, "m") << "the last one holds the name alone by then";
}

// Each case first loads a good file into the same set, so an empty set afterwards shows that the
// failed load cleared the old objects as well as adding none. This differs from the body holder,
// which keeps its character when the file is missing.
TEST_F(ThumbnailSetTest, MissingAndDamagedObjectFilesLeaveTheSetEmpty) {
    write_objects(dir / "good.ojt", {box_record("box", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 0, 0, 0, 0})});
    const Bytes good = read_file(dir / "good.ojt");
    Bytes longer = good;
    // A single byte left over after the last object is enough for the file to count as damaged.
    longer.push_back(0);
    write_file(dir / "cut.ojt", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    write_file(dir / "longer.ojt", longer);
    write_file(dir / "noise.ojt", Bytes(300, 0xEE));
    struct Case {
        const char* name;
        std::string message;
    };
    for (const Case& c : {Case{"cut.ojt", "该文件已损坏，不能载入."}, Case{"longer.ojt", "该文件已损坏，不能载入."},
                          Case{"noise.ojt", "该文件已损坏，不能载入."}, Case{"missing.ojt", "该文件不存在."}}) {
        SCOPED_TRACE(c.name);
        scripted.ui.reset();
        CThumbnailObjectSet set;
        set.loadObjectFile(file("good.ojt"));
        set.loadObjectFile(file(c.name));
        EXPECT_TRUE(set.objects.empty());
        // The whole list is compared, so there must be exactly one message: the full path with the
        // text straight after it. The good load before it must say nothing.
        EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{file(c.name) + c.message}));
    }
}

TEST_F(ThumbnailSetTest, TheLoaderFollowsTheLastThreeLettersInAnyCase) {
    write_objects(dir / "a.OJT", {box_record("box", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 0, 0, 0, 0})});
    write_file(dir / "b.Dxf", Bytes{});
    const std::string faces = "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n1\n23\n1\n33\n0\n0\nEOF\n";
    write_file(dir / "b.Dxf", Bytes(faces.begin(), faces.end()));
    write_file(dir / "c.3dS", file_3ds({named_mesh("m", {vertex_list({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}),
                                                         face_list({{0, 1, 2}})})}));
    // The bytes are those of a.OJT, so the name alone decides that nothing is loaded.
    std::filesystem::copy_file(dir / "a.OJT", dir / "d.txt");
    for (const auto& [name, loaded] : {std::pair{"a.OJT", true}, std::pair{"b.Dxf", true}, std::pair{"c.3dS", true},
                                       std::pair{"d.txt", false}}) {
        SCOPED_TRACE(name);
        g_drawing_enabled = true;
        // A set comes back even for an extension without a loader; it is then empty, not null.
        const std::unique_ptr<CThumbnailObjectSet> set = load_thumbnail_set(file(name));
        EXPECT_EQ(!set->objects.empty(), loaded);
        // Drawing was on before the call and must be on after it, whether or not a loader ran.
        EXPECT_TRUE(g_drawing_enabled);
    }
}

TEST_F(ThumbnailSetTest, DxfPolylinesAndFacesBecomeObjectsWithTheirColours) {
    // DXF text is pairs of lines, a group code and its value. Here the vertices with 70 = 192
    // carry positions, and those with 70 = 128 carry a face as corner numbers in 71 to 73, counted
    // from 1. So 1, 2, 3 names the three positions of the wall.
    const std::string dxf =
        "0\nPOLYLINE\n8\nwall one\n0\nVERTEX\n10\n0\n20\n0\n30\n5\n70\n192\n0\nVERTEX\n10\n2\n20\n0\n30\n5\n70\n192\n"
        "0\nVERTEX\n10\n2\n20\n2\n30\n5\n70\n192\n0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n3\n"
        "0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n9\n0\nSEQEND\n"
        "0\nPOLYLINE\n8\nroof\n0\nVERTEX\n10\n0\n20\n4\n30\n0\n70\n192\n0\nSEQEND\n"
        "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n6\n21\n0\n31\n0\n12\n6\n22\n6\n32\n0\n13\n0\n23\n6\n33\n0\n0\nEOF\n";
    write_file(dir / "mesh.dxf", Bytes(dxf.begin(), dxf.end()));
    CThumbnailObjectSet set;
    set.importDxf(file("mesh.dxf"));
    // The layer name is cut at its first space, so "wall one" becomes wall. The roof has a
    // position but no face and is still added, and the loose 3DFACE goes into an object of its
    // own.
    ASSERT_EQ(names(set), (std::vector<std::string>{"wall", "roof", "object"}));
    EXPECT_TRUE(scripted.ui.texts("message").empty()) << "no question for an empty set";
    const SceneObject& wall = set.objects[0];
    EXPECT_EQ(wall.face_count, 1) << "the face naming vertex 9 is left out";
    // The file's z of 5 comes in with its sign turned.
    EXPECT_EQ(wall.vertices[0].z, -5.0);
    // The corners have x of 0, 2 and 2: the extremes give 1, where an average would give 4/3.
    EXPECT_EQ(wall.centre.x, 1.0) << "the middle of the extremes";
    EXPECT_EQ(wall.specular.x, 0.02);
    EXPECT_EQ(wall.material_weight, 1.0);
    const double expected[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 1}};  // the table from entry 1 on
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(set.objects[j].diffuse.x, expected[j][0]) << j;
        EXPECT_EQ(set.objects[j].diffuse.y, expected[j][1]) << j;
        EXPECT_EQ(set.objects[j].diffuse.z, expected[j][2]) << j;
    }
    // The four corners of the 3DFACE are split into two triangles.
    EXPECT_EQ(set.objects[2].face_count, 2);
    EXPECT_EQ(g_scene_bounds[kMaxX], 6.0);

    // A set holding objects asks first: No adds, Yes replaces, Cancel changes nothing.
    struct Answer {
        MessageAnswer answer;
        size_t objects;
    };
    // The answers run on one set, so their order matters: No makes 3 + 3 = 6, Yes brings it back
    // to 3, and Cancel leaves those 3.
    for (const Answer& a : {Answer{MessageAnswer::No, 6}, Answer{MessageAnswer::Yes, 3}, Answer{MessageAnswer::Cancel, 3}}) {
        scripted.ui.reset();
        scripted.ui.answers.push_back(a.answer);
        set.importDxf(file("mesh.dxf"));
        EXPECT_EQ(set.objects.size(), a.objects);
        EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{" 替换所有已经存在的物体 ?"}));
    }
    scripted.ui.reset();
    set.importDxf(file("missing.dxf"));
    // The set still holds objects, yet the only message is the missing file: the question is not
    // asked when there is nothing to import.
    EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{file("missing.dxf") + "该文件不存在."}));
}

TEST_F(ThumbnailSetTest, ThreeDsMeshesTakeTheirMaterialColours) {
    const std::vector<Point5> triangle = {{0, 0, 0, 0, 0}, {1, 0, 2, 0, 0}, {0, 3, 0, 0, 0}};
    // The mesh "early" has faces but no vertices, and no object exists yet that its orange could
    // colour. The grey mesh names no material and so keeps the default of 0.5, and its second face
    // names vertex 7 of a three-vertex list.
    write_file(dir / "scene.3ds",
               file_3ds({material("orange", 255, 128, 0), material("blue", 0, 0, 255),
                         named_mesh("early", {face_list({{0, 1, 2}}, {face_material("orange")})}),
                         named_mesh("grey", {vertex_list(triangle), face_list({{0, 1, 2}, {0, 1, 7}})}),
                         named_mesh("coloured", {vertex_list(triangle), face_list({{0, 1, 2}}, {face_material("blue")})}),
                         named_mesh("no vertices", {vertex_list({}), face_list({}, {face_material("orange")})})}));
    CThumbnailObjectSet set;
    set.import3ds(file("scene.3ds"));
    ASSERT_EQ(names(set), (std::vector<std::string>{"grey", "coloured"})) << "meshes without vertices are not added";
    const SceneObject& grey = set.objects[0];
    EXPECT_EQ(grey.face_count, 1) << "a corner beyond the vertices drops its face";
    EXPECT_EQ(grey.diffuse.x, 0.5);
    EXPECT_EQ(grey.diffuse.y, 0.5);
    EXPECT_EQ(grey.diffuse.z, 0.5);
    EXPECT_NEAR(grey.vertices[1].y, 2.0, 1e-6) << "the file's z is the scene's y";
    EXPECT_NEAR(grey.vertices[2].z, 3.0, 1e-6);
    // Blue first, then the face material of the mesh without vertices colours it orange.
    const SceneObject& coloured = set.objects[1];
    EXPECT_EQ(coloured.diffuse.x, 1.0);
    // 128 / 255 = 0.50196: the file's colour bytes are scaled to the range 0 to 1.
    EXPECT_NEAR(coloured.diffuse.y, 0.50196, 1e-5);
    EXPECT_EQ(coloured.diffuse.z, 0.0);
    EXPECT_EQ(set.materialNames, (std::vector<std::string>{"orange", "blue"}));
    ASSERT_EQ(set.materialDiffuse.size(), 2u);

    // A chunk that claims more than the file holds: nothing of the file is added.
    Bytes cut = file_3ds({named_mesh("cut", {vertex_list(triangle), face_list({{0, 1, 2}})})});
    // Only the end is cut off; the lengths written in the chunk headers still count the four lost
    // bytes.
    cut.resize(cut.size() - 4);
    write_file(dir / "cut.3ds", cut);
    // The set is not empty, so an answer is supplied. With No the old objects stay, and a mesh
    // taken from the cut file would show as a third name.
    scripted.ui.answers.push_back(MessageAnswer::No);
    set.import3ds(file("cut.3ds"));
    EXPECT_EQ(names(set), (std::vector<std::string>{"grey", "coloured"}));
}

TEST_F(ThumbnailSetTest, TheBoundingBoxStartsFromTenEitherWay) {
    CThumbnailObjectSet set;
    g_scene_centre[0] = 77;
    set.computeBoundingBox();
    // The bounds hold a minimum and a maximum for each axis in turn, so even entries are minima
    // and odd ones maxima.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(g_scene_bounds[k], k % 2 ? 10.0 : -10.0);
    EXPECT_EQ(g_scene_centre[0], 77.0) << "an empty set keeps the centre";

    set.objects.push_back(box_record("a", {0, 1, 2, 0, 0}, {4, 3, 5, 0, 0}, {1, 1, 1, 0, 0}));
    set.computeBoundingBox();
    EXPECT_EQ(g_scene_bounds[kMinX], 0.0);
    EXPECT_EQ(g_scene_bounds[kMaxX], 4.0);
    EXPECT_EQ(g_scene_centre[0], 2.0);
    // The middle of the z range: (2 + 5) / 2 = 3.5.
    EXPECT_EQ(g_scene_centre[2], 3.5);

    // A first box of exactly +-10 is replaced by the next object's instead of extended.
    set.clear();
    // This box equals the starting values, so it looks the same as no box at all. The second
    // object then sets the bounds to 0 and 1, though the first reaches from -10 to 10.
    set.objects.push_back(box_record("ten", {-10, -10, -10, 0, 0}, {10, 10, 10, 0, 0}, {1, 1, 1, 0, 0}));
    set.objects.push_back(box_record("small", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}));
    set.computeBoundingBox();
    EXPECT_EQ(g_scene_bounds[kMinX], 0.0);
    EXPECT_EQ(g_scene_bounds[kMaxX], 1.0);
}

TEST_F(ThumbnailSetTest, BodyFilesLoadIntoTheHolderOnly) {
    Character body{};
    copy_to_field(body.name, "walker");
    ASSERT_TRUE(allocate_limb_block(&body));
    body.limb_count = 2;
    body.limbs[0] = box_record("leg", {0, 0, 0, 0, 0}, {1, 4, 1, 0, 0}, {1, 0, 0, 0, 0});
    body.limbs[1] = box_record("arm", {2, 0, 0, 0, 0}, {3, 4, 1, 0, 0}, {1, 0, 0, 0, 0});
    ASSERT_TRUE(save_body_file(&body, file("walker.bdy")));
    discard_limb_block(body);
    // The cursor is set back to the scene box after the body is built and saved, so that
    // TearDown's check is about the holder's loads.
    g_current_object = scene_box;

    CThumbnailBodySet holder;
    holder.loadBodyFile(file("walker.bdy"));
    ASSERT_NE(holder.character, nullptr);
    EXPECT_STREQ(holder.character->name, "walker");
    EXPECT_EQ(holder.character->limb_count, 2);
    EXPECT_STREQ(holder.character->limbs[1].name, "arm");
    EXPECT_EQ(g_characters, nullptr) << "no character table is made";
    holder.loadBodyFile(file("walker.bdy"));
    EXPECT_EQ(holder.character->limb_count, 2) << "the second load replaces the first";

    // A file of 20111124 or older is read in the older limb layout: here the oldest, of 20030401.
    Archive old = Archive::toMemory();
    old.writeBytes("ver", 3);
    old.writeInt32(20030401);
    write_object_count_header(old, 1);
    old.writeInt32(1);
    old.writeText("old body");
    for (int i = 0; i < 9; ++i) old.writeDouble(i);  // centre, waist ring
    old.writeInt32(1);
    old.writeText("hip");
    // The two counts are not stored as they are: the 4 vertices are raised by the offset and the 2
    // faces lowered by it. The reader must undo both to find four vertices and two faces.
    for (int32_t v : {9, 9, 4 + g_object_file_count_offset, 9, 2 - g_object_file_count_offset}) old.writeInt32(v);
    for (int i = 0; i < 18; ++i) old.writeDouble(0.5);  // materials
    for (int i = 0; i < 6; ++i) old.writeInt32(0);       // parent, children
    for (int i = 0; i < 3; ++i) old.writeDouble(1);      // centre
    // Only every third value is not zero, so the vertices have x of 0, 3, 6 and 9 with y and z at
    // 0. That is why vertices[3].x is 9 below.
    for (int i = 0; i < 12; ++i) old.writeDouble(i % 3 == 0 ? i : 0);  // four vertices
    for (int i = 0; i < 3; ++i) old.writeDouble(8);
    for (int32_t c : {0, 1, 2, 0, 2, 3}) old.writeInt32(c);
    // Filler triples follow the real faces and must not be counted as faces: face_count is still
    // 2.
    for (int i = 0; i < g_object_file_pad_count * 3; ++i) old.writeInt32(i);
    write_file(dir / "old.bdy", old.bytes());
    holder.loadBodyFile(file("old.bdy"));
    EXPECT_EQ(g_file_version, 20030401);
    ASSERT_NE(holder.character, nullptr);
    EXPECT_STREQ(holder.character->name, "old body");
    ASSERT_EQ(holder.character->limb_count, 1);
    EXPECT_STREQ(holder.character->limbs[0].name, "hip");
    EXPECT_EQ(holder.character->limbs[0].face_count, 2);
    EXPECT_EQ(holder.character->limbs[0].vertices[3].x, 9.0);

    scripted.ui.reset();
    holder.loadBodyFile(file("missing.bdy"));
    EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{file("missing.bdy") + ".该文件不存在"}));
    EXPECT_NE(holder.character, nullptr) << "a missing file leaves the holder as it was";
    // freeCharacter also sets the pointer to null, so the holder can be tested for being empty
    // afterwards.
    holder.freeCharacter();
    EXPECT_EQ(holder.character, nullptr);
}

}  // namespace

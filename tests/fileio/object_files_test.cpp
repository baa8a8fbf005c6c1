// Object files opened into the scene (appended, uniquely named, grouped, selected), saved whole,
// selected or one at a time, object motion files, and damaged files that must change nothing.
#include "platform/part_files.h"
#include "fileio/object_files.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "animation/keyframes.h"
#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "render/texture_manager.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "support/folder_fixture.h"
#include "support/scene_file_fixture.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Stores v at offset at, lowest byte first, so 512 becomes 00 02 00 00. The cast to unsigned lets
// a negative value such as -1 shift cleanly into four FF bytes. Indexing is unchecked: the caller
// must make sure at + 4 lies within the buffer.
void put32(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Names come back in table order, so a comparison with the result checks the order of the groups
// as well as their names.
std::vector<std::string> group_names() {
    std::vector<std::string> names;
    for (const CObjectGroup& g : g_object_groups.groups) names.push_back(g.getName());
    return names;
}

// The numbers count from 1: number 3 stands for g_scene_objects[2]. A null selection and one
// without an array both give an empty list, so a caller that must tell a dropped selection from an
// empty one looks at g_object_selection itself.
std::vector<int32_t> selected_numbers() {
    if (!g_object_selection || !g_object_selection->objects) return {};
    return std::vector<int32_t>(g_object_selection->objects, g_object_selection->objects + g_object_selection->object_count);
}

// The object table, selection, texture manager and file version are globals shared by all tests in
// the process. Table and selection are emptied before and after each test; the manager and version
// are put back afterwards, so a test that needs textures creates its own manager and leaves it for
// TearDown to delete.
struct ObjectFileTest : FolderFixture {
    ObjectFileTest() : FolderFixture("object_files") {}
    void SetUp() override {
        FolderFixture::SetUp();
        free_object_table();
        clear_object_selection();
    }
    void TearDown() override {
        free_object_table();
        clear_object_selection();
        delete g_texture_manager;
        g_texture_manager = nullptr;
        g_file_version = 0;
        FolderFixture::TearDown();
    }

    // Appends a triangle pair in the form a read leaves it, with material values not the defaults.
    static SceneObject& add_object(const char* name, double x, int keys = 0) {
        // Called again for each object, so it has to keep a table that already exists. EXPECT is
        // used because gtest's ASSERT macros return without a value and cannot stand in a function
        // that returns one. The reference returned points into the table and dies with
        // free_object_table.
        EXPECT_TRUE(allocate_object_table());
        SceneObject& o = g_scene_objects[g_scene_object_count++];
        make_read_form_mesh(o, name, x);
        o.transparency = {0.1, 0.1, 0.1, 0, 0};
        o.material_weight = 1;
        o.fuzziness = 0.3;
        o.back_faces_visible = 1;
        ObjectKeyframe* prev = nullptr;
        // Builds a doubly linked list with times 0 to keys - 1: the first key becomes o.keyframes
        // and each later one hangs on its predecessor's next. With keys at 0 the loop does not run
        // and the object has no motion.
        for (int k = 0; k < keys; ++k) {
            auto* key = new ObjectKeyframe{};
            key->time = k;
            key->position = {x + k, 0, 0, 0, 0};
            key->orientation = {0, 0, 0, 1};
            key->visible = 1;
            key->previous = prev;
            (prev ? prev->next : o.keyframes) = key;
            prev = key;
        }
        // Normals and bounds are derived from the mesh, so they come after make_read_form_mesh has
        // filled it.
        compute_face_normals(&o);
        compute_object_bounds(&o);
        return o;
    }
    // Gives layer 1 one UV per vertex of the four-vertex mesh and UV faces that match its two
    // triangles. The UV arrays are new and go with the object, while the texture is only pointed
    // to and stays with whoever made it.
    static void give_texture(SceneObject& o, TextureImage* texture, const std::string& path) {
        copy_to_field(o.texture1_file, path);
        o.texture1 = o.texture1_frames = texture;
        o.texture1_frame_count = 1;
        o.uv1_count = 4;
        o.uv1 = new UvPair[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        o.uv1_faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    }
};

}  // namespace

// Saves, reads and saves again, then compares the two files. The three objects differ on purpose:
// one has two keys, one a texture with UV faces and a non-ASCII name, one a cleared solid flag
// with a single key.
TEST_F(ObjectFileTest, SavedFilesReadBackByteForByte) {
    g_texture_manager = new CTextureManager;
    write_bmp(dir / "wood.bmp");
    TextureImage* wood = g_texture_manager->getTexture(file("wood.bmp"));
    ASSERT_NE(wood, nullptr);
    // Tiling is changed from outside before the save, so that the check on tilesDown after the
    // read has a distinctive value to find.
    wood->tilesAcross = 2;
    wood->tilesDown = 5;
    add_object("plain", 0, 2);
    give_texture(add_object("木箱", 10), wood, file("wood.bmp"));
    add_object("third", 20, 1).solid = 0;
    ASSERT_TRUE(save_objects_file(file("a.ojt")));
    const Bytes first = read_file(dir / "a.ojt");
    ASSERT_EQ(std::string(first.begin(), first.begin() + 3), "ver");

    // The scene has to be empty here. With the objects still in place the read would append three
    // more and rename them, and the second save could not match the first.
    free_object_table();
    ASSERT_TRUE(open_object_file(file("a.ojt")));
    EXPECT_EQ(g_file_version, kObjectFileVersion);
    ASSERT_EQ(g_scene_object_count, 3);
    const SceneObject& box = g_scene_objects[1];
    EXPECT_STREQ(box.name, "木箱");
    // The same pointer as before shows that freeing the table left the texture alive and that the
    // read found it again through the manager.
    EXPECT_EQ(box.texture1, wood);
    EXPECT_EQ(wood->tilesDown, 5);
    EXPECT_EQ(box.uv1_faces[1].c2, 3);
    EXPECT_EQ(g_scene_objects[2].solid, 0);
    ASSERT_NE(g_scene_objects[0].keyframes, nullptr);
    EXPECT_EQ(g_scene_objects[0].keyframes->next->time, 1);
    ASSERT_TRUE(save_objects_file(file("b.ojt")));
    // Byte equality covers stored fields that have no check of their own: one that the read
    // changed would show up as a difference between the files.
    EXPECT_EQ(read_file(dir / "b.ojt"), first);
    EXPECT_TRUE(scripted.ui.texts("message").empty());

    // A selection is saved in selection order.
    clear_object_selection();
    // Object 3 is picked before object 1, so the file must hold "third" and then "plain", the
    // reverse of their table order.
    ASSERT_TRUE(append_selected_object(3));
    ASSERT_TRUE(append_selected_object(1));
    ASSERT_TRUE(save_selected_objects_file(file("sel.ojt")));
    free_object_table();
    ASSERT_TRUE(open_object_file(file("sel.ojt")));
    ASSERT_EQ(g_scene_object_count, 2);
    EXPECT_STREQ(g_scene_objects[0].name, "third");
    EXPECT_STREQ(g_scene_objects[1].name, "plain");
}

TEST_F(ObjectFileTest, RepeatedOpensGetUniqueNamesGroupsAndTheSelection) {
    add_object("box", 0);
    add_object("lid", 5);
    ASSERT_TRUE(save_objects_file(file("crate.ojt")));
    // With the table empty the first open finds no names in use and keeps "box" and "lid". The
    // second open meets them and gets the suffix 0002, the third gets 0003. Groups take the file's
    // name without its extension and are numbered the same way.
    free_object_table();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(open_object_file(file("crate.ojt")));
    ASSERT_EQ(g_scene_object_count, 6);
    const char* names[] = {"box", "lid", "box0002", "lid0002", "box0003", "lid0003"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(g_scene_objects[i].name, names[i]);
    EXPECT_EQ(group_names(), (std::vector<std::string>{"crate", "crate0002", "crate0003"}));
    EXPECT_EQ(g_object_groups.groups[2].members, (std::vector<std::string>{"box0003", "lid0003"}));
    // Each open replaces the selection: after three opens of two objects only the last pair,
    // numbers 5 and 6, is selected.
    EXPECT_EQ(selected_numbers(), (std::vector<int32_t>{5, 6}));
}

TEST_F(ObjectFileTest, AFileOfNoObjectsAddsAnEmptyGroupAndSelectsNothing) {
    ASSERT_TRUE(save_objects_file(file("empty.ojt")));
    add_object("old", 0);
    // Selects an object beforehand so the test can show that opening a file without objects still
    // drops the old selection, leaving the pointer null.
    ASSERT_TRUE(append_selected_object(1));
    ASSERT_TRUE(open_object_file(file("empty.ojt")));
    EXPECT_EQ(g_scene_object_count, 1);
    EXPECT_EQ(group_names(), std::vector<std::string>{"empty"});
    EXPECT_TRUE(g_object_groups.groups[0].members.empty());
    EXPECT_EQ(g_object_selection, nullptr);
}

TEST_F(ObjectFileTest, AFileThatWouldOverfillTheTableIsRefusedWhole) {
    for (int i = 0; i < 40; ++i) add_object(("o" + std::to_string(i)).c_str(), i);
    ASSERT_TRUE(save_objects_file(file("forty.ojt")));
    free_object_table();
    ASSERT_TRUE(allocate_object_table());
    // 9970 + 40 is 10010, ten more than the table holds. The file must be refused as a whole, with
    // no group added, not read up to the limit.
    g_scene_object_count = 9970;  // empty slots stand for the objects already there
    EXPECT_FALSE(open_object_file(file("forty.ojt")));
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"载入的物体数量太多，请删除一些以前的物体."});
    EXPECT_EQ(g_scene_object_count, 9970);
    EXPECT_TRUE(g_object_groups.groups.empty());
    // 9960 + 40 is exactly kMaxSceneObjects, so the same file now fits and its last object lands
    // in the last slot.
    g_scene_object_count = 9960;
    ASSERT_TRUE(open_object_file(file("forty.ojt")));
    EXPECT_EQ(g_scene_object_count, kMaxSceneObjects);
    EXPECT_STREQ(g_scene_objects[kMaxSceneObjects - 1].name, "o39");
}

TEST_F(ObjectFileTest, AFileWithoutHeaderIsReadInTheOldestLayout) {
    // Count header, then one record of version 0: no flags, textures, pose, axis points or keys.
    Archive ar = Archive::toMemory();
    // The archive starts straight with the count header. Without the leading "ver" the reader
    // takes the file as version 0.
    write_object_count_header(ar, 1);
    ar.writeText("old");
    // Counts are stored shifted by g_object_file_count_offset: the vertex count has it added, the
    // face count has it subtracted. The reader undoes both and gets 3 vertices and 1 face, which
    // is what the coordinates and corners written below amount to.
    for (int32_t v : {0, 0, 3 + g_object_file_count_offset, 0, 1 - g_object_file_count_offset}) ar.writeInt32(v);
    for (int i = 0; i < 18; ++i) ar.writeDouble(0.5);
    ar.writeInt32(0);                                // parent
    for (int s = 0; s < 5; ++s) ar.writeInt32(0);    // children
    for (double c : {1.0, 1.0, 0.0}) ar.writeDouble(c);  // centre
    // Three vertices: (0,0,0), (2,0,0) and (0,2,0). The middle of their extremes is (1,1,0), the
    // same as the stored centre, so recentring leaves it in place.
    for (double c : {0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 2.0, 0.0}) ar.writeDouble(c);
    for (int i = 0; i < 3; ++i) ar.writeDouble(9);  // filler
    for (int32_t c : {0, 1, 2}) ar.writeInt32(c);
    // The record ends with padding of three 32-bit values per pad entry. The bytes have to add up
    // exactly, since a file that is too short or too long is refused as damaged.
    for (int i = 0; i < g_object_file_pad_count * 3; ++i) ar.writeInt32(0);
    write_file(dir / "old.ojt", ar.bytes());

    ASSERT_TRUE(open_object_file(file("old.ojt")));
    EXPECT_EQ(g_file_version, 0);
    ASSERT_EQ(g_scene_object_count, 1);
    const SceneObject& o = g_scene_objects[0];
    EXPECT_EQ(o.vertex_count, 3);
    EXPECT_EQ(o.uv1_count, 3);
    EXPECT_EQ(o.uv1_faces, nullptr);
    EXPECT_EQ(o.keyframes, nullptr);
    // This layout stores no axis points, so the reader makes them. The centre's z is 0, and this
    // point sits ten below it.
    EXPECT_EQ(o.axis_points[2].z, -10);  // from the stored centre
    EXPECT_EQ(o.centre.x, 1);
    EXPECT_EQ(o.centre.y, 1);
}

TEST_F(ObjectFileTest, RecordsWithoutVerticesAreDroppedAndOthersRecentred) {
    add_object("a", 0);
    // Takes a slot directly, without add_object, to get an object that has a name but no vertices.
    // This relies on the table already allocated for "a".
    SceneObject& empty = g_scene_objects[g_scene_object_count++];
    copy_to_field(empty.name, "nothing");
    SceneObject& c = add_object("c", 10);
    c.centre = {100, 0, 0, 0, 0};  // not the middle of its extremes
    ASSERT_TRUE(save_objects_file(file("three.ojt")));
    free_object_table();
    ASSERT_TRUE(open_object_file(file("three.ojt")));
    ASSERT_EQ(g_scene_object_count, 2);
    EXPECT_STREQ(g_scene_objects[1].name, "c");
    EXPECT_EQ(g_object_groups.groups[0].members, (std::vector<std::string>{"a", "c"}));
    const SceneObject& back = g_scene_objects[1];
    // The x extremes are 10 and 12, so the centre becomes 11 in place of the stored 100.
    EXPECT_EQ(back.centre.x, 11);
    EXPECT_EQ(back.centre.y, 2);
    EXPECT_EQ(back.centre.z, 3);
    // The initial shape is worked out before recentring: vertex 0 has x 10, and 10 - 100 gives
    // -90. Taking it about the new centre would give -1.
    EXPECT_EQ(back.initial_vertices[0].x, 10 - 100);  // taken about the centre the file stored
}

TEST_F(ObjectFileTest, DamagedFilesLeaveTheSceneAsItWas) {
    // One record whose layer 1 stores UV faces (a texture counts as loaded while writing).
    TextureImage fake;
    SceneObject& source = add_object("victim", 0);
    give_texture(source, &fake, "none.bmp");
    ASSERT_TRUE(save_objects_file(file("good.ojt")));
    // The fake texture lives on this test's stack. The pointers to it are cleared before the table
    // is freed, and only after the save, which needs them to write the UV faces.
    source.texture1 = source.texture1_frames = nullptr;
    const Bytes good = read_file(dir / "good.ojt");
    free_object_table();

    add_object("existing", 0);
    CObjectGroup g;
    g.setName("mine");
    g.addMember("existing");
    g_object_groups.addGroup(g);
    ASSERT_TRUE(append_selected_object(1));
    // The free slot the read fills holds what an earlier object left there (the reader takes
    // the fields no file keeps from it): a failed read must leave it so, byte for byte.
    SceneObject& slot = g_scene_objects[1];
    copy_to_field(slot.name, "left over");
    slot.solid = 0;
    slot.name_visible = 1;
    SceneObject slot_before;
    // A raw byte copy takes padding along with the fields, so the memcmp after each failed read
    // compares like with like.
    std::memcpy(&slot_before, &slot, sizeof slot);

    // The first 7 bytes are "ver" and a 32-bit version. The count header takes the next 28, so its
    // third value is at 15 and the first record, opening with the length of its name, at 35.
    const size_t count_at = 7 + 8;  // third value of the count header
    const size_t name_at = 7 + 28;
    // Found from the end of the file: a last 4-byte value, the padding of 12 bytes per entry, then
    // the 24 bytes of two UV faces with three 32-bit corners each. The mesh faces are the 24 bytes
    // before those.
    const size_t uv_faces_at = good.size() - 4 - g_object_file_pad_count * 12 - 24;
    const size_t faces_at = uv_faces_at - 24;
    // These two checks guard the offsets. If the record layout changes they fail here, before the
    // cases below start damaging the wrong bytes.
    ASSERT_EQ(good[faces_at + 20], 3);  // last corner of the second face
    ASSERT_EQ(good[uv_faces_at], 0);
    const std::string damaged = file("bad.ojt") + "该文件已损坏，不能载入.";
    struct Case {
        std::string what;
        std::function<void(Bytes&)> damage;
        std::string message;
    };
    // Values sit just past a limit where they can. The count is stored with its offset, so offset
    // - 1 reads as -1, and 2 claims one record more than the file has. The mesh has vertices and
    // UVs 0 to 3, which makes 4 the first bad index.
    std::vector<Case> cases = {
        {"negative count", [&](Bytes& b) { put32(b, count_at, g_object_file_count_offset - 1); }, damaged},
        {"count beyond the table", [&](Bytes& b) { put32(b, count_at, 20000 + g_object_file_count_offset); }, damaged},
        {"count beyond the records", [&](Bytes& b) { put32(b, count_at, 2 + g_object_file_count_offset); }, damaged},
        {"name longer than its field", [&](Bytes& b) { put32(b, name_at, 512); }, damaged},
        {"face corner beyond the vertices", [&](Bytes& b) { put32(b, faces_at + 20, 4); }, damaged},
        {"UV index beyond the UVs", [&](Bytes& b) { put32(b, uv_faces_at, 4); }, damaged},
        {"a byte after the last record", [&](Bytes& b) { b.push_back(0); }, damaged},
        {"a second record after the counted one", [&](Bytes& b) { b.insert(b.end(), b.begin() + 35, b.end()); },
         damaged},
    };
    // Cuts begin right after the version and move by 13 bytes, which is no multiple of 4 or 8, so
    // they fall inside values as well as between them. The lambda captures cut by value because it
    // runs after the loop has ended.
    for (size_t cut = 7; cut < good.size(); cut += 13)
        cases.push_back({"cut at " + std::to_string(cut), [cut](Bytes& b) { b.resize(cut); }, damaged});
    // The record's texture is missing (and would be told: its folder has no '_' to mark it as a
    // picture of ours), yet a damaged file says only that it is damaged.
    g_texture_manager = new CTextureManager;
    const std::string folder = g_current_folder;
    g_current_folder = "/zelvik-no-such-folder";
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so one case's damage never carries over into the next.
        Bytes bad = good;
        c.damage(bad);
        write_file(dir / "bad.ojt", bad);
        // Clearing earlier messages lets the check below demand exactly one message from this
        // open.
        scripted.ui.reset();
        EXPECT_FALSE(open_object_file(file("bad.ojt"))) << c.what;
        EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{c.message}) << c.what;
        ASSERT_EQ(g_scene_object_count, 1) << c.what;
        EXPECT_STREQ(g_scene_objects[0].name, "existing");
        EXPECT_EQ(std::memcmp(&g_scene_objects[1], &slot_before, sizeof slot_before), 0) << c.what;
        EXPECT_EQ(group_names(), std::vector<std::string>{"mine"}) << c.what;
        EXPECT_EQ(selected_numbers(), std::vector<int32_t>{1}) << c.what;
    }
    g_current_folder = folder;
    // Too many objects is said when the table is truly full.
    write_file(dir / "good.ojt", good);
    // Only the count is raised, the slots stay empty. The file itself is good, so the refusal can
    // come only from the full table. The count goes back to 1 right after, to match the one object
    // that is there.
    g_scene_object_count = kMaxSceneObjects;
    scripted.ui.reset();
    EXPECT_FALSE(open_object_file(file("good.ojt")));
    g_scene_object_count = 1;
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"载入的物体数量太多，请删除一些以前的物体."});
}

// A file above 1 MB has its records' geometry decoded and finished by worker threads: each
// record as a small file's is (corners, initial shape about the stored centre, normals, extremes,
// UV faces by the layer flag), and a bad corner index found there still refuses the whole file.
TEST_F(ObjectFileTest, LargeFilesAreFinishedOnTheWorkersAsSmallOnes) {
    constexpr int kVertices = 12000;
    TextureImage fake;
    // Makes a strip in which triangle t uses vertices t, t + 1 and t + 2. Coordinates depend on r,
    // so records that were mixed up would not match. The centre is not the middle of the shape,
    // which lets the initial vertices show which centre they were taken about.
    auto add_strip = [](const std::string& name, int r) -> SceneObject& {
        SceneObject& o = g_scene_objects[g_scene_object_count++];
        copy_to_field(o.name, name);
        o.vertex_count = kVertices;
        o.face_count = kVertices - 2;
        o.vertices = new Point5[kVertices];
        o.initial_vertices = new Point5[kVertices];
        o.vertex_normals = new Point5[kVertices]();
        o.faces = new ObjectFace[kVertices - 2];
        for (int i = 0; i < kVertices; ++i)
            o.vertices[i] = o.initial_vertices[i] = {i * 0.5 + r, double(i % 3), double((i * 7) % 5) - r, 0, 0};
        for (int t = 0; t < kVertices - 2; ++t) o.faces[t] = {t, t + 1, t + 2, {}};
        o.centre = {r * 10.0, 1, -2, 0, 0};
        o.solid = o.visible = 1;
        return o;
    };
    ASSERT_TRUE(allocate_object_table());
    for (int r = 0; r < 4; ++r) add_strip("strip" + std::to_string(r), r);
    // Only record 1 gets a texture, so after the read only that record may have UV faces.
    SceneObject& textured = g_scene_objects[1];
    copy_to_field(textured.texture1_file, "none.bmp");
    textured.texture1 = textured.texture1_frames = &fake;
    textured.texture1_frame_count = 1;
    textured.uv1_count = 3;
    textured.uv1 = new UvPair[3]{{0, 0}, {1, 0}, {1, 1}};
    textured.uv1_faces = new ObjectFace[kVertices - 2];
    for (int t = 0; t < kVertices - 2; ++t) textured.uv1_faces[t] = {0, 1, 2, {}};
    ASSERT_TRUE(save_objects_file(file("big.ojt")));
    textured.texture1 = textured.texture1_frames = nullptr;
    // Makes sure the file really passes 1 MB. Below that size the test would pass without reaching
    // the worker path.
    ASSERT_GT(fs::file_size(dir / "big.ojt"), 1u << 20);
    // The vertices are copied out because freeing the table destroys the originals.
    std::vector<std::vector<Point5>> saved;
    for (int r = 0; r < 4; ++r) saved.emplace_back(g_scene_objects[r].vertices, g_scene_objects[r].vertices + kVertices);
    free_object_table();

    // One object already in the scene moves the records to slots 1 to 4, so record r is found at 1
    // + r.
    add_object("existing", 0);
    ASSERT_TRUE(open_object_file(file("big.ojt")));
    ASSERT_EQ(g_scene_object_count, 5);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE("record " + std::to_string(r));
        SceneObject& o = g_scene_objects[1 + r];
        ASSERT_EQ(o.vertex_count, kVertices);
        EXPECT_EQ(std::memcmp(o.vertices, saved[r].data(), sizeof(Point5) * kVertices), 0);
        EXPECT_EQ(o.initial_vertices[kVertices - 1].x, saved[r][kVertices - 1].x - r * 10.0);
        // The stored centre has z -2, and subtracting it adds 2.
        EXPECT_EQ(o.initial_vertices[kVertices - 1].z, saved[r][kVertices - 1].z + 2);
        EXPECT_EQ(o.faces[7].c2, 9);
        // Normals and extremes as the finishing of one record makes them.
        const std::vector<ObjectFace> faces(o.faces, o.faces + o.face_count);
        // The reader's results are copied first, since the two compute calls below overwrite them
        // in place. Equal bytes then mean that the workers did the same arithmetic as the calls
        // for a single object.
        const std::vector<Point5> normals(o.vertex_normals, o.vertex_normals + kVertices);
        Point5 extremes[6];
        std::memcpy(extremes, o.extremes, sizeof extremes);
        compute_face_normals(&o);
        compute_object_bounds(&o);
        EXPECT_EQ(std::memcmp(faces.data(), o.faces, sizeof(ObjectFace) * faces.size()), 0);
        EXPECT_EQ(std::memcmp(normals.data(), o.vertex_normals, sizeof(Point5) * kVertices), 0);
        EXPECT_EQ(std::memcmp(extremes, o.extremes, sizeof extremes), 0);
        const Point5& n = o.faces[3].normal;
        // A comparison of two equal results would also pass if both were zero, so this checks that
        // a normal has length 1.
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-9);
        EXPECT_EQ(o.uv1_faces != nullptr, r == 1);
    }
    EXPECT_EQ(g_scene_objects[2].uv1_faces[kVertices - 3].c2, 2);

    // A corner beyond the vertices in the last record: the file is refused and the table kept.
    free_object_table();
    ASSERT_TRUE(allocate_object_table());
    for (int r = 0; r < 4; ++r) add_strip("strip" + std::to_string(r), r);
    // Valid corners run to 11999 and this one is 12005. It sits in the last of four records, so
    // the three good ones before it must be thrown away too.
    g_scene_objects[3].faces[kVertices / 2].c1 = kVertices + 5;
    ASSERT_TRUE(save_objects_file(file("bad.ojt")));
    free_object_table();
    add_object("existing", 0);
    scripted.ui.reset();
    EXPECT_FALSE(open_object_file(file("bad.ojt")));
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{file("bad.ojt") + "该文件已损坏，不能载入."});
    ASSERT_EQ(g_scene_object_count, 1);
    // Slot 1 is where the first good record would have gone. It must hold no vertices after the
    // refusal.
    EXPECT_EQ(g_scene_objects[1].vertices, nullptr);
}

TEST_F(ObjectFileTest, AMissingFileIsReported) {
    EXPECT_FALSE(open_object_file(file("nope.ojt")));
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{file("nope.ojt") + "该文件不存在."});
    SceneObject target = blank_object_record(nullptr);
    EXPECT_FALSE(load_object_file_into(&target, file("nope.ojt")));
    EXPECT_EQ(target.vertices, nullptr);
}

TEST_F(ObjectFileTest, LoadIntoFillsTheGivenRecordFromTheFirstRecordOnly) {
    add_object("first", 0);
    add_object("second", 5);
    ASSERT_TRUE(save_objects_file(file("two.ojt")));
    free_object_table();
    SceneObject target = blank_object_record(nullptr);
    // Set to 1 so that the check for 0 below proves the load replaced what the record held before.
    target.name_visible = 1;
    ASSERT_TRUE(load_object_file_into(&target, file("two.ojt")));
    EXPECT_STREQ(target.name, "first");
    EXPECT_EQ(target.name_visible, 0);
    EXPECT_EQ(target.vertex_count, 4);
    // The load leaves g_current_object pointing at the caller's record, here a local variable.
    EXPECT_EQ(g_current_object, &target);
    EXPECT_EQ(g_scene_objects, nullptr);  // the table is the caller's
    EXPECT_TRUE(g_object_groups.groups.empty());

    Bytes cut = read_file(dir / "two.ojt");
    // 60 bytes keep the 35 bytes of headers and 25 bytes of the first record, so the load fails in
    // the middle of a record and must leave the given one as it was.
    cut.resize(60);
    write_file(dir / "cut.ojt", cut);
    SceneObject untouched = blank_object_record(nullptr);
    copy_to_field(untouched.name, "kept");
    EXPECT_FALSE(load_object_file_into(&untouched, file("cut.ojt")));
    EXPECT_STREQ(untouched.name, "kept");
    EXPECT_EQ(untouched.vertices, nullptr);
    // This record is outside the object table, so free_object_table in TearDown does not reach the
    // arrays the load gave it.
    discard_object_record(target);
}

TEST_F(ObjectFileTest, SelectionWritersNeedASelection) {
    add_object("a", 0, 2);
    add_object("b", 5, 3);
    add_object("c", 9);
    EXPECT_FALSE(save_selected_objects_file(file("sel.ojt")));
    EXPECT_FALSE(save_object_animation_file(file("a.ofm")));
    EXPECT_FALSE(fs::exists(dir / "sel.ojt"));
    EXPECT_FALSE(fs::exists(dir / "a.ofm"));

    // The first selected object without keys: no motion file either.
    ASSERT_TRUE(append_selected_object(3));
    ASSERT_TRUE(append_selected_object(1));
    EXPECT_FALSE(save_object_animation_file(file("a.ofm")));
    EXPECT_FALSE(fs::exists(dir / "a.ofm"));
    EXPECT_TRUE(scripted.ui.texts("message").empty());
}

TEST_F(ObjectFileTest, MotionFileHoldsTheFirstSelectedObjectsKeys) {
    add_object("a", 0, 2);
    add_object("b", 5, 3);
    // Object 2 is selected first, so the file must hold the three keys of "b" and not the two of
    // "a".
    ASSERT_TRUE(append_selected_object(2));
    ASSERT_TRUE(append_selected_object(1));
    ASSERT_TRUE(save_object_animation_file(file("b.ofm")));
    EXPECT_EQ(g_file_version, kObjectMotionFileVersion);
    EXPECT_EQ(g_current_object, &g_scene_objects[1]);
    const Bytes bytes = read_file(dir / "b.ofm");
    const Bytes head = {'v', 'e', 'r', 0x28, 0xB3, 0xFC, 0x0B, 3, 0, 0, 0};  // 201110312, then 3 keys
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(head.size())), head);
    // Each key takes 14 * 8 + 8 + 15 * 8 = 240 bytes, which with the 11 bytes of the head gives
    // 731 for three keys.
    EXPECT_EQ(bytes.size(), head.size() + 3 * (14 * 8 + 8 + 15 * 8));
}

TEST_F(ObjectFileTest, WritersReportFilesTheyCannotWrite) {
    add_object("a", 0);
    // The parent folder does not exist, so opening the file for writing fails with ENOENT, the
    // reason both messages must end with.
    const std::string unwritable = (dir / "no_such_folder" / "x.ojt").string();
    EXPECT_FALSE(save_objects_file(unwritable));
    ASSERT_TRUE(append_selected_object(1));
    EXPECT_FALSE(save_selected_objects_file(unwritable));
    EXPECT_EQ(scripted.ui.texts("message"),
              (std::vector<std::string>{unwritable + "该文件不能写." + system_reason(ENOENT), unwritable + "该文件不能写." + system_reason(ENOENT)}));
}

TEST_F(ObjectFileTest, OneObjectFileIsNamedAfterItsObjectInTheCurrentDirectory) {
    // The current directory belongs to the whole process. The results go into variables and the
    // old directory is restored before the first ASSERT, which could leave the test early.
    const fs::path saved = fs::current_path();
    fs::create_directories(dir / "out");
    fs::current_path(dir / "out");
    SceneObject& a = add_object("桌子", 0);
    SceneObject& b = add_object("..\\..\\escape/x", 3);
    // The reference a was taken before the second add_object, so this also relies on the table
    // staying where it is while objects are added.
    const bool wrote_a = write_object_file(&a);
    const bool wrote_b = write_object_file(&b);
    fs::current_path(saved);
    ASSERT_TRUE(wrote_a);
    ASSERT_TRUE(wrote_b);
    EXPECT_EQ(g_file_version, kObjectFileVersion);
    EXPECT_TRUE(fs::exists(dir / "out" / "桌子.ojt"));
    // A name from a file names a file here and nowhere else.
    EXPECT_TRUE(fs::exists(dir / "out" / ".._.._escape_x.ojt"));
    free_object_table();
    ASSERT_TRUE(open_object_file(file("out/桌子.ojt")));
    EXPECT_EQ(group_names(), std::vector<std::string>{"桌子"});
    EXPECT_STREQ(g_scene_objects[0].name, "桌子");
}

// 3DS import: chunk walking, y and z exchanged, materials shared by meshes, texture maps and
// their fall-back names, bad corners, our own export read back, and cut or lying files.
#include "fileio/import_3ds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fileio/export_models.h"
#include "fileio/import_test_fixture.h"
#include "platform/paths.h"
#include "render/texture_manager.h"

namespace {

using Import3dsTest = ImportTest;

// Builds chunk contents byte by byte, low byte first whatever the host's byte order. Each writer
// returns the chunk itself, so calls chain and run in file order.
struct Chunk {
    Bytes b;
    Chunk& u16(uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Chunk& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // The float's bits are copied into an integer so that u32() writes them unchanged; a plain
    // conversion would round 0.25 to 0.
    Chunk& f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u32(u);
    }
    // The zero byte ends the name. Without it the chunk is damaged, a case
    // CutAndLyingFilesLeaveTheScene builds by hand with bytes().
    Chunk& str(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        return *this;
    }
    Chunk& bytes(std::initializer_list<uint8_t> v) {
        b.insert(b.end(), v);
        return *this;
    }
    Chunk& add(const Chunk& c) {
        b.insert(b.end(), c.b.begin(), c.b.end());
        return *this;
    }
};

// The length counts the 6 header bytes (2 for the id, 4 for the length) as well as the payload.
// Chunk().u16(40) holds 2 bytes, so wrapping it gives length 8, and wrapping that again gives 14.
// Parents must be wrapped after their children are complete, since the size is taken here.
Chunk chunk(uint16_t id, const Chunk& payload) {
    Chunk c;
    c.u16(id).u32(static_cast<uint32_t>(payload.b.size() + 6)).add(payload);
    return c;
}

// Only the name, one colour and the map vary; the other values are fixed. The rgb bytes are what
// the tests read back as diffuse, divided by 255. An empty map leaves the whole 0xA200 chunk out
// instead of writing an empty name.
Chunk material(const std::string& name, std::initializer_list<uint8_t> rgb, const std::string& map) {
    Chunk m;
    m.add(chunk(0xA000, Chunk().str(name)));
    m.add(chunk(0xA010, chunk(0x0011, Chunk().bytes({10, 10, 10}))));
    m.add(chunk(0xA020, chunk(0x0011, Chunk().bytes(rgb))));
    m.add(chunk(0xA040, chunk(0x0030, Chunk().u16(40))));
    if (!map.empty()) m.add(chunk(0xA200, chunk(0x0030, Chunk().u16(100)).add(chunk(0xA300, Chunk().str(map)))));
    return chunk(0xAFFF, m);
}

// A triangle mesh: vertices (x, y, z) as the file has them, faces, UVs per vertex, material name.
Chunk mesh(const std::string& name, const std::vector<std::array<float, 3>>& v,
           const std::vector<std::array<uint16_t, 3>>& f, const std::string& mat, bool uvs = true,
           bool group_beside_faces = false) {
    // The count is 16 bits wide and stands before the data, so a list here can describe at most
    // 65535 vertices; the face, UV and group lists start the same way.
    Chunk verts;
    verts.u16(static_cast<uint16_t>(v.size()));
    for (const auto& p : v) verts.f32(p[0]).f32(p[1]).f32(p[2]);
    Chunk faces;
    faces.u16(static_cast<uint16_t>(f.size()));
    // A face record is four words, three corners and one extra. The extra 7 is no corner, and a
    // reader that skipped it wrongly would take every later face from the wrong place.
    for (const auto& t : f) faces.u16(t[0]).u16(t[1]).u16(t[2]).u16(7);
    Chunk fm;
    // The group holds the material name, a count and the face numbers. Every face is listed, so
    // one material covers the whole mesh.
    fm.str(mat).u16(static_cast<uint16_t>(f.size()));
    for (size_t i = 0; i < f.size(); ++i) fm.u16(static_cast<uint16_t>(i));
    // Being inside means the group becomes part of the 0x4120 payload, after the face records, and
    // is counted in that chunk's length. An empty material name writes no group in either place.
    if (!mat.empty() && !group_beside_faces) faces.add(chunk(0x4130, fm));
    Chunk tri;
    tri.add(chunk(0x4110, verts));
    if (uvs) {
        Chunk uv;
        uv.u16(static_cast<uint16_t>(v.size()));
        // u grows by 0.5 per vertex, so vertex 2 gets 0.5 * 2 = 1.0, the value
        // MeshesSharingAMaterial looks for; v is 0.25 throughout.
        for (size_t i = 0; i < v.size(); ++i) uv.f32(0.5f * static_cast<float>(i)).f32(0.25f);
        tri.add(chunk(0x4140, uv));
    }
    // Twelve floats: three unit axes, then a zero origin. Applying this matrix or not gives the
    // same vertices, so the expected positions can be read straight from the mesh call.
    tri.add(chunk(0x4160, Chunk().f32(1).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0)));
    tri.add(chunk(0x4120, faces));
    // The program's earlier files put the group after the face list instead of inside it.
    if (!mat.empty() && group_beside_faces) tri.add(chunk(0x4130, fm));
    // The object name comes first in the 0x4000 payload as bare text, and the sub-chunks start
    // only after its zero byte.
    return chunk(0x4000, Chunk().str(name).add(chunk(0x4100, tri)));
}

const std::vector<std::array<float, 3>> kTri = {{1, 2, 3}, {4, 2, 3}, {1, 6, 3}};

// The material "other" stands before the one in use, so taking the first material instead of
// matching by name would give diffuse.x 0 instead of 1. The small chunks around the materials and
// meshes have to be stepped over by their length.
Bytes two_meshes_file(const std::string& map) {
    Chunk editor;
    editor.add(chunk(0x3D3E, Chunk().u32(3)));
    editor.add(material("other", {0, 0, 255}, ""));
    editor.add(material("shared", {255, 0, 51}, map));
    editor.add(chunk(0x0100, Chunk().f32(1)));
    editor.add(mesh("crate", kTri, {{0, 1, 2}}, "shared"));
    editor.add(mesh("lid", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 1, 2}, {1, 3, 2}}, "shared"));
    Chunk main;
    main.add(chunk(0x0002, Chunk().u32(3)));
    main.add(chunk(0x3D3D, editor));
    main.add(chunk(0xB000, Chunk().u32(0)));  // keyframes: passed over
    return chunk(0x4D4D, main).b;
}

TEST_F(Import3dsTest, MeshesSharingAMaterial) {
    // The file on disk is in capitals while the material says shared.bmp, so on a case-sensitive
    // file system the lookup has to ignore case.
    write_bmp(dir / "SHARED.BMP");
    const std::string path = write_bytes("room.3ds", two_meshes_file("shared.bmp"));
    import_3ds_file(path);
    ASSERT_EQ(count(), 2);
    SceneObject& crate = object(0);
    SceneObject& lid = object(1);
    EXPECT_STREQ(crate.name, "crate");
    EXPECT_STREQ(lid.name, "lid");
    ASSERT_EQ(crate.vertex_count, 3);
    ASSERT_EQ(crate.face_count, 1);
    // (1, 2, 3) in the file is (1, 3, 2) in the scene.
    EXPECT_FLOAT_EQ(crate.vertices[0].x + 0, 1.0f);
    EXPECT_FLOAT_EQ(crate.vertices[0].y, 3.0f);
    EXPECT_FLOAT_EQ(crate.vertices[0].z, 2.0f);
    // The x values run from 1 to 4, and (1 + 4) / 2 = 2.5. The mean of the three vertices would be
    // 2, and the vertices themselves keep their scene positions.
    EXPECT_EQ(crate.centre.x, 2.5);  // recentred on the middle of the extremes
    EXPECT_EQ(lid.face_count, 2);
    EXPECT_EQ(lid.faces[1].c1, 3);
    for (SceneObject* o : {&crate, &lid}) {
        EXPECT_EQ(o->diffuse.x, 1.0);
        // The blue byte is 51, and 51 / 255 = 0.2.
        EXPECT_EQ(o->diffuse.z, 0.2);
        EXPECT_EQ(o->specular.x, 0.02);
        ASSERT_NE(o->texture1, nullptr);
        EXPECT_EQ(o->texture1_frame_count, 1);
        ASSERT_EQ(o->uv1_count, o->vertex_count);
        ASSERT_NE(o->uv1_faces, nullptr);
        expect_indices_in_range(*o);
    }
    EXPECT_EQ(crate.texture1, lid.texture1);  // one texture, shared
    EXPECT_EQ(lid.uv1[2].u, 1.0);
    EXPECT_EQ(lid.vertices[2].u, 1.0);
    EXPECT_EQ(lid.uv1[2].v, 0.25);
    EXPECT_EQ(groups(), std::vector<std::string>{"room"});
    EXPECT_EQ(g_object_groups.groups[0].members, (std::vector<std::string>{"crate", "lid"}));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(assimp_face_count(path), 3);
}

TEST_F(Import3dsTest, MapFallBackNames) {
    // One zero byte is no picture, so for the crate only the chosen name is checked, not a loaded
    // texture.
    write_file(dir / "crateCompleteMap.jpg", Bytes{0});
    import_3ds_file(write_bytes("a.3ds", two_meshes_file("gone.bmp")));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(file_name_of(to_local_path(object(0).texture1_file)), "crateCompleteMap.jpg");
    // Neither name exists: the LightingMap name is kept, reported, and no texture made.
    EXPECT_EQ(file_name_of(to_local_path(object(1).texture1_file)), "lidLightingMap.jpg");
    EXPECT_EQ(object(1).texture1, nullptr);
    ASSERT_FALSE(info().empty());
    EXPECT_NE(info().back().find("lidLightingMap.jpg"), std::string::npos);

    // A material without a map gives no texture, even with a CompleteMap file beside.
    free_object_table();
    Chunk editor;
    editor.add(material("plain", {0, 255, 0}, ""));
    editor.add(mesh("crate", kTri, {{0, 1, 2}}, "plain"));
    import_3ds_file(write_bytes("b.3ds", chunk(0x4D4D, chunk(0x3D3D, editor)).b));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(object(0).texture1_file[0], '\0');
    EXPECT_EQ(object(0).diffuse.y, 1.0);
}

TEST_F(Import3dsTest, BadCornersAreReportedAndDropped) {
    Chunk editor;
    // The mesh has vertices 0 to 2, so 3 is the first index out of range. Two faces are bad, yet
    // one message is expected, naming the second corner of {0, 3, 2}.
    editor.add(mesh("m", kTri, {{0, 1, 2}, {0, 3, 2}, {3, 1, 5}}, ""));
    import_3ds_file(write_bytes("bad.3ds", chunk(0x4D4D, chunk(0x3D3D, editor)).b));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(object(0).face_count, 1);
    expect_indices_in_range(object(0));
    EXPECT_EQ(messages(), std::vector<std::string>{" Error: C3dsImporter::readTriangles(): v2 >= object->nbvert"});
}

TEST_F(Import3dsTest, OwnExportComesBack) {
    add_test_object("crate", 0);
    add_test_object("lid", 5);
    object(1).diffuse = Point5{0.25, 0.5, 1.0, 0, 0};
    const std::string path = (dir / "own.3ds").string();
    ASSERT_TRUE(export_3ds_file(path));
    std::vector<std::vector<Point5>> vertices;
    // The vertices are copied out before free_object_table() empties the table they are compared
    // against later.
    for (int i = 0; i < 2; ++i) vertices.emplace_back(object(i).vertices, object(i).vertices + object(i).vertex_count);
    free_object_table();
    import_3ds_file(path);
    ASSERT_EQ(count(), 2);
    EXPECT_STREQ(object(0).name, "crate");
    EXPECT_STREQ(object(1).name, "lid");
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(object(i).vertex_count, 4);
        ASSERT_EQ(object(i).face_count, 2);
        for (int v = 0; v < 4; ++v) {
            EXPECT_FLOAT_EQ(object(i).vertices[v].x, vertices[i][v].x);
            EXPECT_FLOAT_EQ(object(i).vertices[v].y, vertices[i][v].y);
            EXPECT_FLOAT_EQ(object(i).vertices[v].z, vertices[i][v].z);
        }
        EXPECT_EQ(object(i).faces[1].c2, 3);
    }
    // The float colour sub-chunks of our export are read as floats.
    EXPECT_FLOAT_EQ(object(1).diffuse.x, 0.25f);
    EXPECT_FLOAT_EQ(object(1).diffuse.z, 1.0f);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(assimp_face_count(path), 4);
}

TEST_F(Import3dsTest, CutAndLyingFilesLeaveTheScene) {
    const Bytes whole = two_meshes_file("");
    add_test_object("old", 0);
    // Every proper prefix is tried, from the empty file to one byte short of the whole, so a cut
    // falls inside each header, name, count and list.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        scripted.ui.reset();
        // The table is not empty here, so the answer is scripted anew for every round after the
        // reset. Even with Yes, a file that fails must leave "old" in place.
        scripted.ui.answers = {MessageAnswer::Yes};
        const std::string path = write_bytes("cut.3ds", Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        import_3ds_file(path);
        ASSERT_EQ(count(), 1);
        ASSERT_STREQ(object(0).name, "old");
        ASSERT_TRUE(g_object_groups.groups.empty());
        // A chunk header takes 6 bytes; for shorter files only the unchanged scene is checked, not
        // the message.
        if (cut >= 6) {
            ASSERT_EQ(messages().back(), path + "该文件已损坏，不能载入.");
        }
    }
    // Counts that claim more than their chunk holds, and a name without its zero byte.
    const Bytes lying[] = {
        chunk(0x4D4D, chunk(0x4000, Chunk().str("x").add(chunk(0x4100, chunk(0x4110, Chunk().u16(500).f32(1)))))).b,
        chunk(0x4D4D, chunk(0x4000, Chunk().str("x").add(chunk(0x4100, chunk(0x4120, Chunk().u16(9)))))).b,
        chunk(0x4D4D, chunk(0x4000, Chunk().bytes({'a', 'b'}))).b,
        chunk(0x4D4D, Chunk().u16(0x4000).u32(3)).b,
    };
    // In order: 500 vertices claimed with 4 bytes of data, 9 faces with none, a name that runs to
    // the end of its chunk, and a length of 3, less than the header itself. The table is emptied
    // each round, so any object found comes from the bad file.
    for (const Bytes& b : lying) {
        free_object_table();
        scripted.ui.reset();
        import_3ds_file(write_bytes("lie.3ds", b));
        EXPECT_EQ(count(), 0);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find("已损坏"), std::string::npos);
    }
}

TEST_F(Import3dsTest, NotA3dsFileAndMissingFile) {
    // The chunk is well formed but its id is not the 0x4D4D the other files start with. That is
    // passed over silently, unlike a damaged or absent file, which gives a message.
    import_3ds_file(write_bytes("x.3ds", chunk(0x3D3D, Chunk()).b));
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(groups().empty());
    EXPECT_TRUE(messages().empty());
    const std::string absent = (dir / "absent.3ds").string();
    import_3ds_file(absent);
    EXPECT_EQ(messages(), std::vector<std::string>{absent + "该文件不存在."});
}

}  // namespace

namespace {

TEST_F(Import3dsTest, GroupBesideTheFaceListAsEarlierFilesHaveItStillGivesTheMaterial) {
    // Both layouts must give the same result, and no UVs or map are written, so red can only come
    // from the group being found.
    for (bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "beside" : "inside");
        free_object_table();
        Chunk editor;
        editor.add(material("red", {255, 0, 0}, ""));
        editor.add(mesh("crate", kTri, {{0, 1, 2}}, "red", false, beside));
        import_3ds_file(write_bytes("layout.3ds", chunk(0x4D4D, chunk(0x3D3D, editor)).b));
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(object(0).diffuse.x, 1.0);
        EXPECT_EQ(object(0).diffuse.y, 0.0);
        EXPECT_EQ(object(0).face_count, 1);
    }
}

}  // namespace

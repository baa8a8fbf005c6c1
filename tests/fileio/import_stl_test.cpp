// STL import: binary files (also with a "solid" header), ASCII files, names by table number,
// the replace question, and short or lying files that leave the scene as it was.
#include "fileio/import_stl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fileio/import_test_fixture.h"

namespace {

using StlImportTest = ImportTest;

// A binary file: the header text, then the triangles (each three corners of x, y, z).
Bytes binary_stl(const std::string& header, const std::vector<std::array<float, 9>>& triangles,
                 int32_t claimed = -1) {
    ByteWriter w;
    std::string h = header;
    h.resize(80, ' ');
    w.b.assign(h.begin(), h.end());
    w.i32(claimed >= 0 ? claimed : static_cast<int32_t>(triangles.size()));
    for (const auto& t : triangles) {
        for (int i = 0; i < 3; ++i) w.f32(0.0f);  // normal
        for (float f : t) w.f32(f);
        w.b.push_back(0);
        w.b.push_back(0);
    }
    return w.b;
}

const std::vector<std::array<float, 9>> kTwo = {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 1, 0, 0, 1, 2.5f}};

TEST_F(StlImportTest, BinaryTrianglesNamesAndGroups) {
    const std::string path = write_bytes("part.stl", binary_stl("binary", kTwo));
    import_stl_file(path);
    ASSERT_EQ(count(), 1);
    SceneObject& o = object(0);
    EXPECT_STREQ(o.name, "STL Triangle Mesh 1");
    ASSERT_EQ(o.vertex_count, 6);
    ASSERT_EQ(o.face_count, 2);
    EXPECT_EQ(o.vertices[5].z, -2.5);  // z negated, as the other mesh formats come in
    EXPECT_EQ(o.vertices[4].y, 1.0);
    EXPECT_EQ(o.faces[1].c0, 3);
    EXPECT_EQ(o.faces[1].c2, 5);
    EXPECT_EQ(o.diffuse.x, 0.8);
    EXPECT_EQ(o.scale.x, 1.0);
    EXPECT_EQ(o.extremes[kMinZ].z, -2.5);
    // The fill's normals and initial corners are those the shared finishing gives; the work
    // arrays and orders come on first use.
    const Point5 filled[2] = {o.faces[0].normal, o.vertex_normals[4]};
    compute_face_normals(&o);
    EXPECT_EQ(std::memcmp(&filled[0], &o.faces[0].normal, sizeof(Point5)), 0);
    EXPECT_EQ(std::memcmp(&filled[1], &o.vertex_normals[4], sizeof(Point5)), 0);
    EXPECT_EQ(o.faces[0].normal.z, -1.0);
    EXPECT_EQ(o.initial_vertices[5].z, -2.5);
    EXPECT_EQ(o.vertex_work[0], nullptr);
    EXPECT_EQ(o.vertex_order, nullptr);
    ASSERT_NE(object_vertex_work(o, 1), nullptr);
    EXPECT_EQ(o.vertex_work[1][3].x, 0.0);
    EXPECT_EQ(o.centre.x, 0.0);  // the centre stays the slot's
    EXPECT_EQ(assimp_face_count(path), 2);

    // The same file again (No: append): the next number, and a group of its own.
    scripted.ui.answers = {MessageAnswer::No};
    import_stl_file(path);
    ASSERT_EQ(count(), 2);
    EXPECT_STREQ(object(1).name, "STL Triangle Mesh 2");
    EXPECT_EQ(groups(), (std::vector<std::string>{"part", "part0002"}));
    EXPECT_EQ(g_object_groups.groups[1].members, std::vector<std::string>{"STL Triangle Mesh 2"});
    EXPECT_EQ(messages(), std::vector<std::string>{" 替换所有已经存在的物体 ?"});
}

TEST_F(StlImportTest, FormsOfOtherTools) {
    const std::string ascii =
        "solid cube\r\n  facet normal 0 0 1\r\n    outer loop\r\n      vertex 0 0 0\r\n"
        "      vertex 1 0 0\r\n      vertex 0 1 1.5e0\r\n    endloop\r\n  endfacet\r\nendsolid cube\r\n";
    struct Case {
        const char* label;
        Bytes bytes;
        int faces;
        bool outside_reader_takes_it;
    } cases[] = {
        {"binary with solid header", binary_stl("solid exported by a tool", kTwo), 2, true},
        {"binary with trailing bytes", [] { Bytes b = binary_stl("x", kTwo); b.resize(b.size() + 7); return b; }(), 2, false},
        {"ascii", Bytes(ascii.begin(), ascii.end()), 1, true},
        {"no triangles", binary_stl("empty", {}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        free_object_table();
        scripted.ui.reset();
        const std::string path = write_bytes("form.stl", c.bytes);
        import_stl_file(path);
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(object(0).face_count, c.faces);
        EXPECT_EQ(object(0).vertex_count, 3 * c.faces);
        EXPECT_STREQ(object(0).name, "STL Triangle Mesh 1");
        EXPECT_EQ(groups(), std::vector<std::string>{"form"});
        EXPECT_TRUE(messages().empty());
        expect_indices_in_range(object(0));
        if (c.outside_reader_takes_it) {
            EXPECT_EQ(assimp_face_count(path), c.faces);
        }
    }
}

TEST_F(StlImportTest, DamagedFilesLeaveTheScene) {
    const std::string ascii_bad = "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0\nendloop\n";
    const std::string ascii_short = "solid x\nvertex 0 0 0\nvertex 1 0 0\nendsolid\n";
    const Bytes cases[] = {
        binary_stl("lying", kTwo, 3),                    // claims more than it holds
        binary_stl("huge", kTwo, 0x7FFFFFFF),
        Bytes{'s', 'o'},                                 // shorter than the header
        Bytes(ascii_bad.begin(), ascii_bad.end()),       // a corner of two numbers
        Bytes(ascii_short.begin(), ascii_short.end()),   // two corners are no triangle
        Bytes(100, 0x41),                                // neither form
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        free_object_table();
        add_test_object("old", 0);
        scripted.ui.reset();
        scripted.ui.answers = {MessageAnswer::Yes};
        const std::string path = write_bytes("bad.stl", bytes);
        import_stl_file(path);
        ASSERT_EQ(count(), 1);
        EXPECT_STREQ(object(0).name, "old");
        EXPECT_TRUE(g_object_groups.groups.empty());
        ASSERT_EQ(messages().size(), 2u);
        EXPECT_EQ(messages()[1], path + "该文件已损坏，不能载入.");
    }
}

TEST_F(StlImportTest, CancelMissingFileAndFullTable) {
    add_test_object("old", 0);
    scripted.ui.answers = {MessageAnswer::Cancel};
    import_stl_file(write_bytes("a.stl", binary_stl("a", kTwo)));
    EXPECT_EQ(count(), 1);

    scripted.ui.reset();
    scripted.ui.answers = {MessageAnswer::No};
    const std::string absent = (dir / "absent.stl").string();
    import_stl_file(absent);
    EXPECT_EQ(messages().back(), absent + "该文件不存在.");
    EXPECT_EQ(count(), 1);

    g_scene_object_count = kMaxSceneObjects;  // records past the first own nothing
    scripted.ui.reset();
    scripted.ui.answers = {MessageAnswer::No};
    import_stl_file(write_bytes("a.stl", binary_stl("a", kTwo)));
    EXPECT_EQ(messages().back(), "载入的物体数量太多，请删除一些以前的物体.");
    EXPECT_EQ(g_scene_object_count, kMaxSceneObjects);
    g_scene_object_count = 1;
}

}  // namespace

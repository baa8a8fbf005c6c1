// DXF import: polyface meshes named by their layer, the 3DFACE entities as one "Body", colours by
// object number, the files of other tools, our own export read back, and damaged files.
#include "fileio/import_dxf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fileio/export_models.h"
#include "fileio/import_test_fixture.h"

namespace {

using DxfImportTest = ImportTest;

std::string pairs(std::initializer_list<std::pair<int, std::string>> groups, const char* eol = "\n") {
    std::string s;
    for (const auto& [code, value] : groups) s += std::to_string(code) + eol + value + eol;
    return s;
}

std::string vertex(double x, double y, double z, const char* layer = "box") {
    return pairs({{0, "VERTEX"}, {8, layer}, {10, std::to_string(x)}, {20, std::to_string(y)}, {30, std::to_string(z)}, {70, "192"}});
}

std::string face(int a, int b, int c, int d = 0) {
    std::string s = pairs({{0, "VERTEX"}, {8, "box"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"},
                           {71, std::to_string(a)}, {72, std::to_string(b)}, {73, std::to_string(c)}});
    if (d != 0) s += pairs({{74, std::to_string(d)}});
    return s;
}

std::string face3d(const double c[4][3]) {
    std::string s = pairs({{0, "3DFACE"}, {8, "0"}});
    for (int k = 0; k < 4; ++k)
        s += pairs({{10 + k, std::to_string(c[k][0])}, {20 + k, std::to_string(c[k][1])}, {30 + k, std::to_string(c[k][2])}});
    return s;
}

// A 3DFACE quad, a polyface of one quad (group 74) and one triangle with hidden edges, another
// 3DFACE that is a triangle, then a second polyface on layer "lid".
std::string mixed_file() {
    const double quad[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const double tri[4][3] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {1, 1, 5}};
    std::string s = pairs({{0, "SECTION"}, {2, "ENTITIES"}});
    s += face3d(quad);
    s += pairs({{0, "POLYLINE"}, {8, "box part"}, {66, "1"}, {70, "64"}, {71, "5"}, {72, "3"}});
    s += vertex(0, 0, 1) + vertex(2, 0, 1) + vertex(2, 2, 1) + vertex(0, 2, 1) + vertex(1, 1, 3);
    s += face(1, 2, 3, 4) + face(-1, 5, -2);
    s += pairs({{0, "SEQEND"}, {8, "box"}});
    s += face3d(tri);
    s += pairs({{0, "POLYLINE"}, {8, "lid"}, {66, "1"}, {70, "64"}});
    s += vertex(0, 0, 0, "lid") + vertex(1, 0, 0, "lid") + vertex(0, 1, 0, "lid");
    s += face(1, 2, 3);
    s += pairs({{0, "SEQEND"}, {0, "ENDSEC"}, {0, "EOF"}});
    return s;
}

TEST_F(DxfImportTest, PolyfacesAndFacesInFileOrder) {
    const std::string path = write_text("mixed.dxf", mixed_file());
    import_dxf_file(path);
    ASSERT_EQ(count(), 3);
    SceneObject& box = object(0);
    SceneObject& lid = object(1);
    SceneObject& body = object(2);
    EXPECT_STREQ(box.name, "box");  // the layer up to its first blank
    EXPECT_STREQ(lid.name, "lid");
    EXPECT_STREQ(body.name, "Body");
    ASSERT_EQ(box.vertex_count, 5);
    ASSERT_EQ(box.face_count, 3);
    EXPECT_EQ(box.vertices[4].z, -3.0);
    EXPECT_EQ(box.faces[1].c0, 0);  // the second triangle of the quad: 71, 73, 74
    EXPECT_EQ(box.faces[1].c1, 2);
    EXPECT_EQ(box.faces[1].c2, 3);
    EXPECT_EQ(box.faces[2].c0, 0);  // hidden edges: absolute values
    EXPECT_EQ(box.faces[2].c1, 4);
    EXPECT_EQ(box.faces[2].c2, 1);
    // The quad 3DFACE takes four vertices and two faces, the triangle three and one.
    ASSERT_EQ(body.vertex_count, 7);
    ASSERT_EQ(body.face_count, 3);
    EXPECT_EQ(body.faces[1].c0, 2);
    EXPECT_EQ(body.faces[1].c1, 3);
    EXPECT_EQ(body.faces[1].c2, 0);
    EXPECT_EQ(body.faces[2].c0, 4);
    EXPECT_EQ(body.vertices[4].z, -5.0);
    // Colours by object number: 1 green, 2 blue, 3 magenta.
    EXPECT_EQ(box.diffuse.y, 1.0);
    EXPECT_EQ(lid.diffuse.z, 1.0);
    EXPECT_EQ(body.diffuse.x, 1.0);
    EXPECT_EQ(body.diffuse.z, 1.0);
    EXPECT_EQ(box.material_weight, 1.0);
    EXPECT_EQ(box.centre.x, 1.0);  // the middle of the extremes
    EXPECT_EQ(box.centre.z, -2.0);
    EXPECT_EQ(groups(), std::vector<std::string>{"mixed"});
    EXPECT_EQ(g_object_groups.groups[0].members, (std::vector<std::string>{"box", "lid", "Body"}));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(info().empty());
    for (int i = 0; i < 3; ++i) expect_indices_in_range(object(i));
    EXPECT_EQ(assimp_face_count(path), total_faces());
}

TEST_F(DxfImportTest, FilesOfOtherTools) {
    const std::string plain = mixed_file();
    std::string crlf = pairs({{0, "SECTION"}}, "\r\n");
    for (char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string indented;  // right-aligned group codes, handles, subclass markers and comments
    {
        size_t at = 0;
        bool code_line = true;
        while (at < plain.size()) {
            const size_t end = plain.find('\n', at);
            const std::string line = plain.substr(at, end - at);
            if (code_line) indented += std::string(3 - std::min<size_t>(line.size(), 3), ' ');
            indented += line + "\n";
            if (!code_line && (line == "VERTEX" || line == "POLYLINE" || line == "3DFACE"))
                indented += "  5\n1F\n100\nAcDbEntity\n999\na comment\n";
            code_line = !code_line;
            at = end + 1;
        }
    }
    std::string no_eof = plain.substr(0, plain.rfind("0\nEOF"));
    const struct {
        const char* label;
        std::string text;
    } cases[] = {{"crlf", crlf}, {"bom", "\xEF\xBB\xBF" + plain}, {"indented with handles", indented}, {"no EOF", no_eof}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        free_object_table();
        scripted.ui.reset();
        import_dxf_file(write_text("variant.dxf", c.text));
        ASSERT_EQ(count(), 3);
        EXPECT_STREQ(object(0).name, "box");
        EXPECT_EQ(object(0).face_count, 3);
        EXPECT_EQ(object(2).face_count, 3);
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(DxfImportTest, OwnExportComesBack) {
    add_test_object("crate", 0);
    add_test_object("lid", 5);
    const std::string path = (dir / "own.dxf").string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(export_dxf_file(f));
    std::fclose(f);
    std::vector<SceneObject> before = {object(0), object(1)};
    std::vector<std::vector<Point5>> vertices;
    std::vector<std::vector<ObjectFace>> faces;
    for (const SceneObject& o : before) {
        vertices.emplace_back(o.vertices, o.vertices + o.vertex_count);
        faces.emplace_back(o.faces, o.faces + o.face_count);
    }
    free_object_table();
    import_dxf_file(path);
    ASSERT_EQ(count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SceneObject& o = object(i);
        EXPECT_STREQ(o.name, before[static_cast<size_t>(i)].name);
        ASSERT_EQ(o.vertex_count, static_cast<int>(vertices[i].size()));
        ASSERT_EQ(o.face_count, static_cast<int>(faces[i].size()));
        for (int v = 0; v < o.vertex_count; ++v) {
            EXPECT_NEAR(o.vertices[v].x, vertices[i][v].x, 1e-6);
            EXPECT_NEAR(o.vertices[v].y, vertices[i][v].y, 1e-6);
            EXPECT_NEAR(o.vertices[v].z, vertices[i][v].z, 1e-6);
        }
        for (int k = 0; k < o.face_count; ++k) {  // the corners come back in their order
            EXPECT_EQ(o.faces[k].c0, faces[i][k].c0);
            EXPECT_EQ(o.faces[k].c1, faces[i][k].c1);
            EXPECT_EQ(o.faces[k].c2, faces[i][k].c2);
        }
    }
}

TEST_F(DxfImportTest, AppendingRenamesAndRefinishesAll) {
    const std::string path = write_text("wall.dxf", mixed_file());
    import_dxf_file(path);
    object(0).scale.x = 2;
    scripted.ui.answers = {MessageAnswer::No};
    import_dxf_file(path);
    ASSERT_EQ(count(), 6);
    EXPECT_STREQ(object(3).name, "box0002");
    EXPECT_EQ(groups(), (std::vector<std::string>{"wall", "wall0002"}));
    EXPECT_EQ(g_object_groups.groups[1].members.size(), 3u);
    // Finishing runs over the whole table: the objects present before get their initial shape anew.
    EXPECT_EQ(object(0).scale.x, 1.0);
}

TEST_F(DxfImportTest, DamageAndLimits) {
    // Corners 0 or past the vertices drop their face; the rest stays.
    std::string s = pairs({{0, "POLYLINE"}, {8, "m"}}) + vertex(0, 0, 0) + vertex(1, 0, 0) + vertex(0, 1, 0) +
                    face(1, 2, 3) + face(1, 2, 0) + face(1, 2, 9) + face(1, 2, -70000) +
                    pairs({{0, "VERTEX"}, {70, "128"}, {71, "x"}, {72, "1e400"}}) + pairs({{0, "SEQEND"}, {0, "EOF"}});
    import_dxf_file(write_text("bad.dxf", s));
    ASSERT_EQ(count(), 1);
    expect_indices_in_range(object(0));
    // Groups that do not read keep the previous record's values: the last record is (1, 2, -70000).
    EXPECT_EQ(object(0).face_count, 1);
    ASSERT_EQ(info().size(), 1u);

    // A file that is no DXF holds no faces: it is reported and changes nothing.
    free_object_table();
    g_object_groups.clear();
    scripted.ui.reset();
    const std::string noise = write_bytes("noise.dxf", Bytes(300, 0x7F));
    import_dxf_file(noise);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(groups().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"文件 " + noise + " 中没有面片, 没有载入物体."});

    // Too many polylines for the objects kept: the box names them, and nothing changes.
    free_object_table();
    add_test_object("old", 0);
    scripted.ui.reset();
    scripted.ui.answers = {MessageAnswer::No};
    std::string many;
    for (int i = 0; i < kMaxSceneObjects; ++i) many += "0\nPOLYLINE\n8\np\n";
    many += "0\nVERTEX\n70\n128\n71\n1\n72\n1\n73\n1\n";  // one face, so that there is something to load
    import_dxf_file(write_text("many.dxf", many));
    EXPECT_EQ(messages().back(), "物体的数目太多，最多只能装载1个!");
    ASSERT_EQ(count(), 1);
    EXPECT_STREQ(object(0).name, "old");

    scripted.ui.reset();
    const std::string absent = (dir / "absent.dxf").string();
    import_dxf_file(absent);
    EXPECT_EQ(messages(), std::vector<std::string>{"文件 " + absent + " 不能打开."});
}

}  // namespace

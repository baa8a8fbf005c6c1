// Wavefront OBJ import: objects, fans, per-object numbering, z negation, MTL diffuse maps, the
// replace question, the files other tools write, and damaged files that leave the scene alone.
#include "fileio/import_obj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "fileio/import_dxf.h"
#include "fileio/import_test_fixture.h"
#include "render/texture_manager.h"

namespace {

using ObjImportTest = ImportTest;

// Writes small OBJ, MTL and BMP files into the fixture's folder, imports them and checks the
// global object table, the groups, the message boxes and the information lines. Scene, scripted
// answers and the part size all outlive a single import, so loops free the table and reset the
// scripted UI, and tests that change g_obj_parse_part_bytes put it back. Where a scene already
// holds objects, the answer to the replace question must be scripted before the import. Several
// tests also compare the face total with Assimp's reading of the same file.
const char* kTwoObjects =
    "mtllib two.mtl\n"
    "o first\n"
    "v 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 1\n"
    "usemtl plain\n"
    "usemtl wood\n"
    "f 1/1 2/2 3/3 4/4\n"
    "o second\n"
    "v 5 0 0\nv 6 0 0\nv 6 1 -2\n"
    "vt 0.25 0.5\nvt 0.75 0.5\nvt 0.5 1\n"
    "usemtl plain\n"
    "f 5/5 6/6 7/7\n";

// "plain" has no picture and "wood" has one, so an object that took the wrong material shows it in
// both colour and texture. Their order here fixes their indices, 0 and 1.
const char* kTwoMaterials =
    "newmtl plain\nKd 1 0 0\n"
    "newmtl wood\nKd 0.5 0.5 0.5\nNs 10\nmap_Kd wood.bmp\n";

TEST_F(ObjImportTest, ObjectsFacesTexturesAndGroup) {
    write_bmp(dir / "wood.bmp");
    write_text("two.mtl", kTwoMaterials);
    const std::string path = write_text("two.obj", kTwoObjects);
    import_obj_file(path);

    ASSERT_EQ(count(), 2);
    SceneObject& a = object(0);
    SceneObject& b = object(1);
    EXPECT_STREQ(a.name, "first");
    EXPECT_STREQ(b.name, "second");
    ASSERT_EQ(a.vertex_count, 4);
    ASSERT_EQ(a.face_count, 2);
    EXPECT_EQ(a.vertices[2].z, -1.0);  // z negated
    EXPECT_EQ(a.initial_vertices[1].x, 1.0);  // stored about the slot's centre, before it is set
    // The x values run from 0 to 1, so the middle is 0.5.
    EXPECT_EQ(a.centre.x, 0.5);               // then the middle of the extremes
    EXPECT_EQ(a.faces[0].c0, 0);
    EXPECT_EQ(a.faces[0].c1, 1);
    EXPECT_EQ(a.faces[0].c2, 2);
    // The quad 1 2 3 4 is split into 0 1 2 and 0 2 3, both starting from its first corner.
    EXPECT_EQ(a.faces[1].c0, 0);
    EXPECT_EQ(a.faces[1].c1, 2);
    EXPECT_EQ(a.faces[1].c2, 3);
    ASSERT_EQ(a.uv1_count, 4);
    EXPECT_EQ(a.uv1[2].u, 1.0);
    EXPECT_EQ(a.uv1[3].v, 1.0);
    EXPECT_EQ(a.uv1_faces[1].c2, 3);
    EXPECT_EQ(a.diffuse.x, 0.5);
    // The last "usemtl" of the object gives its texture; the other object's material has none.
    ASSERT_NE(a.texture1, nullptr);
    EXPECT_EQ(a.texture1_frame_count, 1);
    EXPECT_NE(std::string(a.texture1_file).find("wood.bmp"), std::string::npos);
    EXPECT_EQ(b.texture1, nullptr);
    EXPECT_EQ(b.texture1_file[0], '\0');
    // The second object's corners count over the whole file but index its own vertices.
    ASSERT_EQ(b.vertex_count, 3);
    ASSERT_EQ(b.face_count, 1);
    // Corner 5 of the file is this object's first vertex: four vertices came before it, and 5 - 1
    // - 4 = 0. Texture coordinates are renumbered in the same way.
    EXPECT_EQ(b.faces[0].c0, 0);
    EXPECT_EQ(b.faces[0].c2, 2);
    EXPECT_EQ(b.uv1_faces[0].c1, 1);
    EXPECT_EQ(b.uv1[0].u, 0.25);
    EXPECT_EQ(b.vertices[2].z, 2.0);
    ASSERT_EQ(info().size(), 1u);
    EXPECT_NE(info()[0].find("4角面片"), std::string::npos);
    EXPECT_EQ(groups(), std::vector<std::string>{"two"});
    EXPECT_EQ(g_object_groups.groups[0].members, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(messages().empty());
    expect_indices_in_range(a);
    expect_indices_in_range(b);
    // Both must come to 3: two triangles from the quad and one from the second object.
    EXPECT_EQ(assimp_face_count(path), total_faces());
    EXPECT_EQ(g_mtl_material_count, 2);
    EXPECT_EQ(find_obj_material("wood"), 1);
    // An unknown name gives the material count, here 2, which is one past the last valid index; a
    // caller must compare before using it.
    EXPECT_EQ(find_obj_material("stone"), 2);
    EXPECT_EQ(g_mtl_materials[1].shininess, 10.0f);
}

TEST_F(ObjImportTest, ScanCountsPerObject) {
    const std::string path = write_text("two.obj", kTwoObjects);
    scan_obj_file(path);
    ASSERT_EQ(g_obj_entry_count, 2);
    EXPECT_EQ(g_obj_entries[0].vertex_count, 4);
    EXPECT_EQ(g_obj_entries[0].texcoord_count, 4);
    EXPECT_EQ(g_obj_entries[0].normal_count, 1);
    // A face counts as corners minus two, so the one quad is already 2 at scan time.
    EXPECT_EQ(g_obj_entries[0].triangle_count, 2);
    // "plain" is named first and "wood" after it; the later one wins within an object.
    EXPECT_STREQ(g_obj_entries[0].material, "wood");
    EXPECT_STREQ(g_obj_entries[1].material, "plain");
    // The name in the file is joined to the folder of the OBJ file, and this test writes no
    // library itself, so the path does not depend on opening it.
    EXPECT_EQ(g_obj_mtl_path, (dir / "two.mtl").string());
}

TEST_F(ObjImportTest, ReplaceQuestion) {
    add_test_object("old", 0);
    const std::string path = write_text("t.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // For OBJ files No and Cancel both leave the scene as it is, whereas the M2S importer appends
    // on No.
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Cancel}) {
        scripted.ui.answers = {answer};
        import_obj_file(path);
        ASSERT_EQ(count(), 1);
        EXPECT_STREQ(object(0).name, "old");
    }
    scripted.ui.answers = {MessageAnswer::Yes};
    import_obj_file(path);
    ASSERT_EQ(count(), 1);
    // Without an "o" line the object gets a numbered name.
    EXPECT_STREQ(object(0).name, "obj-01");
    EXPECT_EQ(object(0).face_count, 1);
}

// Files as other tools write them: each must give the same one triangle or quad.
struct Variant {
    const char* label;
    const char* text;
    int objects;
    // Triangles after splitting, so a quad counts 2.
    int faces;          // of the first object
    // Coordinates, not corners: three corners that share one "vt" give 1.
    int uvs;            // of the first object
    const char* name;   // of the first object
};

TEST_F(ObjImportTest, FilesOfOtherTools) {
    // Rows worth knowing: a comment holding "o tool f 1 2 3" must make neither object nor face,
    // and one behind a name must not join it. Lines before the first "o" make an extra object only
    // if they hold faces; bare vertices or a "usemtl" do not. A name in GBK bytes must come out
    // the same as the one in UTF-8.
    const Variant variants[] = {
        {"crlf", "o a\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", 1, 1, 0, "a"},
        {"bom", "\xEF\xBB\xBFo a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, 1, 0, "a"},
        {"comments", "# made by o tool f 1 2 3\no a # the object\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, 1, 0, "a"},
        {"negative", "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf -3/-3 -2/-2 -1/-1\n", 1, 1, 3, "a"},
        {"v//n", "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n", 1, 1, 0, "a"},
        {"v/t", "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n", 1, 1, 1, "a"},
        {"plain corners", "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3 4\n", 1, 2, 0, "a"},
        {"tabs and blanks", "o\ta\nv\t0 0 0\nv 1  0 0\nv 0 1 0   \nf  1 2\t3 \n", 1, 1, 0, "a"},
        {"usemtl before o", "usemtl m\no a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, 1, 0, "a"},
        {"vertices before o", "v 0 0 0\nv 1 0 0\nv 0 1 0\no a\nf 1 2 3\no b\nf 3 2 1\n", 2, 1, 0, "a"},
        {"faces before o", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no b\nv 2 2 2\nf 1 2 4\n", 2, 1, 0, "obj-01"},
        {"no o", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, 1, 0, "obj-01"},
        {"name with blanks", "o my box\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, 1, 0, "my box"},
        {"utf-8 name", "o 箱子\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, 1, 0, "箱子"},
        {"gbk name", "o \xCF\xE4\xD7\xD3\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, 1, 0, "箱子"},
        {"groups and smoothing", "g g1\ns 1\no a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, 1, 0, "a"},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.label);
        // An object left by the previous variant would make the importer ask about replacing it,
        // and the count would no longer belong to this file alone.
        free_object_table();
        scripted.ui.reset();
        const std::string path = write_text("variant.obj", v.text);
        import_obj_file(path);
        ASSERT_EQ(count(), v.objects);
        EXPECT_STREQ(object(0).name, v.name);
        EXPECT_EQ(object(0).face_count, v.faces);
        EXPECT_EQ(object(0).uv1_count, v.uvs);
        for (int i = 0; i < count(); ++i) expect_indices_in_range(object(i));
        EXPECT_TRUE(messages().empty()) << messages()[0];
        EXPECT_EQ(assimp_face_count(path), total_faces());
    }
}

// What the import makes of a file, to compare one import with another.
std::string snapshot() {
    // Numbers go through std::to_string, which keeps six decimals; smaller differences, and the y
    // values, do not show in the comparison.
    std::string s;
    // The table pointer is tested first because the scene may have no table, in which case the
    // snapshot is empty.
    for (int i = 0; g_scene_objects && i < g_scene_object_count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        s += std::string(o.name) + " " + std::to_string(o.vertex_count) + " " + std::to_string(o.face_count) + " " +
             std::to_string(o.uv1_count) + ":";
        for (int v = 0; v < o.vertex_count; ++v) s += " " + std::to_string(o.vertices[v].x) + "," + std::to_string(o.vertices[v].z);
        for (int f = 0; f < o.face_count; ++f) {
            s += " " + std::to_string(o.faces[f].c0) + "," + std::to_string(o.faces[f].c1) + "," + std::to_string(o.faces[f].c2);
            // uv1_faces is null for an object without texture coordinates.
            if (o.uv1_faces) s += "/" + std::to_string(o.uv1_faces[f].c0) + "," + std::to_string(o.uv1_faces[f].c2);
        }
        s += "\n";
    }
    return s;
}

// Large files are read in parts by several threads: parts of a few bytes must give what one
// pass gives, relative indices, objects and materials across part boundaries included.
TEST_F(ObjImportTest, FilesReadInPartsGiveTheSameObjects) {
    // The second text ends in "f -1 -2 -3 -4" after four vertices, so -1 means vertex 4 and -4
    // means vertex 1. A part holding only that line can't know this without the vertex counts of
    // the parts before it.
    const std::string texts[] = {
        kTwoObjects,
        "v 0 0 0\nv 1 0 0\nv 0 1 0\no a\nf 1 2 3\nusemtl m\no b\nv 9 9 9\nf 3 2 4\nf -1 -2 -3 -4\n",
        "# c\r\nv 0 0 0\r\nvt 0 0\r\nv 1 0 0\r\nvt 1 0\r\nv 0 1 0\r\nf 1/1 2/2 3/2\r\no x\r\nv 2 2 2\r\nf -1 -2/-1 -3\r\n",
    };
    const size_t saved = g_obj_parse_part_bytes;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string path = write_text("parts.obj", text);
        free_object_table();
        // Far larger than any of the texts, so the file is read as one part and gives the
        // reference result.
        g_obj_parse_part_bytes = size_t(1) << 30;
        import_obj_file(path);
        const std::string whole = snapshot();
        // A line such as "v 0 0 0" takes 8 bytes with its break, so sizes 1 and 5 put boundaries
        // inside lines; each line must still be read once, neither lost nor doubled.
        for (size_t part : {1, 5, 13, 29}) {
            free_object_table();
            g_obj_parse_part_bytes = part;
            import_obj_file(path);
            EXPECT_EQ(snapshot(), whole) << part;
        }
    }
    // The size is global and would carry over to later tests. The loop uses EXPECT, which does not
    // return, so this line is reached even after a mismatch.
    g_obj_parse_part_bytes = saved;
}

TEST_F(ObjImportTest, BorrowedVerticesAreCopied) {
    import_obj_file(write_text("b.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\no a\nf 1 2 3\no b\nv 9 9 9\nf 3 2 4\n"));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(object(0).vertex_count, 3);
    ASSERT_EQ(object(1).vertex_count, 3);  // its own vertex, then the two it borrows
    EXPECT_EQ(object(1).vertices[0].x, 9.0);
    // Face "3 2 4" ends in the file's fourth vertex, the object's own, which is stored first and
    // so has index 0.
    EXPECT_EQ(object(1).faces[0].c2, 0);
}

TEST_F(ObjImportTest, MissingLibraryAndTextureAreReported) {
    // No library at all: nothing to report.
    import_obj_file(write_text("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    EXPECT_TRUE(messages().empty());
    free_object_table();

    import_obj_file(write_text("nolib.obj", "mtllib gone.mtl\nusemtl m\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    // The missing library costs one message but not the mesh, which is still imported with its
    // face.
    EXPECT_EQ(messages(), std::vector<std::string>{"MTL 文件打开错误 !"});
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(object(0).face_count, 1);
    free_object_table();
    scripted.ui.reset();

    // The map options before the file name, "-s 1 1 1", must not hide the name itself.
    write_text("m.mtl", "newmtl m\nmap_Kd -s 1 1 1 missing.bmp\n");
    import_obj_file(write_text("notex.obj", "mtllib m.mtl\nusemtl m\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(object(0).texture1, nullptr);
    // The name stays on the object even though no picture could be loaded for it.
    EXPECT_NE(std::string(object(0).texture1_file).find("missing.bmp"), std::string::npos);
    ASSERT_EQ(info().size(), 1u);
    EXPECT_NE(info()[0].find("missing.bmp"), std::string::npos);
}

TEST_F(ObjImportTest, TextureInSubfolderWithBackslashes) {
    write_bmp(dir / "Maps" / "Brick.bmp");
    // Backslashes, CR LF and a letter case unlike Maps/Brick.bmp have to be bridged together, or
    // the picture isn't found on a file system that tells case apart.
    write_text("s.mtl", "newmtl m\r\nmap_Kd maps\\brick.BMP\r\n");
    import_obj_file(write_text("s.obj", "mtllib s.mtl\nusemtl m\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n"));
    ASSERT_EQ(count(), 1);
    EXPECT_NE(object(0).texture1, nullptr);
}

TEST_F(ObjImportTest, DamagedFilesChangeNothing) {
    // A word where a number belongs, or too few numbers, condemns the whole file; faces with bad
    // corners are treated more mildly in CornersOutsideTheFileAreDropped.
    const char* damaged[] = {
        "v 0 zero 0\nf 1 2 3\n",
        "v 0 0\n",
        "vt x y\n",
        "vn 1 2\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        free_object_table();
        add_test_object("old", 0);
        scripted.ui.reset();
        // Yes is scripted so that "old" can only survive because the damage is found before
        // anything is removed.
        scripted.ui.answers = {MessageAnswer::Yes};
        import_obj_file(write_text("bad.obj", text));
        ASSERT_EQ(count(), 1);
        EXPECT_STREQ(object(0).name, "old");
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find("已损坏"), std::string::npos);
    }
    free_object_table();
    scripted.ui.reset();
    import_obj_file((dir / "absent.obj").string());
    EXPECT_EQ(messages(), std::vector<std::string>{"文件 " + (dir / "absent.obj").string() + " 不能打开."});
}

TEST_F(ObjImportTest, CornersOutsideTheFileAreDropped) {
    import_obj_file(write_text("o.obj", "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\nf 1/1 2/1 99/1\nf 0 1 2\nf 1/7 2/1 3/1\n"));
    ASSERT_EQ(count(), 1);
    // The first and last faces remain. Vertex 99 doesn't exist and 0 is no index in OBJ, so those
    // two triangles fall away, while 1/7 has a good vertex and only its texture coordinate is out
    // of range.
    EXPECT_EQ(object(0).face_count, 2);
    expect_indices_in_range(object(0));
    // One line reports them all, not one line per face.
    ASSERT_EQ(info().size(), 1u);
    EXPECT_NE(info()[0].find("超出范围"), std::string::npos);
}

TEST_F(ObjImportTest, TooManyObjectsKeepsTheFirstTenThousand) {
    std::string text;
    // Relative corners -3 -2 -1 always mean the three vertices just written, so the same text
    // serves for every object. Two objects more than the table takes are written.
    for (int i = 0; i < kMaxSceneObjects + 2; ++i)
        text += "o n" + std::to_string(i) + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n";
    import_obj_file(write_text("many.obj", text));
    EXPECT_EQ(count(), kMaxSceneObjects);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages()[0], "物体的数目太多，最多只能装载10002个!");
}

}  // namespace

namespace {

// Area of a triangle of the scene object.
double triangle_area(const SceneObject& o, const ObjectFace& f) {
    const Point5& a = o.vertices[f.c0];
    const Point5& b = o.vertices[f.c1];
    const Point5& c = o.vertices[f.c2];
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    // The cross product of two edges is as long as the parallelogram they span is large, so the
    // triangle's area is half its length.
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

TEST_F(ObjImportTest, ConcavePolygonsAreCoveredOnceByTheirTriangles) {
    struct Case {
        const char* label;
        const char* text;
        // The L is a 2 by 1 bar with a 1 by 1 square on it, 2 + 1 = 3. The comb is a 4 by 1 bar
        // with two teeth of 1 by 2, 4 + 2 + 2 = 8.
        double area;
    } cases[] = {
        // An L of area 3: a fan from its first corner would lap outside it.
        {"L", "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\nf 3 4 5 6 1 2\n", 3},
        // A comb in the x-z plane, tilted out of every axis plane by its z values.
        {"comb", "v 0 0 0\nv 4 0 0\nv 4 0 3\nv 3 0 3\nv 3 0 1\nv 2 0 1\nv 2 0 3\nv 1 0 3\nv 1 0 1\nv 0 0 1\n"
                 "f 4 5 6 7 8 9 10 1 2 3\n", 4 + 3 * 2 - 2},
        {"convex quad", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        free_object_table();
        scripted.ui.reset();
        import_obj_file(write_text("poly.obj", c.text));
        ASSERT_EQ(count(), 1);
        const SceneObject& o = object(0);
        double area = 0;
        double turn = 0;  // every triangle turns the way the polygon does
        for (int f = 0; f < o.face_count; ++f) {
            area += triangle_area(o, o.faces[f]);
            // Each polygon lies in a plane of two axes, so a unit normal has one component that
            // isn't zero and the sum is +1 or -1. Added over the faces, the sign gives the common
            // direction.
            turn += o.faces[f].normal.x + o.faces[f].normal.y + o.faces[f].normal.z;
        }
        // Triangles lapping outside the polygon or over one another would add area, so the sum
        // comes out too large.
        EXPECT_NEAR(area, c.area, 1e-9);
        // No more triangles than the corners need, none of them a sliver.
        EXPECT_LE(o.face_count, [&] {
            int corners = 0;
            // In the face line each corner has one blank before it: "f 3 4 5 6 1 2" has 6, which
            // allows 4 triangles. The count relies on single blanks and on "f " first appearing at
            // that line.
            for (const char* p = std::strstr(c.text, "f "); *p && *p != '\n'; ++p) corners += *p == ' ';
            return corners - 2;
        }());
        for (int f = 0; f < o.face_count; ++f) {
            const ObjectFace& face = o.faces[f];
            EXPECT_NEAR(std::fabs(face.normal.x + face.normal.y + face.normal.z), 1.0, 1e-9);
            // A triangle turned against the others has the opposite sign to `turn`, making the
            // product negative.
            EXPECT_GT((face.normal.x + face.normal.y + face.normal.z) * turn, 0);
        }
    }
}

TEST_F(ObjImportTest, EachMaterialOfAnObjectIsAnObjectWithItsColourAndPicture) {
    write_bmp(dir / "maps" / "red.bmp");
    write_text("three.mtl",
               "newmtl red\nKd 1 0 0\nmap_Kd maps/red.bmp\n"
               "newmtl green\nKd 0 1 0\n"
               "newmtl blue\nKd 0 0 1\n");
    // One object, its vertices first, then a group per material as modelling tools write them.
    import_obj_file(write_text("three.obj",
                               "mtllib three.mtl\no box\n"
                               "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nvt 0 0\nvt 1 0\nvt 1 1\n"
                               "g a\nusemtl red\nf 1/1 2/2 3/3\nf 1/1 3/3 4/1\n"
                               "g b\nusemtl green\nf 1 2 6\n"
                               "g c\nusemtl blue\nf 1 5 4\n"));
    ASSERT_EQ(count(), 3);
    const struct {
        const char* name;
        double r, g, b;
        int faces, vertices;
        bool picture;
    } expected[] = {{"box_red", 1, 0, 0, 2, 4, true}, {"box_green", 0, 1, 0, 1, 3, false}, {"box_blue", 0, 0, 1, 1, 3, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const SceneObject& o = object(i);
        EXPECT_STREQ(o.name, expected[i].name);
        EXPECT_EQ(o.diffuse.x, expected[i].r);
        EXPECT_EQ(o.diffuse.y, expected[i].g);
        EXPECT_EQ(o.diffuse.z, expected[i].b);
        EXPECT_EQ(o.face_count, expected[i].faces);
        EXPECT_EQ(o.vertex_count, expected[i].vertices);  // only the vertices its faces use
        EXPECT_EQ(o.texture1 != nullptr, expected[i].picture);
        expect_indices_in_range(o);
    }
    // All the pieces of the split object are members of the file's group, in the order of their
    // materials in the file.
    EXPECT_EQ(g_object_groups.groups.back().members, (std::vector<std::string>{"box_red", "box_green", "box_blue"}));
    // A material without a Kd line keeps the grey of an object without material.
    free_object_table();
    write_text("nokd.mtl", "newmtl plain\nNs 10\n");
    import_obj_file(write_text("nokd.obj", "mtllib nokd.mtl\nusemtl plain\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(object(0).diffuse.x, 0.5);
}

TEST_F(ObjImportTest, FilesWithoutFacesAreReportedAndChangeNothing) {
    add_test_object("kept", 0);
    // The lengths are given because the text holds zero bytes, at which a plain C string would
    // end. The literals are broken up so that the digit after a "\0" is not taken into the escape.
    // Each run is 8 characters of 2 bytes, 16 in all.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("v\0 \0" "0\0 \0" "0\0 \0" "0\0\n\0", 16) +
                              std::string("f\0 \0" "1\0 \0" "1\0 \0" "1\0\n\0", 16);
    const struct {
        const char* file;
        std::string text;
    } cases[] = {
        {"points.obj", "v 0 0 0\nv 1 0 0\np 1 2\n"},
        {"lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n"},
        {"utf16.obj", utf16},
        {"lines.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        scripted.ui.reset();
        const std::string path = write_text(c.file, c.text);
        // The DXF row holds a LINE entity and no face, so the other importer must give the very
        // same message.
        if (std::string(c.file).find(".dxf") != std::string::npos) import_dxf_file(path);
        else import_obj_file(path);
        // The exact list matters: a file without faces must not also be called damaged, and "kept"
        // must stay although no answer was scripted.
        EXPECT_EQ(messages(), std::vector<std::string>{"文件 " + path + " 中没有面片, 没有载入物体."});
        ASSERT_EQ(count(), 1);
        EXPECT_STREQ(object(0).name, "kept");
    }
}

TEST_F(ObjImportTest, NumbersAreReadAsTheCLibraryReadsThemAndAnUnreadableLineIsNamed) {
    import_obj_file(write_text("forms.obj", "v +1 3.1+e2 -2\nv 1e1 .5 +.25\nv 0 1 0\nf 1 2 3\n"));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(object(0).vertices[0].x, 1.0);
    // In "3.1+e2" the number ends before the plus sign, as strtod would have it, and the rest of
    // the word is ignored: 3.1, not 310 and not an error.
    EXPECT_EQ(object(0).vertices[0].y, 3.1);
    EXPECT_EQ(object(0).vertices[0].z, 2.0);
    EXPECT_EQ(object(0).vertices[1].x, 10.0);
    EXPECT_EQ(object(0).vertices[1].y, 0.5);
    // Positive in the file as +.25; the sign comes from the negated z.
    EXPECT_EQ(object(0).vertices[1].z, -0.25);

    scripted.ui.reset();
    const std::string path = write_text("bad.obj", "v 0 0 0\nv 1 0 0\n\nv x 1 0\nf 1 2 3\n");
    import_obj_file(path);
    ASSERT_EQ(info().size(), 1u);
    // The empty third line is counted, so the bad one is the fourth, the number a text editor
    // would show.
    EXPECT_EQ(info()[0], "出错: OBJ文件第4行不能读: v x 1 0");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(path), std::string::npos);
    ASSERT_EQ(count(), 1);  // the scene as it was
    // The same when the line lies in a later part of a file read by several threads.
    const size_t saved = g_obj_parse_part_bytes;
    // Each "v 0 0 0" line is 8 bytes, so a part of 64 holds eight of them and the bad line starts
    // at byte 320, after five full parts. Its number 41 can only come out right if the 40 lines of
    // the earlier parts are added.
    g_obj_parse_part_bytes = 64;
    std::string many;
    for (int i = 0; i < 40; ++i) many += "v 0 0 0\n";
    scripted.ui.reset();
    import_obj_file(write_text("bad2.obj", many + "vn 1 q 0\nf 1 2 3\n"));
    // Put back before the ASSERT below, which would leave the test early and let the small size
    // reach later tests.
    g_obj_parse_part_bytes = saved;
    ASSERT_EQ(info().size(), 1u);
    EXPECT_EQ(info()[0], "出错: OBJ文件第41行不能读: vn 1 q 0");
}

}  // namespace

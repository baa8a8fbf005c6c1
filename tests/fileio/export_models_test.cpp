// Save Object File and Save Body File as DXF, VRML 2.0 and 3DS: the templates and chunk lengths,
// which objects are written, the writers' refusals, and each file read back by an outside program.
#include "fileio/export_models.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "export_readers.h"
#include "fileio/body_files.h"
#include "fileio/export_scene.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using namespace export_readers;

namespace {

// The object of the edge case: three vertices at z 1 and one face.
SceneObject* add_edge_case_triangle(const char* name = "tri") {
    // All z values are 1, so a writer that negates z shows -1 in its output and one that forgets
    // to shows 1.
    return add_mesh(name, {{0, 0, 1, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 1, 0, 0}}, {{0, 1, 2}});
}

// An eight-vertex box of twelve faces.
SceneObject* add_box8(const char* name) {
    std::vector<Point5> v;
    // The three low bits of i are the x, y and z of the vertex: i = 6 gives (0, 1, 1). The face
    // list below depends on this numbering.
    for (int i = 0; i < 8; ++i) v.push_back({double(i & 1), double(i >> 1 & 1), double(i >> 2 & 1), 0, 0});
    return add_mesh(name, v,
                    {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}});
}

// `at` is the offset of the chunk's header in the file, and `length` counts the six header bytes
// and any chunks nested inside, so the next sibling starts at `at + length`.
struct Chunk {
    uint16_t id;
    uint32_t length;
    size_t at;
};

// Reads n bytes as a little-endian number, starting from the highest: the bytes 0A 00 give 10. n
// may be at most 4, and the caller keeps at + n within the buffer.
uint32_t le(const Bytes& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// Every chunk of the 3DS file in file order, descending into the containers this writer makes.
std::vector<Chunk> chunks_of(const Bytes& b) {
    std::vector<Chunk> out;
    std::vector<std::pair<size_t, size_t>> stack = {{0, b.size()}};
    size_t at = 0;
    // A header takes six bytes, two of id and four of length, so the walk stops when fewer remain.
    while (at + 6 <= b.size()) {
        while (!stack.empty() && at >= stack.back().second) stack.pop_back();
        const Chunk c{static_cast<uint16_t>(le(b, at, 2)), le(b, at + 2, 4), at};
        out.push_back(c);
        size_t body = at + 6;
        // A 0x4000 chunk begins with a zero-terminated name before its children; "box" moves the
        // body on by 4 bytes.
        if (c.id == 0x4000) body += std::strlen(reinterpret_cast<const char*>(&b[body])) + 1;
        // A two-byte count and eight bytes per face stand before the nested chunk. Twelve faces
        // take 2 + 96 = 98 bytes, which with the header (6) and the group chunk (44) make the 148
        // expected below.
        if (c.id == 0x4120) body += 2 + 8 * size_t(le(b, body, 2));  // the faces, then their groups
        const bool container = c.id == 0x4D4D || c.id == 0x3D3D || c.id == 0xAFFF || c.id == 0x4000 ||
                               c.id == 0x4100 || c.id == 0x4120 || c.id == 0xA200 ||
                               (c.id >= 0xA010 && c.id <= 0xA050);
        if (container) {
            stack.push_back({at, at + c.length});
            // Going on from the body instead of the end of the chunk makes the children the next
            // entries, so a parent comes before its children in the list.
            at = body;
        } else {
            at += c.length;
        }
    }
    return out;
}

// The object table and the lights are globals shared by every test, so the fixture empties them
// before each test and puts the lights back afterwards. Tests fill the table, call a writer and
// read the file from a folder of their own.
class ExportModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fresh_test_folder("export_models");
        free_object_table();
        // The copy must be taken before the table is cleared, since TearDown restores the lights
        // from it.
        saved_lights_ = g_light_table;
        std::memset(&g_light_table, 0, sizeof g_light_table);
        // A null `limbs` marks that no body was made; discard_body relies on it in tests that
        // never call make_body_from_table.
        std::memset(&body_, 0, sizeof body_);
    }
    void TearDown() override {
        free_object_table();
        discard_body();
        g_light_table = saved_lights_;
    }

    // The stream is closed before the file is read, because stdio may still hold the text in its
    // buffer. The check is an EXPECT because gtest's ASSERT macros work only in functions
    // returning void.
    std::string dxf_text() {
        const fs::path p = dir_ / "t.dxf";
        std::FILE* f = std::fopen(p.c_str(), "w");
        EXPECT_TRUE(export_dxf_file(f));
        std::fclose(f);
        return read_text(p);
    }
    std::string vrml_text() {
        const fs::path p = dir_ / "t.wrl";
        std::FILE* f = std::fopen(p.c_str(), "w");
        EXPECT_TRUE(export_vrml_file(f));
        std::fclose(f);
        return read_text(p);
    }
    // Save Object File's VRML type: the header and lights, then the objects.
    void save_vrml(const fs::path& p) {
        std::FILE* f = std::fopen(p.c_str(), "w");
        ASSERT_NE(f, nullptr);
        write_vrml_lights(f);
        EXPECT_TRUE(export_vrml_file(f));
        std::fclose(f);
    }
    // A body whose limbs are the scene's objects, moved out of the table.
    void make_body_from_table(const char* name) {
        copy_to_field(body_.name, name);
        // A failed ASSERT here leaves this helper but not the test that called it.
        ASSERT_TRUE(allocate_limb_block(&body_));
        for (int i = 0; i < g_scene_object_count; ++i) {
            body_.limbs[i] = g_scene_objects[i];
            // The struct copy above duplicates the object's pointers. Clearing the table entry
            // leaves the limb as their one holder, so freeing the table and discarding the body do
            // not release the same arrays twice.
            std::memset(&g_scene_objects[i], 0, sizeof(SceneObject));
        }
        body_.limb_count = g_scene_object_count;
        // The count is reset last, since the loop and limb_count both read it. From here on the
        // scene writers see an empty table.
        g_scene_object_count = 0;
    }
    void discard_body() {
        if (body_.limbs) discard_limb_block(body_);
    }

    fs::path dir_;
    // Collects the messages the writers show, which the refusal tests read back as
    // texts("message").
    ScopedScriptedUi scripted_;
    LightTable saved_lights_;
    Character body_;
};

// DXF alternates a group code line with a value line. This piece ends after the code 0, so what
// follows must begin with a value such as LAYER. The layer count of 4 is fixed text: it is
// expected with one layer written and with none.
const char* const kDxfTablesStart =
    "ENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\n"
    "CONTINUOUS\n70\n64\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n0\nENDTAB\n"
    "0\nTABLE\n2\nLAYER\n70\n4\n0\n";
// Begins with the value LAYER for the closing layer "0" and ends after a code 0, ready for
// POLYLINE or, when nothing has faces, ENDSEC.
const char* const kDxfTablesEnd =
    "LAYER\n2\n0\n70\n0\n62\n1\n6\n"
    "CONTINUOUS\n0\nENDTAB\n"
    "0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0.0\n41\n"
    "1.0\n50\n0.0\n71\n0\n42\n0.2\n3\ntxt\n4\n\n0\nENDTAB\n0\nTABLE\n2\nUCS\n"
    "70\n0\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\n";
// Stops after the code 30 of $UCSYDIR, so the caller supplies its value. Tests append "0.0" and
// then either the extents (code 9) or the end of the section (code 0).
const char* const kDxfHeader =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1008\n9\n$DWGCODEPAGE\n3\nANSI_936\n9\n$UCSORG\n"
    "10\n0.0\n20\n0.0\n30\n0.0\n9\n$UCSXDIR\n10\n1.0\n20\n0.0\n30\n"
    "0.0\n9\n$TILEMODE\n70\n1\n9\n$UCSYDIR\n10\n0.0\n20\n1.0\n30\n";

TEST_F(ExportModelsTest, DxfFollowsItsTemplateWithZNegatedAndCornersInOrder) {
    add_edge_case_triangle();
    // Scene z 1 becomes -1 in the extents and in the vertices. The polyline gives 3 vertices and 1
    // face; vertex records carry the flag 192 and the face record 128. Face corners count from 1
    // and keep their order, so 0, 1, 2 is written as 1, 2, 3.
    const std::string expected =
        std::string(kDxfHeader) +
        "0.0\n9\n$EXTMIN\n10\n0.000000\n20\n0.000000\n30\n-1.000000\n9\n"
        "$EXTMAX\n10\n1.000000\n20\n1.000000\n30\n-1.000000\n0\n" +
        kDxfTablesStart + "LAYER\n2\ntri\n70\n0\n62\n1\n6\nCONTINUOUS\n0\n" + kDxfTablesEnd +
        "POLYLINE\n8\ntri\n66\n1\n70\n64\n71\n3\n72\n1\n0\n"
        "VERTEX\n8\ntri\n10\n0.000000\n20\n0.000000\n30\n-1.000000\n70\n192\n0\n"
        "VERTEX\n8\ntri\n10\n1.000000\n20\n0.000000\n30\n-1.000000\n70\n192\n0\n"
        "VERTEX\n8\ntri\n10\n0.000000\n20\n1.000000\n30\n-1.000000\n70\n192\n0\n"
        "VERTEX\n8\ntri\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n2\n73\n3\n0\n"
        "SEQEND\n8\ntri\n0\n"
        "ENDSEC\n0\nEOF\n";
    EXPECT_EQ(dxf_text(), expected);
}

TEST_F(ExportModelsTest, DxfSplitsAMeshPastSixteenBitNumbersAndReadsBackWhole) {
    // A strip of 40,000 triangles over 40,002 vertices: past 32,767 vertices and faces.
    std::vector<Point5> v;
    std::vector<std::array<int, 3>> f;
    // Column i adds the vertices 2i at y 0 and 2i + 1 at y 1, so 20,001 columns give the 40,002
    // vertices.
    for (int i = 0; i < 20001; ++i) v.push_back({double(i), 0, 0, 0, 0}), v.push_back({double(i), 1, 0, 0, 0});
    // Each triangle shares two vertices with the one before it; the last, 39,999, ends at vertex
    // 40,001, the final one.
    for (int i = 0; i < 40000; ++i) f.push_back({i, i + 1, i + 2});
    add_mesh("strip", v, f);
    const std::string dxf = dxf_text();
    size_t polylines = 0;
    int largest = 0;
    // Each match is the fixed head of one polyline. The number right after it is the vertex count,
    // and the one after the next code 72 is the face count; `largest` covers both.
    for (size_t at = 0; (at = dxf.find("POLYLINE\n8\nstrip\n66\n1\n70\n64\n71\n", at)) != std::string::npos; ++at) {
        ++polylines;
        const size_t counts = at + std::strlen("POLYLINE\n8\nstrip\n66\n1\n70\n64\n71\n");
        largest = std::max(largest, std::atoi(dxf.c_str() + counts));
        largest = std::max(largest, std::atoi(dxf.c_str() + dxf.find("72\n", counts) + 3));
    }
    // 40,000 faces cannot fit in one group limited to 32,767, so two is the fewest possible. A
    // higher number would mean needless cuts.
    EXPECT_EQ(polylines, 2u);
    EXPECT_LE(largest, 32767);
    // Every number written in a face group fits 16 bits.
    for (size_t at = 0; (at = dxf.find("\n128\n71\n", at)) != std::string::npos; ++at)
        for (const char* g : {"\n71\n", "\n72\n", "\n73\n"})
            ASSERT_LE(std::atoi(dxf.c_str() + dxf.find(g, at) + 4), 32767);
    const fs::path p = dir_ / "strip.dxf";
    write_file(p, Bytes(dxf.begin(), dxf.end()));
    const AssimpScene scene = assimp_scene(p);
    ASSERT_TRUE(scene.loaded) << scene.output;
    // The triangles are summed over all meshes, so the check holds however the reader divides the
    // strip, and a face lost or doubled at the cut would show.
    int triangles = 0;
    for (const AssimpMesh& m : scene.meshes) triangles += m.triangles;
    EXPECT_EQ(triangles, 40000);
}

TEST_F(ExportModelsTest, VrmlFollowsItsTemplate) {
    SceneObject* o = add_edge_case_triangle();
    // Colours use the same five-number type as vertices; the first three numbers are red, green
    // and blue.
    o->diffuse = {0.5, 0.25, 0.125, 0, 0};
    o->specular = {0.1, 0.2, 0.3, 0, 0};
    o->emission = {0.01, 0.02, 0.03, 0, 0};
    // 20 / 128 is exactly 0.15625, a tie at four decimals, which printf rounds to the even digit:
    // 0.1562, not 0.1563.
    o->shininess = 20;
    o->transparency = {0.5, 0, 0, 0, 0};
    // Here the corners 0, 1, 2 come out as 0, 2, 1, beside the negated z and `ccw FALSE`. The DXF
    // writer keeps the order, so the two expectations must not be made alike.
    EXPECT_EQ(vrml_text(),
              "#VRML V2.0 utf8\n\n# Produced by QOT exporter.\n\n"
              "DEF tri Transform {\n  translation 0.0 0.0 0.0\n  children [\n    Shape {\n"
              "      appearance Appearance {\n        material Material {\n"
              "         diffuseColor 0.5000 0.2500 0.1250\n"
              "         specularColor 0.1000 0.2000 0.3000\n"
              "         emissiveColor 0.0100 0.0200 0.0300\n"
              "         shininess 0.1562\n"  // 20 of 128
              "         transparency 0.5000\n"
              "       }\n      }\n"
              "       geometry DEF tri-FACES IndexedFaceSet {\n        ccw FALSE\n       solid TRUE\n"
              "       coord DEF tri-COORD Coordinate { point [\n"
              "         0.0000, 0.0000, -1.0000,\n"
              "         1.0000, 0.0000, -1.0000,\n"
              "         0.0000, 1.0000, -1.0000]\n"
              "\t\t}\n        coordIndex [\n"
              "         0, 2, 1, -1]\n"
              "        }\n   }\n  ]\n}\n");
}

TEST_F(ExportModelsTest, FacelessObjectsAreLeftOutButKeepTheirNumber) {
    // The objects stand in the table as empty 1, a 2, points 3 and c 4. The faceless ones write no
    // layer, yet a gets colour 2 and c colour 4.
    add_mesh("empty", {}, {});
    add_box8("a");
    add_mesh("points", {{5, 5, 5, 0, 0}}, {});
    SceneObject* c = add_box8("c");
    for (int i = 0; i < 8; ++i) c->vertices[i].x += 10;
    // add_mesh computed the bounds before the vertices were moved, so they are computed again.
    // With c now at x 10 to 11, extents taken over the whole scene would end at 11 and fail the
    // check for 1.
    compute_object_bounds(c);
    const std::string dxf = dxf_text();
    EXPECT_NE(dxf.find("LAYER\n2\na\n70\n0\n62\n2\n"), std::string::npos);
    EXPECT_NE(dxf.find("LAYER\n2\nc\n70\n0\n62\n4\n"), std::string::npos);
    // The line breaks on both sides make the search match a whole value line, not part of a longer
    // word.
    for (const char* absent : {"\nempty\n", "\npoints\n"}) EXPECT_EQ(dxf.find(absent), std::string::npos) << absent;
    // The extents are the first object's with faces ("a"), not the scene's.
    EXPECT_NE(dxf.find("$EXTMIN\n10\n0.000000\n20\n0.000000\n30\n-0.000000\n9\n$EXTMAX\n10\n1.000000\n20\n1.000000\n30\n-1.000000\n"),
              std::string::npos)
        << dxf;
    const std::string wrl = vrml_text();
    EXPECT_NE(wrl.find("DEF a Transform"), std::string::npos);
    EXPECT_NE(wrl.find("DEF c Transform"), std::string::npos);
    EXPECT_EQ(wrl.find("DEF empty"), std::string::npos);
    EXPECT_EQ(wrl.find("DEF points"), std::string::npos);
}

// The table holds an object, so the writer succeeds, unlike the case of an empty table. It leaves
// out $EXTMIN and $EXTMAX, the object layers and the polylines, and the result must still be a
// complete file.
TEST_F(ExportModelsTest, DxfWithoutAnyFacesStillClosesItsHeader) {
    add_mesh("empty", {}, {});
    const std::string dxf = dxf_text();
    EXPECT_EQ(dxf, std::string(kDxfHeader) + "0.0\n0\n" + kDxfTablesStart + kDxfTablesEnd + "ENDSEC\n0\nEOF\n");
}

TEST_F(ExportModelsTest, WritersWithoutObjectsWriteNothing) {
    const fs::path p = dir_ / "none.txt";
    std::FILE* f = std::fopen(p.c_str(), "w");
    EXPECT_FALSE(export_dxf_file(f));
    EXPECT_FALSE(export_vrml_file(f));
    std::fclose(f);
    // The text writers get a stream the test has opened, so the file exists but must be empty. The
    // 3DS writer takes a path and must not create the file at all. Neither case shows a message.
    EXPECT_EQ(fs::file_size(p), 0u);
    EXPECT_FALSE(export_3ds_file((dir_ / "none.3ds").string()));
    EXPECT_FALSE(fs::exists(dir_ / "none.3ds"));
    EXPECT_TRUE(scripted_.ui.texts("message").empty());
}

TEST_F(ExportModelsTest, ThreeDsChunkLengthsFollowTheCounts) {
    add_box8("box");
    ASSERT_TRUE(export_3ds_file((dir_ / "box.3ds").string()));
    const Bytes b = read_file(dir_ / "box.3ds");
    const std::vector<Chunk> chunks = chunks_of(b);
    std::vector<std::pair<uint16_t, uint32_t>> got;
    for (const Chunk& c : chunks) got.push_back({c.id, c.length});
    // Each length is the header plus the chunk's own data plus its children. The vertex chunk is 6
    // + 2 + 8 * 12 = 104, the mesh 6 + 104 + 148 = 258, the object 6 + 4 + 258 = 268, and the
    // whole file 6 + 10 + 422 = 438.
    const std::vector<std::pair<uint16_t, uint32_t>> expected = {
        {0x4D4D, 438}, {0x0002, 10},  {0x3D3D, 422}, {0x3D3E, 10},  {0xAFFF, 128}, {0xA000, 18},
        {0xA010, 24},  {0x0010, 18},  {0xA020, 24},  {0x0010, 18},  {0xA030, 24},  {0x0010, 18},
        {0xA040, 16},  {0x0031, 10},  {0xA050, 16},  {0x0031, 10},  {0x0100, 10},  {0x4000, 268},
        {0x4100, 258}, {0x4110, 104}, {0x4120, 148}, {0x4130, 44}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(b.size(), 438u);
    // The material name, its reference, the vertices as (x, z, y) and face numbers from 0.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[chunks[5].at + 6])), "material  1");
    // The indexes 5, 19, 20 and 21 are positions in the expected list above and must move with it
    // when a chunk is added or dropped.
    const size_t vertices = chunks[19].at + 6;
    EXPECT_EQ(le(b, vertices, 2), 8u);
    float v1[3];
    // Skips the two-byte count and two vertices of three floats each. Swapping y and z turns (0,
    // 1, 0) into (0, 0, 1). The bytes are copied because a float may lie at an unaligned offset.
    std::memcpy(v1, &b[vertices + 2 + 12 * 2], 12);  // vertex 2 is (0, 1, 0)
    EXPECT_EQ(v1[0], 0.0f);
    EXPECT_EQ(v1[1], 0.0f);
    EXPECT_EQ(v1[2], 1.0f);
    const size_t faces = chunks[20].at + 6;
    // The first face starts after the two-byte count and takes four 16-bit words: the corners 0,
    // 2, 1, as add_box8 lists them, and a fourth word that is 3.
    EXPECT_EQ(le(b, faces + 2, 2), 0u);
    EXPECT_EQ(le(b, faces + 4, 2), 2u);
    EXPECT_EQ(le(b, faces + 6, 2), 1u);
    EXPECT_EQ(le(b, faces + 8, 2), 3u);
    const size_t group = chunks[21].at + 6;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[group])), "material  1");
    // The name takes 11 characters and a zero, so the count stands at 12 and the face numbers
    // start at 14. All twelve faces belong to the one material.
    EXPECT_EQ(le(b, group + 12, 2), 12u);
    for (uint32_t k = 0; k < 12; ++k) EXPECT_EQ(le(b, group + 14 + 2 * k, 2), k);
}

TEST_F(ExportModelsTest, EveryThreeDsObjectHasAMaterialOfItsOwn) {
    // Each form is 11 characters long: up to 999 the number is padded with blanks to three places,
    // from 1000 it has eight digits after a shorter prefix. The material and group chunks
    // therefore keep their lengths whatever the number.
    EXPECT_EQ(material_name_3ds(1), "material  1");
    EXPECT_EQ(material_name_3ds(999), "material999");
    EXPECT_EQ(material_name_3ds(1000), "mat00001000");
    EXPECT_EQ(material_name_3ds(10000), "mat00010000");
}

TEST_F(ExportModelsTest, ThreeDsRefusesWhatItCannotHold) {
    // One face is enough here: 70,000 vertices alone exceed 65,535, the largest 16-bit number.
    add_mesh("big", std::vector<Point5>(70000, Point5{}), {{0, 1, 2}});
    EXPECT_FALSE(export_3ds_file((dir_ / "big.3ds").string()));
    EXPECT_FALSE(fs::exists(dir_ / "big.3ds"));
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>{"物体'big'的顶点或三角片数目超过65535, 不能存为3DS文件."});
    free_object_table();
    add_box8("box");
    // Drops the first refusal's message, so the last comparison sees just the message about the
    // path.
    scripted_.ui.reset();
    const std::string folderless = (dir_ / "no" / "box.3ds").string();
    EXPECT_FALSE(export_3ds_file(folderless));
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>{folderless + "该文件不能写."});
}

TEST_F(ExportModelsTest, BodyWritersRefuseAMissingOrEmptyCharacter) {
    const fs::path p = dir_ / "b.wrl";
    struct Case {
        const Character* character;
        const char* message;
    };
    Character empty{};
    // A null pointer and a character without limbs get different messages. Both writers run in
    // each case, hence the same text is expected twice.
    for (const Case& c : {Case{nullptr, "角色的指针无效，角色存储失败 !"}, Case{&empty, "物体存储失败 !"}}) {
        scripted_.ui.reset();
        std::FILE* f = std::fopen(p.c_str(), "w");
        EXPECT_FALSE(export_body_vrml(c.character, f));
        std::fclose(f);
        EXPECT_EQ(fs::file_size(p), 0u);
        EXPECT_FALSE(export_body_dxf(c.character, (dir_ / "b.dxf").string()));
        EXPECT_FALSE(fs::exists(dir_ / "b.dxf"));
        EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>(2, c.message));
    }
    add_edge_case_triangle("arm");
    // The body is now valid, so the missing folder is what makes the writer refuse.
    make_body_from_table("Ann");
    scripted_.ui.reset();
    EXPECT_FALSE(export_body_dxf(&body_, (dir_ / "no" / "b.dxf").string()));
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>{" 不能打开文件!"});
}

TEST_F(ExportModelsTest, BodyWithoutFacesWritesTheHeadersOnly) {
    // A limb with a vertex but no face is not an empty character: both writers return true and
    // write what stands around the geometry.
    add_mesh("hand", {{1, 1, 1, 0, 0}}, {});
    make_body_from_table("Ann");
    ASSERT_TRUE(export_body_dxf(&body_, (dir_ / "b.dxf").string()));
    EXPECT_EQ(read_text(dir_ / "b.dxf"),
              std::string(kDxfHeader) + "0.0\n0\n" + kDxfTablesStart + kDxfTablesEnd + "ENDSEC\n0\nEOF\n");
    std::FILE* f = std::fopen((dir_ / "b.wrl").c_str(), "w");
    ASSERT_TRUE(export_body_vrml(&body_, f));
    std::fclose(f);
    EXPECT_EQ(read_text(dir_ / "b.wrl"), "#VRML V2.0 utf8\n\n# Produced by Velmor Studio/Cravel exporter.\n\n");
}

// --- outside readers ---

// Two boxes (a blank and a Chinese name), a faceless object and a triangle.
void add_reader_scene() {
    // The names test what each format must replace: the blank in "my box", the non-ASCII letters,
    // and a leading digit and dot in "3 legs.v2". The faceless "dot" would show up as a fourth
    // mesh if it were written.
    add_box_object("my box", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {0.8, 0.2, 0.2, 0, 0});
    add_mesh("dot", {{9, 9, 9, 0, 0}}, {});
    add_box_object("椅子", {3, 0, 0, 0, 0}, {1, 2, 1, 0, 0}, {0.2, 0.8, 0.2, 0, 0});
    add_edge_case_triangle("3 legs.v2");
}

TEST_F(ExportModelsTest, AssimpReadsTheDxf) {
    add_reader_scene();
    std::FILE* f = std::fopen((dir_ / "scene.dxf").c_str(), "w");
    ASSERT_TRUE(export_dxf_file(f));
    std::fclose(f);
    const AssimpInfo info = assimp_info(dir_ / "scene.dxf");
    ASSERT_TRUE(info.loaded) << info.output;
    EXPECT_EQ(info.faces, 12 + 12 + 1) << info.output;
    EXPECT_EQ(info.meshes, 3) << info.output;
    // Layer names are GBK, as the header's code page says.
    for (const char* name : {"my_box", "椅子", "3_legs.v2"})
        EXPECT_NE(info.output.find(utf8_to_gbk(name)), std::string::npos) << name << "\n" << info.output;
}

TEST_F(ExportModelsTest, AssimpReadsTheThreeDs) {
    add_reader_scene();
    ASSERT_TRUE(export_3ds_file((dir_ / "scene.3ds").string()));
    const AssimpInfo info = assimp_info(dir_ / "scene.3ds");
    ASSERT_TRUE(info.loaded) << info.output;
    EXPECT_EQ(info.faces, 12 + 12 + 1) << info.output;
    EXPECT_EQ(info.meshes, 3) << info.output;
    // Corners at one place join (the 3DS reader makes smooth normals): each box keeps its 8.
    EXPECT_EQ(info.vertices, 8 + 8 + 3) << info.output;
    // Without a keyframer section the reader names meshes by number: the names come back through
    // our own importer (export_roundtrip_test).
}

// A red box with a picture laid over it and a plain green box beside it, written by one export
// and read back by assimp: each mesh keeps its material's colour and picture name, the picture
// is copied beside the file, and every mesh faces outward.
struct OutsideCase {
    // `name` becomes part of the test's name, where gtest accepts letters, digits and underscores;
    // the extension of `file` chooses the writer.
    const char* name;
    const char* file;
    bool materials;  // DXF carries layers and no materials
};

class OutsideReaderTest : public ExportModelsTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(OutsideReaderTest, MaterialsPicturesAndOutwardFacesSurvive) {
    const OutsideCase& c = GetParam();
    // The picture and the exported file lie in different folders, so finding brick.bmp beside the
    // export proves that it was copied.
    const fs::path picture = dir_ / "pictures" / "brick.bmp";
    write_bmp(picture);
    SceneObject* red = add_box_object("red box", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {0.8, 0.2, 0.2, 0, 0});
    copy_to_field(red->texture1_file, to_stored_path(picture.string()));
    red->uv1_count = 24;
    // The new arrays are handed to the object and not deleted here.
    red->uv1 = new UvPair[24];
    red->uv1_faces = new ObjectFace[12];
    // Each run of four pairs goes round the unit square: (0, 0), (1, 0), (1, 1), (0, 1). The uv
    // faces reuse the mesh's corner numbers, so pair n belongs to vertex n.
    for (int i = 0; i < 24; ++i) red->uv1[i] = UvPair{double(i % 4 == 1 || i % 4 == 2), double(i % 4 >= 2)};
    for (int i = 0; i < 12; ++i) red->uv1_faces[i] = red->faces[i];
    add_box_object("green box", {4, 0, 0, 0, 0}, {1, 2, 1, 0, 0}, {0.2, 0.8, 0.2, 0, 0});
    const fs::path out = dir_ / "out" / c.file;
    // The folder has to exist first, as the 3DS writer refuses a path whose folder is missing.
    fs::create_directories(out.parent_path());
    const std::string ext = out.extension().string();
    if (ext == ".3ds") {
        ASSERT_TRUE(export_3ds_file(out.string()));
    } else if (ext == ".obj") {
        ASSERT_TRUE(export_3d_file_as(out.string(), 5));
    } else {
        std::FILE* f = std::fopen(out.c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(export_dxf_file(f));
        std::fclose(f);
    }
    const AssimpScene scene = assimp_scene(out);
    ASSERT_TRUE(scene.loaded) << scene.output;
    // Fatal on purpose, since the colours of mesh 0 and mesh 1 are indexed further down.
    ASSERT_EQ(scene.meshes.size(), 2u) << scene.output;
    for (const AssimpMesh& m : scene.meshes) {
        EXPECT_EQ(m.triangles, 12);
        // The signed volume turns negative when a mirrored axis is not matched by the order of the
        // corners, which a count of triangles would miss.
        EXPECT_GT(m.volume, 0) << m.material;  // 8 and 16 in the file's units
    }
    if (!c.materials) return;
    std::vector<std::array<double, 3>> colours;
    std::vector<std::string> maps;
    for (const AssimpMesh& m : scene.meshes) {
        // map::at throws on an unknown name, so a missing material is reported here first.
        ASSERT_TRUE(scene.materials.count(m.material)) << m.material;
        colours.push_back(scene.materials.at(m.material).kd);
        maps.push_back(scene.materials.at(m.material).map);
    }
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_NEAR(colours[0][0], 0.8, 0.01);
    EXPECT_NEAR(colours[0][1], 0.2, 0.01);
    EXPECT_NEAR(colours[1][1], 0.8, 0.01);
    EXPECT_NEAR(colours[1][2], 0.2, 0.01);
    // The empty second entry shows that the red box's picture does not carry over to the green
    // box's material.
    EXPECT_EQ(maps, (std::vector<std::string>{"brick.bmp", ""}));
    EXPECT_EQ(read_file(out.parent_path() / "brick.bmp"), read_file(picture));
}

INSTANTIATE_TEST_SUITE_P(Formats, OutsideReaderTest,
                         ::testing::Values(OutsideCase{"three_ds", "boxes.3ds", true},
                                           OutsideCase{"obj", "boxes.obj", true},
                                           OutsideCase{"dxf", "boxes.dxf", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportModelsTest, VrmlReaderTakesObjectsAndBodies) {
    // SetUp cleared the lights, so this one is the single light the reader should count.
    g_light_count = 1;
    g_lights[0].on = 1;
    g_lights[0].diffuse = {1, 1, 1, 0, 0};
    add_reader_scene();
    save_vrml(dir_ / "scene.wrl");
    const VrmlInfo scene = vrml_info(dir_ / "scene.wrl");
    EXPECT_EQ(scene.problems, "");
    ASSERT_TRUE(scene.x3d.loaded) << scene.x3d.output;
    EXPECT_EQ(scene.x3d.meshes, 3);
    EXPECT_EQ(scene.x3d.faces, 12 + 12 + 1);
    EXPECT_EQ(scene.x3d.lights, 1);
    // VRML names are stricter than DXF layers: the dot becomes an underscore as well, and a
    // leading digit gets one in front, so "3 legs.v2" ends as "_3_legs_v2" here and "3_legs.v2" in
    // the DXF.
    for (const char* name : {"my_box", "椅子", "_3_legs_v2"})
        EXPECT_NE(read_text(dir_ / "scene.x3d").find(std::string("DEF=\"") + name), std::string::npos) << name;

    // Has to follow the scene export, since it empties the table. The body holds the same objects,
    // so the counts of 3 meshes and 25 faces must come out again.
    make_body_from_table("Ann");
    std::FILE* f = std::fopen((dir_ / "body.wrl").c_str(), "w");
    write_vrml_lights(f);
    ASSERT_TRUE(export_body_vrml(&body_, f));
    std::fclose(f);
    const VrmlInfo body = vrml_info(dir_ / "body.wrl");
    EXPECT_EQ(body.problems, "");
    EXPECT_EQ(body.x3d.meshes, 3);
    EXPECT_EQ(body.x3d.faces, 25);

    // The DXF body writer takes a path and opens the file itself, while the VRML one writes to a
    // stream that the caller opens and closes.
    ASSERT_TRUE(export_body_dxf(&body_, (dir_ / "body.dxf").string()));
    const AssimpInfo dxf = assimp_info(dir_ / "body.dxf");
    ASSERT_TRUE(dxf.loaded) << dxf.output;
    EXPECT_EQ(dxf.faces, 25);
}

}  // namespace

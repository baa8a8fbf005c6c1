// Export 3D File: each format's exact text for a small scene, the OBJ numbering across objects
// and the MTL material rules, the command's file handling, the numbers' independence of the
// locale, and every exported file read back by an outside program (assimp, povray).
#include "fileio/export_scene.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "export_readers.h"
#include "fileio/export_text.h"
#include "fileio/view_state.h"
#include "scene/cloth_store.h"
#include "platform/text_codec.h"
#include "render/texture_manager.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using namespace export_readers;

namespace {

// Objects only borrow these two images. They sit at file scope and outlive each test's scene, and
// TearDown takes the pointers back out of the objects before the table is freed.
TextureImage g_rgb_texture;
TextureImage g_rgba_texture;

// Layer 1 with one texture coordinate per vertex and the faces' corners as UV corners.
void give_texture(SceneObject* o, TextureImage* texture, const char* file) {
    // The texture coordinate of vertex i is (0.25i, 1 - 0.25i), so a triangle gets (0, 1), (0.25,
    // 0.75) and (0.5, 0.5). The OBJ numbering test looks for the last pair. Both arrays are sized
    // from the object's counts, so the mesh must be complete before this is called.
    o->texture1 = texture;
    copy_to_field(o->texture1_file, file);
    o->uv1_count = o->vertex_count;
    o->uv1 = new UvPair[o->vertex_count];
    for (int i = 0; i < o->vertex_count; ++i) o->uv1[i] = {0.25 * i, 1.0 - 0.25 * i};
    o->uv1_faces = new ObjectFace[o->face_count];
    for (int i = 0; i < o->face_count; ++i) o->uv1_faces[i] = o->faces[i];
}

// The exporters read their scene from globals, so the fixture saves the lights, camera and
// background pointers, puts known values in their place and restores them afterwards. The expected
// texts below are written out from exactly these values, and changing one here changes several
// templates.
class ExportSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fresh_test_folder("export_scene");
        saved_lights_ = g_light_table;
        saved_camera_ = g_perspective_camera;
        saved_background_ = g_perspective_background;
        free_object_table();
        g_rgb_texture.format = kTextureFormatRgb;
        g_rgba_texture.format = kTextureFormatRgba;
        // The eye sits off the origin in y and z, with a negative z, so each format's treatment of
        // the axes shows in its text: (0, 5, -20) stays as it is for the ray tracer, becomes (0,
        // 5, 20) for POV-Ray and (0, 20, 5) for 3D Studio ASCII.
        camera_ = Camera{};
        camera_.eye[0] = 0.0f;
        camera_.eye[1] = 5.0f;
        camera_.eye[2] = -20.0f;
        g_perspective_camera = &camera_;
        g_perspective_background = background_;
        // Zeroing must come before the two lights are filled in. The first is on; the second is
        // off but has a position of its own, so a writer that ignored the switch would add text
        // the exact templates do not contain.
        std::memset(&g_light_table, 0, sizeof g_light_table);
        g_light_count = 2;
        g_lights[0].on = 1;
        g_lights[0].position = {10, 20, 30, 0, 0};
        g_lights[0].diffuse = {1, 0.5, 0.25, 0, 0};
        g_lights[1].on = 0;
        g_lights[1].position = {-1, -1, -1, 0, 0};
    }
    void TearDown() override {
        // The table may be null or hold untextured objects; both are harmless here. The loop must
        // run before free_object_table, while the objects still exist, so that no object refers to
        // the static images when it is freed.
        for (int i = 0; g_scene_objects && i < g_scene_object_count; ++i) g_scene_objects[i].texture1 = nullptr;
        free_object_table();
        free_all_cloth_sets();
        g_light_table = saved_lights_;
        // The global points into this fixture object while a test runs, so it has to be set back
        // before the fixture is destroyed.
        g_perspective_camera = saved_camera_;
        g_perspective_background = saved_background_;
    }

    // The triangle every template test exports: distinct x, y, z and colours.
    static SceneObject* add_triangle(const char* name = "tri") {
        // The last z is 10 and not 9 on purpose to the shape: (1,2,3), (4,5,6), (7,8,9) would lie
        // on one line, and a triangle without area gets no POV-Ray mesh.
        SceneObject* o = add_mesh(name, {{1, 2, 3, 0, 0}, {4, 5, 6, 0, 0}, {7, 8, 10, 0, 0}}, {{0, 1, 2}});
        o->ambient = {0.1, 0.2, 0.3, 0, 0};
        o->diffuse = {0.4, 0.5, 0.6, 0, 0};
        o->specular = {0.7, 0.8, 0.9, 0, 0};
        o->emission = {0.01, 0.02, 0.03, 0, 0};
        o->transparency = {0.25, 0, 0, 0, 0};
        o->shininess = 20;
        return o;
    }

    // A scene of two boxes with a blank and a Chinese name and a textured triangle.
    static void add_reader_scene() {
        // Names and texture path cover what outside readers find hard: a blank, characters beyond
        // ASCII, and a path with folders whose file name also holds a blank.
        add_box_object("my box", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {0.8, 0.2, 0.2, 0, 0});
        add_box_object("椅子", {3, 0, 0, 0, 0}, {1, 2, 1, 0, 0}, {0.2, 0.8, 0.2, 0, 0});
        give_texture(add_triangle("tex tri"), &g_rgb_texture, "\\贴图\\wood grain.bmp");
    }

    // The exported file stays in the test folder under the given name, so a test can compare the
    // returned text and then hand the same file to an outside program.
    std::string text(int type, const char* file) { return export_type_text(type, dir_ / file); }

    fs::path dir_;
    ScopedScriptedUi scripted_;
    LightTable saved_lights_;
    Camera* saved_camera_ = nullptr;
    float* saved_background_ = nullptr;
    Camera camera_{};
    float background_[3] = {0.25f, 0.5f, 0.75f};
};

TEST(FormatFixed, MatchesTheCLibraryInTheCLocale) {
    // The list holds both zeros, since a negative zero must keep its sign as in "-0.000000", the
    // smallest and largest doubles, and values exactly half-way between two outputs: at two
    // decimals 0.125 lies between 0.12 and 0.13, and 0.375 between 0.37 and 0.38.
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.0 / 128, -1.0 / 128, 0.0000005, 0.0000015, 2.5e-7,
                                  1e-300, 5e-324, 0.1, 0.7, 1.005, 2.675, 123456.789, -987654.3210005,
                                  1e9, 4294967296.5, 9007199254740993.0, 1e17, 1.7976931348623157e308,
                                  -1e22, 0.125, 0.375, 1e-7, 999999.9999995};
    // The fixed seed makes a failing value come up again on the next run. Odd turns draw from the
    // wide range and even ones from -1 to 1, so 10000 values of each kind are tried.
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> wide(-1e6, 1e6), narrow(-1, 1);
    for (int i = 0; i < 20000; ++i) values.push_back(i % 2 ? wide(random) : narrow(random));
    // Exact ties of the last printed digit at every precision used.
    for (int k = 0; k < 2000; ++k) values.push_back((2 * k + 1) / 128.0);
    // The largest double prints 309 digits before the point; with the point and six decimals that
    // is 316 characters, so 400 leaves room for a sign and the terminator.
    char ours[400], theirs[400];
    for (int decimals : {2, 4, 6}) {
        // format_fixed returns the place just after its last character and leaves termination to
        // the caller, so the '\0' is stored through its result before the strings are compared.
        for (double v : values) {
            *format_fixed(ours, v, decimals) = '\0';
            std::snprintf(theirs, sizeof theirs, "%.*f", decimals, v);
            ASSERT_STREQ(ours, theirs) << "value " << v << " decimals " << decimals;
        }
    }
}

// The rules differ by format. Plain text names lose control characters, bytes that are not valid
// UTF-8 and emptiness, each giving '_'. VRML names also get a '_' before a leading digit. POV-Ray
// names spell out a foreign character as "_u" and its hexadecimal code point, so a blank becomes
// "_u20" and 椅 "_u6905", while '_' itself stays. Quoted names turn double quotes into single ones,
// which would otherwise end the string.
TEST(ExportNames, EachFormatGetsANameItsReadersTake) {
    EXPECT_EQ(export_token_name("my box"), "my_box");
    EXPECT_EQ(export_token_name("椅子"), "椅子");
    EXPECT_EQ(export_text_name("a\nb\r"), "a_b_");
    EXPECT_EQ(export_text_name(""), "_");
    EXPECT_EQ(export_text_name("\xFF" "ok"), "_ok");
    EXPECT_EQ(export_vrml_name("3 legs.v2"), "_3_legs_v2");
    EXPECT_EQ(export_vrml_name("椅子{1}"), "椅子_1_");
    EXPECT_EQ(export_pov_name("my box_2"), "my_u20box_2");
    EXPECT_EQ(export_pov_name("椅子"), "_u6905_u5B50");
    EXPECT_EQ(export_quoted_name("say \"hi\""), "say 'hi'");
}

TEST_F(ExportSceneTest, RayTracerTextFollowsItsTemplate) {
    add_triangle();
    // The horizontal angle follows from 60 degrees upright and the 600 by 400 screen: 2 atan(tan
    // 30 * 1.5) = 81.786789. Vertices and light have z negated (3 becomes -3, 30 becomes -30), but
    // the eye keeps its -20. The surface's ambient, diffuse and specular colours are not the
    // triangle's own.
    EXPECT_EQ(text(kExportRayTracer, "t.ray"),
              "screen 600 400\n"
              "background 0.250000 0.500000 0.750000\n"
              "eyep  0.000000 5.000000 -20.000000\n"
              "lookp 0.000000 0.000000 0.000000\nfov 81.786789 60.000000\nup 0.000000 1.000000 0.000000\n"
              // z negated as the geometry's; a point light is written as one.
              "light 1 point 10.000000 20.000000 -30.000000 color 1.000000 0.500000 0.250000\n"
              "sample 8\nreport verbose\n"
              "\n\nsurface Mtri\n"
              "\tambient 0.08 0.05 0.02\n\tdiffuse 0.30 0.2 0.08\n\tspecular 0.60 0.5 0.25\n\tspecpow 20\n\treflect 0.85\n"
              "name tri\nlist\n"
              "\ttriangle\n"
              "\t1.000000 2.000000 -3.000000 0.000000 0.000000 -1.000000\n"
              "\t4.000000 5.000000 -6.000000 0.000000 0.000000 -1.000000\n"
              "\t7.000000 8.000000 -10.000000 0.000000 0.000000 -1.000000\n"
              "end\n\nobject Mtri tri\n\n");
    // Exporting moves the current object along; afterwards it is the last one exported.
    EXPECT_EQ(g_current_object, &g_scene_objects[0]);
}

TEST_F(ExportSceneTest, PovRayFileFollowsItsTemplate) {
    add_triangle();
    // Here the geometry and light keep their stored z, and the eye's -20 becomes 20 instead. The
    // angle is 2 atan(tan 30 * 4/3) = 75.178179. The finish's ambient equals ambient / diffuse /
    // 10 per channel: 0.1 / 0.4 / 10 = 0.025, then 0.04 and 0.05. Roughness is 1 / shininess = 1 /
    // 20, and the pigment's fourth number is the transparency.
    EXPECT_EQ(text(kExportPovRay, "t.pov"),
              "#version 3.7;\n"
              "// Persistence Of Vision raytracer version 3.0 file.\n"
              "// Written by Velmor Studio 2000, Tessaly, Inc.\n"
              "global_settings { assumed_gamma 2.2 ambient_light rgb <1,1,1> }\n"
              // The camera's z turned over to the stored geometry's; the view's angle at 4:3.
              "camera {\n  location <0.000000,5.000000,20.000000>\n  right 4/3*x\n  up y\n"
              "  sky <0.000000,1.000000,-0.000000>\n  angle 75.178179\n  look_at <0.000000,0.000000,-0.000000>\n}\n"
              "light_source { <10.000000,20.000000,30.000000> color rgb<1.000000,0.500000,0.250000> shadowless }\n"
              "background { color rgb<0.250000,0.500000, 0.750000> }\n"
              "\n\n#declare Mtri = texture {\n"
              "\tpigment { color rgbt <0.400000,0.500000,0.600000,0.250000>}\n"
              "\tfinish { ambient rgb <0.025000,0.040000,0.050000> diffuse 1 specular 0.800000 roughness 0.050000 }\n"
              "}\n"
              "mesh { // name tri\n"
              "\ttriangle {<1.000000,2.000000,3.000000>,\n"
              "  \t          <4.000000,5.000000,6.000000>,\n"
              "\t          <7.000000,8.000000,10.000000> texture {Mtri}}\n"
              "}\n\n");
}

TEST_F(ExportSceneTest, StudioAsciiExchangesYAndZForTheCameraToo) {
    add_triangle();
    // Vertex (1, 2, 3) is written as X 1, Y 3, Z 2 and the light (10, 20, 30) as 10, 30, 20. The
    // eye's z is negated before the exchange, so (0, 5, -20) gives Y 20, Z 5; the same negation
    // turns the target's zero into -0.000000.
    EXPECT_EQ(text(kExportStudioAscii, "t.asc"),
              "Ambient light color: Red=0.039216 Green=0.039216 Blue=0.039216\n"
              "Named object: \"tri\"\n"
              "Tri-mesh, Vertices: 3\tFaces: 1\n"
              "Vertex list:\n"
              "Vertex 0: X:1.000000    Y:3.000000    Z:2.000000\n"
              "Vertex 1: X:4.000000    Y:6.000000    Z:5.000000\n"
              "Vertex 2: X:7.000000    Y:10.000000    Z:8.000000\n"
              "Face list:\n"
              "Face 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\n"
              "Material:\"Mtri\"\nSmoothing:  2\n"
              "\n"
              "\nNamed object:\" Camera01\"\nCamera(35mm)\n"
              // The camera in the scene's axes, y and z exchanged as the geometry's.
              "Position: X:0.000000 Y:20.000000 Z:5.000000\n"
              "Target: X:0.000000 Y:-0.000000 Z:0.000000\nBank angle:0 degrees\nNear 0 Far 1000\n"
              "Named object: \"Light1\"\nDirect light\n"
              "Position: X:10.000000 Y:30.000000 Z:20.000000\n"
              "Light color: Red=1.000000 Green=0.500000 Blue=0.250000\n\n");
}

TEST_F(ExportSceneTest, ObjBodyAndMaterialsFollowTheirTemplates) {
    add_triangle();
    // Positions are scaled by 0.01 and z is negated, so (1, 2, 3) becomes (0.01, 0.02, -0.03),
    // while normals are only turned over. Without texture coordinates a corner is written as
    // vertex//normal.
    EXPECT_EQ(text(kExportObjBody, "t.obj"),
              "# tri\no o_tri\n"
              "v 0.010000 0.020000 -0.030000\nv 0.040000 0.050000 -0.060000\nv 0.070000 0.080000 -0.100000\n"
              "# 3 vertices\n# 0 texture vertices\n"
              "vn 0.000000 0.000000 -1.000000\nvn 0.000000 0.000000 -1.000000\nvn 0.000000 0.000000 -1.000000\n"
              "# 3 normals\ng g_tri\nusemtl Mtl_tri\ns 1\n"
              "f 1//1 2//2 3//3\n# 1 faces\ns off\ng\n");
    std::FILE* f = std::fopen((dir_ / "t.mtl").c_str(), "w");
    // Despite its name, this call writes the material library, not the geometry. The "d" value is
    // opacity, 1 - 0.25 transparency = 0.75.
    ASSERT_TRUE(export_3d_file(f));
    std::fclose(f);
    EXPECT_EQ(read_text(dir_ / "t.mtl"),
              "# Material Count: 1\n"
              "\n newmtl Mtl_tri\n"
              "\tKa  0.10  0.20  0.30 \n\tKd  0.40  0.50  0.60 \n\tKs  0.70  0.80  0.90 \n\tKe  0.01  0.02  0.03 \n"
              "\tNs 155.0\n\tNi 1.000000\n\td  0.75\n\tillum 2\n");
}

TEST_F(ExportSceneTest, VrmlHeaderNamesEveryLightThatIsOn) {
    std::FILE* f = std::fopen((dir_ / "l.wrl").c_str(), "w");
    ASSERT_TRUE(write_vrml_lights(f));
    std::fclose(f);
    EXPECT_EQ(read_text(dir_ / "l.wrl"),
              "#VRML V2.0 utf8\n\n# Produced by Velmor Studio/Cravel exporter.\n\n"
              "\tPointLight {\n\t\t\tambientIntensity  0\n\t\t\tattenuation       1 0 0\n\t\t\tintensity 1\n"
              "\t\t\tcolor  1.000000 0.500000 0.250000\n\t\t\tlocation  10.000000 20.000000 -30.000000\n"
              "\t\t\ton TRUE\n\t}\n");
}

// Objects are formatted side by side: the file must still hold them in table order, each numbered
// after all the objects before it, however many are formatted ahead.
TEST_F(ExportSceneTest, ObjOfManyObjectsKeepsTableOrderAndNumbering) {
    constexpr int kObjects = 70;
    for (int i = 0; i < kObjects; ++i) add_triangle(("t" + std::to_string(i)).c_str());
    const std::string obj = text(kExportObjBody, "many.obj");
    // Each search starts where the previous object's face line was found, so an object out of
    // table order is not found and fails. The newline after the name keeps "t1" from matching
    // "t10".
    size_t at = 0;
    for (int i = 0; i < kObjects; ++i) {
        const std::string name = "t" + std::to_string(i);
        const size_t header = obj.find("\no o_" + name + "\n", at);
        ASSERT_NE(header, std::string::npos) << name;
        // Every triangle has three vertices and three normals, so object i starts at 3i + 1 in
        // both lists; the last, i = 69, starts at 208.
        const std::string face = "usemtl Mtl_" + name + "\ns 1\nf " + std::to_string(3 * i + 1) + "//" +
                                 std::to_string(3 * i + 1) + " ";
        at = obj.find(face, header);
        ASSERT_NE(at, std::string::npos) << name;
    }
    // The current object must end as the last in the table, whatever order the objects were
    // formatted in.
    EXPECT_EQ(g_current_object, &g_scene_objects[kObjects - 1]);
}

TEST_F(ExportSceneTest, ObjNumbersContinueAcrossObjectsAndTexturedFacesNameTheirCoordinates) {
    add_triangle("plain");
    SceneObject* textured = add_triangle("wood");
    give_texture(textured, &g_rgb_texture, "\\贴图\\wood.bmp");
    // Its UV corners differ from its vertex corners, as after a texture flip.
    textured->uv1_faces[0] = {2, 0, 1, {}};
    SceneObject* alpha = add_triangle("glass");
    give_texture(alpha, &g_rgba_texture, "C:\\maps\\glass.tga");
    const std::string obj = text(kExportObjBody, "t.obj");
    EXPECT_NE(obj.find("usemtl Mtl_plain\ns 1\nf 1//1 2//2 3//3\n"), std::string::npos) << obj;
    // Vertices, texture coordinates and normals are numbered separately. "plain" used up vertices
    // and normals 1 to 3 but no coordinates, so "wood" has vertices from 4 and coordinates from 1;
    // its UV corners {2, 0, 1} become 3, 1, 2. "glass" then goes on at vertex 7 and coordinate 4.
    EXPECT_NE(obj.find("usemtl Mtl_wood\ns 1\nf 4/3/4 5/1/5 6/2/6\n"), std::string::npos) << obj;
    EXPECT_NE(obj.find("usemtl Mtl_glass\ns 1\nf 7/4/7 8/5/8 9/6/9\n"), std::string::npos) << obj;
    EXPECT_NE(obj.find("vt 0.500000 0.500000\n# 3 texture vertices\n"), std::string::npos);

    std::FILE* f = std::fopen((dir_ / "t.mtl").c_str(), "w");
    ASSERT_TRUE(export_3d_file(f));
    std::fclose(f);
    const std::string mtl = read_text(dir_ / "t.mtl");
    // rfind with position 0 can match only at the start, so the count line must open the file.
    EXPECT_EQ(mtl.rfind("# Material Count: 3\n", 0), 0u);
    EXPECT_NE(mtl.find("newmtl Mtl_plain\n"), std::string::npos);
    // Without a texture: the transparency's "d" and no map line.
    const std::string plain = mtl.substr(mtl.find("Mtl_plain"), mtl.find("Mtl_wood") - mtl.find("Mtl_plain"));
    EXPECT_NE(plain.find("\td  0.75\n\tillum 2\n"), std::string::npos);
    // The text was cut off at the next material's name, so the map line of "wood" cannot be taken
    // for one of "plain".
    EXPECT_EQ(plain.find("map_"), std::string::npos);
    // All three objects have transparency 0.25, yet the RGBA texture changes the outcome: "d" is
    // 0.5 and the image goes to map_d, where an RGB one keeps 0.75 and goes to map_Kd. Only the
    // file name is written, whether the path began with a backslash or a drive letter.
    EXPECT_NE(mtl.find("\td  0.75\n\tillum 2\n\tmap_Kd wood.bmp\n"), std::string::npos) << mtl;
    EXPECT_NE(mtl.find("\td  0.5\n\tillum 2\n\tmap_d glass.tga\n"), std::string::npos) << mtl;
}

TEST_F(ExportSceneTest, LightsThatAreOffWriteNoLightInAnyFormat) {
    add_triangle();
    // The second light is off from SetUp, so this leaves none on. The words searched for are
    // chosen to miss other text: POV-Ray's settings always hold "ambient_light", and the ASCII
    // format always has an "Ambient light color" line.
    g_lights[0].on = 0;
    EXPECT_EQ(text(kExportRayTracer, "t.ray").find("light "), std::string::npos);
    EXPECT_EQ(text(kExportPovRay, "t.pov").find("light_source"), std::string::npos);
    EXPECT_EQ(text(kExportStudioAscii, "t.asc").find("Light1"), std::string::npos);
    std::FILE* f = std::fopen((dir_ / "l.wrl").c_str(), "w");
    write_vrml_lights(f);
    std::fclose(f);
    EXPECT_EQ(read_text(dir_ / "l.wrl").find("PointLight"), std::string::npos);
}

TEST_F(ExportSceneTest, PovRayDeclaresEveryTextureBeforeAnyMesh) {
    add_triangle("a");
    add_triangle("b");
    const std::string pov = text(kExportPovRay, "t.pov");
    // "b" is declared last and find gives the first mesh, so this one comparison covers both
    // textures. A missing declaration yields npos, which is never less, and fails.
    EXPECT_LT(pov.find("#declare Mb"), pov.find("mesh {"));
}

TEST_F(ExportSceneTest, PovRayGivesObjectsOfOneNameTexturesOfTheirOwn) {
    // Two objects named "a" and a third whose name is what the second would be numbered: each
    // mesh names a texture declared once.
    add_triangle("a");
    add_triangle("a")->diffuse = {0.9, 0, 0, 0, 0};
    add_triangle("a_2");
    const std::string pov = text(kExportPovRay, "t.pov");
    // The first "a" takes Ma and the second Ma_2. The object really named "a_2" would be Ma_2 as
    // well, finds it taken and becomes Ma_2_2.
    for (const char* id : {"Ma", "Ma_2", "Ma_2_2"}) {
        const std::string declared = std::string("#declare ") + id + " = texture {";
        const size_t at = pov.find(declared);
        ASSERT_NE(at, std::string::npos) << id;
        EXPECT_EQ(pov.find(declared, at + 1), std::string::npos) << id;
        EXPECT_NE(pov.find(std::string("texture {") + id + "}}"), std::string::npos) << id;
    }
    // The red of 0.9 belongs to the second object, so Ma_2 must carry its colours and not those of
    // the first "a".
    EXPECT_NE(pov.find("#declare Ma_2 = texture {\n\tpigment { color rgbt <0.900000,"), std::string::npos);
    std::string log;
    EXPECT_TRUE(povray_renders(dir_ / "t.pov", log)) << log;
}

TEST_F(ExportSceneTest, NumbersIgnoreACommaDecimalLocale) {
    add_triangle();
    // The string setlocale returns may be overwritten by a later call, so the name is copied
    // before the locale is changed.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // Systems spell the locale's encoding in two ways, and either will do. If both calls fail the
    // locale is unchanged, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no comma-decimal locale (de_DE.UTF-8) is installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5");  // the locale is in force
    const std::string pov = text(kExportPovRay, "t.pov");
    const std::string mtl_obj = text(kExportObjBody, "t.obj");
    // Both texts are already made under the comma locale; it is put back before they are checked
    // so that later tests format with a point again.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(pov.find("location <0.000000,5.000000,20.000000>"), std::string::npos);
    EXPECT_NE(mtl_obj.find("v 0.010000 0.020000 -0.030000"), std::string::npos);
}

TEST_F(ExportSceneTest, UnknownAndGarmentTypesWriteNothing) {
    add_triangle();
    // These are export types, not the dialog's filter numbers: filter 4 of export_3d_file_as
    // writes POV-Ray, but type 4 here writes nothing. Since fopen already makes the file, its size
    // is checked and not its absence.
    for (int type : {int{kExportGarmentsDxf}, int{kExportGarmentsVrml}, 4, 7, -1}) {
        std::FILE* f = std::fopen((dir_ / "x.txt").c_str(), "w");
        EXPECT_FALSE(export_scene_as(type, f));
        std::fclose(f);
        EXPECT_EQ(fs::file_size(dir_ / "x.txt"), 0u) << type;
    }
}

// --- the command after its dialog ---

TEST_F(ExportSceneTest, CommandCompletesEachTypesExtension) {
    add_triangle();
    struct Case {
        int filter;
        const char* chosen;
        const char* written;
    };
    // An extension counts as present only when written all in lower or all in upper case: "b.ASC"
    // is kept but "c.Asc" becomes "c.Asc.asc". Any other ending is treated as part of the name, so
    // "f.txt" becomes "f.txt.ray".
    for (const Case& c : {Case{3, "a", "a.asc"}, Case{3, "b.ASC", "b.ASC"}, Case{3, "c.Asc", "c.Asc.asc"},
                          Case{4, "d", "d.pov"}, Case{4, "e.pov", "e.pov"}, Case{6, "f.txt", "f.txt.ray"},
                          Case{6, "g.RAY", "g.RAY"}}) {
        EXPECT_TRUE(export_3d_file_as((dir_ / c.chosen).string(), c.filter)) << c.chosen;
        EXPECT_TRUE(fs::exists(dir_ / c.written)) << c.written;
    }
}

TEST_F(ExportSceneTest, ObjCommandNamesItsMaterialLibraryAfterTheChosenName) {
    add_triangle();
    ASSERT_TRUE(export_3d_file_as((dir_ / "scene").string(), 5));
    const std::string obj = read_text(dir_ / "scene.obj");
    // The library is named without its folder, so the two files can be moved together.
    EXPECT_EQ(obj.rfind(std::string("# Ombra OBJ File:\n# ") + kObjHeaderWebAddress + "\nmtllib scene.mtl\n# tri\n", 0), 0u)
        << obj;
    EXPECT_TRUE(fs::exists(dir_ / "scene.mtl"));
    EXPECT_TRUE(scripted_.ui.texts("message").empty());
}

TEST_F(ExportSceneTest, ObjCommandAsksBeforeReplacingAnObjFile) {
    add_triangle();
    write_file(dir_ / "old.obj", {'o', 'l', 'd'});
    // The answer No must stop the command before either file is touched: the old text survives and
    // no material library appears.
    scripted_.ui.answers = {MessageAnswer::No};
    EXPECT_FALSE(export_3d_file_as((dir_ / "old.obj").string(), 5));
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>{(dir_ / "old.obj").string() + "文件已存在. 替换它吗 ?"});
    EXPECT_EQ(read_text(dir_ / "old.obj"), "old");
    EXPECT_FALSE(fs::exists(dir_ / "old.mtl"));

    // A chosen name with the extension names its library old.mtl, as one without it does.
    scripted_.ui.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(export_3d_file_as((dir_ / "old.obj").string(), 5));
    EXPECT_NE(read_text(dir_ / "old.obj").find("mtllib old.mtl\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "old.mtl"));
    EXPECT_FALSE(fs::exists(dir_ / "old.obj.mtl"));
}

TEST_F(ExportSceneTest, CommandReportsWhatItCannotDo) {
    // No content at all.
    EXPECT_FALSE(export_3d_file_has_content());
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>{"没有物体要保存."});
    add_triangle();
    EXPECT_TRUE(export_3d_file_has_content());
    // Recorded messages add up, so they are cleared before the next group is counted.
    scripted_.ui.reset();
    // A folder that does not exist.
    for (int filter : {3, 4, 5, 6}) EXPECT_FALSE(export_3d_file_as((dir_ / "none" / "x").string(), filter));
    // One message per filter, four in all: the OBJ export writes two files but still reports a
    // missing folder once.
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>(4, " 不能打开文件 !"));
    // The garment-only types without a cloth set: nothing to write, no file.
    scripted_.ui.reset();
    EXPECT_FALSE(export_3d_file_as((dir_ / "g").string(), 2));
    EXPECT_FALSE(export_3d_file_as((dir_ / "g").string(), 7));
    EXPECT_EQ(scripted_.ui.texts("message"), std::vector<std::string>(2, "没有物体要保存."));
    EXPECT_FALSE(fs::exists(dir_ / "g.dxf"));
    EXPECT_FALSE(fs::exists(dir_ / "g.wrl"));
}

TEST_F(ExportSceneTest, ClothTypeWritesEveryGarmentToItsOwnFile) {
    EXPECT_FALSE(export_3d_file_as((dir_ / "none").string(), 1));  // no cloth set
    create_cloth_set();
    // The export works on the current cloth set, so the new set is made current before its
    // garments are filled in.
    g_current_cloth_set = &g_cloth_sets[0];
    g_cloth_sets[0].garment_count = 2;
    std::strcpy(g_cloth_sets[0].garments[0].name, "shirt");
    std::strcpy(g_cloth_sets[0].garments[1].name, "skirt");
    ASSERT_TRUE(export_3d_file_as((dir_ / "dress").string(), 1));
    // An extension already in the chosen name is taken off before the garment's number is added:
    // "coat.3d" gives coat_1.3d, not coat.3d_1.3d. Numbers start at 1.
    ASSERT_TRUE(export_3d_file_as((dir_ / "coat.3d").string(), 1));
    for (const char* name : {"dress_1.3d", "dress_2.3d", "coat_1.3d", "coat_2.3d"}) {
        ASSERT_TRUE(fs::exists(dir_ / name)) << name;
        EXPECT_EQ(read_text(dir_ / name).substr(0, 3), "ver");
    }
}

// --- outside readers ---

TEST_F(ExportSceneTest, AssimpReadsTheObjAndItsMaterials) {
    add_reader_scene();
    ASSERT_TRUE(export_3d_file_as((dir_ / "reader scene").string(), 5));
    const AssimpInfo info = assimp_info(dir_ / "reader scene.obj");
    ASSERT_TRUE(info.loaded) << info.output;
    EXPECT_EQ(info.meshes, 3);
    // A box has 6 sides of 2 triangles and 4 vertices each, so 12 faces and 24 vertices; the
    // triangle adds 1 and 3.
    EXPECT_EQ(info.faces, 12 + 12 + 1);
    EXPECT_EQ(info.vertices, 24 + 24 + 3);
    // Assimp takes the mesh names from the "g" lines, hence "g_" and not the "o_" of the object
    // lines. Finding the materials also shows that a library name with a blank in it is read.
    EXPECT_EQ(info.mesh_names, (std::vector<std::string>{"g_my_box", "g_椅子", "g_tex_tri"}));
    for (const char* material : {"'Mtl_my_box'", "'Mtl_椅子'", "'Mtl_tex_tri'"})
        EXPECT_NE(info.output.find(material), std::string::npos) << material << "\n" << info.output;
}

TEST_F(ExportSceneTest, PovRayRendersTheExportedScene) {
    add_reader_scene();
    // A degenerate object: POV-Ray would refuse its mesh, so it has none.
    add_mesh("flat", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}, {{0, 1, 2}});
    add_mesh("empty", {}, {});
    camera_.eye[2] = -12.0f;
    ASSERT_TRUE(export_3d_file_as((dir_ / "reader scene").string(), 4));
    const std::string pov = read_text(dir_ / "reader scene.pov");
    // The three points of "flat" lie on the x axis, so its only triangle has no area and its mesh
    // is left out altogether.
    EXPECT_EQ(pov.find("mesh { // name flat"), std::string::npos);
    EXPECT_NE(pov.find("#declare M_u6905_u5B50 = texture"), std::string::npos);
    std::string log;
    EXPECT_TRUE(povray_renders(dir_ / "reader scene.pov", log)) << log;
    // With every light off as well.
    g_lights[0].on = 0;
    // The second light is already off, so this scene has no light_source at all and must still be
    // one POV-Ray accepts.
    ASSERT_TRUE(export_3d_file_as((dir_ / "dark").string(), 4));
    EXPECT_TRUE(povray_renders(dir_ / "dark.pov", log)) << log;
}

}  // namespace

// The garment exports: the text formats read back by outside readers (OBJ and DXF by assimp, VRML
// through tovrmlx3d then assimp) with the panels' particle and triangle counts, the OBJ numbers
// continuing after the scene objects, the DXF layers, the textured and untextured VRML panels, the
// places of the garments in the scene exports, and the panels saved as object records.
#include "platform/part_files.h"
#include "fileio/garment_export.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "export_readers.h"
#include "fileio/export_scene.h"
#include "fileio/object_files.h"
#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "scene/scene_object.h"
#include "render/view_camera.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "support/garment_frames.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using namespace export_readers;

namespace {

// One cloth set with one garment of rectangles laid out as particle grids (flat, in the x-z plane).
class GarmentExportTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fresh_test_folder("garment_export");
        create_cloth_set();
        g_current_cloth_set = &g_cloth_sets[0];
        g_current_cloth_set->garment_count = 1;
        garment().panel_count = 0;
    }
    void TearDown() override {
        clear_cloth_selection();
        free_all_cloth_sets();
        free_object_table();
    }
    static Garment& garment(int n = 1) { return g_cloth_sets[0].garments[n - 1]; }
    static ClothPanel& panel(int p, int g = 1) { return garment(g).panels[p - 1]; }

    // A w x h rectangle at (x, y) in the 2D layout, named `name`.
    static ClothPanel& add_rectangle(const char* name, double x, double y, double w, double h, int g = 1) {
        ClothPanel& p = garment(g).panels[garment(g).panel_count++];
        set_layout_rectangle(p, x, y, x + w, y + h);
        p.shape = 'p';
        p.rebuild = 1;
        std::strcpy(p.name, name);
        return p;
    }
    // The three panels most cases use, built: 4 x 3, 5 x 3 and 3 x 3 particles.
    void build_three_panels() {
        add_rectangle("front", 0, 0, 12, 8);
        add_rectangle("back", 40, 0, 16, 8);
        add_rectangle("sleeve", 80, 0, 8, 8);
        rebuild_edited_garments();
        g_current_cloth_set = &g_cloth_sets[0];
        for (int p = 1; p <= 3; ++p) {
            ASSERT_GT(panel(p).particle_count, 0) << p;
            ASSERT_GT(panel(p).triangle_count, 0) << p;
        }
    }
    int particles() const {
        int n = 0;
        for (int p = 1; p <= garment().panel_count; ++p) n += panel(p).particle_count;
        return n;
    }
    int triangles() const {
        int n = 0;
        for (int p = 1; p <= garment().panel_count; ++p) n += panel(p).triangle_count;
        return n;
    }
    fs::path path(const char* name) const { return dir_ / name; }

    fs::path dir_;
    ScopedScriptedUi ui_;
};

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace

TEST_F(GarmentExportTest, ObjAfterSceneObjectsLoadsWithEveryParticleAndTriangle) {
    build_three_panels();
    add_mesh("tri", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {{0, 1, 2}});
    ASSERT_TRUE(export_3d_file_as(path("scene").string(), 5));
    const std::string obj = read_text(path("scene.obj"));

    // The first panel's faces point past the object's 3 vertices and normals (it has no texture
    // vertices), the second panel's past the first panel's particles as well.
    const int first = panel(1).particle_count;
    const std::regex face(R"(\nf (\d+)/(\d+)/(\d+) )");
    int panel_no = 0;
    for (const char* group : {"g Obj_GT1PL1\nf", "g Obj_GT1PL2\nf"}) {
        const size_t at = obj.find(group);
        ASSERT_NE(at, std::string::npos) << group;
        std::smatch m;
        const std::string tail = obj.substr(at + std::strlen(group) - 2);
        ASSERT_TRUE(std::regex_search(tail, m, face)) << tail.substr(0, 80);
        const int before = panel_no++ ? first : 0;
        EXPECT_GE(std::stoi(m[1].str()), 3 + 1 + before) << group;
        EXPECT_GE(std::stoi(m[2].str()), 1 + before) << group;
        EXPECT_GE(std::stoi(m[3].str()), 3 + 1 + before) << group;
    }
    EXPECT_EQ(count_of(obj, "\nusemtl Mtl_gt1_pl"), 3);

    const AssimpInfo info = assimp_info(path("scene.obj"));
    ASSERT_TRUE(info.loaded) << info.output;
    EXPECT_EQ(info.faces, 1 + triangles()) << info.output;
    EXPECT_EQ(info.meshes, 4) << info.output;
}

TEST_F(GarmentExportTest, DxfHoldsOneLayeredPolyfaceMeshPerPanel) {
    build_three_panels();
    ASSERT_TRUE(export_3d_file_as(path("cloth").string(), 2));
    const std::string dxf = read_text(path("cloth.dxf"));
    EXPECT_EQ(dxf.rfind("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1008\n", 0), 0u);
    for (int p = 1; p <= 3; ++p) {
        const std::string layer = "GMT1_PNL" + std::to_string(p);
        EXPECT_NE(dxf.find("LAYER\n2\n" + layer + "\n70\n0\n62\n" + std::to_string(p + 1) + "\n"), std::string::npos)
            << layer;
        EXPECT_NE(dxf.find("POLYLINE\n8\n" + layer + "\n66\n1\n70\n64\n71\n" + std::to_string(panel(p).particle_count) +
                           "\n72\n" + std::to_string(panel(p).triangle_count) + "\n"),
                  std::string::npos)
            << layer;
    }
    EXPECT_EQ(dxf.size() - dxf.rfind("ENDSEC\n0\nEOF\n"), std::strlen("ENDSEC\n0\nEOF\n"));

    const AssimpInfo info = assimp_info(path("cloth.dxf"));
    ASSERT_TRUE(info.loaded) << info.output;
    EXPECT_EQ(info.faces, triangles()) << info.output;
    EXPECT_TRUE(ui_.ui.texts("message").empty());
}

TEST_F(GarmentExportTest, VrmlTexturesOnlyTheTexturedPanelAndLoads) {
    build_three_panels();
    TextureImage image{};
    image.width = image.height = 8;
    panel(2).texture = &image;
    std::strcpy(panel(2).texture_path, "\\贴图\\cloth.bmp");
    panel(2).diffuse = {0.25, 0.5, 0.75, 0, 0};
    ASSERT_TRUE(export_3d_file_as(path("cloth").string(), 7));
    const std::string wrl = read_text(path("cloth.wrl"));
    EXPECT_EQ(count_of(wrl, "ImageTexture"), 1);
    EXPECT_NE(wrl.find("url \"\\\\贴图\\\\cloth.bmp\"\n"), std::string::npos);
    EXPECT_EQ(count_of(wrl, "texCoordIndex"), 1);
    EXPECT_NE(wrl.find("DEF back Transform {\n"), std::string::npos);
    EXPECT_NE(wrl.find("diffuseColor 0.2500 0.5000 0.7500\n"), std::string::npos);
    EXPECT_EQ(count_of(wrl, "ROUTE ROT1.value_changed TO  "), 3);
    // The converter takes the textured panel as it is; assimp's X3D reader cannot take an
    // ImageTexture url, so the counts are read from the file without the texture.
    EXPECT_EQ(vrml_info(path("cloth.wrl")).problems, "");
    panel(2).texture = nullptr;
    ASSERT_TRUE(export_3d_file_as(path("cloth").string(), 7));
    const VrmlInfo info = vrml_info(path("cloth.wrl"));
    EXPECT_EQ(info.problems, "");
    ASSERT_TRUE(info.x3d.loaded) << info.problems << info.x3d.output;
    EXPECT_EQ(info.x3d.faces, triangles()) << info.x3d.output;
    EXPECT_EQ(info.x3d.meshes, 3) << info.x3d.output;
}

TEST_F(GarmentExportTest, GarmentsFollowTheSceneObjectsInEveryTextFormat) {
    build_three_panels();
    add_mesh("tri", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {{0, 1, 2}});
    struct Case {
        int type;
        const char* object;   // what the scene object writes
        const char* garment;  // what the first panel writes
        const char* after;    // what comes after the garments, if anything
    };
    for (const Case& c : {Case{kExportRayTracer, "object Mtri tri", "surface Mgt1pl1\n", "\nname CLOTH\nlist\n"},
                          Case{kExportPovRay, "#declare Mtri", "#declare Mgt1pl1 = texture {\n", "mesh { // name tri"},
                          Case{kExportStudioAscii, "Named object: \"tri\"", "Named object: \"GT1PL1\"\n", "Camera01"}}) {
        const std::string text = export_type_text(c.type, path("scene.txt"));
        const size_t object = text.find(c.object), garment = text.find(c.garment), after = text.find(c.after);
        ASSERT_NE(garment, std::string::npos) << c.type;
        EXPECT_LT(object, garment) << c.type;
        EXPECT_LT(garment, after) << c.type;
    }
    // POV-Ray: the garments' meshes follow the object's mesh, one triangle per panel triangle.
    const std::string pov = export_type_text(kExportPovRay, path("scene.pov"));
    EXPECT_LT(pov.find("mesh { // name tri"), pov.find("mesh { // name  gt1pl1\n"));
    EXPECT_EQ(count_of(pov, "texture {Mgt1pl"), triangles());
    // POV-Ray renders the file, seen from a camera away from the origin.
    Camera camera{};
    camera.eye[1] = 50;
    camera.eye[2] = -200;
    g_perspective_camera = &camera;
    export_type_text(kExportPovRay, path("scene.pov"));
    g_perspective_camera = nullptr;
    std::string log;
    EXPECT_TRUE(povray_renders(path("scene.pov"), log)) << log;
    // 3D Studio ASCII: the vertex and face counts, the faces' third label Z.
    const std::string asc = export_type_text(kExportStudioAscii, path("scene.asc"));
    EXPECT_NE(asc.find("Tri-mesh, Vertices: " + std::to_string(panel(1).particle_count) +
                       "\tFaces: " + std::to_string(panel(1).triangle_count) + "\nMapped\n"),
              std::string::npos);
    EXPECT_EQ(count_of(asc, " AB:1 BC:1 CA:1\n"), 1 + triangles());
    EXPECT_EQ(count_of(asc, "\nVertex ") - count_of(asc, "\nVertex list:"), 3 + particles());
    // Ray-tracer text: three corner lines per triangle, each with a position and a normal.
    const std::string ray = export_type_text(kExportRayTracer, path("scene.ray"));
    EXPECT_EQ(count_of(ray, "\ttriangle\n"), 1 + triangles());
    EXPECT_NE(ray.find("\nname gt1\nlist\nobject gt1pl1\nobject gt1pl2\nobject gt1pl3\nend\n"), std::string::npos);
}

TEST_F(GarmentExportTest, PlainListingCountsEveryPanel) {
    build_three_panels();
    std::FILE* f = std::fopen(path("cloth.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    {
        ExportText out(f);
        write_garments_text(out);
        ASSERT_TRUE(out.flush());
    }
    std::fclose(f);
    const std::string text = read_text(path("cloth.txt"));
    EXPECT_EQ(text.rfind("3\n\nGT1PL1\n" + std::to_string(panel(1).particle_count) + "   " +
                             std::to_string(panel(1).triangle_count) + "\n\n", 0),
              0u)
        << text.substr(0, 60);
    EXPECT_EQ(count_of(text, "\nGT1PL"), 3);
}

TEST_F(GarmentExportTest, ExportsWithoutClothWriteNoGarments) {
    // The garment-only types make no file without a cloth set.
    free_all_cloth_sets();
    add_mesh("tri", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {{0, 1, 2}});
    EXPECT_FALSE(export_3d_file_as(path("g").string(), 2));
    EXPECT_FALSE(export_3d_file_as(path("g").string(), 7));
    EXPECT_FALSE(fs::exists(path("g.dxf")));
    EXPECT_FALSE(fs::exists(path("g.wrl")));
    // The scene types write the objects alone.
    const std::string obj = export_type_text(kExportObjBody, path("scene.obj"));
    EXPECT_EQ(obj.find("GT1PL1"), std::string::npos);
    // The per-panel writers write nothing without a cloth set.
    std::FILE* f = std::fopen(path("panel.obj").c_str(), "w");
    ASSERT_NE(f, nullptr);
    {
        ExportText out(f);
        ObjCounters counters;
        write_panel_obj(out, 1, 1, counters);
        write_panel_3ds_ascii(out, 1, 1);
        EXPECT_EQ(counters.objects, 0);
    }
    std::fclose(f);
    EXPECT_EQ(fs::file_size(path("panel.obj")), 0u);
}

TEST_F(GarmentExportTest, SelectedPanelsSaveAsObjectRecordsThatOpen) {
    build_three_panels();
    ClothSelection* sel = ensure_cloth_selection();
    sel->panel_count = 2;
    sel->panels = static_cast<ClothPanelRef*>(std::malloc(2 * sizeof(ClothPanelRef)));
    sel->panels[0] = {1, 1, 3};
    sel->panels[1] = {1, 1, 1};
    ASSERT_TRUE(save_selected_panels(path("panels.ojt").string()));
    ASSERT_TRUE(open_object_file(path("panels.ojt").string())) << testing::PrintToString(ui_.ui.texts("message"));
    ASSERT_EQ(g_scene_object_count, 2);
    const SceneObject& sleeve = g_scene_objects[0];
    EXPECT_STREQ(sleeve.name, "GT1-PL3");
    EXPECT_EQ(sleeve.vertex_count, panel(3).particle_count);
    EXPECT_EQ(sleeve.face_count, panel(3).triangle_count);
    EXPECT_EQ(g_scene_objects[1].vertex_count, panel(1).particle_count);
    // The first face is the panel's first triangle, its winding reversed.
    const GridTriangle& t = panel(3).triangles[0];
    EXPECT_EQ(sleeve.faces[0].c0, panel(3).node_index[t.row0][t.column0]);
    EXPECT_EQ(sleeve.faces[0].c1, panel(3).node_index[t.row2][t.column2]);
    const Point5& at = panel(3).positions[t.row0][t.column0];
    EXPECT_DOUBLE_EQ(sleeve.vertices[sleeve.faces[0].c0].x, at.x);
    EXPECT_DOUBLE_EQ(sleeve.vertices[sleeve.faces[0].c0].z, at.z);

    // A file that cannot be made is reported.
    ui_.ui.reset();
    EXPECT_FALSE(save_selected_panels((dir_ / "none" / "p.ojt").string()));
    EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{(dir_ / "none" / "p.ojt").string() + "该文件不能写." + system_reason(ENOENT)});
    // Without picked panels nothing happens.
    clear_cloth_selection();
    EXPECT_FALSE(save_selected_panels(path("none.ojt").string()));
    EXPECT_FALSE(fs::exists(path("none.ojt")));
}

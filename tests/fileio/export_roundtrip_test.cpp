// Our DXF and 3DS exports read back by our own importers: the same objects, with their names
// (Chinese characters included; DXF layers carry blanks as '_'), vertices, corners (DXF: the
// second and third exchanged, as written) and, from 3DS, colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "export_readers.h"
#include "fileio/export_models.h"
#include "fileio/import_3ds.h"
#include "fileio/import_dxf.h"
#include "scene/scene_object.h"
#include "support/scene_builders.h"
#include "support/scene_file_fixture.h"

namespace {

struct Kept {
    std::string name;
    std::vector<Point5> vertices;
    std::vector<ObjectFace> faces;
    Point5 diffuse;
};

struct ExportRoundTripTest : SceneFileFixture {
    ExportRoundTripTest() : SceneFileFixture("export_roundtrip") {}

    // Two boxes, a triangle, and an object without faces between them.
    void build_scene() {
        add_box_object("my box", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {0.75, 0.25, 0.125, 0, 0});
        export_readers::add_mesh("dot", {{9, 9, 9, 0, 0}}, {});
        add_box_object("椅子 2", {3, 1, -2, 0, 0}, {1, 2, 0.5, 0, 0}, {0.5, 1, 0.25, 0, 0});
        SceneObject* t = export_readers::add_mesh("3 legs.v2", {{0, 0, 1, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 1, 0, 0}}, {{0, 1, 2}});
        t->diffuse = {0.125, 0.5, 0.75, 0, 0};
    }
    // What each object should come back as: DXF leaves out the faceless ones, writes blanks in
    // names as '_'; the corners come back in their order.
    std::vector<Kept> kept(bool dxf) {
        std::vector<Kept> out;
        for (int i = 0; i < g_scene_object_count; ++i) {
            const SceneObject& o = g_scene_objects[i];
            if (dxf && o.face_count == 0) continue;
            Kept k{o.name, {o.vertices, o.vertices + o.vertex_count}, {o.faces, o.faces + o.face_count}, o.diffuse};
            if (dxf) {
                for (char& c : k.name) c = c == ' ' ? '_' : c;
            }
            out.push_back(k);
        }
        return out;
    }
    void expect_same(const std::vector<Kept>& before, bool colours) {
        ASSERT_EQ(g_scene_object_count, static_cast<int>(before.size()));
        for (size_t i = 0; i < before.size(); ++i) {
            const SceneObject& o = g_scene_objects[i];
            SCOPED_TRACE(before[i].name);
            EXPECT_EQ(std::string(o.name), before[i].name);
            ASSERT_EQ(o.vertex_count, static_cast<int>(before[i].vertices.size()));
            ASSERT_EQ(o.face_count, static_cast<int>(before[i].faces.size()));
            for (int v = 0; v < o.vertex_count; ++v) {
                EXPECT_NEAR(o.vertices[v].x, before[i].vertices[v].x, 1e-5);
                EXPECT_NEAR(o.vertices[v].y, before[i].vertices[v].y, 1e-5);
                EXPECT_NEAR(o.vertices[v].z, before[i].vertices[v].z, 1e-5);
            }
            for (int f = 0; f < o.face_count; ++f) {
                EXPECT_EQ(o.faces[f].c0, before[i].faces[f].c0);
                EXPECT_EQ(o.faces[f].c1, before[i].faces[f].c1);
                EXPECT_EQ(o.faces[f].c2, before[i].faces[f].c2);
            }
            if (colours) {
                EXPECT_FLOAT_EQ(o.diffuse.x, before[i].diffuse.x);
                EXPECT_FLOAT_EQ(o.diffuse.y, before[i].diffuse.y);
                EXPECT_FLOAT_EQ(o.diffuse.z, before[i].diffuse.z);
            }
        }
    }
};

TEST_F(ExportRoundTripTest, DxfComesBackAsTheObjectsWithFaces) {
    build_scene();
    const std::vector<Kept> before = kept(true);
    const std::string path = (dir / "scene.dxf").string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(export_dxf_file(f));
    std::fclose(f);
    free_object_table();
    import_dxf_file(path);
    expect_same(before, false);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ExportRoundTripTest, ThreeDsComesBackWithEachObjectsColour) {
    build_scene();
    const std::vector<Kept> before = kept(false);
    const std::string path = (dir / "scene.3ds").string();
    ASSERT_TRUE(export_3ds_file(path));
    free_object_table();
    import_3ds_file(path);
    expect_same(before, true);
    EXPECT_TRUE(messages().empty());
}

}  // namespace

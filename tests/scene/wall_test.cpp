// Walls: their meshes from known outlines, outline edits, names by place, the texture laid over
// a rebuilt mesh, and the walls section in its three layouts, checked against bytes built here.
#include "scene/wall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/object_records.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/texture_apply.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

fs::path fresh_folder() { return fresh_test_folder("wall"); }

// The returned wall carries an outline and a height but is still marked for rebuilding, so a test
// that needs vertices must call rebuildMesh, or rebuildAll on the set that holds it. The default
// of 260 differs from the 300 of a new wall, which keeps the two apart.
CWall wall_of(std::vector<Point2> points, float height = 260.0f) {
    CWall w;
    for (Point2 p : points) w.appendPoint(p);
    w.setHeight(height);
    return w;
}

// Compares only the first three numbers of a Point5, which holds five; the last two are left out
// on purpose of the check. The same helper therefore serves for positions, colours and scales.
void expect_point(const Point5& p, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

// readSection and writeSection choose their layout by the global g_file_version. The value is
// taken when the fixture is built, before a test body can change it, and put back in TearDown;
// otherwise a layout set by one test would carry over into the next.
struct WallTest : ::testing::Test {
    ScopedScriptedUi scripted;
    int32_t saved_version = g_file_version;
    void TearDown() override { g_file_version = saved_version; }
};

TEST_F(WallTest, NewWallStartsMarkedWithTheDefaultMaterial) {
    CWall w;
    EXPECT_FLOAT_EQ(w.height, 300.0f);
    EXPECT_FLOAT_EQ(w.thickness, 10.0f);
    // A new wall is marked although it has neither outline nor vertices, so the first rebuildMesh
    // after points are appended does its work without a further edit.
    EXPECT_TRUE(w.rebuild);
    EXPECT_TRUE(w.outline.empty());
    EXPECT_EQ(w.object.solid, 1);
    EXPECT_EQ(w.object.visible, 1);
    EXPECT_EQ(w.object.texture1_shown, 1);
    EXPECT_EQ(w.object.texture2_shown, 1);
    EXPECT_EQ(w.object.back_faces_visible, 0);
    EXPECT_EQ(w.object.texture_animation_on, 1);
    expect_point(w.object.diffuse, 0.9, 0.9, 0.9);
    expect_point(w.object.scale, 1, 1, 1);
    EXPECT_DOUBLE_EQ(w.object.material_weight, 1.0);
    EXPECT_EQ(w.object.vertex_count, 0);
    EXPECT_EQ(w.object.vertices, nullptr);
}

// Each outline segment gets a grid of 4 by 4 vertices, numbered 16 * segment + 4 * column + row,
// with columns running along the segment and rows going up. Two segments make 32 vertices; 9 cells
// of two triangles each make 18 faces per segment, 36 in all. The outline's y becomes the mesh's
// z, and height runs along y.
TEST_F(WallTest, ThreePointOutlineBuildsTwoSegmentsOfNineCells) {
    CWall w = wall_of({{0, 0}, {30, 0}, {30, 60}}, 90.0f);
    w.rebuildMesh();
    EXPECT_FALSE(w.rebuild);
    ASSERT_EQ(w.object.vertex_count, 32);
    ASSERT_EQ(w.object.face_count, 36);
    expect_point(w.object.vertices[0], 0, 0, 0);        // P0 at the ground
    expect_point(w.object.vertices[7], 10, 90, 0);      // b = 1, j = 3
    expect_point(w.object.vertices[15], 30, 90, 0);     // end of segment 0
    expect_point(w.object.vertices[16], 30, 0, 0);      // segment 1 starts again at P1
    // Vertex 22 is 16 + 4 * 1 + 2: one third of the way from (30, 0) to (30, 60) gives z = 20, and
    // two thirds of the height 90 gives y = 60.
    expect_point(w.object.vertices[22], 30, 60, 20);    // b = 1, j = 2
    expect_point(w.object.vertices[31], 30, 90, 60);    // P2 at the top
    // Two triangles per cell: segment, then column, then row.
    const ObjectFace& f0 = w.object.faces[0];
    // A cell whose lowest vertex is k splits into (k, k + 4, k + 5) and (k, k + 5, k + 1). Both
    // triangles share the diagonal from k to k + 5 and keep the same winding, so their normals
    // agree.
    const ObjectFace& f1 = w.object.faces[1];
    EXPECT_EQ((std::vector<int>{f0.c0, f0.c1, f0.c2}), (std::vector<int>{0, 4, 5}));
    EXPECT_EQ((std::vector<int>{f1.c0, f1.c1, f1.c2}), (std::vector<int>{0, 5, 1}));
    const ObjectFace& last = w.object.faces[35];  // segment 1, column 2, row 2: k = 16 + 8 + 2
    EXPECT_EQ((std::vector<int>{last.c0, last.c1, last.c2}), (std::vector<int>{26, 31, 27}));
    EXPECT_EQ(w.object.face_order[35], 35);
    EXPECT_EQ(w.object.vertex_order[31], 31);
    // The centre is the middle of the bounding box: x from 0 to 30, y from 0 to 90, z from 0 to
    // 60. An average of the vertices would give x = 22.5, because segment 1 lies wholly at x = 30.
    expect_point(w.object.centre, 15, 45, 30);
    // The axis points stand 10 units from the centre: towards plus x, plus y and minus z.
    expect_point(w.object.axis_points[0], 25, 45, 30);
    expect_point(w.object.axis_points[1], 15, 55, 30);
    expect_point(w.object.axis_points[2], 15, 45, 20);
    // The first build takes the initial shape about the wall's own centre.
    expect_point(w.object.initial_vertices[0], -15, -45, -30);
    // The first segment lies in the plane z = 0: its normals are along z.
    EXPECT_DOUBLE_EQ(std::fabs(w.object.faces[0].normal.z), 1.0);
}

// rebuildMesh returns with the mesh untouched when the rebuild flag is clear. That is what lets a
// mesh changed by hand or by a 3D transform survive repeated calls.
TEST_F(WallTest, RebuildWorksOnlyWhileMarked) {
    CWall w = wall_of({{0, 0}, {30, 0}});
    w.rebuildMesh();
    w.object.vertices[0].x = 99;  // a 3D transform of the mesh
    // A change of thickness does not mark the wall, so the 99 written above must still be there
    // after the next rebuildMesh.
    w.setThickness(55.0f);
    w.rebuildMesh();
    EXPECT_DOUBLE_EQ(w.object.vertices[0].x, 99);
    w.moveOutline(1, 2);  // an outline edit replaces the transformed mesh
    EXPECT_TRUE(w.rebuild);
    w.rebuildMesh();
    // The offset (1, 2) of the outline shows up as x = 1 and z = 2, and the 99 is gone because the
    // vertices were made again from the outline.
    expect_point(w.object.vertices[0], 1, 0, 2);
    ASSERT_EQ(w.object.vertex_count, 16);
}

// A new point goes halfway along the segment that follows the chosen point. The last point has no
// following segment, so the one before it is split: place 1 of (0, 0), (10, 0) gives (5, 0) in
// between. With a place past the end, or only one point, the outline stays as it was.
TEST_F(WallTest, OutlineEdits) {
    struct Case {
        const char* what;
        std::vector<Point2> before;
        int place;
        std::vector<Point2> after;
    } cases[] = {
        {"after the last point goes before it", {{0, 0}, {10, 0}}, 1, {{0, 0}, {5, 0}, {10, 0}}},
        {"after the first point", {{0, 0}, {10, 0}}, 0, {{0, 0}, {5, 0}, {10, 0}}},
        {"in the middle", {{0, 0}, {10, 0}, {10, 20}}, 1, {{0, 0}, {10, 0}, {10, 10}, {10, 20}}},
        {"a place that does not exist", {{0, 0}, {10, 0}}, 2, {{0, 0}, {10, 0}}},
        {"a one-point outline", {{0, 0}}, 0, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWall w = wall_of(c.before);
        w.insertPointAfter(c.place);
        ASSERT_EQ(w.outline.size(), c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_DOUBLE_EQ(w.outline[i].x, c.after[i].x);
            EXPECT_DOUBLE_EQ(w.outline[i].y, c.after[i].y);
        }
    }

    CWall turned = wall_of({{0, 0}, {10, 0}});
    // The flag is cleared by hand since a new wall starts marked; without this the check below
    // would pass even if rotateOutline never set it.
    turned.rebuild = false;
    // Seen from the centre, (0, 0) is (-5, 0). A quarter turn takes it to (0, -5), which is (5,
    // -5) in the plan. The angle is passed as a float, hence the tolerance of 1e-6 instead of an
    // exact comparison.
    turned.rotateOutline(static_cast<float>(kHalfPi));  // about (5, 0)
    EXPECT_TRUE(turned.rebuild);
    EXPECT_NEAR(turned.outline[0].x, 5, 1e-6);
    EXPECT_NEAR(turned.outline[0].y, -5, 1e-6);
    EXPECT_NEAR(turned.outline[1].y, 5, 1e-6);

    CWall scaled = wall_of({{0, 0}, {10, 20}});
    // Distances from the centre double: (0, 0) lies at (-5, -10) from it, so it moves to (5 - 10,
    // 10 - 20) = (-5, -10).
    scaled.scaleOutline(2.0f);  // about (5, 10)
    EXPECT_DOUBLE_EQ(scaled.outline[0].x, -5);
    EXPECT_DOUBLE_EQ(scaled.outline[0].y, -10);
    EXPECT_DOUBLE_EQ(scaled.outline[1].x, 15);
    EXPECT_DOUBLE_EQ(scaled.outline[1].y, 30);
}

// A name is made from the wall's place in the set, counted from 1 and padded to four digits. It is
// not an identity: adding a wall names the present ones again, so a name must not be kept as a
// reference to a wall.
TEST_F(WallTest, NamesFollowPlaces) {
    CWallSet set;
    set.addWall(wall_of({{0, 0}, {1, 0}}));
    set.addWall(wall_of({{0, 0}, {2, 0}}));
    EXPECT_EQ(set.walls[0].getName(), "墙面_0001");
    EXPECT_EQ(set.walls[1].getName(), "墙面_0002");
    // Erasing straight from the vector goes round the set's own methods, so nothing renames the
    // walls that are left.
    set.walls.erase(set.walls.begin());
    EXPECT_EQ(set.walls[0].getName(), "墙面_0002");  // until the next addition
    set.addWall(wall_of({{0, 0}, {3, 0}}));
    EXPECT_EQ(set.walls[0].getName(), "墙面_0001");
    // The x of 2 shows that this is the wall once named 0002, now in the first place.
    EXPECT_DOUBLE_EQ(set.walls[0].outline[1].x, 2);
    EXPECT_EQ(set.walls[1].getName(), "墙面_0002");
}

// A wall's object holds raw pointers to its mesh and keyframes. Copy construction and assignment
// must both duplicate what they point at; a copy of the pointers alone would let an edit of one
// wall change the other.
TEST_F(WallTest, CopiesOwnTheirMesh) {
    CWall a = wall_of({{0, 0}, {10, 0}});
    a.rebuildMesh();
    a.object.keyframes = new ObjectKeyframe{};
    a.object.keyframes->time = 2.5;
    CWall b = a;
    ASSERT_NE(b.object.vertices, a.object.vertices);
    ASSERT_NE(b.object.keyframes, a.object.keyframes);
    EXPECT_DOUBLE_EQ(b.object.keyframes->time, 2.5);
    b.object.vertices[0].x = 7;
    EXPECT_DOUBLE_EQ(a.object.vertices[0].x, 0);
    // Assignment to an existing wall is checked apart from construction, as C++ runs a different
    // member function for it.
    CWall c;
    c = a;
    EXPECT_EQ(c.object.vertex_count, 16);
    EXPECT_NE(c.object.faces, a.object.faces);
}

// A wall needs two points to have a segment. The first two walls have one point each and go, so
// wall 2 becomes wall 0. Selections are renumbered to match: {0, 2} becomes {0}, point {1, 0} goes
// with its wall, and {2, 1} becomes {0, 1}.
TEST_F(WallTest, RebuildAllErasesShortWallsAndKeepsTheSelectionsOnTheRest) {
    CWallSet set;
    set.addWall(wall_of({{0, 0}}));
    set.addWall(wall_of({{5, 5}}));
    set.addWall(wall_of({{0, 0}, {10, 0}}));
    set.selectedWalls = {0, 2};
    set.selectedPoints = {{1, 0}, {2, 1}};
    set.rebuildAll();
    ASSERT_EQ(set.walls.size(), 1u);
    EXPECT_EQ(set.walls[0].object.vertex_count, 16);
    EXPECT_EQ(set.selectedWalls, std::vector<int>{0});
    ASSERT_EQ(set.selectedPoints.size(), 1u);
    EXPECT_EQ(set.selectedPoints[0].wall, 0);
    EXPECT_EQ(set.selectedPoints[0].point, 1);
}

// The walls section in the current layout: outline and fields, with the mesh stored as an object.
TEST_F(WallTest, CurrentLayoutRoundTripKeepsTheMeshAndTheFields) {
    g_file_version = kSceneFileVersion;
    CWallSet set;
    CWall w = wall_of({{0, 0}, {30, 0}, {30, 60}}, 120.0f);
    w.setThickness(12.5f);
    w.object.diffuse = Point5{0.1, 0.2, 0.3, 0, 0};
    // The set takes the wall before it has a mesh; rebuildAll then builds the set's own walls, so
    // the comparisons below must read from set and not from w.
    set.addWall(w);
    set.addWall(wall_of({{-1, -2}, {3, 4}}));
    set.rebuildAll();
    // The outline alone would put this vertex at x = -1, so finding -50 after the read proves that
    // the mesh came from the bytes and was not built again.
    set.walls[1].object.vertices[0].x = -50;  // a transformed mesh comes back as stored
    Archive out = Archive::toMemory();
    set.writeSection(out);

    CWallSet back;
    // With one wall already present, wall i of the written set is found at i + 1 here, and the
    // second written wall takes the name with 0003.
    back.addWall(wall_of({{9, 9}, {8, 8}}));  // read walls follow the present ones
    Archive in = Archive::fromBytes(out.bytes());
    ASSERT_TRUE(back.readSection(in));
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(back.walls.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CWall& a = set.walls[i];
        const CWall& b = back.walls[i + 1];
        EXPECT_FLOAT_EQ(b.thickness, a.thickness);
        EXPECT_FLOAT_EQ(b.height, a.height);
        ASSERT_EQ(b.outline.size(), a.outline.size());
        for (size_t p = 0; p < a.outline.size(); ++p) {
            EXPECT_DOUBLE_EQ(b.outline[p].x, a.outline[p].x);
            EXPECT_DOUBLE_EQ(b.outline[p].y, a.outline[p].y);
        }
        EXPECT_FALSE(b.rebuild);
        ASSERT_EQ(b.object.vertex_count, a.object.vertex_count);
        ASSERT_EQ(b.object.face_count, a.object.face_count);
        for (int v = 0; v < a.object.vertex_count; ++v)
            expect_point(b.object.vertices[v], a.object.vertices[v].x, a.object.vertices[v].y, a.object.vertices[v].z);
        // Face 17 is the last one of a single segment, so the index is valid for both the
        // two-segment and the one-segment wall.
        EXPECT_EQ(b.object.faces[17].c1, a.object.faces[17].c1);
    }
    expect_point(back.walls[1].object.diffuse, 0.1, 0.2, 0.3);
    EXPECT_DOUBLE_EQ(back.walls[2].object.vertices[0].x, -50);
    EXPECT_EQ(back.walls[0].getName(), "墙面_0001");
    EXPECT_EQ(back.walls[2].getName(), "墙面_0003");  // a stored name never survives
}

// The two-point outline would build 16 vertices, while the stored mesh has 3. Ending with 3 shows
// that the reader trusts the stored object and does not rebuild from the outline.
TEST_F(WallTest, HandMadeCurrentLayoutRecord) {
    g_file_version = kSceneFileVersion;
    SceneObject mesh = blank_object_record(nullptr);
    std::strcpy(mesh.name, "stored");
    mesh.vertex_count = 3;
    mesh.face_count = 1;
    Point5 v[3] = {{0, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {0, 2, 0, 0, 0}};
    ObjectFace f[1] = {{0, 1, 2, {}}};
    // The record points at arrays on the stack, so both must stay alive until write_scene_object
    // has gone through them.
    mesh.vertices = v;
    mesh.faces = f;
    Archive object_bytes = Archive::toMemory();
    write_scene_object(mesh, object_bytes);

    // Order in this layout: number of walls, then for each wall the thickness, the height, the
    // number of points, the x and y of every point as doubles, and the object record. Thickness
    // comes before height.
    ByteWriter b;
    b.i32(1);
    b.f32(7.5f);
    b.f32(80.0f);
    b.i32(2);
    b.f64(1), b.f64(2), b.f64(3), b.f64(4);
    b.b.insert(b.b.end(), object_bytes.bytes().begin(), object_bytes.bytes().end());
    CWallSet set;
    Archive in = Archive::fromBytes(b.b);
    ASSERT_TRUE(set.readSection(in));
    ASSERT_EQ(set.walls.size(), 1u);
    const CWall& w = set.walls[0];
    EXPECT_FLOAT_EQ(w.thickness, 7.5f);
    EXPECT_FLOAT_EQ(w.height, 80.0f);
    ASSERT_EQ(w.outline.size(), 2u);
    EXPECT_DOUBLE_EQ(w.outline[1].x, 3);
    EXPECT_DOUBLE_EQ(w.outline[1].y, 4);
    ASSERT_EQ(w.object.vertex_count, 3);
    expect_point(w.object.vertices[1], 4, 0, 0);
    // No extremes were set on the record above; the point with the largest x is the vertex (4, 0,
    // 0).
    expect_point(w.object.extremes[kMaxX], 4, 0, 0);
    EXPECT_FALSE(w.rebuild);
}

// Earlier layouts: the name, the texture fields after 20050307 only, and no mesh: the reader
// builds it, so the wall is whole before any view rebuilds it.
TEST_F(WallTest, EarlierLayoutsByHandAndRoundTrip) {
    struct Case {
        int32_t version;
        bool texture_fields;
    } cases[] = {{20050307, false}, {20100101, true}, {20211024, true}};
    // The version 20050307 itself still belongs to the layout without texture fields; only later
    // ones have the file name and the two tile counts between height and outline.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        g_file_version = c.version;
        ByteWriter b;
        b.i32(1);
        b.text("old");
        b.f32(11.0f);
        b.f32(250.0f);
        if (c.texture_fields) {
            b.text("");
            b.i32(1);  // without a loaded texture the writer stores 1 x 1
            b.i32(1);
        }
        b.i32(3);
        for (double d : {0.0, 0.0, 10.0, 0.0, 10.0, 20.0}) b.f64(d);
        CWallSet set;
        Archive in = Archive::fromBytes(b.b);
        ASSERT_TRUE(set.readSection(in));
        EXPECT_EQ(in.remaining(), 0u);
        ASSERT_EQ(set.walls.size(), 1u);
        CWall& w = set.walls[0];
        EXPECT_FLOAT_EQ(w.thickness, 11.0f);
        EXPECT_FLOAT_EQ(w.height, 250.0f);
        ASSERT_EQ(w.outline.size(), 3u);
        EXPECT_DOUBLE_EQ(w.outline[2].y, 20);
        EXPECT_FALSE(w.rebuild);
        ASSERT_EQ(w.object.vertex_count, 32);
        EXPECT_EQ(w.object.face_count, 36);
        // Vertex 31 is the top of the last outline point: x = 10, the height 250, and the
        // outline's y of 20 as z.
        expect_point(w.object.vertices[31], 10, 250, 20);
        EXPECT_NE(w.object.vertex_normals, nullptr);

        // Written back in the same layout: the same bytes, but the name by place.
        Archive out = Archive::toMemory();
        set.writeSection(out);
        ByteWriter expected;
        expected.i32(1);
        // Names are held as UTF-8 in memory but written in GBK, two bytes to each of these
        // characters. The underscore also ends the last hex escape; a hex digit there would be
        // taken into it.
        expected.text("\xC7\xBD\xC3\xE6_0001");  // 墙面_0001 in GBK
        // Skips the count (4 bytes), the length of the name (4) and the letters of "old" (3). From
        // the thickness on, the bytes must be the ones that were read.
        expected.b.insert(expected.b.end(), b.b.begin() + 4 + 4 + 3, b.b.end());
        EXPECT_EQ(out.bytes(), expected.b);
    }
}

// A wall of an earlier layout saved in the current one, with no view in between, keeps its mesh.
TEST_F(WallTest, EarlierLayoutWallSavesWithItsMesh) {
    g_file_version = 20100101;
    ByteWriter b;
    b.i32(1);
    b.text("old");
    b.f32(11.0f);
    b.f32(250.0f);
    b.text("");
    b.i32(1);
    b.i32(1);
    b.i32(2);
    for (double d : {0.0, 0.0, 30.0, 0.0}) b.f64(d);
    CWallSet set;
    Archive in = Archive::fromBytes(b.b);
    ASSERT_TRUE(set.readSection(in));

    // The version is changed between reading and writing because each call looks at the global at
    // that moment. From here on the object record is part of the section, so the wall must already
    // have its mesh.
    g_file_version = kWallMeshVersion;
    Archive out = Archive::toMemory();
    set.writeSection(out);
    CWallSet again;
    Archive back = Archive::fromBytes(out.bytes());
    ASSERT_TRUE(again.readSection(back));
    EXPECT_EQ(back.remaining(), 0u);
    ASSERT_EQ(again.walls.size(), 1u);
    const SceneObject& mesh = again.walls[0].object;
    ASSERT_EQ(mesh.vertex_count, 16);
    ASSERT_EQ(mesh.face_count, 18);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        expect_point(mesh.vertices[i], set.walls[0].object.vertices[i].x, set.walls[0].object.vertices[i].y,
                     set.walls[0].object.vertices[i].z);
    }
    expect_point(mesh.vertices[15], 30, 250, 0);
}

// Reading is all or nothing. Whatever goes wrong, the set keeps its one wall, readSection returns
// false, the archive is left in its failed state and the user gets exactly one message.
TEST_F(WallTest, DamagedSectionLeavesTheSetAsItWas) {
    g_file_version = 20100101;
    ByteWriter good;
    good.i32(2);
    for (int i = 0; i < 2; ++i) {
        good.text("w");
        good.f32(1), good.f32(2);
        good.text(""), good.i32(1), good.i32(1);
        good.i32(2);
        for (int k = 0; k < 4; ++k) good.f64(k);
    }
    ByteWriter long_name;
    long_name.i32(1);
    long_name.text(std::string(600, 'n'));  // wider than the name field
    ByteWriter huge_count;
    huge_count.i32(1);
    huge_count.text("w"), huge_count.f32(1), huge_count.f32(2), huge_count.text(""), huge_count.i32(1),
        huge_count.i32(1);
    // Claims 2147483647 points with no bytes after it. At 16 bytes a point that would be some 34
    // GB, so the count has to be refused, not believed.
    huge_count.i32(0x7FFFFFFF);
    // Five bytes are missing from the last coordinate of the second wall. The first wall is
    // complete, yet it must not be added either.
    const Bytes cut(good.b.begin(), good.b.end() - 5);
    for (const Bytes& bytes : {cut, long_name.b, huge_count.b, Bytes{1, 0}}) {
        CWallSet set;
        set.addWall(wall_of({{0, 0}, {1, 1}}));
        // Clears the messages of the previous round, so that the single message counted below
        // belongs to this input.
        scripted.ui.reset();
        Archive in = Archive::fromBytes(bytes);
        EXPECT_FALSE(set.readSection(in));
        EXPECT_FALSE(in.ok());
        ASSERT_EQ(set.walls.size(), 1u);
        EXPECT_EQ(scripted.ui.texts("message").size(), 1u);
    }
}

// Textures are loaded through the global manager, so each test gets a new one. Walls made in a
// test body are destroyed before TearDown deletes it. This TearDown replaces the one of the base
// and must call it, or the file version would not be put back.
struct WallTextureTest : WallTest {
    fs::path dir = fresh_folder();
    fs::path saved_cwd = fs::current_path();
    void SetUp() override { g_texture_manager = new CTextureManager; }
    void TearDown() override {
        fs::current_path(saved_cwd);
        delete g_texture_manager;
        g_texture_manager = nullptr;
        WallTest::TearDown();
    }
};

TEST_F(WallTextureTest, EarlierLayoutFindsAMovedTextureByItsBareName) {
    write_bmp(dir / "brick.bmp");
    // The bare file name is looked up from the current folder, so the test moves to where the
    // image is; TearDown goes back.
    fs::current_path(dir);
    g_file_version = 20100101;
    ByteWriter b;
    b.i32(1);
    b.text("w");
    b.f32(10), b.f32(300);
    // The folder does not exist here. The reader has to cut the name after the last backslash,
    // giving brick.bmp, and take the tile counts 2 across and 5 down from the fields that follow.
    b.text("Z:\\gone\\folder\\brick.bmp");
    b.i32(2), b.i32(5);
    b.i32(2);
    for (int k = 0; k < 4; ++k) b.f64(k);
    CWallSet set;
    Archive in = Archive::fromBytes(b.b);
    ASSERT_TRUE(set.readSection(in));
    const SceneObject& o = set.walls[0].object;
    ASSERT_NE(o.texture1, nullptr);
    // The current texture points at the first of the frames; a still image has just one.
    EXPECT_EQ(o.texture1, o.texture1_frames);
    EXPECT_EQ(o.texture1_frame_count, 1);
    EXPECT_EQ(o.texture1->tilesAcross, 2);
    EXPECT_EQ(o.texture1->tilesDown, 5);
    EXPECT_STREQ(o.texture1_file, "Z:\\gone\\folder\\brick.bmp");  // the stored path stays
}

TEST_F(WallTextureTest, RebuildLaysTheTextureOverTheNewMesh) {
    write_bmp(dir / "brick.bmp");
    CWall w = wall_of({{0, 0}, {30, 0}}, 90.0f);
    // Only the file name is set. rebuildMesh itself must load the image and lay out the
    // coordinates once the vertices exist.
    std::strcpy(w.object.texture1_file, (dir / "brick.bmp").c_str());
    w.rebuildMesh();
    ASSERT_NE(w.object.texture1, nullptr);
    ASSERT_NE(w.object.uv1_faces, nullptr);
    EXPECT_EQ(w.object.uv1_count, 16);
    EXPECT_TRUE(scripted.ui.texts("message").empty());  // nothing to keep on the first build
    // A flat wall along x is mapped on the x-y plane; the top of its start gets (0, 1).
    EXPECT_DOUBLE_EQ(w.object.uv1[3].u, 0);
    EXPECT_DOUBLE_EQ(w.object.uv1[3].v, 1);
    // Vertex 12 is column 3, row 0, the foot of the far end: u = 30 / 30 and v = 0 / 90.
    EXPECT_DOUBLE_EQ(w.object.uv1[12].u, 1);
    EXPECT_DOUBLE_EQ(w.object.uv1[12].v, 0);

    // The same number of cells: the user is asked whether to lay the coordinates out again.
    w.object.uv1[3].u = 0.5;
    scripted.ui.answers.push_back(MessageAnswer::No);
    w.moveOutline(5, 0);
    w.rebuildMesh();
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"重新设置贴图UV坐标吗？? "});
    EXPECT_DOUBLE_EQ(w.object.uv1[3].u, 0.5);
    EXPECT_NE(w.object.texture1, nullptr);
    EXPECT_TRUE(g_drawing_enabled);

    // More cells: coordinates made for the old faces cannot serve, so they are laid out anew.
    scripted.ui.reset();
    w.appendPoint(Point2{35, 30});
    // Marked by hand, so this step does not depend on appendPoint doing it.
    w.rebuild = true;
    w.rebuildMesh();
    EXPECT_TRUE(scripted.ui.texts("message").empty());
    ASSERT_EQ(w.object.face_count, 36);
    EXPECT_EQ(w.object.uv1_count, 32);
    // Each textured face names its corners in the coordinate list by the same indices as the mesh
    // face, which holds because there is one coordinate per vertex, 32 for both.
    EXPECT_EQ(w.object.uv1_faces[35].c1, w.object.faces[35].c1);
}

TEST_F(WallTextureTest, ApplyingTextureWithoutAnImageOrARecord) {
    // Without a record there is nothing to lay the texture on; the call must still return with
    // drawing switched on.
    apply_texture_file("missing.bmp", 1, 1, nullptr);
    EXPECT_TRUE(g_drawing_enabled);
    CWall w = wall_of({{0, 0}, {10, 0}});
    w.rebuildMesh();
    apply_texture_file((dir / "missing.bmp").string(), 2, 2, &w.object);
    EXPECT_EQ(w.object.texture1, nullptr);
    EXPECT_STREQ(w.object.texture1_file, (dir / "missing.bmp").c_str());
    // The corners are still named so that a later image can be drawn with them.
    ASSERT_NE(w.object.uv1_faces, nullptr);
    // Corner 4 is the second corner of face 0, whose corners are 0, 4 and 5.
    EXPECT_EQ(w.object.uv1_faces[0].c1, 4);
}

}  // namespace

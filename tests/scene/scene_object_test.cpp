/*
 * Checks the global table of scene objects and the geometry kept in its records: allocation and
 * freeing, bounds and centres, face and vertex normals, stored initial shapes, unique names and
 * the text dump. Tests build small meshes by hand, mostly in table records, then run one operation
 * and compare the record with worked numbers. The table is one block reached through
 * g_scene_objects and a count, and must be allocated before records are used. Some operations also
 * move g_current_object, which the tests check where it matters.
 */
#include "scene/scene_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scene/object_group.h"

namespace {

// Corner indexes into the vertex array, counted from 0.
struct Tri {
    int c0, c1, c2;
};

// Fills a record the way a reader does: arrays allocated by the counts, face corners set.
void make_mesh(SceneObject& o, const char* name, const std::vector<Point5>& vertices, const std::vector<Tri>& faces) {
    // The copy has no length check, so the name must fit the record's name array including the
    // closing zero.
    std::strcpy(o.name, name);
    o.vertex_count = static_cast<int32_t>(vertices.size());
    o.face_count = static_cast<int32_t>(faces.size());
    o.vertices = new Point5[vertices.size()];
    // The trailing parentheses zero the array. Normals, stored shape and work arrays therefore
    // start at 0, and a value found later was written by the code under test.
    o.initial_vertices = new Point5[vertices.size()]();
    o.vertex_normals = new Point5[vertices.size()]();
    o.vertex_work[0] = new Point5[vertices.size()]();
    o.vertex_work[1] = new Point5[vertices.size()]();
    o.vertex_order = new int32_t[vertices.size()]();
    for (size_t i = 0; i < vertices.size(); ++i) o.vertices[i] = vertices[i];
    o.faces = new ObjectFace[faces.size()]();
    o.face_order = new int32_t[faces.size()]();
    for (size_t f = 0; f < faces.size(); ++f) {
        o.faces[f].c0 = faces[f].c0;
        o.faces[f].c1 = faces[f].c1;
        o.faces[f].c2 = faces[f].c2;
    }
}

// Appends an object to the table with one face unless told otherwise.
SceneObject& append_object(const char* name, bool with_face = true) {
    // Raises the count first come, first served; the object's number is its index plus 1. A false
    // with_face gives an object with vertices but no faces, which the name tests need.
    SceneObject& o = g_scene_objects[g_scene_object_count++];
    std::vector<Tri> faces;
    if (with_face) faces.push_back({0, 1, 2});
    make_mesh(o, name, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, faces);
    return o;
}

// Tetrahedron with corners on the axes; u and v tag each vertex so whole-point copies show.
const std::vector<Point5> kTetra = {
    {0, 0, 0, 0.1, 0.2}, {2, 0, 0, 1.1, 1.2}, {0, 3, 0, 2.1, 2.2}, {0, 0, 4, 3.1, 3.2}};

// Compares to within a few units in the last place, and only the position; u and v need their own
// checks.
void expect_point(const Point5& p, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

class SceneObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(allocate_object_table()); }
    void TearDown() override { free_object_table(); }
};

// Uses no fixture, because it has to start without a table and allocate it itself. It must
// therefore also free the table at the end.
TEST(ObjectTable, AllocatesOneBlockOfSolidVisibleEmptyRecords) {
    ASSERT_EQ(g_scene_objects, nullptr);
    ASSERT_TRUE(allocate_object_table());
    SceneObject* block = g_scene_objects;
    EXPECT_EQ(g_scene_object_count, 0);
    for (int i = 0; i < kMaxSceneObjects; ++i) {
        const SceneObject& o = block[i];
        ASSERT_EQ(o.solid, 1) << i;
        ASSERT_EQ(o.visible, 1) << i;
        ASSERT_EQ(o.name[0], '\0') << i;
        ASSERT_EQ(o.vertices, nullptr) << i;
        ASSERT_EQ(o.keyframes, nullptr) << i;
        ASSERT_EQ(o.face_count, 0) << i;
    }
    // A second reader finds the table in place and its records untouched.
    std::strcpy(block[kMaxSceneObjects - 1].name, "last");
    g_scene_object_count = 1;
    ASSERT_TRUE(allocate_object_table());
    EXPECT_EQ(g_scene_objects, block);
    EXPECT_EQ(g_scene_object_count, 1);
    EXPECT_STREQ(block[kMaxSceneObjects - 1].name, "last");
    free_object_table();
}

TEST_F(SceneObjectTest, FreeTableEmptiesGroupsAndReturnsToStart) {
    SceneObject& a = append_object("a");
    // Two keys linked both ways, so freeing the table has a chain to walk and not just one key.
    a.keyframes = new ObjectKeyframe{};
    a.keyframes->next = new ObjectKeyframe{};
    a.keyframes->next->previous = a.keyframes;
    append_object("b");
    // A record beyond the count that a reader left half-filled is freed too.
    note_object_slots_used(kMaxSceneObjects);
    make_mesh(g_scene_objects[kMaxSceneObjects - 1], "stray", kTetra, {{0, 1, 2}});
    CObjectGroup group;
    group.addMember("a");
    g_object_groups.addGroup(group);

    free_object_table();
    EXPECT_EQ(g_scene_objects, nullptr);
    EXPECT_EQ(g_current_object, nullptr);
    EXPECT_EQ(g_scene_object_count, 0);
    EXPECT_TRUE(g_object_groups.groups.empty());
    // The next reader gets a fresh block: the counted records, and the one only a reader noted.
    ASSERT_TRUE(allocate_object_table());
    // Looks at the two counted records and the noted one, the places where old pointers or names
    // could survive into the next table.
    for (int i : {0, 1, kMaxSceneObjects - 1}) {
        const SceneObject& o = g_scene_objects[i];
        EXPECT_EQ(o.name[0], '\0') << i;
        EXPECT_EQ(o.solid, 1) << i;
        EXPECT_EQ(o.visible, 1) << i;
        EXPECT_EQ(o.vertices, nullptr) << i;
        EXPECT_EQ(o.keyframes, nullptr) << i;
        EXPECT_EQ(o.vertex_count, 0) << i;
    }
}

TEST(ObjectTable, FreeTableWithoutTableIsHarmless) {
    g_scene_object_count = 3;  // a count without a table must not be walked
    free_object_table();
    EXPECT_EQ(g_scene_objects, nullptr);
    EXPECT_EQ(g_scene_object_count, 0);
}

// Separates what goes from what stays. The arrays, their counts, the link path and the texture in
// use are cleared, while the record keeps its name, file names, material, first texture frame and
// keys.
TEST_F(SceneObjectTest, FreeObjectArraysKeepsIdentityAndRemovesFirstGroupEntry) {
    SceneObject& o = append_object("lamp");
    o.uv1 = new UvPair[3]();
    o.uv1_count = 3;
    o.uv1_faces = new ObjectFace[1]();
    std::strcpy(o.link_path, "page.htm");
    std::strcpy(o.texture1_file, "wood.bmp");
    // A local image, not one made with new, so the call may only drop the pointer to it and must
    // not delete it.
    TextureImage texture;
    o.texture1 = o.texture1_frames = &texture;
    o.diffuse = {0.5, 0.25, 0.125, 0, 0};
    ObjectKeyframe* key = new ObjectKeyframe{};
    o.keyframes = key;

    CObjectGroup g1;
    g1.setName("g1");
    // With lamp listed twice, one call removes only the first entry in this group. The second
    // group loses its only member but remains in the list.
    for (const char* m : {"chair", "lamp", "lamp"}) g1.addMember(m);
    g_object_groups.addGroup(g1);
    CObjectGroup g2;
    g2.setName("g2");
    g2.addMember("lamp");
    g_object_groups.addGroup(g2);

    free_object_arrays(&o);
    EXPECT_EQ(o.vertices, nullptr);
    EXPECT_EQ(o.initial_vertices, nullptr);
    EXPECT_EQ(o.vertex_normals, nullptr);
    EXPECT_EQ(o.vertex_work[0], nullptr);
    EXPECT_EQ(o.vertex_work[1], nullptr);
    EXPECT_EQ(o.faces, nullptr);
    EXPECT_EQ(o.uv1, nullptr);
    EXPECT_EQ(o.uv1_faces, nullptr);
    EXPECT_EQ(o.vertex_order, nullptr);
    EXPECT_EQ(o.face_order, nullptr);
    EXPECT_EQ(o.texture1, nullptr);
    EXPECT_EQ(o.vertex_count, 0);
    EXPECT_EQ(o.face_count, 0);
    EXPECT_EQ(o.uv1_count, 0);
    EXPECT_STREQ(o.link_path, "");
    // What the record is stays: name, texture names, material, first frame link and keys.
    EXPECT_STREQ(o.name, "lamp");
    EXPECT_STREQ(o.texture1_file, "wood.bmp");
    EXPECT_EQ(o.texture1_frames, &texture);
    EXPECT_DOUBLE_EQ(o.diffuse.y, 0.25);
    EXPECT_EQ(o.keyframes, key);

    EXPECT_EQ(g_object_groups.groups[0].members, (std::vector<std::string>{"chair", "lamp"}));
    ASSERT_EQ(g_object_groups.groups.size(), 2u);
    EXPECT_TRUE(g_object_groups.groups[1].members.empty());

    // A null record is accepted and does nothing.
    free_object_arrays(nullptr);
    // The local image is destroyed before TearDown frees the table, so the record must not keep
    // pointing at it.
    o.texture1_frames = nullptr;
}

// An extreme is a copy of a whole vertex, not just one coordinate. For x the smallest is 0 at the
// vertex tagged 8 and the largest is 3 at the one tagged 7.
TEST_F(SceneObjectTest, BoundsTakeWholeExtremeVertices) {
    // Each axis picks its own vertices; u tags which one was copied.
    SceneObject& o = g_scene_objects[g_scene_object_count++];
    make_mesh(o, "t", {{1, 5, 0, 9, 9}, {0, 1, 1, 8, 8}, {3, 2, -1, 7, 7}, {2, 6, 2, 6, 6}}, {});
    compute_object_bounds(&o);
    const Point5* e = o.extremes;
    EXPECT_DOUBLE_EQ(e[kMinX].u, 8);
    EXPECT_DOUBLE_EQ(e[kMaxX].u, 7);
    EXPECT_DOUBLE_EQ(e[kMinY].u, 8);
    EXPECT_DOUBLE_EQ(e[kMaxY].u, 6);
    EXPECT_DOUBLE_EQ(e[kMinZ].u, 7);
    EXPECT_DOUBLE_EQ(e[kMaxZ].u, 6);
    expect_point(e[kMaxX], 3, 2, -1);

    // The centre is the midpoint of the box: (0 + 3) / 2 = 1.5, (1 + 6) / 2 = 3.5 and (-1 + 2) / 2
    // = 0.5.
    recentre_object(&o);
    expect_point(o.centre, 1.5, 3.5, 0.5);
}

// Without vertices there is nothing to measure, so the old extremes and centre must survive all
// three calls; null does nothing either.
TEST_F(SceneObjectTest, ObjectWithoutVerticesKeepsExtremesAndCentre) {
    SceneObject o{};
    o.extremes[kMaxX] = {7, 0, 0, 0, 0};
    o.centre = {1, 2, 3, 0, 0};
    compute_object_bounds(&o);
    recentre_object(&o);
    move_object_to_origin(&o);
    EXPECT_DOUBLE_EQ(o.extremes[kMaxX].x, 7);
    expect_point(o.centre, 1, 2, 3);
    compute_object_bounds(nullptr);
    recentre_object(nullptr);
    move_object_to_origin(nullptr);
}

// The default box of -10 to 10 applies only to an empty table. As soon as there is an object, the
// box is built from extremes alone, or the small tetrahedron would never shrink it.
TEST_F(SceneObjectTest, SceneBoundsDefaultToTenAndCoverEveryObject) {
    compute_scene_bounds();
    EXPECT_EQ(std::vector<double>(g_scene_bounds, g_scene_bounds + 6),
              (std::vector<double>{-10, 10, -10, 10, -10, 10}));
    expect_point({g_scene_centre[0], g_scene_centre[1], g_scene_centre[2], 0, 0}, 0, 0, 0);

    // One small object: the box is its extremes, not the default.
    make_mesh(g_scene_objects[g_scene_object_count++], "tetra", kTetra, {});
    compute_scene_bounds();
    EXPECT_EQ(std::vector<double>(g_scene_bounds, g_scene_bounds + 6), (std::vector<double>{0, 2, 0, 3, 0, 4}));
    EXPECT_EQ(g_current_object, &g_scene_objects[0]);

    // A hidden object without vertices still counts with the extremes it had.
    SceneObject& empty = g_scene_objects[g_scene_object_count++];
    empty.visible = 0;
    // Pulls the low x to -5, while the high x stays 2 because this object reaches only 1. The
    // centre follows as (-5 + 2) / 2 = -1.5, 3 / 2 = 1.5 and 6 / 2 = 3.
    empty.extremes[kMinX] = {-5, 0, 0, 0, 0};
    empty.extremes[kMaxX] = {1, 0, 0, 0, 0};
    empty.extremes[kMaxZ] = {0, 0, 6, 0, 0};
    compute_scene_bounds();
    EXPECT_EQ(std::vector<double>(g_scene_bounds, g_scene_bounds + 6), (std::vector<double>{-5, 2, 0, 3, 0, 6}));
    expect_point({g_scene_centre[0], g_scene_centre[1], g_scene_centre[2], 0, 0}, -1.5, 1.5, 3);
}

TEST(SceneBounds, WithoutTableStayAtTen) {
    // A wrong value set beforehand shows that the defaults are written again by the call and not
    // merely left over.
    g_scene_bounds[0] = 99;
    compute_scene_bounds();
    EXPECT_EQ(std::vector<double>(g_scene_bounds, g_scene_bounds + 6),
              (std::vector<double>{-10, 10, -10, 10, -10, 10}));
    compute_all_face_normals();  // nothing to walk
}

TEST(UnitNormal, NormalisesOrGivesZeroWithClearedTexturePart) {
    Point5 out{9, 9, 9, 5, 6};
    // The cross product is (3 * 2, 0, 0) = (6, 0, 0), which has length 6 and becomes (1, 0, 0).
    unit_normal({0, 3, 0, 0, 0}, {0, 0, 2, 0, 0}, out);
    expect_point(out, 1, 0, 0);
    EXPECT_EQ(out.u, 5);  // left alone when the vector has a length
    EXPECT_EQ(out.v, 6);

    // The second vector is twice the first, so the cross product is zero. Dividing by its length
    // is impossible; the result is a zero point, with u and v cleared as well.
    unit_normal({1, 2, 3, 0, 0}, {2, 4, 6, 0, 0}, out);
    expect_point(out, 0, 0, 0);
    EXPECT_EQ(out.u, 0);
    EXPECT_EQ(out.v, 0);
}

// Each face writes its normal to its three vertices in face order, so a vertex ends with the
// normal of the last face that uses it. The return value is the number of faces, degenerate ones
// included.
TEST_F(SceneObjectTest, FaceNormalsOfTetrahedronAndLastFaceWinsAtVertices) {
    SceneObject& o = g_scene_objects[g_scene_object_count++];
    // a = p2 - p1, b = p1 - p0, normal = a x b.
    // (0,1,2): (-2,3,0) x (2,0,0) = (0,0,-6); (0,1,3): (-2,0,4) x (2,0,0) = (0,8,0);
    // (1,2,3): (0,-3,4) x (-2,3,0) = (-12,-8,-6) / 15.62..; (3,3,2) repeats a corner.
    make_mesh(o, "tetra", kTetra, {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {3, 3, 2}});
    EXPECT_EQ(compute_face_normals(&o), 4);
    const double len = std::sqrt(144.0 + 64.0 + 36.0);
    expect_point(o.faces[0].normal, 0, 0, -1);
    expect_point(o.faces[1].normal, 0, 1, 0);
    expect_point(o.faces[2].normal, -12 / len, -8 / len, -6 / len);
    expect_point(o.faces[3].normal, 0, 0, 0);
    // Not averaged: vertex 0 keeps face 1's normal, vertex 1 face 2's, vertices 2 and 3 the degenerate zero.
    expect_point(o.vertex_normals[0], 0, 1, 0);
    expect_point(o.vertex_normals[1], -12 / len, -8 / len, -6 / len);
    expect_point(o.vertex_normals[2], 0, 0, 0);
    expect_point(o.vertex_normals[3], 0, 0, 0);

    SceneObject bare{};
    EXPECT_EQ(compute_face_normals(&bare), 0);
    EXPECT_EQ(compute_face_normals(nullptr), 0);
}

// Faces are taken two at a time: every face, paired or left over, repeated corner or not, must
// get exactly the normal unit_normal gives it alone, and each vertex that of its last face.
TEST_F(SceneObjectTest, FaceNormalsInPairsMatchSingleFacesToTheBit) {
    std::vector<Point5> vertices;
    for (int i = 0; i < 9; ++i)
        vertices.push_back({std::sin(i * 1.7) * 3, std::cos(i * 0.9) * 2, i * 0.37 - 1, 0.5, 0.25});
    vertices.push_back(vertices[1]);                                    // 9 coincides with 1
    vertices.push_back({2 * vertices[2].x - vertices[3].x, 2 * vertices[2].y - vertices[3].y,
                        2 * vertices[2].z - vertices[3].z, 0, 0});     // 10 on the line 3-2
    // Each pair joins one regular face with one special face: a repeated index in faces 1 and 6,
    // coinciding corners in face 3 and corners on a line in face 4. A special case in one half of
    // a pair must not disturb the other half.
    const std::vector<Tri> all = {{0, 1, 2}, {2, 2, 5}, {3, 4, 5}, {1, 9, 4}, {3, 2, 10},
                                  {6, 7, 8}, {8, 0, 8}, {5, 6, 0}, {7, 3, 1}};
    // Odd sizes leave a single face after the pairs and even sizes leave none; 1 has no pair at
    // all.
    for (size_t n : {size_t(1), size_t(2), size_t(5), all.size()}) {
        SCOPED_TRACE(n);
        SceneObject o{};
        make_mesh(o, "pairs", vertices, std::vector<Tri>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)));
        ASSERT_EQ(compute_face_normals(&o), static_cast<int>(n));
        std::vector<Point5> last(vertices.size(), Point5{0, 0, 0, 0, 0});
        for (size_t f = 0; f < n; ++f) {
            const Tri& t = all[f];
            Point5 expected{0, 0, 0, 0, 0};
            // Compares indexes, not positions. Corners 1 and 9 coincide but have different
            // indexes, so that face still goes through unit_normal.
            if (t.c0 != t.c1 && t.c1 != t.c2 && t.c0 != t.c2) {
                const Point5 &p0 = vertices[t.c0], &p1 = vertices[t.c1], &p2 = vertices[t.c2];
                const Point5 a{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, 0, 0};
                const Point5 b{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, 0, 0};
                unit_normal(a, b, expected);
            }
            const Point5& got = o.faces[f].normal;
            // Compares raw bytes, which also tells 0 from -0 and covers u and v. A difference in
            // the order of the arithmetic would show here although a tolerance would hide it.
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "face " << f << ": " << got.x << " " << got.y
                                                                  << " " << got.z;
            // Overwrites earlier faces, giving the rule that the last face wins. Vertices used by
            // no face keep the zero they began with.
            last[t.c0] = last[t.c1] = last[t.c2] = expected;
        }
        for (size_t i = 0; i < vertices.size(); ++i)
            EXPECT_EQ(std::memcmp(&o.vertex_normals[i], &last[i], sizeof last[i]), 0) << "vertex " << i;
        // This object is a local outside the table, so TearDown will not free its arrays.
        free_object_arrays(&o);
    }
}

// For the corners (0, 0), (1, 0), (0, 1) the edges are (-1, 1, 0) and (1, 0, 0), and their cross
// product is (0, 0, -1). The walk leaves the last object as the current one.
TEST_F(SceneObjectTest, AllFaceNormalsWalkTheTable) {
    SceneObject& a = append_object("a");
    SceneObject& b = append_object("b");
    compute_all_face_normals();
    expect_point(a.faces[0].normal, 0, 0, -1);
    expect_point(b.vertex_normals[2], 0, 0, -1);
    EXPECT_EQ(g_current_object, &b);
}

// Storing subtracts the centre from vertices, axis points and used attach points; (0, 0, 4)
// becomes (-1, -1, 3). It also resets the live scale and orientation, though it leaves the live
// positions alone.
TEST_F(SceneObjectTest, InitialShapeIsStoredAboutTheCentreAndRestored) {
    SceneObject& o = g_scene_objects[g_scene_object_count++];
    make_mesh(o, "limb", kTetra, {{0, 1, 2}});
    o.centre = {1, 1, 1, 0, 0};
    o.axis_points[0] = {11, 1, 1, 0, 0};
    o.axis_points[1] = {1, 11, 1, 0, 0};
    o.axis_points[2] = {1, 1, -9, 0, 0};
    // A child number other than 0 marks the slot as used. Only slot 2 takes part, so slot 0 keeps
    // its (8, 8, 8) throughout.
    o.children[2] = 4;
    o.child_attach[2] = {3, 3, 3, 0, 0};
    o.child_attach[0] = {8, 8, 8, 0, 0};  // empty slot: neither stored nor restored
    o.scale = {2, 2, 2, 0, 0};
    o.orientation = {0, 0, 1, 0};

    store_initial_shape(&o);
    EXPECT_EQ(o.orientation.w, 1);
    EXPECT_EQ(o.orientation.z, 0);
    expect_point(o.scale, 1, 1, 1);
    expect_point(o.initial_centre, 0, 0, 0);
    expect_point(o.initial_axis_points[2], 0, 0, -10);
    expect_point(o.initial_vertices[3], -1, -1, 3);
    expect_point(o.initial_child_attach[2], 2, 2, 2);
    expect_point(o.initial_child_attach[0], 0, 0, 0);
    // The current shape is untouched.
    expect_point(o.centre, 1, 1, 1);
    expect_point(o.vertices[3], 0, 0, 4);

    o.orientation = {0, 1, 0, 0};
    o.scale = {3, 3, 3, 0, 0};
    // Copies the stored values back as they are, so the object stands at the origin: vertex (2, 0,
    // 0) returns as (1, -1, -1), and its old centre (1, 1, 1) is not added again.
    restore_initial_shape(&o);
    expect_point(o.centre, 0, 0, 0);
    expect_point(o.axis_points[0], 10, 0, 0);
    expect_point(o.vertices[1], 1, -1, -1);
    expect_point(o.child_attach[2], 2, 2, 2);
    expect_point(o.child_attach[0], 8, 8, 8);
    expect_point(o.scale, 1, 1, 1);
    EXPECT_EQ(o.orientation.w, 1);

    store_initial_shape(nullptr);
    restore_initial_shape(nullptr);
}

// Subtracts the centre (1, 2, 3) from the axis points, vertices and used attach points, so vertex
// (0, 0, 4) becomes (-1, -2, 1). Attach slot 1 has no child and stays put.
TEST_F(SceneObjectTest, MoveToOriginShiftsEverythingByTheCentre) {
    SceneObject& o = g_scene_objects[g_scene_object_count++];
    make_mesh(o, "m", kTetra, {{0, 1, 2}});
    o.centre = {1, 2, 3, 0, 0};
    o.axis_points[1] = {1, 12, 3, 0, 0};
    o.children[0] = 2;
    o.child_attach[0] = {1, 2, 4, 0, 0};
    o.child_attach[1] = {5, 5, 5, 0, 0};
    move_object_to_origin(&o);
    expect_point(o.centre, 0, 0, 0);
    expect_point(o.axis_points[1], 0, 10, 0);
    expect_point(o.vertices[3], -1, -2, 1);
    expect_point(o.child_attach[0], 0, 0, 1);
    expect_point(o.child_attach[1], 5, 5, 5);
    expect_point(o.extremes[kMaxZ], -1, -2, 1);  // bounds follow the move
    // make_mesh leaves normals at zero, so this value shows that the move computes them.
    expect_point(o.faces[0].normal, 0, 0, -1);
}

// Case counts, a prefix is no match, and of two equal names the one earlier in the table is found.
// The search leaves g_current_object as it was.
TEST_F(SceneObjectTest, FindByNameIsExactAndFirstInTableOrder) {
    EXPECT_EQ(find_object_by_name("box"), nullptr);
    append_object("box");
    SceneObject& second = append_object("Box");
    append_object("Box");
    g_current_object = nullptr;
    EXPECT_EQ(find_object_by_name("box"), &g_scene_objects[0]);
    EXPECT_EQ(find_object_by_name("Box"), &second);
    EXPECT_EQ(find_object_by_name("bo"), nullptr);
    EXPECT_EQ(g_current_object, nullptr);
}

// The two flags give the existing and the new object a face or none, since objects without faces
// take no part in clashes.
struct UniqueNameCase {
    const char* label;
    std::vector<std::string> existing;
    std::string name;
    std::string expected;
    bool existing_have_faces = true;
    bool new_has_faces = true;
};

class MakeObjectNamesUnique : public SceneObjectTest, public ::testing::WithParamInterface<UniqueNameCase> {};

TEST_P(MakeObjectNamesUnique, RenamesUntilNoClash) {
    const UniqueNameCase& c = GetParam();
    for (const std::string& n : c.existing) append_object(n.c_str(), c.existing_have_faces);
    SceneObject& added = append_object("", c.new_has_faces);
    ASSERT_LT(c.name.size(), static_cast<size_t>(kObjectNameSize));
    std::strcpy(added.name, c.name.c_str());
    // The argument is the number, from 1, of the object that may be renamed. Here it is the last
    // one; those before it must keep their names.
    make_object_names_unique(g_scene_object_count);
    EXPECT_EQ(std::string(added.name), c.expected);
    for (size_t i = 0; i < c.existing.size(); ++i) EXPECT_EQ(std::string(g_scene_objects[i].name), c.existing[i]);
}

const std::string kHan = "中";  // three bytes in UTF-8
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
const std::string kLongAscii(kObjectNameSize - 1, 'x');
// 1 + 170 * 3 = 511 bytes. With room for 512 including the closing zero, a four-digit suffix
// leaves 507 bytes; 169 characters would need 508, so 168 are kept.
const std::string kLongHan = "a" + repeat(kHan, 170);  // 511 bytes

// Every try is checked against the whole table again. In walk_restarts, box clashes with the third
// entry, box0002 with the second and box0003 with the first, which leaves box0004. Leading blanks
// survive the first suffix and go with the second, so a blank name can end as box0003.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeObjectNamesUnique,
    ::testing::Values(
        UniqueNameCase{"free", {"chair"}, "box", "box"},
        UniqueNameCase{"first_clash", {"box"}, "box", "box0002"},
        UniqueNameCase{"suffix_replaced", {"box", "box0002"}, "box", "box0003"},
        UniqueNameCase{"walk_restarts", {"box0003", "box0002", "box"}, "box", "box0004"},
        UniqueNameCase{"numbered_name_gets_its_own_suffix", {"box0002"}, "box0002", "box00020002"},
        UniqueNameCase{"case_differs", {"Box"}, "box", "box"},
        UniqueNameCase{"blanks_go_from_second_try", {" box", " box0002"}, " box", "box0003"},
        UniqueNameCase{"others_without_faces_never_clash", {"box"}, "box", "box", false, true},
        UniqueNameCase{"object_without_faces_keeps_name", {"box"}, "box", "box", true, false},
        UniqueNameCase{"long_name_shortened_for_suffix", {kLongAscii}, kLongAscii,
                       std::string(kObjectNameSize - 5, 'x') + "0002"},
        UniqueNameCase{"long_name_cut_on_character_boundary", {kLongHan}, kLongHan,
                       "a" + repeat(kHan, 168) + "0002"},
        UniqueNameCase{"long_name_second_try", {kLongHan, "a" + repeat(kHan, 168) + "0002"}, kLongHan,
                       "a" + repeat(kHan, 168) + "0003"}),
    [](const ::testing::TestParamInfo<UniqueNameCase>& info) { return std::string(info.param.label); });

TEST_F(SceneObjectTest, MakeNamesUniqueIgnoresNumbersOutsideTheTable) {
    append_object("box");
    append_object("box");
    // Numbers start at 1 and the table holds two objects, so 0 and 3 name nothing and the two
    // equal names remain.
    make_object_names_unique(0);
    make_object_names_unique(3);
    EXPECT_STREQ(g_scene_objects[1].name, "box");
}

// Fixes the exact text, spacing and line breaks included. Material values have five decimals and
// vertices six, and both vertex and face lines begin with an index from 0.
TEST_F(SceneObjectTest, DumpWritesCountsMaterialVerticesAndFaces) {
    SceneObject& o = g_scene_objects[g_scene_object_count++];
    make_mesh(o, "tri", {{0, 0, 0, 0, 0}, {1.5, 0, 0, 0, 0}, {0, -2, 0.25, 0, 0}}, {{0, 1, 2}});
    o.diffuse = {0.5, 0.25, 1, 0, 0};
    o.shininess = 12.5;
    o.material_weight = 1;
    const auto path = std::filesystem::temp_directory_path() / "zelvik_dump_objects.txt";
    dump_objects_text(path.c_str());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Removed before the comparison, so a failing check does not leave the file behind.
    std::filesystem::remove(path);
    const std::string zero = "0.00000 0.00000 0.00000\n";
    EXPECT_EQ(text.str(), "1\n\ntri\n3   1\n" + zero + "0.50000 0.25000 1.00000\n" + zero + zero + zero +
                              "12.50000\n1.00000\n0.00000\n"
                              "0    0.000000   0.000000   0.000000\n"
                              "1    1.500000   0.000000   0.000000\n"
                              "2    0.000000   -2.000000   0.250000\n\n\n"
                              "0    0  1  2\n\n\n");
}

}  // namespace

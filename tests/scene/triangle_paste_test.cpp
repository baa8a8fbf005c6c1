// Paste of picked triangles: the new object or limb segment built from the triangle tools' picks
// (its mesh, lift along the normals, materials, links and names), repeated pastes, and the cases
// that make nothing.
#include "scene/triangle_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"

namespace {

// A 10 x 10 square in the plane z = `z` as two triangles sharing the edge 0-2, with its
// normals, colours and a name; the record's arrays are its own.
void make_square(SceneObject& o, const char* name, double z) {
    // The buffer behind name has a fixed size that strcpy does not check, so the names passed in
    // have to stay short.
    std::strcpy(o.name, name);
    o.vertex_count = 4;
    o.face_count = 2;
    // The corners run once round the square, so the faces {0, 1, 2} and {0, 2, 3} share the
    // diagonal and wind the same way. With opposite windings their normals would point to opposite
    // sides.
    o.vertices = new Point5[4]{{0, 0, z, 0, 0}, {10, 0, z, 0, 0}, {10, 10, z, 0, 0}, {0, 10, z, 0, 0}};
    // The empty parentheses zero these arrays; plain new would leave their contents undefined if
    // Point5 has no initialisers of its own.
    o.initial_vertices = new Point5[4]();
    o.vertex_normals = new Point5[4]();
    o.vertex_work[0] = new Point5[4]();
    o.vertex_work[1] = new Point5[4]();
    o.vertex_order = new int32_t[4]{0, 1, 2, 3};
    o.faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    o.face_order = new int32_t[2]{0, 1};
    // The values differ from field to field, so a copy that takes a colour or a weight from the
    // wrong field fails in expect_materials_of.
    o.ambient = {0.1, 0.2, 0.3, 0, 0};
    o.diffuse = {0.4, 0.5, 0.6, 0, 0};
    o.specular = {0.7, 0.8, 0.9, 0, 0};
    o.emission = {0.05, 0.06, 0.07, 0, 0};
    o.transparency = {0.25, 0, 0, 0, 0};
    o.shininess = 33;
    o.material_weight = 0.75;
    o.fuzziness = 0.125;
    o.centre = {5, 5, z, 0, 0};
    // This has to come last, because the normals are worked out from the vertices and faces set
    // above.
    compute_face_normals(&o);
}

// Vertex k of the copy is compared with vertex v of the source, since the two meshes may number
// the same point differently. The expected place is the source point plus 0.2 times its vertex
// normal: a point (10, 0, 0) with the normal (0, 0, 1) is expected at (10, 0, 0.2).
void expect_lifted(const SceneObject& copy, int k, const SceneObject& source, int v) {
    const Point5& p = source.vertices[v];
    const Point5& n = source.vertex_normals[v];
    EXPECT_DOUBLE_EQ(copy.vertices[k].x, p.x + 0.2 * n.x) << k;
    EXPECT_DOUBLE_EQ(copy.vertices[k].y, p.y + 0.2 * n.y) << k;
    EXPECT_DOUBLE_EQ(copy.vertices[k].z, p.z + 0.2 * n.z) << k;
}

// The diffuse colour is the exception among the materials: the copy is expected in plain red (1,
// 0, 0), not in the source's (0.4, 0.5, 0.6). For the other colours one component stands for the
// whole. Textures and keyframes are not carried over.
void expect_materials_of(const SceneObject& copy, const SceneObject& source) {
    EXPECT_DOUBLE_EQ(copy.diffuse.x, 1.0);
    EXPECT_DOUBLE_EQ(copy.diffuse.y, 0.0);
    EXPECT_DOUBLE_EQ(copy.diffuse.z, 0.0);
    EXPECT_DOUBLE_EQ(copy.ambient.z, source.ambient.z);
    EXPECT_DOUBLE_EQ(copy.specular.y, source.specular.y);
    EXPECT_DOUBLE_EQ(copy.emission.x, source.emission.x);
    EXPECT_DOUBLE_EQ(copy.transparency.x, source.transparency.x);
    EXPECT_DOUBLE_EQ(copy.shininess, source.shininess);
    EXPECT_DOUBLE_EQ(copy.material_weight, source.material_weight);
    EXPECT_DOUBLE_EQ(copy.fuzziness, source.fuzziness);
    EXPECT_EQ(copy.texture1, nullptr);
    EXPECT_EQ(copy.texture2, nullptr);
    EXPECT_EQ(copy.keyframes, nullptr);
    EXPECT_EQ(copy.solid, 1);
    EXPECT_EQ(copy.visible, 1);
    // Links hold numbers counted from 1, so 0 marks a free slot; a new object or segment starts
    // without children.
    for (int32_t child : copy.children) EXPECT_EQ(child, 0);
}

// Objects and triangles are numbered from 1 in picks and links but stored from index 0, so object
// 3 is g_scene_objects[2]. The member tool and the global g_object_triangle_selection point to the
// same selection and have to be replaced together.
struct PasteTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(allocate_object_table());
        // Four objects; the squares are 1 and 3.
        make_square(g_scene_objects[0], "square", 0);
        std::strcpy(g_scene_objects[1].name, "empty");
        make_square(g_scene_objects[2], "other square", 50);
        std::strcpy(g_scene_objects[3].name, "empty too");
        // The records were filled in directly, so the count is set by hand. The next paste then
        // goes to index 4 and becomes object 5.
        g_scene_object_count = 4;
        tool = g_object_triangle_selection = new CObjectTriangleSelection;
        // The kind has to match the tool class; with the other kind a paste makes nothing, as
        // NothingIsMade checks.
        tool->kind = kObjectTriangleKind;
    }
    // LimbPasteTest inherits this, which is why characters are freed here although the object
    // tests make none.
    void TearDown() override {
        clear_object_selection();
        clear_character_selection();
        free_all_characters();
        free_object_table();
    }
    // A pick keeps its own copy of the face's corner indices, which count from 0, beside the two
    // numbers, which count from 1. pick(3, 2) reads g_scene_objects[2].faces[1] and stores the
    // corners 0, 2, 3.
    void pick(int32_t object, int32_t triangle) {
        const ObjectFace& f = g_scene_objects[object - 1].faces[triangle - 1];
        tool->picks.append(new ObjectTrianglePick{object, triangle, f.c0, f.c1, f.c2});
    }
    CObjectTriangleSelection* tool = nullptr;
};

TEST_F(PasteTest, TwoTrianglesSharingAnEdgeMakeAnObjectOfFourVerticesLiftedAlongTheNormals) {
    // The two picks use six corners, but vertices 0 and 2 occur in both triangles, so the new mesh
    // needs only four vertices.
    pick(1, 1);
    pick(1, 2);
    tool->createFromPickedTriangles();
    ASSERT_EQ(g_scene_object_count, 5);
    const SceneObject& source = g_scene_objects[0];
    const SceneObject& copy = g_scene_objects[4];
    EXPECT_STREQ(copy.name, "new object 5");
    ASSERT_EQ(copy.vertex_count, 4);
    ASSERT_EQ(copy.face_count, 2);
    // The vertex list in first-use order: 0, 1, 2 from the first triangle, then 3.
    for (int k = 0; k < 4; ++k) expect_lifted(copy, k, source, k);
    EXPECT_EQ(copy.faces[0].c0, 0);
    EXPECT_EQ(copy.faces[0].c1, 1);
    EXPECT_EQ(copy.faces[0].c2, 2);
    EXPECT_EQ(copy.faces[1].c0, 0);
    EXPECT_EQ(copy.faces[1].c1, 2);
    EXPECT_EQ(copy.faces[1].c2, 3);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(copy.vertex_order[k], k);
    EXPECT_EQ(copy.face_order[1], 1);
    // The parent is the source's number counted from 1, not its index.
    EXPECT_EQ(copy.parent, 1);
    expect_materials_of(copy, source);
    EXPECT_EQ(copy.back_faces_visible, 0);
    EXPECT_EQ(copy.name_visible, 0);
    // Off the source, so that it does not coincide with it.
    EXPECT_NE(copy.vertices[0].z, source.vertices[0].z);
    // Centre from the extremes; normals and bounds of the new mesh; the cursor on it.
    EXPECT_DOUBLE_EQ(copy.centre.x, 5);
    EXPECT_DOUBLE_EQ(copy.centre.y, 5);
    EXPECT_DOUBLE_EQ(copy.faces[0].normal.z, source.faces[0].normal.z);
    EXPECT_EQ(g_current_object, &g_scene_objects[4]);
    // The tool keeps its picks and empties its scratch lists.
    EXPECT_EQ(tool->picks.count, 2);
    EXPECT_EQ(tool->vertex_list.count, 0);
    EXPECT_EQ(tool->new_faces.count, 0);
}

// The second paste works because the first one keeps the picks. Triangle 2 of object 3 has the
// corners 0, 2, 3, so each copy has one face and three vertices, and the second copy hangs below
// object 3 as well, not below the first copy.
TEST_F(PasteTest, PastingTwiceMakesTwoCopiesNamedByTheirNumbers) {
    pick(3, 2);
    tool->createFromPickedTriangles();
    tool->createFromPickedTriangles();
    ASSERT_EQ(g_scene_object_count, 6);
    EXPECT_STREQ(g_scene_objects[4].name, "new object 5");
    EXPECT_STREQ(g_scene_objects[5].name, "new object 6");
    EXPECT_EQ(g_scene_objects[5].face_count, 1);
    EXPECT_EQ(g_scene_objects[5].vertex_count, 3);
    EXPECT_EQ(g_scene_objects[5].parent, 3);
    // Two arrays of their own: the copies do not share a block.
    EXPECT_NE(g_scene_objects[4].vertices, g_scene_objects[5].vertices);
}

TEST_F(PasteTest, NothingIsMade) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they reach the
        // tool through the parameter and the scene through globals.
        void (*prepare)(CObjectTriangleSelection& tool);
    };
    const Case cases[] = {
        {"no picks", [](CObjectTriangleSelection&) {}},
        {"the other tool's kind",
         [](CObjectTriangleSelection& t) {
             t.picks.append(new ObjectTrianglePick{1, 1, 0, 1, 2});
             t.kind = kCharacterTriangleKind;
         }},
        {"a full table",
         [](CObjectTriangleSelection& t) {
             t.picks.append(new ObjectTrianglePick{1, 1, 0, 1, 2});
             g_scene_object_count = kMaxSceneObjects;
         }},
        {"picks of triangles that are gone",
         [](CObjectTriangleSelection& t) {
             // Triangle 1 of object 1 has the corners 0, 1, 2, so the stored 99 no longer agrees
             // with the mesh and the pick counts as stale.
             t.picks.append(new ObjectTrianglePick{1, 1, 0, 1, 99});
             t.picks.append(new ObjectTrianglePick{2, 1, 0, 1, 2});  // object 2 has no mesh
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh selection and a count of 4, so picks, kind or count
        // changed by one case do not reach the next.
        delete g_object_triangle_selection;
        tool = g_object_triangle_selection = new CObjectTriangleSelection;
        tool->kind = kObjectTriangleKind;
        g_scene_object_count = 4;
        c.prepare(*tool);
        // The count is read after prepare, because the full-table case raises it to
        // kMaxSceneObjects itself.
        const int32_t before = g_scene_object_count;
        tool->createFromPickedTriangles();
        EXPECT_EQ(g_scene_object_count, before) << c.what;
        // Index 4 is the slot a paste would have filled, so its null vertices show that no
        // half-made object was left there.
        EXPECT_EQ(g_scene_objects[4].vertices, nullptr) << c.what;
    }
    g_scene_object_count = 4;

    // A stale pick among good ones is left out; the rest are pasted.
    delete g_object_triangle_selection;
    tool = g_object_triangle_selection = new CObjectTriangleSelection;
    tool->kind = kObjectTriangleKind;
    // The stale pick comes first, so the paste has to go on past it. Only triangle 2 remains, with
    // its three corners.
    tool->picks.append(new ObjectTrianglePick{1, 1, 0, 1, 99});
    pick(1, 2);
    tool->createFromPickedTriangles();
    ASSERT_EQ(g_scene_object_count, 5);
    EXPECT_EQ(g_scene_objects[4].face_count, 1);
    EXPECT_EQ(g_scene_objects[4].vertex_count, 3);
}

// A character of two limbs, squares; limb 2 hangs below limb 1.
struct LimbPasteTest : PasteTest {
    // The base set-up runs first, so the object table exists too and a test can check that a limb
    // paste leaves the object count at 4.
    void SetUp() override {
        PasteTest::SetUp();
        ASSERT_TRUE(allocate_character_table());
        g_character_count = 1;
        character = &g_characters[0];
        // The limb block has to be allocated before make_square writes into limbs[0] and limbs[1].
        ASSERT_TRUE(allocate_limb_block(character));
        make_square(character->limbs[0], "torso", 0);
        make_square(character->limbs[1], "arm", 20);
        // Set after make_square, which would overwrite it with (5, 5, 0). Being different from the
        // middle of the square, it shows whether a segment takes the source's joint or a centre of
        // its own mesh.
        character->limbs[0].centre = {1, 2, 3, 0, 0};
        character->limbs[0].children[0] = 2;
        character->limbs[1].parent = 1;
        character->limb_count = 2;
        limbs = g_character_triangle_selection = new CCharacterTriangleSelection;
        limbs->kind = kCharacterTriangleKind;
    }
    void pickLimb(int32_t limb, int32_t triangle) {
        const ObjectFace& f = character->limbs[limb - 1].faces[triangle - 1];
        limbs->picks.append(new CharacterTrianglePick{1, limb, triangle, f.c0, f.c1, f.c2});
    }
    Character* character = nullptr;
    CCharacterTriangleSelection* limbs = nullptr;
};

// Triangle 2 is picked before triangle 1, so the new vertex order differs from the source's and a
// plain copy of the vertex array would fail.
TEST_F(LimbPasteTest, ANewSegmentHangsBelowTheSourceLimbAtItsJoint) {
    pickLimb(1, 2);
    pickLimb(1, 1);
    limbs->createFromPickedTriangles();
    ASSERT_EQ(character->limb_count, 3);
    const SceneObject& source = character->limbs[0];
    const SceneObject& segment = character->limbs[2];
    EXPECT_STREQ(segment.name, "new segment 3");
    ASSERT_EQ(segment.vertex_count, 4);
    ASSERT_EQ(segment.face_count, 2);
    // First use: 0, 2, 3 from triangle 2, then 1.
    const int from[4] = {0, 2, 3, 1};
    for (int k = 0; k < 4; ++k) expect_lifted(segment, k, source, from[k]);
    EXPECT_EQ(segment.parent, 1);
    EXPECT_DOUBLE_EQ(segment.centre.x, 1);
    EXPECT_DOUBLE_EQ(segment.centre.z, 3);
    expect_materials_of(segment, source);
    EXPECT_EQ(source.children[0], 2);
    // Slot 0 already holds limb 2, so the new limb 3 takes the next free slot.
    EXPECT_EQ(source.children[1], 3);
    EXPECT_EQ(g_current_character, character);
    EXPECT_EQ(g_current_object, &character->limbs[2]);
    EXPECT_EQ(g_scene_object_count, 4);  // no object is made for a limb
}

TEST_F(LimbPasteTest, FullChildLinksLeaveTheSegmentUnlinkedAndAFullBlockMakesNone) {
    pickLimb(2, 1);
    // With no slot at 0 the source cannot name the new segment as a child. The segment is still
    // made and still names limb 2 as its parent, and the links already there are not overwritten.
    for (int32_t& child : character->limbs[1].children) child = 1;
    limbs->createFromPickedTriangles();
    ASSERT_EQ(character->limb_count, 3);
    EXPECT_EQ(character->limbs[2].parent, 2);
    for (int32_t child : character->limbs[1].children) EXPECT_EQ(child, 1);

    // Only the count is raised, to make the block look full; it goes back to 3 afterwards so that
    // the last check fails for the wrong kind alone.
    character->limb_count = kMaxLimbs;
    limbs->createFromPickedTriangles();
    EXPECT_EQ(character->limb_count, kMaxLimbs);
    character->limb_count = 3;

    limbs->kind = kObjectTriangleKind;
    limbs->createFromPickedTriangles();
    EXPECT_EQ(character->limb_count, 3);
}

}  // namespace

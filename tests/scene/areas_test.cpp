// Roaming and jump areas: the walk test, the vertex and area edits with the selections that
// follow them, picking, and both sections checked against bytes built here.
#include "scene/areas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileio/archive.h"
#include "render/render_globals.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace {

// The loop counts the points through a.count, and the rest of the record stays zero. Callers keep
// the list within kMaxAreaVertices and the name, with its terminator, within the name array.
AreaPolygon area_of(std::vector<Point2> points, const char* name = "") {
    AreaPolygon a{};
    for (Point2 p : points) a.vertices[a.count++] = p;
    std::strcpy(a.name, name);
    return a;
}

std::vector<Point2> points_of(const AreaPolygon& a) { return {a.vertices, a.vertices + a.count}; }

// The count is checked first, because the loop indexes the area by the expected length. A failed
// ASSERT leaves only this helper; the calling test goes on.
void expect_points(const AreaPolygon& a, std::vector<Point2> expected) {
    ASSERT_EQ(a.count, static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(a.vertices[i].x, expected[i].x) << "vertex " << i;
        EXPECT_DOUBLE_EQ(a.vertices[i].y, expected[i].y) << "vertex " << i;
    }
}

// The walker's eye: x and z compare with the vertices' x and y.
Point5 eye(double x, double z) { return Point5{x, 170, z, 0, 0}; }

// Messages raised by the code under test are recorded here, so a test can count them through
// scripted.ui.texts.
struct AreasTest : ::testing::Test {
    ScopedScriptedUi scripted;
};

// An area inside another cuts a hole: (4, 17) lies in both polygons and is blocked, (8, 17) lies
// in the U alone and is walkable. A point on an edge counts as inside that polygon, so the U's own
// border is walkable and the pillar's is not. The notch lies within the U's bounding box, so a box
// check alone would not do.
TEST_F(AreasTest, WalkTestOnNestedAndConcaveAreas) {
    CAreaSet empty;
    EXPECT_TRUE(empty.isWalkable(eye(1e9, -1e9)));

    // A U-shaped region (concave) with a square pillar in its left arm.
    CAreaSet set;
    set.addArea(area_of({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}));
    set.addArea(area_of({{2, 15}, {6, 15}, {6, 20}, {2, 20}}));
    struct Case {
        const char* what;
        double x, z;
        bool walkable;
    } cases[] = {
        {"the base of the U", 15, 5, true},
        {"the right arm", 25, 25, true},
        {"the notch between the arms", 15, 20, false},
        {"the notch's bottom edge", 15, 10, true},
        {"a reflex corner", 10, 10, true},
        {"the outer boundary", 0, 12, true},
        {"outside", -1, 5, false},
        {"inside the pillar", 4, 17, false},
        {"the pillar's boundary", 6, 17, false},
        {"between pillar and wall", 8, 17, true},
    };
    for (const Case& c : cases) EXPECT_EQ(set.isWalkable(eye(c.x, c.z)), c.walkable) << c.what;
}

// Positions are 1-based and name the vertex the new one goes in front of; the new point is the
// middle of the edge ending there. For position 1 that edge comes from the last vertex, so (0, 10)
// and (0, 0) give (0, 5).
TEST_F(AreasTest, VertexInsertionAndRemovalOnOneArea) {
    AreaPolygon tri = area_of({{0, 0}, {10, 0}, {0, 10}});
    EXPECT_TRUE(insert_area_vertex(tri, 1));  // the closing edge's midpoint becomes the first
    expect_points(tri, {{0, 5}, {0, 0}, {10, 0}, {0, 10}});
    EXPECT_TRUE(insert_area_vertex(tri, 3));
    expect_points(tri, {{0, 5}, {0, 0}, {5, 0}, {10, 0}, {0, 10}});
    EXPECT_TRUE(remove_area_vertex(tri, 1));
    expect_points(tri, {{0, 0}, {5, 0}, {10, 0}, {0, 10}});
    // Four vertices remain, so positions 1 to 4 are valid. The values just outside that range and
    // a negative one are refused without changing a point.
    for (int bad : {0, 5, -1}) {
        EXPECT_FALSE(insert_area_vertex(tri, bad));
        EXPECT_FALSE(remove_area_vertex(tri, bad));
    }
    expect_points(tri, {{0, 0}, {5, 0}, {10, 0}, {0, 10}});

    AreaPolygon full{};
    full.count = kMaxAreaVertices;
    EXPECT_FALSE(insert_area_vertex(full, 1));
    EXPECT_EQ(full.count, kMaxAreaVertices);
}

// Selections hold 0-based indices, unlike the positions of insert_area_vertex. Old vertex 1 at
// (10, 0) gets one new point before it and moves to 2; old vertex 2 at (10, 10) has two before it
// and moves to 4.
TEST_F(AreasTest, InsertBeforeTwoNeighboursAddsOneBeforeEach) {
    CAreaSet set;
    set.addArea(area_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    set.toggleVertexSelection(0, 1);
    set.toggleVertexSelection(0, 2);
    set.insertVertexBeforeSelected();
    expect_points(set.areas[0], {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}});
    // The selection still names the vertices that were picked, not the new ones.
    ASSERT_EQ(set.selectedVertices.size(), 2u);
    EXPECT_EQ(set.selectedVertices[0].vertex, 2);
    EXPECT_EQ(set.selectedVertices[1].vertex, 4);
    EXPECT_TRUE(g_drawing_enabled);
}

// All three corners are selected, but an area keeps at least two vertices, so only the first, (0,
// 0), goes. Its selection entry is dropped and the entries 1 and 2 slide down to 0 and 1.
TEST_F(AreasTest, DeletingVerticesKeepsTwoAndDeletingAreasKeepsTheRest) {
    CAreaSet set;
    set.addArea(area_of({{0, 0}, {10, 0}, {0, 10}}));
    for (int v = 0; v < 3; ++v) set.toggleVertexSelection(0, v);
    set.deleteSelectedVertices();
    expect_points(set.areas[0], {{10, 0}, {0, 10}});
    ASSERT_EQ(set.selectedVertices.size(), 2u);  // the two that stayed, at their new places
    EXPECT_EQ(set.selectedVertices[0].vertex, 0);
    EXPECT_EQ(set.selectedVertices[1].vertex, 1);
    // At two vertices there is nothing left to remove, yet deleteSelected clears the vertex
    // selection, where deleteSelectedVertices kept the survivors selected.
    set.deleteSelected();
    EXPECT_EQ(set.areas[0].count, 2);
    EXPECT_TRUE(set.selectedVertices.empty());

    CAreaSet three;
    three.addArea(area_of({{0, 0}, {1, 0}, {1, 1}}));
    three.addArea(area_of({{5, 5}, {6, 5}, {6, 6}}));
    three.addArea(area_of({{9, 9}, {8, 9}, {8, 8}}));
    // Area 1 alone survives and becomes area 0, so its vertex entry changes from (1, 2) to (0, 2).
    // The entry (2, 0) must go with its area, or it would point past the end of the list.
    three.toggleAreaSelection(2);
    three.toggleAreaSelection(0);
    three.toggleVertexSelection(1, 2);
    three.toggleVertexSelection(2, 0);
    three.deleteSelectedAreas();
    ASSERT_EQ(three.areas.size(), 1u);
    EXPECT_DOUBLE_EQ(three.areas[0].vertices[0].x, 5);
    EXPECT_TRUE(three.selectedAreas.empty());
    ASSERT_EQ(three.selectedVertices.size(), 1u);  // the vertex of the area that moved up
    EXPECT_EQ(three.selectedVertices[0].area, 0);
    EXPECT_EQ(three.selectedVertices[0].vertex, 2);
}

// While a vertex is selected, moveSelection moves that vertex and the area edits do nothing,
// although both areas stay selected. So only (10, 0) moves, to (11, 2).
TEST_F(AreasTest, VertexSelectionTakesPrecedenceOverAreaEdits) {
    CAreaSet set;
    set.addArea(area_of({{0, 0}, {10, 0}, {10, 10}}));
    set.addArea(area_of({{20, 0}, {30, 0}, {30, 10}}));
    set.selectAll();
    set.toggleVertexSelection(0, 1);
    set.selectAll();  // the vertex selection stays
    EXPECT_EQ(set.selectedAreas, (std::vector<int>{0, 1}));
    ASSERT_EQ(set.selectedVertices.size(), 1u);

    set.moveSelection(1, 2);
    set.scaleSelectedAreas(3);
    set.rotateSelectedAreas(1);
    set.moveSelectedAreas(5, 5);
    expect_points(set.areas[0], {{0, 0}, {11, 2}, {10, 10}});
    expect_points(set.areas[1], {{20, 0}, {30, 0}, {30, 10}});

    set.toggleVertexSelection(0, 1);  // taken out again
    set.moveSelection(1, 1);
    expect_points(set.areas[1], {{21, 1}, {31, 1}, {31, 11}});
    // The area scales about its own box, not one around the whole selection, whose middle would be
    // at x = 16. Here x = 21 lies 5 left of 26 and lands 10 left, at 16.
    set.scaleSelectedAreas(2);  // about the box middle (26, 6)
    expect_points(set.areas[1], {{16, -4}, {36, -4}, {36, 16}});
}

// The point (0, 0) lies 5 left of the middle, and the negative quarter turn takes it to (5, 5).
// The tolerance leaves room for the float angle: its rounding error of about 4e-8 shifts a point
// at radius 5 by about 2e-7.
TEST_F(AreasTest, AreasTurnAgainstTheGivenAngle) {
    CAreaSet set;
    set.addArea(area_of({{0, 0}, {10, 0}}));
    set.toggleAreaSelection(0);
    set.rotateSelectedAreas(static_cast<float>(kHalfPi));  // about (5, 0) by -90 degrees
    EXPECT_NEAR(set.areas[0].vertices[0].x, 5, 1e-6);
    EXPECT_NEAR(set.areas[0].vertices[0].y, 5, 1e-6);
    EXPECT_NEAR(set.areas[0].vertices[1].y, -5, 1e-6);
}

// Both sets read the same buffer and take the records whose first name is one of their own codes;
// the area index and, for a vertex, the vertex index follow. A record is three words plus its
// names, so unused ones must be stepped over by their own name count, or the records behind them
// would be read out of line.
TEST_F(AreasTest, PickHitsToggleTheirOwnSetsItems) {
    // name count, depth min, depth max, names...
    const std::vector<uint32_t> hits = {
        2, 0, 0, 78, 1,      // roaming area 1
        3, 0, 0, 79, 0, 2,   // roaming vertex 2 of area 0
        2, 0, 0, 76, 0,      // jump area 0
        3, 0, 0, 77, 1, 1,   // jump vertex 1 of area 1
        1, 0, 0, 78,         // one name: stepped over
        4, 0, 0, 79, 0, 1, 9,  // four names: stepped over
        2, 0, 0, 78, 7,      // an area that does not exist
        3, 0, 0, 79, 0, 9,   // a vertex that does not exist
    };
    const int count = 8;
    CAreaSet roaming;
    CJumpAreaSet jump;
    for (CAreaSet* s : {static_cast<CAreaSet*>(&roaming), static_cast<CAreaSet*>(&jump)}) {
        s->addArea(area_of({{0, 0}, {1, 0}, {1, 1}}));
        s->addArea(area_of({{2, 0}, {3, 0}, {3, 1}}));
    }
    roaming.processPickHits2D(count, hits.data(), hits.size());
    jump.processPickHits2D(count, hits.data(), hits.size());
    EXPECT_EQ(roaming.selectedAreas, std::vector<int>{1});
    ASSERT_EQ(roaming.selectedVertices.size(), 1u);
    EXPECT_EQ(roaming.selectedVertices[0].vertex, 2);
    EXPECT_EQ(jump.selectedAreas, std::vector<int>{0});
    ASSERT_EQ(jump.selectedVertices.size(), 1u);
    EXPECT_EQ(jump.selectedVertices[0].area, 1);

    // A second pass toggles them out; a record cut short ends the walk.
    roaming.processPickHits2D(count, hits.data(), hits.size());
    EXPECT_TRUE(roaming.selectedAreas.empty());
    EXPECT_TRUE(roaming.selectedVertices.empty());
    // The first record needs 3 + 2 = 5 words and only 4 are passed, so area 1 is not toggled
    // although the count promises a record.
    roaming.processPickHits2D(1, hits.data(), 4);
    EXPECT_TRUE(roaming.selectedAreas.empty());
}

// Both sections, written and read back field by field and against hand-made bytes.
TEST_F(AreasTest, SectionsRoundTripAndMatchTheirLayouts) {
    // A roaming area is stored as its vertex count and x, y pairs; a jump area has its name in
    // front. The expected bytes are built apart from writeSection, so a mistake shared by writing
    // and reading cannot hide behind the round trip.
    CAreaSet roaming;
    roaming.addArea(area_of({{0, 0}, {100, 0}, {100, -100}}, "not stored"));
    roaming.addArea(area_of({{1.5, -2.25}, {3, 4}}));
    CJumpAreaSet jump;
    jump.addArea(area_of({{7, 8}, {9, 10}, {11, 12}}, "door"));

    ByteWriter r;
    r.i32(2);
    r.i32(3), r.f64(0), r.f64(0), r.f64(100), r.f64(0), r.f64(100), r.f64(-100);
    r.i32(2), r.f64(1.5), r.f64(-2.25), r.f64(3), r.f64(4);
    ByteWriter j;
    j.i32(1);
    j.text("door");
    j.i32(3), j.f64(7), j.f64(8), j.f64(9), j.f64(10), j.f64(11), j.f64(12);

    Archive out_r = Archive::toMemory();
    roaming.writeSection(out_r);
    EXPECT_EQ(out_r.bytes(), r.b);
    Archive out_j = Archive::toMemory();
    jump.writeSection(out_j);
    EXPECT_EQ(out_j.bytes(), j.b);

    CAreaSet roaming_back;
    roaming_back.addArea(area_of({{-1, -1}, {-2, -2}}));  // read areas follow the present ones
    Archive in_r = Archive::fromBytes(r.b);
    ASSERT_TRUE(roaming_back.readSection(in_r));
    ASSERT_EQ(roaming_back.areas.size(), 3u);
    expect_points(roaming_back.areas[1], points_of(roaming.areas[0]));
    expect_points(roaming_back.areas[2], points_of(roaming.areas[1]));
    EXPECT_STREQ(roaming_back.areas[1].name, "");

    CJumpAreaSet jump_back;
    Archive in_j = Archive::fromBytes(j.b);
    ASSERT_TRUE(jump_back.readSection(in_j));
    ASSERT_EQ(jump_back.areas.size(), 1u);
    EXPECT_STREQ(jump_back.areas[0].name, "door");
    expect_points(jump_back.areas[0], points_of(jump.areas[0]));
    EXPECT_TRUE(scripted.ui.texts("message").empty());
}

// A read either appends the section or changes nothing and gives one message. The sets start with
// one area, so success leaves 2 and failure 1; a half-read area left behind would show as 2.
TEST_F(AreasTest, DamagedSectionsLeaveTheSetsAsTheyWere) {
    auto roaming_with = [](int32_t vertices) {
        ByteWriter b;
        b.i32(1);
        b.i32(vertices);
        for (int32_t v = 0; v < vertices; ++v) b.f64(v), b.f64(-v);
        return b.b;
    };
    auto jump_named = [](const std::string& name) {
        ByteWriter b;
        b.i32(1);
        b.text(name);
        b.i32(2);
        for (int k = 0; k < 4; ++k) b.f64(k);
        return b.b;
    };
    Bytes cut = roaming_with(3);
    // Only the last coordinate is incomplete, so the failure comes after nearly all of the area
    // has been read.
    cut.resize(cut.size() - 1);
    struct Case {
        const char* what;
        Bytes bytes;
        bool jump;
        bool ok;
    } cases[] = {
        {"500 vertices fit", roaming_with(500), false, true},
        {"501 vertices do not", roaming_with(501), false, false},
        {"cut short", cut, false, false},
        {"negative area count", Bytes{0xFF, 0xFF, 0xFF, 0xFF}, false, false},
        {"a name of 259 bytes fits", jump_named(std::string(259, 'a')), true, true},
        {"a name of 260 bytes does not", jump_named(std::string(260, 'a')), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted.ui.reset();
        CAreaSet roaming;
        CJumpAreaSet jump;
        roaming.addArea(area_of({{0, 0}, {1, 0}, {1, 1}}));
        jump.addArea(area_of({{0, 0}, {1, 0}, {1, 1}}, "kept"));
        roaming.toggleVertexSelection(0, 2);
        Archive in = Archive::fromBytes(c.bytes);
        const bool ok = c.jump ? jump.readSection(in) : roaming.readSection(in);
        EXPECT_EQ(ok, c.ok);
        const size_t expected = c.ok ? 2 : 1;
        EXPECT_EQ((c.jump ? jump.areas : roaming.areas).size(), expected);
        EXPECT_EQ(scripted.ui.texts("message").size(), c.ok ? 0u : 1u);
        // The selection survives success and failure alike: read areas go behind the present ones,
        // so its indices stay right.
        EXPECT_EQ(roaming.selectedVertices.size(), 1u);
        if (c.ok && c.jump) {
            EXPECT_EQ(std::string(jump.areas[1].name), std::string(259, 'a'));
        }
        if (c.ok && !c.jump) {
            EXPECT_DOUBLE_EQ(roaming.areas[1].vertices[499].y, -499);
        }
    }
}

// Selections hold indices into areas, so they must be emptied together with them.
TEST_F(AreasTest, ClearEmptiesAreasAndSelections) {
    CJumpAreaSet jump;
    jump.addArea(area_of({{0, 0}, {1, 0}, {1, 1}}, "a"));
    jump.toggleAreaSelection(0);
    jump.toggleVertexSelection(0, 1);
    jump.clear();
    EXPECT_TRUE(jump.areas.empty());
    EXPECT_TRUE(jump.selectedAreas.empty());
    EXPECT_TRUE(jump.selectedVertices.empty());
}

}  // namespace

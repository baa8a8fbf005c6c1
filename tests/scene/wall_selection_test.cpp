// The wall set's selection and its 3D edits: toggling and the running-mean centre, the moves,
// turns, scalings and drops of the selected walls' meshes, the 3D pick records, and the grid
// snapping of walls and areas (with the snap rule itself).
#include "scene/wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/render_globals.h"
#include "scene/areas.h"
#include "scene/grid_snap.h"
#include "scene/scene_object.h"
#include "scene/selection_transforms.h"

namespace {

Point5 xyz(double x, double y, double z) { return Point5{x, y, z, 0, 0}; }

// A straight wall on the floor plan from (x0, z) to (x1, z), `height` high, built.
CWall built_wall(double x0, double x1, double z, float height) {
    CWall w;
    w.appendPoint({x0, z});
    w.appendPoint({x1, z});
    w.setHeight(height);
    w.rebuildMesh();
    return w;
}

void expect_xyz(const Point5& p, double x, double y, double z, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
    EXPECT_NEAR(p.z, z, 1e-9) << what;
}

// Three walls with centres a = (0, 100, 0), b = (400, 50, 40), c = (800, 150, -40).
struct WallSelectionTest : ::testing::Test {
    CWallSet set;
    float saved_grid = g_grid_size;
    void SetUp() override {
        g_drawing_enabled = true;
        build();
    }
    // The three walls again, as built, with nothing selected.
    void build() {
        set.clear();
        set.addWall(built_wall(-100, 100, 0, 200));
        set.addWall(built_wall(300, 500, 40, 100));
        set.addWall(built_wall(700, 900, -40, 300));
    }
    void TearDown() override {
        g_grid_size = saved_grid;
        g_drawing_enabled = true;
    }
    const Point5& centre(int w) const { return set.walls[w].object.centre; }
    // The mesh's vertices, to compare a wall before and after an edit.
    std::vector<Point5> vertices(int w) const {
        const SceneObject& o = set.walls[w].object;
        return {o.vertices, o.vertices + o.vertex_count};
    }
};

TEST_F(WallSelectionTest, TogglesKeepTheOrderAndTheRunningMeanCentre) {
    expect_xyz(centre(0), 0, 100, 0, "a");
    expect_xyz(centre(1), 400, 50, 40, "b");
    expect_xyz(centre(2), 800, 150, -40, "c");
    struct Step {
        const char* what;
        int toggle;  // -1: selectAll; -2: clearSelection
        std::vector<int> selected;
        Point5 centre;
    };
    const Step steps[] = {
        {"a", 0, {0}, xyz(0, 100, 0)},
        {"a, b", 1, {0, 1}, xyz(200, 75, 20)},
        {"a, b, c: a/4 + b/4 + c/2", 2, {0, 1, 2}, xyz(500, 112.5, -10)},
        {"b out: the centre stays", 1, {0, 2}, xyz(500, 112.5, -10)},
        {"no such wall", 7, {0, 2}, xyz(500, 112.5, -10)},
        {"b in again, last", 1, {0, 2, 1}, xyz(400, 87.5, 10)},
        {"clear: the centre stays", -2, {}, xyz(400, 87.5, 10)},
        {"c first, then select all", 2, {2}, xyz(800, 150, -40)},
        {"select all starts again in set order", -1, {0, 1, 2}, xyz(500, 112.5, -10)},
    };
    for (const Step& s : steps) {
        if (s.toggle == -1) set.selectAll();
        else if (s.toggle == -2) set.clearSelection();
        else set.toggleWallSelection(s.toggle);
        EXPECT_EQ(set.selectedWalls, s.selected) << s.what;
        expect_xyz(set.selectionCentre, s.centre.x, s.centre.y, s.centre.z, s.what);
        EXPECT_TRUE(g_drawing_enabled) << s.what;
    }
}

TEST_F(WallSelectionTest, TransformsActOnTheSelectedMeshesAboutTheSelectionCentre) {
    struct Case {
        const char* what;
        int32_t code;
        Point5 move;
        double factor;
        // Where a vertex p of a selected wall goes, c being the selection centre.
        Point5 (*expected)(Point5 p, Point5 c);
    };
    const Case cases[] = {
        {"translate", kTransformTranslate, xyz(10, -5, 3), 1.0,
         [](Point5 p, Point5) { return xyz(p.x + 10, p.y - 5, p.z + 3); }},
        {"uniform scale", kTransformScale, {}, 2.0,
         [](Point5 p, Point5 c) { return xyz(c.x + 2 * (p.x - c.x), c.y + 2 * (p.y - c.y), c.z + 2 * (p.z - c.z)); }},
        {"x scale", kTransformScaleX, {}, 0.5, [](Point5 p, Point5 c) { return xyz(c.x + 0.5 * (p.x - c.x), p.y, p.z); }},
        {"y scale", kTransformScaleY, {}, 3.0, [](Point5 p, Point5 c) { return xyz(p.x, c.y + 3 * (p.y - c.y), p.z); }},
    };
    for (const Case& k : cases) {
        build();
        set.toggleWallSelection(0);
        set.toggleWallSelection(2);
        const Point5 c = set.selectionCentre;
        const std::vector<Point5> before0 = vertices(0), before1 = vertices(1), before2 = vertices(2);
        set.transformSelected(k.code, k.move, xyz(0, 1, 0), 0.0, k.factor);
        for (int w : {0, 2}) {
            const std::vector<Point5>& before = w == 0 ? before0 : before2;
            const std::vector<Point5> after = vertices(w);
            for (size_t i = 0; i < before.size(); ++i) {
                const Point5 e = k.expected(before[i], c);
                expect_xyz(after[i], e.x, e.y, e.z, k.what);
            }
        }
        const std::vector<Point5> after1 = vertices(1);
        for (size_t i = 0; i < before1.size(); ++i) expect_xyz(after1[i], before1[i].x, before1[i].y, before1[i].z, k.what);
        expect_xyz(set.selectionCentre, c.x, c.y, c.z, k.what);
    }
}

TEST_F(WallSelectionTest, RotateTurnsTheMeshesAboutTheSelectionCentreAndComposesTheOrientation) {
    set.toggleWallSelection(0);
    set.toggleWallSelection(1);
    const Point5 c = set.selectionCentre;  // (200, 75, 20)
    const std::vector<Point5> before = vertices(1);
    // Half a turn about y: x and z mirror through the centre whichever way the turn goes.
    const Quaternion half{0, 1, 0, 0};
    set.rotateSelected(half);
    const std::vector<Point5> after = vertices(1);
    for (size_t i = 0; i < before.size(); ++i)
        expect_xyz(after[i], 2 * c.x - before[i].x, before[i].y, 2 * c.z - before[i].z, "half turn");
    const Quaternion& o = set.walls[1].object.orientation;
    EXPECT_NEAR(o.x, half.x, 1e-12);
    EXPECT_NEAR(o.y, half.y, 1e-12);
    EXPECT_NEAR(o.z, half.z, 1e-12);
    EXPECT_NEAR(o.w, half.w, 1e-12);
    expect_xyz(set.selectionCentre, c.x, c.y, c.z, "the centre stays");
    expect_xyz(vertices(2)[0], 700, 0, -40, "unselected wall");

    // Nothing without a selection.
    set.clearSelection();
    const std::vector<Point5> still = vertices(0);
    set.rotateSelected(half);
    expect_xyz(vertices(0)[5], still[5].x, still[5].y, still[5].z, "no selection");
}

TEST_F(WallSelectionTest, DropPutsTheReferencePointOverTheTargetAndTheLowestPointHalfAUnitAbove) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        Point5 target;
        Point5 offset;  // the move every selected wall gets
    };
    // Every wall stands on y 0; in the last case b is lifted by 30 first, so the floor is still
    // the 0 of a and c, and b's centre folds into the running mean at its new height.
    const Case cases[] = {
        {"one wall", {0}, xyz(250, 10, -60), xyz(250 - 0, 10.5, -60 - 0)},
        {"a then c", {0, 2}, xyz(100, 0, 100), xyz(100 - 400, 0.5, 100 - (-20))},
        // r = ((c + a) / 2 + b) / 2 = (400, 102.5, 10) with b's centre now (400, 80, 40).
        {"c then a, b lifted", {2, 0, 1}, xyz(0, -20, 0), xyz(0 - 400, -19.5, 0 - 10)},
    };
    for (const Case& k : cases) {
        build();
        if (k.selected.size() == 3) translate_object(&set.walls[1].object, Point5{0, 30, 0, 0, 0});
        for (int w : k.selected) set.toggleWallSelection(w);
        const Point5 centre_before = set.selectionCentre;
        std::vector<std::vector<Point5>> before;
        for (int w = 0; w < 3; ++w) before.push_back(vertices(w));
        set.dropSelectedAt(k.target);
        for (int w = 0; w < 3; ++w) {
            const bool moved = std::find(k.selected.begin(), k.selected.end(), w) != k.selected.end();
            const Point5 d = moved ? k.offset : Point5{};
            const std::vector<Point5> after = vertices(w);
            for (size_t i = 0; i < after.size(); ++i)
                expect_xyz(after[i], before[w][i].x + d.x, before[w][i].y + d.y, before[w][i].z + d.z, k.what);
        }
        expect_xyz(set.selectionCentre, centre_before.x + k.offset.x, centre_before.y + k.offset.y,
                   centre_before.z + k.offset.z, k.what);
        EXPECT_EQ(g_current_object, &set.walls[k.selected.back()].object) << k.what;
    }

    // Nothing selected: nothing moves, the cursor stays.
    set.clearSelection();
    g_current_object = nullptr;
    const std::vector<Point5> still = vertices(0);
    set.dropSelectedAt({1000, 1000, 1000, 0, 0});
    expect_xyz(vertices(0)[0], still[0].x, still[0].y, still[0].z, "no selection");
    EXPECT_EQ(g_current_object, nullptr);
}

TEST_F(WallSelectionTest, PickRecordsOfTwoNamesSeventyTwoToggleTheirWall) {
    // name count, depth min, depth max, names...
    const std::vector<uint32_t> hits = {
        2, 0, 0, 72, 2,        // wall 2
        1, 0, 0, 72,           // one name: stepped over
        4, 0, 0, 72, 0, 0, 0,  // four names: stepped over
        2, 0, 0, 71, 1,        // a 2D wall record: stepped over
        2, 0, 0, 72, 9,        // no such wall
        2, 0, 0, 72, 0,        // wall 0
    };
    set.processPickHits3D(6, hits.data(), hits.size());
    EXPECT_EQ(set.selectedWalls, (std::vector<int>{2, 0}));
    // The same hits again take them out; a count beyond the records, or a record cut short by
    // the buffer's end, ends the walk without reading past it.
    set.processPickHits3D(6, hits.data(), hits.size());
    EXPECT_TRUE(set.selectedWalls.empty());
    set.processPickHits3D(1000, hits.data(), hits.size());
    EXPECT_EQ(set.selectedWalls, (std::vector<int>{2, 0}));
    set.clearSelection();
    set.processPickHits3D(1, hits.data(), 4);
    EXPECT_TRUE(set.selectedWalls.empty());
    set.processPickHits3D(1, nullptr, 0);
    EXPECT_TRUE(set.selectedWalls.empty());
}

TEST(GridSnap, RoundsToTheNearestMultipleWithTiesUpward) {
    const float saved = g_grid_size;
    struct Case {
        float grid;
        double x, y, sx, sy;
    };
    const Case cases[] = {
        {30, 14.9, 15.0, 0, 30},     // a tie goes up
        {30, -15.0, -15.1, 0, -30},  // up is toward +infinity
        {30, 44, 46, 30, 60},
        {30, 600, -600, 600, -600},  // already on the grid
        {25, 12.5, -12.5, 25, 0},
        {0, 7.3, -2.2, 7.3, -2.2},   // no grid: unchanged
        {-30, 7.3, -2.2, 7.3, -2.2},
    };
    for (const Case& c : cases) {
        g_grid_size = c.grid;
        double x = 0, y = 0;
        snap_to_2d_grid(c.x, c.y, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.sx) << c.grid << " " << c.x;
        EXPECT_DOUBLE_EQ(y, c.sy) << c.grid << " " << c.y;
        // The outputs may be the inputs' own places.
        double ix = c.x, iy = c.y;
        snap_to_2d_grid(ix, iy, &ix, &iy);
        EXPECT_DOUBLE_EQ(ix, c.sx);
        EXPECT_DOUBLE_EQ(iy, c.sy);
    }
    g_grid_size = saved;
}

TEST_F(WallSelectionTest, SnappingTakesTheSelectedPointsElseTheSelectedWallsOutlines) {
    g_grid_size = 30;
    CWallSet plan;
    for (int i = 0; i < 2; ++i) {
        CWall w;
        w.appendPoint({10.0 + i, 44});
        w.appendPoint({71, -16});
        w.appendPoint({104, 5});
        w.rebuild = false;
        plan.addWall(w);
    }
    const auto outline = [&](int w) { return plan.walls[w].outline; };
    const std::vector<Point2> untouched0 = outline(0), untouched1 = outline(1);

    // A selected point takes precedence: only it moves, and only its wall is marked.
    plan.toggleWallSelection(0);
    plan.selectedPoints = {{1, 2}};
    plan.snapSelectionToGrid();
    EXPECT_EQ(outline(0)[0].x, untouched0[0].x);
    EXPECT_DOUBLE_EQ(outline(1)[2].x, 90);
    EXPECT_DOUBLE_EQ(outline(1)[2].y, 0);
    EXPECT_DOUBLE_EQ(outline(1)[0].x, untouched1[0].x);
    EXPECT_FALSE(plan.walls[0].rebuild);
    EXPECT_TRUE(plan.walls[1].rebuild);

    // Without selected points, every point of each selected wall.
    plan.walls[1].rebuild = false;
    plan.selectedPoints.clear();
    plan.snapSelectionToGrid();
    const std::vector<Point2> expected = {{0, 30}, {60, -30}, {90, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(outline(0)[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(outline(0)[i].y, expected[i].y) << i;
    }
    EXPECT_TRUE(plan.walls[0].rebuild);
    EXPECT_FALSE(plan.walls[1].rebuild);
    EXPECT_DOUBLE_EQ(outline(1)[0].x, untouched1[0].x);

    // A stale point reference is stepped over.
    plan.selectedPoints = {{5, 0}, {0, 9}};
    plan.snapSelectionToGrid();
}

TEST_F(WallSelectionTest, AreaSnappingTakesTheSelectedVerticesElseTheSelectedAreas) {
    g_grid_size = 30;
    AreaPolygon area{};
    area.vertices[0] = {14, 16};
    area.vertices[1] = {100, -44};
    area.vertices[2] = {-46, 61};
    area.count = 3;
    CAreaSet areas;
    areas.addArea(area);
    areas.addArea(area);

    areas.toggleAreaSelection(0);
    areas.toggleVertexSelection(1, 1);
    areas.snapSelectionToGrid();
    EXPECT_DOUBLE_EQ(areas.areas[1].vertices[1].x, 90);
    EXPECT_DOUBLE_EQ(areas.areas[1].vertices[1].y, -30);
    EXPECT_DOUBLE_EQ(areas.areas[1].vertices[0].x, 14);
    EXPECT_DOUBLE_EQ(areas.areas[0].vertices[0].x, 14);

    areas.toggleVertexSelection(1, 1);
    areas.snapSelectionToGrid();
    const Point2 expected[3] = {{0, 30}, {90, -30}, {-60, 60}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(areas.areas[0].vertices[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(areas.areas[0].vertices[i].y, expected[i].y) << i;
    }
    EXPECT_DOUBLE_EQ(areas.areas[1].vertices[2].x, -46);
}

}  // namespace

// The floor plan in the 2D view: the wall set's outline edits (delete, insert, move, turn and
// scale with the point selection taking precedence), and the walls and areas as they are drawn
// and picked in an orthographic 2D projection.
#include "scene/wall.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/motion_path_drawing.h"
#include "render/render_globals.h"
#include "scene/areas.h"
#include "support/gl_fixture.h"

namespace {

CWall wall_of(std::vector<Point2> points) {
    CWall w;
    for (Point2 p : points) w.appendPoint(p);
    return w;
}

void expect_outline(const CWall& w, const std::vector<Point2>& expected, const std::string& what) {
    ASSERT_EQ(w.outline.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(w.outline[i].x, expected[i].x, 1e-9) << what << ", point " << i;
        EXPECT_NEAR(w.outline[i].y, expected[i].y, 1e-9) << what << ", point " << i;
    }
}

// Three walls: a four-point line, a two-point line and a second two-point line.
CWallSet three_walls() {
    CWallSet set;
    set.addWall(wall_of({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    set.addWall(wall_of({{200, 0}, {300, 0}}));
    set.addWall(wall_of({{400, 0}, {400, 200}}));
    for (CWall& w : set.walls) w.rebuild = false;
    return set;
}

TEST(Wall2DEdits, DeleteRemovesExactlyTheSelectedPointsElseTheSelectedWalls) {
    struct Case {
        const char* what;
        std::vector<WallPointRef> points;
        std::vector<int> walls;
        std::vector<std::vector<Point2>> outlines;  // what is left, wall by wall
        std::vector<bool> rebuilt;
    } cases[] = {
        {"two adjacent points of one wall, picked in reverse",
         {{0, 2}, {0, 1}},
         {},
         {{{0, 0}, {0, 100}}, {{200, 0}, {300, 0}}, {{400, 0}, {400, 200}}},
         {true, false, false}},
        {"points of two walls; the selected walls wait",
         {{2, 0}, {0, 0}},
         {1},
         {{{100, 0}, {100, 100}, {0, 100}}, {{200, 0}, {300, 0}}, {{400, 200}}},
         {true, false, true}},
        {"two walls of three", {}, {0, 2}, {{{200, 0}, {300, 0}}}, {false}},
        {"the same wall picked twice and a place that does not exist", {}, {1, 1, 7}, {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{400, 0}, {400, 200}}}, {false, false}},
        {"nothing selected", {}, {}, {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{200, 0}, {300, 0}}, {{400, 0}, {400, 200}}}, {false, false, false}},
    };
    for (const Case& c : cases) {
        CWallSet set = three_walls();
        set.selectedPoints = c.points;
        set.selectedWalls = c.walls;
        g_drawing_enabled = true;
        set.deleteSelected();
        EXPECT_TRUE(g_drawing_enabled) << c.what;
        ASSERT_EQ(set.walls.size(), c.outlines.size()) << c.what;
        for (size_t w = 0; w < c.outlines.size(); ++w) {
            expect_outline(set.walls[w], c.outlines[w], c.what);
            EXPECT_EQ(set.walls[w].rebuild, c.rebuilt[w]) << c.what << ", wall " << w;
            // Names follow the places after an erase.
            EXPECT_EQ(set.walls[w].getName(), "墙面_000" + std::to_string(w + 1)) << c.what;
        }
        // Nothing left selected names a point or wall that went.
        EXPECT_TRUE(set.selectedPoints.empty()) << c.what;
        for (int w : set.selectedWalls) EXPECT_LT(static_cast<size_t>(w), set.walls.size()) << c.what;
    }
}

TEST(Wall2DEdits, InsertPutsOneMidpointAfterEachSelectedPoint) {
    struct Case {
        const char* what;
        std::vector<Point2> outline;
        std::vector<WallPointRef> points;
        std::vector<Point2> expected;
        std::vector<WallPointRef> selectedAfter;  // the same points, at their new places
    } cases[] = {
        {"the last of two points: the new one goes before it",
         {{0, 0}, {100, 0}}, {{0, 1}}, {{0, 0}, {50, 0}, {100, 0}}, {{0, 2}}},
        {"the first of two points", {{0, 0}, {100, 0}}, {{0, 0}}, {{0, 0}, {50, 0}, {100, 0}}, {{0, 0}}},
        {"two neighbouring points",
         {{0, 0}, {100, 0}, {100, 100}},
         {{0, 0}, {0, 1}},
         {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}},
         {{0, 0}, {0, 2}}},
        {"the last two points, the later first",
         {{0, 0}, {100, 0}, {100, 100}},
         {{0, 2}, {0, 1}},
         {{0, 0}, {100, 0}, {100, 25}, {100, 50}, {100, 100}},
         {{0, 4}, {0, 1}}},
        {"nothing selected", {{0, 0}, {100, 0}}, {}, {{0, 0}, {100, 0}}, {}},
        {"a point that does not exist", {{0, 0}, {100, 0}}, {{0, 5}, {3, 0}}, {{0, 0}, {100, 0}}, {{0, 5}, {3, 0}}},
    };
    for (const Case& c : cases) {
        CWallSet set;
        set.addWall(wall_of(c.outline));
        set.walls[0].rebuild = false;
        set.selectedPoints = c.points;
        set.insertVertexAfterSelected();
        expect_outline(set.walls[0], c.expected, c.what);
        EXPECT_EQ(set.walls[0].rebuild, c.expected.size() != c.outline.size()) << c.what;
        ASSERT_EQ(set.selectedPoints.size(), c.selectedAfter.size()) << c.what;
        for (size_t i = 0; i < c.selectedAfter.size(); ++i) {
            EXPECT_EQ(set.selectedPoints[i].wall, c.selectedAfter[i].wall) << c.what;
            EXPECT_EQ(set.selectedPoints[i].point, c.selectedAfter[i].point) << c.what;
        }
    }
}

TEST(Wall2DEdits, SelectedPointsTakePrecedenceOverSelectedWalls) {
    enum Op { Move, Rotate, Scale };
    struct Case {
        const char* what;
        Op op;
        bool pointSelected;
        std::vector<Point2> expected;
    } cases[] = {
        {"move with a point selected moves only the point", Move, true, {{0, 0}, {110, -5}}},
        {"move without points moves the wall", Move, false, {{10, -5}, {110, -5}}},
        {"a quarter turn about the box middle", Rotate, false, {{50, -50}, {50, 50}}},
        {"no turn while a point is selected", Rotate, true, {{0, 0}, {100, 0}}},
        {"doubling about the box middle", Scale, false, {{-50, 0}, {150, 0}}},
        {"no scaling while a point is selected", Scale, true, {{0, 0}, {100, 0}}},
    };
    for (const Case& c : cases) {
        CWallSet set;
        set.addWall(wall_of({{0, 0}, {100, 0}}));
        set.walls[0].rebuild = false;
        set.toggleWallSelection(0);
        if (c.pointSelected) set.toggleVertexSelection(0, 1);
        switch (c.op) {
            case Move: set.moveSelection(10, -5); break;
            case Rotate: set.rotateSelectedOutlines(static_cast<float>(M_PI / 2)); break;
            case Scale: set.scaleSelectedOutlines(2); break;
        }
        for (Point2& p : set.walls[0].outline) {  // float arguments: round away the noise
            p.x = std::round(p.x * 1e4) / 1e4;
            p.y = std::round(p.y * 1e4) / 1e4;
        }
        expect_outline(set.walls[0], c.expected, c.what);
        const bool changed = c.op == Move || !c.pointSelected;
        EXPECT_EQ(set.walls[0].rebuild, changed) << c.what;
    }
}

TEST(Wall2DEdits, PointTogglesAndDeselection) {
    CWallSet set = three_walls();
    set.toggleVertexSelection(0, 3);
    set.toggleVertexSelection(1, 1);
    set.toggleVertexSelection(1, 2);  // no such point
    set.toggleVertexSelection(5, 0);  // no such wall
    ASSERT_EQ(set.selectedPoints.size(), 2u);
    set.toggleVertexSelection(0, 3);
    ASSERT_EQ(set.selectedPoints.size(), 1u);
    EXPECT_EQ(set.selectedPoints[0].wall, 1);
    set.deselectVertex(1, 1);
    EXPECT_TRUE(set.selectedPoints.empty());
    set.toggleWallSelection(2);
    set.toggleWallSelection(0);
    set.deselectWall(2);
    EXPECT_EQ(set.selectedWalls, std::vector<int>{0});
}

TEST(Wall2DEdits, PickRecordsOfOtherShapesAreSteppedOver) {
    CWallSet set = three_walls();
    // (71, 1): wall 1; one name; (70, 0, 2): point 2 of wall 0; four names; (71, 9): no such
    // wall; (72, 2): a 3D record; then a record claiming more names than the buffer holds.
    const std::vector<uint32_t> records = {2, 0, 0, 71, 1,  1, 0, 0, 71,      3, 0, 0, 70, 0, 2,
                                           4, 0, 0, 70, 1, 0, 0, 2, 0, 0, 71, 9, 2, 0, 0, 72, 2,
                                           2, 0, 0, 71};
    set.processPickHits2D(8, records.data(), records.size());
    EXPECT_EQ(set.selectedWalls, std::vector<int>{1});
    ASSERT_EQ(set.selectedPoints.size(), 1u);
    EXPECT_EQ(set.selectedPoints[0].wall, 0);
    EXPECT_EQ(set.selectedPoints[0].point, 2);
}

// A 64 x 64 view of the plan from (-320, -320) to (320, 320): one pixel is 10 units, and the
// plan point (x, y) lies at pixel (32 + x / 10, 32 + y / 10).
class Plan2DTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glViewport(0, 0, 64, 64);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        projection();
        g_highlight_color[0] = 1, g_highlight_color[1] = 0, g_highlight_color[2] = 0;
    }
    void TearDown() override {
        g_roaming_areas.clear();
        g_roaming_areas.clearSelection();
        g_jump_areas.clear();
        g_jump_areas.clearSelection();
        g_drawing_enabled = true;
    }
    static void projection() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-320, 320, -320, 320, -1000, 10000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Whether a pixel within one of the plan point's pixel has the colour (to 2 in 255).
    bool near(double x, double y, std::array<int, 3> colour) {
        glFinish();
        const int px = static_cast<int>(std::lround(32 + x / 10)), py = static_cast<int>(std::lround(32 + y / 10));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (px + dx < 0 || py + dy < 0 || px + dx > 63 || py + dy > 63) continue;
                const auto p = gl_.pixel(px + dx, py + dy);
                bool same = true;
                for (int c = 0; c < 3; ++c) same = same && std::abs(p[c] - colour[c]) <= 2;
                if (same) return true;
            }
        return false;
    }
    // The hit records of a 3 x 3 pixel pick at the plan point, drawn by `names`.
    template <typename F>
    std::vector<uint32_t> pick(double x, double y, F names, int& hits) {
        static GLuint buffer[4096];
        GLint viewport[4] = {0, 0, 64, 64};
        glSelectBuffer(4096, buffer);
        glRenderMode(GL_SELECT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPickMatrix(32 + x / 10, 32 + y / 10, 3, 3, viewport);
        glOrtho(-320, 320, -320, 320, -1000, 10000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glInitNames();
        names();
        hits = glRenderMode(GL_RENDER);
        projection();
        return std::vector<uint32_t>(buffer, buffer + 4096);
    }
};

using Colour = std::array<int, 3>;
const Colour kWhite = {255, 255, 255}, kBlack = {0, 0, 0}, kRed = {255, 0, 0}, kGreen = {0, 255, 0},
             kOrange = {255, 178, 0};

TEST_F(Plan2DTest, WallsAreBlackLinesAndTheSelectedOnesHighlighted) {
    CWallSet set;
    set.addWall(wall_of({{-200, 100}, {200, 100}}));
    set.addWall(wall_of({{-200, -100}, {200, -100}}));
    set.addWall(wall_of({{0, 250}}));  // a single point draws no line
    set.toggleWallSelection(1);
    set.draw2D();
    EXPECT_TRUE(near(0, 100, kBlack));
    EXPECT_TRUE(near(0, -100, kRed));
    EXPECT_TRUE(near(0, 0, kWhite));
    EXPECT_TRUE(near(0, 250, kWhite));

    // With a point selected every point is marked black and the selected one in the highlight
    // colour; the selected wall's line is drawn black like the others.
    glClear(GL_COLOR_BUFFER_BIT);
    set.toggleVertexSelection(0, 1);
    set.draw2D();
    EXPECT_TRUE(near(200, 100, kRed));
    EXPECT_TRUE(near(-200, -100, kBlack));
    EXPECT_TRUE(near(0, -100, kBlack));
}

TEST_F(Plan2DTest, AreasAreClosedLoopsShownWithTheirYNegated) {
    // Stored with y negated: the roaming rectangle shows at y 100 .. 200, the jump square at
    // y -200 .. -100.
    AreaPolygon walk{}, obstacle{}, jump{};
    for (Point2 p : {Point2{-200, -100}, Point2{200, -100}, Point2{200, -200}, Point2{-200, -200}})
        walk.vertices[walk.count++] = p;
    for (Point2 p : {Point2{-250, 250}, Point2{-150, 250}, Point2{-150, 50}}) obstacle.vertices[obstacle.count++] = p;
    for (Point2 p : {Point2{-100, 100}, Point2{100, 100}, Point2{100, 200}, Point2{-100, 200}})
        jump.vertices[jump.count++] = p;
    g_roaming_areas.addArea(walk);
    g_roaming_areas.addArea(obstacle);
    g_jump_areas.addArea(jump);
    g_roaming_areas.draw2D();
    g_jump_areas.draw2D();
    EXPECT_TRUE(near(0, 100, kOrange)) << "first roaming area, first edge";
    EXPECT_TRUE(near(-200, 150, kOrange)) << "first roaming area, closing edge";
    EXPECT_TRUE(near(-200, -150, kBlack)) << "the obstacle, on screen at y -250 .. -50";
    EXPECT_TRUE(near(0, -200, kGreen)) << "jump area";
    EXPECT_TRUE(near(0, 150, kWhite));

    // A selected vertex: all vertices black, the selected one highlighted.
    glClear(GL_COLOR_BUFFER_BIT);
    g_jump_areas.toggleVertexSelection(0, 2);
    g_jump_areas.draw2D();
    EXPECT_TRUE(near(100, -200, kRed));
    EXPECT_TRUE(near(-100, -200, kBlack));
}

TEST_F(Plan2DTest, PicksAtKnownPointsToggleWhatLiesThere) {
    CWallSet set;
    set.addWall(wall_of({{-200, 0}, {200, 0}}));
    set.addWall(wall_of({{-200, 200}, {0, 200}, {0, 300}}));
    AreaPolygon area{};
    for (Point2 p : {Point2{-100, 100}, Point2{100, 100}, Point2{100, 200}, Point2{-100, 200}})
        area.vertices[area.count++] = p;
    g_roaming_areas.addArea(area);
    g_jump_areas.addArea(area);
    auto plan = [&] {
        set.drawForPick2D();
        g_roaming_areas.drawForPick2D();
        g_jump_areas.drawForPick2D();
    };
    auto pickAt = [&](double x, double y) {
        int hits = 0;
        const std::vector<uint32_t> records = pick(x, y, plan, hits);
        set.clearSelection();
        g_roaming_areas.clearSelection();
        g_jump_areas.clearSelection();
        set.processPickHits2D(hits, records.data(), records.size());
        g_roaming_areas.processPickHits2D(hits, records.data(), records.size());
        g_jump_areas.processPickHits2D(hits, records.data(), records.size());
        return hits;
    };

    // The middle of wall 0: the wall only.
    EXPECT_EQ(pickAt(100, 0), 1);
    EXPECT_EQ(set.selectedWalls, std::vector<int>{0});
    EXPECT_TRUE(set.selectedPoints.empty());

    // Wall 1's middle point: the point and the wall.
    EXPECT_EQ(pickAt(0, 200), 2);
    EXPECT_EQ(set.selectedWalls, std::vector<int>{1});
    ASSERT_EQ(set.selectedPoints.size(), 1u);
    EXPECT_EQ(set.selectedPoints[0].point, 1);

    // The areas are shown at y negated: their vertex (100, 100) lies at (100, -100) on the plan,
    // for both sets under their own names. The open polyline passes through it too.
    EXPECT_EQ(pickAt(100, -100), 4);
    ASSERT_EQ(g_roaming_areas.selectedVertices.size(), 1u);
    EXPECT_EQ(g_roaming_areas.selectedVertices[0].vertex, 1);
    EXPECT_EQ(g_roaming_areas.selectedAreas, std::vector<int>{0});
    ASSERT_EQ(g_jump_areas.selectedVertices.size(), 1u);
    EXPECT_EQ(g_jump_areas.selectedAreas, std::vector<int>{0});
    EXPECT_TRUE(set.selectedWalls.empty());

    // The closing edge is not picked: its middle (-100, -150) hits nothing.
    EXPECT_EQ(pickAt(-100, -150), 0);
    EXPECT_EQ(pickAt(100, 100), 0) << "where the areas would be without the negation";
}

}  // namespace

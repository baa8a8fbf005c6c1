/*
 * Checks the flips, turns, scalings, moves and snaps of a garment's 2D layout, and the segment and
 * point tests on outlines. The fixture tests draw rectangles and lines into garment 1 of a single
 * cloth set, call an operation, then read back the layout points and rebuild flags. Apart from the
 * flips, which are given a panel number, the operations find their target in shared globals: the
 * pick array, the whole-garment flag and the current garment number. A test must therefore set its
 * picks before the call and reset them before picking something else. The outline tests at the end
 * need no store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "scene/cloth_store.h"
#include "garment/panel_operations.h"
#include "scene/grid_snap.h"
#include "support/garment_frames.h"
#include "support/scripted_ui.h"

namespace {

// Garment 1 of one cloth set, the one the 2D view edits, with rectangles drawn on it.
class PanelOperationsTest : public testing::Test {
protected:
    // The store has to exist before its first set is touched. The grid size is a global that
    // outlives the test, so it is saved here and put back in TearDown; the snap test counts on a
    // step of 30.
    void SetUp() override {
        create_cloth_set();
        g_cloth_sets[0].garment_count = 1;
        g_current_garment_number = 1;
        reset_2d_selection();
        savedGrid_ = g_grid_size;
        g_grid_size = 30.0f;
    }
    void TearDown() override {
        free_all_cloth_sets();
        reset_2d_selection();
        g_grid_size = savedGrid_;
    }
    static Garment& garment() { return g_cloth_sets[0].garments[0]; }
    static ClothPanel& panel(int n) { return garment().panels[n - 1]; }

    // Corners (x0, y0), (x1, y0), (x1, y1), (x0, y1); returns its number.
    static int add_rectangle(double x0, double y0, double x1, double y1) {
        // The slot at panel_count is the next free one. Raising the count in the same step makes
        // the returned value the panel's number, counted from 1: the first rectangle takes
        // panels[0] and returns 1.
        ClothPanel& p = garment().panels[garment().panel_count++];
        set_layout_rectangle(p, x0, y0, x1, y1);
        // Cleared so that a 1 seen later was set by the operation under test.
        p.rebuild = 0;
        return garment().panel_count;
    }
    static void set_line(PatternLine& line, int panelNumber, std::vector<Point2> points) {
        line.panel_number = panelNumber;
        line.point_count = static_cast<int>(points.size());
        for (size_t k = 0; k < points.size(); ++k) line.layout_points[k] = points[k];
    }
    static Seam& add_seam(int panel1, std::vector<Point2> half1, int panel2, std::vector<Point2> half2) {
        Seam& s = garment().seams[garment().seam_count++];
        set_line(s.line1, panel1, std::move(half1));
        set_line(s.line2, panel2, std::move(half2));
        return s;
    }
    static Attachment& add_attachment(int panelNumber, std::vector<Point2> points) {
        Attachment& a = garment().attachments[garment().attachment_count++];
        set_line(a.line, panelNumber, std::move(points));
        return a;
    }
    // The tight tolerance suits moves, flips, snaps and plain scalings; results that went through
    // a float angle are compared to 1e-5 instead.
    static void expect_point(const Point2& p, double x, double y) {
        EXPECT_NEAR(p.x, x, 1e-9);
        EXPECT_NEAR(p.y, y, 1e-9);
    }

    ScopedScriptedUi ui_;
    float savedGrid_ = 30.0f;
};

}  // namespace

TEST_F(PanelOperationsTest, FlipsMirrorThePanelAndItsLinesAboutTheBoxCentre) {
    struct Case {
        const char* name;
        void (*flip)(int);
        Point2 expectedCorner0;      // of (10, 0)
        Point2 expectedLinePoint;    // of (20, 5)
    };
    const Case cases[] = {
        {"left-right", flip_panels_left_right, {50, 0}, {40, 5}},
        {"up-down", flip_panels_up_down, {10, 40}, {20, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroing the counts lets each case reuse the same first slots without building a new
        // store.
        garment().panel_count = garment().seam_count = garment().attachment_count = 0;
        const int p = add_rectangle(10, 0, 50, 40);
        const int other = add_rectangle(100, 0, 140, 40);
        add_seam(p, {{20, 5}, {30, 5}}, other, {{110, 5}, {120, 5}});
        add_attachment(p, {{20, 5}});

        // The box spans x 10 to 50 and y 0 to 40. Left-right therefore maps x to 60 - x (10 to 50,
        // 20 to 40), and up-down maps y to 40 - y (0 to 40, 5 to 35).
        c.flip(p);

        expect_point(panel(p).layout_outline[0], c.expectedCorner0.x, c.expectedCorner0.y);
        expect_point(garment().seams[0].line1.layout_points[0], c.expectedLinePoint.x, c.expectedLinePoint.y);
        expect_point(garment().attachments[0].line.layout_points[0], c.expectedLinePoint.x, c.expectedLinePoint.y);
        // The half on the other panel stays.
        expect_point(garment().seams[0].line2.layout_points[0], 110, 5);
        EXPECT_EQ(panel(p).rebuild, 1);
        EXPECT_EQ(panel(other).rebuild, 0);
        expect_point(panel(other).layout_outline[0], 100, 0);
    }
    // A panel that does not exist: nothing happens.
    flip_panels_left_right(0);
    // Two panels are in use, so 9 lies past the last number just as 0 lies before the first.
    flip_panels_left_right(9);
}

TEST_F(PanelOperationsTest, WholePanelRulesActOnlyOnChosenPanelsWithNothingFinerPicked) {
    struct Case {
        const char* name;
        // A panel is picked by its number from 1, but a vertex, seam or attachment by its index
        // from 0; -1 means nothing is picked.
        int pickedPanel, pickedVertex, pickedSeam, pickedAttachment, wholeGarment;
        bool firstMoves, secondMoves;
    };
    const Case cases[] = {
        {"picked panel", 1, -1, -1, -1, 0, true, false},
        {"select all", -1, -1, -1, -1, 1, true, true},
        {"nothing picked", -1, -1, -1, -1, 0, false, false},
        {"a seam is picked too", 1, -1, 0, -1, 0, false, false},
        {"an attachment is picked too", 1, -1, -1, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        garment().panel_count = garment().seam_count = garment().attachment_count = 0;
        add_rectangle(0, 0, 40, 20);
        add_rectangle(100, 0, 140, 20);
        add_seam(1, {{10, 10}}, 2, {{110, 10}});
        add_attachment(1, {{20, 10}});
        reset_2d_selection();
        g_pattern_pick[kPickPanel] = c.pickedPanel;
        g_pattern_pick[kPickVertex] = c.pickedVertex;
        g_pattern_pick[kPickSeam] = c.pickedSeam;
        g_pattern_pick[kPickAttachment] = c.pickedAttachment;
        g_garment_picked_whole = c.wholeGarment;

        // Rotation by a half turn about (20, 10) sends (0, 0) to (40, 20).
        rotate_garment_panels(static_cast<float>(std::numbers::pi));
        const Point2 first = panel(1).layout_outline[0];
        // One comparison serves both outcomes: the corner must be at (40, 20) exactly when the
        // case says that the panel moves.
        EXPECT_EQ(std::abs(first.x - 40) < 1e-5 && std::abs(first.y - 20) < 1e-5, c.firstMoves);
        EXPECT_EQ(panel(1).rebuild, c.firstMoves ? 1 : 0);
        EXPECT_EQ(panel(2).rebuild, c.secondMoves ? 1 : 0);
        if (c.firstMoves) {
            // The lines on the panel turn about the panel's centre.
            EXPECT_NEAR(garment().seams[0].line1.layout_points[0].x, 30, 1e-5);
            // This point, (20, 10), is the turning centre itself and so stays, while the seam
            // point at x 10 goes to 2 * 20 - 10 = 30.
            EXPECT_NEAR(garment().attachments[0].line.layout_points[0].x, 20, 1e-5);
        }
    }
}

TEST_F(PanelOperationsTest, ScaleAndMoveOfAWholePanelCarryItsLines) {
    add_rectangle(0, 0, 40, 20);
    add_rectangle(100, 0, 140, 20);
    add_seam(1, {{10, 10}, {30, 10}}, 2, {{110, 10}, {130, 10}});
    g_pattern_pick[kPickPanel] = 1;

    // Scaling works from the box centre (20, 10): corner (0, 0) goes to 20 + 2 * (0 - 20) = -20
    // and 10 + 2 * (0 - 10) = -10. The seam point (10, 10) goes to (0, 10) by the same centre, not
    // by one of its own.
    scale_garment_panels(2.0f);
    expect_point(panel(1).layout_outline[0], -20, -10);
    expect_point(panel(1).layout_outline[2], 60, 30);
    expect_point(garment().seams[0].line1.layout_points[0], 0, 10);
    expect_point(garment().seams[0].line2.layout_points[0], 110, 10);

    // Cleared again so that the last check speaks for the move and not for the scaling before it.
    garment().panels[0].rebuild = 0;
    move_garment_panels(5.0f, -3.0f);
    expect_point(panel(1).layout_outline[0], -15, -13);
    expect_point(garment().seams[0].line1.layout_points[1], 45, 7);
    expect_point(panel(2).layout_outline[0], 100, 0);
    EXPECT_EQ(panel(1).rebuild, 1);
}

TEST_F(PanelOperationsTest, VertexMovesThatBreakAnOutlineOrLeaveALinePointAreUndone) {
    struct Case {
        const char* name;
        int vertex;
        double dx, dy;
        bool kept;
        // The self-crossing case turns the lines off, so that no point left outside can be the
        // reason for its refusal.
        bool lines = true;
    };
    // Panel 1 is (0,0)-(40,20), panel 2 (60,0)-(100,20); a seam half on panel 1 runs from (5, 5)
    // to (35, 5) and an attachment point sits at (20, 15).
    const Case cases[] = {
        {"outward, clear of everything", 1, 5, 0, true},
        {"its edges would cross panel 2", 1, 30, 0, false},
        {"the outline would cross itself", 2, -20, -30, false, false},
        {"a seam point would be left outside", 1, -10, 10, false},
        {"the attachment point would be left outside", 2, -25, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        garment().panel_count = garment().seam_count = garment().attachment_count = 0;
        add_rectangle(0, 0, 40, 20);
        add_rectangle(60, 0, 100, 20);
        if (c.lines) {
            add_seam(1, {{5, 5}, {35, 5}}, 2, {{65, 5}, {95, 5}});
            add_attachment(1, {{20, 15}});
        }
        reset_2d_selection();
        g_pattern_pick[kPickPanel] = 1;
        g_pattern_pick[kPickVertex] = c.vertex;
        const Point2 before = panel(1).layout_outline[c.vertex];

        // In the second case corner (40, 0) goes to (70, 0), and the edge from there to (40, 20)
        // cuts panel 2's left side, x = 60, at a height of about 6.7. In the third, (40, 20) goes
        // to (20, -10), and its edge to (0, 20) cuts the bottom edge near x = 13.3.
        move_garment_panels(static_cast<float>(c.dx), static_cast<float>(c.dy));

        const Point2 after = panel(1).layout_outline[c.vertex];
        if (c.kept) {
            expect_point(after, before.x + c.dx, before.y + c.dy);
        } else {
            // Back exactly where it was.
            EXPECT_EQ(after.x, before.x);
            EXPECT_EQ(after.y, before.y);
        }
        // Only that vertex ever moves; the panel is marked either way.
        expect_point(panel(1).layout_outline[0], 0, 0);
        if (c.lines) expect_point(garment().seams[0].line1.layout_points[0], 5, 5);
        EXPECT_EQ(panel(1).rebuild, 1);
        // create_cloth_set leaves this pointer at the last garment slot, so the move itself must
        // have set it to the garment being edited.
        EXPECT_EQ(g_current_garment, &garment());
    }
}

TEST_F(PanelOperationsTest, VertexMoveChecksTheOutlinesOfOtherGarmentsToo) {
    add_rectangle(0, 0, 40, 20);
    // The count has to cover the second garment, whose rectangle stands where panel 2 stood in the
    // test above; the same move of 30 is refused again.
    g_cloth_sets[0].garment_count = 2;
    Garment& second = g_cloth_sets[0].garments[1];
    ClothPanel& q = second.panels[second.panel_count++];
    set_layout_rectangle(q, 60, 0, 100, 20);
    g_pattern_pick[kPickPanel] = 1;
    g_pattern_pick[kPickVertex] = 1;

    move_garment_panels(30.0f, 0.0f);

    expect_point(panel(1).layout_outline[1], 40, 0);
}

TEST_F(PanelOperationsTest, SeamAndAttachmentMovesStayOnTheirPanel) {
    add_rectangle(0, 0, 40, 20);
    add_seam(1, {{5, 5}, {15, 5}}, 1, {{5, 15}, {15, 15}});
    add_attachment(1, {{25, 10}, {35, 10}});
    PatternLine& half1 = garment().seams[0].line1;
    PatternLine& attachment = garment().attachments[0].line;

    // The whole first half moves when every point stays inside.
    g_pattern_pick[kPickPanel] = 1;
    g_pattern_pick[kPickSeam] = 0;
    g_pattern_pick[kPickSeamHalf] = 1;
    // The seam pick is finer than the panel pick, so the half moves while the outline stays.
    move_garment_panels(2.0f, 1.0f);
    expect_point(half1.layout_points[0], 7, 6);
    expect_point(panel(1).layout_outline[0], 0, 0);

    // One point would leave: nothing of the half moves.
    move_garment_panels(30.0f, 0.0f);
    expect_point(half1.layout_points[0], 7, 6);
    expect_point(half1.layout_points[1], 17, 6);

    // A refused half stops the whole move: the picked attachment stays too.
    g_pattern_pick[kPickAttachment] = 0;
    g_pattern_pick[kPickSeam] = 0;
    g_pattern_pick[kPickSeamPoint] = 1;  // a single point, which leaves: it returns
    move_garment_panels(30.0f, 0.0f);
    expect_point(half1.layout_points[1], 17, 6);
    // ...while the attachment line moves on its own terms: (25..35) + 30 leaves the panel.
    expect_point(attachment.layout_points[0], 25, 10);
    // Now both picks fit and one call moves both: the seam point from x 17 to 20, the attachment
    // from 25..35 to 28..38.
    move_garment_panels(3.0f, 0.0f);
    expect_point(half1.layout_points[1], 20, 6);
    expect_point(attachment.layout_points[0], 28, 10);

    // One attachment point.
    reset_2d_selection();
    g_pattern_pick[kPickAttachment] = 0;
    g_pattern_pick[kPickAttachmentPoint] = 1;
    move_garment_panels(10.0f, 0.0f);  // 38 + 10 leaves the panel
    expect_point(attachment.layout_points[1], 38, 10);
    move_garment_panels(1.0f, 1.0f);
    expect_point(attachment.layout_points[1], 39, 11);
    expect_point(attachment.layout_points[0], 28, 10);
    // Moving lines leaves the panel unmarked, unlike moving a vertex, which marks it even when the
    // move is undone.
    EXPECT_EQ(panel(1).rebuild, 0);
}

TEST_F(PanelOperationsTest, WholeLinesTurnAndScaleAboutTheirOwnBoxCentre) {
    add_rectangle(0, 0, 40, 20);
    add_seam(1, {{10, 10}, {20, 10}}, 1, {{10, 5}, {20, 5}});
    g_pattern_pick[kPickPanel] = 1;
    g_pattern_pick[kPickSeam] = 0;
    g_pattern_pick[kPickSeamHalf] = 2;

    // The half's own box centre is (15, 5). A positive quarter turn takes +x to +y, so the offset
    // (-5, 0) of point 0 becomes (0, -5), which gives (15, 0), and point 1 ends at (15, 10).
    rotate_garment_panels(static_cast<float>(std::numbers::pi / 2));
    PatternLine& half2 = garment().seams[0].line2;
    EXPECT_NEAR(half2.layout_points[0].x, 15, 1e-5);
    EXPECT_NEAR(half2.layout_points[0].y, 0, 1e-5);
    EXPECT_NEAR(half2.layout_points[1].y, 10, 1e-5);
    expect_point(garment().seams[0].line1.layout_points[0], 10, 10);
    expect_point(panel(1).layout_outline[0], 0, 0);

    // Still about (15, 5): y 0 becomes 5 - 2.5 and y 10 becomes 5 + 2.5.
    scale_garment_panels(0.5f);
    EXPECT_NEAR(half2.layout_points[0].y, 2.5, 1e-5);
    EXPECT_NEAR(half2.layout_points[1].y, 7.5, 1e-5);

    // A single picked point is neither turned nor scaled.
    g_pattern_pick[kPickSeamPoint] = 0;
    const Point2 before = half2.layout_points[0];
    rotate_garment_panels(1.0f);
    scale_garment_panels(3.0f);
    EXPECT_EQ(half2.layout_points[0].x, before.x);
    EXPECT_EQ(half2.layout_points[0].y, before.y);
}

TEST_F(PanelOperationsTest, SnapPutsPanelsVerticesAndLinePointsOnTheGrid) {
    add_rectangle(1, 2, 44.9, 46);
    add_seam(1, {{14, 16}, {29, 31}}, 1, {{16, 14}});

    // A picked vertex alone.
    g_pattern_pick[kPickPanel] = 1;
    g_pattern_pick[kPickVertex] = 2;
    // Each coordinate goes to the nearest multiple of 30, with 15 and 45 as the turning points
    // here: 44.9 falls to 30 while 46 rises to 60.
    snap_garment_panels();
    expect_point(panel(1).layout_outline[2], 30, 60);
    expect_point(panel(1).layout_outline[0], 1, 2);
    EXPECT_EQ(panel(1).rebuild, 1);

    // The whole panel with its lines.
    reset_2d_selection();
    g_garment_picked_whole = 1;
    // Points snap one by one, not as a rigid shift, so a panel can change its shape: x 1 goes to 0
    // but x 44.9 goes to 30. The seam point (14, 16) splits the same way, to (0, 30).
    snap_garment_panels();
    expect_point(panel(1).layout_outline[0], 0, 0);
    expect_point(panel(1).layout_outline[1], 30, 0);
    expect_point(garment().seams[0].line1.layout_points[0], 0, 30);
    expect_point(garment().seams[0].line2.layout_points[0], 30, 0);

    // One picked seam point.
    reset_2d_selection();
    // Both points are off the grid, so the unpicked one would show it if the snap touched the
    // whole half: (16, 16) would become (30, 30).
    garment().seams[0].line1.layout_points[1] = {44, 46};
    garment().seams[0].line1.layout_points[0] = {16, 16};
    g_pattern_pick[kPickSeam] = 0;
    g_pattern_pick[kPickSeamHalf] = 1;
    g_pattern_pick[kPickSeamPoint] = 1;
    snap_garment_panels();
    expect_point(garment().seams[0].line1.layout_points[1], 30, 60);
    expect_point(garment().seams[0].line1.layout_points[0], 16, 16);
}

TEST_F(PanelOperationsTest, NothingHappensWithoutAClothSetOrAWorkingGarment) {
    add_rectangle(0, 0, 40, 20);
    g_garment_picked_whole = 1;
    // The whole garment is picked, so the number beyond the count is the only thing that holds the
    // move back.
    g_current_garment_number = 2;  // beyond the garment count
    move_garment_panels(5, 5);
    flip_panels_left_right(1);
    expect_point(panel(1).layout_outline[0], 0, 0);

    free_all_cloth_sets();
    // The number is valid again, which leaves the absent store as the only reason to do nothing;
    // each call has to return before it reads a garment.
    g_current_garment_number = 1;
    move_garment_panels(5, 5);
    rotate_garment_panels(1);
    scale_garment_panels(2);
    snap_garment_panels();
    flip_panels_up_down(1);
    EXPECT_EQ(g_cloth_sets, nullptr);
}

TEST_F(PanelOperationsTest, ResetClearsEveryPickElementAndSelectAll) {
    for (int32_t& e : g_pattern_pick) e = 3;
    g_garment_picked_whole = 1;
    reset_2d_selection();
    // The empty value is -1 because 0 is a real pick, such as the first seam or vertex.
    for (int32_t e : g_pattern_pick) EXPECT_EQ(e, -1);
    EXPECT_EQ(g_garment_picked_whole, 0);
}

TEST(OutlineTests, SegmentsCrossOnlyThroughStrictlyOppositeSides) {
    // An open polyline (0,0) -> (10,0) -> (10,10) -> (0,10); closed, it is a square.
    const Point2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        // The results are 1 for a segment that stays clear and -1 for one that crosses. Merely
        // touching an edge or a vertex, or running along an edge, counts as clear.
        int open, closed;
    };
    const Case cases[] = {
        {"through the bottom edge", 5, -5, 5, 5, -1, -1},
        {"through the closing edge only", -5, 5, 5, 5, 1, -1},
        {"from a vertex outwards", 10, 10, 20, 20, 1, 1},
        {"ending on an edge", 5, -5, 5, 0, 1, 1},
        {"inside", 2, 2, 8, 8, 1, 1},
        {"along an edge", 0, 0, 10, 0, 1, 1},
        {"vertical edge crossed", 5, 5, 15, 5, -1, -1},
        {"outside", 20, 20, 30, 30, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first function tests the three edges between neighbouring points; the second adds
        // the closing edge from (0, 10) back to (0, 0). Only the segment from (-5, 5) to (5, 5)
        // tells them apart, since it cuts that edge and no other.
        EXPECT_EQ(segment_crosses_outline(c.x0, c.y0, c.x1, c.y1, 4, square), c.open);
        EXPECT_EQ(segment_meets_outline(c.x0, c.y0, c.x1, c.y1, 4, square), c.closed);
    }
}

TEST(OutlineTests, PointTestFindsVerticesInsideEdgesAndOutside) {
    // A concave outline: an L.
    const Point2 ell[] = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    struct Case {
        const char* name;
        double x, y;
        // The result is 1 on or inside the outline and -1 outside. The vertex is the index of the
        // point that was hit, as 3 for (10, 10), or -1 when none was.
        int result, vertex;
    };
    const Case cases[] = {
        {"a vertex", 10, 10, 1, 3},
        {"inside the foot", 15, 5, 1, -1},
        {"inside the upright", 5, 15, 1, -1},
        {"in the notch", 15, 15, -1, -1},
        {"on an edge", 20, 5, 1, -1},
        {"on the closing edge", 0, 7, 1, -1},
        {"far away", -3, 5, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 99 is no possible answer, so the check also shows that the function writes the vertex
        // when the point lies outside.
        int vertex = 99;
        EXPECT_EQ(point_in_outline_xy(c.x, c.y, 6, ell, &vertex), c.result);
        EXPECT_EQ(vertex, c.vertex);
    }
    // An outline with no points contains nothing, and the vertex argument may be left out.
    EXPECT_EQ(point_in_outline_xy(0, 0, 0, ell), -1);
}

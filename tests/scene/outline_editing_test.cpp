/*
 * Checks editing of garment patterns: inserting and deleting points on panel outlines, seam halves
 * and attachments, and deleting whole seams, attachments and panels. The fixture builds one cloth
 * set with two garments, and the edits find their garment through the global current garment
 * number or pointer. Seams and attachments refer to panels by number, so removing a panel must
 * drop the lines on it and renumber the others. Numbers passed to the edits count from 1.
 */
#include "scene/outline_editing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scene/cloth_store.h"
#include "render/render_globals.h"

namespace {

using Points = std::vector<Point2>;

const Points kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// Copies into an array of fixed size without a check, so the caller keeps the number of points
// within its capacity.
void set_points(Point2* to, int32_t& count, const Points& points) {
    count = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i) to[i] = points[i];
}

Points points_of(const Point2* from, int32_t count) { return Points(from, from + count); }

// Exact comparison is fine here, as the test coordinates and their midpoints are small numbers
// that a double holds exactly.
bool same(const Points& a, const Points& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    }
    return true;
}

std::string describe(const Points& points) {
    std::string s;
    for (const Point2& p : points) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

// Garment 1 of the store holds three square panels named "panel 1" to "panel 3"; garment 2 one.
// Seams (tag = number): 1 between panels 2 and 1, 2 between 2 and 3, 3 between 1 and 3.
// Attachments (tag in the angle): 1 on panel 3, 2 on panel 2.
class OutlineEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        create_cloth_set();
        // Stops before the lines below would go through a null pointer if the store could not be
        // created.
        ASSERT_NE(g_cloth_sets, nullptr);
        g_cloth_sets[0].garment_count = 2;
        g_current_garment_number = 1;
        Garment& g = garment(1);
        g.panel_count = 3;
        for (int p = 0; p < 3; ++p) {
            std::snprintf(g.panels[p].name, sizeof g.panels[p].name, "panel %d", p + 1);
            set_points(g.panels[p].layout_outline, g.panels[p].outline_count, kSquare);
        }
        // Two seams touch panel 2 and one does not, so deleting that panel exercises both removal
        // and renumbering.
        const int32_t seam_panels[3][2] = {{2, 1}, {2, 3}, {1, 3}};
        g.seam_count = 3;
        for (int s = 0; s < 3; ++s) {
            g.seams[s].tag = s + 1;
            g.seams[s].line1.panel_number = seam_panels[s][0];
            g.seams[s].line2.panel_number = seam_panels[s][1];
        }
        g.attachment_count = 2;
        g.attachments[0].line.panel_number = 3;
        g.attachments[0].start_angle = 1;
        g.attachments[1].line.panel_number = 2;
        g.attachments[1].start_angle = 2;
        garment(2).panel_count = 1;
        set_points(garment(2).panels[0].layout_outline, garment(2).panels[0].outline_count, kSquare);
    }
    void TearDown() override {
        free_all_cloth_sets();
        g_drawing_enabled = true;
        g_current_garment_number = 1;
    }
    // These accessors take numbers from 1. panel, seam_half and attachment read garment 1 whatever
    // the current garment number is.
    static Garment& garment(int n) { return g_cloth_sets[0].garments[n - 1]; }
    static ClothPanel& panel(int n) { return garment(1).panels[n - 1]; }
    static PatternLine& seam_half(int s, int h) {
        return h == 1 ? garment(1).seams[s - 1].line1 : garment(1).seams[s - 1].line2;
    }
    static PatternLine& attachment(int a) { return garment(1).attachments[a - 1].line; }

    // After panel 2 went: panels 1 and 3 remain (renumbered 1, 2), seam 3 alone remains as a seam
    // between panels 1 and 2, attachment 1 alone remains on panel 2.
    void expect_panel_two_gone() {
        Garment& g = garment(1);
        // A failed ASSERT leaves only this helper, not the calling test; it keeps the lines below
        // from reading records that are no longer counted.
        ASSERT_EQ(g.panel_count, 2);
        EXPECT_STREQ(g.panels[0].name, "panel 1");
        EXPECT_STREQ(g.panels[1].name, "panel 3");
        ASSERT_EQ(g.seam_count, 1);
        EXPECT_EQ(g.seams[0].tag, 3);
        EXPECT_EQ(g.seams[0].line1.panel_number, 1);
        EXPECT_EQ(g.seams[0].line2.panel_number, 2);
        ASSERT_EQ(g.attachment_count, 1);
        EXPECT_EQ(g.attachments[0].start_angle, 1);
        EXPECT_EQ(g.attachments[0].line.panel_number, 2);
    }
};

// The new point takes position n, halfway between points n - 1 and n. An outline is closed, so at
// 1 it halves the edge from the last point (0, 10) to the first (0, 0), giving (0, 5). A seam or
// attachment line is open and has no edge before its first point, so at 1 the new point goes after
// it: (0, 0), (10, 0) gains (5, 0).
TEST_F(OutlineEditingTest, InsertedPointsLieOnTheirEdges) {
    enum Target { Outline, Seam1, Seam2, Attach };
    struct Case {
        const char* name;
        Target target;
        Points before;
        int32_t n;
        Points after;
    };
    const std::vector<Case> cases = {
        {"outline at 1: on the closing edge", Outline, kSquare, 1, {{0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"outline at 3", Outline, kSquare, 3, {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}},
        {"outline at the last point", Outline, kSquare, 4, {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}}},
        {"seam half 1 at 1: the first point stays first", Seam1, {{0, 0}, {10, 0}}, 1, {{0, 0}, {5, 0}, {10, 0}}},
        {"seam half 2 at 2", Seam2, {{0, 0}, {10, 0}, {10, 4}}, 2, {{0, 0}, {5, 0}, {10, 0}, {10, 4}}},
        {"attachment at 3", Attach, {{0, 0}, {10, 0}, {10, 4}}, 3, {{0, 0}, {10, 0}, {10, 2}, {10, 4}}},
        {"one-point line: the new point doubles it", Attach, {{3, 4}}, 1, {{3, 4}, {3, 4}}},
        {"point 0 changes nothing", Seam1, {{0, 0}, {10, 0}}, 0, {{0, 0}, {10, 0}}},
        {"point past the count changes nothing", Outline, kSquare, 5, kSquare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point2* points = nullptr;
        int32_t* count = nullptr;
        switch (c.target) {
        case Outline: points = panel(2).layout_outline; count = &panel(2).outline_count; break;
        case Seam1: points = seam_half(2, 1).layout_points; count = &seam_half(2, 1).point_count; break;
        case Seam2: points = seam_half(2, 2).layout_points; count = &seam_half(2, 2).point_count; break;
        case Attach: points = attachment(2).layout_points; count = &attachment(2).point_count; break;
        }
        // The cases share one fixture, so each writes its own starting points over what the
        // previous case left.
        set_points(points, *count, c.before);
        // Cleared so that a 1 seen afterwards can only come from this insertion.
        panel(2).rebuild = 0;
        switch (c.target) {
        case Outline: insert_outline_point(2, c.n); break;
        case Seam1: insert_seam_point(2, 1, c.n); break;
        case Seam2: insert_seam_point(2, 2, c.n); break;
        case Attach: insert_attachment_point(2, c.n); break;
        }
        const Points got = points_of(points, *count);
        EXPECT_TRUE(same(got, c.after)) << describe(got);
        // A change in size means the insertion was accepted. Only then must the panel be marked
        // for rebuilding and made the current one; nothing is demanded after a refusal.
        if (c.target == Outline && c.after.size() != c.before.size()) {
            EXPECT_EQ(panel(2).rebuild, 1);
            EXPECT_EQ(g_current_panel, &panel(2));
        }
    }
}

// The arrays have a fixed capacity. One more point would be written past the end, so a full
// outline or line must refuse it and keep its count.
TEST_F(OutlineEditingTest, FullOutlinesAndLinesTakeNoNewPoint) {
    Points outline(kMaxOutlinePoints, Point2{1, 1});
    set_points(panel(1).layout_outline, panel(1).outline_count, outline);
    insert_outline_point(1, 1);
    EXPECT_EQ(panel(1).outline_count, kMaxOutlinePoints);

    Points line(kMaxLinePoints, Point2{1, 1});
    set_points(seam_half(1, 2).layout_points, seam_half(1, 2).point_count, line);
    insert_seam_point(1, 2, 1);
    EXPECT_EQ(seam_half(1, 2).point_count, kMaxLinePoints);
}

TEST_F(OutlineEditingTest, PointDeletionsMoveLaterPointsDownAndNeverDeleteALine) {
    set_points(seam_half(1, 2).layout_points, seam_half(1, 2).point_count, {{1, 1}, {2, 2}, {3, 3}});
    // The arguments are seam, half and point. Removing (2, 2) moves (3, 3) down into its place.
    delete_seam_point(1, 2, 2);
    EXPECT_TRUE(same(points_of(seam_half(1, 2).layout_points, 2), {{1, 1}, {3, 3}}));
    EXPECT_EQ(seam_half(1, 2).point_count, 2);

    set_points(attachment(1).layout_points, attachment(1).point_count, {{4, 4}});
    // Removes the only point. The attachment record stays in the garment with a count of 0; the
    // seam below behaves the same.
    delete_attachment_point(1, 1);
    EXPECT_EQ(attachment(1).point_count, 0);
    EXPECT_EQ(garment(1).attachment_count, 2);

    set_points(seam_half(3, 1).layout_points, seam_half(3, 1).point_count, {{5, 5}});
    delete_seam_point(3, 1, 1);
    EXPECT_EQ(seam_half(3, 1).point_count, 0);
    EXPECT_EQ(garment(1).seam_count, 3);

    // Out of range: a third half, a missing seam, point 0 or past the count.
    set_points(seam_half(1, 1).layout_points, seam_half(1, 1).point_count, {{1, 1}, {2, 2}});
    delete_seam_point(1, 3, 1);
    delete_seam_point(4, 1, 1);
    delete_seam_point(1, 1, 0);
    delete_seam_point(1, 1, 3);
    EXPECT_EQ(seam_half(1, 1).point_count, 2);

    // The square still has three corners after losing one, so the panel stays and is only marked
    // for rebuilding.
    delete_outline_point(1, 1);
    EXPECT_TRUE(same(points_of(panel(1).layout_outline, panel(1).outline_count), {{10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(panel(1).rebuild, 1);
    EXPECT_EQ(garment(1).panel_count, 3);
}

// Numbers are positions: once seam 1 is gone, the seam tagged 3 is number 2, so asking for number
// 3 finds nothing.
TEST_F(OutlineEditingTest, SeamAndAttachmentDeletionShiftTheLaterRecords) {
    delete_seam(1);
    ASSERT_EQ(garment(1).seam_count, 2);
    EXPECT_EQ(garment(1).seams[0].tag, 2);
    EXPECT_EQ(garment(1).seams[1].tag, 3);
    delete_seam(3);  // past the count now
    EXPECT_EQ(garment(1).seam_count, 2);

    delete_attachment(1);
    ASSERT_EQ(garment(1).attachment_count, 1);
    EXPECT_EQ(garment(1).attachments[0].start_angle, 2);
}

TEST_F(OutlineEditingTest, DeletingAPanelRemovesItsLinesAndRenumbersTheRest) {
    // delete_panel is called directly here, so the test sets the current garment itself.
    g_current_garment = &garment(1);
    delete_panel(2);
    expect_panel_two_gone();
}

// Two points enclose no area, so taking one from a triangle removes the whole panel, with the same
// effect on seams and attachments as a direct deletion.
TEST_F(OutlineEditingTest, ATriangleOutlineLosingAPointDeletesItsPanel) {
    set_points(panel(2).layout_outline, panel(2).outline_count, {{0, 0}, {10, 0}, {0, 10}});
    g_current_garment = &garment(2);  // the outline edit makes the edited garment current itself
    delete_outline_point(2, 3);
    expect_panel_two_gone();
}

TEST_F(OutlineEditingTest, TheEditedGarmentIsTheOneTheNumberNames) {
    g_current_garment_number = 2;
    insert_outline_point(1, 3);
    EXPECT_EQ(garment(2).panels[0].outline_count, 5);
    EXPECT_EQ(panel(1).outline_count, 4);
    EXPECT_EQ(g_current_garment, &garment(2));

    // The set holds two garments. With number 3 the edits must do nothing rather than fall back on
    // the garment used last.
    g_current_garment_number = 3;  // no such garment
    insert_outline_point(1, 3);
    delete_seam(1);
    EXPECT_EQ(garment(2).panels[0].outline_count, 5);
    EXPECT_EQ(garment(1).seam_count, 3);
}

TEST_F(OutlineEditingTest, PanelDeletionNeedsACurrentClothSetAndAPanelInRange) {
    g_current_garment = &garment(1);
    delete_panel(4);
    delete_panel(0);
    g_current_cloth_set = nullptr;
    // Panel 1 exists, so only the missing current set can stop this deletion. The pointer is put
    // back straight after.
    delete_panel(1);
    g_current_cloth_set = &g_cloth_sets[0];
    EXPECT_EQ(garment(1).panel_count, 3);
    EXPECT_EQ(garment(1).seam_count, 3);
}

}  // namespace

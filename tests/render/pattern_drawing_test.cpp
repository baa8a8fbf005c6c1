// The 2D pattern drawn in the off-screen context: the grid from one cell before the visible
// corner, the current garment's panels in the line colour and other garments' in grey, the
// highlight of the 2D pick (a whole panel, one vertex, a whole garment), seam lines in their
// colours, and the outline being drawn with its red moving point, grey last segment and length.
#include "render/pattern_drawing.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene/cloth_store.h"
#include "render/motion_path_drawing.h"
#include "scene/grid_snap.h"
#include "support/gl_fixture.h"
#include "support/scripted_ui.h"
#include "gl_feedback.h"

namespace {

using Colour = std::array<float, 4>;

// Compares red, green and blue only, alpha is ignored. The 0.02 tolerance absorbs rounding yet
// keeps neighbouring greys apart: 0.7 does not pass for 0.8.
bool same_colour(const Colour& c, double r, double g, double b) {
    return std::fabs(c[0] - r) < 0.02 && std::fabs(c[1] - g) < 0.02 && std::fabs(c[2] - b) < 0.02;
}

// Judges a primitive by the colour of its first vertex alone. Feedback reports one Line per
// segment, so a closed square outline counts as 4.
int primitives_of_colour(const Feedback& fb, FeedbackPrimitive::Kind kind, double r, double g, double b) {
    int n = 0;
    for (const FeedbackPrimitive& p : fb.of(kind)) n += same_colour(p.vertices[0].colour, r, g, b);
    return n;
}

// A square panel of garment `garment` of the first cloth set, its corner at (x, y).
void add_square_panel(int garment, double x, double y, double side) {
    // Writes straight into the first cloth set, which must exist already. `garment` counts from 1,
    // hence the - 1 below.
    ClothSet& set = g_cloth_sets[0];
    // Only ever raises the count, so adding a panel to garment 1 after garment 2 does not drop
    // garment 2.
    set.garment_count = std::max(set.garment_count, garment);
    Garment& g = set.garments[garment - 1];
    // Takes the next free slot, so panels get their numbers in the order of the calls: the second
    // call for a garment makes the panel that the pick calls 2.
    ClothPanel& p = g.panels[g.panel_count++];
    // The corners run from (x, y) along x first, so vertex 1 is (x + side, y). The vertex pick
    // test relies on this order.
    const Point2 corners[4] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    std::copy(corners, corners + 4, p.layout_outline);
    p.outline_count = 4;
}

// The drawing reads global state, so SetUp puts the pick, the lines being drawn and the grid size
// into a known condition before each test, and TearDown frees the cloth sets and restores the
// grid.
class PatternDrawingTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Lives until SetUp returns, so the scripted UI covers the creation of the cloth set but
        // not the drawing in the tests.
        ScopedScriptedUi quiet;
        create_cloth_set();
        ASSERT_NE(g_cloth_sets, nullptr);
        g_current_garment_number = 1;
        // -1 stands for no pick. Zero would not do, because vertices are numbered from 0.
        std::fill(std::begin(g_pattern_pick), std::end(g_pattern_pick), -1);
        g_garment_picked_whole = 0;
        // Setting the counts to zero is enough to empty the outline, the seam and the attachment
        // being drawn; points left in their arrays are not drawn.
        g_new_outline_count = 0;
        g_new_seam.line1.point_count = g_new_seam.line2.point_count = 0;
        g_new_attachment.line.point_count = 0;
        g_show_vertices_2d = 0;
        g_grid_size = 30.0f;
        // The tests compare feedback window coordinates directly with pattern coordinates, so one
        // unit has to be one pixel here.
        set_window_ortho(64, 64);
    }
    void TearDown() override {
        free_all_cloth_sets();
        g_grid_size = 30.0f;
        g_grid_width = 20000.0f;
        g_grid_height = 16000.0f;
    }
};

// Needs no fixture, as the origin depends only on the grid size and the corner.
TEST(PatternGridOrigin, OneCellBeforeTheTruncatedCorner) {
    struct Case {
        float size, corner, origin;
    } cases[] = {
        {30, -35, -60},  // trunc(-35 / 30) = -1, then one cell more
        {30, 35, 0},
        {30, 0, -30},
        {30, -30, -60},
        {10, 95, 80},
    };
    // Truncation goes towards zero: -35 / 30 gives -1, where rounding down would give -2 and an
    // origin of -90. For 95 with cells of 10, 9.5 becomes 9, one cell less is 8, and the origin is
    // 80.
    for (const Case& c : cases) {
        g_grid_size = c.size;
        EXPECT_FLOAT_EQ(grid_origin_2d(c.corner), c.origin) << "corner " << c.corner;
    }
    g_grid_size = 30.0f;
}

TEST_F(PatternDrawingTest, GridLinesSpanTheExtentFromTheOrigin) {
    g_grid_size = 16.0f;
    g_grid_width = 64.0f;
    g_grid_height = 32.0f;
    const Feedback fb = capture_feedback([] { draw_grid_2d(0, 0); });
    // nx = 64 / 16 + 2 = 6 vertical lines; ny = 2, so 4 horizontal ones, all grey 0.8.
    std::vector<float> xs;
    for (const FeedbackPrimitive& p : fb.of(FeedbackPrimitive::Line)) {
        ASSERT_TRUE(same_colour(p.vertices[0].colour, 0.8, 0.8, 0.8));
        // Equal x at both ends marks a vertical line; horizontal ones are left out of the list.
        if (p.vertices[0].x == p.vertices[1].x) xs.push_back(p.vertices[0].x);
    }
    // Clipping keeps what falls inside the 64-pixel window: x = 0, 16, 32, 48 (and -16 clipped).
    EXPECT_NE(std::find(xs.begin(), xs.end(), 16.0f), xs.end());
    EXPECT_NE(std::find(xs.begin(), xs.end(), 48.0f), xs.end());
    // x = 8 lies in the middle of a cell, so a line there would mean the spacing is too small.
    EXPECT_EQ(std::find(xs.begin(), xs.end(), 8.0f), xs.end());

    // The second half checks real pixels. On a white background a grid line reads 0.8 * 255 = 204
    // and an untouched pixel 255.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The half-unit shift puts whole coordinates on pixel centres: x = 16 maps to 16.5, the middle
    // of column 16. Without it the line would lie on the border between two columns.
    glOrtho(-0.5, 63.5, -0.5, 63.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    draw_grid_2d(0, 0);
    // Row 5 lies between the horizontal lines at y = 0 and y = 16, so only the vertical line can
    // colour these pixels.
    EXPECT_EQ(gl_.pixel(16, 5)[0], 204);
    EXPECT_EQ(gl_.pixel(17, 5)[0], 255);
}

TEST_F(PatternDrawingTest, OtherGarmentsAreGreyAndShowNoLines) {
    add_square_panel(1, 4, 4, 20);
    add_square_panel(2, 34, 34, 20);
    Garment& second = g_cloth_sets[0].garments[1];
    second.seam_count = 1;
    second.seams[0].line1.point_count = 2;
    second.seams[0].line1.layout_points[0] = {36, 36};
    second.seams[0].line1.layout_points[1] = {50, 36};
    const Feedback fb = capture_feedback([] { draw_pattern_2d(0, 0); });
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 0, 0, 0), 4);        // garment 1
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 0.7, 0.7, 0.7), 4);  // garment 2
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 1, 0, 0), 0);        // no seam drawn
    // A drawn seam line would show its first point, so a count of zero also tells that the second
    // garment's seam was left out.
    EXPECT_EQ(fb.count(FeedbackPrimitive::Point), 0);
}

TEST_F(PatternDrawingTest, PickHighlightsByWhatIsPicked) {
    // Both squares lie wholly inside the 64-unit view, so clipping cannot change the counts.
    add_square_panel(1, 2, 2, 12);
    add_square_panel(1, 30, 30, 12);
    struct Case {
        const char* what;
        int panel, vertex, whole;
        int redPoints, redLines;
    } cases[] = {
        {"nothing", -1, -1, 0, 0, 0},
        {"panel 2", 2, -1, 0, 4, 4},
        {"vertex 1 of panel 2", 2, 1, 0, 1, 0},
        {"whole garment", -1, -1, 1, 8, 8},
    };
    // Each case sets all three globals, so nothing carries over from the case before.
    for (const Case& c : cases) {
        g_pattern_pick[0] = c.panel;
        g_pattern_pick[1] = c.vertex;
        g_garment_picked_whole = c.whole;
        const Feedback fb = capture_feedback([] { draw_pattern_2d(0, 0); });
        EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Point, 1, 0, 0), c.redPoints) << c.what;
        EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 1, 0, 0), c.redLines) << c.what;
    }
    // The picked vertex is that vertex of that panel.
    g_pattern_pick[0] = 2;
    // Panel 2 starts at (30, 30) with side 12, so its vertex 1 is at (42, 30).
    g_pattern_pick[1] = 1;
    g_garment_picked_whole = 0;
    const Feedback fb = capture_feedback([] { draw_pattern_2d(0, 0); });
    const auto points = fb.of(FeedbackPrimitive::Point);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_FLOAT_EQ(points[0].vertices[0].x, 42.0f);
    EXPECT_FLOAT_EQ(points[0].vertices[0].y, 30.0f);
}

// Red is the pick's and cyan the waist lines': the seams take the other colours, so that none
// passes for a picked line or a waist line.
TEST_F(PatternDrawingTest, SeamsInColoursOfTheirOwnAttachmentsCyan) {
    add_square_panel(1, 2, 2, 40);
    Garment& g = g_cloth_sets[0].garments[0];
    g.seam_count = 6;
    // Six seams show the colours starting over after five. They may all share the same points,
    // because feedback records each segment even where they coincide.
    for (int k = 0; k < g.seam_count; ++k) {
        Seam* s = &g.seams[k];
        s->line1.point_count = 2;
        s->line1.layout_points[0] = {5, 5};
        s->line1.layout_points[1] = {20, 5};
    }
    g.attachment_count = 1;
    g.attachments[0].line.point_count = 3;
    g.attachments[0].line.layout_points[0] = {5, 30};
    g.attachments[0].line.layout_points[1] = {15, 30};
    g.attachments[0].line.layout_points[2] = {25, 30};
    const Feedback fb = capture_feedback([] { draw_pattern_2d(0, 0); });
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 1, 0, 0), 0) << "no seam red";
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 0, 1, 1), 2) << "the attachment's two segments alone";
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 0, 1, 0), 2) << "seams 0 and 5 green";
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 0, 0, 1), 1);
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 1, 0, 1), 1);
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 1, 0.4, 0), 1);
    // Each line shows its first point only, until Show Vertices.
    EXPECT_EQ(fb.count(FeedbackPrimitive::Point), 7);
    // Adds a point for every vertex to the 7 first points: 12 for six two-point seams, 3 for the
    // attachment and 4 for the panel corners, 26 in all. The flag stays on after this test until
    // the next SetUp clears it.
    g_show_vertices_2d = 1;
    EXPECT_EQ(capture_feedback([] { draw_pattern_2d(0, 0); }).count(FeedbackPrimitive::Point), 7 + 6 * 2 + 3 + 4);
}

TEST_F(PatternDrawingTest, OutlineBeingDrawn) {
    g_new_outline.vertices[0] = {10, 10};
    g_new_outline_count = 1;
    Feedback fb = capture_feedback([] { draw_pattern_2d(0, 0); });
    // A lone point is also the last one, so it is drawn as the red moving point.
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Point, 1, 0, 0), 1);
    EXPECT_EQ(fb.count(FeedbackPrimitive::Bitmap), 0) << "no length for a single point";

    g_new_outline.vertices[1] = {40, 10};
    g_new_outline.vertices[2] = {40, 50};
    g_new_outline_count = 3;
    fb = capture_feedback([] { draw_pattern_2d(0, 0); });
    // Only the last of the three points moves; the two before it are fixed and black.
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Point, 0, 0, 0), 2);
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Point, 1, 0, 0), 1);
    const auto lines = fb.of(FeedbackPrimitive::Line);
    int blackLines = 0, greyLines = 0;
    for (const FeedbackPrimitive& l : lines) {
        // Position is checked along with colour: the fixed segment lies at y = 10 and the moving
        // one at x = 40, so other lines in the same colours are not counted.
        if (same_colour(l.vertices[0].colour, 0, 0, 0) && l.vertices[0].y < 11 && l.vertices[1].y < 11) ++blackLines;
        if (same_colour(l.vertices[0].colour, 0.5, 0.5, 0.5) && l.vertices[0].x == 40 && l.vertices[1].x == 40)
            ++greyLines;
    }
    EXPECT_EQ(blackLines, 1);
    EXPECT_EQ(greyLines, 1);
}

TEST_F(PatternDrawingTest, SeamBeingDrawnDarkensItsLastSegment) {
    g_new_seam.line1.point_count = 3;
    g_new_seam.line1.layout_points[0] = {5, 5};
    g_new_seam.line1.layout_points[1] = {20, 5};
    g_new_seam.line1.layout_points[2] = {30, 5};
    Feedback fb = capture_feedback([] { draw_pattern_2d(0, 0); });
    // Three points make two segments: the one from x = 5 to 20 is fixed and red, the one from 20
    // to 30 still moves and is dark red.
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 1, 0, 0), 1);
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 0.5, 0, 0), 1);
    // Once the second line has points, the first one is red throughout.
    g_new_seam.line2.point_count = 2;
    g_new_seam.line2.layout_points[0] = {5, 40};
    g_new_seam.line2.layout_points[1] = {20, 40};
    fb = capture_feedback([] { draw_pattern_2d(0, 0); });
    // Both red segments belong to the first line. The second line has just one segment, which is
    // its last and therefore the dark one.
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 1, 0, 0), 2);
    EXPECT_EQ(primitives_of_colour(fb, FeedbackPrimitive::Line, 0.5, 0, 0), 1);
}

}  // namespace

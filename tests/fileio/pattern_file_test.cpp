// The 2D pattern file (.2d) and the panel outlines taken from DXF drawings.
#include <cerrno>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/part_files.h"
#include "scene/cloth_store.h"
#include "fileio/dxf_pattern_import.h"
#include "fileio/pattern_file.h"
#include "platform/text_codec.h"
#include "render/render_globals.h"
#include "scene/grid_snap.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// One cloth set whose garment 1 is the one being saved or replaced.
class PatternFileTest : public testing::Test {
protected:
    // Every test starts with an existing cloth set whose garment count is 1, so garment 1 can be
    // filled directly. Reading a pattern changes the global g_grid_size, so its value is kept here
    // and put back in TearDown.
    void SetUp() override {
        create_cloth_set();
        g_cloth_sets[0].garment_count = 1;
        savedGrid_ = g_grid_size;
    }
    // These globals outlive a test object, so whatever a test opened or changed has to be undone
    // here. Otherwise the next test in the same process would start with another grid size or
    // edited garment number.
    void TearDown() override {
        free_all_cloth_sets();
        g_drawing_enabled = true;
        g_grid_size = savedGrid_;
        g_current_garment_number = 1;
    }
    // Turns the one-based garment number used by the file functions into an array index:
    // garment(2) is garments[1]. It needs an existing cloth set and does not look at
    // garment_count, so tests can reach slot 2 while the count is still 1.
    static Garment& garment(int n = 1) { return g_cloth_sets[0].garments[n - 1]; }

    // Appends at the index given by panel_count and raises the count. It fills the layout outline
    // but no grid outline, rows or mesh, because those are worked out by the reader under test.
    // The outline must fit the fixed array; nothing here checks that.
    static ClothPanel& add_panel(Garment& g, const char* name, std::vector<Point2> outline, double grid = 4.0) {
        ClothPanel& p = g.panels[g.panel_count++];
        copy_to_field(p.name, name);
        p.grid_size = grid;
        p.outline_count = static_cast<int>(outline.size());
        for (size_t k = 0; k < outline.size(); ++k) p.layout_outline[k] = outline[k];
        return p;
    }
    // The panel is a one-based number, as the file stores it, so 1 means panels[0]. Only the
    // layout points are set; the grid points stay as they were.
    static void set_line(PatternLine& line, int panel, std::vector<Point2> points) {
        line.panel_number = panel;
        line.point_count = static_cast<int>(points.size());
        for (size_t k = 0; k < points.size(); ++k) line.layout_points[k] = points[k];
    }
    // Two panels, a seam between them and a waist attachment on the first.
    static void make_pattern(Garment& g) {
        // The blocks below are appended, not replaced, so the garment must be empty beforehand. A
        // second call on the same garment would give four panels and two seams.
        copy_to_field(g.name, "裙子");
        add_panel(g, "前片", {{0, 0}, {40, 0}, {40, 60}, {0, 60}});
        // Fractions such as 100.25 and 60.5 are exact both in binary and with six decimals, so
        // they come back from the text unchanged and can be compared for equality.
        add_panel(g, "后片", {{100.25, 0}, {140, 0}, {140, 60.5}, {100.25, 60.5}});
        Seam& s = g.seams[g.seam_count++];
        s.tag = 7;
        s.active = 1;
        set_line(s.line1, 1, {{40, 10}, {40, 50}});
        // Three points here against two on line1, so a reader that used one point count for both
        // lines of a seam would be noticed.
        set_line(s.line2, 2, {{100.25, 10}, {100.25, 30}, {100.25, 50}});
        Attachment& a = g.attachments[g.attachment_count++];
        a.active = 1;
        set_line(a.line, 1, {{5, 60}, {20, 60}, {35, 60}});
        a.start_angle = 90;
        a.end_angle = 360;
        a.height = -12.5;
    }
    // The garment's layout as text, to compare a garment before and after.
    static std::string layout_of(int n) { return write_2d_garment_text(n); }

    // Collects what the program would show the user, filed by kind; the tests read the messages
    // back with texts("message").
    ScopedScriptedUi ui_;
    float savedGrid_ = 30.0f;
};

// A DXF POLYLINE entity on layer 0 with its VERTEX entities and SEQEND.
std::string dxf_polyline(const std::vector<Point2>& vertices) {
    // DXF is a list of line pairs, a group code and then its value. The header ends with a bare
    // code 0, so the word that follows, VERTEX or SEQEND, becomes its value.
    std::string s = "  0\nPOLYLINE\n  8\n0\n 66\n1\n 70\n1\n 0\n";
    // Each vertex also ends with an open code 0 for the next entity. Codes 10 and 20 carry x and
    // y, which std::to_string writes with six decimals.
    for (const Point2& v : vertices)
        s += "VERTEX\n  8\n0\n 10\n" + std::to_string(v.x) + "\n 20\n" + std::to_string(v.y) + "\n 30\n0.0\n  0\n";
    return s + "SEQEND\n";
}

}  // namespace

TEST_F(PatternFileTest, SavedPatternReopensWithTheSameNamesOutlinesAndLines) {
    const fs::path folder = fresh_test_folder("pattern_file");
    make_pattern(garment());
    const std::string path = (folder / "裙子.2d").string();
    ASSERT_TRUE(save_2d_garment_file(path, 1));

    // The garment is emptied and given another name, so what is checked after the open can only
    // have come from the file.
    clear_garment(1);
    copy_to_field(garment().name, "other");
    ASSERT_TRUE(open_2d_garment_file(path, 1));

    const Garment& g = garment();
    EXPECT_STREQ(g.name, "裙子");
    ASSERT_EQ(g.panel_count, 2);
    EXPECT_STREQ(g.panels[0].name, "前片");
    EXPECT_STREQ(g.panels[1].name, "后片");
    ASSERT_EQ(g.panels[1].outline_count, 4);
    EXPECT_DOUBLE_EQ(g.panels[1].layout_outline[0].x, 100.25);
    EXPECT_DOUBLE_EQ(g.panels[1].layout_outline[2].y, 60.5);
    // Reading brings back outlines, not meshes: each panel is marked for rebuilding and holds no
    // triangles or texture yet.
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(g.panels[p].rebuild, 1);
        EXPECT_EQ(g.panels[p].shape, 'p');
        EXPECT_EQ(g.panels[p].triangle_count, 0);
        EXPECT_EQ(g.panels[p].texture, nullptr);
        EXPECT_DOUBLE_EQ(g.panels[p].grid_size, 4.0);
    }
    ASSERT_EQ(g.seam_count, 1);
    EXPECT_EQ(g.seams[0].tag, 7);
    EXPECT_EQ(g.seams[0].active, 1);
    EXPECT_EQ(g.seams[0].line2.panel_number, 2);
    ASSERT_EQ(g.seams[0].line2.point_count, 3);
    EXPECT_DOUBLE_EQ(g.seams[0].line2.layout_points[1].y, 30);
    ASSERT_EQ(g.attachment_count, 1);
    EXPECT_EQ(g.attachments[0].active, 1);
    EXPECT_EQ(g.attachments[0].line.point_count, 3);
    EXPECT_DOUBLE_EQ(g.attachments[0].start_angle, 90);
    EXPECT_DOUBLE_EQ(g.attachments[0].end_angle, 360);
    EXPECT_DOUBLE_EQ(g.attachments[0].height, -12.5);
    // Grid coordinates are laid out again: the outline's box three grid steps from the corner.
    EXPECT_DOUBLE_EQ(g.panels[1].grid_outline[0].x, 12.0);
    // With a grid size of 4 the box starts at 3 * 4 = 12. The first outline point, layout (100.25,
    // 0), is the box's lower corner in both axes, so it lands on (12, 12).
    EXPECT_DOUBLE_EQ(g.panels[1].grid_outline[0].y, 12.0);
    // The first seam point has layout x 100.25, the panel's left edge, so it must land on the same
    // 12 as the outline. Lines have to be shifted together with their panel.
    EXPECT_DOUBLE_EQ(g.seams[0].line2.grid_points[0].x, 12.0);
    EXPECT_GT(g.panels[0].rows, 0);
    // The same text again.
    make_pattern(garment(2));
    // Garment 2 is built afresh in memory and garment 1 went through the file. Equal text means
    // that nothing the writer puts out was lost or rounded on the way.
    EXPECT_EQ(layout_of(1), layout_of(2));
    EXPECT_TRUE(ui_.ui.texts("message").empty());
}

TEST_F(PatternFileTest, WrittenTextFollowsTheBlockLayout) {
    Garment& g = garment();
    copy_to_field(g.name, "G");
    // A spacing of 2.5 instead of the helper's default 4 shows that the header line takes its
    // number from the panel.
    add_panel(g, "P", {{0, 0}, {10, 0}, {0, 10}}, 2.5);
    Seam& s = g.seams[g.seam_count++];
    s.tag = 3;
    s.active = 0;
    set_line(s.line1, 1, {{1, 1}});
    set_line(s.line2, 1, {{2, 2}});
    Attachment& a = g.attachments[g.attachment_count++];
    a.active = 1;
    set_line(a.line, 1, {{1, 2}});
    a.start_angle = 270;
    a.end_angle = 360;
    a.height = 5;
    // The order is name, grid line, panel count, panels, seam count, seams, attachment count,
    // attachments. In the seam, tag 3 comes before active 0. Each line then starts with its panel
    // number and point count, so "1 1" means panel 1 with one point, followed by the coordinates.
    // The attachment's two angles and height come after its line. Blank lines count here because
    // the whole string is compared.
    EXPECT_EQ(write_2d_garment_text(1),
              "G\n2.500000 0\n1\n"
              "P\n3\n0.000000 0.000000\n10.000000 0.000000\n0.000000 10.000000\n\n"
              "1\n\n3\n0\n\n1 1\n1.000000 1.000000\n\n1 1\n2.000000 2.000000\n\n\n"
              "1\n1\n1 1\n\n1.000000 2.000000\n270.000000 360.000000 5.000000\n\n\n"
              "\n");
}

// The format has one spacing for the whole garment, in the second line, so the reader has to copy
// it to each panel as well as to the global grid.
TEST_F(PatternFileTest, GridSizeOfTheFileGoesToEveryPanelAndTheGrid) {
    // Numbers without six decimals are accepted too, so the reader does not depend on the writer's
    // exact formatting.
    const std::string text =
        "G\n2.5 0\n2\nA\n3\n0 0\n10 0\n0 10\n\nB\n3\n20 0\n30 0\n20 10\n\n0\n\n0\n\n";
    ASSERT_TRUE(read_2d_garment_text(text, 1, "p.2d"));
    EXPECT_DOUBLE_EQ(garment().panels[0].grid_size, 2.5);
    EXPECT_DOUBLE_EQ(garment().panels[1].grid_size, 2.5);
    EXPECT_FLOAT_EQ(g_grid_size, 2.5f);
    // A successful read also makes the garment that was read the current one.
    EXPECT_EQ(g_current_garment, &garment());
}

// Values in the text are separated by white space. A name with a space would count as two values
// and an empty one as none, pushing each later number out of place, so the writer puts an
// underscore for the space and for the empty name.
TEST_F(PatternFileTest, NamesAreWrittenAsOneWord) {
    Garment& g = garment();
    copy_to_field(g.name, "my skirt");
    add_panel(g, "", {{0, 0}, {10, 0}, {0, 10}});
    const std::string text = write_2d_garment_text(1);
    // The text is read back into the garment it was written from, so the read replaces the old
    // name and panel.
    ASSERT_TRUE(read_2d_garment_text(text, 1, "p.2d"));
    EXPECT_STREQ(garment().name, "my_skirt");
    EXPECT_STREQ(garment().panels[0].name, "_");
    EXPECT_EQ(garment().panels[0].outline_count, 3);
}

TEST_F(PatternFileTest, DamagedFilesAreReportedAndChangeNothing) {
    make_pattern(garment());
    const std::string good = write_2d_garment_text(1);
    const std::string before = layout_of(1);
    const std::string damaged = "p.2d该文件已损坏，不能载入.";
    // This limit has its own message. The text of that case stops right after the 201, so the
    // count must be checked before the first panel is read; otherwise the report would be of a
    // damaged file.
    const std::string tooManyPanels = "面片数目太多，最多只能装载200个 面片!";
    // Supplies as many points as the oversized counts promise, so those cases fail on the limit
    // and not because the text ends early.
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int k = 0; k < n; ++k) out += s;
        return out;
    };
    // A valid garment up to the point where the seam count is due: one triangular panel A. The
    // cases that use it add just the seam and attachment blocks, so the panel part cannot be what
    // is refused.
    const std::string head = "G\n4 0\n1\nA\n3\n0 0\n10 0\n0 10\n\n";
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // Counts are tried just past what is accepted: 201 panels or outline points, 31 seams or
    // attachments, 501 line points. For the grid case, an outline 5000 wide at spacing 4 needs
    // 1250 steps, far over the 500 that the message allows. Line panel numbers are one-based, so
    // with one panel both 0 and 2 are out of range.
    const Case cases[] = {
        {"empty", "", damaged},
        {"cut short", good.substr(0, good.size() / 2), damaged},
        {"a word for a number", "G\n4 0\n1\nA\nthree\n", damaged},
        {"a number cut by junk", "G\n4x 0\n0\n0\n0\n", damaged},
        {"negative panel count", "G\n4 0\n-1\n0\n0\n", damaged},
        {"too many panels", "G\n4 0\n201\n", tooManyPanels},
        {"too many outline points", "G\n4 0\n1\nA\n201\n" + repeat("1 1\n", 201) + "0\n0\n", damaged},
        {"too many seams", head + "31\n", damaged},
        {"too many attachments", head + "0\n31\n", damaged},
        {"too many line points", head + "1\n0 1\n1 501\n" + repeat("1 1\n", 501) + "1 1\n1 1\n0\n", damaged},
        {"a line on a panel that is not there", head + "1\n0 1\n2 1\n1 1\n1 1\n1 1\n0\n", damaged},
        {"a line on panel 0", head + "0\n1\n1\n0 1\n1 1\n0 0 0\n", damaged},
        {"not a finite number", "G\n4 0\n1\nA\n3\n0 0\nnan 0\n0 10\n0\n0\n", damaged},
        {"no grid spacing", "G\n0 0\n1\nA\n3\n0 0\n10 0\n0 10\n0\n0\n", damaged},
        {"values after the last block", good + "5\n", damaged},
        {"fewer than three outline points", "G\n4 0\n1\nA\n2\n0 0\n10 0\n0\n0\n",
         "p.2d该文件中面片A的轮廓少于3个点，不能载入."},
        {"a grid Tarnet cannot hold", "G\n4 0\n1\nA\n3\n0 0\n5000 0\n0 10\n0\n0\n",
         "p.2d该文件中面片A的网格太大(最多500 x 500个网格点)，不能载入."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the message of the case before, so the comparison below sees exactly one
        // message, the one this text caused.
        ui_.ui.reset();
        // Many of the texts have a valid header and go wrong further on. The spacing must not
        // reach the global grid until the whole text has been accepted.
        const float grid = g_grid_size;
        EXPECT_FALSE(read_2d_garment_text(c.text, 1, "p.2d"));
        EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{c.message});
        EXPECT_EQ(layout_of(1), before);
        EXPECT_EQ(g_grid_size, grid);
    }
}

// A crossing outline is drawn wrongly but is not a damaged file, so the user gets it loaded and is
// asked to correct it.
TEST_F(PatternFileTest, SelfCrossingOutlineIsReadWithAWarning) {
    // The edge from (0, 0) to (10, 10) and the edge from (10, 0) to (0, 10) meet at (5, 5), which
    // makes the outline a bow.
    const std::string text = "G\n4 0\n1\nbow\n4\n0 0\n10 10\n10 0\n0 10\n\n0\n\n0\n\n";
    ASSERT_TRUE(read_2d_garment_text(text, 1, "p.2d"));
    EXPECT_EQ(garment().panels[0].outline_count, 4);
    EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{"面片bow的轮廓自相交叉，请修改."});
}

TEST_F(PatternFileTest, DxfPolylinesBecomePanelsWithTheAxesExchanged) {
    const auto polyline = dxf_polyline;
    // Three polylines stand inside the section and a fourth after EOF, so a reader that runs on
    // past the end marker would make four panels.
    const std::string drawing = "  0\nSECTION\n  2\nENTITIES\n" + polyline({{10, 20}, {50, 20}, {50, 80}}) +
                                polyline({{0, 0}, {5, 0}, {5, 5}, {0, 5}}) + polyline({{100, 0}, {120, 0}, {110, 9}}) +
                                "  0\nENDSEC\n  0\nEOF\n" + polyline({{0, 0}, {1, 0}, {1, 1}});
    g_current_garment_number = 1;
    ASSERT_TRUE(import_dxf_garment_text(drawing, 1, "d.dxf"));
    const Garment& g = garment();
    EXPECT_STREQ(g.name, "G1");
    ASSERT_EQ(g.panel_count, 3);  // nothing after EOF
    EXPECT_STREQ(g.panels[0].name, "G1_P1");
    EXPECT_STREQ(g.panels[1].name, "G1_P2");
    EXPECT_STREQ(g.panels[2].name, "G1_P3");
    ASSERT_EQ(g.panels[0].outline_count, 3);
    // The first vertex is (10, 20) in the drawing and becomes (20, 10) in the layout. The third,
    // (50, 80), therefore has layout x 80.
    EXPECT_DOUBLE_EQ(g.panels[0].layout_outline[0].x, 20);
    EXPECT_DOUBLE_EQ(g.panels[0].layout_outline[0].y, 10);
    EXPECT_DOUBLE_EQ(g.panels[0].layout_outline[2].x, 80);
    EXPECT_EQ(g.panels[1].outline_count, 4);
    // The drawing gives no grid spacing, so the importer sets 4.0 itself.
    EXPECT_DOUBLE_EQ(g.panels[2].grid_size, 4.0);
    EXPECT_EQ(g.panels[2].rebuild, 1);
    EXPECT_EQ(g.panels[2].shape, 'p');
    EXPECT_EQ(g.seam_count, 0);
    EXPECT_TRUE(ui_.ui.texts("message").empty());

    // Into garment 2 the names follow its number; polylines of fewer than three vertices are
    // left out and said so.
    ASSERT_TRUE(import_dxf_garment_text(polyline({{0, 0}, {5, 0}}) + polyline({{0, 0}, {5, 0}, {5, 5}}), 2, "d.dxf"));
    EXPECT_STREQ(garment(2).name, "G2");
    ASSERT_EQ(garment(2).panel_count, 1);
    // The polyline of two vertices comes first in the drawing, yet the triangle is P1: numbers go
    // to the panels that are kept, not to the polylines that were met.
    EXPECT_STREQ(garment(2).panels[0].name, "G2_P1");
    EXPECT_EQ(ui_.ui.texts("message"),
              std::vector<std::string>{"d.dxf该文件中有1条多段线少于3个顶点，没有作为面片载入."});
}

// A short polyline alone is not a failure, but an import that ends without a single panel is. It
// must then return false and keep the old garment instead of leaving an empty one.
TEST_F(PatternFileTest, DxfWithoutAPanelLeavesTheGarment) {
    make_pattern(garment());
    const std::string before = layout_of(1);
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"no polyline", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n  0\nENDSEC\n  0\nEOF\n",
         "d.dxf该文件中没有多段线(POLYLINE)，没有面片载入."},
        {"a polyline of two vertices", dxf_polyline({{0, 0}, {5, 0}}), "d.dxf该文件中有1条多段线少于3个顶点，没有作为面片载入."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.ui.reset();
        EXPECT_FALSE(import_dxf_garment_text(c.text, 1, "d.dxf"));
        EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{c.message});
        EXPECT_EQ(layout_of(1), before);
    }
}

TEST_F(PatternFileTest, DxfOfANewerReleaseWithSubclassMarkersAndANamedLayerIsRead) {
    // An R2000-style heavy polyline: handles, owners, subclass markers, a named layer, CR LF.
    std::string drawing = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nPOLYLINE\r\n  5\r\n2F\r\n330\r\n1F\r\n"
                          "100\r\nAcDbEntity\r\n  8\r\nFront Panel\r\n100\r\nAcDb2dPolyline\r\n 66\r\n     1\r\n"
                          " 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n 70\r\n     1\r\n";
    const Point2 vertices[3] = {{10, 20}, {50, 20}, {50, 80}};
    // The layer name holds a space, so the drawing has to be read by lines; splitting at white
    // space would put codes and values out of step. The handle, owner and marker pairs must be
    // passed over.
    for (const Point2& v : vertices)
        drawing += "  0\r\nVERTEX\r\n  5\r\n30\r\n330\r\n2F\r\n100\r\nAcDbEntity\r\n  8\r\nFront Panel\r\n"
                   "100\r\nAcDbVertex\r\n100\r\nAcDb2dVertex\r\n 10\r\n" + std::to_string(v.x) + "\r\n 20\r\n" +
                   std::to_string(v.y) + "\r\n 30\r\n0.0\r\n";
    drawing += "  0\r\nSEQEND\r\n  5\r\n33\r\n330\r\n2F\r\n100\r\nAcDbEntity\r\n  8\r\nFront Panel\r\n"
               "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    ASSERT_TRUE(import_dxf_garment_text(drawing, 1, "d.dxf"));
    EXPECT_TRUE(ui_.ui.texts("message").empty());
    ASSERT_EQ(garment().panel_count, 1);
    // The POLYLINE entity has a 10/20/30 point of its own. Taking it for a vertex would give four
    // outline points here.
    ASSERT_EQ(garment().panels[0].outline_count, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(garment().panels[0].layout_outline[k].x, vertices[k].y);
        EXPECT_DOUBLE_EQ(garment().panels[0].layout_outline[k].y, vertices[k].x);
    }
}

TEST_F(PatternFileTest, DamagedDrawingsAreReportedAndChangeNothing) {
    make_pattern(garment());
    const std::string before = layout_of(1);
    std::vector<Point2> many;
    // One vertex more than the 200 that the message allows.
    for (int k = 0; k < 201; ++k) many.push_back({static_cast<double>(k), 0});
    const std::string manyVertices = dxf_polyline(many);
    std::string manyPolylines;
    // Each of these is a good triangle, so the number of polylines is the one reason to refuse the
    // drawing.
    for (int k = 0; k < 201; ++k) manyPolylines += dxf_polyline({{0, 0}, {1, 0}, {0, 1}});
    // Unlike the text from dxf_polyline, this ends after a complete pair, so each case has to add
    // its own code 0 before VERTEX.
    const std::string head = "  0\nPOLYLINE\n  8\n0\n 66\n1\n 70\n1\n";
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // The first case ends on a code without its value, the second between a vertex's x and y. In
    // the third the entity is closed properly by SEQEND, so the reader must notice by itself that
    // the y never came.
    const Case cases[] = {
        {"cut inside the entity", "  0\nPOLYLINE\n  8\n0\n 66\n", "d.dxf该文件已损坏，不能载入."},
        {"cut inside a vertex", head + "  0\nVERTEX\n  8\n0\n 10\n5.0\n", "d.dxf该文件已损坏，不能载入."},
        {"a vertex without its y", head + "  0\nVERTEX\n  8\n0\n 10\n5.0\n  0\nSEQEND\n",
         "d.dxf该文件已损坏，不能载入."},
        {"a word for a coordinate", head + "  0\nVERTEX\n  8\n0\n 10\nfive\n 20\n1\n  0\nSEQEND\n",
         "d.dxf该文件已损坏，不能载入."},
        {"too many vertices", manyVertices, "d.dxf该文件中多段线的顶点太多，最多200个，不能载入."},
        {"too many polylines", manyPolylines, "面片数目太多，最多只能装载200个 面片!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.ui.reset();
        EXPECT_FALSE(import_dxf_garment_text(c.text, 1, "d.dxf"));
        EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{c.message});
        EXPECT_EQ(layout_of(1), before);
    }
}

TEST_F(PatternFileTest, OpenClothFileAddsAGarmentSlotAndMakesItTheEditedOne) {
    // Begins without any cloth set, so the open has to create one and, when it fails, take it away
    // again.
    free_all_cloth_sets();
    g_drawing_enabled = true;
    const fs::path folder = fresh_test_folder("pattern_file");
    // The extension is in capitals on purpose: choosing between the DXF import and the pattern
    // reader must not depend on case.
    const std::string drawing = (folder / "outline.DXF").string();
    {
        // The inner block keeps the handle local, and it is closed before the file is opened for
        // reading, so the buffered text is on disk by then.
        std::FILE* f = std::fopen(drawing.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs((dxf_polyline({{0, 0}, {9, 0}, {9, 9}}) + "  0\nEOF\n").c_str(), f);
        std::fclose(f);
    }
    // A missing file: the store that was made for it goes again.
    EXPECT_EQ(open_2d_cloth_file((folder / "missing.2d").string()), 0);
    EXPECT_EQ(g_cloth_sets, nullptr);
    EXPECT_TRUE(g_drawing_enabled);
    EXPECT_EQ(ui_.ui.texts("message").back(), (folder / "missing.2d").string() + "该文件不存在");

    // The result is the one-based number of the garment that was opened; 0 stands for failure.
    EXPECT_EQ(open_2d_cloth_file(drawing), 1);
    ASSERT_NE(g_cloth_sets, nullptr);
    EXPECT_EQ(g_cloth_sets[0].garment_count, 1);
    EXPECT_EQ(g_current_garment_number, 1);
    EXPECT_EQ(garment(1).panel_count, 1);

    // A saved copy opens as garment 2.
    const std::string pattern = (folder / "copy.2d").string();
    ASSERT_TRUE(save_2d_garment_file(pattern, 1));
    ui_.ui.reset();
    ui_.ui.names.push_back("G1b");  // the name is taken: the user gives another
    EXPECT_EQ(open_2d_cloth_file(pattern), 2);
    EXPECT_EQ(g_current_garment_number, 2);
    EXPECT_STREQ(garment(2).name, "G1b");
    EXPECT_DOUBLE_EQ(garment(2).panels[0].layout_outline[2].x, 9);

    // A damaged file gives its slot back.
    const std::string broken = (folder / "broken.2d").string();
    {
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        // The header promises three panels and the text stops there, so the reader fails after a
        // slot has been taken.
        std::fputs("G\n4 0\n3\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(open_2d_cloth_file(broken), 0);
    EXPECT_EQ(g_cloth_sets[0].garment_count, 2);
    // Garment 2 was being edited before the failed open and must still be the edited one.
    EXPECT_EQ(g_current_garment_number, 2);

    // At most ten garments.
    g_cloth_sets[0].garment_count = kMaxGarments;
    ui_.ui.reset();
    // The count is raised by hand and the slots are not filled. The limit applies even though the
    // file itself is good, and the count must stay at the maximum.
    EXPECT_EQ(open_2d_cloth_file(pattern), 0);
    EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{"打开的布料数量太多,最多打开10个 !"});
    EXPECT_EQ(g_cloth_sets[0].garment_count, kMaxGarments);
}

TEST_F(PatternFileTest, SaveIntoAFolderThatIsNotThereIsReported) {
    make_pattern(garment());
    const std::string path = (fresh_test_folder("pattern_file") / "no" / "such" / "p.2d").string();
    EXPECT_FALSE(save_2d_garment_file(path, 1));
    EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{path + "该文件不能写." + system_reason(ENOENT)});
    // Saving does not create the folders on the way to the file.
    EXPECT_FALSE(fs::exists(path));
}

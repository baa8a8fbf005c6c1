// The garment record in its three containers: .3d files, frame series and the scene section.
#include <cerrno>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/part_files.h"
#include "fileio/archive.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "garment/simulation_setup.h"
#include "platform/text_codec.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/lights_winds.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Little-endian bytes as the archive lays them out, with named offsets for damaging them.
class MarkedBytes {
public:
    // The cast to uint32_t comes before the shift, so a negative value is written as its two's
    // complement bytes: -1 gives FF FF FF FF, and 201 gives C9 00 00 00.
    MarkedBytes& i32(int32_t v) {
        for (int k = 0; k < 4; ++k) data.push_back(uint8_t(uint32_t(v) >> (8 * k)));
        return *this;
    }
    // The double's bit pattern is moved into an integer first, so the shifts put the lowest byte
    // first whatever the byte order of the machine running the test.
    MarkedBytes& f64(double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int k = 0; k < 8; ++k) data.push_back(uint8_t(v >> (8 * k)));
        return *this;
    }
    MarkedBytes& byte(uint8_t b) {
        data.push_back(b);
        return *this;
    }
    // Stored as the files store texts: GBK (a test folder's path may hold Chinese).
    MarkedBytes& text(const std::string& utf8) {
        // The length prefix counts GBK bytes, not UTF-8 bytes or characters: "布料" is stored with
        // length 4, though it takes 6 bytes in UTF-8. No terminator follows, so an empty text is
        // just four zero bytes.
        const std::string gbk = utf8_to_gbk(utf8);
        i32(int32_t(gbk.size()));
        data.insert(data.end(), gbk.begin(), gbk.end());
        return *this;
    }
    // A mark names the offset of the next byte to be written, so it has to stand just before its
    // value. It is kept as an offset, not a pointer, because data may move as it grows.
    MarkedBytes& mark(const std::string& name) {
        marks[name] = data.size();
        return *this;
    }
    // Overwrites four bytes in place, so the length and the other marks stay valid. A name that
    // was never marked makes marks.at throw.
    void put_i32(const std::string& name, int32_t v) {
        for (int k = 0; k < 4; ++k) data[marks.at(name) + k] = uint8_t(uint32_t(v) >> (8 * k));
    }
    void put_f64(const std::string& name, double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int k = 0; k < 8; ++k) data[marks.at(name) + k] = uint8_t(v >> (8 * k));
    }
    std::vector<uint8_t> data;
    std::map<std::string, size_t> marks;
};

// One garment record by hand: a square panel whose grid-frame outline (12, 12)..(20, 20) on a
// grid of 4 holds the 9 nodes (3..5, 3..5), written column by column; node (4, 4) fixed.
MarkedBytes hand_made_record() {
    MarkedBytes b;
    // The ten settings differ from one another, so a reader that swaps two of them is caught. The
    // first is read back as the air viscosity, the third as gravity, the fourth as the simulated
    // time and the last as the object collision friction.
    const double settings[10] = {0.3, 0.0015, 9.5, 12.0, 0.001, 0.002, 0.03, 0.0002, 0.04, 0.0003};
    for (double v : settings) b.f64(v);
    b.i32(1).i32(1).f64(0.5).f64(2.5).f64(3.0).f64(1).f64(2).f64(3);  // one directional wind
    b.text("stored garment");
    b.mark("panel_count").i32(1);
    // The numbers have to agree with each other: an extent of 32 at a grid size of 4 gives 8 rows
    // and 8 columns. The "rows" mark covers only the first of the two counts.
    b.mark("grid_size").f64(4.0).f64(32.0).f64(32.0).mark("rows").i32(8).i32(8);
    b.mark("outline_count").i32(4);
    const double layout[4][2] = {{100, 200}, {108, 200}, {108, 208}, {100, 208}};
    // The same square as in layout, shifted by (-88, -188). Divided by the grid size, 12, 16 and
    // 20 become node indices 3, 4 and 5, which is why nine nodes are written below.
    const double grid[4][2] = {{12, 12}, {20, 12}, {20, 20}, {12, 20}};
    for (int k = 0; k < 4; ++k) {
        b.f64(layout[k][0]).f64(layout[k][1]);
        // Placed between the layout pair and the grid pair of the second point, so the mark hits
        // that point's grid x, which is 20.
        if (k == 1) b.mark("grid_x1");
        b.f64(grid[k][0]).f64(grid[k][1]);
    }
    b.mark("seam_count").i32(1).i32(7).i32(0);  // tag 7, inactive
    // A line is a panel number, a point count and then the points, each one a layout pair followed
    // by a grid pair. The second point here is (108, 200) in layout and (20, 12) on the grid.
    b.i32(1).mark("line_points").i32(2);
    b.f64(100).f64(200).f64(12).f64(12).f64(108).f64(200).f64(20).f64(12);
    b.i32(1).i32(1).f64(100).f64(208).f64(12).f64(20);
    b.mark("attachment_count").i32(1).i32(0).i32(1).i32(1).f64(104).f64(204).f64(16).f64(16);
    b.f64(10.0).f64(170.0).f64(55.0);
    b.i32(1);  // simulate
    // Fifteen values are five colours of three components. The last, 0.05 * 14, is read back as
    // transparency.z, and the test repeats the same product so that exact comparison holds.
    for (int k = 0; k < 15; ++k) b.f64(0.05 * k);
    b.f64(60.0).f64(1.0).f64(0.25).byte('p');
    b.f64(1.5).f64(5.0).f64(40.0).f64(1.0).f64(20000.0).f64(0.08);
    b.mark("panel_name").text("stored panel").text("");
    // With the flag at 0 the node data follows at once; with 1, two tile counts come in between,
    // as the texture test builds it.
    b.mark("texture_flag").i32(0);
    for (int j = 3; j <= 5; ++j)
        for (int i = 3; i <= 5; ++i) {
            if (i == 4 && j == 4) b.mark("kind_44_initial");
            b.f64(i * 4.0).f64(j * 4.0).f64(0.0);
            if (i == 4 && j == 4) b.mark("kind_44");
            // The centre node is fixed, the middles of the four sides get 1 and the four corners
            // get 0.
            b.i32(i == 4 && j == 4 ? kNodeFixed : (i == 4 || j == 4 ? 1 : 0));
            // Position, texture coordinates and velocity use different multiples of i and j, so
            // swapped indices or shifted fields show up in the values. Node (5, 3), for instance,
            // gets x = 105 and u = 0.5.
            b.f64(100 + i).f64(j).f64(200 + j).f64(0.1 * i).f64(0.1 * j);
            b.f64(0.5 * i).f64(0.5 * j).f64(-1.0);
        }
    return b;
}

// Puts the three letters and the version number, seven bytes in all, before a bare record. Garment
// files may carry this tag; records appended from memory in these tests do not.
std::vector<uint8_t> tagged(const std::vector<uint8_t>& record) {
    std::vector<uint8_t> out = {'v', 'e', 'r'};
    MarkedBytes version;
    version.i32(kClothFileVersion);
    out.insert(out.end(), version.data.begin(), version.data.end());
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

// n counts from 1, as the file functions do, while set counts from 0. The cloth set table must
// already exist.
Garment& garment(int n, int set = 0) { return g_cloth_sets[set].garments[n - 1]; }

// Everything the cloth store shows to a save, plus the settings and winds a read may change.
std::vector<uint8_t> snapshot() {
    Archive ar = Archive::toMemory();
    // The current set and garment are put back after the write, so taking a snapshot does not
    // itself disturb the state that the test goes on to compare.
    ClothSet* current = g_current_cloth_set;
    Garment* current_garment = g_current_garment;
    write_cloth_set(ar);
    g_current_cloth_set = current;
    g_current_garment = current_garment;
    ar.writeInt32(g_cloth_set_count);
    // The -1 keeps a store without a table apart from a table whose first set has no garments.
    ar.writeInt32(g_cloth_sets ? g_cloth_sets[0].garment_count : -1);
    return ar.bytes();
}

class ClothFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fresh_test_folder("cloth_file");
        // Winds are global and outlive a test. Reading the hand-made record adds one, while the
        // damage test expects none, so the count starts from zero each time.
        g_wind_count = 0;
        g_time_step = g_base_time_step = 0.0;
    }
    void TearDown() override {
        // gtest runs TearDown even after a failed ASSERT has left the test body early, so the
        // cloth of one test does not reach the next.
        free_all_cloth_sets();
        g_drawing_enabled = true;
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Garment n of the first cloth set built the way the 2D view and the 3D focus build it:
    // rectangles and a triangle, one seam and one attachment (inactive), one fixed particle.
    static void build_garment(int n, const char* name, int panels) {
        // This is called again for the second and third garment, and the tests rely on it leaving
        // the garments already built in place. Garment n itself must be empty: panels are appended
        // here, but the loops below index them from 0.
        create_cloth_set();
        ClothSet& set = g_cloth_sets[0];
        if (set.garment_count < n) set.garment_count = n;
        Garment& g = garment(n);
        std::strcpy(g.name, name);
        for (int k = 0; k < panels; ++k) {
            ClothPanel& p = g.panels[g.panel_count++];
            // Panels stand 40 apart and are at most 24 wide, so they do not overlap: the square
            // spans 0..20, the triangle 40..64 and the next square 80..100.
            const double x = 40.0 * k;
            const Point2 square[] = {{x, 0}, {x + 20, 0}, {x + 20, 16}, {x, 16}};
            const Point2 triangle[] = {{x, 0}, {x + 24, 0}, {x + 10, 18}};
            const bool tri = k % 2 == 1;
            p.outline_count = tri ? 3 : 4;
            for (int i = 0; i < p.outline_count; ++i) p.layout_outline[i] = tri ? triangle[i] : square[i];
            p.shape = 'p';
            p.rebuild = 1;
            std::snprintf(p.name, sizeof p.name, "面片-%d", k + 1);
        }
        Seam& s = g.seams[g.seam_count++];
        s.tag = 3;
        s.line1 = {1, 2, {}, {{0, 0}, {20, 0}}};
        // Joins the lower edge of the first panel to that of the last. With three panels this is
        // panel 3 from x = 80 to x = 100; with one panel both lines lie on the same edge.
        s.line2 = {panels, 2, {}, {{40.0 * (panels - 1), 0}, {40.0 * (panels - 1) + 20, 0}}};
        Attachment& a = g.attachments[g.attachment_count++];
        a.line = {1, 2, {}, {{0, 16}, {20, 16}}};
        a.start_angle = 0.0;
        a.end_angle = 180.0;
        a.height = 90.0;
        // Needs the outlines from above and comes before the loops below, which walk the rows,
        // columns and node states of the finished grid.
        setup_garment_simulation(n);
        for (int k = 0; k < panels; ++k) {
            ClothPanel& p = g.panels[k];
            p.diffuse = {0.2, 0.4, 0.6, 0, 0};
            // A different value for each panel, so panels read back in the wrong order do not
            // compare equal. The velocities below depend on i and j for the same reason.
            p.fuzziness = 0.1 * k;
            for (int i = 0; i < p.rows; ++i)
                for (int j = 0; j < p.columns; ++j)
                    if (p.node_states[i][j] >= 0) p.velocities[i][j] = {0.01 * i, 0.02 * j, 0.5, 0, 0};
        }
        // Fixes the first free particle of the first panel and returns at once, so exactly one
        // node changes. Nothing placed after this loop would run once a particle is found.
        for (int i = 0; i < g.panels[0].rows; ++i)
            for (int j = 0; j < g.panels[0].columns; ++j)
                if (g.panels[0].node_states[i][j] == kNodeParticle) {
                    g.panels[0].node_states[i][j] = kNodeFixed;
                    return;
                }
    }

    fs::path dir_;
    // Takes the place of the user: queued names answer the name questions, and texts() gives back
    // what was shown of one kind, such as "message" or "ask_name".
    ScopedScriptedUi ui_;
};

// Compares one component of each vector, exactly, since doubles are stored bit for bit. The
// ASSERTs stop only this helper, not the calling test. Nodes with a negative state lie outside the
// panel and are skipped, because their other arrays carry nothing worth comparing.
void expect_same_panel(const ClothPanel& a, const ClothPanel& b) {
    EXPECT_EQ(a.rows, b.rows);
    ASSERT_EQ(a.columns, b.columns);
    ASSERT_EQ(a.outline_count, b.outline_count);
    for (int i = 0; i < a.outline_count; ++i) {
        EXPECT_EQ(a.layout_outline[i].x, b.layout_outline[i].x);
        EXPECT_EQ(a.grid_outline[i].y, b.grid_outline[i].y);
    }
    EXPECT_EQ(a.diffuse.z, b.diffuse.z);
    EXPECT_EQ(a.fuzziness, b.fuzziness);
    EXPECT_EQ(a.shape, b.shape);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.particle_count, b.particle_count);
    EXPECT_EQ(a.triangle_count, b.triangle_count);
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < a.columns; ++j) {
            SCOPED_TRACE(testing::Message() << "node " << i << "," << j);
            ASSERT_EQ(a.node_states[i][j], b.node_states[i][j]);
            if (a.node_states[i][j] < 0) continue;
            EXPECT_EQ(a.positions[i][j].x, b.positions[i][j].x);
            EXPECT_EQ(a.positions[i][j].z, b.positions[i][j].z);
            EXPECT_EQ(a.initial_positions[i][j].y, b.initial_positions[i][j].y);
            EXPECT_EQ(a.velocities[i][j].y, b.velocities[i][j].y);
        }
}

}  // namespace

TEST_F(ClothFileTest, HandMadeFileReadsFieldByField) {
    const std::vector<uint8_t> record = hand_made_record().data;
    for (bool with_tag : {true, false}) {
        SCOPED_TRACE(with_tag ? "tagged" : "untagged");
        write_file(path("hand.3d"), with_tag ? tagged(record) : record);
        // The garment needs a set to be read into. Each pass frees its cloth at the end, so the
        // untagged file cannot pass on values left by the tagged one.
        create_cloth_set();
        ASSERT_TRUE(open_garment_file(path("hand.3d"), 1));
        // A file without the tag is still accepted and counts as version 0.
        EXPECT_EQ(g_file_version, with_tag ? kClothFileVersion : 0);
        EXPECT_EQ(g_cloth_sets[0].garment_count, 1);

        EXPECT_EQ(g_air_viscosity, 0.3);
        EXPECT_EQ(g_gravity, 9.5);
        EXPECT_EQ(g_sim_time, 12.0);
        EXPECT_EQ(g_object_collision_friction, 0.0003);
        EXPECT_EQ(g_object_collision_on, 0);
        ASSERT_EQ(g_wind_count, 1);
        EXPECT_EQ(g_winds[0].type, 1);
        EXPECT_EQ(g_winds[0].end_time, 2.5);
        EXPECT_EQ(g_winds[0].position.z, 3.0);

        const Garment& g = garment(1);
        EXPECT_STREQ(g.name, "");  // the stored name is read and dropped: the garment keeps its own
        ASSERT_EQ(g.panel_count, 1);
        const ClothPanel& p = g.panels[0];
        EXPECT_STREQ(p.name, "面片-1");
        EXPECT_EQ(p.rows, 8);
        EXPECT_EQ(p.grid_outline[2].x, 20.0);
        EXPECT_EQ(p.layout_outline[2].y, 208.0);
        EXPECT_EQ(p.transparency.z, 0.05 * 14);
        EXPECT_EQ(p.shininess, 60.0);
        EXPECT_EQ(p.fuzziness, 0.25);
        EXPECT_EQ(p.upright_angle, 5.0);
        EXPECT_EQ(p.round_angle, 40.0);
        EXPECT_EQ(p.rebuild, 0);
        // Neither count is stored in the record, so both have to be worked out from the nodes
        // while reading.
        EXPECT_EQ(p.particle_count, 9);
        EXPECT_GT(p.triangle_count, 0);
        EXPECT_EQ(p.node_states[4][4], kNodeFixed);
        EXPECT_EQ(p.node_states[2][4], kNodeOutside);
        EXPECT_EQ(p.positions[5][3].x, 105.0);
        EXPECT_EQ(p.positions[5][3].u, 0.5);
        EXPECT_EQ(p.initial_positions[3][5].y, 20.0);
        EXPECT_EQ(p.velocities[3][5].y, 2.5);
        // The record holds a single velocity for each node, so the previous velocity has to be
        // filled from it as well.
        EXPECT_EQ(p.previous_velocities[3][5].z, -1.0);

        ASSERT_EQ(g.seam_count, 1);
        EXPECT_EQ(g.seams[0].tag, 7);
        EXPECT_EQ(g.seams[0].line1.point_count, 2);
        EXPECT_EQ(g.seams[0].line1.grid_points[1].x, 20.0);
        EXPECT_EQ(g.seams[0].line2.point_count, 1);
        ASSERT_EQ(g.attachment_count, 1);
        EXPECT_EQ(g.attachments[0].end_angle, 170.0);
        EXPECT_EQ(g.attachments[0].height, 55.0);
        EXPECT_EQ(g.attachments[0].line.layout_points[0].x, 104.0);
        free_all_cloth_sets();
    }
}

TEST_F(ClothFileTest, SavedGarmentReadsBackAndSavesToTheSameBytes) {
    build_garment(1, "布料A", 3);
    ASSERT_TRUE(save_garment_file(path("a.3d"), 1));

    // Into a second garment of the same name: the names are taken, the user cancels and they
    // stay. The file's own garment name is not read into the garment.
    copy_to_field(g_cloth_sets[0].garments[1].name, "布料A");
    ASSERT_TRUE(open_garment_file(path("a.3d"), 2));
    EXPECT_EQ(ui_.ui.texts("ask_name").size(), 4u);  // the garment, then each panel
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        expect_same_panel(garment(1).panels[k], garment(2).panels[k]);
    }
    EXPECT_EQ(garment(2).seams[0].line2.panel_number, 3);
    EXPECT_EQ(garment(2).attachments[0].height, 90.0);
    ASSERT_TRUE(save_garment_file(path("b.3d"), 2));
    // Equal bytes also cover the stored fields that expect_same_panel does not look at.
    EXPECT_EQ(read_file(path("a.3d")), read_file(path("b.3d")));

    // Opening again replaces the garment rather than adding to it.
    ASSERT_TRUE(open_garment_file(path("a.3d"), 2));
    EXPECT_EQ(garment(2).panel_count, 3);
    EXPECT_EQ(garment(2).seam_count, 1);
}

TEST_F(ClothFileTest, PanelNamesFollowTheGarmentNotTheFile) {
    const std::vector<uint8_t> record = hand_made_record().data;
    write_file(path("hand.3d"), tagged(record));
    build_garment(1, "布料A", 2);
    ASSERT_TRUE(open_garment_file(path("hand.3d"), 1));
    EXPECT_STREQ(garment(1).name, "布料A");
    EXPECT_EQ(garment(1).panel_count, 1);
    EXPECT_STREQ(garment(1).panels[0].name, "面片-1");

    // Appended, the record's panels follow the garment's and its lines name them.
    build_garment(2, "布料B", 2);
    Archive ar = Archive::fromBytes(record);
    // append_garment takes no garment number; it works on the current garment, so this has to be
    // set first.
    g_current_garment = &garment(2);
    ASSERT_TRUE(append_garment(ar));
    ASSERT_EQ(garment(2).panel_count, 3);
    EXPECT_STREQ(garment(2).panels[2].name, "面片-3");
    EXPECT_GT(garment(2).panels[0].particle_count, 0);
    EXPECT_EQ(garment(2).panels[2].particle_count, 9);
    // The garment was built with one seam, yet the count is 1 and not 2: the seam left is the one
    // from the record. Its panel number 1 has moved up by the two panels already there and become
    // 3.
    ASSERT_EQ(garment(2).seam_count, 1);
    EXPECT_EQ(garment(2).seams[0].line1.panel_number, 3);
    EXPECT_EQ(garment(2).attachments[0].line.panel_number, 3);
}

TEST_F(ClothFileTest, NameQuestionEndsOnCancelOrARepeatedAnswer) {
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> answers;
        const char* name;
        size_t asked;
    };
    const Case cases[] = {
        {"cancel keeps the name", {std::nullopt}, "布料A", 1},
        {"a free name is taken", {"新布料"}, "新布料", 1},
        {"a taken answer asks again", {"布料A", "新布料"}, "新布料", 2},
        {"the same taken answer twice ends it", {"布料A", "布料A", "never"}, "布料A", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build_garment(1, "布料A", 1);
        // Garment 2 has no panels, so the questions counted below are about the garment name
        // alone.
        build_garment(2, "布料A", 0);
        ui_.ui.reset();
        for (const auto& a : c.answers) ui_.ui.names.push_back(a);
        ensure_unique_garment_names(2);
        EXPECT_STREQ(garment(2).name, c.name);
        // In the last case the answer "never" stays unused, because the second "布料A" already ends
        // the questions.
        EXPECT_EQ(ui_.ui.texts("ask_name").size(), c.asked);
        // The name offered to the user is built from the garment number, here 2.
        EXPECT_EQ(ui_.ui.texts("ask_name")[0], "布料2");
        free_all_cloth_sets();
    }
}

TEST_F(ClothFileTest, FrameSeriesLoadsInOrder) {
    build_garment(1, "上衣", 2);
    build_garment(2, "裙子", 1);
    const std::string prefix = path("run");
    for (int k = 0; k <= 10; ++k) {
        // Height tells garment and frame apart: 106 can only be garment 1 in frame 6, and 206
        // garment 2 in the same frame.
        garment(1).panels[1].positions[3][3].y = 100.0 + k;
        garment(2).panels[0].positions[3][3].y = 200.0 + k;
        ASSERT_TRUE(save_garment_file(frame_file_name(prefix, 1, k), 1));
        ASSERT_TRUE(save_garment_file(frame_file_name(prefix, 2, k), 2));
    }
    EXPECT_TRUE(fs::exists(path("run_2_10.3d")));
    // Frames 0 to 10 are 11 frames, and 11 / 3 rounds down to 3 sets: frames 0, 3 and 6. Frame 9
    // lies within the range but is not loaded.
    ASSERT_TRUE(load_replay_frames(prefix, 2, 0, 10, 3));
    ASSERT_EQ(g_cloth_set_count, 3);
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        ASSERT_EQ(g_cloth_sets[m].garment_count, 2);
        EXPECT_EQ(garment(1, m).panel_count, 2);
        EXPECT_STREQ(garment(2, m).name, "裙子");
        EXPECT_EQ(garment(1, m).panels[1].positions[3][3].y, 100.0 + 3 * m);
        EXPECT_EQ(garment(2, m).panels[0].positions[3][3].y, 200.0 + 3 * m);
    }
    // A fixed particle stays fixed.
    int fixed = 0;
    const ClothPanel& p = garment(1, 2).panels[0];
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.columns; ++j) fixed += p.node_states[i][j] == kNodeFixed;
    EXPECT_EQ(fixed, 1);

    // A range that runs past the saved frames, or yields none, changes nothing.
    const std::vector<uint8_t> before = snapshot();
    // The snapshot shows equal contents, and the pointer shows that the table itself was not
    // replaced by a failed load.
    ClothSet* table = g_cloth_sets;
    EXPECT_EQ(load_replay_frames(prefix, 2, 0, 11, 1), 0);
    EXPECT_EQ(ui_.ui.texts("message").back(), path("run_1_11.3d") + "该文件不存在.");
    EXPECT_EQ(load_replay_frames(prefix, 2, 5, 4, 1), 0);
    EXPECT_EQ(load_replay_frames(prefix, 2, 0, 10, 0), 0);
    EXPECT_EQ(g_cloth_sets, table);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ClothFileTest, SceneSectionKeepsEveryGarment) {
    build_garment(1, "面片群-1", 3);
    build_garment(2, "裙子", 1);
    build_garment(3, "帽子", 2);
    Archive out = Archive::toMemory();
    write_cloth_set(out);
    const std::vector<uint8_t> section = out.bytes();

    free_all_cloth_sets();
    Archive in = Archive::fromBytes(section);
    ASSERT_TRUE(read_cloth_set(in));
    // The section must be used up to its last byte, or whatever is read next from the same archive
    // would start at the wrong place.
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(g_cloth_set_count, 1);
    ASSERT_EQ(g_cloth_sets[0].garment_count, 3);
    EXPECT_EQ(garment(1).panel_count, 3);
    EXPECT_EQ(garment(2).panel_count, 1);
    EXPECT_EQ(garment(3).panel_count, 2);
    // Unlike a garment file, the scene section does bring the garment names back.
    EXPECT_STREQ(garment(3).name, "帽子");
    EXPECT_EQ(garment(3).seams[0].line2.panel_number, 2);
    Archive again = Archive::toMemory();
    write_cloth_set(again);
    EXPECT_EQ(again.bytes(), section);

    // Merging into a scene with garments puts the records after them, up to ten garments.
    for (int expected : {6, 9}) {
        Archive merge = Archive::fromBytes(section);
        ASSERT_TRUE(read_cloth_set(merge));
        EXPECT_EQ(g_cloth_sets[0].garment_count, expected);
    }
    EXPECT_EQ(garment(9).panel_count, 2);
    const std::vector<uint8_t> before = snapshot();
    Archive too_many = Archive::fromBytes(section);
    EXPECT_FALSE(read_cloth_set(too_many));
    EXPECT_EQ(ui_.ui.texts("message").back(), "打开布料的数量太多 !");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ClothFileTest, SceneSavedDuringReplaySavesTheFrameOnShow) {
    build_garment(1, "上衣", 1);
    const std::string prefix = path("run");
    for (int k = 0; k < 2; ++k) {
        garment(1).panels[0].positions[3][3].x = 10.0 * k;
        ASSERT_TRUE(save_garment_file(frame_file_name(prefix, 1, k), 1));
    }
    ASSERT_TRUE(load_replay_frames(prefix, 1, 0, 1, 1));
    // Saving writes the current set, not the first one. Frame 1 has x = 10 and frame 0 has x = 0,
    // so the value read back tells which of the two was saved.
    g_current_cloth_set = &g_cloth_sets[1];
    Archive out = Archive::toMemory();
    write_cloth_set(out);
    EXPECT_EQ(g_cloth_set_count, 2);

    free_all_cloth_sets();
    Archive in = Archive::fromBytes(out.bytes());
    ASSERT_TRUE(read_cloth_set(in));
    ASSERT_EQ(g_cloth_sets[0].garment_count, 1);
    EXPECT_EQ(garment(1).panels[0].positions[3][3].x, 10.0);

    // Without any cloth the section is the single 0.
    free_all_cloth_sets();
    Archive empty = Archive::toMemory();
    write_cloth_set(empty);
    EXPECT_EQ(empty.bytes(), std::vector<uint8_t>({0, 0, 0, 0}));
}

TEST_F(ClothFileTest, PanelWithoutItsGridYetSurvivesTheScene) {
    build_garment(1, "面片群-1", 2);
    // Added after build_garment has run the setup, so this panel has an outline but no nodes. Its
    // rebuild flag must survive the scene, since it marks the grid as still to be made.
    ClothPanel& drawn = garment(1).panels[garment(1).panel_count++];
    const Point2 outline[] = {{0, 40}, {20, 40}, {20, 60}};
    for (int i = 0; i < 3; ++i) drawn.layout_outline[i] = outline[i];
    drawn.outline_count = 3;
    drawn.rebuild = 1;
    Archive out = Archive::toMemory();
    write_cloth_set(out);

    free_all_cloth_sets();
    Archive in = Archive::fromBytes(out.bytes());
    ASSERT_TRUE(read_cloth_set(in));
    ASSERT_EQ(garment(1).panel_count, 3);
    EXPECT_EQ(garment(1).panels[2].rebuild, 1);
    EXPECT_EQ(garment(1).panels[2].layout_outline[2].y, 60.0);
    EXPECT_GT(garment(1).panels[1].particle_count, 0);
}

TEST_F(ClothFileTest, DamagedFilesLeaveTheClothAsItWas) {
    struct Case {
        const char* what;
        void (*damage)(MarkedBytes&);
        const char* message;  // the refusal shown, or null for the damaged-file box
    };
    // Counts such as 201 panels go just over a limit, while 150 is allowed but runs out of data
    // after the one stored panel. NaN compares false with any number, so a plain "size <= 0" test
    // would let it through, and 1e300 does not fit an integer grid index.
    const Case cases[] = {
        {"201 panels", [](MarkedBytes& b) { b.put_i32("panel_count", 201); }, "面片的数目过多，最多只能有200个!"},
        {"negative panels", [](MarkedBytes& b) { b.put_i32("panel_count", -1); }, nullptr},
        {"panels beyond the data", [](MarkedBytes& b) { b.put_i32("panel_count", 150); }, nullptr},
        {"201 outline points", [](MarkedBytes& b) { b.put_i32("outline_count", 201); }, nullptr},
        {"31 seams", [](MarkedBytes& b) { b.put_i32("seam_count", 31); }, nullptr},
        {"501 line points", [](MarkedBytes& b) { b.put_i32("line_points", 501); }, nullptr},
        {"31 attachments", [](MarkedBytes& b) { b.put_i32("attachment_count", 31); }, nullptr},
        {"a huge grid", [](MarkedBytes& b) { b.put_i32("rows", 100000); }, nullptr},
        {"a negative grid", [](MarkedBytes& b) { b.put_i32("rows", -8); }, nullptr},
        {"no grid size", [](MarkedBytes& b) { b.put_f64("grid_size", std::nan("")); }, nullptr},
        {"outline off the grid", [](MarkedBytes& b) { b.put_f64("grid_x1", 1e300); }, nullptr},
        {"a particle kind no writer writes", [](MarkedBytes& b) { b.put_i32("kind_44", 11); }, nullptr},
        {"a texture flag of 2", [](MarkedBytes& b) { b.put_i32("texture_flag", 2); }, nullptr},
        {"a negative text length", [](MarkedBytes& b) { b.put_i32("panel_name", -5); }, nullptr},
    };
    build_garment(1, "布料A", 2);
    const std::vector<uint8_t> before = snapshot();
    const double gravity = g_gravity;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each case, so that one damage does not carry over into the next.
        MarkedBytes b = hand_made_record();
        c.damage(b);
        write_file(path("bad.3d"), tagged(b.data));
        ui_.ui.reset();
        EXPECT_FALSE(open_garment_file(path("bad.3d"), 1));
        ASSERT_FALSE(ui_.ui.texts("message").empty());
        EXPECT_EQ(ui_.ui.texts("message").back(),
                  c.message ? std::string(c.message) : path("bad.3d") + "该文件已损坏，不能载入.");
        EXPECT_EQ(snapshot(), before);
        // Settings and winds stand before the panels in the record, so they have already been read
        // when the damage is found. They may take effect only once the whole record has proved
        // good.
        EXPECT_EQ(g_gravity, gravity);
        EXPECT_EQ(g_wind_count, 0);
    }

    // As a frame the panel limit has its own message.
    MarkedBytes b = hand_made_record();
    b.put_i32("panel_count", 201);
    write_file(path("frame.3d"), tagged(b.data));
    EXPECT_FALSE(open_garment_frame(path("frame.3d"), 2));
    EXPECT_EQ(ui_.ui.texts("message").back(), "Can not load more than 200 panels !");

    // A file holds one record: bytes after it are damage, as a garment file and as a frame.
    const std::vector<uint8_t> good = tagged(hand_made_record().data);
    for (size_t extra : {1, 8}) {
        SCOPED_TRACE(extra);
        std::vector<uint8_t> longer = good;
        longer.resize(good.size() + extra, 0);
        write_file(path("longer.3d"), longer);
        ui_.ui.reset();
        EXPECT_FALSE(open_garment_file(path("longer.3d"), 1));
        // Comparing the whole list also checks that the user sees one message and not several.
        EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{path("longer.3d") + "该文件已损坏，不能载入."});
        ui_.ui.reset();
        EXPECT_FALSE(open_garment_frame(path("longer.3d"), 1));
        EXPECT_EQ(ui_.ui.texts("message"), std::vector<std::string>{path("longer.3d") + "该文件已损坏，不能载入."});
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(g_gravity, gravity);
    }

    // Every truncation of a good file, and of a scene section, is refused.
    for (size_t cut = 0; cut < good.size(); cut += 13) {
        SCOPED_TRACE(cut);
        write_file(path("cut.3d"), std::vector<uint8_t>(good.begin(), good.begin() + cut));
        EXPECT_FALSE(open_garment_file(path("cut.3d"), 1));
        EXPECT_FALSE(open_garment_frame(path("cut.3d"), 1));
    }
    Archive out = Archive::toMemory();
    write_cloth_set(out);
    const std::vector<uint8_t> section = out.bytes();
    // Cut 0 leaves not even the garment count. That is refused, and differs from the four zero
    // bytes written for a scene without cloth.
    for (size_t cut = 0; cut < section.size(); cut += 997) {
        SCOPED_TRACE(cut);
        Archive in = Archive::fromBytes(std::vector<uint8_t>(section.begin(), section.begin() + cut));
        EXPECT_FALSE(read_cloth_set(in));
    }
    EXPECT_EQ(snapshot(), before);

    EXPECT_FALSE(open_garment_file(path("missing.3d"), 1));
    EXPECT_EQ(ui_.ui.texts("message").back(), "找不到文件" + path("missing.3d") + ".");
    EXPECT_FALSE(open_garment_frame(path("missing.3d"), 1));
    EXPECT_EQ(ui_.ui.texts("message").back(), path("missing.3d") + "该文件不存在.");
    EXPECT_EQ(snapshot(), before);
}

// A 2 x 2 24-bit BMP.
std::vector<uint8_t> tiny_bmp() {
    MarkedBytes b;
    // 54 is the 14-byte file header plus the 40-byte info header, and also the offset of the
    // pixels. A row of two pixels takes 6 bytes and is padded to a multiple of 4, so two rows make
    // 16.
    b.byte('B').byte('M').i32(54 + 16).i32(0).i32(54);
    b.i32(40).i32(2).i32(2);
    b.byte(1).byte(0).byte(24).byte(0).i32(0).i32(16).i32(2835).i32(2835).i32(0).i32(0);
    // Pixels are stored blue, green, red: one red and one green pixel, then two bytes of padding.
    for (int row = 0; row < 2; ++row) b.byte(0).byte(0).byte(255).byte(0).byte(255).byte(0).byte(0).byte(0);
    return b.data;
}

TEST_F(ClothFileTest, TexturedPanelKeepsItsTilesAndItsImageIsCopied) {
    CTextureManager manager;
    g_texture_manager = &manager;
    const std::string image = path("cloth.bmp");
    write_file(image, tiny_bmp());
    MarkedBytes b = hand_made_record();
    // Rebuild the record with a texture: path and tiles 3 x 4 in place of the flag 0.
    MarkedBytes textured;
    // Keeps everything before the panel name, writes new name, path, flag and tile fields, then
    // goes on after the old 4-byte flag. The marks hold offsets into b and do not fit the new
    // bytes.
    textured.data.assign(b.data.begin(), b.data.begin() + b.marks.at("panel_name"));
    textured.text("stored panel").text(image).i32(1).i32(3).i32(4);
    textured.data.insert(textured.data.end(), b.data.begin() + b.marks.at("texture_flag") + 4, b.data.end());
    write_file(path("textured.3d"), tagged(textured.data));

    create_cloth_set();
    ASSERT_TRUE(open_garment_file(path("textured.3d"), 1));
    const ClothPanel& p = garment(1).panels[0];
    ASSERT_NE(p.texture, nullptr);
    EXPECT_EQ(p.texture_copy1, p.texture);
    EXPECT_EQ(p.texture->tilesAcross, 3);
    EXPECT_EQ(p.texture->tilesDown, 4);
    EXPECT_STREQ(p.texture_path, image.c_str());
    ASSERT_TRUE(save_garment_file(path("again.3d"), 1));
    ASSERT_TRUE(open_garment_file(path("again.3d"), 1));
    ASSERT_TRUE(save_garment_file(path("third.3d"), 1));
    // The two saves are compared with each other and not with the hand-made file, whose garment
    // and panel names are dropped on reading.
    EXPECT_EQ(read_file(path("again.3d")), read_file(path("third.3d")));

    // Scene saves copy the image next to the scene, into the working folder.
    const fs::path scene_folder = dir_ / "scene";
    fs::create_directories(scene_folder);
    const fs::path before = fs::current_path();
    // The copy goes to the working folder, which belongs to the whole process, so it is changed
    // just for this call and put back before the result is checked.
    fs::current_path(scene_folder);
    copy_cloth_set_textures();
    fs::current_path(before);
    EXPECT_EQ(read_file(scene_folder / "cloth.bmp"), tiny_bmp());
    // The cloth is freed while the texture manager still exists. TearDown would be too late, as it
    // runs after the local manager has been destroyed.
    free_all_cloth_sets();
    g_texture_manager = nullptr;
}

TEST_F(ClothFileTest, UnwritableFileIsReported) {
    build_garment(1, "布料A", 1);
    // The folder was never made and saving does not create it, so opening the file fails with
    // ENOENT, whose system text ends the message.
    EXPECT_FALSE(save_garment_file(path("no/such/folder/a.3d"), 1));
    EXPECT_EQ(ui_.ui.texts("message").back(), path("no/such/folder/a.3d") + "该文件不能写" + system_reason(ENOENT));
}

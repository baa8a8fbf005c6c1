/*
 * Checks the editing of texture coordinates on cloth panels and objects, from the mapping onto a
 * square of side 2000 to the choice of the item being edited. Pick records are turned into a
 * selection of grid nodes or entry indices, and the move, scale and rotate functions then change
 * just those points. The fixture empties the scene around each test and puts back the mouse mode,
 * Ctrl state and grid globals, which the pick and view functions share. Its helpers build a panel
 * or a box object when a test asks for one.
 */
#include "scene/uv_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fileio/scene_files.h"
#include "scene/cloth_store.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "scene/grid_snap.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "support/garment_frames.h"
#include "support/scene_builders.h"

namespace {

constexpr int kGrid = 5;  // particles along each side of the test panel

// The scene empty around each test, the pick globals as a fresh program has them.
class UvEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        free_scene_contents();
        saved_mode = g_mouse_mode;
        saved_ctrl = g_ctrl_down;
        // TearDown reads these back by position, so the order of size, width, height and aspect
        // has to be the same in both places.
        saved_grid = {g_grid_size, g_grid_width, g_grid_height, g_view2d_aspect};
        // With Ctrl down a pick adds to the selection instead of replacing it, so a key state left
        // from elsewhere would change the results.
        g_ctrl_down = 0;
    }
    void TearDown() override {
        free_scene_contents();
        free_object_table();
        g_mouse_mode = saved_mode;
        g_ctrl_down = saved_ctrl;
        g_grid_size = saved_grid[0];
        g_grid_width = saved_grid[1];
        g_grid_height = saved_grid[2];
        g_view2d_aspect = saved_grid[3];
        g_drawing_enabled = true;
    }

    // A 5 x 5 particle panel whose texture coordinates run 0..1 over it.
    ClothPanel& panel() {
        // The garment is built on the first call and found again by later ones, so node(),
        // positions() and the test itself work on the same panel. EXPECT_TRUE is used because the
        // ASSERT macros cannot stand in a function that returns a value.
        if (!g_cloth_sets) {
            EXPECT_TRUE(build_square_garment(1, kGrid, {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}));
        }
        return g_cloth_sets[0].garments[0].panels[0];
    }
    // Grid node of particle (i, j), counted from the panel's first particle.
    GridNode node(int i, int j) {
        // The grid can be larger than the panel, and nodes without a particle have a negative
        // state. The search goes row by row to the first particle and adds the offsets i and j to
        // it, without checking that the result still lies on the panel.
        ClothPanel& p = panel();
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.columns; ++c)
                if (p.node_states[r][c] >= 0) return {r + i, c + j};
        return {-1, -1};
    }
    std::vector<Point5> positions() {
        ClothPanel& p = panel();
        std::vector<Point5> all;
        // The rows are joined end to end, so node (r, c) is found at r * columns + c. Nodes
        // without a particle are included, which lets a test notice a stray write there too.
        for (int r = 0; r < p.rows; ++r) all.insert(all.end(), p.positions[r], p.positions[r] + p.columns);
        return all;
    }
    // An object of one triangle with four first-set entries (the last one used by no face).
    SceneObject& object() {
        // Unlike panel(), each call adds another box, so a test should call this once and keep the
        // reference.
        SceneObject* o = add_box_object("uv", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 1, 1, 0, 0});
        EXPECT_NE(o, nullptr);
        o->uv1_count = 4;
        o->uv1 = new UvPair[4]{{0.1, 0.2}, {0.9, 0.2}, {0.5, 0.8}, {0.3, 0.3}};
        o->uv1_faces = new ObjectFace[o->face_count]{};
        // Every face of the box gets the same corners 0, 1 and 2, which leaves entry 3 without a
        // face. It can still be picked and moved.
        for (int f = 0; f < o->face_count; ++f) o->uv1_faces[f] = {0, 1, 2, {}};
        return *o;
    }

    int32_t saved_mode = 0, saved_ctrl = 0;
    std::vector<float> saved_grid;
};

// Select-buffer records as a pick pass leaves them: name count, two depths, the names.
std::vector<uint32_t> hit_records(const std::vector<std::vector<uint32_t>>& records) {
    // The names {7, 3, 1} become the six words 3, 0, 0, 7, 3, 1. The depths stay zero.
    std::vector<uint32_t> buffer;
    for (const auto& names : records) {
        buffer.push_back(static_cast<uint32_t>(names.size()));
        buffer.push_back(0);
        buffer.push_back(0);
        buffer.insert(buffer.end(), names.begin(), names.end());
    }
    return buffer;
}

// Stricter than comparing the numbers: even a change from 0.0 to -0.0 is noticed, and all the
// members are covered at once.
bool same_bytes(const Point5& a, const Point5& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The factor is 2000 both ways, so u = 0.25 lies at x = 500. Nothing is clamped: -0.5 gives -1000,
// and the way back returns -0.5.
TEST(UvSquareTest, TextureCoordinatesMapOntoTheSquareAndBack) {
    struct Case {
        double u, v, x, y;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 1, 2000, 2000}, {0.25, 0.5, 500, 1000}, {-0.5, 1.5, -1000, 3000},
    };
    for (const Case& c : cases) {
        const Point2 p = uv_to_square(c.u, c.v);
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
        const UvPair back = square_to_uv(p);
        EXPECT_DOUBLE_EQ(back.u, c.u);
        EXPECT_DOUBLE_EQ(back.v, c.v);
    }
}

// A move changes the u and v of exactly the picked points by the drag x 0.001, nothing else of
// the panel; points may leave the square (the texture repeats there) and come back unchanged.
TEST_F(UvEditTest, AMoveChangesExactlyThePickedPanelCoordinates) {
    struct Case {
        std::vector<std::pair<int, int>> picked;
        float dx, dy;
    };
    const Case cases[] = {
        {{{0, 0}}, 100, 0},
        {{{2, 3}}, 0, -40},
        {{{1, 1}, {4, 4}}, 25, 50},
        {{}, 300, 300},
        {{{3, 0}}, 4000, 1500},  // far outside the square
    };
    for (const Case& c : cases) {
        PanelUvSelection selection;
        for (auto [i, j] : c.picked) selection.nodes.push_back(node(i, j));
        ClothPanel& p = panel();
        // Taken anew for each case, because the move back at the end of the previous one may leave
        // tiny rounding differences.
        const std::vector<Point5> before = positions();
        move_panel_uv_points(p, selection, c.dx, c.dy);
        const std::vector<Point5> after = positions();
        for (int r = 0; r < p.rows; ++r)
            for (int col = 0; col < p.columns; ++col) {
                const size_t k = static_cast<size_t>(r * p.columns + col);
                const bool picked = std::any_of(selection.nodes.begin(), selection.nodes.end(),
                                                [&](const GridNode& n) { return n.row == r && n.column == col; });
                if (!picked) {
                    EXPECT_TRUE(same_bytes(before[k], after[k])) << r << "," << col;
                    continue;
                }
                // A drag of 100 adds 0.1 to u, and one of 4000 adds 4.0, with no wrapping back
                // into 0..1. The position x, y, z has to stay exactly equal, since only the
                // texture moves over the cloth.
                EXPECT_DOUBLE_EQ(after[k].u, before[k].u + c.dx * 0.001);
                EXPECT_DOUBLE_EQ(after[k].v, before[k].v + c.dy * 0.001);
                EXPECT_EQ(after[k].x, before[k].x);
                EXPECT_EQ(after[k].y, before[k].y);
                EXPECT_EQ(after[k].z, before[k].z);
            }
        // Adding and then subtracting the same amount can be off in the last bits, hence the small
        // tolerance instead of equality.
        move_panel_uv_points(p, selection, -c.dx, -c.dy);
        const std::vector<Point5> back = positions();
        for (size_t k = 0; k < back.size(); ++k) {
            EXPECT_NEAR(back[k].u, before[k].u, 1e-12);
            EXPECT_NEAR(back[k].v, before[k].v, 1e-12);
        }
    }
}

TEST_F(UvEditTest, AMoveChangesExactlyThePickedObjectEntries) {
    struct Case {
        std::vector<int32_t> picked;
        float dx, dy;
    };
    const Case cases[] = {{{0}, 100, 0}, {{1, 3}, -50, 20}, {{}, 10, 10}, {{2}, 0, -2500}};
    SceneObject& o = object();
    for (const Case& c : cases) {
        // The moves are not undone here, so each case starts from the entries the previous one
        // left and needs its own copy of them.
        const std::vector<UvPair> before(o.uv1, o.uv1 + o.uv1_count);
        move_object_uv_points(o, ObjectUvSelection{c.picked}, c.dx, c.dy);
        for (int32_t e = 0; e < o.uv1_count; ++e) {
            const bool picked = std::find(c.picked.begin(), c.picked.end(), e) != c.picked.end();
            EXPECT_DOUBLE_EQ(o.uv1[e].u, before[e].u + (picked ? c.dx * 0.001 : 0.0)) << e;
            EXPECT_DOUBLE_EQ(o.uv1[e].v, before[e].v + (picked ? c.dy * 0.001 : 0.0)) << e;
        }
    }
}

// A selection outlives what it names when the grid is made smaller or the set replaced: the
// points past the record are skipped, never written.
TEST_F(UvEditTest, PickedPointsPastTheRecordAreSkipped) {
    ClothPanel& p = panel();
    // Row p.rows and column p.columns are the first ones past the grid; the other nodes test a
    // negative index and very large ones.
    const PanelUvSelection beyond{{{p.rows, 0}, {0, p.columns}, {-1, 2}, {1000000, 1000000}}};
    const std::vector<Point5> before = positions();
    move_panel_uv_points(p, beyond, 100, 100);
    // With no valid point left there is no centroid to scale or turn about, and the panel still
    // has to stay the same byte for byte.
    scale_panel_uv_points(p, beyond, 2, 2);
    rotate_panel_uv_points(p, beyond, 1);
    const std::vector<Point5> after = positions();
    for (size_t k = 0; k < after.size(); ++k) EXPECT_TRUE(same_bytes(before[k], after[k]));

    SceneObject& o = object();
    // Entry 4 is the first past the four of the set; -1 and 1 << 30 lie far from it on either
    // side.
    const ObjectUvSelection past{{4, -1, 1 << 30}};
    const std::vector<UvPair> entries(o.uv1, o.uv1 + 4);
    move_object_uv_points(o, past, 100, 100);
    scale_object_uv_points(o, past, 2, 2);
    for (int e = 0; e < 4; ++e) EXPECT_EQ(std::memcmp(&o.uv1[e], &entries[e], sizeof(UvPair)), 0);
    delete[] o.uv1;
    // uv1_count is still 4 here, so the functions have to look at the null pointer and not only at
    // the count.
    o.uv1 = nullptr;  // the set removed: every entry is past it
    move_object_uv_points(o, ObjectUvSelection{{0, 1}}, 100, 100);
    EXPECT_EQ(object_uv_point_count(o), 0);
}

TEST_F(UvEditTest, ScalingsAndTurnsKeepTheCentroid) {
    SceneObject& o = object();
    const ObjectUvSelection first_two{{0, 1}};  // (0.1, 0.2) and (0.9, 0.2): centroid (0.5, 0.2)
    struct Scale {
        float fx, fy;
        UvPair a, b;
    };
    const Scale scales[] = {
        {0.5f, 1, {0.3, 0.2}, {0.7, 0.2}},
        {2, 3, {-0.3, 0.2}, {1.3, 0.2}},
    };
    for (const Scale& s : scales) {
        o.uv1[0] = {0.1, 0.2};
        o.uv1[1] = {0.9, 0.2};
        // The centroid's u is 0.5, so 0.1 lies 0.4 to its left: the factor 0.5 brings it to 0.3
        // and the factor 2 to -0.3. Both points have v = 0.2, the centroid's own, so the v factor
        // 3 changes nothing.
        scale_object_uv_points(o, first_two, s.fx, s.fy);
        EXPECT_NEAR(o.uv1[0].u, s.a.u, 1e-6);
        EXPECT_NEAR(o.uv1[0].v, s.a.v, 1e-6);
        EXPECT_NEAR(o.uv1[1].u, s.b.u, 1e-6);
        EXPECT_NEAR(o.uv1[1].v, s.b.v, 1e-6);
    }
    o.uv1[0] = {0.1, 0.2};
    o.uv1[1] = {0.9, 0.2};
    // A positive angle turns u towards v. The offset (-0.4, 0) becomes (0, -0.4), giving (0.5,
    // -0.2), and the offset (0.4, 0) becomes (0, 0.4), giving (0.5, 0.6).
    rotate_object_uv_points(o, first_two, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(o.uv1[0].u, 0.5, 1e-6);
    EXPECT_NEAR(o.uv1[0].v, -0.2, 1e-6);
    EXPECT_NEAR(o.uv1[1].u, 0.5, 1e-6);
    EXPECT_NEAR(o.uv1[1].v, 0.6, 1e-6);
    EXPECT_DOUBLE_EQ(o.uv1[2].u, 0.5) << "an entry not picked stays";

    // A scale with the v axis off leaves every v as it was.
    ClothPanel& p = panel();
    const PanelUvSelection row{{node(0, 0), node(4, 0), node(2, 2)}};
    const std::vector<Point5> before = positions();
    const UvScaleFactors f = uv_scale_factors(100, 100, true, false);
    scale_panel_uv_points(p, row, f.x, f.y);
    const std::vector<Point5> after = positions();
    // Without this flag the test would also pass if the scaling did nothing at all.
    bool u_changed = false;
    for (size_t k = 0; k < after.size(); ++k) {
        EXPECT_DOUBLE_EQ(after[k].v, before[k].v);
        u_changed = u_changed || after[k].u != before[k].u;
    }
    EXPECT_TRUE(u_changed);
}

// The factor is 1 plus the drag times 0.001, then limited: 250 would give 1.25 and is cut to
// 1.100001, while -50 gives 0.95. A drag of -1000 would give 0 and put all points on the centroid,
// from where no later scaling could part them. An axis that is off gets the factor 1.
TEST(UvDragTest, ScaleFactorsAreHeldToTheirLimits) {
    struct Case {
        float dx, dy;
        bool x_on, y_on;
        float fx, fy;
    };
    const Case cases[] = {
        {100, 0, true, true, 1.1f, 1.0f},          // 100 pixels: 1 + 0.1
        {250, 0, true, true, 1.100001f, 1.0f},     // never more than 1.100001 a move
        {-1000, 0, true, true, 1e-6f, 1.0f},       // a factor of 0 becomes 1e-6
        {-2000, -50, true, true, -1.0f, 0.95f},    // a mirror within the limits stays
        {100, 100, true, false, 1.1f, 1.0f},       // the v axis off
        {100, 100, false, true, 1.0f, 1.1f},
    };
    for (const Case& c : cases) {
        const UvScaleFactors f = uv_scale_factors(c.dx, c.dy, c.x_on, c.y_on);
        EXPECT_FLOAT_EQ(f.x, c.fx) << c.dx;
        EXPECT_FLOAT_EQ(f.y, c.fy) << c.dy;
    }
    EXPECT_FLOAT_EQ(uv_rotation_angle(100), 0.1f);
}

// Hit records of a pick pass: four names (mode, item, row, column) for panel points, three for
// object points; anything else in the buffer is passed over, and a record claiming more names
// than the buffer holds ends the walk.
TEST_F(UvEditTest, PickedRecordsReplaceThePanelSelection) {
    const uint32_t item = 7;
    const GridNode a = node(0, 0), b = node(1, 2);
    const uint32_t mode = static_cast<uint32_t>(kPanelUvPickMode);
    auto ra = [&](GridNode n) { return std::vector<uint32_t>{mode, item, static_cast<uint32_t>(n.row), static_cast<uint32_t>(n.column)}; };
    struct Case {
        const char* what;
        std::vector<std::vector<uint32_t>> records;
        std::vector<GridNode> expected;
    };
    const ClothPanel& p = panel();
    // Node (0, 0) lies inside the grid but carries no particle, so it is refused. The name
    // 0xFFFFFFFF turns into row -1 when read as a signed number, so a check against p.rows alone
    // would let it through.
    const Case cases[] = {
        {"two points", {ra(a), ra(b)}, {a, b}},
        {"another editor's mode", {{103, item, 0}, ra(b)}, {b}},
        {"another item", {{mode, item + 1, static_cast<uint32_t>(a.row), static_cast<uint32_t>(a.column)}, ra(b)}, {b}},
        {"three names", {{mode, item, static_cast<uint32_t>(a.row)}, ra(a)}, {a}},
        {"a node outside the panel", {{mode, item, 0, 0}, ra(a)}, {a}},
        {"past the grid", {{mode, item, static_cast<uint32_t>(p.rows), 0}, {mode, item, 0xFFFFFFFFu, 1}}, {}},
        {"the same point twice", {ra(a), ra(a)}, {a}},
    };
    g_mouse_mode = kPanelUvPickMode;
    for (const Case& c : cases) {
        // The selection starts with a node that no case expects, so a leftover shows. It has to go
        // even when none of the records turns out valid.
        PanelUvSelection s{{node(4, 4)}};
        const std::vector<uint32_t> buffer = hit_records(c.records);
        select_panel_uv_points(static_cast<int>(c.records.size()), buffer.data(), static_cast<int>(buffer.size()),
                               item, p, s);
        ASSERT_EQ(s.nodes.size(), c.expected.size()) << c.what;
        for (size_t k = 0; k < s.nodes.size(); ++k) {
            EXPECT_EQ(s.nodes[k].row, c.expected[k].row) << c.what;
            EXPECT_EQ(s.nodes[k].column, c.expected[k].column) << c.what;
        }
    }
}

TEST_F(UvEditTest, PicksKeepOrAddToTheSelectionAsTheKeysSay) {
    const uint32_t item = 3;
    SceneObject& o = object();
    const uint32_t mode = static_cast<uint32_t>(kObjectUvPickMode);
    std::vector<uint32_t> buffer = hit_records({{mode, item, 1}, {mode, item, 2}});
    const int size = static_cast<int>(buffer.size());
    g_mouse_mode = kObjectUvPickMode;

    ObjectUvSelection s{{0}};
    // The hit count decides, not the buffer, which still holds two records here.
    select_object_uv_points(0, buffer.data(), size, item, o, s);
    EXPECT_EQ(s.entries, std::vector<int32_t>{0}) << "no hit leaves the selection as it was";

    select_object_uv_points(2, buffer.data(), size, item, o, s);
    EXPECT_EQ(s.entries, (std::vector<int32_t>{1, 2})) << "any hit replaces it";

    g_ctrl_down = 1;
    std::vector<uint32_t> more = hit_records({{mode, item, 3}, {mode, item, 1}});
    // The records name 3 and then 1. Entry 1 is already selected, so only 3 is added.
    select_object_uv_points(2, more.data(), static_cast<int>(more.size()), item, o, s);
    EXPECT_EQ(s.entries, (std::vector<int32_t>{1, 2, 3})) << "Ctrl adds, a point never twice";
    g_ctrl_down = 0;

    // Entry 4 is one past the set, and 0x80000000 is negative as a signed number. Ctrl is up
    // again, so the old selection is cleared although nothing replaces it.
    std::vector<uint32_t> past = hit_records({{mode, item, 4}, {mode, item, 0x80000000u}});
    select_object_uv_points(2, past.data(), static_cast<int>(past.size()), item, o, s);
    EXPECT_TRUE(s.entries.empty()) << "entries past the set are not picked";

    g_mouse_mode = 0;
    s.entries = {2};
    select_object_uv_points(2, buffer.data(), size, item, o, s);
    EXPECT_TRUE(s.entries.empty()) << "out of the pick mode the old selection goes, nothing is added";

    // More hits claimed than the buffer holds, and a record claiming a million names.
    g_mouse_mode = kObjectUvPickMode;
    std::vector<uint32_t> lying = hit_records({{mode, item, 1}});
    // The second record claims 1000000 names while one word is left in the buffer. The walk has to
    // stop there and keep entry 1 from the first record, although 50 hits were announced.
    lying.insert(lying.end(), {1000000, 0, 0, mode});
    select_object_uv_points(50, lying.data(), static_cast<int>(lying.size()), item, o, s);
    EXPECT_EQ(s.entries, std::vector<int32_t>{1});
}

TEST_F(UvEditTest, PointsAndEdgesComeFromTheRecords) {
    ClothPanel& p = panel();
    EXPECT_EQ(panel_uv_points(p).size(), static_cast<size_t>(kGrid * kGrid));
    const GridNode corner = node(0, 0);
    // A state that is not negative is therefore not enough to make a texture point; the panel
    // loses one of its 25 points.
    p.node_states[corner.row][corner.column] = 10;  // a particle kind, but not a texture point
    EXPECT_FALSE(is_panel_uv_point(p, corner.row, corner.column));
    EXPECT_EQ(panel_uv_points(p).size(), static_cast<size_t>(kGrid * kGrid - 1));

    Point2 c[3];
    ASSERT_GT(p.triangle_count, 0);
    ASSERT_TRUE(panel_triangle_corners(p, 0, c));
    const GridTriangle& t = p.triangles[0];
    EXPECT_DOUBLE_EQ(c[0].x, p.positions[t.row1][t.column1].u * 2000) << "drawn through nodes 1, 0, 2";
    EXPECT_DOUBLE_EQ(c[1].y, p.positions[t.row0][t.column0].v * 2000);
    // The triangle count itself is the first index past the end.
    EXPECT_FALSE(panel_triangle_corners(p, p.triangle_count, c));
    p.triangles[0].row2 = p.rows;
    EXPECT_FALSE(panel_triangle_corners(p, 0, c)) << "a corner past the grid";

    SceneObject& o = object();
    ASSERT_TRUE(object_uv_face_corners(o, 0, c));
    // Corner 2 is entry 2 with v = 0.8, and 0.8 * 2000 = 1600.
    EXPECT_DOUBLE_EQ(c[2].y, 1600);
    o.uv1_faces[0].c1 = 4;
    EXPECT_FALSE(object_uv_face_corners(o, 0, c)) << "an entry past the set";
    EXPECT_FALSE(object_uv_face_corners(o, o.face_count, c));
    delete[] o.uv1_faces;
    o.uv1_faces = nullptr;
    // Face 1 is asked for because face 0 was spoilt above; its corners were good, so only the
    // missing array can cause the refusal.
    EXPECT_FALSE(object_uv_face_corners(o, 1, c)) << "no faces of the set: no edges";
}

TEST_F(UvEditTest, TheViewBoxKeepsItsWidthAndAdaptsTheGrid) {
    View2DBounds view = initial_uv_view();
    EXPECT_FLOAT_EQ(view.left, -100);
    EXPECT_FLOAT_EQ(view.right, 2800);
    g_grid_size = 30;
    // The aspect is height over width, 400 / 800 = 0.5. The width stays 2900, so the height
    // becomes 1450, measured up from the bottom at -100.
    resize_uv_view(view, 800, 400);
    EXPECT_FLOAT_EQ(g_view2d_aspect, 0.5f);
    EXPECT_FLOAT_EQ(g_grid_width, 2900);
    EXPECT_FLOAT_EQ(view.top, -100 + 1450);
    EXPECT_FLOAT_EQ(g_grid_size, 30) << "96 cells across stay";

    struct Zoom {
        float d;
        float width, grid;
    };
    const Zoom zooms[] = {
        {1325, 250, 25},   // narrowed to 250: 8 cells, the grid becomes 25
        {500, 10, 1},      // would turn inside out: held at 10
        {-5000, 10010, 50},
    };
    for (const Zoom& z : zooms) {
        // The zooms build on each other. Each side moves by d, so the width shrinks by twice that:
        // 2900 - 2650 = 250, then 250 - 1000 is held at 10, then 10 + 10000 = 10010. The height
        // follows by the aspect, and the grid size changes when the cells across become too few or
        // too many.
        zoom_uv_view(view, z.d, 0);
        EXPECT_FLOAT_EQ(view.right - view.left, z.width) << z.d;
        EXPECT_FLOAT_EQ(view.top - view.bottom, z.width * 0.5f);
        EXPECT_FLOAT_EQ(g_grid_size, z.grid) << z.d;
    }
    const float left = view.left, bottom = view.bottom;
    pan_uv_view(view, 30, -20);
    EXPECT_FLOAT_EQ(view.left, left - 30) << "the picture follows the pointer";
    EXPECT_FLOAT_EQ(view.bottom, bottom + 20);
}

TEST_F(UvEditTest, ThePagesChooseTheItemToEdit) {
    // This has to run before the first garment is built, as it tests the empty scene. Items count
    // from 1, so panel 0 means none.
    EXPECT_EQ(choose_panel_uv_item(1, 1, false, false).panel, 0) << "no cloth: nothing";
    // The first argument is the garment number: garment 1 gets two panels from these calls and
    // garment 2 gets one.
    ASSERT_TRUE(build_square_garment(1, 4, {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}));
    ASSERT_TRUE(build_square_garment(1, 4, {40, 0, 0, 0, 0}, {1, 1, 1, 0, 0}));
    ASSERT_TRUE(build_square_garment(2, 4, {0, 40, 0, 0, 0}, {1, 1, 1, 0, 0}));
    struct Case {
        int garment, panel;
        bool all_garments, all_panels;
        PanelUvItem expected;
    };
    const Case cases[] = {
        {1, 2, false, false, {1, 1, 2}},
        {1, 2, false, true, {1, 1, 1}},
        {1, 2, true, false, {1, 2, 1}},  // the last garment visited wins, at its first panel
        {2, 5, false, false, {}},        // no such panel
        {3, 1, false, false, {}},
    };
    for (const Case& c : cases) {
        const PanelUvItem item = choose_panel_uv_item(c.garment, c.panel, c.all_garments, c.all_panels);
        EXPECT_EQ(item.cloth_set, c.expected.cloth_set) << c.garment << "/" << c.panel;
        EXPECT_EQ(item.garment, c.expected.garment) << c.garment << "/" << c.panel;
        EXPECT_EQ(item.panel, c.expected.panel) << c.garment << "/" << c.panel;
    }
    ASSERT_TRUE(append_selected_panel({1, 1, 2}));
    // The page asks for garment 2, panel 1, but the selected panel 2 of garment 1 takes
    // precedence.
    const PanelUvItem picked = choose_panel_uv_item(2, 1, false, false);
    EXPECT_EQ(picked.garment, 1) << "a picked panel wins";
    EXPECT_EQ(picked.panel, 2);
    EXPECT_EQ(panel_of_uv_item(picked), &g_cloth_sets[0].garments[0].panels[1]);
    clear_cloth_selection();
    EXPECT_EQ(panel_of_uv_item({1, 1, 3}), nullptr);
    EXPECT_EQ(panel_of_uv_item({2, 1, 1}), nullptr);

    for (int k = 0; k < 3; ++k) ASSERT_NE(add_box_object("b", {k * 10.0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}), nullptr);
    EXPECT_EQ(choose_object_uv_item(1, 3), 3);
    // An object without faces counts as deleted though its record stays. The range 1 to 3 then
    // falls back to object 2, and the range 3 to 3 has nothing left and gives 0.
    g_scene_objects[2].face_count = 0;  // deleted
    EXPECT_EQ(choose_object_uv_item(1, 3), 2) << "the last existing one";
    EXPECT_EQ(choose_object_uv_item(3, 3), 0);
    ASSERT_TRUE(append_selected_object(1));
    g_object_selection->active = 1;
    // Object 1 lies outside the range 2 to 3 and is still chosen, so the range does not limit an
    // active selection.
    EXPECT_EQ(choose_object_uv_item(2, 3), 1) << "an active selection's first object wins";
    clear_object_selection();
}

}  // namespace

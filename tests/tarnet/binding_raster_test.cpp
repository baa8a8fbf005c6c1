// Binding, fabric constants and rasterisation of panel outlines.
#include <gtest/gtest.h>

#include <cmath>

#include "cloth_fixture.h"

// Each test sets up panel fields, calls the cloth functions, which take no panel argument, and
// reads the outcome from the bound panel and the scene's variables. Outlines are given in length
// units and become grid nodes by division by the grid size, x giving the row and y the column.
// calcul_key_matrix then classifies the nodes as 0 for a vertex, 1 for the rest of the panel and
// -1 for outside, and cal_plg_index records the node of each vertex. The first test needs a
// process in which no scene has been bound yet, so it stands ahead of those that bind one.
TEST(TarnetBinding, WorkersBeforeAnyBindingDoNothing) {
    int32_t stable = -1;
    calcul_all_cloth_normal();
    calcul_normal_o();
    calcul_normal_dnormal();
    calcul_key_matrix();
    cal_plg_index();
    calcul_parameter();
    calculate_panel();
    calculate_force_ex();
    add_collision_force();
    calculat_new_position_velocity();
    adapte_delta_flexible(&stable);
    // Starting from -1, a 1 here proves that the call writes its result even with nothing bound.
    EXPECT_EQ(stable, 1);
}

TEST(TarnetBinding, EnvironmentDefaultsOverwriteTheCallersValues) {
    // 7 is none of the defaults, so an output that was left unwritten fails its check; the two
    // flags start at 1 for the same reason.
    double air = 7, factor = 7, gravity = 7, sd = 7, sf = 7, od = 7, of = 7;
    int32_t object_on = 1, cloth_on = 1;
    set_default_environment_data(&air, &factor, &gravity, &sd, &sf, &od, &of, &object_on, &cloth_on);
    EXPECT_EQ(air, 0.1);
    EXPECT_EQ(factor, 0.05);
    EXPECT_EQ(gravity, 10.0);
    EXPECT_EQ(sd, 0.02);
    EXPECT_EQ(od, 0.02);
    EXPECT_EQ(sf, 0.00001);
    EXPECT_EQ(of, 0.00001);
    EXPECT_EQ(object_on, 0);
    EXPECT_EQ(cloth_on, 0);
}

TEST(TarnetBinding, TheLastBoundPanelIsCurrent) {
    ClothScene scene;
    scene.bind(&scene.panels[0]);
    scene.bind(&scene.panels[1]);
    // The fields are filled in after both bind calls, so the worker has to read them through the
    // bound pointer when it runs.
    scene.panels[0].grid_size = scene.panels[1].grid_size = 4.0;
    scene.panels[0].thickness = scene.panels[1].thickness = 1.5;
    scene.panels[0].density = scene.panels[1].density = 1.0;
    calcul_parameter();
    // The scene zero-initialises its panels, so 0.0 means this slot was never written.
    EXPECT_EQ(scene.panels[0].particle_mass, 0.0);
    // Numerically half of 4 x 4 x 1.5 x 1.0.
    EXPECT_EQ(scene.panels[1].particle_mass, 12.0);
}

TEST(TarnetParameters, DefaultFabric) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 8, 8);
    // The scene already starts at 0.004, so both steps are moved away from it to show that
    // calcul_parameter sets them.
    scene.base_dt = scene.dt = 1.0;
    calcul_parameter();
    const ClothPanel& p = scene.panels[0];
    EXPECT_DOUBLE_EQ(p.particle_mass, 12.0);
    EXPECT_DOUBLE_EQ(p.stretch_uu, 1.5e6);
    EXPECT_DOUBLE_EQ(p.stretch_vv, 1.5e6);
    EXPECT_DOUBLE_EQ(p.stretch_uv, 1.5e6);
    EXPECT_DOUBLE_EQ(p.bending_uu, 6.75e9);
    EXPECT_DOUBLE_EQ(p.bending_vu, 6.75e9);
    // sqrt(0.5 * 20000 / 0.08) = sqrt(125000)
    EXPECT_NEAR(p.damping_uu, 2121320.3435596, 1e-6);
    // 6000 times the root above; the twist damping below is 900 times it. The literals are rounded
    // to seven decimals, hence a tolerance instead of an exact match.
    EXPECT_NEAR(p.damping_uv, 2121320.3435596, 1e-6);
    EXPECT_NEAR(p.twist_damping_vv, 318198.0515339, 1e-6);
    EXPECT_DOUBLE_EQ(scene.base_dt, 0.004);
    EXPECT_DOUBLE_EQ(scene.dt, 0.004);
}

TEST(TarnetParameters, NonPositiveGridSizeIsRefused) {
    // Zero is the boundary case and -4 a plain negative; a new scene per pass gives a zero mass
    // and an empty message list to compare with.
    for (double a : {0.0, -4.0}) {
        ClothScene scene;
        PanelGrid grid(scene.panels[0], 8, 8, a);
        scene.base_dt = scene.dt = 1.0;
        calcul_parameter();
        EXPECT_EQ(scene.panels[0].particle_mass, 0.0);
        // A refusal leaves the time step alone as well as the mass, and reports exactly one
        // message.
        EXPECT_EQ(scene.base_dt, 1.0);
        ASSERT_EQ(scene.messages.size(), 1u);
    }
}

namespace {

// Replaces any earlier outline. Callers do not repeat the first point at the end, and the list has
// to fit grid_outline because the count is not checked here.
void set_outline(ClothPanel& p, std::initializer_list<Point2> points) {
    p.outline_count = 0;
    for (Point2 q : points) p.grid_outline[p.outline_count++] = q;
}

}  // namespace

// A 16 x 8 rectangle with its corners on nodes: rows 3..7, columns 3..5.
TEST(TarnetRaster, RectangleOnNodes) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 11, 9);
    ClothPanel& p = scene.panels[0];
    // With a spacing of 4, (28, 20) is row 28 / 4 = 7 and column 20 / 4 = 5.
    set_outline(p, {{12, 12}, {28, 12}, {28, 20}, {12, 20}});
    calcul_key_matrix();
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            // The bounds are inclusive: nodes lying exactly on an edge belong to the panel.
            const bool inside = r >= 3 && r <= 7 && c >= 3 && c <= 5;
            const bool corner = (r == 3 || r == 7) && (c == 3 || c == 5);
            const int expected = corner ? 0 : (inside ? 1 : -1);
            EXPECT_EQ(p.node_states[r][c], expected) << r << "," << c;
        }
    cal_plg_index();
    // Same order as the outline points, so the third point (28, 20) gives {7, 5}.
    const GridNode expected[4] = {{3, 3}, {7, 3}, {7, 5}, {3, 5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.outline_nodes[i].row, expected[i].row);
        EXPECT_EQ(p.outline_nodes[i].column, expected[i].column);
    }
}

// A triangle whose slanted edge passes between nodes: the nodes nearest the edge join the panel.
TEST(TarnetRaster, SlantedEdgeMarksItsNearestNodes) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 12, 12);
    ClothPanel& p = scene.panels[0];
    set_outline(p, {{12, 12}, {32, 12}, {12, 30}});
    calcul_key_matrix();
    EXPECT_EQ(p.node_states[3][3], 0);
    EXPECT_EQ(p.node_states[8][3], 0);
    // (12, 30) lies half-way between columns 7 and 8: the lower node, inside, takes it.
    EXPECT_EQ(p.node_states[3][7], 0);
    // Only one of the two equally near nodes may become the vertex; column 8 is at y = 32, past
    // the corner.
    EXPECT_EQ(p.node_states[3][8], -1);
    // Edge from (32, 12) to (12, 30) at x = 20: y = 22.8, nearest node column 6 (24).
    EXPECT_EQ(p.node_states[5][6], 1);
    // Far corner of the bounding box stays outside.
    EXPECT_EQ(p.node_states[8][8], -1);
}

TEST(TarnetRaster, EdgeShorterThanOneCellMarksOnlyItsEnds) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 12, 12);
    ClothPanel& p = scene.panels[0];
    // Edge (12, 12) -> (13, 12.5) is shorter than a cell; the rest keeps the outline closed.
    set_outline(p, {{12, 12}, {13, 12.5}, {13, 28}, {12, 28}});
    calcul_key_matrix();
    // Counts the distinct vertex nodes, so vertices that share a node add one between them.
    int keys = 0;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) keys += p.node_states[r][c] == 0;
    EXPECT_EQ(p.node_states[3][3], 0);
    // The four vertices snap to (3, 3), (3, 3), (3, 7), (3, 7).
    EXPECT_EQ(keys, 2);
    // Row 4 lies at x = 16, while the outline reaches only x = 13, which is nearer to row 3.
    for (int c = 0; c < p.columns; ++c) EXPECT_EQ(p.node_states[4][c], -1);
}

// A diamond with its corners on nodes: the rays of the middle row pass through two vertices,
// which must count once for nodes inside and twice (or not at all) for nodes outside.
TEST(TarnetRaster, RaysThroughVerticesCountOnce) {
    ClothScene scene;
    PanelGrid grid(scene.panels[0], 11, 11);
    ClothPanel& p = scene.panels[0];
    set_outline(p, {{20, 12}, {28, 20}, {20, 28}, {12, 20}});
    calcul_key_matrix();
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            // Distance in grid steps from the centre node (5, 5). Nodes such as (4, 4), with d = 2
            // but off both axes, lie on a slanted edge and count as inside, not as vertices.
            const int d = std::abs(r - 5) + std::abs(c - 5);
            const bool vertex = d == 2 && (r == 5 || c == 5);
            const int expected = vertex ? 0 : (d <= 2 ? 1 : -1);
            EXPECT_EQ(p.node_states[r][c], expected) << r << "," << c;
        }
}

TEST(TarnetRaster, GridsBeyondTheWorkGridsOrEmptyAreRefusedUntouched) {
    struct Case {
        int rows, columns;
        double a;
    } cases[] = {{501, 10, 4.0}, {10, 501, 4.0}, {0, 10, 4.0}, {10, 0, 4.0}, {10, 10, 0.0}};
    for (const Case& k : cases) {
        ClothScene scene;
        // Storage is made for at least one node, so that the marker at [0][0] exists even when the
        // case asks for an empty grid.
        const int rows = k.rows > 0 ? k.rows : 1, cols = k.columns > 0 ? k.columns : 1;
        PanelGrid grid(scene.panels[0], rows, cols, k.a);
        ClothPanel& p = scene.panels[0];
        // Has to follow the PanelGrid constructor, which sets both sizes itself.
        p.rows = k.rows;
        p.columns = k.columns;
        set_outline(p, {{12, 12}, {28, 12}, {28, 20}});
        // 42 is not a state the rasteriser assigns, so any write to the node shows.
        p.node_states[0][0] = 42;
        calcul_key_matrix();
        cal_plg_index();
        EXPECT_EQ(p.node_states[0][0], 42) << k.rows << " x " << k.columns;
        // The first point (12, 12) would give row 3 at spacing 4; 0 is the initial value.
        EXPECT_EQ(p.outline_nodes[0].row, 0);
        // One message for each of the two refused calls.
        EXPECT_EQ(scene.messages.size(), 2u);
    }
}

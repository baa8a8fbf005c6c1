/*
 * Checks how Sutrel turns drawn seam and attachment lines into grid nodes and then moves the
 * particles on them. A test builds a SutrelScene, converts the lines with info_seaming_garment or
 * info_attach_garment and, where motion matters, calls seaming_garment or attach_garment. Distant
 * particles are driven through their forces, so expected speeds come from one explicit step under
 * those forces; close ones are placed directly, so positions are compared. Reported messages are
 * checked too, including how often they appear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "sutrel_fixture.h"

// Found by argument lookup, so at global scope like GridNode.
static bool operator==(GridNode a, GridNode b) { return a.row == b.row && a.column == b.column; }
static void PrintTo(GridNode n, std::ostream* os) { *os << "(" << n.row << ", " << n.column << ")"; }

namespace {

struct V {
    double x, y, z;
};
V xyz(const Point5& p) { return {p.x, p.y, p.z}; }
V sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V add(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V scale(V a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector must not be zero, as its length is the divisor.
V unit(V a) { return scale(a, 1.0 / std::sqrt(dot(a, a))); }

V total_force(const ClothPanel& p, GridNode n) {
    return add(xyz(p.internal_forces[n.row][n.column]), xyz(p.external_forces[n.row][n.column]));
}
// Velocity after one explicit step under the particle's total force.
V next_velocity(const ClothPanel& p, GridNode n, double dt) {
    // With dt = 0.004 and mass 12, a force of 3000 adds 3000 x 0.004 / 12 = 1 to the velocity.
    return add(xyz(p.velocities[n.row][n.column]), scale(total_force(p, n), dt / p.particle_mass));
}
double wave_speed(const ClothPanel& p) {
    return std::sqrt(p.stretch_divisor * p.elasticity / p.density);
}

std::vector<GridNode> nodes_of(const LineParticles& l) {
    return {l.nodes, l.nodes + l.particle_count};
}

void expect_near(V a, V b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// Layout points are divided by the spacing of 4, x giving the row and y the column. The steep line
// goes column by column: at y = 8 and 12 its x is 5.33 and 6.67, that is rows 1.33 and 1.67, hence
// rows 1 and 2. The corner of the bent line is listed once, and a line of one point gives no
// nodes.
TEST(SutrelLines, NodesFollowTheLineInDrawingOrder) {
    struct Case {
        const char* name;
        std::vector<Point2> points;
        std::vector<GridNode> nodes;
    };
    const std::vector<Case> cases = {
        {"rightwards", {{4, 4}, {28, 4}}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
        {"leftwards", {{28, 4}, {4, 4}}, {{7, 1}, {6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}}},
        {"bent", {{4, 4}, {12, 4}, {12, 16}}, {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {"steep", {{4, 4}, {8, 16}}, {{1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {"between nodes", {{5, 5}, {11, 5}}, {{1, 1}, {2, 1}, {3, 1}}},
        {"single point", {{4, 4}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SutrelScene s;
        s.add_panel(10, 6);
        Seam& seam = s.add_seam(1, c.points, 1, c.points);
        info_seaming_garment();
        EXPECT_EQ(nodes_of(seam.particles1), c.nodes);
        EXPECT_EQ(seam.particles1.panel_number, 1);
        EXPECT_TRUE(s.messages.empty());
    }
}

// A point exactly half-way between grid lines takes the lower node when it is inside, else the
// upper one when that is inside, else the previous point's index; a line's first point has no
// previous one and keeps the lower index, next to the point.
TEST(SutrelLines, HalfWayPointsSnapByTheTieRule) {
    struct Case {
        const char* name;
        std::vector<GridNode> outside;
        std::vector<Point2> points;
        std::vector<GridNode> nodes;
    };
    // In grid units x = 6 is row 1.5, so rows 1 and 2 compete. The last case starts at (6.5, 6.8),
    // between the outside nodes (6, 6) and (7, 7); with no previous point its row stays 6 while
    // column 6.8 rounds to 7, giving (6, 7).
    const std::vector<Case> cases = {
        {"lower node inside", {}, {{6, 4}, {6, 12}}, {{1, 1}, {1, 2}, {1, 3}}},
        {"lower node outside",
         {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}},
         {{6, 4}, {6, 12}},
         {{2, 1}, {2, 2}, {2, 3}}},
        {"first point with both tested nodes outside",
         {{6, 6}, {7, 7}},
         {{26, 27.2}, {26, 40}},
         {{6, 7}, {6, 8}, {6, 9}, {6, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SutrelScene s;
        ClothPanel& p = s.add_panel(12, 12);
        for (const GridNode& n : c.outside) p.node_states[n.row][n.column] = kNodeOutside;
        Seam& seam = s.add_seam(1, c.points, 1, c.points);
        info_seaming_garment();
        EXPECT_EQ(nodes_of(seam.particles1), c.nodes);
        EXPECT_TRUE(s.messages.empty());
    }
}

TEST(SutrelLines, LineLeavingItsPanelKeepsTheNodesSoFar) {
    struct Case {
        const char* name;
        std::vector<Point2> points;
        std::vector<GridNode> nodes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"segment crosses outside nodes", {{4, 4}, {36, 4}},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
         "Seaming/Attaching line is out of 2D cloth panel.\nPlease check your 2D design."},
        {"vertex on an outside node", {{28, 4}, {28, 12}}, {},
         "Seaming or Attaching line is out of 2D cloth panel.\nPlease check your 2D design."},
        {"segment runs past the grid frame", {{4, 4}, {4, 60}},
         {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}},
         "Seaming/Attaching line is out of 2D cloth panel.\nPlease check your 2D design."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SutrelScene s;
        s.add_panel(10, 6);
        // Rows 6 to 9 become outside, leaving rows 0 to 5. The first line therefore stops after
        // row 5, the second starts on row 7 and keeps nothing, and the third stops at column 5,
        // the last of six, although y = 60 asks for column 15.
        s.grids[0]->fill(6, 10, 0, 6, kNodeOutside);
        Attachment& a = s.add_attachment(1, c.points, 0, 90);
        info_attach_garment();
        EXPECT_EQ(nodes_of(a.particles), c.nodes);
        EXPECT_EQ(s.messages, std::vector<std::string>{c.message});
    }
}

TEST(SutrelLines, LineOfMoreThanAThousandNodesStopsThereWithOneMessage) {
    SutrelScene s;
    s.add_panel(40, 40, 1.0);
    // Zigzag over 30 rows of the panel: about 38 nodes a row.
    std::vector<Point2> zigzag;
    for (int k = 0; k < 30; ++k) {
        const double y = 1 + k;
        // Even lines run up and odd lines back, so each starts next to where the last ended. 30
        // lines of 38 nodes make 1140, more than a line can hold.
        zigzag.push_back({k % 2 ? 38.0 : 1.0, y});
        zigzag.push_back({k % 2 ? 1.0 : 38.0, y});
    }
    Attachment& a = s.add_attachment(1, zigzag, 0, 90);
    info_attach_garment();
    EXPECT_EQ(a.particles.particle_count, kMaxLineParticles);
    EXPECT_EQ(s.messages.size(), 1u);
    // Consecutive nodes stay neighbours up to the last one kept.
    for (int i = 1; i < a.particles.particle_count; ++i) {
        const GridNode p = a.particles.nodes[i - 1], q = a.particles.nodes[i];
        EXPECT_LE(std::abs(p.row - q.row) + std::abs(p.column - q.column), 1) << i;
    }
}

namespace {

// Two flat panels side by side with a seam along their column 0, nodes (0, 0) .. (0, 2).
struct SeamPair : SutrelScene {
    ClothPanel& a;
    ClothPanel& b;
    SeamPair(double gap, double mass_b = 30.0)
        : a(add_panel(4, 4)), b(add_panel(4, 4, 4.0, gap)) {
        b.particle_mass = mass_b;
        // Spacing 4 puts three nodes on each line: row 0, columns 0 to 2. They are converted here,
        // so tests can step the seam at once.
        add_seam(1, {{0, 0}, {0, 8}}, 2, {{0, 0}, {0, 8}});
        info_seaming_garment();
        // Some motion and load on both sides.
        for (int c = 0; c < 3; ++c) {
            a.velocities[0][c] = {1.0, 0.5, 0.0, 0, 0};
            b.velocities[0][c] = {-2.0, 0.0, 1.0, 0, 0};
            a.internal_forces[0][c] = {10.0, -20.0, 5.0, 0, 0};
            b.external_forces[0][c] = {-7.0, 3.0, 0.0, 0, 0};
        }
    }
};

}  // namespace

// The gap of 100 keeps the pair from merging, so the step acts through forces alone. Two simulated
// sides close at 3 c, a single one at 1.5 c, and with neither simulated the forces must stay as
// they were.
TEST(SutrelSeams, DistantSeamParticlesCloseAtTheSpecifiedSpeed) {
    struct Case {
        int simulate_a, simulate_b;
        double speed_in_c;  // closing speed after one step, in units of panel A's c; <0: untouched
    };
    for (const Case& c : {Case{1, 1, 3.0}, Case{1, 0, 1.5}, Case{0, 1, 1.5}, Case{0, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.simulate_a << c.simulate_b);
        SeamPair s(100.0);
        s.a.simulate = c.simulate_a;
        s.b.simulate = c.simulate_b;
        const GridNode n{0, 1};
        const V fa = total_force(s.a, n), fb = total_force(s.b, n);
        seaming_garment();
        // Points from a to b, so a positive projection of va - vb means the sides approach.
        const V u = unit(sub(xyz(s.b.positions[0][1]), xyz(s.a.positions[0][1])));
        // A side that is not simulated keeps its velocity.
        const V va = c.simulate_a ? next_velocity(s.a, n, s.dt) : xyz(s.a.velocities[0][1]);
        const V vb = c.simulate_b ? next_velocity(s.b, n, s.dt) : xyz(s.b.velocities[0][1]);
        if (c.speed_in_c < 0) {
            expect_near(total_force(s.a, n), fa);
            expect_near(total_force(s.b, n), fb);
            continue;
        }
        EXPECT_NEAR(dot(u, sub(va, vb)), c.speed_in_c * wave_speed(s.a), 1e-6);
        if (c.simulate_a && c.simulate_b)  // the pair pulls with equal and opposite forces
            expect_near(add(total_force(s.a, n), total_force(s.b, n)), add(fa, fb), 1e-6);
        EXPECT_TRUE(s.messages.empty());
    }
}

TEST(SutrelSeams, CloseSeamParticlesMergeMassWeightedAndMoveTogether) {
    // Masses 12 and 36 weight the sides 0.25 and 0.75. Particle a at (0, 8, 0) and b at (1, 8,
    // 0.5) meet at (0.75, 8, 0.375) with velocity (-1.25, 0.125, 0.75). The second pass shows that
    // a merged pair stays where it is.
    SeamPair s(0.0, 36.0);
    const GridNode n{0, 2};
    s.b.positions[0][2] = {s.a.positions[0][2].x + 1.0, 8.0, 0.5, 0.7, 0.9};
    const V xa = xyz(s.a.positions[0][2]), xb = xyz(s.b.positions[0][2]);
    const V va = xyz(s.a.velocities[0][2]), vb = xyz(s.b.velocities[0][2]);
    const V sum = add(total_force(s.a, n), total_force(s.b, n));
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        seaming_garment();
        expect_near(xyz(s.a.positions[0][2]), add(scale(xa, 0.25), scale(xb, 0.75)));
        expect_near(xyz(s.b.positions[0][2]), xyz(s.a.positions[0][2]));
        expect_near(xyz(s.a.velocities[0][2]), add(scale(va, 0.25), scale(vb, 0.75)));
        expect_near(xyz(s.b.velocities[0][2]), xyz(s.a.velocities[0][2]));
        // Each carries its mass's share of the pair's force: equal accelerations.
        expect_near(add(total_force(s.a, n), total_force(s.b, n)), sum, 1e-9);
        // The pair's force (3, -17, 5) splits into (0.75, -4.25, 1.25) for a and three times that
        // for b.
        expect_near(scale(total_force(s.a, n), 1 / 12.0), scale(total_force(s.b, n), 1 / 36.0));
    }
    // The texture coordinates of a merged particle stay its own.
    EXPECT_EQ(s.b.positions[0][2].u, 0.7);
}

TEST(SutrelSeams, SeamParticleJumpsOntoAFixedPartner) {
    // Either side may be the fixed one. The moving particle takes over its position, velocity and
    // normal and ends with no force, while the fixed one does not move.
    for (bool fixed_b : {true, false}) {
        SCOPED_TRACE(fixed_b);
        SeamPair s(1.0);
        ClothPanel& fixed = fixed_b ? s.b : s.a;
        ClothPanel& moving = fixed_b ? s.a : s.b;
        fixed.node_states[0][0] = kNodeFixed;
        fixed.normals[0][0] = {0, 1, 0, 0, 0};
        const V fixed_at = xyz(fixed.positions[0][0]);
        seaming_garment();
        expect_near(xyz(moving.positions[0][0]), fixed_at);
        expect_near(xyz(moving.velocities[0][0]), xyz(fixed.velocities[0][0]));
        expect_near(xyz(moving.normals[0][0]), V{0, 1, 0});
        expect_near(total_force(moving, {0, 0}), V{0, 0, 0});
        expect_near(xyz(fixed.positions[0][0]), fixed_at);
    }
}

// Nodes pair up by index from the start of each line: y = 44 gives 44 / 4 + 1 = 12 nodes and y =
// 56 gives 15, so columns 12 to 14 of b have no partner. The panels lie 200 apart along x, so a
// pull shows in the x force.
TEST(SutrelSeams, LongerLineKeepsItsExtraNodesFree) {
    SutrelScene s;
    ClothPanel& a = s.add_panel(4, 20);
    ClothPanel& b = s.add_panel(4, 20, 4.0, 200.0);
    Seam& seam = s.add_seam(1, {{0, 0}, {0, 44}}, 2, {{0, 0}, {0, 56}});
    info_seaming_garment();
    ASSERT_EQ(seam.particles1.particle_count, 12);
    ASSERT_EQ(seam.particles2.particle_count, 15);
    seaming_garment();
    for (int c = 0; c < 15; ++c) {
        const bool pulled = b.external_forces[0][c].x != 0.0;
        EXPECT_EQ(pulled, c < 12) << c;
    }
    EXPECT_NE(a.external_forces[0][11].x, 0.0);
}

// Panel 3 has a slot, but the garment counts only one panel. The conversion leaves that line empty
// without a message; the first check or step then reports it, and later steps stay quiet until the
// lines are converted again. Both variants end with two messages, so the check and the steps share
// one report.
TEST(SutrelSeams, WrongPanelNumberIsReportedOnceAndTheSeamSkipped) {
    const std::string wrong = "Error: Panel number is wrong in seaming_two_line();";
    for (bool checked : {true, false}) {
        SCOPED_TRACE(checked);
        SutrelScene s;
        ClothPanel& a = s.add_panel(4, 4);
        s.add_seam(1, {{0, 0}, {0, 8}}, 3, {{0, 0}, {0, 8}});
        info_seaming_garment();
        EXPECT_EQ(s.garment.seams[0].particles2.particle_count, 0);
        EXPECT_TRUE(s.messages.empty());
        if (checked) {
            EXPECT_EQ(check_sutrel_garment(), 0);
            EXPECT_EQ(s.messages, std::vector<std::string>{wrong});
        }
        for (int step = 0; step < 5; ++step) seaming_garment();
        EXPECT_EQ(s.messages, std::vector<std::string>{wrong});
        EXPECT_EQ(a.external_forces[0][0].x, 0.0);
        // Converting the lines again (a rebuild) reports it again, once.
        info_seaming_garment();
        for (int step = 0; step < 3; ++step) seaming_garment();
        EXPECT_EQ(s.messages.size(), 2u);
    }
}

TEST(SutrelSeams, CheckPassesASoundGarment) {
    SeamPair s(100.0);
    // Ends at row 2, so the ring has three particles; a ring of one would be refused.
    s.add_attachment(1, {{0, 0}, {8, 0}}, 0, 180);
    info_attach_garment();
    EXPECT_EQ(check_sutrel_garment(), 1);
    EXPECT_TRUE(s.messages.empty());
}

namespace {

// Turns a point back by the waist angles (z, then y, then x): the inverse of the ring's turn.
V unturn(const Character& b, V p) {
    const V c = xyz(b.centre);
    // Turns p in place about the centre, reading it afresh each time, so the calls must run in the
    // reverse of the forward order x, y, z.
    auto turn = [&](double angle, int axis) {
        const double cs = std::cos(-angle), sn = std::sin(-angle);
        const V d = sub(p, c);
        if (axis == 0) p = {p.x, c.y + cs * d.y - sn * d.z, c.z + cs * d.z + sn * d.y};
        if (axis == 1) p = {c.x + cs * d.x + sn * d.z, p.y, c.z + cs * d.z - sn * d.x};
        if (axis == 2) p = {c.x + cs * d.x - sn * d.y, c.y + cs * d.y + sn * d.x, p.z};
    };
    turn(b.waist_angle_z, 2);
    turn(b.waist_angle_y, 1);
    turn(b.waist_angle_x, 0);
    return p;
}

// A waist of centre (10, 50, -5), half axes 20 (x) and 12 (z), 3 above the centre, turned.
void set_waist(Character& b) {
    b.centre = {10, 50, -5, 0, 0};
    b.waist_axis_x = 20;
    b.waist_axis_z = 12;
    b.waist_height = 3;
    b.waist_angle_x = 0.2;
    b.waist_angle_y = 0.3;
    b.waist_angle_z = -0.1;
}

}  // namespace

// Ten particles share the arc from 30 to 120 degrees, so they are (120 - 30) / 9 = 10 degrees
// apart. Undoing the waist turn brings the ring back to a level ellipse at y = 50 + 3 = 53, where
// plain formulas can be checked.
TEST(SutrelAttachments, RingPointsLieOnTheWaistEllipse) {
    SutrelScene s;
    ClothPanel& p = s.add_panel(4, 12);
    p.width = p.rows * 1000.0;  // a snap distance that reaches every ring point
    set_waist(s.body);
    Attachment& a = s.add_attachment(1, {{0, 0}, {0, 36}}, 30, 120);
    info_attach_garment();
    ASSERT_EQ(a.particles.particle_count, 10);
    EXPECT_EQ(attach_garment(), 1);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const V q = unturn(s.body, xyz(p.positions[0][i]));
        const double ex = (q.x - 10) / 20, ez = (q.z + 5) / 12;
        EXPECT_NEAR(ex * ex + ez * ez, 1.0, 1e-9);
        EXPECT_NEAR(q.y, 53.0, 1e-9);
        // Dividing by the half axes first recovers the ellipse's parameter angle, which differs
        // from the geometric angle when the axes are unequal.
        EXPECT_NEAR(std::atan2(ez, ex), (30 + i * 10.0) * pi / 180, 1e-6);
        expect_near(total_force(p, {0, i}), V{0, 0, 0});
    }
}

// A ring of 40 particles is driven at every second one, while 29 are all driven. The test sets no
// other load, so a nonzero total force marks a driven particle.
TEST(SutrelAttachments, LongRingsDriveEverySecondParticle) {
    for (int n : {40, 29}) {
        SCOPED_TRACE(n);
        SutrelScene s;
        ClothPanel& p = s.add_panel(4, 44);
        set_waist(s.body);
        s.add_attachment(1, {{0, 0}, {0, 4.0 * (n - 1)}}, 0, 360);
        info_attach_garment();
        EXPECT_EQ(attach_garment(), 0);
        for (int i = 0; i < n; ++i) {
            const bool driven = dot(total_force(p, {0, i}), total_force(p, {0, i})) > 0;
            EXPECT_EQ(driven, n == 29 || i % 2 == 0) << i;
        }
    }
}

TEST(SutrelAttachments, DistantParticleIsDrivenAtTwiceTheWaveSpeed) {
    SutrelScene s;
    ClothPanel& p = s.add_panel(4, 4);
    set_waist(s.body);
    p.velocities[0][0] = {3, -1, 2, 0, 0};
    p.internal_forces[0][0] = {0, -120, 0, 0, 0};
    // One particle: the ring's start angle.
    Attachment& a = s.add_attachment(1, {{0, 0}, {1, 0}}, 45, 90);
    info_attach_garment();
    ASSERT_EQ(a.particles.particle_count, 1);
    EXPECT_EQ(attach_garment(), 0);
    // Its target is the ring point at 45 degrees.
    const double r = std::sqrt(0.5);
    const Character& b = s.body;
    // Before turning this is about (24.14, 53, 3.49), as the cosine and sine of 45 degrees are
    // both sqrt(0.5).
    V target{10 + 20 * r, 53, -5 + 12 * r};
    auto turn = [&](double angle, int axis) {  // forward turn about the centre
        const double cs = std::cos(angle), sn = std::sin(angle);
        const V d = sub(target, xyz(b.centre));
        const V c = xyz(b.centre);
        if (axis == 0) target = {target.x, c.y + cs * d.y - sn * d.z, c.z + cs * d.z + sn * d.y};
        if (axis == 1) target = {c.x + cs * d.x + sn * d.z, target.y, c.z + cs * d.z - sn * d.x};
        if (axis == 2) target = {c.x + cs * d.x - sn * d.y, c.y + cs * d.y + sn * d.x, target.z};
    };
    // The turns do not commute: x, then y, then z is the order that unturn reverses.
    turn(b.waist_angle_x, 0);
    turn(b.waist_angle_y, 1);
    turn(b.waist_angle_z, 2);
    const V u = unit(sub(target, xyz(p.positions[0][0])));
    EXPECT_NEAR(dot(u, next_velocity(p, {0, 0}, s.dt)), 2 * wave_speed(p), 1e-6);
}

TEST(SutrelAttachments, NothingWithoutABodyOrAnInactivePanel) {
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        SutrelScene s;
        ClothPanel& p = s.add_panel(4, 4);
        // With this reach an active attachment would snap the particle at once, so a particle
        // still at the origin shows that nothing was done.
        p.width = p.rows * 1000.0;
        set_waist(s.body);
        s.add_attachment(1, {{0, 0}, {0, 8}}, 0, 90);
        info_attach_garment();
        if (variant == 0) s.bind(false);
        else p.simulate = 0;
        EXPECT_EQ(attach_garment(), 0);
        expect_near(xyz(p.positions[0][0]), V{0, 0, 0});
        expect_near(total_force(p, {0, 0}), V{0, 0, 0});
    }
}

// The line from (0, 0) to (1, 0) covers a quarter of a cell and yields one particle, which the
// check refuses with a message. The start angle of 0 puts it at x = 10 + 20 = 30 and z = -5 once
// the waist turn is undone.
TEST(SutrelAttachments, OneParticleRingIsRefusedBeforeTheRun) {
    SutrelScene s;
    ClothPanel& p = s.add_panel(4, 4);
    p.width = p.rows * 1000.0;
    set_waist(s.body);
    s.add_attachment(1, {{0, 0}, {1, 0}}, 0, 90);
    info_attach_garment();
    EXPECT_EQ(check_sutrel_garment(), 0);
    ASSERT_EQ(s.messages.size(), 1u);
    // Stepped all the same, the particle goes to the start angle, not past a division by zero.
    EXPECT_EQ(attach_garment(), 1);
    const V q = unturn(s.body, xyz(p.positions[0][0]));
    EXPECT_NEAR(q.x, 30.0, 1e-9);
    EXPECT_NEAR(q.z, -5.0, 1e-9);
    EXPECT_EQ(s.messages.size(), 1u);
}

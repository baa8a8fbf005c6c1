#include "animation/motion_path.h"

#include "animation_fixture.h"
#include "scene/selection_transforms.h"

#include <vector>

namespace {

using MotionPath = AnimationScene;

TEST(CatmullRom, WeightsMatchTheBasisAndSumToOne) {
    for (float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        const double d = u;
        EXPECT_NEAR(catmull_rom_weight(-2, u), 0.5 * (-d + 2 * d * d - d * d * d), 1e-7);
        EXPECT_NEAR(catmull_rom_weight(-1, u), 0.5 * (2 - 5 * d * d + 3 * d * d * d), 1e-7);
        EXPECT_NEAR(catmull_rom_weight(0, u), 0.5 * (d + 4 * d * d - 3 * d * d * d), 1e-7);
        EXPECT_NEAR(catmull_rom_weight(1, u), 0.5 * (-d * d + d * d * d), 1e-7);
        double sum = 0;
        for (int k = -2; k <= 1; ++k) sum += catmull_rom_weight(k, u);
        EXPECT_NEAR(sum, 1.0, 1e-6);
    }
    EXPECT_EQ(catmull_rom_weight(2, 0.5f), 0.0);
    EXPECT_EQ(catmull_rom_weight(-3, 0.5f), 0.0);
}

// Control points (P0, P0, P1, P2, P2) at times (0, 0, 1, 2, 2).
CSplineCurve doubled_curve() {
    CSplineCurve c;
    c.addControlPoint(0, 0, 0, 0);
    c.addControlPoint(0, 0, 0, 0);
    c.addControlPoint(10, 20, 0, 1);
    c.addControlPoint(30, 0, 5, 2);
    c.addControlPoint(30, 0, 5, 2);
    return c;
}

struct CurveCase {
    float t;
    int curve_on;
    double x, y, z;
};

TEST_F(MotionPath, CurveValuesMatchTheClosedForms) {
    const CSplineCurve c = doubled_curve();
    // u = 0.5: weights -1/16, 9/16, 9/16, -1/16 of (P0, P0, P1, P2) and (P0, P1, P2, P2).
    const CurveCase cases[] = {
        {0.5f, 1, 0.5625 * 10 - 0.0625 * 30, 0.5625 * 20, -0.0625 * 5},
        {1.5f, 1, -0.0625 * 0 + 0.5625 * 10 + 0.5625 * 30 - 0.0625 * 30, 0.5625 * 20, 0.5625 * 5 - 0.0625 * 5},
        {0.5f, 0, 5, 10, 0},
        {1.0f, 0, 10, 20, 0},
        {1.0f, 1, 10, 20, 0},  // u = 0 lands on the control point
        {-1.0f, 1, 0, 0, 0},
        {2.0f, 1, 30, 0, 5},
        {3.0f, 0, 30, 0, 5},
    };
    for (const CurveCase& k : cases) {
        g_curve_path_on = k.curve_on;
        const Point5 p = c.evaluate(k.t);
        EXPECT_NEAR(p.x, k.x, 1e-5) << "t = " << k.t << " curve " << k.curve_on;
        EXPECT_NEAR(p.y, k.y, 1e-5) << "t = " << k.t << " curve " << k.curve_on;
        EXPECT_NEAR(p.z, k.z, 1e-5) << "t = " << k.t << " curve " << k.curve_on;
    }
    EXPECT_EQ(c.evaluate(-1.0f).u, 0.0);  // the first control point whole, its time included
    EXPECT_EQ(CSplineCurve().evaluate(1.0f).x, 0.0);
}

TEST_F(MotionPath, ASplineOfTwoPointsIsTheStraightSegment) {
    CSplineCurve c;
    c.addControlPoint(0, 0, 0, 0);
    c.addControlPoint(8, 4, 0, 1);
    for (int on : {0, 1}) {
        g_curve_path_on = on;
        const Point5 p = c.evaluate(0.5f);
        EXPECT_NEAR(p.x, 4.0, 1e-6) << "curve " << on;
        EXPECT_NEAR(p.y, 2.0, 1e-6) << "curve " << on;
        EXPECT_EQ(c.evaluate(1.0f).x, 8.0);
    }
    // Out-of-order times bracket nothing and give the last point rather than reading past the end.
    CSplineCurve odd;
    for (double t : {0.0, 3.0, 1.0, 2.0}) odd.addControlPoint(t, 0, 0, t);
    g_curve_path_on = 1;
    EXPECT_TRUE(std::isfinite(odd.evaluate(1.5f).x));
}

TEST(Heading, QuadrantsAndAxes) {
    const double a = std::atan(0.5);
    const std::pair<Point5, double> cases[] = {
        {xyz(0, 0, 0), 0.0},       {xyz(0, 0, 3), kHalfPi},   {xyz(0, 0, -3), -kHalfPi}, {xyz(2, 0, 0), 0.0},
        {xyz(-2, 0, 0), kPi},      {xyz(2, 0, 1), a},         {xyz(-2, 0, 1), kPi - a},  {xyz(2, 0, -1), -a},
        {xyz(-2, 0, -1), a - kPi},
    };
    for (const auto& [v, angle] : cases) EXPECT_DOUBLE_EQ(heading_angle_xz(v), angle) << v.x << ", " << v.z;
}

TEST_F(MotionPath, BuildingTheCurveDoublesTheEnds) {
    g_motion_path.addPoint(xyz(1, 0, 0));
    g_motion_path.addTime(0.0);
    g_motion_path.addPoint(xyz(2, 0, 0));
    g_motion_path.addTime(1.0);
    g_motion_path.buildCurve();
    const auto& cp = g_motion_path.curve.controlPoints;
    ASSERT_EQ(cp.size(), 4u);
    EXPECT_EQ(cp[0].x, 1.0);
    EXPECT_EQ(cp[1].x, 1.0);
    EXPECT_EQ(cp[3].x, 2.0);
    EXPECT_EQ(cp[3].u, 1.0);
    g_motion_path.clear();
    EXPECT_TRUE(g_motion_path.curve.controlPoints.empty());
    g_motion_path.buildCurve();  // an empty path builds an empty curve
    EXPECT_TRUE(g_motion_path.curve.controlPoints.empty());
}

TEST_F(MotionPath, SetPathRecordsTheRootLimbCentre) {
    set_motion_path_point(1.0);  // no character selection: nothing
    EXPECT_TRUE(g_motion_path.points.empty());
    Character* c = chain_character("c", 2);
    move_character(c, xyz(5, 0, 7));
    set_character_selection(1, 0, xyz(0, 0, 0));
    set_motion_path_point(2.5);
    ASSERT_EQ(g_motion_path.points.size(), 1u);
    EXPECT_EQ(g_motion_path.points[0].x, 5.0);
    EXPECT_EQ(g_motion_path.points[0].z, 7.0);
    EXPECT_EQ(g_motion_path.times, std::vector<double>{2.5});
}

// A two-limb motion standing still: keys at 0 and 1 s, identity pose at the origin.
void load_standing_motion() {
    g_character_motion.clear();
    for (int limb = 0; limb < 2; ++limb) {
        CLimbMotion m;
        for (double t : {0.0, 1.0}) {
            MotionKey k;
            k.time = t;
            k.scale = xyz(1, 1, 1);
            m.addKeyframe(k);
        }
        g_character_motion.limbs.push_back(m);
    }
}

std::vector<double> key_times(const SceneObject& o) {
    std::vector<double> times;
    for (const ObjectKeyframe* k = o.keyframes; k; k = k->next) times.push_back(k->time);
    return times;
}

TEST_F(MotionPath, WalkPlacesKeysEveryFifthOfASecondAlongThePath) {
    Character* c = chain_character("w", 2);
    load_standing_motion();
    g_motion_path.addPoint(xyz(0, 0, 0));
    g_motion_path.addTime(0.0);
    g_motion_path.addPoint(xyz(100, 0, 0));
    g_motion_path.addTime(1.0);
    walk_character_along_path(c);
    const std::vector<double> expected{0.0, 0.2, 0.4, 0.6000000000000001, 0.8, 1.0};
    EXPECT_EQ(key_times(c->limbs[0]), expected);
    EXPECT_EQ(key_times(c->limbs[1]), expected);
    // The root's centre is on the path (the first step at the heading probe, 0.04 s in).
    const ObjectKeyframe* k = c->limbs[0].keyframes;
    EXPECT_NEAR(-k->position.x, 4.0, 1e-4);
    for (k = k->next; k; k = k->next) EXPECT_NEAR(-k->position.x, 100.0 * k->time, 1e-4) << k->time;

    // Backwards: the same places, facing the other way.
    const Quaternion forward = c->limbs[0].keyframes->next->orientation;
    free_object_keyframes(&c->limbs[0]);
    free_object_keyframes(&c->limbs[1]);
    g_path_backwards = 1;
    walk_character_along_path(c);
    const ObjectKeyframe* b = c->limbs[0].keyframes->next;
    EXPECT_NEAR(-b->position.x, 20.0, 1e-4);
    const double dot = forward.x * b->orientation.x + forward.y * b->orientation.y +
                       forward.z * b->orientation.z + forward.w * b->orientation.w;
    EXPECT_NEAR(dot, 0.0, 1e-6);  // half a turn apart
}

TEST_F(MotionPath, HeadingsUnwrapThroughTheNegativeXAxis) {
    Character* c = chain_character("u", 2);
    load_standing_motion();
    // Segments heading 170, 190 and 210 degrees, one per 0.2 s.
    Point5 p = xyz(0, 0, 0);
    double t = 0.0;
    g_motion_path.addPoint(p);
    g_motion_path.addTime(t);
    for (double h : {170.0, 190.0, 210.0}) {
        const double r = h * 3.14159265358979323846 / 180.0;
        p = xyz(p.x + 10 * std::cos(r), 0, p.z + 10 * std::sin(r));
        t += 0.2;
        g_motion_path.addPoint(p);
        g_motion_path.addTime(t);
    }
    walk_character_along_path(c);
    std::vector<Quaternion> turns;
    for (const ObjectKeyframe* k = c->limbs[0].keyframes; k; k = k->next) turns.push_back(k->orientation);
    ASSERT_EQ(turns.size(), 4u);
    // Unwrapped headings change by at most 20 degrees a step, so the recorded orientations stay in
    // one hemisphere (a jump from 170 to -170 degrees would turn their dot product negative).
    for (size_t i = 1; i < turns.size(); ++i) {
        const Quaternion& a = turns[i - 1];
        const Quaternion& b = turns[i];
        EXPECT_GT(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w, 0.98) << "step " << i;
    }
}

TEST_F(MotionPath, WalkEdgeCases) {
    Character* c = chain_character("e", 2);
    load_standing_motion();
    walk_character_along_path(c);  // no path: nothing
    EXPECT_EQ(c->limbs[0].keyframes, nullptr);
    // A path of one point: one step, heading from a zero vector.
    g_motion_path.addPoint(xyz(3, 0, 0));
    g_motion_path.addTime(2.0);
    walk_character_along_path(c);
    EXPECT_EQ(key_times(c->limbs[0]), std::vector<double>{2.0});
    // A motion for another number of limbs is refused once, before anything is recorded.
    free_object_keyframes(&c->limbs[0]);
    free_object_keyframes(&c->limbs[1]);
    g_character_motion.limbs.pop_back();
    walk_character_along_path(c);
    EXPECT_EQ(c->limbs[0].keyframes, nullptr);
    EXPECT_EQ(scripted.ui.texts("message").size(), 1u);
    walk_character_along_path(nullptr);
}

}  // namespace

/*
 * Records timed positions of a character's root limb, turns them into a curve, and lays a loaded
 * motion along that curve as limb keys. Points gather in g_motion_path through
 * set_motion_path_point; walk_character_along_path then rebuilds the curve, samples it at fixed
 * steps, and poses and keys the character at each step. Curve evaluation first clamps to the end
 * points, then finds the segment bracketing the time, then blends its points. g_curve_path_on is
 * read at each evaluation, so switching it changes the path without a rebuild.
 */
#include "animation/motion_path.h"

#include <algorithm>
#include <cmath>

#include "animation/keyframes.h"
#include "animation/motions.h"
#include "scene/character.h"
#include "scene/limbs.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"

CMotionPath g_motion_path;
CSplineCurve g_scratch_curve;
int g_path_backwards = 0;

namespace {

// 180 divided by the single-precision pi that heading_angle_xz uses, so a half turn comes out as
// 180 degrees.
constexpr double kRadiansToDegrees = 57.29577791868204;
constexpr double kPathStep = 0.2;
constexpr double kHeadingProbe = 0.04;

Point5 difference(const Point5& a, const Point5& b, bool negate) {
    const double s = negate ? -1.0 : 1.0;
    return Point5{s * (a.x - b.x), s * (a.y - b.y), s * (a.z - b.z), 0.0, 0.0};
}

}  // namespace

double catmull_rom_weight(int k, float u) {
    const float u2 = u * u, u3 = u2 * u;
    switch (k) {
    case -2: return 0.5f * (-u + 2.0f * u2 - u3);
    case -1: return 0.5f * (2.0f - 5.0f * u2 + 3.0f * u3);
    case 0: return 0.5f * (u + 4.0f * u2 - 3.0f * u3);
    case 1: return 0.5f * (-u2 + u3);
    default: return 0.0;
    }
}

void CSplinePoints::addControlPoint(double x, double y, double z, double time) {
    controlPoints.push_back(Point5{x, y, z, time, 0.0});
}

Point5 CSplineCurve::evaluateSegment(int i, float u) const {
    Point5 out{0.0, 0.0, 0.0, 0.0, 0.0};
    const int n = static_cast<int>(controlPoints.size());
    if (n == 0) return out;
    for (int k = -2; k <= 1; ++k) {
        // A neighbour past an end counts as that end: curves of fewer points than a segment spans
        // (a spline of two points) stay defined.
        int j = i + k;
        j = j < 0 ? 0 : (j >= n ? n - 1 : j);
        const double w = catmull_rom_weight(k, u);
        out.x += w * controlPoints[static_cast<size_t>(j)].x;
        out.y += w * controlPoints[static_cast<size_t>(j)].y;
        out.z += w * controlPoints[static_cast<size_t>(j)].z;
    }
    return out;
}

int CSplineCurve::findSegment(float t) const {
    const double td = t;
    const int n = static_cast<int>(controlPoints.size());
    // The half-open test never matches a segment of zero length, such as the doubled ends or
    // repeated times, so evaluateIn never divides by zero.
    for (int i = 1; i + 1 < n; ++i) {
        if (controlPoints[static_cast<size_t>(i)].u <= td && td < controlPoints[static_cast<size_t>(i + 1)].u)
            return i;
    }
    // Only a curve whose first point is not doubled (two points) has its bracket at 0.
    if (n >= 2 && controlPoints[0].u <= td && td < controlPoints[1].u) return 0;
    return -1;
}

Point5 CSplineCurve::evaluateIn(int i, float t, bool curve) const {
    const Point5& a = controlPoints[static_cast<size_t>(i)];
    const Point5& b = controlPoints[static_cast<size_t>(i + 1)];
    if (curve) {
        const float u = static_cast<float>((t - a.u) / (b.u - a.u));
        // evaluateSegment names a segment by its end point, findSegment by its start, hence i + 1.
        return evaluateSegment(i + 1, u);
    }
    const double f = (t - a.u) / (b.u - a.u);
    return Point5{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z), b.u, b.v};
}

// The last time itself must be caught here, because no half-open segment contains it.
Point5 CSplineCurve::evaluate(float t) const {
    if (controlPoints.empty()) return Point5{0.0, 0.0, 0.0, 0.0, 0.0};
    if (t < controlPoints.front().u) return controlPoints.front();
    if (t >= controlPoints.back().u) return controlPoints.back();
    return g_curve_path_on ? evaluateCatmullRom(t) : evaluateLinear(t);
}

Point5 CSplineCurve::evaluateCatmullRom(float t) const {
    const int i = findSegment(t);
    // Times out of order (keys read from a file) bracket nothing: the last point stands.
    if (i < 0) return controlPoints.empty() ? Point5{} : controlPoints.back();
    return evaluateIn(i, t, true);
}

Point5 CSplineCurve::evaluateLinear(float t) const {
    const int i = findSegment(t);
    if (i < 0) return controlPoints.empty() ? Point5{} : controlPoints.back();
    return evaluateIn(i, t, false);
}

void CMotionPath::clear() {
    points.clear();
    times.clear();
    curve.clear();
}

void CMotionPath::buildCurve() {
    curve.clear();
    if (points.empty()) return;
    // Only points that have a time are used. Times 0, 2, 5 become 0, 0, 2, 5, 5.
    const size_t n = std::min(points.size(), times.size());
    if (n == 0) return;
    curve.addControlPoint(points[0].x, points[0].y, points[0].z, times[0]);
    for (size_t i = 0; i < n; ++i) curve.addControlPoint(points[i].x, points[i].y, points[i].z, times[i]);
    curve.addControlPoint(points[n - 1].x, points[n - 1].y, points[n - 1].z, times[n - 1]);
}

void set_motion_path_point(double t) {
    if (!g_character_selection) return;
    Character* c = character_at(g_character_selection->character);
    SceneObject* root = character_limb(c, find_root_limb(c));
    if (!root) return;
    // Point and time are appended together so that their indices match. Nothing is sorted, and the
    // walk takes the first and last entries as its start and end.
    g_motion_path.addPoint(root->centre);
    g_motion_path.addTime(t);
}

double heading_angle_xz(Point5 v) { return xz_angle(v); }

void walk_character_along_path(Character* character) {
    if (!character || g_motion_path.times.empty()) return;
    if (g_character_motion.limbs.empty() || g_character_motion.limbs.front().keys.empty()) return;
    // A motion made for another body is refused once, before anything is recorded.
    if (!character_motion_fits(character)) return;
    SceneObject* root = character_limb(character, find_root_limb(character));
    if (!root) return;

    const std::vector<MotionKey>& track = g_character_motion.limbs.front().keys;
    // The first limb's track sets the cycle length for the whole motion.
    const double cycle = track.back().time - track.front().time;
    g_motion_path.buildCurve();
    const CSplineCurve& curve = g_motion_path.curve;
    const double t0 = g_motion_path.times.front();
    const double tn = g_motion_path.times.back();
    const bool backwards = g_path_backwards != 0;

    // The first heading comes from a probe 0.04 s into the path, since the start has no earlier
    // sample. The first pose also stands at this probe point.
    Point5 previous = curve.evaluate(static_cast<float>(t0 + kHeadingProbe));
    double heading = heading_angle_xz(difference(previous, curve.evaluate(static_cast<float>(t0)), backwards)) *
                     kRadiansToDegrees;
    // A key falls on the path's end only if a step lands there: a path from 0 to 1.1 gets its last
    // key at 1.0.
    for (double t = t0; t <= tn; t += kPathStep) {
        const double elapsed = t - t0;
        // Repeats the motion along the path: with a cycle of 1.5, an elapsed 3.2 gives 0.2. A
        // cycle of 0 would divide by zero, so elapsed time is used as it is.
        const double tm = cycle == 0.0 ? elapsed : elapsed - cycle * std::trunc(elapsed / cycle);
        Point5 p = previous;
        if (t > t0) {
            p = curve.evaluate(static_cast<float>(t));
            double h = heading_angle_xz(difference(p, previous, backwards)) * kRadiansToDegrees;
            // Keeps the heading continuous across the half-turn seam: after 170, a new angle of
            // -170 becomes 190, a turn of 20 degrees instead of 340.
            if (std::fabs(h - heading) >= 180.0) {
                while (std::fabs(h - heading) > 180.0) h += h < heading ? 360.0 : -360.0;
            }
            heading = h;
        }
        Quaternion q;
        quat_from_euler(0.0, heading, 0.0, q);
        copy_character_pose(character, g_character_motion.evaluate(tm));
        root = character_limb(character, first_root_limb(character));
        // The order matters: the root centre is brought to the origin, the body is turned about
        // it, and only then moved to p, so the motion's own root position does not add to the
        // path's.
        move_character(character, Point5{-root->centre.x, -root->centre.y, -root->centre.z, 0.0, 0.0});
        rotate_limb_tree_about_point(character, root, root->centre, q);
        move_character(character, Point5{p.x, p.y, p.z, 0.0, 0.0});
        insert_character_limb_keyframes(character, t);
        previous = p;
        if (t + kPathStep == t) break;  // a time so large that the step is lost
    }
}

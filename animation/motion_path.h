// Motion paths and the Catmull-Rom curve through timed points: the path a character is walked
// along, and the curve object positions follow between keys when curve paths are on.
#pragma once

#include <vector>

#include "records/geometry.h"

struct Character;

// Basis weight of control point i + k (k in -2..1) of a uniform Catmull-Rom segment at u; 0 for
// any other k. Computed in single precision, as the curve's parameter is.
double catmull_rom_weight(int k, float u);

// Control points: x, y, z, the time in u and 0 in v.
class CSplinePoints {
public:
    virtual ~CSplinePoints() = default;
    void addControlPoint(double x, double y, double z, double time);
    void clear() { controlPoints.clear(); }

    std::vector<Point5> controlPoints;
};

// Curves built by this program double their first and last control points, so every real
// segment has neighbours on both sides.
class CSplineCurve : public CSplinePoints {
public:
    // The segment ending at control point i: sum over k = -2..1 of weight(k, u) x P(i + k) on x, y,
    // z (a neighbour past either end counts as that end); u and v of the result 0.
    Point5 evaluateSegment(int i, float u) const;
    // The point at t: zero without points, the first before the first time, the last at or after
    // the last time, else Catmull-Rom (curve paths on) or straight between the bracketing points.
    Point5 evaluate(float t) const;
    Point5 evaluateCatmullRom(float t) const;
    Point5 evaluateLinear(float t) const;
    // Draws the curve in the current GL context (render/motion_path_drawing.cpp).
    void draw() const;

private:
    // i >= 1 with time(i) <= t < time(i + 1), the first such; -1 when t is outside (callers test).
    int findSegment(float t) const;
    Point5 evaluateIn(int i, float t, bool curve) const;
};

class CMotionPath {
public:
    virtual ~CMotionPath() = default;
    void clear();
    void addPoint(Point5 p) { points.push_back(p); }
    void addTime(double t) { times.push_back(t); }
    // The curve from the points with the times of the same index, first and last doubled.
    void buildCurve();
    // Draws the path in the current GL context (render/motion_path_drawing.cpp).
    void draw() const;

    std::vector<Point5> points;
    std::vector<double> times;
    CSplineCurve curve;
};

extern CMotionPath g_motion_path;
// Rebuilt from an object's keys whenever positions follow curves.
extern CSplineCurve g_scratch_curve;
// The keyframe dialog's "路径倒退": the figure walks the path facing backwards.
extern int g_path_backwards;

// Set Path: appends the selected character's root limb centre and t; nothing without a character
// selection or a root limb.
void set_motion_path_point(double t);
// Angle in radians of the vector's (x, z) components, with the single-precision pi.
double heading_angle_xz(Point5 v);
// Lays the loaded character motion along the path as limb keys every 0.2 s of path time.
void walk_character_along_path(Character* character);

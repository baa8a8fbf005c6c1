#include "records/geometry.h"

#include <cmath>

namespace {

double& at(Matrix4& m, int r, int c) { return m.m[4 * r + c]; }
double at(const Matrix4& m, int r, int c) { return m.m[4 * r + c]; }

void set_translation(Matrix4& m, double tx, double ty, double tz) {
    matrix_identity(m);
    at(m, 3, 0) = tx;
    at(m, 3, 1) = ty;
    at(m, 3, 2) = tz;
}

// Radians to degrees with the same rounded pi that turned the degrees into radians, so that
// angles come back as they went in.
double to_degrees(double radians) { return radians * 180.0 / kPi; }

}  // namespace

void matrix_multiply(Matrix4& m, const Matrix4& n) {
    const Matrix4 old = m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += at(old, r, k) * at(n, k, c);
            at(m, r, c) = sum;
        }
    }
}

void matrix_identity(Matrix4& m) {
    for (int i = 0; i < 16; ++i) m.m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void matrix_rotate_about_axis(Matrix4& m, Point5 centre, Point5 axis, double angle) {
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (length <= 1e-6) return;
    const double ax = axis.x / length, ay = axis.y / length, az = axis.z / length;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;

    Matrix4 step;
    set_translation(step, -centre.x, -centre.y, -centre.z);
    matrix_multiply(m, step);

    matrix_identity(step);
    at(step, 0, 0) = t * ax * ax + c;
    at(step, 0, 1) = t * ax * ay + s * az;
    at(step, 0, 2) = t * ax * az - s * ay;
    at(step, 1, 0) = t * ax * ay - s * az;
    at(step, 1, 1) = t * ay * ay + c;
    at(step, 1, 2) = t * ay * az + s * ax;
    at(step, 2, 0) = t * ax * az + s * ay;
    at(step, 2, 1) = t * ay * az - s * ax;
    at(step, 2, 2) = t * az * az + c;
    matrix_multiply(m, step);

    set_translation(step, centre.x, centre.y, centre.z);
    matrix_multiply(m, step);
}

void normalize_point(Point5 p, Point5& out) {
    const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (length > 0.0) {
        out.x = p.x / length;
        out.y = p.y / length;
        out.z = p.z / length;
    } else {
        out = p;
    }
}

Quaternion& quat_identity(Quaternion& q) {
    q = {0.0, 0.0, 0.0, 1.0};
    return q;
}

void quat_multiply(Quaternion a, Quaternion b, Quaternion& out) {
    // a and b are copies, so out may alias either argument.
    out.x = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
    out.y = b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x;
    out.z = b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w;
    out.w = b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z;
}

void quat_normalize(Quaternion& q) {
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length == 0.0) return;  // nothing to scale; dividing would only spread NaNs
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
}

void quat_from_euler(double ex, double ey, double ez, Quaternion& out) {
    const double hx = ex * kHalfDegree, hy = ey * kHalfDegree, hz = ez * kHalfDegree;
    const double cx = std::cos(hx), sx = std::sin(hx);
    const double cy = std::cos(hy), sy = std::sin(hy);
    const double cz = std::cos(hz), sz = std::sin(hz);
    out.x = sx * cy * cz - cx * sy * sz;
    out.y = cx * sy * cz + sx * cy * sz;
    out.z = cx * cy * sz - sx * sy * cz;
    out.w = cx * cy * cz + sx * sy * sz;
    quat_normalize(out);
}

void quat_from_euler_product(double ex, double ey, double ez, Quaternion& out) {
    const double hx = ex * kHalfDegree, hy = ey * kHalfDegree, hz = ez * kHalfDegree;
    const Quaternion qx{std::sin(hx), 0.0, 0.0, std::cos(hx)};
    const Quaternion qy{0.0, std::sin(hy), 0.0, std::cos(hy)};
    const Quaternion qz{0.0, 0.0, std::sin(hz), std::cos(hz)};
    quat_multiply(qx, qy, out);
    quat_multiply(out, qz, out);
    quat_normalize(out);
}

void quat_from_axis_angle(Point5 axis, double angle, Quaternion& out) {
    const double h = angle * kHalfDegree;
    const double s = std::sin(h);
    out = {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
    quat_normalize(out);
}

void quat_slerp(Quaternion a, Quaternion b, double t, Quaternion& out) {
    const double cos_theta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    double wa, wb;
    if (cos_theta + 1.0 > 1e-6) {
        if (1.0 - cos_theta > 1e-6) {
            const double theta = std::acos(cos_theta);
            const double sin_theta = std::sin(theta);
            wa = std::sin((1.0 - t) * theta) / sin_theta;
            wb = std::sin(t * theta) / sin_theta;
        } else {
            wa = 1.0 - t;
            wb = t;
        }
    } else {
        // Nearly opposite: go a quarter turn through the quaternion perpendicular to b.
        b = {-b.y, b.x, -b.w, b.z};
        wa = std::sin((1.0 - t) * kHalfPi);
        wb = std::sin(t * kHalfPi);
    }
    out.x = wa * a.x + wb * b.x;
    out.y = wa * a.y + wb * b.y;
    out.z = wa * a.z + wb * b.z;
    out.w = wa * a.w + wb * b.w;
}

void quat_slerp_in_place(Quaternion& a, Quaternion b, double t) { quat_slerp(a, b, t, a); }

void quat_slerp_nearest(Quaternion a, Quaternion b, double t, Quaternion& out) {
    double cos_theta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation: interpolating toward -b along the shorter arc is what the
    // absolute cosine stands for. Weighting b itself with it would leave the unit sphere (for
    // a = -b it even passes through the zero quaternion).
    if (cos_theta < 0.0) {
        cos_theta = -cos_theta;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    double wa, wb;
    if (1.0 - cos_theta > 1e-6) {
        const double theta = std::acos(cos_theta);
        const double sin_theta = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / sin_theta;
        wb = std::sin(t * theta) / sin_theta;
    } else {
        wa = 1.0 - t;
        wb = t;
    }
    out.x = wa * a.x + wb * b.x;
    out.y = wa * a.y + wb * b.y;
    out.z = wa * a.z + wb * b.z;
    out.w = wa * a.w + wb * b.w;
}

void quat_to_matrix(Quaternion q, Matrix4& out) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    out.m[0] = 1.0 - 2.0 * (y * y + z * z);
    out.m[1] = 2.0 * (x * y - z * w);
    out.m[2] = 2.0 * (x * z + y * w);
    out.m[3] = 0.0;
    out.m[4] = 2.0 * (x * y + z * w);
    out.m[5] = 1.0 - 2.0 * (x * x + z * z);
    out.m[6] = 2.0 * (y * z - x * w);
    out.m[7] = 0.0;
    out.m[8] = 2.0 * (x * z - y * w);
    out.m[9] = 2.0 * (y * z + x * w);
    out.m[10] = 1.0 - 2.0 * (x * x + y * y);
    out.m[11] = 0.0;
    out.m[12] = 0.0;
    out.m[13] = 0.0;
    out.m[14] = 0.0;
    out.m[15] = 1.0;
}

void quat_conjugate(Quaternion& q) {
    q.x = -q.x;
    q.y = -q.y;
    q.z = -q.z;
}

void quat_to_axis_angle(Quaternion q, Quaternion& out) {
    // Rounding can carry w of a unit quaternion just past 1, where acos has no value.
    const double w = std::fmax(-1.0, std::fmin(1.0, q.w));
    const double angle = to_degrees(2.0 * std::acos(w));
    const double s = std::sin(angle * kHalfDegree);
    // A turn by 0 (or 360) degrees has no axis of its own; dividing by sin 0 would give NaNs,
    // so the vector part (zero for a unit quaternion) stands as it is.
    const double d = (s == 0.0) ? 1.0 : s;
    out = {q.x / d, q.y / d, q.z / d, angle};
}

namespace {

// Angles of q = qz (x) qy (x) qx; `sin_y` is the sine of the y angle, clamped to [-1, 1].
void euler_angles(Quaternion q, double& ex, double& ey, double& ez, double& sin_y) {
    sin_y = 2.0 * (q.w * q.y - q.z * q.x);
    sin_y = std::fmax(-1.0, std::fmin(1.0, sin_y));
    ex = std::atan2(2.0 * (q.w * q.x + q.y * q.z), 1.0 - 2.0 * (q.x * q.x + q.y * q.y));
    ey = std::asin(sin_y);
    ez = std::atan2(2.0 * (q.w * q.z + q.x * q.y), 1.0 - 2.0 * (q.y * q.y + q.z * q.z));
}

}  // namespace

void quat_to_euler(Quaternion q, Point5& out) {
    double ex, ey, ez, sin_y;
    euler_angles(q, ex, ey, ez, sin_y);
    if (std::fabs(sin_y) >= 1.0 - 1e-9) {
        // Gimbal lock: at y = +-90 degrees only x - z (or x + z) is defined, so z takes 0 and x
        // the whole turn, which is 2 atan2(x, w) at both poles.
        out.x = to_degrees(2.0 * std::atan2(q.x, q.w));
        out.y = sin_y > 0.0 ? 90.0 : -90.0;
        out.z = 0.0;
        return;
    }
    out.x = to_degrees(ex);
    out.y = to_degrees(ey);
    out.z = to_degrees(ez);
}

void quat_to_euler_alt(Quaternion q, Point5& out) {
    double ex, ey, ez, sin_y;
    euler_angles(q, ex, ey, ez, sin_y);
    out.x = to_degrees(ex);
    out.y = to_degrees(ey);
    out.z = to_degrees(ez);
}

double xz_angle(Point5 p) {
    const double x = p.x, z = p.z;
    if (x == 0.0) {
        if (z > 0.0) return kHalfPi;
        if (z < 0.0) return -kHalfPi;
        return 0.0;
    }
    if (z == 0.0) return x > 0.0 ? 0.0 : kPi;
    const double a = std::atan(std::fabs(z) / std::fabs(x));
    if (x > 0.0) return z > 0.0 ? a : -a;
    return z > 0.0 ? kPi - a : a - kPi;
}

int point_in_polygon(const Point2* vertices, int count, double x, double y) {
    if (count <= 0) return -1;
    for (int i = 0; i < count; ++i) {
        if (vertices[i].x == x && vertices[i].y == y) return 1;
    }
    int crossings = 0;
    for (int i = 0; i < count; ++i) {
        const Point2& v1 = vertices[i];
        const Point2& v2 = vertices[(i + 1) % count];
        const double x1 = v1.x, y1 = v1.y, x2 = v2.x, y2 = v2.y;
        if (y1 == y && y2 == y) {
            if ((x1 < x && x < x2) || (x2 < x && x < x1)) return 1;
            continue;
        }
        // A vertex on the ray counts as lying below it: an edge crosses when its other end is above.
        if (y1 == y && x1 > x) {
            if (y2 > y) ++crossings;
            continue;
        }
        if (y2 == y && x2 > x) {
            if (y1 > y) ++crossings;
            continue;
        }
        if (y1 == y2 || y1 == y || y2 == y) continue;
        const double u = (y - y1) / (y2 - y1);
        const double d = x1 + u * (x2 - x1) - x;
        if (0.0 < u && u < 1.0) {
            if (d > 0.0) ++crossings;
            else if (d == 0.0) return 1;
        }
    }
    return (crossings % 2 == 1) ? 1 : -1;
}

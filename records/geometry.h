// The program's value types for geometry and the pure functions over them.
// Row vectors: a point (x, y, z, 1) is multiplied on the left of a row-major Matrix4, the
// translation lies in the fourth row, and appending N after M is M = M x N.
#pragma once

// Plain records (no constructors): they are laid out in tables shared with the cloth libraries.
struct Point5 {
    double x, y, z;
    double u, v;  // kept by the holder of the point (a cloth particle's texture coordinates)
};

struct Point2 {
    double x, y;
};

// Element (r, c) is m[4 * r + c].
struct Matrix4 {
    double m[16];
};

// Vector part first, scalar last; identity (0, 0, 0, 1).
struct Quaternion {
    double x, y, z, w;
};

// Pi rounded to single precision and widened, as every angle conversion of the program uses it.
inline constexpr double kPi = 3.1415927410125732;
inline constexpr double kHalfPi = 1.5707963705062866;
// Half of one degree in radians: 1 degree * kPi / 360.
inline constexpr double kHalfDegree = 0.008726646502812704;

void matrix_multiply(Matrix4& m, const Matrix4& n);
// Inline: whole meshes go through it point by point.
inline void transform_point(Point5 p, const Matrix4& m, Point5& out) {
    const double* a = m.m;  // row r, column c at a[4 * r + c]
    out.x = p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12];
    out.y = p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13];
    out.z = p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14];
}
void matrix_identity(Matrix4& m);
void matrix_rotate_about_axis(Matrix4& m, Point5 centre, Point5 axis, double angle);
void normalize_point(Point5 p, Point5& out);

Quaternion& quat_identity(Quaternion& q);
void quat_multiply(Quaternion a, Quaternion b, Quaternion& out);
void quat_normalize(Quaternion& q);
void quat_from_euler(double ex, double ey, double ez, Quaternion& out);
void quat_from_euler_product(double ex, double ey, double ez, Quaternion& out);
void quat_from_axis_angle(Point5 axis, double angle, Quaternion& out);
void quat_slerp(Quaternion a, Quaternion b, double t, Quaternion& out);
void quat_slerp_in_place(Quaternion& a, Quaternion b, double t);
void quat_slerp_nearest(Quaternion a, Quaternion b, double t, Quaternion& out);
void quat_to_matrix(Quaternion q, Matrix4& out);
void quat_conjugate(Quaternion& q);
void quat_to_axis_angle(Quaternion q, Quaternion& out);
void quat_to_euler(Quaternion q, Point5& out);
void quat_to_euler_alt(Quaternion q, Point5& out);

double xz_angle(Point5 p);
int point_in_polygon(const Point2* vertices, int count, double x, double y);

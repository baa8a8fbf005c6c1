/*
 * Checks the 4x4 matrix, quaternion, angle and point-in-polygon functions against values worked
 * out by hand. Points act as row vectors, so a translation sits in elements 12 to 14 and the left
 * matrix of a product is applied first. Quaternions are stored as x, y, z, w, and a matrix made
 * from one turns the opposite way to matrix_rotate_about_axis for the same axis and angle. That
 * function takes radians, while the quaternion functions take and return degrees. Small helpers
 * build the inputs and compare results within a tolerance.
 */
#include "records/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Default bound of the expect helpers. Tests that require bit-for-bit equal values pass 0 instead.
constexpr double kEps = 1e-12;
// Angles in degrees go through the single-precision pi, which is off by about 9e-8.
constexpr double kRoundedPiEps = 1e-7;
// Sine and cosine of 45 degrees, the half angle of a 90-degree turn. A quarter turn about z is
// therefore (0, 0, kS45, kS45).
const double kS45 = std::sqrt(0.5);

Point5 pt(double x, double y, double z, double u = 0, double v = 0) { return {x, y, z, u, v}; }

Matrix4 identity() {
    Matrix4 m;
    matrix_identity(m);
    return m;
}

// Element i is row i / 4, column i % 4, so 12 to 14 are the start of the fourth row, which is
// added to a row vector (x, y, z, 1).
Matrix4 translation(double x, double y, double z) {
    Matrix4 m = identity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// The output is zeroed first because transform_point leaves u and v of the result untouched, and
// they would otherwise be indeterminate.
Point5 apply(const Matrix4& m, Point5 p) {
    Point5 out{};
    transform_point(p, m, out);
    return out;
}

// Goes through the matrix and so turns by the inverse of q. That does no harm when two quaternions
// are compared through it, since both take the same way.
Point5 apply_quat(Quaternion q, Point5 p) {
    Matrix4 m;
    quat_to_matrix(q, m);
    return apply(m, p);
}

// u and v are not compared. Tests that care about them check them on their own.
void expect_point(Point5 expected, Point5 actual, double eps = kEps) {
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
}

// Compares component by component, so q and -q count as different although they describe the same
// rotation.
void expect_quat(Quaternion expected, Quaternion actual, double eps = kEps) {
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
    EXPECT_NEAR(expected.w, actual.w, eps);
}

void expect_matrix(const Matrix4& expected, const Matrix4& actual, double eps = kEps) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected.m[i], actual.m[i], eps) << "element " << i;
}

// The exact comparisons fix the rounded value, because results such as xz_angle return it
// unchanged. kHalfDegree turns a full angle in degrees into half of it in radians: 90 *
// kHalfDegree is a quarter of kPi.
TEST(GeometryConstants, PiIsRoundedToSinglePrecision) {
    EXPECT_EQ(kPi, static_cast<double>(static_cast<float>(std::numbers::pi)));
    EXPECT_EQ(kHalfPi, kPi / 2);
    EXPECT_EQ(kHalfDegree, kPi / 360);
}

// The output starts with u and v of 7 and 8, unlike the 4 and 5 of the source, so copying them by
// mistake would show.
TEST(MatrixOps, TransformByIdentityKeepsPointAndLeavesUvOfResult) {
    Point5 out = pt(0, 0, 0, 7, 8);
    transform_point(pt(1, 2, 3, 4, 5), identity(), out);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 2);
    EXPECT_EQ(out.z, 3);
    EXPECT_EQ(out.u, 7);
    EXPECT_EQ(out.v, 8);
}

TEST(MatrixOps, ProductAppliesLeftMatrixFirst) {
    // A shears x into y, B shears y into x; hand-computed A x B.
    Matrix4 a = identity();
    // Row 0, column 1: twice the x of a point is added to its y.
    a.m[1] = 2;  // (0, 1)
    Matrix4 b = identity();
    b.m[4] = 3;  // (1, 0)
    // matrix_multiply overwrites its first argument with the product, so a copy is handed in.
    Matrix4 ab = a;
    matrix_multiply(ab, b);
    Matrix4 expected = identity();
    // Row 0 of A times column 0 of B: 1 * 1 + 2 * 3 = 7. In the opposite order this element would
    // stay 1.
    expected.m[0] = 7;
    expected.m[1] = 2;
    expected.m[4] = 3;
    expect_matrix(expected, ab);
    // (1, 0, 0) -> A -> (1, 2, 0) -> B -> (7, 2, 0)
    expect_point(pt(7, 2, 0), apply(ab, pt(1, 0, 0)));
}

// The appended shift is added as it stands: 1 + 10, 2 + 20, 3 + 30. Were it applied first, the
// quarter turn and the doubled z of the matrix would act on it too and the fourth row would become
// (-19, 12, 63).
TEST(MatrixOps, AppendingTranslationAddsToFourthRow) {
    Matrix4 m{{0, 1, 0, 0,  -1, 0, 0, 0,  0, 0, 2, 0,  1, 2, 3, 1}};
    matrix_multiply(m, translation(10, 20, 30));
    const Matrix4 expected{{0, 1, 0, 0,  -1, 0, 0, 0,  0, 0, 2, 0,  11, 22, 33, 1}};
    expect_matrix(expected, m);
}

// A positive angle follows the right-hand rule, x towards y about z, and the length of the axis
// does not matter. In the last row the offset from the centre is (1, 0, -4), which turns to (0, 1,
// -4) and ends at (1, 2, 3); the centre's z cancels out because it lies along the axis.
TEST(MatrixOps, RotateAboutAxis) {
    // This function takes radians, so the test passes pi in full double precision and can keep the
    // tight default tolerance.
    const double q = std::numbers::pi / 2;
    struct Case {
        const char* name;
        Point5 centre, axis;
        double angle;
        Point5 in, expected;
    } cases[] = {
        {"z +90", pt(0, 0, 0), pt(0, 0, 1), q, pt(1, 0, 0), pt(0, 1, 0)},
        {"z -90", pt(0, 0, 0), pt(0, 0, 1), -q, pt(1, 0, 0), pt(0, -1, 0)},
        {"non-unit axis", pt(0, 0, 0), pt(0, 0, 5), q, pt(1, 0, 0), pt(0, 1, 0)},
        {"x +90", pt(0, 0, 0), pt(1, 0, 0), q, pt(0, 1, 0), pt(0, 0, 1)},
        {"y +90", pt(0, 0, 0), pt(0, 1, 0), q, pt(0, 0, 1), pt(1, 0, 0)},
        {"off-centre 180", pt(1, 1, 0), pt(0, 0, 1), std::numbers::pi, pt(2, 1, 0), pt(0, 1, 0)},
        {"off-centre 90", pt(1, 1, 7), pt(0, 0, 2), q, pt(2, 1, 3), pt(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 m = identity();
        matrix_rotate_about_axis(m, c.centre, c.axis, c.angle);
        expect_point(c.expected, apply(m, c.in));
    }
}

// In the other order the point would turn to (0, 1, 0) and then move to (5, 1, 0), so the result
// tells the two apart.
TEST(MatrixOps, RotationIsAppendedAfterExistingTransform) {
    Matrix4 m = translation(5, 0, 0);
    matrix_rotate_about_axis(m, pt(0, 0, 0), pt(0, 0, 1), std::numbers::pi / 2);
    // Moved to (6, 0, 0) first, then turned about z.
    expect_point(pt(0, 6, 0), apply(m, pt(1, 0, 0)));
}

// An axis no longer than 1e-6 has no usable direction, and the call must then do nothing at all.
// The tolerance of 0 also rules out a tiny change from moving to the centre and back.
TEST(MatrixOps, TinyAxisLeavesMatrixUnchanged) {
    for (Point5 axis : {pt(0, 0, 0), pt(1e-6, 0, 0), pt(0, 0, 1e-7)}) {
        Matrix4 m = translation(1, 2, 3);
        matrix_rotate_about_axis(m, pt(4, 5, 6), axis, 1.0);
        expect_matrix(translation(1, 2, 3), m, 0);
    }
}

TEST(MatrixOps, NormalizePoint) {
    Point5 out = pt(9, 9, 9, 7, 8);
    normalize_point(pt(3, 0, 4, 1, 2), out);
    expect_point(pt(0.6, 0, 0.8), out);
    EXPECT_EQ(out.u, 7);  // a result keeps the destination's u and v
    EXPECT_EQ(out.v, 8);

    // Without a special case the zero vector would be divided by its length of 0 and give NaN.
    normalize_point(pt(0, 0, 0, 1, 2), out);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);
    EXPECT_EQ(out.u, 1);  // the zero vector is copied whole
    EXPECT_EQ(out.v, 2);
}

// The addresses are compared to show that the reference returned is the argument itself and not a
// copy, so the call can be used inside an expression.
TEST(Quaternions, IdentityReturnsItsArgument) {
    Quaternion q{1, 2, 3, 4};
    Quaternion& r = quat_identity(q);
    EXPECT_EQ(&r, &q);
    expect_quat({0, 0, 0, 1}, q, 0);
}

// quat_multiply(a, b) computes b a in the usual quaternion notation. Each pair of units appears in
// both orders, because swapping them flips the sign: j i = -k, but i j = k.
TEST(Quaternions, ProductPutsSecondArgumentOnTheLeft) {
    const Quaternion i{1, 0, 0, 0}, j{0, 1, 0, 0}, k{0, 0, 1, 0}, one{0, 0, 0, 1};
    struct Case {
        const char* name;
        Quaternion a, b, expected;
    } cases[] = {
        {"(i, j) = j i = -k", i, j, {0, 0, -1, 0}},
        {"(j, i) = i j = k", j, i, {0, 0, 1, 0}},
        {"(j, k) = k j = -i", j, k, {-1, 0, 0, 0}},
        {"(k, j) = j k = i", k, j, {1, 0, 0, 0}},
        {"(i, i) = -1", i, i, {0, 0, 0, -1}},
        {"(1, q) = q", one, {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion out;
        quat_multiply(c.a, c.b, out);
        expect_quat(c.expected, out);
    }
}

// All four components of both inputs have to be read before the first one is written. If x were
// stored too early, the later components would be computed from the new value, and the exact
// comparison would catch it.
TEST(Quaternions, ProductMayWriteIntoEitherArgument) {
    const Quaternion a0{0.1, -0.2, 0.3, 0.9}, b0{-0.4, 0.5, 0.1, 0.7};
    Quaternion expected;
    quat_multiply(a0, b0, expected);
    Quaternion a = a0, b = b0;
    quat_multiply(a, b, a);
    expect_quat(expected, a, 0);
    // The call above has overwritten a, so it is reset before b is used as the output.
    a = a0;
    quat_multiply(a, b, b);
    expect_quat(expected, b, 0);
}

// A quaternion of +90 about z gives a matrix that takes x to -y, whereas matrix_rotate_about_axis
// with +90 takes x to +y. Code that mixes the two has to conjugate the quaternion or negate the
// angle.
TEST(Quaternions, MatrixTurnsByInverseRotation) {
    Quaternion q;
    quat_from_axis_angle(pt(0, 0, 1), 90, q);
    Matrix4 m;
    quat_to_matrix(q, m);
    const Matrix4 expected{{0, -1, 0, 0,  1, 0, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1}};
    expect_matrix(expected, m, kRoundedPiEps);
    expect_point(pt(0, -1, 0), apply(m, pt(1, 0, 0)), kRoundedPiEps);

    quat_to_matrix({0, 0, 0, 1}, m);
    expect_matrix(identity(), m, 0);
}

TEST(Quaternions, MatrixOfProductIsProductOfMatricesInReverse) {
    Quaternion a, b, ab;
    quat_from_axis_angle(pt(0, 0, 1), 90, a);
    quat_from_axis_angle(pt(1, 0, 0), 90, b);
    quat_multiply(a, b, ab);

    Matrix4 mab, ma, mb;
    quat_to_matrix(ab, mab);
    quat_to_matrix(a, ma);
    quat_to_matrix(b, mb);
    // Copied because the multiplication replaces its first argument. The matrix of b stands on the
    // left and therefore acts first.
    Matrix4 ba = mb;
    matrix_multiply(ba, ma);
    // The default tolerance is enough, since both sides come from the same two quaternions and
    // share the rounding of pi.
    expect_matrix(ba, mab);

    // Matrix of b first (-90 about x), then that of a (-90 about z).
    expect_point(pt(0, -1, 0), apply(mab, pt(1, 0, 0)), kRoundedPiEps);
    expect_point(pt(0, 0, -1), apply(mab, pt(0, 1, 0)), kRoundedPiEps);
}

// The product is qz qy qx, which as quaternions turns about x first, then y, then z. The
// single-axis rows cannot show that order. The two mixed rows can, for with the factors swapped
// the signs of the ij and jk terms would change.
TEST(Quaternions, FromEuler) {
    const double s = std::sin(90 * kHalfDegree), c = std::cos(90 * kHalfDegree);
    struct Case {
        double ex, ey, ez;
        Quaternion expected;
    } cases[] = {
        {0, 0, 0, {0, 0, 0, 1}},
        {90, 0, 0, {s, 0, 0, c}},
        {0, 90, 0, {0, s, 0, c}},
        {0, 0, 90, {0, 0, s, c}},
        {90, 90, 0, {0.5, 0.5, -0.5, 0.5}},  // qy (x) qx = (1 + j)(1 + i) / 2
        {0, 90, 90, {-0.5, 0.5, 0.5, 0.5}},  // qz (x) qy = (1 + k)(1 + j) / 2
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.ex << ", " << k.ey << ", " << k.ez);
        Quaternion q, p;
        quat_from_euler(k.ex, k.ey, k.ez, q);
        quat_from_euler_product(k.ex, k.ey, k.ez, p);
        expect_quat(k.expected, q, kRoundedPiEps);
        expect_quat(k.expected, p, kRoundedPiEps);
    }
    Quaternion q;
    quat_from_euler(90, 0, 0, q);
    // Checked against the square root of one half as well, because the s and c of the table are
    // built with kHalfDegree, the constant under test.
    expect_quat({kS45, 0, 0, kS45}, q, kRoundedPiEps);
}

// None of the three angles is zero, so no term of the expanded formula drops out. Both functions
// use the same rounded pi, which allows the tight tolerance.
TEST(Quaternions, EulerFormulaMatchesProductForGeneralAngles) {
    Quaternion q, p;
    quat_from_euler(30, -40, 125, q);
    quat_from_euler_product(30, -40, 125, p);
    expect_quat(q, p);
}

TEST(Quaternions, FromAxisAngle) {
    Quaternion q;
    quat_from_axis_angle(pt(0, 0, 1), 90, q);
    expect_quat({0, 0, kS45, kS45}, q, kRoundedPiEps);
    // At angle 0 the sine is 0 and the axis drops out, so even an axis that is not of unit length
    // gives the exact identity.
    quat_from_axis_angle(pt(1, 2, 3), 0, q);
    expect_quat({0, 0, 0, 1}, q, 0);
    // The axis is not normalised first: (0, 0, 2 s, s) / (sqrt 5 s).
    quat_from_axis_angle(pt(0, 0, 2), 90, q);
    // Only the finished quaternion is scaled to length 1, so a longer axis also widens the angle:
    // the half angle has tangent 2, a turn of about 126.9 degrees instead of 90. The axis must
    // have unit length for the angle to hold.
    expect_quat({0, 0, 2 / std::sqrt(5.0), 1 / std::sqrt(5.0)}, q, kRoundedPiEps);
}

// The order matters for the expected values: the second check works on the already normalised
// quaternion. Conjugating negates x, y and z and keeps w, which for unit length is the inverse
// rotation.
TEST(Quaternions, NormalizeAndConjugate) {
    Quaternion q{1, 2, 2, 4};  // length 5
    quat_normalize(q);
    expect_quat({0.2, 0.4, 0.4, 0.8}, q);
    quat_conjugate(q);
    expect_quat({-0.2, -0.4, -0.4, 0.8}, q);
}

// For the negative cosine, a + b is (0, 0, -0.7071, 0.2929). Multiplied by sin 67.5 / sin 135,
// about 1.3066, it gives (0, 0, -0.9239, 0.3827). With opposite ends no single arc is defined, so
// the path goes by way of p and ends there, not at b.
TEST(Quaternions, Slerp) {
    const Quaternion one{0, 0, 0, 1};
    const Quaternion z90{0, 0, kS45, kS45};
    // Halfway to a 90-degree turn is 45 degrees, and a quaternion holds half of that, 22.5 degrees
    // or pi / 8.
    const double s22 = std::sin(std::numbers::pi / 8), c22 = std::cos(std::numbers::pi / 8);
    struct Case {
        const char* name;
        Quaternion a, b;
        double t;
        Quaternion expected;
    } cases[] = {
        {"t = 0 gives a", one, z90, 0, one},
        {"t = 1 gives b", one, z90, 1, z90},
        {"halfway is 45 about z", one, z90, 0.5, {0, 0, s22, c22}},
        {"a = b gives a", z90, z90, 0.3, z90},
        // No sign flip: the long way round, 135 degrees on the sphere, halfway at
        // (sin 67.5 / sin 135) (a + b).
        {"negative cosine keeps b", one, {0, 0, -kS45, -kS45}, 0.5, {0, 0, -c22, s22}},
        // Opposite: through p = (-by, bx, -bw, bz) = (0, 0, 1, 0).
        {"opposite t = 0", one, {0, 0, 0, -1}, 0, one},
        {"opposite t = 0.5", one, {0, 0, 0, -1}, 0.5, {0, 0, kS45, kS45}},
        {"opposite t = 1 gives p", one, {0, 0, 0, -1}, 1, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with nines so that a component the function fails to write stands out.
        Quaternion out{9, 9, 9, 9};
        quat_slerp(c.a, c.b, c.t, out);
        expect_quat(c.expected, out, kRoundedPiEps);
        Quaternion a = c.a;
        // The in-place form overwrites its first argument and must agree exactly with the form
        // that has a separate output.
        quat_slerp_in_place(a, c.b, c.t);
        expect_quat(out, a, 0);
    }
}

TEST(Quaternions, SlerpNearestTakesTheShorterArc) {
    const double s22 = std::sin(std::numbers::pi / 8), c22 = std::cos(std::numbers::pi / 8);
    const Quaternion one{0, 0, 0, 1};
    Quaternion out;
    // -(z90) is the same rotation as z90: halfway is 45 degrees about z, not 135.
    quat_slerp_nearest(one, {0, 0, -kS45, -kS45}, 0.5, out);
    expect_quat({0, 0, s22, c22}, out);
    // q and -q: every step is the identity rotation, of unit length.
    for (double t : {0.0, 0.5, 1.0}) {
        // The cosine is -1 here, so the far end is negated and both ends become equal. quat_slerp
        // would instead leave the identity on its way through p.
        quat_slerp_nearest(one, {0, 0, 0, -1}, t, out);
        expect_quat(one, out);
    }
    // A pair that is already on the shorter arc must not be flipped and gives the same halfway
    // point as the negated one.
    quat_slerp_nearest(one, {0, 0, kS45, kS45}, 0.5, out);
    expect_quat({0, 0, s22, c22}, out);
}

// The result uses a Quaternion as a plain container: the axis in x, y, z and the angle in degrees
// in w. For the identity the sine of the half angle is 0, so the axis is left at zero instead of
// being divided by it.
TEST(Quaternions, ToAxisAngle) {
    struct Case {
        const char* name;
        Quaternion q, expected;
    } cases[] = {
        {"90 about z", {0, 0, kS45, kS45}, {0, 0, 1, 90}},
        {"180 about x", {1, 0, 0, 0}, {1, 0, 0, 180}},
        {"identity: angle 0, no NaN axis", {0, 0, 0, 1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion out;
        quat_to_axis_angle(c.q, out);
        // Wider than elsewhere because w is in degrees: the rounded pi can shift an angle of 180
        // by about 5e-6.
        expect_quat(c.expected, out, 1e-5);
    }
}

// Each y stays strictly between -90 and 90, and x and z within 180 either way, where the angles of
// a rotation are unique and can be compared directly. Both conversions must agree and leave u and
// v alone.
TEST(Quaternions, ToEulerRoundTrips) {
    struct Case {
        double ex, ey, ez;
    } cases[] = {{0, 0, 0}, {30, 40, 50}, {-20, 10, 170}, {120, -60, -45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ex << ", " << c.ey << ", " << c.ez);
        Quaternion q;
        quat_from_euler(c.ex, c.ey, c.ez, q);
        Point5 e = pt(0, 0, 0, 7, 8), f = pt(0, 0, 0, 7, 8);
        quat_to_euler(q, e);
        quat_to_euler_alt(q, f);
        expect_point(pt(c.ex, c.ey, c.ez), e, 1e-9);
        expect_point(pt(c.ex, c.ey, c.ez), f, 1e-9);
        EXPECT_EQ(e.u, 7);
        EXPECT_EQ(e.v, 8);
    }
}

// The free angle is settled by setting z to 0 and giving the whole turn to x: 30 - 20 = 10 at y =
// +90, and 30 + 20 = 50 at y = -90. The input angles do not come back here, so the test also
// compares what the rotations do.
TEST(Quaternions, ToEulerAtGimbalLockPutsTheTurnIntoX) {
    // At y = +90 only x - z is defined, at y = -90 only x + z.
    struct Case {
        double ex, ey, ez;
        Point5 expected;
    } cases[] = {
        {30, 90, 0, pt(30, 90, 0)},
        {30, 90, 20, pt(10, 90, 0)},
        {30, -90, 20, pt(50, -90, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ex << ", " << c.ey << ", " << c.ez);
        Quaternion q;
        quat_from_euler(c.ex, c.ey, c.ez, q);
        Point5 e{};
        quat_to_euler(q, e);
        expect_point(c.expected, e, 1e-6);
        // The angles still describe the same rotation.
        Quaternion back;
        quat_from_euler(e.x, e.y, e.z, back);
        // A rotated point is compared and not the components, because q and -q would fail a
        // comparison by component.
        expect_point(apply_quat(q, pt(1, 2, 3)), apply_quat(back, pt(1, 2, 3)), 1e-6);
    }
}

// The angle runs from x towards z, ignores y (5 in each row) and is 0 for the zero vector. Only
// results that add or return the rounded pi carry its error: (1, 1) gives the plain pi / 4, while
// (-1, 1) gives kPi - pi / 4. A point on the negative x axis gives +kPi, not -kPi.
TEST(Angles, XzAngleByQuadrant) {
    const double quarter = std::atan(1.0);
    struct Case {
        double x, z, expected;
    } cases[] = {
        {0, 0, 0},
        {0, 2, kHalfPi},
        {0, -2, -kHalfPi},
        {3, 0, 0},
        {-1, 0, kPi},
        {1, 1, quarter},
        {-1, 1, 2.356194577615125},    // rounded pi - pi/4
        {1, -1, -quarter},
        {-1, -1, -2.356194577615125},
        {-std::sqrt(3.0), 1, kPi - std::numbers::pi / 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        EXPECT_NEAR(c.expected, xz_angle(pt(c.x, 5, c.z)), 1e-12);
    }
    EXPECT_EQ(xz_angle(pt(-1, 0, 0)), 3.1415927410125732);
    EXPECT_EQ(xz_angle(pt(0, 0, -1)), -1.5707963705062866);
}

// The expected value is 1 for a point inside or on the border and -1 for one outside.
struct PolygonCase {
    double x, y;
    int expected;
};

// The first vertex is not repeated at the end of the list, as the last one joins back to it. In
// the square the left edge is that closing edge, and (0, 5) checks it.
void check_polygon(const std::vector<Point2>& polygon, const std::vector<PolygonCase>& cases) {
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(c.expected, point_in_polygon(polygon.data(), static_cast<int>(polygon.size()), c.x, c.y));
    }
}

// Points on an edge or vertex count as inside. Otherwise the crossings of a ray towards +x decide,
// odd being inside. From (-5, 0) the bottom edge counts nothing and each side counts once, two in
// all, so the point is outside.
TEST(PointInPolygon, Square) {
    check_polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                  {
                      {5, 5, 1},
                      {15, 5, -1},
                      {5, -1, -1},
                      {5, 11, -1},
                      {10, 5, 1},   // on the right edge
                      {0, 5, 1},    // on the left edge
                      {5, 0, 1},    // on the bottom edge
                      {5, 10, 1},   // on the top edge
                      {0, 0, 1},    // a vertex
                      {10, 10, 1},  // a vertex
                      // Horizontal edges at the point's height count nothing; the vertices at
                      // that height count an even number of crossings.
                      {-5, 0, -1},
                      {-5, 10, -1},
                      {15, 0, -1},
                  });
}

// From (5, 10) the ray meets both sides of the notch and the right edge, and the flat bottom of
// the notch adds nothing: three crossings, inside. From (-5, 10) the left edge is added, which
// makes four, outside.
TEST(PointInPolygon, ConcaveU) {
    // A U open at the top: the notch spans x 10..20 above y 10.
    check_polygon({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}},
                  {
                      {5, 20, 1},    // left arm
                      {25, 20, 1},   // right arm
                      {15, 20, -1},  // in the notch
                      {15, 5, 1},    // base
                      {15, 10, 1},   // on the notch's bottom edge
                      {20, 20, 1},   // on the notch's side
                      {5, 10, 1},    // ray along the notch's bottom edge, through two vertices
                      {25, 10, 1},
                      {-5, 10, -1},
                      {35, 10, -1},
                      {15, 30, -1},  // the open top between the arms
                  });
}

// An edge counts when one end is above the ray and the other is on or below it. This way a ray
// through a vertex gets none or two crossings at a tip and one where the outline passes through,
// so the parity stays right.
TEST(PointInPolygon, VertexOnTheRayBelongsBelowIt) {
    // Apex up at (10, 10): both edges lie below the ray, nothing counts.
    check_polygon({{0, 0}, {10, 10}, {20, 0}}, {{-5, 10, -1}, {5, 4, 1}, {15, 5, 1}, {10, 11, -1}});
    // Apex down at (10, 0): both edges rise above the ray, two crossings.
    check_polygon({{0, 10}, {10, 0}, {20, 10}}, {{-5, 0, -1}, {10, 5, 1}, {10, -1, -1}});
}

// A count of 0 or less answers outside before any vertex is read, which is why a null pointer is
// accepted with it. The query point equals v[0], so reading the array anyway would report 1.
TEST(PointInPolygon, NoVertices) {
    const Point2 v[] = {{0, 0}};
    EXPECT_EQ(-1, point_in_polygon(v, 0, 0, 0));
    EXPECT_EQ(-1, point_in_polygon(v, -3, 0, 0));
    EXPECT_EQ(-1, point_in_polygon(nullptr, 0, 1, 1));
}

}  // namespace

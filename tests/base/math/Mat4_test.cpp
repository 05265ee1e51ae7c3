// Mat4: column-major layout, products with aliased destinations, the
// projection and view builders, inversion (including singular matrices) and
// decomposition.
#include <gtest/gtest.h>

#include <cmath>

#include "base/math/Mat4.h"
#include "base/math/Quaternion.h"
#include "MathExpect.h"

using kite::Mat4;
using kite::Quaternion;
using kite::Vec3;
using kite::Vec4;
using kitetest::expectNear;

namespace {

// A matrix with translation, rotation about two axes and unequal scale, so
// that no entry is trivially 0 or 1.
Mat4 generalMatrix() {
    // The product applies s first, then rx, rz and t. The determinant is therefore 2 * 3 * 4 = 24,
    // and the matrix has translation (1, 2, 3).
    Mat4 t, rz, rx, s;
    Mat4::createTranslation(1, 2, 3, &t);
    Mat4::createRotationZ(0.5f, &rz);
    Mat4::createRotationX(0.3f, &rx);
    Mat4::createScale(2, 3, 4, &s);
    return t * rz * rx * s;
}

// transformPoint treats p as a point, so the translation column is added.
Vec3 apply(const Mat4& m, const Vec3& p) {
    Vec3 r;
    m.transformPoint(p, &r);
    return r;
}

// A recognisable matrix that a builder must leave alone.
Mat4 sentinel() {
    // Entries 100 to 115 include no 0 or 1, so any entry a builder writes shows up.
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = 100.0f + i;
    return m;
}

} // namespace

TEST(Mat4, IsColumnMajorWithTranslationInTheLastColumn) {
    EXPECT_EQ(Mat4(), Mat4::IDENTITY);
    EXPECT_TRUE(Mat4().isIdentity());
    // The array is read column by column. The last four values, 5, 6, 7, 1, form the translation
    // column m[12..15], so (1, 1, 1) maps to (6, 7, 8).
    const float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const Mat4 m(values);
    expectNear(apply(m, Vec3(1, 1, 1)), Vec3(6, 7, 8));
    Mat4 t;
    Mat4::createTranslation(5, 6, 7, &t);
    EXPECT_EQ(m, t);
    Vec3 translation;
    m.getTranslation(&translation);
    EXPECT_EQ(translation, Vec3(5, 6, 7));
    // Directions ignore the translation; points do not.
    Vec3 d(1, 0, 0);
    m.transformVector(&d);
    EXPECT_EQ(d, Vec3(1, 0, 0));
}

TEST(Mat4, ProductAppliesTheRightOperandFirst) {
    Mat4 t, s;
    Mat4::createTranslation(1, 2, 3, &t);
    Mat4::createScale(2, 2, 2, &s);
    // t * s scales first: (1, 1, 1) goes to (2, 2, 2) and then (3, 4, 5). s * t in the other order
    // gives (2, 3, 4) * 2 = (4, 6, 8).
    expectNear(apply(t * s, Vec3(1, 1, 1)), Vec3(3, 4, 5));
    expectNear(apply(s * t, Vec3(1, 1, 1)), Vec3(4, 6, 8));
}

TEST(Mat4, ProductDestinationMayBeEitherOperand) {
    const Mat4 a = generalMatrix();
    Mat4 b;
    Mat4::createPerspective(60, 1.5f, 1, 100, &b);
    b.translate(3, -2, 1);

    Mat4 expected;
    // This product has a separate destination and is the reference. The aliased calls below, with
    // the destination equal to the first, the second or both operands, must match it exactly.
    Mat4::multiply(a, b, &expected);

    Mat4 first = a;
    Mat4::multiply(first, b, &first);
    EXPECT_EQ(first, expected);

    Mat4 second = b;
    Mat4::multiply(a, second, &second);
    EXPECT_EQ(second, expected);

    Mat4 square = a;
    Mat4::multiply(square, square, &square);
    EXPECT_EQ(square, a * a);

    Mat4 inPlace = a;
    // The member multiply(b) right-multiplies, so a becomes a * b.
    inPlace.multiply(b);
    EXPECT_EQ(inPlace, expected);
}

TEST(Mat4, InPlaceOperationsMultiplyOnTheRight) {
    const Mat4 base = generalMatrix();
    Mat4 op;

    Mat4 translated = base;
    // translate, scale and rotateZ multiply the new operation on the right, so it acts on points
    // before base does.
    translated.translate(1, -2, 3);
    Mat4::createTranslation(1, -2, 3, &op);
    expectNear(translated, base * op);

    Mat4 scaled = base;
    scaled.scale(Vec3(2, 3, 1));
    Mat4::createScale(2, 3, 1, &op);
    expectNear(scaled, base * op);

    Mat4 rotated;
    // This rotateZ overload writes into the destination and leaves base as it was. The in-place
    // form below must give the same values.
    base.rotateZ(0.7f, &rotated);
    Mat4::createRotationZ(0.7f, &op);
    expectNear(rotated, base * op);
    Mat4 rotatedInPlace = base;
    rotatedInPlace.rotateZ(0.7f);
    EXPECT_EQ(rotatedInPlace, rotated);

    // Translate then turn: the turn happens about the translated origin.
    Mat4 m;
    // (1, 0, 0) is first turned to (0, 1, 0) and then moved by 10 in x, giving (10, 1, 0).
    m.translate(10, 0, 0);
    m.rotateZ(kite::kPiOver2);
    expectNear(apply(m, Vec3(1, 0, 0)), Vec3(10, 1, 0));

    Mat4 k = Mat4::IDENTITY;
    // Multiplying by a scalar scales every entry: the diagonal 1 becomes 3 and zero entries stay
    // zero.
    k.multiply(3.0f);
    EXPECT_FLOAT_EQ(k.m[0], 3.0f);
    EXPECT_FLOAT_EQ(k.m[1], 0.0f);
}

TEST(Mat4, RotationsTurnCounterClockwiseAboutTheirAxis) {
    struct Case {
        void (*create)(float, Mat4*);
        Vec3 from, to;
    };
    // A quarter turn takes y to z about X, z to x about Y, and x to y about Z.
    const Case cases[] = {
        {&Mat4::createRotationX, {0, 1, 0}, {0, 0, 1}},
        {&Mat4::createRotationY, {0, 0, 1}, {1, 0, 0}},
        {&Mat4::createRotationZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        Mat4 r;
        c.create(kite::kPiOver2, &r);
        expectNear(apply(r, c.from), c.to);
    }
    Mat4 byAxis, byZ;
    // An axis of length 3 gives the same matrix as the unit z axis.
    Mat4::createRotation(Vec3(0, 0, 3), 0.4f, &byAxis); // axis need not be unit length
    Mat4::createRotationZ(0.4f, &byZ);
    expectNear(byAxis, byZ);
    // A zero axis gives the identity instead of a matrix with non-finite entries.
    Mat4::createRotation(Vec3::ZERO, 0.4f, &byAxis);
    EXPECT_EQ(byAxis, Mat4::IDENTITY);
}

TEST(Mat4, TransposeSwapsRowsAndColumns) {
    const Mat4 a = generalMatrix();
    Mat4 t = a;
    t.transpose();
    for (int r = 0; r < 4; ++r) {
        // Entry (row r, column c) is stored at index 4 * c + r, so transposing swaps indices 4c +
        // r and 4r + c.
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[4 * c + r], a.m[4 * r + c]);
    }
    EXPECT_EQ(a.getTransposed(), t);
}

// -------------------------------------------------------------- projections

TEST(Mat4Perspective, SixtyDegreesAspectOne) {
    Mat4 p = sentinel();
    Mat4::createPerspective(60, 1, 1, 100, &p);
    // For 60 degrees, half the angle is pi / 6, and 1 / tan(pi / 6) is root 3, about 1.732.
    const float k = 1.0f / std::tan(kite::kPi / 6);
    EXPECT_NEAR(p.m[0], k, 1e-5f);
    EXPECT_NEAR(p.m[5], k, 1e-5f);
    // With near 1 and far 100, the depth entries are -(far + near) / (far - near) = -101/99 and -2
    // * far * near / (far - near) = -200/99.
    EXPECT_NEAR(p.m[10], -101.0f / 99.0f, 1e-6f);
    EXPECT_NEAR(p.m[14], -200.0f / 99.0f, 1e-6f);
    // m[11] = -1 and m[15] = 0 make clip w equal to -z. Starting from the sentinel shows that
    // every other entry was overwritten with 0.
    EXPECT_EQ(p.m[11], -1.0f);
    EXPECT_EQ(p.m[15], 0.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(p.m[i], 0.0f) << "m[" << i << "]";
    // Aspect divides the horizontal scale.
    Mat4::createPerspective(60, 2, 1, 100, &p);
    // Aspect 2 halves only the horizontal scale; m[5] keeps k.
    EXPECT_NEAR(p.m[0], k / 2, 1e-5f);
}

TEST(Mat4Perspective, DegenerateFieldOfViewLeavesDestinationUntouched) {
    // At these angles, the tangent of half the field of view is zero (0 and 360) or unbounded (180
    // and -180). The destination must keep its sentinel values.
    for (float fov : {0.0f, 180.0f, 360.0f, -180.0f}) {
        Mat4 p = sentinel();
        Mat4::createPerspective(fov, 1, 1, 100, &p);
        EXPECT_EQ(p, sentinel()) << fov << " degrees";
    }
}

TEST(Mat4Orthographic, MapsTheBoxOntoMinusOneToOne) {
    Mat4 o = sentinel();
    Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1024, 1024, &o);
    expectNear(apply(o, Vec3(0, 0, 0)), Vec3(-1, -1, 0));
    expectNear(apply(o, Vec3(480, 320, 0)), Vec3(1, 1, 0));
    // The near and far planes -1024 and 1024 map z = 1024 to -1, so depth runs along -z.
    expectNear(apply(o, Vec3(240, 160, 1024)), Vec3(0, 0, -1)); // depth runs along -z
    // The last row stays (0, 0, 0, 1), so the matrix is affine and w stays 1.
    EXPECT_EQ(o.m[15], 1.0f);
    EXPECT_EQ(o.m[3], 0.0f);

    Mat4 centred;
    // The centred form spans -240..240 by -160..160, so the corner (-240, 160) maps to (-1, 1).
    Mat4::createOrthographic(480, 320, -1, 1, &centred);
    expectNear(apply(centred, Vec3(-240, 160, 0)), Vec3(-1, 1, 0));
}

TEST(Mat4LookAt, MovesTheEyeToTheOriginLookingDownMinusZ) {
    Mat4 v;
    // From eye (10, 0, 0) toward the origin, the eye moves to the origin and the target to 10
    // units along -z.
    Mat4::createLookAt(Vec3(10, 0, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), &v);
    expectNear(apply(v, Vec3(10, 0, 0)), Vec3(0, 0, 0));
    expectNear(apply(v, Vec3(0, 0, 0)), Vec3(0, 0, -10));
    expectNear(apply(v, Vec3(10, 1, 0)), Vec3(0, 1, 0)); // up stays up

    // A camera straight above the window centre: the view is a pure translation,
    // and the up vector need not be unit length.
    const float zEye = 320.0f / 1.1566f;
    Mat4 cam, expected;
    // This overload takes the eye, target and up vector as nine separate floats. With up (0, 5, 0)
    // straight above the target, the result is just the negated eye position.
    Mat4::createLookAt(240, 160, zEye, 240, 160, 0, 0, 5, 0, &cam);
    Mat4::createTranslation(-240, -160, -zEye, &expected);
    expectNear(cam, expected, 1e-4f);
}

// ---------------------------------------------------------------- inversion

TEST(Mat4Inverse, InvertibleMatricesRoundTrip) {
    Mat4 perspective;
    Mat4::createPerspective(60, 1.5f, 1, 100, &perspective);
    for (const Mat4& m : {Mat4::IDENTITY, generalMatrix(), perspective}) {
        Mat4 inv = m;
        // inverse() works in place and returns true on success. Both products must be close to the
        // identity.
        ASSERT_TRUE(inv.inverse());
        expectNear(m * inv, Mat4::IDENTITY, 1e-5f);
        expectNear(inv * m, Mat4::IDENTITY, 1e-5f);
        EXPECT_EQ(m.getInversed(), inv);
    }
    Mat4 t, expected;
    Mat4::createTranslation(1, 2, 3, &t);
    Mat4::createTranslation(-1, -2, -3, &expected);
    EXPECT_EQ(t.getInversed(), expected);
    Mat4::createScale(2, 4, 8, &t);
    Mat4::createScale(0.5f, 0.25f, 0.125f, &expected);
    // The scale factors are powers of two, so their reciprocals are exact and EXPECT_EQ can be
    // used.
    EXPECT_EQ(t.getInversed(), expected);
    EXPECT_EQ(Mat4::IDENTITY.getInversed(), Mat4::IDENTITY);
}

TEST(Mat4Inverse, SingularMatrixFailsAndStaysUnchanged) {
    Mat4 zeroColumn = generalMatrix();
    zeroColumn.m[4] = zeroColumn.m[5] = zeroColumn.m[6] = zeroColumn.m[7] = 0;
    Mat4 zeroScale;
    Mat4::createScale(1, 0, 1, &zeroScale);
    // All three matrices have an exact zero determinant. inverse() must return false and leave the
    // matrix unchanged.
    for (const Mat4& singular : {zeroColumn, zeroScale, Mat4::ZERO}) {
        EXPECT_EQ(singular.determinant(), 0.0f);
        Mat4 m = singular;
        EXPECT_FALSE(m.inverse());
        EXPECT_EQ(m, singular);
        // The copying form hands back the matrix's own values.
        EXPECT_EQ(singular.getInversed(), singular);
    }
}

TEST(Mat4Inverse, DeterminantThresholdIsTwoTimesTenToTheMinus37) {
    Mat4 tiny;
    // 1e-13 cubed gives a determinant of 1e-39, below the float normal range, and the inverse is
    // refused. 1e-12 cubed gives 1e-36, which is accepted. The cutoff therefore lies between the
    // two.
    Mat4::createScale(1e-13f, 1e-13f, 1e-13f, &tiny); // det 1e-39
    Mat4 m = tiny;
    EXPECT_FALSE(m.inverse());
    EXPECT_EQ(m, tiny);

    Mat4 small;
    Mat4::createScale(1e-12f, 1e-12f, 1e-12f, &small); // det 1e-36
    m = small;
    EXPECT_TRUE(m.inverse());
    EXPECT_NEAR(m.m[0], 1e12f, 1e6f);
}

TEST(Mat4, DeterminantSignFollowsHandedness) {
    Mat4 s;
    Mat4::createScale(2, 3, 4, &s);
    EXPECT_FLOAT_EQ(s.determinant(), 24.0f);
    Mat4::createScale(2, 3, -4, &s);
    EXPECT_FLOAT_EQ(s.determinant(), -24.0f);
    // Rotations and translations have determinant 1, so generalMatrix keeps the scale product 2 *
    // 3 * 4 = 24.
    EXPECT_NEAR(generalMatrix().determinant(), 24.0f, 1e-4f); // rotations keep volume
}

// ------------------------------------------------------------ decomposition

TEST(Mat4Decompose, PureScale) {
    Mat4 m;
    Mat4::createScale(2, 3, 4, &m);
    Vec3 scale, translation(9, 9, 9);
    // The outputs start with distinct values, so the test sees that decompose overwrote each one.
    // The identity quaternion is (0, 0, 0, 1), with w last.
    Quaternion rotation(1, 2, 3, 4);
    ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
    EXPECT_EQ(scale, Vec3(2, 3, 4));
    expectNear(rotation, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(translation, Vec3(0, 0, 0));
}

TEST(Mat4Decompose, MirroredMatrixReportsNegativeZScale) {
    Mat4 m;
    Mat4::createScale(2, 3, -4, &m);
    Vec3 scale;
    Quaternion rotation;
    // A negative determinant is reported as a negative z scale, with no rotation. The translation
    // output may be null.
    ASSERT_TRUE(m.decompose(&scale, &rotation, nullptr));
    EXPECT_EQ(scale, Vec3(2, 3, -4));
    expectNear(rotation, Quaternion::IDENTITY);
}

TEST(Mat4Decompose, TranslationRotationScale) {
    Mat4 t, r, s;
    Mat4::createTranslation(1, 2, 3, &t);
    Mat4::createRotation(Vec3(0, 0, 1), kite::kPi / 3, &r);
    Mat4::createScale(2, 2, 2, &s);
    const Mat4 m = t * r * s;

    Vec3 scale, translation;
    Quaternion rotation;
    ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
    expectNear(scale, Vec3(2, 2, 2));
    // A turn of pi / 3 about z gives the quaternion (0, 0, sin(pi / 6), cos(pi / 6)) = (0, 0, 0.5,
    // 0.866).
    expectNear(rotation, Quaternion(0, 0, 0.5f, 0.8660254f));
    expectNear(translation, Vec3(1, 2, 3));

    Vec3 onlyScale;
    // getScale returns just the scale part, matching decompose.
    m.getScale(&onlyScale);
    expectNear(onlyScale, Vec3(2, 2, 2));
}

TEST(Mat4Decompose, HalfTurnsTakeTheLargestComponentBranch) {
    // A half turn has trace term 0, so the quaternion is built from the axis
    // component instead of w.
    struct Case {
        void (*create)(float, Mat4*);
        Quaternion expected;
    };
    const Case cases[] = {
        {&Mat4::createRotationX, {1, 0, 0, 0}},
        {&Mat4::createRotationY, {0, 1, 0, 0}},
        {&Mat4::createRotationZ, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        Mat4 m;
        // A half turn about an axis gives a quaternion with 1 on that axis and w = cos(pi / 2) =
        // 0.
        c.create(kite::kPi, &m);
        Quaternion q;
        ASSERT_TRUE(m.getRotation(&q));
        expectNear(q, c.expected);
    }
}

TEST(Mat4Decompose, ZeroScaleFailsTheRotationButStillReportsScale) {
    Mat4 m;
    Mat4::createScale(0, 1, 1, &m);
    m.translate(0, 5, 0);
    Vec3 scale, translation;
    Quaternion rotation(1, 2, 3, 4);
    // With a zero x scale no rotation can be taken out, so decompose returns false. The rotation
    // keeps its start value, but scale and translation are still written.
    EXPECT_FALSE(m.decompose(&scale, &rotation, &translation));
    EXPECT_EQ(rotation, Quaternion(1, 2, 3, 4));
    EXPECT_EQ(scale, Vec3(0, 1, 1));
    EXPECT_EQ(translation, Vec3(0, 5, 0));
    // Without a rotation destination nothing can fail.
    EXPECT_TRUE(m.decompose(&scale, nullptr, &translation));
    // getRotation fails on the same matrix.
    EXPECT_FALSE(m.getRotation(&rotation));
}

// ------------------------------------------------------ transforming vectors

TEST(Mat4, TransformVectorForms) {
    const Mat4 m = generalMatrix();
    const Vec4 v(1, -2, 3, 1);
    Vec4 into;
    // The Vec4 output, in-place, operator* and Vec3-output forms must give the same numbers. With
    // w = 1 they also match transformPoint.
    m.transformVector(v, &into);
    Vec4 inPlace = v;
    m.transformVector(&inPlace);
    EXPECT_EQ(inPlace, into);
    EXPECT_EQ(m * v, into);
    Vec3 three;
    m.transformVector(1, -2, 3, 1, &three);
    EXPECT_EQ(three, Vec3(into.x, into.y, into.z));
    expectNear(apply(m, Vec3(1, -2, 3)), three);
    // The homogeneous coordinate carries the perspective term.
    Mat4 p;
    Mat4::createPerspective(90, 1, 1, 10, &p);
    Vec4 clip;
    // For a 90-degree perspective, m[11] = -1 makes clip w = -z, so a point at z = -5 gets w = 5.
    p.transformVector(Vec4(0, 0, -5, 1), &clip);
    EXPECT_FLOAT_EQ(clip.w, 5.0f);
}

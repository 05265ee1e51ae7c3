// Quaternion: axis-angle construction, agreement with the rotation matrices,
// composition order, inversion and interpolation.
#include <gtest/gtest.h>

#include <cmath>

#include "base/math/Mat4.h"
#include "base/math/Quaternion.h"
#include "MathExpect.h"

using kite::Mat4;
using kite::Quaternion;
using kite::Vec3;
using kitetest::expectNear;

namespace {

// q and -q are the same rotation; compare up to that sign.
void expectSameRotation(const Quaternion& a, const Quaternion& b) {
    // For two unit quaternions the 4D dot product is +1 or -1 exactly when they give the same
    // rotation, and fabs accepts both signs. If either input were not unit length, the dot would
    // drift from 1 even for the same rotation.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f)
        << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", "
        << b.y << ", " << b.z << ", " << b.w << ")";
}

} // namespace

TEST(Quaternion, DefaultIsTheIdentityRotation) {
    const Quaternion q;
    EXPECT_TRUE(q.isIdentity());
    EXPECT_EQ(q, Quaternion::IDENTITY);
    expectNear(q * Vec3(1, 2, 3), Vec3(1, 2, 3));
}

TEST(Quaternion, FromAxisAngle) {
    // A π/2 turn has half-angle π/4, so both the z part (axis times sin π/4) and w (cos π/4) equal
    // sqrt(0.5).
    const float h = std::sqrt(0.5f);
    expectNear(Quaternion(Vec3(0, 0, 1), kite::kPiOver2), Quaternion(0, 0, h, h));
    // The axis is normalised first.
    expectNear(Quaternion(Vec3(0, 0, 5), kite::kPiOver2), Quaternion(0, 0, h, h));
    // For an angle of π the half-angle is π/2, so w = cos(π/2) = 0 and the vector part is the unit
    // axis itself.
    expectNear(Quaternion(Vec3(1, 0, 0), kite::kPi), Quaternion(1, 0, 0, 0));
    // A zero axis has no direction to turn about.
    EXPECT_TRUE(Quaternion(Vec3::ZERO, 1.0f).isIdentity());

    // Turning +x by +π/2 about z gives +y, and turning +y about x gives +z. Positive angles
    // therefore turn counter-clockwise about the axis.
    expectNear(Quaternion(Vec3(0, 0, 1), kite::kPiOver2) * Vec3(1, 0, 0), Vec3(0, 1, 0));
    expectNear(Quaternion(Vec3(1, 0, 0), kite::kPiOver2) * Vec3(0, 1, 0), Vec3(0, 0, 1));
}

TEST(Quaternion, MatchesRotationMatricesBothWays) {
    struct Case {
        Vec3 axis;
        float angle;
    };
    // The cases include non-unit axes, a half-turn, a negative angle and a zero angle. Each one is
    // checked three ways: quaternion matrix against axis-angle matrix, matrix back to quaternion,
    // and rotating a point.
    const Case cases[] = {
        {{0, 0, 1}, 0.3f},  {{1, 1, 0}, 1.2f}, {{1, 2, 3}, 2.5f},  {{0, 1, 0}, kite::kPi},
        {{1, 0, 0}, 3.0f},  {{0, 0, 1}, -2.0f}, {{-1, 1, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        const Quaternion q(c.axis, c.angle);
        Mat4 fromQuat, fromAxis;
        Mat4::createRotation(q, &fromQuat);
        Mat4::createRotation(c.axis, c.angle, &fromAxis);
        expectNear(fromQuat, fromAxis);

        Quaternion back;
        // ASSERT ends the test on failure, so later checks never read an unset back.
        ASSERT_TRUE(Quaternion::createFromRotationMatrix(fromAxis, &back));
        // A quaternion recovered from a matrix cannot be told apart from its negation, so the
        // comparison allows either sign.
        expectSameRotation(back, q);

        const Vec3 p(0.5f, -1, 2);
        Vec3 viaMatrix;
        fromAxis.transformPoint(p, &viaMatrix);
        expectNear(q * p, viaMatrix);
    }
}

TEST(Quaternion, CreateFromRotationMatrixFailsForZeroScale) {
    Mat4 flat;
    // A zero z scale gives a flat matrix with no rotation to recover. The test expects false and
    // the output argument left exactly as it was.
    Mat4::createScale(1, 1, 0, &flat);
    Quaternion q(1, 2, 3, 4);
    EXPECT_FALSE(Quaternion::createFromRotationMatrix(flat, &q));
    EXPECT_EQ(q, Quaternion(1, 2, 3, 4));
}

TEST(Quaternion, ProductTurnsTheRightOperandFirst) {
    const Quaternion a(Vec3(0, 0, 1), 0.4f);
    const Quaternion b(Vec3(0, 0, 1), 0.7f);
    // Two turns about the same axis add their angles: 0.4 + 0.7 = 1.1.
    expectNear(a * b, Quaternion(Vec3(0, 0, 1), 1.1f));

    const Quaternion rx(Vec3(1, 0, 0), kite::kPiOver2);
    const Quaternion rz(Vec3(0, 0, 1), kite::kPiOver2);
    // x axis: turned about z first lands on y, then about x lands on z.
    expectNear((rx * rz) * Vec3(1, 0, 0), Vec3(0, 0, 1));
    // Same order as matrices.
    Mat4 mx, mz, mq;
    Mat4::createRotation(rx, &mx);
    Mat4::createRotation(rz, &mz);
    Mat4::createRotation(rx * rz, &mq);
    // The matrix of rx * rz equals mx * mz, so quaternion and matrix products both apply their
    // right operand first.
    expectNear(mq, mx * mz);

    Quaternion inPlace = rx;
    inPlace *= rz;
    EXPECT_EQ(inPlace, rx * rz);
    Quaternion aliased = rx;
    // The output aliases both inputs, yet the result must still be rx applied twice: π/2 + π/2 = π
    // about x.
    Quaternion::multiply(aliased, aliased, &aliased);
    expectNear(aliased, Quaternion(Vec3(1, 0, 0), kite::kPi));
}

TEST(Quaternion, InverseUndoesTheRotation) {
    const Quaternion q(Vec3(1, 2, 3), 0.8f);
    // A rotation times its inverse must come back to the identity, within kTol.
    expectNear(q * q.getInversed(), Quaternion::IDENTITY);
    expectNear(q.getInversed(), q.getConjugated()); // unit length: inverse is conjugate

    // Here the inverse is the conjugate (0, 0, -2, 0) divided by the squared length 4, which gives
    // -0.5 in z.
    Quaternion scaled(0, 0, 2, 0); // length 2
    ASSERT_TRUE(scaled.inverse());
    expectNear(scaled, Quaternion(0, 0, -0.5f, 0));

    Quaternion zero = Quaternion::ZERO;
    // A zero quaternion has no inverse. The call reports false and leaves the value zero, with no
    // division by zero.
    EXPECT_FALSE(zero.inverse());
    EXPECT_TRUE(zero.isZero());
}

TEST(Quaternion, NormalizeAndAxisAngleRoundTrip) {
    // (0, 0, 3, 4) has length 5, so normalising gives (0, 0, 0.6, 0.8).
    Quaternion q(0, 0, 3, 4);
    q.normalize();
    expectNear(q, Quaternion(0, 0, 0.6f, 0.8f));
    Quaternion zero = Quaternion::ZERO;
    zero.normalize();
    EXPECT_TRUE(zero.isZero());

    Vec3 axis;
    // The axis (0, 3, 4) has length 5. The axis read back is therefore the unit axis (0, 0.6,
    // 0.8), and the angle is unchanged.
    const float angle = Quaternion(Vec3(0, 3, 4), 1.25f).toAxisAngle(&axis);
    EXPECT_NEAR(angle, 1.25f, 1e-5f);
    expectNear(axis, Vec3(0, 0.6f, 0.8f));

    // The identity has no axis of its own. The test expects angle 0 and the fixed fallback axis
    // (1, 0, 0).
    EXPECT_FLOAT_EQ(Quaternion::IDENTITY.toAxisAngle(&axis), 0.0f);
    EXPECT_EQ(axis, Vec3(1, 0, 0));
}

TEST(Quaternion, SlerpFollowsTheShorterArcAtConstantSpeed) {
    const Quaternion start;
    const Quaternion end(Vec3(0, 0, 1), kite::kPiOver2);
    Quaternion mid;
    Quaternion::slerp(start, end, 0.5f, &mid);
    // Halfway between the identity and a π/2 turn about z is a π/4 turn, and a quarter of the way
    // is π/8. The angle grows in proportion to t.
    expectNear(mid, Quaternion(Vec3(0, 0, 1), kite::kPi / 4));
    Quaternion quarter;
    Quaternion::slerp(start, end, 0.25f, &quarter);
    expectNear(quarter, Quaternion(Vec3(0, 0, 1), kite::kPi / 8));

    // -end is the same rotation; the blend must not go the long way round.
    const Quaternion negEnd(-end.x, -end.y, -end.z, -end.w);
    Quaternion viaNeg;
    // dot(start, negEnd) = -sqrt(0.5) < 0. Blending without flipping one end would give a 3π/4
    // turn at t = 0.5 instead of the expected π/4 turn.
    Quaternion::slerp(start, negEnd, 0.5f, &viaNeg);
    expectSameRotation(viaNeg, mid);

    Quaternion ends;
    Quaternion::slerp(start, end, 0.0f, &ends);
    expectNear(ends, start);
    Quaternion::slerp(start, end, 1.0f, &ends);
    expectNear(ends, end);

    // Nearly equal rotations fall back to a normalised blend.
    Quaternion close;
    // A 1e-4 rad gap is nearly equal. The halfway result must still be a 5e-5 rad turn about z,
    // within kTol.
    Quaternion::slerp(start, Quaternion(Vec3(0, 0, 1), 1e-4f), 0.5f, &close);
    expectNear(close, Quaternion(Vec3(0, 0, 1), 5e-5f));
    Quaternion lerped;
    Quaternion::lerp(start, end, 0.5f, &lerped);
    // An unnormalised blend of these two ends would have squared length about 0.854 (0.125 +
    // 0.729). A result of 1 shows that lerp normalises its output.
    EXPECT_NEAR(lerped.lengthSquared(), 1.0f, 1e-6f);
}

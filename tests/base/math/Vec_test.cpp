// Vec2, Vec3, Vec4 and the scalar helpers: normalisation, the two equality
// rules, rotation, angles, interpolation and clamping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/math/MathBase.h"
#include "base/math/Vec2.h"
#include "base/math/Vec3.h"
#include "base/math/Vec4.h"
#include "MathExpect.h"

using kite::Vec2;
using kite::Vec3;
using kite::Vec4;
using kitetest::expectNear;

namespace {
// NaN compares unequal to everything, itself included, so every equality case that uses it must
// come out false.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}

// ------------------------------------------------------------ normalisation

TEST(Vec2Normalize, ScalesToUnitLengthOrLeavesDegenerateVectorsAlone) {
    struct Case {
        Vec2 in;
        Vec2 expected;
    };
    // Degenerate inputs, zero or shorter than the tolerance, must come back unchanged rather than
    // divided by a near-zero length.
    const Case cases[] = {
        {{3, 4}, {0.6f, 0.8f}},
        {{0, -5}, {0, -1}},
        {{-2, 2}, {-0.70710678f, 0.70710678f}},
        {{0, 0}, {0, 0}},           // zero stays zero, no NaN
        {{1e-38f, 0}, {1e-38f, 0}}, // shorter than the tolerance: unchanged
        {{1, 0}, {1, 0}},           // already unit length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.in.x << ", " << c.in.y << ")");
        Vec2 v = c.in;
        v.normalize();
        expectNear(v, c.expected, 1e-6f);
        // A division by a zero length would show up here as NaN.
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
        // The copying form agrees and leaves its source alone.
        expectNear(c.in.getNormalized(), c.expected, 1e-6f);
    }
}

TEST(Vec2Normalize, UnitVectorIsReturnedBitForBit) {
    // The exact comparison, with no tolerance, requires a unit vector to come back with identical
    // values.
    Vec2 v(1.0f, 0.0f);
    v.normalize();
    EXPECT_EQ(v, Vec2(1.0f, 0.0f));
}

TEST(Vec3Normalize, SameRuleOverThreeComponents) {
    Vec3 v(2, 3, 6);
    v.normalize();
    // The length of (2, 3, 6) is sqrt(4 + 9 + 36) = 7, so each component is divided by 7.
    expectNear(v, Vec3(2.0f / 7, 3.0f / 7, 6.0f / 7), 1e-6f);
    EXPECT_NEAR(v.length(), 1.0f, 1e-6f);

    Vec3 zero;
    zero.normalize();
    EXPECT_TRUE(zero.isZero());

    Vec4 q(0, 0, 0, 0);
    q.normalize();
    EXPECT_TRUE(q.isZero());
    Vec4 r(1, 1, 1, 1);
    // (1, 1, 1, 1) has length 2, so every component becomes 0.5.
    r.normalize();
    EXPECT_NEAR(r.x, 0.5f, 1e-6f);
}

// ---------------------------------------------------------------- equality

TEST(Vec2Equals, StrictEpsilonOnEachComponent) {
    const float nextAfterOne = std::nextafter(1.0f, 2.0f); // 1 + FLT_EPSILON
    struct Case {
        Vec2 a, b;
        bool equal;
    };
    // These cases show the rule: two components match only when their difference is strictly below
    // epsilon. So 1e-7 passes, while 1.2e-7 and one float step at 1.0 fail, and each component is
    // judged on its own.
    const Case cases[] = {
        {{1, 1}, {1, 1}, true},
        {{0, 0}, {1e-7f, -1e-7f}, true},        // within epsilon near zero
        {{0, 0}, {1.2e-7f, 0}, false},          // just over epsilon
        {{1, 1}, {nextAfterOne, 1}, false},     // one float step at 1.0 equals epsilon: not less
        {{1, 1}, {1 + 1e-7f, 1}, false},        // 1 + 1e-7 rounds to that same step
        {{1, 1}, {1 + 2e-7f, 1}, false},
        {{1, 1}, {1, 1.0001f}, false},          // y alone decides too
        {{kNaN, 0}, {kNaN, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << ", " << c.b.y);
        EXPECT_EQ(c.a.equals(c.b), c.equal);
        // Each case is checked in both argument orders, so the rule must be symmetric.
        EXPECT_EQ(c.b.equals(c.a), c.equal);
    }
}

TEST(Vec2FuzzyEquals, BoundsAreInclusiveAndNaNNeverMatches) {
    struct Case {
        Vec2 a, b;
        float variance;
        bool equal;
    };
    // A component matches when it lies within variance of the other, with both bounds included. A
    // NaN in either the value or the variance makes the comparison fail.
    const Case cases[] = {
        {{1, 1}, {1, 1}, 0.0f, true},
        {{1, 1}, {std::nextafter(1.0f, 2.0f), 1}, 0.0f, false}, // variance 0: identical only
        {{1, 1}, {1.5f, 1}, 0.5f, true},                        // upper bound included
        {{1, 1}, {0.5f, 0.5f}, 0.5f, true},                     // lower bounds included
        {{1, 1}, {1.5001f, 1}, 0.5f, false},
        {{1, 1}, {1, 0.4999f}, 0.5f, false},
        {{1, 1}, {kNaN, 1}, 10.0f, false},
        {{1, 1}, {1, 1}, kNaN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << ", " << c.b.y << " +- " << c.variance);
        EXPECT_EQ(c.a.fuzzyEquals(c.b, c.variance), c.equal);
    }
}

TEST(Vec2, OperatorsAreExactAndComponentWise) {
    Vec2 v(1, 2);
    v.add(Vec2(3, 4));
    EXPECT_EQ(v, Vec2(4, 6));
    v.subtract(Vec2(1, 1));
    EXPECT_EQ(v, Vec2(3, 5));
    v.scale(2);
    EXPECT_EQ(v, Vec2(6, 10));
    // (1, 2) + (3, 4)·2 - (1, 1) = (1, 2) + (6, 8) - (1, 1) = (6, 9). These small integers are
    // exact in float, so EXPECT_EQ is fine here.
    EXPECT_EQ(Vec2(1, 2) + Vec2(3, 4) * 2 - Vec2(1, 1), Vec2(6, 9));
    EXPECT_EQ(-Vec2(1, -2), Vec2(-1, 2));
    EXPECT_EQ(0.5f * Vec2(4, 8), Vec2(4, 8) / 2);
    // operator== compares without any tolerance, so even a 1e-6 gap counts as different.
    EXPECT_NE(Vec2(1, 1), Vec2(1, 1 + 1e-6f));
    EXPECT_FLOAT_EQ(Vec2(3, 4).length(), 5.0f);
    // The offset from (1, 1) to (4, 5) is (3, 4), which has length 5.
    EXPECT_FLOAT_EQ(Vec2(1, 1).distance(Vec2(4, 5)), 5.0f);
    EXPECT_FLOAT_EQ(Vec2(1, 2).dot(Vec2(3, 4)), 11.0f);
    // The 2D cross product is the scalar x1·y2 - y1·x2, which is 1 for the x and y unit vectors.
    EXPECT_FLOAT_EQ(Vec2(1, 0).cross(Vec2(0, 1)), 1.0f);
    EXPECT_TRUE(Vec2::ZERO.isZero());
}

// ---------------------------------------------------------- rotation, angles

TEST(Vec2RotateByAngle, TurnsCounterClockwiseAboutThePivot) {
    struct Case {
        Vec2 point, pivot;
        float angle;
        Vec2 expected;
    };
    const Case cases[] = {
        {{1, 0}, {0, 0}, kite::kPiOver2, {0, 1}},
        {{1, 0}, {0, 0}, -kite::kPiOver2, {0, -1}},
        {{2, 1}, {1, 1}, kite::kPi, {0, 1}},
        {{3, 4}, {3, 4}, 1.0f, {3, 4}}, // the pivot itself stays put
        {{5, 0}, {0, 0}, kite::kTwoPi, {5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        const Vec2 before = c.point;
        expectNear(c.point.rotateByAngle(c.pivot, c.angle), c.expected);
        // rotateByAngle returns a new vector and must leave the point it is called on unchanged.
        EXPECT_EQ(c.point, before);
    }
}

TEST(Vec2Angles, SignedUnsignedAndFromAngle) {
    EXPECT_NEAR(Vec2(0, 1).getAngle(), kite::kPiOver2, 1e-6f);
    EXPECT_NEAR(Vec2(-1, 0).getAngle(), kite::kPi, 1e-6f);
    EXPECT_NEAR(Vec2(1, 0).getAngle(Vec2(0, 1)), kite::kPiOver2, 1e-6f);
    // getAngle(other) is signed: +π/2 from x to y, -π/2 the other way. Vec2::angle is unsigned, so
    // (0, -3) still gives +π/2.
    EXPECT_NEAR(Vec2(0, 1).getAngle(Vec2(1, 0)), -kite::kPiOver2, 1e-6f);
    EXPECT_NEAR(Vec2::angle(Vec2(1, 0), Vec2(0, -3)), kite::kPiOver2, 1e-6f);
    EXPECT_NEAR(Vec2::angle(Vec2(1, 0), Vec2(-1, 0)), kite::kPi, 1e-6f);
    EXPECT_NEAR(Vec2::angle(Vec2(2, 0), Vec2(1, 1)), kite::kPi / 4, 1e-6f);
    // Nearly parallel vectors still resolve a tiny angle.
    EXPECT_NEAR(Vec2::angle(Vec2(1, 0), Vec2(1, 1e-4f)), 1e-4f, 1e-9f);
    expectNear(Vec2::forAngle(kite::kPiOver2), Vec2(0, 1));
    expectNear(Vec2(1, 0).rotate(Vec2::forAngle(kite::kPiOver2)), Vec2(0, 1));
    // getPerp turns (x, y) by +90° to (-y, x), and getRPerp turns it by -90° to (y, -x).
    EXPECT_EQ(Vec2(1, 2).getPerp(), Vec2(-2, 1));
    EXPECT_EQ(Vec2(1, 2).getRPerp(), Vec2(2, -1));
}

TEST(Vec2, ProjectionOntoZeroVectorIsZeroNotNaN) {
    // The projection scales b by dot(a, b) / |b|². For (2, 3) onto (5, 0) that is 10 / 25 · (5, 0)
    // = (2, 0). For (2, 0) onto (1, 1) it is 2 / 2 · (1, 1) = (1, 1).
    EXPECT_EQ(Vec2(2, 3).project(Vec2(5, 0)), Vec2(2, 0));
    expectNear(Vec2(2, 0).project(Vec2(1, 1)), Vec2(1, 1));
    // Onto a zero direction the divisor |b|² is 0. The result must be ZERO, not NaN.
    EXPECT_EQ(Vec2(2, 3).project(Vec2::ZERO), Vec2::ZERO);
}

TEST(Vec3, CrossDotAndAliasedDestination) {
    Vec3 z;
    Vec3::cross(Vec3::UNIT_X, Vec3::UNIT_Y, &z);
    EXPECT_EQ(z, Vec3::UNIT_Z);
    Vec3 a(1, 2, 3);
    const Vec3 b(4, 5, 6);
    // The destination is also the first operand, so the result must still use the original a: (2·6
    // - 3·5, 3·4 - 1·6, 1·5 - 2·4) = (-3, 6, -3).
    Vec3::cross(a, b, &a); // destination is the first operand
    EXPECT_EQ(a, Vec3(-3, 6, -3));
    Vec3 c(1, 2, 3);
    c.cross(b);
    EXPECT_EQ(c, Vec3(-3, 6, -3));
    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).dot(b), 32.0f);
    Vec3 d;
    Vec3::subtract(b, Vec3(1, 1, 1), &d);
    EXPECT_EQ(d, Vec3(3, 4, 5));
    Vec3 e(1, 1, 1);
    e.add(Vec3(1, 2, 3));
    EXPECT_EQ(e, Vec3(2, 3, 4));
    EXPECT_FLOAT_EQ(Vec3(2, 3, 6).length(), 7.0f);
}

TEST(Vec4, PerspectiveDivide) {
    // Dividing (2, 4, 6) by w = 2 gives (1, 2, 3).
    expectNear(Vec4(2, 4, 6, 2).getProjected(), Vec3(1, 2, 3));
    EXPECT_EQ(Vec4(2, 4, 6, 0).getProjected(), Vec3(2, 4, 6)); // w = 0: no division
    EXPECT_FLOAT_EQ(Vec4(1, 2, 3, 4).dot(Vec4(1, 1, 1, 1)), 10.0f);
    EXPECT_EQ(Vec4(Vec3(1, 2, 3), 1), Vec4(1, 2, 3, 1));
}

// --------------------------------------------------- interpolation, clamping

TEST(MathBase, LerpAndClamp) {
    EXPECT_FLOAT_EQ(kite::lerpf(2, 4, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(kite::lerpf(2, 4, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(kite::lerpf(2, 4, 1.0f), 4.0f);
    // lerpf does not clamp t, so t = 2 gives 2 + 2·(4 - 2) = 6.
    EXPECT_FLOAT_EQ(kite::lerpf(2, 4, 2.0f), 6.0f); // extrapolates
    EXPECT_EQ(Vec2(0, 0).lerp(Vec2(10, 20), 0.25f), Vec2(2.5f, 5));
    EXPECT_EQ(Vec3(0, 0, 0).lerp(Vec3(10, 20, 40), 0.5f), Vec3(5, 10, 20));
    EXPECT_EQ(Vec2(1, 2).getMidpoint(Vec2(3, 6)), Vec2(2, 4));

    struct Case {
        float value, lo, hi, expected;
    };
    // With swapped bounds the results still stay inside [0, 10]: 5 stays, -3 rises to 0, 12 falls
    // to 10.
    const Case cases[] = {
        {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10},
        {5, 10, 0, 5}, {-3, 10, 0, 0}, {12, 10, 0, 10}, // bounds given the wrong way round
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kite::clampf(c.value, c.lo, c.hi), c.expected)
            << c.value << " in [" << c.lo << ", " << c.hi << "]";
    }
    Vec2 p(-5, 50);
    // Each component is clamped on its own: x = -5 rises to 0, and y = 50 falls to 10.
    p.clamp(Vec2(0, 0), Vec2(10, 10));
    EXPECT_EQ(p, Vec2(0, 10));
}

TEST(MathBase, AngleConversion) {
    EXPECT_NEAR(kite::degreesToRadians(180.0f), kite::kPi, 1e-6f);
    EXPECT_NEAR(kite::degreesToRadians(-90.0f), -kite::kPiOver2, 1e-6f);
    EXPECT_NEAR(kite::radiansToDegrees(kite::kPi), 180.0f, 1e-4f);
    EXPECT_NEAR(kite::radiansToDegrees(kite::degreesToRadians(37.0f)), 37.0f, 1e-4f);
    // The test expects a 1e-7 gap to count as nearly equal and a 1e-3 gap not to.
    EXPECT_TRUE(kite::nearlyEqualf(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(kite::nearlyEqualf(1.0f, 1.001f));
}

// AffineTransform: composition order of translate/rotate/concat, bounding
// boxes, inversion, and the conversions to and from Mat4.
#include <gtest/gtest.h>

#include <cmath>

#include "base/math/AffineTransform.h"
#include "MathExpect.h"

using kite::AffineTransform;
using kite::Mat4;
using kite::Rect;
using kite::Vec2;
using kitetest::expectNear;

namespace {

// Translating the identity gives a pure translation by (x, y).
AffineTransform translation(float x, float y) {
    return kite::AffineTransformTranslate(AffineTransform::IDENTITY, x, y);
}

// Swaps the argument order of PointApplyAffineTransform, so the transform comes first at each call
// site.
Vec2 apply(const AffineTransform& t, const Vec2& p) {
    return kite::PointApplyAffineTransform(p, t);
}

} // namespace

TEST(AffineTransform, PointMapping) {
    // The arguments are a, b, c, d, tx, ty. The expectation shows x' = a*x + c*y + tx and y' = b*x
    // + d*y + ty. For (1, 1) that is 2 - 1 + 10 = 11 and 1 + 3 + 20 = 24.
    const AffineTransform t = kite::AffineTransformMake(2, 1, -1, 3, 10, 20);
    EXPECT_EQ(apply(t, Vec2(1, 1)), Vec2(2 - 1 + 10, 1 + 3 + 20));
    EXPECT_EQ(apply(AffineTransform::IDENTITY, Vec2(3, 4)), Vec2(3, 4));
    EXPECT_TRUE(kite::AffineTransformEqualToTransform(kite::AffineTransformMakeIdentity(),
                                                      AffineTransform::IDENTITY));
    // A default-constructed transform is the identity, like AffineTransformMakeIdentity.
    EXPECT_TRUE(kite::AffineTransformEqualToTransform(AffineTransform(), AffineTransform::IDENTITY));
}

TEST(AffineTransform, PointSumsAreFormedInDoublePrecision) {
    // 2^24 + 1 + 1: float sums lose each +1, the double sum keeps both.
    const AffineTransform t = kite::AffineTransformMake(1, 0, 1, 1, 1, 0);
    // 16777218 can be stored exactly as a float, so an exact EXPECT_EQ is possible. Summing in
    // float would give 16777216.
    EXPECT_EQ(apply(t, Vec2(16777216.0f, 1.0f)).x, 16777218.0f);
}

TEST(AffineTransform, TranslateAndRotateApplyBeforeTheTransform) {
    // Rotating by kPiOver2 turns counter-clockwise, taking (1, 0) to (0, 1).
    const AffineTransform quarter = kite::AffineTransformRotate(AffineTransform::IDENTITY, kite::kPiOver2);
    // For the scale case below, (1, 1) is first scaled to (2, 3) and then moved by 10 in x, giving
    // (12, 3).
    expectNear(apply(quarter, Vec2(1, 0)), Vec2(0, 1));

    // Translation first, then the existing quarter turn.
    expectNear(apply(kite::AffineTransformTranslate(quarter, 5, 0), Vec2(0, 0)), Vec2(0, 5));
    // Rotation first, then the existing translation.
    expectNear(apply(kite::AffineTransformRotate(translation(10, 0), kite::kPiOver2), Vec2(1, 0)),
               Vec2(10, 1));
    // Scale first, then the translation.
    expectNear(apply(kite::AffineTransformScale(translation(10, 0), 2, 3), Vec2(1, 1)), Vec2(12, 3));
}

// Concat(a, b) applies a before b. Moving the origin by (10, 0) and then turning a quarter gives
// (0, 10). Turning first leaves the origin fixed, and the move then gives (10, 0).
TEST(AffineTransform, ConcatAppliesTheFirstThenTheSecond) {
    const AffineTransform quarter = kite::AffineTransformRotate(AffineTransform::IDENTITY, kite::kPiOver2);
    expectNear(apply(kite::AffineTransformConcat(translation(10, 0), quarter), Vec2(0, 0)), Vec2(0, 10));
    expectNear(apply(kite::AffineTransformConcat(quarter, translation(10, 0)), Vec2(0, 0)), Vec2(10, 0));

    // Concat agrees with applying the two one after the other.
    const AffineTransform a = kite::AffineTransformMake(1.5f, 0.2f, -0.3f, 0.8f, 4, -2);
    const AffineTransform b = kite::AffineTransformMake(0.5f, -1, 2, 0.25f, -3, 7);
    const Vec2 p(3, -5);
    // A 1e-4 tolerance allows for rounding in the float products of two general transforms.
    expectNear(apply(kite::AffineTransformConcat(a, b), p), apply(b, apply(a, p)), 1e-4f);
}

TEST(AffineTransform, RectBoundsTheFourMappedCorners) {
    const AffineTransform quarter = kite::AffineTransformRotate(AffineTransform::IDENTITY, kite::kPiOver2);
    // The result is the bounding box of the four turned corners, since (x, y) becomes (-y, x).
    // (10, 0) goes to (0, 10), (0, 20) to (-20, 0) and (10, 20) to (-20, 10). The box therefore
    // starts at (-20, 0) and is 20 wide and 10 high.
    const Rect r = kite::RectApplyAffineTransform(Rect(0, 0, 10, 20), quarter);
    expectNear(r.origin, Vec2(-20, 0));
    EXPECT_NEAR(r.size.width, 20, 1e-5f);
    EXPECT_NEAR(r.size.height, 10, 1e-5f);

    // 45 degrees: the box grows to hold the diamond.
    const AffineTransform eighth = kite::AffineTransformRotate(AffineTransform::IDENTITY, kite::kPi / 4);
    // The corners of the 10-by-10 square land at (0, 0), (7.07, 7.07), (-7.07, 7.07) and (0,
    // 14.14). The box is therefore 10 times root 2 on each side and starts at x = -7.07.
    const Rect d = kite::RectApplyAffineTransform(Rect(0, 0, 10, 10), eighth);
    const float diag = 10 * std::sqrt(2.0f);
    expectNear(d.origin, Vec2(-diag / 2, 0), 1e-4f);
    EXPECT_NEAR(d.size.width, diag, 1e-4f);
    EXPECT_NEAR(d.size.height, diag, 1e-4f);

    // A pure translation only moves the origin; the size is unchanged.
    const Rect moved = kite::RectApplyAffineTransform(Rect(1, 2, 3, 4), translation(10, 20));
    EXPECT_EQ(moved, Rect(11, 22, 3, 4));

    // The size is mapped as a vector with no bounding box, so (10, 20) becomes (-20, 10), keeping
    // the negative width.
    const kite::Size s = kite::SizeApplyAffineTransform(kite::Size(10, 20), quarter);
    EXPECT_NEAR(s.width, -20, 1e-5f);
    EXPECT_NEAR(s.height, 10, 1e-5f);
}

TEST(AffineTransform, InvertUndoesTheTransform) {
    const AffineTransform t = kite::AffineTransformMake(1.5f, 0.2f, -0.3f, 0.8f, 4, -2);
    const AffineTransform inv = kite::AffineTransformInvert(t);
    // t followed by its inverse must be close to the identity. The translation terms get a looser
    // 1e-5 tolerance because they build up from larger values.
    const AffineTransform both = kite::AffineTransformConcat(t, inv);
    EXPECT_NEAR(both.a, 1, 1e-6f);
    EXPECT_NEAR(both.b, 0, 1e-6f);
    EXPECT_NEAR(both.c, 0, 1e-6f);
    EXPECT_NEAR(both.d, 1, 1e-6f);
    EXPECT_NEAR(both.tx, 0, 1e-5f);
    EXPECT_NEAR(both.ty, 0, 1e-5f);
    expectNear(apply(inv, apply(t, Vec2(7, -3))), Vec2(7, -3), 1e-5f);

    // No determinant check: a singular transform has no finite inverse.
    const AffineTransform flat = kite::AffineTransformMake(1, 0, 0, 0, 0, 0);
    // std::isfinite is false for both infinity and NaN, so this check holds whichever one the
    // division by a zero determinant gives.
    EXPECT_FALSE(std::isfinite(kite::AffineTransformInvert(flat).a));
}

TEST(AffineTransform, ConversionsWithMat4) {
    Mat4 m;
    m.translate(5, 6, 7);
    m.rotateZ(0.5f);
    m.scale(2, 3, 4);
    // The 2D transform is read from the column-major entries: a, b from the first column (m[0],
    // m[1]), c, d from the second (m[4], m[5]) and tx, ty from the translation column (m[12],
    // m[13]).
    const AffineTransform t = kite::mat4ToAffineTransform(m);
    EXPECT_EQ(t.a, m.m[0]);
    EXPECT_EQ(t.b, m.m[1]);
    EXPECT_EQ(t.c, m.m[4]);
    EXPECT_EQ(t.d, m.m[5]);
    EXPECT_EQ(t.tx, m.m[12]);
    EXPECT_EQ(t.ty, m.m[13]);
    AffineTransform viaPointer;
    // The pointer overload fills the destination with the same values the return form gives.
    kite::mat4ToAffineTransform(m, &viaPointer);
    EXPECT_TRUE(kite::AffineTransformEqualToTransform(viaPointer, t));

    // The z terms drop out; the 2D mapping is the same either way.
    const Vec2 p(1.5f, -2);
    expectNear(kite::PointApplyTransform(p, m), apply(t, p), 1e-5f);

    Mat4 back;
    // The matrix built back from the 2D transform has m[10] = 1 and m[14] = 0, so z is neither
    // scaled nor shifted. Converting it again gives the same transform.
    kite::affineTransformToMat4(t, &back);
    EXPECT_EQ(back.m[10], 1.0f);
    EXPECT_EQ(back.m[14], 0.0f);
    EXPECT_TRUE(kite::AffineTransformEqualToTransform(kite::mat4ToAffineTransform(back), t));
}

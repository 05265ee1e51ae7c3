// Size and Rect: edges, intersection rules, union and intersection, and the
// brace text forms that sprite sheets store them in.
#include <gtest/gtest.h>

#include <string>

#include "base/math/Geometry.h"

using kite::Rect;
using kite::Size;
using kite::Vec2;

namespace {

// Labels each field, so a failure says which of the four values differs. EXPECT_FLOAT_EQ allows a
// few units of float rounding.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x) << "x";
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y) << "y";
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width) << "width";
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height) << "height";
}

} // namespace

TEST(Size, EqualsIsStrictEpsilonAndOperatorsMakeNewSizes) {
    EXPECT_TRUE(Size(10, 20).equals(Size(10, 20)));
    // A difference of 1e-7 counts as equal and 1.2e-7 does not, so equals' tolerance lies between
    // those two values.
    EXPECT_TRUE(Size(0, 0).equals(Size(1e-7f, -1e-7f)));
    EXPECT_FALSE(Size(0, 0).equals(Size(1.2e-7f, 0)));
    EXPECT_FALSE(Size(1, 1).equals(Size(1, 1.0001f)));

    // +, - and * return new Sizes and leave the operands unchanged.
    const Size a(10, 20);
    EXPECT_EQ(a + Size(1, 2), Size(11, 22));
    EXPECT_EQ(a - Size(1, 2), Size(9, 18));
    EXPECT_EQ(a * 0.5f, Size(5, 10));
    EXPECT_EQ(a, Size(10, 20)); // operands unchanged
    Size s;
    EXPECT_EQ(s, Size::ZERO);
    s.setSize(-3, 4); // no sign check
    EXPECT_EQ(s, Size(-3, 4));
}

TEST(Rect, EdgeAndMidpointGetters) {
    // Getters use origin plus size: mid x = 10 + 30 / 2 = 25, max x = 10 + 30 = 40, mid y = 20 +
    // 20 = 40 and max y = 60.
    const Rect r(10, 20, 30, 40);
    EXPECT_FLOAT_EQ(r.getMinX(), 10);
    EXPECT_FLOAT_EQ(r.getMidX(), 25);
    EXPECT_FLOAT_EQ(r.getMaxX(), 40);
    EXPECT_FLOAT_EQ(r.getMinY(), 20);
    EXPECT_FLOAT_EQ(r.getMidY(), 40);
    EXPECT_FLOAT_EQ(r.getMaxY(), 60);
    // setRect stores negative sizes as given.
    Rect s;
    EXPECT_EQ(s, Rect::ZERO);
    s.setRect(1, 2, -3, -4);
    EXPECT_EQ(s, Rect(Vec2(1, 2), Size(-3, -4)));
    // equals applies the same small per-component tolerance as Size: 1e-7 passes and 0.001 fails.
    EXPECT_TRUE(Rect(1, 2, 3, 4).equals(Rect(1, 2 + 1e-7f, 3, 4)));
    EXPECT_FALSE(Rect(1, 2, 3, 4).equals(Rect(1, 2, 3, 4.001f)));
}

TEST(Rect, ContainsPointIncludesAllFourEdges) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Vec2 p;
        bool inside;
    };
    // All four edges and corners count as inside. A point 1e-4 past any edge is outside.
    const Case cases[] = {
        {{0, 0}, true},   {{10, 10}, true},     {{10, 0}, true},       {{0, 10}, true},
        {{5, 5}, true},   {{10.0001f, 5}, false}, {{5, -0.0001f}, false}, {{-1, -1}, false},
        {{5, 10.001f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << ", " << c.p.y;
    }
}

TEST(Rect, IntersectsUnlessSeparatedAndTouchingCounts) {
    // Touching rectangles count as intersecting. A gap of half a unit on any side separates them,
    // and each case is checked in both orders.
    const Rect r(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool hit;
    };
    const Case cases[] = {
        {{10, 10, 5, 5}, true},     // shared corner
        {{10, 0, 5, 5}, true},      // shared edge
        {{2, 2, 2, 2}, true},       // inside
        {{-5, -5, 30, 30}, true},   // around
        {{10.5f, 0, 5, 5}, false},  // right of it
        {{0, 10.5f, 5, 5}, false},  // above
        {{-6, 0, 5, 5}, false},     // left
        {{0, -6, 5, 5}, false},     // below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other.origin.x << ", " << c.other.origin.y);
        EXPECT_EQ(r.intersectsRect(c.other), c.hit);
        EXPECT_EQ(c.other.intersectsRect(r), c.hit); // symmetric
    }
}

TEST(Rect, UnionIsTheBoundingBoxOfBoth) {
    expectRect(Rect(0, 0, 10, 10).unionWithRect(Rect(5, 5, 10, 10)), Rect(0, 0, 15, 15));
    expectRect(Rect(0, 0, 1, 1).unionWithRect(Rect(5, 6, 1, 1)), Rect(0, 0, 6, 7));
    // When one rectangle holds the other, the union is the outer one.
    expectRect(Rect(2, 2, 1, 1).unionWithRect(Rect(0, 0, 10, 10)), Rect(0, 0, 10, 10));
    // A negative extent spans towards smaller coordinates.
    expectRect(Rect(10, 10, -10, -10).unionWithRect(Rect(20, 20, 5, 5)), Rect(0, 0, 25, 25));
}

TEST(Rect, IntersectionIsTheOverlapOrZero) {
    // The overlap runs from the larger minimum to the smaller maximum on each axis. For x that is
    // max(0, 5) to min(10, 15), so 5 to 10, and y works the same way.
    expectRect(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    expectRect(Rect(0, 0, 10, 10).intersection(Rect(2, 3, 4, 5)), Rect(2, 3, 4, 5));
    // Touching edges give a zero-width strip on the shared edge.
    expectRect(Rect(0, 0, 10, 10).intersection(Rect(10, 2, 5, 5)), Rect(10, 2, 0, 5));
    // Rectangles with a gap give exactly Rect::ZERO, not a negative-sized rectangle.
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(11, 0, 5, 5)), Rect::ZERO);
    // Rect(10, 10, -10, -10) covers 0..10 on each axis, so it overlaps (5, 5, 10, 10) on 5..10.
    expectRect(Rect(10, 10, -10, -10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
}

TEST(Rect, IntersectsCircle) {
    // A circle hits when its nearest point reaches the rectangle. From (13, 14) the nearest corner
    // (10, 10) is 3 and 4 away, so the distance is 5: radius 5 touches and 4.99 does not.
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.intersectsCircle(Vec2(5, 5), 1));      // centre inside
    EXPECT_TRUE(r.intersectsCircle(Vec2(15, 5), 5));     // touches the right edge
    EXPECT_FALSE(r.intersectsCircle(Vec2(15, 5), 4.9f));
    EXPECT_TRUE(r.intersectsCircle(Vec2(13, 14), 5));    // reaches the corner exactly
    EXPECT_FALSE(r.intersectsCircle(Vec2(13, 14), 4.99f));
}

// ------------------------------------------------------------- text forms

TEST(PointFromString, ReadsBracedPairsAndGivesZeroForMalformedText) {
    // Text before the first opening brace and after the matching closing brace is ignored. Inside,
    // there must be exactly two comma-separated parts, or the result is zero. Text that does not
    // start with a number reads as 0 instead of failing.
    struct Case {
        const char* text;
        Vec2 expected;
    };
    const Case cases[] = {
        {"{3,4}", {3, 4}},
        {"{ 3 , 4 }", {3, 4}},
        {"point:{3,4} trailing", {3, 4}},
        {"{1.5,-2e1}", {1.5f, -20}},
        {"{0.123456789,2}", {0.1234567f, 2}}, // seven digits after the point
        {"{x,y}", {0, 0}}, // no numbers: zero components, not a failure
        {"{3}", {0, 0}},
        {"{3,4,5}", {0, 0}},
        {"{3,}", {0, 0}},
        {"{,4}", {0, 0}},
        {"{,}", {0, 0}},
        {"{}", {0, 0}},
        {"3,4", {0, 0}},
        {"}3,4{", {0, 0}},
        {"{{3,4}}", {0, 0}},
        {"{3,4", {0, 0}},
        {"", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kite::PointFromString(c.text), c.expected);
    }
    // Same rule for sizes.
    EXPECT_EQ(kite::SizeFromString("{64, 32}"), Size(64, 32));
    // SizeFromString also gives Size::ZERO for one component or three.
    EXPECT_EQ(kite::SizeFromString("{64}"), Size::ZERO);
    EXPECT_EQ(kite::SizeFromString("{64,32,1}"), Size::ZERO);
}

TEST(RectFromString, ReadsNestedPairsAndGivesZeroForMalformedText) {
    struct Case {
        const char* text;
        Rect expected;
    };
    // The point and size must each be a braced pair, with a comma after the point's closing brace.
    // Anything between that brace and the comma is skipped. A missing closing brace or a wrong
    // count in either pair gives the zero rectangle.
    const Case cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"{{1,2},{3,4}} and more", {1, 2, 3, 4}},
        {"{{ -1.5 , 2 } , { 3 , 4 }}", {-1.5f, 2, 3, 4}},
        {"{{1,2}junk,{3,4}}", {1, 2, 3, 4}}, // between the point and its comma: ignored
        {"{{0.123456789,0},{0,1.99999999}}", {0.1234567f, 0, 0, 1.9999999f}},
        {"{{1,2},{3,4}", {0, 0, 0, 0}},      // only two closing braces
        {"{{1,2}{3,4}}", {0, 0, 0, 0}},      // no comma after the point part
        {"{{1,2},{3}}", {0, 0, 0, 0}},
        {"{{1},{3,4}}", {0, 0, 0, 0}},
        {"{1,2,3,4}", {0, 0, 0, 0}},
        {"}}}{", {0, 0, 0, 0}},              // closing braces before the opening one
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kite::RectFromString(c.text), c.expected);
    }
}

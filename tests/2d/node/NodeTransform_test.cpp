// Local and world transforms against worked numbers, their inverses, point
// conversions (including a collapsed, zero-scale node) and bounding boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Node.h"
#include "NodeProbe.h"

using kite::AffineTransform;
using kite::Mat4;
using kite::Node;
using kite::Rect;
using kite::Size;
using kite::Vec2;
using kitetest::NodeTest;

namespace {

// Absolute tolerance for the single-precision comparisons below; the round trips through the chain
// use a looser, magnitude-scaled bound instead.
constexpr float kTol = 1e-4f;

// Passes w = 1 so the matrix's translation column is applied, which makes p a point rather than a
// direction; the z of the result is dropped.
Vec2 apply(const Mat4& m, const Vec2& p) {
    kite::Vec3 out;
    m.transformVector(p.x, p.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

bool finite(const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

// Evaluates the actual expression once into a local, and streams its source text so a failure
// names which call produced the wrong vector.
#define EXPECT_VEC2_NEAR(actual, ex, ey)          \
    do {                                          \
        const Vec2 v_ = (actual);                 \
        EXPECT_NEAR(v_.x, (ex), kTol) << #actual; \
        EXPECT_NEAR(v_.y, (ey), kTol) << #actual; \
    } while (0)

} // namespace

TEST_F(NodeTest, PositionAloneIsATranslation) {
    Node* node = Node::create();
    node->setPosition(10.0f, 20.0f);
    Mat4 expected;
    Mat4::createTranslation(10.0f, 20.0f, 0.0f, &expected);
    EXPECT_EQ(node->getNodeToParentTransform(), expected);
}

TEST_F(NodeTest, AnchorPointPlacesTheContentBox) {
    Node* node = Node::create();
    node->setContentSize(Size(100.0f, 50.0f));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10.0f, 20.0f);
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(50.0f, 25.0f));
    // With a 100x50 content box and anchor (0.5, 0.5), the anchor in points is (50, 25), so the
    // local origin lands at position minus anchor: (10 - 50, 20 - 25) = (-40, -5).
    EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), Vec2(0, 0)), -40.0f, -5.0f);

    node->ignoreAnchorPointForPosition(true);
    // Once the anchor is ignored for positioning, the local origin sits at the position itself.
    EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), Vec2(0, 0)), 10.0f, 20.0f);

    // The anchor in points follows later size changes.
    node->setContentSize(Size(10.0f, 10.0f));
    // 10 x 0.5 = 5 on each axis, so the anchor in points is recomputed from the new size.
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(5.0f, 5.0f));
}

// With zero size and anchor, a 90-degree turn shows the direction alone: the X axis goes to (0,
// -1) and the Y axis goes to (1, 0), which is clockwise.
TEST_F(NodeTest, RotationIsClockwiseAboutTheAnchor) {
    Node* node = Node::create();
    node->setRotation(90.0f);
    const Mat4& m = node->getNodeToParentTransform();
    // The node's X axis maps onto the parent's negative Y axis.
    EXPECT_VEC2_NEAR(apply(m, Vec2(1, 0)), 0.0f, -1.0f);
    EXPECT_VEC2_NEAR(apply(m, Vec2(0, 1)), 1.0f, 0.0f);

    // Turning about the anchor point: the anchor stays at the position.
    Node* box = Node::create();
    box->setContentSize(Size(100.0f, 50.0f));
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPosition(10.0f, 20.0f);
    box->setScale(2.0f);
    box->setRotation(30.0f);
    // The anchor in points (50, 25) must map to the position (10, 20) whatever the scale and
    // rotation, since both act about the anchor.
    EXPECT_VEC2_NEAR(apply(box->getNodeToParentTransform(), Vec2(50, 25)), 10.0f, 20.0f);
}

// The Y skew is 30 while the X skew is still 0, so setRotation(0) matches the X skew and returns
// early, leaving the Y skew at 30; a different angle sets both.
TEST_F(NodeTest, RotationSetterComparesWithTheXSkewOnly) {
    Node* node = Node::create();
    node->setRotationSkewY(30.0f);
    node->setRotation(node->getRotationSkewX());  // equal to Z-X: nothing changes
    EXPECT_EQ(node->getRotationSkewY(), 30.0f);
    node->setRotation(45.0f);
    EXPECT_EQ(node->getRotationSkewX(), 45.0f);
    EXPECT_EQ(node->getRotationSkewY(), 45.0f);

    node->setRotationX(10.0f);  // the older name of the X skew rotation
    EXPECT_EQ(node->getRotationSkewX(), 10.0f);
    EXPECT_EQ(node->getRotationX(), 10.0f);

    // The z component of the 3D rotation becomes the Y skew rotation, as the last assertion
    // checks.
    node->setRotation3D(kite::Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(node->getRotation3D(), kite::Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(node->getRotationSkewY(), 3.0f);
}

TEST_F(NodeTest, ScaleSkewAndDepth) {
    Node* node = Node::create();
    node->setScale(2.0f, 3.0f);
    node->setPositionZ(4.0f);
    // setPositionZ also stores the depth as the global z-order, and the 3D position reports it.
    EXPECT_EQ(node->getGlobalZOrder(), 4.0f) << "depth also orders the node's drawing";
    EXPECT_EQ(node->getPosition3D(), kite::Vec3(0.0f, 0.0f, 4.0f));
    Mat4 m = node->getNodeToParentTransform();
    // A scale of (2, 3) maps the point (1, 1) to (2, 3).
    EXPECT_VEC2_NEAR(apply(m, Vec2(1, 1)), 2.0f, 3.0f);
    // Index 14 of the column-major 4x4 matrix holds the z translation.
    EXPECT_FLOAT_EQ(m.m[14], 4.0f);

    Node* skewed = Node::create();
    skewed->setSkewX(45.0f);
    // tan(45) = 1: y feeds into x.
    EXPECT_VEC2_NEAR(apply(skewed->getNodeToParentTransform(), Vec2(0, 1)), 1.0f, 1.0f);
    // An X skew moves x by y times tan(angle), so a point with y = 0 is unchanged.
    EXPECT_VEC2_NEAR(apply(skewed->getNodeToParentTransform(), Vec2(1, 0)), 1.0f, 0.0f);

    // Skew about the anchor: the anchor point stays at the position.
    Node* anchored = Node::create();
    anchored->setContentSize(Size(20.0f, 20.0f));
    anchored->setAnchorPoint(Vec2(0.5f, 0.5f));
    anchored->setPosition(100.0f, 100.0f);
    anchored->setSkewY(30.0f);
    // The anchor in points is (10, 10) for a 20x20 box; the skew acts about it, so it stays on the
    // position (100, 100).
    EXPECT_VEC2_NEAR(apply(anchored->getNodeToParentTransform(), Vec2(10, 10)), 100.0f, 100.0f);
}

TEST_F(NodeTest, RotationsAboutXAndYTurnAboutTheAnchor) {
    Node* node = Node::create();
    node->setContentSize(Size(100.0f, 100.0f));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(200.0f, 100.0f);
    node->setRotation3D(kite::Vec3(0.0f, 90.0f, 0.0f));
    const Mat4& m = node->getNodeToParentTransform();
    // The anchor (50, 50) stays on the position (200, 100) under the Y rotation.
    EXPECT_VEC2_NEAR(apply(m, Vec2(50, 50)), 200.0f, 100.0f);
    // Turned edge-on about Y: the content's width collapses onto the anchor.
    EXPECT_VEC2_NEAR(apply(m, Vec2(100, 50)), 200.0f, 100.0f);
}

// Reading the inverse once at position (5, 6) may cache it; the next read must still reflect the
// move to (10, 20), even though no visit happened in between.
TEST_F(NodeTest, ParentToNodeIsTheInverseRightAfterAChange) {
    Node* node = Node::create();
    node->setPosition(5.0f, 6.0f);
    (void)node->getParentToNodeTransform();
    node->setPosition(10.0f, 20.0f);  // no visit in between
    EXPECT_VEC2_NEAR(apply(node->getParentToNodeTransform(), Vec2(10, 20)), 0.0f, 0.0f);
    const AffineTransform a = node->getParentToNodeAffineTransform();
    // The inverse of a pure translation by (10, 20) is a translation by (-10, -20).
    EXPECT_NEAR(a.tx, -10.0f, kTol);
    EXPECT_NEAR(a.ty, -20.0f, kTol);

    // A hand-set transform lasts until the next geometric change.
    Mat4 custom;
    Mat4::createScale(2.0f, 2.0f, 1.0f, &custom);
    node->setNodeToParentTransform(custom);
    EXPECT_EQ(node->getNodeToParentTransform(), custom);
    // The inverse of a uniform scale of 2 maps (4, 4) back to (2, 2).
    EXPECT_VEC2_NEAR(apply(node->getParentToNodeTransform(), Vec2(4, 4)), 2.0f, 2.0f);
    node->setPosition(1.0f, 1.0f);
    // A geometric setter rebuilds the transform from the node's own properties, so the origin now
    // lands on the new position (1, 1).
    EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), Vec2(0, 0)), 1.0f, 1.0f);
}

TEST_F(NodeTest, WorldConversionsRoundTripThroughAChain) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setPosition(100.0f, 50.0f);
    root->setScale(2.0f);
    mid->setRotation(30.0f);
    mid->setContentSize(Size(40.0f, 20.0f));
    mid->setAnchorPoint(Vec2(0.5f, 0.5f));
    leaf->setPosition(7.0f, -3.0f);
    leaf->setScale(0.5f, 3.0f);
    leaf->setSkewX(10.0f);

    // The matrix and affine paths agree.
    const AffineTransform world = leaf->getNodeToWorldAffineTransform();
    const Mat4 worldMatrix = leaf->getNodeToWorldTransform();
    // In the column-major matrix, entries 0, 12 and 13 hold the affine a, tx and ty.
    EXPECT_NEAR(world.a, worldMatrix.m[0], kTol);
    EXPECT_NEAR(world.tx, worldMatrix.m[12], kTol);
    EXPECT_NEAR(world.ty, worldMatrix.m[13], kTol);

    const Vec2 points[] = {{0, 0}, {1, 2}, {-30, 45.5f}, {1000, -1000}};
    for (const Vec2& p : points) {
        const Vec2 w = leaf->convertToWorldSpace(p);
        const Vec2 back = leaf->convertToNodeSpace(w);
        // The bound grows with the coordinate: for 1000 it is 1e-3 x 1001, about 1.0, since the
        // chain includes a 0.5 scale and a skew.
        EXPECT_NEAR(back.x, p.x, 1e-3f * (1 + std::fabs(p.x)));
        EXPECT_NEAR(back.y, p.y, 1e-3f * (1 + std::fabs(p.y)));
        // The affine world-to-node transform must undo the same mapping as the matrix path.
        const Vec2 viaAffine = kite::PointApplyAffineTransform(w, leaf->getWorldToNodeAffineTransform());
        EXPECT_NEAR(viaAffine.x, p.x, 1e-3f * (1 + std::fabs(p.x)));
    }
    // The root's position is the world origin of the parentless chain.
    EXPECT_VEC2_NEAR(root->convertToWorldSpace(Vec2(0, 0)), 100.0f, 50.0f);
    // mid is 40x20 with anchor (0.5, 0.5), so its anchor (20, 10) sits at its zero position in
    // root space; root's local origin is world (100, 50), and rotating about the anchor keeps it
    // there.
    EXPECT_VEC2_NEAR(mid->convertToNodeSpace(Vec2(100, 50)), 20.0f, 10.0f);  // mid's anchor
}

TEST_F(NodeTest, CollapsedNodeConvertsWithoutNaNOrInfinity) {
    Node* root = Node::create();
    Node* popIn = Node::create();
    root->addChild(popIn);
    root->setPosition(50.0f, 50.0f);
    popIn->setContentSize(Size(40.0f, 40.0f));
    popIn->setAnchorPoint(Vec2(0.5f, 0.5f));
    popIn->setPosition(10.0f, 10.0f);

    const struct {
        const char* what;
        float sx, sy;
    } scales[] = {{"zero", 0.0f, 0.0f}, {"zero x", 0.0f, 1.0f}, {"zero y", 2.0f, 0.0f}, {"tiny", 1e-30f, 1e-30f}};
    for (const auto& s : scales) {
        // Tags any failure inside this iteration with the case name.
        SCOPED_TRACE(s.what);
        popIn->setScale(s.sx, s.sy);
        EXPECT_TRUE(finite(popIn->convertToNodeSpace(Vec2(60.0f, 60.0f))));
        EXPECT_TRUE(finite(popIn->convertToNodeSpace(Vec2(-1e6f, 3e5f))));
        EXPECT_TRUE(finite(popIn->getWorldToNodeAffineTransform()));
        EXPECT_TRUE(finite(popIn->getParentToNodeAffineTransform()));
        EXPECT_TRUE(finite(popIn->convertToWorldSpace(Vec2(20.0f, 20.0f))));
    }
}

TEST_F(NodeTest, BoundingBoxEnclosesTheRotatedContent) {
    Node* node = Node::create();
    node->setContentSize(Size(10.0f, 10.0f));
    node->setRotation(45.0f);
    const Rect box = node->getBoundingBox();
    // 10 x cos 45 degrees is 10 / sqrt(2), about 7.0711.
    const float half = 10.0f / std::sqrt(2.0f);
    // Clockwise 45 degrees about the origin: corners at (0,0), (h,-h), (h,h), (2h,0).
    EXPECT_NEAR(box.getMinX(), 0.0f, kTol);
    EXPECT_NEAR(box.getMaxX(), 2 * half, kTol);
    EXPECT_NEAR(box.getMinY(), -half, kTol);
    EXPECT_NEAR(box.getMaxY(), half, kTol);
    // The older accessor must return the same rectangle.
    EXPECT_EQ(node->boundingBox(), box);

    Node* plain = Node::create();
    plain->setContentSize(Size(30.0f, 20.0f));
    plain->setAnchorPoint(Vec2(0.5f, 0.5f));
    plain->setPosition(100.0f, 100.0f);
    // A 30x20 box anchored at its centre on (100, 100) starts at (100 - 15, 100 - 10) = (85, 90).
    EXPECT_EQ(plain->getBoundingBox(), Rect(85.0f, 90.0f, 30.0f, 20.0f));
}

TEST_F(NodeTest, AnchorAndSizeCompareWithinEpsilon) {
    Node* node = Node::create();
    node->setContentSize(Size(0.5f, 0.5f));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    // 0.50000006 is one float step above 0.5, a gap of about 6e-8, which is below FLT_EPSILON
    // (about 1.19e-7), so the setter treats it as unchanged.
    node->setAnchorPoint(Vec2(0.50000006f, 0.5f));
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.5f, 0.5f)) << "within FLT_EPSILON: unchanged";
    node->setContentSize(Size(0.50000006f, 0.5f));
    EXPECT_EQ(node->getContentSize(), Size(0.5f, 0.5f));
    // 0.5001 differs by 1e-4, far above FLT_EPSILON, so it is stored.
    node->setAnchorPoint(Vec2(0.5001f, 0.5f));
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.5001f, 0.5f));
}

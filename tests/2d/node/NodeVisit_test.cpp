// The visit: drawing order of a tree, hidden subtrees, the model-view
// transform and flags handed to draw, normalized positions, and the
// director's model-view stack.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "NodeProbe.h"
#include "base/Director.h"

using kite::Mat4;
using kite::Node;
using kite::Vec2;
using kitetest::entries;
using kitetest::NodeTest;
using kitetest::ProbeNode;

using Labels = std::vector<std::string>;

namespace {

// Starts a visit with no renderer, the identity as the parent model-view, and no inherited flags.
void visitRoot(Node* root) { root->visit(nullptr, Mat4::IDENTITY, 0); }

// Translation part of a model-view.
Vec2 origin(const Mat4& m) { return Vec2(m.m[12], m.m[13]); }

} // namespace

TEST_F(NodeTest, DrawOrderIsNegativeChildrenThenNodeThenTheRest) {
    ProbeNode* root = probe("root");
    ProbeNode* plus = probe("+1");
    ProbeNode* zero = probe("0");
    ProbeNode* minus = probe("-1");
    root->addChild(plus, 1);
    root->addChild(zero, 0);
    root->addChild(minus, -1);
    // Subtrees are drawn whole, in the same order, before the next sibling.
    minus->addChild(probe("-1/+5"), 5);
    minus->addChild(probe("-1/-5"), -5);
    zero->addChild(probe("0/a"));
    zero->addChild(probe("0/b"));

    visitRoot(root);
    // Each node draws its negative-z children, then itself, then the rest: root's -1 subtree gives
    // -1/-5, -1, -1/+5; then root; then 0 with its children; then +1.
    EXPECT_EQ(entries(journal, "draw"), (Labels{"-1/-5", "-1", "-1/+5", "root", "0", "0/a", "0/b", "+1"}));
}

TEST_F(NodeTest, EqualZOrdersDrawInOrderOfArrival) {
    ProbeNode* root = probe("root");
    ProbeNode* first = probe("first");
    root->addChild(first, 2);
    root->addChild(probe("second"), 2);
    visitRoot(root);
    EXPECT_EQ(entries(journal, "draw"), (Labels{"root", "first", "second"}));

    journal.clear();
    root->reorderChild(first, 2);  // same z-order: moves behind its equals
    visitRoot(root);
    EXPECT_EQ(entries(journal, "draw"), (Labels{"root", "second", "first"}));
}

TEST_F(NodeTest, NodeTakenOutOfTheTreeDuringItsVisitFinishesItFirst) {
    ProbeNode* root = probe("root");
    // Keeps root alive past the pool drain and both visits; it is released at the end.
    root->retain();
    ProbeNode* parent = probe("parent");
    ProbeNode* first = probe("first");
    root->addChild(parent);
    parent->addChild(first);
    parent->addChild(probe("second"), 1);
    kitetest::drainPool();  // the tree holds the only references now

    // The first child's draw takes its parent out of the root, which drops
    // the parent's last reference while the parent is still walking its
    // children.
    first->onDrawHook = [&] { root->removeChild(parent); };
    visitRoot(root);
    // second is still drawn after its parent lost its last reference, so the parent finishes
    // walking its children first.
    EXPECT_EQ(entries(journal, "draw"), (Labels{"root", "parent", "first", "second"}));
    // Destruction is deferred until that walk ends, and runs parent first, then its children.
    EXPECT_EQ(entries(journal, "~"), (Labels{"parent", "first", "second"}));
    EXPECT_EQ(root->getChildrenCount(), 0);

    // A node removing itself from its own draw, before its children are drawn.
    journal.clear();
    ProbeNode* self = probe("self");
    root->addChild(self);
    self->addChild(probe("child"));
    kitetest::drainPool();
    // The node detaches itself during its own draw; its child must still be drawn, and both are
    // destroyed afterwards.
    self->onDrawHook = [&] { self->removeFromParent(); };
    visitRoot(root);
    EXPECT_EQ(entries(journal, "draw"), (Labels{"root", "self", "child"}));
    EXPECT_EQ(entries(journal, "~"), (Labels{"self", "child"}));
    root->release();
}

TEST_F(NodeTest, HiddenNodeSkipsItsWholeSubtree) {
    ProbeNode* root = probe("root");
    ProbeNode* hidden = probe("hidden");
    ProbeNode* inner = probe("inner");
    root->addChild(hidden);
    hidden->addChild(inner);
    hidden->setVisible(false);
    visitRoot(root);
    // A hidden node skips its whole subtree, so inner is never drawn.
    EXPECT_EQ(entries(journal, "draw"), Labels{"root"});

    // While hidden its parent moves; on showing again the model-view must be
    // brought up to date even though the node itself did not change.
    root->setPosition(30.0f, 40.0f);
    // This visit takes in root's move while the hidden subtree is skipped, so the later visit
    // carries no dirty flag from root.
    visitRoot(root);
    hidden->setVisible(true);
    journal.clear();
    visitRoot(root);
    EXPECT_EQ(entries(journal, "draw"), (Labels{"root", "hidden", "inner"}));
    // inner sits at the origin of hidden, which sits at the origin of root, so its model-view
    // translation is root's (30, 40).
    EXPECT_EQ(origin(inner->lastDrawTransform), Vec2(30.0f, 40.0f));
}

TEST_F(NodeTest, DrawGetsTheModelViewAndDirtyFlags) {
    ProbeNode* root = probe("root");
    ProbeNode* child = probe("child");
    root->addChild(child);
    root->setPosition(10.0f, 20.0f);
    child->setPosition(5.0f, 5.0f);

    Mat4 parent;
    Mat4::createTranslation(100.0f, 0.0f, 0.0f, &parent);
    root->visit(nullptr, parent, 0);
    // The translations add up: 100 + 10 + 5 = 115 and 0 + 20 + 5 = 25.
    EXPECT_EQ(origin(child->lastDrawTransform), Vec2(115.0f, 25.0f));
    EXPECT_EQ(origin(child->getModelViewTransform()), Vec2(115.0f, 25.0f));
    EXPECT_NE(child->lastDrawFlags & Node::FLAGS_TRANSFORM_DIRTY, 0u) << "first visit computes everything";

    root->visit(nullptr, parent, 0);
    // A second visit with nothing changed hands the child no dirty flags.
    EXPECT_EQ(child->lastDrawFlags, 0u) << "nothing changed: nothing to recompute";

    root->setPosition(0.0f, 0.0f);
    root->visit(nullptr, parent, 0);
    EXPECT_NE(child->lastDrawFlags & Node::FLAGS_TRANSFORM_DIRTY, 0u) << "a parent's change reaches the child";
    // With root back at the origin, the child is at (100 + 0 + 5, 0 + 0 + 5) = (105, 5).
    EXPECT_EQ(origin(child->lastDrawTransform), Vec2(105.0f, 5.0f));

    // A setter given the current value changes nothing.
    root->setPosition(0.0f, 0.0f);
    root->setScale(1.0f);
    root->setRotation(0.0f);
    root->setAnchorPoint(Vec2(0.0f, 0.0f));
    root->visit(nullptr, parent, 0);
    // Every setter above was given the value the node already had, so no flag reaches the child.
    EXPECT_EQ(child->lastDrawFlags, 0u);

    root->setContentSize(kite::Size(10.0f, 10.0f));
    root->visit(nullptr, parent, 0);
    // A content size change on root reaches the child as its own flag.
    EXPECT_NE(child->lastDrawFlags & Node::FLAGS_CONTENT_SIZE_DIRTY, 0u);
}

TEST_F(NodeTest, NormalizedPositionFollowsTheParentsSize) {
    ProbeNode* root = probe("root");
    ProbeNode* child = probe("child");
    root->setContentSize(kite::Size(200.0f, 100.0f));
    root->addChild(child);
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    EXPECT_EQ(child->getPosition(), Vec2::ZERO) << "resolved at the next visit";
    visitRoot(root);
    // The position resolves to 0.5 x (200, 100) = (100, 50) during the visit, and draw sees the
    // same translation.
    EXPECT_EQ(child->getPosition(), Vec2(100.0f, 50.0f));
    EXPECT_EQ(origin(child->lastDrawTransform), Vec2(100.0f, 50.0f));

    root->setContentSize(kite::Size(400.0f, 100.0f));
    visitRoot(root);
    // It is resolved again on every visit: 0.5 x 400 = 200.
    EXPECT_EQ(child->getPosition(), Vec2(200.0f, 50.0f));

    child->setPosition(1.0f, 2.0f);  // ends the normalized mode
    root->setContentSize(kite::Size(800.0f, 100.0f));
    visitRoot(root);
    EXPECT_EQ(child->getPosition(), Vec2(1.0f, 2.0f));

    // Without a parent the position stays.
    ProbeNode* lone = probe("lone");
    lone->setPosition(3.0f, 4.0f);
    lone->setNormalizedPosition(Vec2(0.5f, 0.5f));
    // With no parent there is no size to resolve against, so the stored (3, 4) remains.
    visitRoot(lone);
    EXPECT_EQ(lone->getPosition(), Vec2(3.0f, 4.0f));
}

TEST_F(NodeTest, VisitLoadsTheModelViewIntoTheDirectorsStack) {
    kite::Director* director = kite::Director::getInstance();
    // The stack depth before the visit, which the visit must leave unchanged.
    const size_t depth = director->getMatrixStackDepth(kite::MatrixStackType::MODELVIEW);

    struct StackProbe : Node {
        void draw(kite::Renderer*, const Mat4& transform, uint32_t) override {
            kite::Director* d = kite::Director::getInstance();
            // Records whether the top of the director's model-view stack equals the transform
            // handed to draw.
            seen = d->getMatrix(kite::MatrixStackType::MODELVIEW) == transform;
            depthInDraw = d->getMatrixStackDepth(kite::MatrixStackType::MODELVIEW);
        }
        bool seen = false;
        size_t depthInDraw = 0;
    };
    auto* root = new StackProbe();
    auto* child = new StackProbe();
    root->addChild(child);
    child->setPosition(7.0f, 8.0f);
    visitRoot(root);
    EXPECT_TRUE(child->seen);
    // root and child each push one entry, so the depth inside the child's draw is two above the
    // baseline.
    EXPECT_EQ(child->depthInDraw, depth + 2);
    EXPECT_EQ(director->getMatrixStackDepth(kite::MatrixStackType::MODELVIEW), depth);
    // Drops the test's own reference to the child; root still holds it until root is released.
    child->release();
    root->release();
}

TEST_F(NodeTest, UpdateTransformReachesEveryDescendant) {
    struct Counting : Node {
        void updateTransform() override {
            ++calls;
            Node::updateTransform();
        }
        int calls = 0;
    };
    auto* root = new Counting();
    auto* child = new Counting();
    auto* grandchild = new Counting();
    root->addChild(child);
    child->addChild(grandchild);
    root->updateTransform();
    // The call on root reaches the grandchild through child exactly once.
    EXPECT_EQ(grandchild->calls, 1);
    grandchild->release();
    child->release();
    root->release();
}

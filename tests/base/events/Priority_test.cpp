// Delivery order: fixed priorities (negative, then scene graph, then
// positive) and scene-graph order (the node drawn last first).
#include <gtest/gtest.h>

#include "EventsFixture.h"

using kite::Node;
using kitetest::DispatcherTest;
using kitetest::Journal;

using Priority = DispatcherTest;

TEST_F(Priority, LaterSiblingOfEqualZOrderComesFirst) {
    runTree();
    Node* a = makeNode(root);
    Node* b = makeNode(root);
    customOn("e", "a", a);
    customOn("e", "b", b);
    // Both nodes share z-order 0, so b, added later, is drawn later and hears the event first.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"b", "a"}));
}

TEST_F(Priority, HigherLocalZOrderComesFirstEvenWhenAddedEarlier) {
    runTree();
    // high has local z 2 though it was created first; the higher z is drawn later, so it comes
    // first.
    Node* high = makeNode(root, 2);
    Node* low = makeNode(root, 1);
    customOn("e", "low", low);
    customOn("e", "high", high);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"high", "low"}));
}

TEST_F(Priority, ParentComesAfterItsNonNegativeChildrenAndBeforeItsNegativeOnes) {
    runTree();
    Node* parent = makeNode(root);
    Node* neg = makeNode(parent, -1);
    Node* zero = makeNode(parent, 0);
    Node* pos = makeNode(parent, 3);
    customOn("e", "parent", parent);
    customOn("e", "neg", neg);
    customOn("e", "zero", zero);
    customOn("e", "pos", pos);
    // Draw order under the parent is neg, parent, zero, pos, and delivery runs in the reverse of
    // that.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"pos", "zero", "parent", "neg"}));
}

TEST_F(Priority, GlobalZOrderOutranksTreePosition) {
    runTree();
    Node* top = makeNode(root, 10);
    Node* deep = makeNode(makeNode(root, -5), -3);  // drawn first of all...
    deep->setGlobalZOrder(1.0f);                    // ...but in a higher global layer
    Node* sunk = makeNode(top, 0);
    sunk->setGlobalZOrder(-1.0f);
    customOn("e", "top", top);
    customOn("e", "deep", deep);
    customOn("e", "sunk", sunk);
    // Global z decides first: deep (1) before top (0) before sunk (-1), whatever their place in
    // the tree.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"deep", "top", "sunk"}));
}

TEST_F(Priority, NegativeFixedThenSceneGraphThenPositiveFixed) {
    runTree();
    Node* node = makeNode(root);
    customAt("e", "+2", 2);
    customAt("e", "-1", -1);
    customOn("e", "scene", node);
    customAt("e", "+1", 1);
    customAt("e", "-7", -7);
    // Negative fixed priorities come first in ascending order, then the scene-graph listener, then
    // the positive ones ascending, regardless of registration order.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"-7", "-1", "scene", "+1", "+2"}));
}

TEST_F(Priority, EqualFixedPrioritiesKeepRegistrationOrderAcrossResorts) {
    // Enough listeners that an unstable sort would show; priorities interleaved.
    Journal expectedLow, expectedHigh;
    for (int i = 0; i < 40; ++i) {
        const std::string label = std::to_string(i);
        // Every third i (0, 3, ..., 39) gives 14 listeners at -2; the other 26 are at 3.
        if (i % 3 == 0) {
            customAt("e", "low" + label, -2);
            expectedLow.push_back("low" + label);
        } else {
            customAt("e", "high" + label, 3);
            expectedHigh.push_back("high" + label);
        }
    }
    Journal expected = expectedLow;
    expected.insert(expected.end(), expectedHigh.begin(), expectedHigh.end());
    EXPECT_EQ(dispatchCustom("e"), expected);

    customAt("e", "mid", 1);  // forces another sort
    // mid, at priority 1, lands after the 14 low ones and before every high one, while each group
    // keeps its order.
    expected.insert(expected.begin() + static_cast<long>(expectedLow.size()), "mid");
    EXPECT_EQ(dispatchCustom("e"), expected);
}

TEST_F(Priority, NodeOutsideTheSceneComesAfterNodesInIt) {
    runTree();
    Node* outside = makeNode(nullptr);
    outside->onEnter();  // running, but not under the scene root
    Node* inside = makeNode(root);
    customOn("e", "outside", outside);
    customOn("e", "inside", inside);
    dispatchCustom("e");
    // The node inside the scene is delivered to before the running node outside it.
    EXPECT_EQ(journal, (Journal{"inside", "outside"}));
    outside->onExit();
}

TEST_F(Priority, ZOrderChangeReordersAtTheNextDispatch) {
    runTree();
    Node* a = makeNode(root);
    Node* b = makeNode(root);
    customOn("e", "a", a);
    customOn("e", "b", b);
    ASSERT_EQ(dispatchCustom("e"), (Journal{"b", "a"}));
    // a's z of 5 puts it ahead of b at the next dispatch; then b's global z of 2 outranks that.
    a->setLocalZOrder(5);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"a", "b"}));
    b->setGlobalZOrder(2.0f);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"b", "a"}));
}

TEST_F(Priority, ZOrderChangeOfAnAncestorReordersItsDescendantsListeners) {
    runTree();
    Node* left = makeNode(root);
    Node* right = makeNode(root);
    Node* leftChild = makeNode(left);
    customOn("e", "leftChild", leftChild);
    customOn("e", "right", right);
    ASSERT_EQ(dispatchCustom("e"), (Journal{"right", "leftChild"}));
    // Raising left above right also moves leftChild's listener ahead, though only the ancestor's z
    // changed.
    left->setLocalZOrder(1);  // only the ancestor changes
    EXPECT_EQ(dispatchCustom("e"), (Journal{"leftChild", "right"}));
}

TEST_F(Priority, WithoutASceneTheSceneGraphSortWaitsForOne) {
    Node* scene = root;
    // With no scene root the scene-graph listeners are left in registration order; once a root is
    // provided again, the next dispatch sorts them.
    dispatcher->setSceneRootProviderForTesting([] { return static_cast<Node*>(nullptr); });
    runTree();
    Node* a = makeNode(root);
    Node* b = makeNode(root);
    customOn("e", "a", a);
    customOn("e", "b", b);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"a", "b"}));  // registration order, unsorted
    dispatcher->setSceneRootProviderForTesting([scene] { return scene; });
    EXPECT_EQ(dispatchCustom("e"), (Journal{"b", "a"}));
}

TEST_F(Priority, SeveralListenersOnOneNodeKeepTheirBindingOrder) {
    runTree();
    Node* node = makeNode(root);
    Node* other = makeNode(root, -1);
    customOn("e", "first", node);
    customOn("e", "other", other);
    customOn("e", "second", node);
    // node (z 0) is drawn after other (z -1), so its two listeners come first, in the order they
    // were bound.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"first", "second", "other"}));
}

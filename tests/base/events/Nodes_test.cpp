// Scene-graph listeners follow their node: paused while it is not running,
// resumed when it enters, removed with it.
#include <gtest/gtest.h>

#include "EventsFixture.h"

using kite::EventCustom;
using kite::EventListenerCustom;
using kite::Node;
using kitetest::DispatcherTest;
using kitetest::Journal;

using NodeListeners = DispatcherTest;

TEST_F(NodeListeners, ListenerOfANodeNotRunningStaysPausedUntilTheNodeEnters) {
    Node* node = makeNode(root);  // the tree is not running yet
    // The listener is registered at once but stays paused, and so silent, while its node is not
    // running.
    EventListenerCustom* l = customOn("e", "l", node);
    EXPECT_TRUE(l->isRegistered());
    EXPECT_TRUE(l->isPaused());
    EXPECT_TRUE(dispatchCustom("e").empty());

    // Running the tree resumes it, and the next dispatch reaches it.
    runTree();
    EXPECT_FALSE(l->isPaused());
    EXPECT_EQ(dispatchCustom("e"), (Journal{"l"}));
}

TEST_F(NodeListeners, ListenerOfARunningNodeIsActiveAtOnce) {
    runTree();
    // On a node that is already running, the listener is active from the moment it is bound.
    EventListenerCustom* l = customOn("e", "l", makeNode(root));
    EXPECT_FALSE(l->isPaused());
    EXPECT_EQ(dispatchCustom("e"), (Journal{"l"}));
}

TEST_F(NodeListeners, LeavingTheTreePausesAndComingBackResumes) {
    runTree();
    Node* node = makeNode(root);
    // Retained so the node outlives its removal from the parent; removeFromParentAndCleanup(false)
    // pauses its listener, and adding the node back resumes it.
    node->retain();
    customOn("e", "l", node);
    node->removeFromParentAndCleanup(false);
    EXPECT_TRUE(dispatchCustom("e").empty());
    root->addChild(node);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"l"}));
    node->release();
}

TEST_F(NodeListeners, PausingANodeIsNotRecursiveUnlessAsked) {
    runTree();
    Node* parent = makeNode(root);
    Node* child = makeNode(parent);
    customOn("e", "parent", parent);
    customOn("e", "child", child);

    // Without the recursive flag only the parent's listener is paused; with it the child's is
    // paused as well.
    dispatcher->pauseEventListenersForTarget(parent);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"child"}));
    dispatcher->pauseEventListenersForTarget(parent, true);
    EXPECT_TRUE(dispatchCustom("e").empty());
    dispatcher->resumeEventListenersForTarget(parent, true);
    // Resuming recursively brings both back, the child first since it is drawn after its parent.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"child", "parent"}));
}

TEST_F(NodeListeners, RemovingByTargetTakesTheNodesListenersAndOptionallyItsDescendants) {
    runTree();
    Node* parent = makeNode(root);
    Node* child = makeNode(parent);
    Node* grandChild = makeNode(child);
    customOn("e", "parent", parent);
    customOn("e", "child", child);
    EventListenerCustom* deepest = customOn("e", "grandChild", grandChild);
    customAt("e", "fixed", 1);

    // Removing by the parent alone keeps the child and grandchild listeners; removing by the child
    // recursively then takes both, leaving only the fixed one.
    dispatcher->removeEventListenersForTarget(parent);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"grandChild", "child", "fixed"}));
    dispatcher->removeEventListenersForTarget(child, true);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"fixed"}));
    EXPECT_FALSE(deepest->isRegistered());
}

TEST_F(NodeListeners, DestroyedNodeTakesItsListenersWithIt) {
    EventListenerCustom* l = nullptr;
    {
        Node* node = makeNode(nullptr);
        l = customOn("e", "l", node);
        // The test's own retain keeps the listener alive after its node dies, so its state can
        // still be read.
        l->retain();
        EXPECT_EQ(l->getAssociatedNode(), node);
    }
    kitetest::drainPool();  // the node dies
    EXPECT_FALSE(l->isRegistered());
    EXPECT_EQ(l->getAssociatedNode(), nullptr);
    // A count of 1 means the dispatcher let go of its reference and only the test's retain is
    // left.
    EXPECT_EQ(l->getReferenceCount(), 1u);
    EXPECT_TRUE(dispatchCustom("e").empty());
    l->release();
}

TEST_F(NodeListeners, RemovingAllKeepsTheInternalCustomIds) {
    runTree();
    customOn("e", "node", makeNode(root));
    customAt("event_come_to_foreground", "foreground", 1);
    customAt("other", "other", 1);
    // Removing all drops the node listener and the "other" listener but keeps the one under
    // "event_come_to_foreground".
    dispatcher->removeAllEventListeners();
    EXPECT_TRUE(dispatchCustom("e").empty());
    EXPECT_TRUE(dispatchCustom("other").empty());
    EXPECT_EQ(dispatchCustom("event_come_to_foreground"), (Journal{"foreground"}));
}

TEST_F(NodeListeners, RemovingAllInsideADispatchAlsoDropsListenersStillWaitingToJoin) {
    EventListenerCustom* waiting = EventListenerCustom::create("late", [this](EventCustom*) { journal.push_back("late"); });
    dispatcher->addCustomEventListener("e", [&](EventCustom*) {
        journal.push_back("e");
        // Added while a dispatch runs, the listener is still waiting to join when everything is
        // removed, and it must not reach later dispatches either.
        dispatcher->addEventListenerWithFixedPriority(waiting, 1);
        dispatcher->removeAllEventListeners();
    });
    dispatchCustom("e");
    EXPECT_TRUE(dispatchCustom("late").empty());
    EXPECT_TRUE(dispatchCustom("e").empty());
}

TEST_F(NodeListeners, RemovingCustomListenersByIdLeavesOtherIds) {
    customAt("a", "a1", 1);
    customAt("a", "a2", -1);
    customAt("b", "b", 1);
    // Both "a" listeners go, whatever their priority, while "b" stays.
    dispatcher->removeCustomEventListeners("a");
    EXPECT_FALSE(dispatcher->hasEventListener("a"));
    EXPECT_TRUE(dispatchCustom("a").empty());
    EXPECT_EQ(dispatchCustom("b"), (Journal{"b"}));
}

TEST_F(NodeListeners, DispatcherReleasesEveryListenerWhenDestroyed) {
    EventListenerCustom* l = customAt("event_come_to_background", "l", 1);
    l->retain();
    const unsigned count = l->getReferenceCount();
    auto* other = new kite::EventDispatcher();
    other->setEnabled(true);
    dispatcher->removeEventListener(l);
    // Moving the listener from one dispatcher to the other leaves its count unchanged: one
    // reference is dropped and one taken.
    other->addEventListenerWithFixedPriority(l, 1);
    EXPECT_EQ(l->getReferenceCount(), count);
    // Destroying the second dispatcher releases its reference and unregisters the listener.
    other->release();
    EXPECT_EQ(l->getReferenceCount(), count - 1);
    EXPECT_FALSE(l->isRegistered());
    l->release();
}

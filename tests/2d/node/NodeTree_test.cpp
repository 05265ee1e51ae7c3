// The node tree: adding (and refusing) children, identity lookups, ordering
// by z-order and order of arrival, removal and its cleanup semantics.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "NodeProbe.h"
#include "base/Scheduler.h"
#include "support/LogCapture.h"
#include "support/TrackedRef.h"

using kite::Node;
using kitetest::drainPool;
using kitetest::NodeTest;
using kitetest::ProbeNode;

namespace {

// Collects child names in the parent's current list order, which shows whether that list has been
// sorted.
std::vector<std::string> labelsOf(Node* parent) {
    std::vector<std::string> out;
    for (Node* child : parent->getChildren()) out.push_back(child->getName());
    return out;
}

} // namespace

TEST_F(NodeTest, NewNodeHasDocumentedDefaults) {
    Node* node = Node::create();
    EXPECT_EQ(node->getTag(), Node::INVALID_TAG);
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(node->isRunning());
    EXPECT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->getAnchorPoint(), kite::Vec2::ZERO);
    EXPECT_EQ(node->getLocalZOrder(), 0);
    EXPECT_EQ(node->getColor(), kite::Color3B::WHITE);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_FALSE(node->isCascadeColorEnabled());
    EXPECT_FALSE(node->isCascadeOpacityEnabled());
    EXPECT_EQ(node->getCameraMask(), 1);
    EXPECT_EQ(node->getPhysicsBody(), nullptr);
    EXPECT_EQ(node->getScriptType(), 0);
    // The description embeds the tag; the default tag is INVALID_TAG, which prints as -1.
    EXPECT_EQ(node->getDescription(), "<Node | Tag = -1>");
    node->setTag(42);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 42>");
}

TEST_F(NodeTest, AddChildRetainsAndLinksParent) {
    Node* parent = Node::create();
    Node* child = Node::create();
    const unsigned before = child->getReferenceCount();
    parent->addChild(child, 3, 7);
    // addChild takes exactly one extra reference on the child.
    EXPECT_EQ(child->getReferenceCount(), before + 1);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    EXPECT_EQ(child->getTag(), 7);
    EXPECT_EQ(parent->getChildrenCount(), 1);

    Node* named = Node::create();
    named->setTag(5);
    // The name overload sets the name and z-order but leaves the tag that was set earlier.
    parent->addChild(named, -2, std::string("hero"));
    EXPECT_EQ(named->getName(), "hero");
    EXPECT_EQ(named->getTag(), 5) << "the name form keeps the tag";
    EXPECT_EQ(named->getLocalZOrder(), -2);

    Node* plain = Node::create();
    plain->setLocalZOrder(9);
    plain->setName("own");
    parent->addChild(plain);
    EXPECT_EQ(plain->getLocalZOrder(), 9) << "the one-argument form keeps the child's z-order";
    EXPECT_EQ(plain->getName(), "own");
}

TEST_F(NodeTest, AddChildRefusesInvalidChildrenWithALogLine) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    Node* other = Node::create();

    struct Case {
        const char* what;
        Node* parent;
        Node* child;
    };
    // The cases cover a null child, a child that already has a parent, adding a node to itself,
    // and adding an ancestor, which would make a cycle.
    const Case cases[] = {
        {"null child", root, nullptr},
        {"child with a parent", other, leaf},
        {"itself", mid, mid},
        {"a parentless node itself", root, root},
        {"its parent", leaf, mid},
        {"its root", leaf, root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Collects log output for this iteration only, so each case must produce its own refusal
        // line.
        kitetest::LogCapture capture;
        const long before = c.parent->getChildrenCount();
        c.parent->addChild(c.child, 0, 1);
        EXPECT_TRUE(capture.contains("Node::addChild: refusing"));
        // A refused call must leave the parent's child count as it was.
        EXPECT_EQ(c.parent->getChildrenCount(), before);
    }
    // After all refusals, every parent link is still the one set up before the loop.
    EXPECT_EQ(leaf->getParent(), mid);
    EXPECT_EQ(mid->getParent(), root);
    EXPECT_EQ(root->getParent(), nullptr);
}

TEST_F(NodeTest, OrderOfArrivalComesFromOneSharedCounter) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a);
    // Consumes one value of the counter that addChild also draws from.
    const int next = Node::takeNextOrderOfArrival();
    parent->addChild(b);
    EXPECT_GT(next, a->getOrderOfArrival());
    // a was given an earlier value, and b gets the value after the one taken, so arrival numbers
    // are shared across every node.
    EXPECT_EQ(b->getOrderOfArrival(), next + 1);
}

TEST_F(NodeTest, ChildrenSortByZOrderThenArrival) {
    Node* parent = Node::create();
    const struct {
        const char* name;
        int z;
    } adds[] = {{"a", 1}, {"b", -1}, {"c", 0}, {"d", 1}, {"e", -1}};
    for (const auto& add : adds) {
        Node* n = Node::create();
        n->setName(add.name);
        parent->addChild(n, add.z);
    }
    EXPECT_EQ(labelsOf(parent), (std::vector<std::string>{"a", "b", "c", "d", "e"})) << "adding does not sort";
    parent->sortAllChildren();
    // Sorting is by z ascending, then arrival: b and e (z -1, in add order), c (0), then a and d
    // (1).
    EXPECT_EQ(labelsOf(parent), (std::vector<std::string>{"b", "e", "c", "a", "d"}));

    // Reordering to the same z-order moves the child behind its equals.
    parent->reorderChild(parent->getChildByName("b"), -1);
    parent->sortAllChildren();
    EXPECT_EQ(labelsOf(parent), (std::vector<std::string>{"e", "b", "c", "a", "d"}));

    // Moving a to -5 puts it ahead of every other child after the next sort.
    parent->getChildByName("a")->setLocalZOrder(-5);
    parent->sortAllChildren();
    EXPECT_EQ(labelsOf(parent), (std::vector<std::string>{"a", "e", "b", "c", "d"}));
}

TEST_F(NodeTest, SetLocalZOrderUnchangedTakesNoNewArrival) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child, 4);
    const int arrival = child->getOrderOfArrival();
    // The value is unchanged, so no new arrival number is taken.
    child->setLocalZOrder(4);
    EXPECT_EQ(child->getOrderOfArrival(), arrival);
    // A real change draws a fresh arrival number, so the child goes last among equals.
    child->setLocalZOrder(5);
    EXPECT_GT(child->getOrderOfArrival(), arrival);
    EXPECT_EQ(child->getLocalZOrder(), 5);

    // Raw store: no re-sort request, no new arrival.
    child->setLocalZOrderRaw(-3);
    EXPECT_EQ(child->getLocalZOrder(), -3);
    // getZOrder reads the same stored value as getLocalZOrder.
    EXPECT_EQ(child->getZOrder(), -3);
}

TEST_F(NodeTest, LookupByTagAndName) {
    Node* parent = Node::create();
    Node* untagged = Node::create();
    Node* tagged = Node::create();
    Node* named = Node::create();
    Node* sameName = Node::create();
    parent->addChild(tagged, 0, 3);
    parent->addChild(untagged);
    parent->addChild(named, 0, std::string("enemy"));
    parent->addChild(sameName, 0, std::string("enemy"));

    EXPECT_EQ(parent->getChildByTag(3), tagged);
    // tagged holds tag 3 and comes first, so the INVALID_TAG search skips it and finds untagged.
    EXPECT_EQ(parent->getChildByTag(Node::INVALID_TAG), untagged) << "first child that never got a tag";
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    // Both children carry "enemy"; the search stops at the first in list order.
    EXPECT_EQ(parent->getChildByName("enemy"), named) << "first in list order";
    EXPECT_EQ(parent->getChildByName("enem"), nullptr);
    EXPECT_EQ(parent->getChildByName(""), untagged) << "an unnamed child has the empty name";
}

TEST_F(NodeTest, RemoveChildWithCleanupStopsUpdatesAndReleases) {
    Node* parent = Node::create();
    ProbeNode* child = probe("c");
    parent->addChild(child);
    child->scheduleUpdate();
    kite::Scheduler* scheduler = child->getScheduler();
    // Scheduling an update on a node that has not entered makes it start paused.
    ASSERT_TRUE(scheduler->isTargetPaused(child)) << "not running: the update starts paused";

    child->retain();  // observe it after the parent lets go
    parent->removeChild(child, true);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    // The journal records the cleanup call exactly once, for this child.
    EXPECT_EQ(kitetest::entries(journal, "cleanup"), std::vector<std::string>{"c"});
    EXPECT_TRUE(kitetest::entries(journal, "exit").empty()) << "a parent that is not running sends no exit";
    // Resuming and ticking would record an update if one were still registered; the empty list
    // shows that cleanup removed it.
    scheduler->resumeTarget(child);
    scheduler->update(0.1f);
    EXPECT_TRUE(child->updates.empty()) << "cleanup removed the per-frame update";
    // Drops the reference the test took, so the child can be destroyed when the pool drains.
    child->release();
}

TEST_F(NodeTest, RemoveChildWithoutCleanupKeepsUpdatesRegistered) {
    Node* parent = Node::create();
    ProbeNode* child = probe("c");
    // Keeps the child alive after removal so its update can still be observed.
    child->retain();
    parent->addChild(child);
    child->scheduleUpdate();
    parent->removeChild(child, false);
    EXPECT_TRUE(kitetest::entries(journal, "cleanup").empty());
    kite::Scheduler* scheduler = child->getScheduler();
    // Still registered (paused, since it never entered): resuming it runs it.
    scheduler->resumeTarget(child);
    // A tick of 0.25 reaches the resumed update exactly once, with that delta.
    scheduler->update(0.25f);
    ASSERT_EQ(child->updates.size(), 1u);
    EXPECT_FLOAT_EQ(child->updates[0], 0.25f);
    // Dropping the last reference unschedules it: the scheduler keeps no
    // pointer to a dead node.
    child->release();
    // The autorelease pool held the only remaining reference, so draining destroys the child; the
    // tick after it must not reach the freed node.
    drainPool();
    scheduler->update(0.25f);
}

TEST_F(NodeTest, RemovingMissingChildrenDoesNothing) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* stranger = Node::create();
    parent->addChild(child, 0, 1);
    // Each of these calls names a child that this parent does not hold, and none of them may
    // change the list.
    parent->removeChild(stranger, true);
    parent->removeChild(nullptr, true);
    parent->removeChildByTag(2);
    parent->removeChildByName("nobody");
    // A node without a parent must treat removeFromParent as a no-op.
    stranger->removeFromParent();
    EXPECT_EQ(parent->getChildrenCount(), 1);
    // Only the matching tag removes the child.
    parent->removeChildByTag(1);
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

TEST_F(NodeTest, DestroyingAParentOrphansChildrenWithoutExitOrCleanup) {
    // Created with new rather than create(), so this reference is the only one, and a single
    // release destroys the node.
    Node* parent = new Node();
    ProbeNode* kept = probe("kept");
    kept->retain();
    parent->addChild(kept);
    parent->release();  // destroyed now
    // The parent's destructor clears the child's parent link; the journal shows that no exit or
    // cleanup was sent.
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_TRUE(kitetest::entries(journal, "exit").empty());
    EXPECT_TRUE(kitetest::entries(journal, "cleanup").empty());
    kept->release();
}

TEST_F(NodeTest, RemoveAllChildrenDetachesEveryChildOnce) {
    Node* parent = new Node();
    ProbeNode* a = probe("a");
    ProbeNode* b = probe("b");
    ProbeNode* c = probe("c");
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    // Entering makes the children running, so their removal sends exit.
    parent->onEnter();
    // Clears the enter entries so that only removal events are checked below.
    journal.clear();

    // a's exit removes b: b must still be exited once, and nothing may be
    // touched after it is gone.
    a->onExitHook = [&] { parent->removeChild(b); };
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0);
    // Even though a's exit removes b first, each child gets one exit and one cleanup, in list
    // order.
    EXPECT_EQ(kitetest::entries(journal, "exit"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(kitetest::entries(journal, "cleanup"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(kitetest::entries(journal, "~").size(), 0u) << "still held by the autorelease pool";
    // The children were autoreleased by probe, so draining the pool destroys all three, in the
    // order shown.
    drainPool();
    EXPECT_EQ(kitetest::entries(journal, "~"), (std::vector<std::string>{"a", "b", "c"}));
    // Balances the earlier onEnter before the parent's own reference is dropped.
    parent->onExit();
    parent->release();
}

TEST_F(NodeTest, RemoveChildSurvivesCallbacksThatChangeTheList) {
    Node* parent = Node::create();
    ProbeNode* a = probe("a");
    ProbeNode* b = probe("b");
    ProbeNode* c = probe("c");
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    parent->onEnter();

    // b's exit removes a, which shifts b's place in the list; the removal
    // must still take b out, and leave c alone.
    b->onExitHook = [&] { parent->removeChild(a); };
    // Removing b triggers a's removal from inside b's exit.
    parent->removeChild(b);
    // Only c is left, so the removal found b by identity rather than by its old index.
    EXPECT_EQ(labelsOf(parent), std::vector<std::string>{"c"});
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
    parent->onExit();
}

TEST_F(NodeTest, RemoveFromParentDropsTheParentsReference) {
    Node* parent = new Node();
    ProbeNode* child = probe("c");
    parent->addChild(child);
    // Releases the creation reference, so that the parent's reference is the last one.
    drainPool();  // now only the parent holds the child
    ASSERT_EQ(kitetest::entries(journal, "~").size(), 0u);
    child->removeFromParent();
    // Removal drops that last reference, so the child is destroyed at once.
    EXPECT_EQ(kitetest::entries(journal, "~"), std::vector<std::string>{"c"});
    EXPECT_EQ(parent->getChildrenCount(), 0);
    parent->release();
}

TEST_F(NodeTest, UserObjectIsRetainedOnceAndReleasedOnReplace) {
    std::vector<int> destroyed;
    auto* object = new kitetest::TrackedRef(1, &destroyed);
    Node* node = Node::create();
    node->setUserObject(object);
    // Setting the object that is already held must not retain it again.
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u) << "one extra reference, not two";
    // Clearing the object releases the node's reference, taking the count from 2 back to 1.
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    node->setUserObject(object);
    // After the test's own reference is dropped, only the node keeps the object alive.
    object->release();
    EXPECT_TRUE(destroyed.empty());
    drainPool();  // destroys the node, which releases the object
    // Draining destroys the node, whose release brings the count to 0; the object records its id 1
    // on destruction.
    EXPECT_EQ(destroyed, std::vector<int>{1});

    int data = 5;
    Node* other = Node::create();
    // User data is a raw pointer, and the getter returns the same address.
    other->setUserData(&data);
    EXPECT_EQ(other->getUserData(), &data);
}

TEST_F(NodeTest, GetSceneIsNullOutsideAScene) {
    Node* root = Node::create();
    Node* child = Node::create();
    root->addChild(child);
    EXPECT_EQ(root->getScene(), nullptr);
    EXPECT_EQ(child->getScene(), nullptr) << "the root is not a scene";
}

// Changes made from inside listener callbacks: additions wait for the
// outermost dispatch to end, removals take effect at once, nested dispatches
// (also of the same event id) never disturb the walk further out.
#include <gtest/gtest.h>

#include "EventsFixture.h"
#include "support/LogCapture.h"

using kite::EventCustom;
using kite::EventListenerCustom;
using kitetest::DispatcherTest;
using kitetest::Journal;
using kite::Node;

using Reentrancy = DispatcherTest;

namespace {

// A custom listener whose callback journals its label, then runs `hook` once.
EventListenerCustom* hooked(Journal& journal, const std::string& name, const std::string& label,
                            std::function<void()> hook) {
    // The flag is on the heap and shared by every copy of the lambda, so the hook runs only on the
    // first call; this is also what keeps a nested dispatch from running the hook again and
    // recursing without end.
    auto fired = std::make_shared<bool>(false);
    return EventListenerCustom::create(name, [&journal, label, hook, fired](EventCustom*) {
        journal.push_back(label);
        if (!*fired) {
            *fired = true;
            hook();
        }
    });
}

} // namespace

TEST_F(Reentrancy, ListenerAddedInsideACallbackWaitsForTheOutermostDispatchToEnd) {
    EventListenerCustom* late = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("late"); });
    auto* adder = hooked(journal, "e", "adder", [this, late] {
        // Added during a dispatch, late reads as registered at once but must not be reached until
        // the outermost dispatch ends.
        dispatcher->addEventListenerWithFixedPriority(late, 5);
        EXPECT_TRUE(late->isRegistered());
        dispatcher->dispatchCustomEvent("e");  // nested: still without the new listener
    });
    dispatcher->addEventListenerWithFixedPriority(adder, 1);

    // The outer and the nested dispatch both reach only adder; the next dispatch also reaches
    // late, after adder since its priority 5 is higher.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"adder", "adder"}));
    EXPECT_EQ(dispatchCustom("e"), (Journal{"adder", "late"}));
}

TEST_F(Reentrancy, ListenerRemovedInsideACallbackIsSkippedAtOnceAndReleasedAfterwards) {
    EventListenerCustom* victim = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("victim"); });
    victim->retain();
    unsigned countWhileRemoved = 0;
    auto* remover = hooked(journal, "e", "remover", [&] {
        // Removal takes effect at once: victim, at priority 2, is skipped by the walk still in
        // progress.
        dispatcher->removeEventListener(victim);
        EXPECT_FALSE(victim->isRegistered());
        countWhileRemoved = victim->getReferenceCount();
    });
    dispatcher->addEventListenerWithFixedPriority(remover, 1);
    dispatcher->addEventListenerWithFixedPriority(victim, 2);
    const unsigned registeredCount = victim->getReferenceCount();

    EXPECT_EQ(dispatchCustom("e"), (Journal{"remover"}));
    EXPECT_EQ(countWhileRemoved, registeredCount);  // still held while the walk may reach it
    // Once the dispatch ends, the dispatcher drops its reference, one below the registered count.
    EXPECT_EQ(victim->getReferenceCount(), registeredCount - 1);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"remover"}));
    victim->release();
}

TEST_F(Reentrancy, NestedDispatchOfTheSameIdDoesNotShiftTheOuterWalk) {
    // The outer walk of "e" is at its first listener when a nested "e" runs
    // after two listeners were removed. The third must still be reached.
    EventListenerCustom* second = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("second"); });
    EventListenerCustom* first = nullptr;
    first = hooked(journal, "e", "first", [&] {
        dispatcher->removeEventListener(first);
        dispatcher->removeEventListener(second);
        journal.push_back("nested:");
        dispatcher->dispatchCustomEvent("e");
        journal.push_back(":nested");
    });
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    dispatcher->addEventListenerWithFixedPriority(second, 2);
    customAt("e", "third", 3);

    // first's hook removes first and second, so the nested dispatch reaches only third; the outer
    // walk resumes, skips the removed second and still reaches third.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"first", "nested:", "third", ":nested", "third"}));
    EXPECT_EQ(dispatchCustom("e"), (Journal{"third"}));
}

TEST_F(Reentrancy, NestedDispatchThatEmptiesTheListBeingWalkedOutsideIsSafe) {
    EventListenerCustom* a = nullptr;
    EventListenerCustom* b = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("b"); });
    EventListenerCustom* c = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("c"); });
    // a (fixed -1) removes itself, b (fixed 1) and c (scene graph) and dispatches again; neither
    // the nested walk nor the resumed outer walk finds anyone left to call.
    a = hooked(journal, "e", "a", [&] {
        dispatcher->removeEventListener(a);
        dispatcher->removeEventListener(b);
        dispatcher->removeEventListener(c);
        dispatcher->dispatchCustomEvent("e");
    });
    dispatcher->addEventListenerWithFixedPriority(a, -1);
    dispatcher->addEventListenerWithFixedPriority(b, 1);
    runTree();
    dispatcher->addEventListenerWithSceneGraphPriority(c, makeNode(root));

    EXPECT_EQ(dispatchCustom("e"), (Journal{"a"}));
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    EXPECT_TRUE(dispatchCustom("e").empty());
}

TEST_F(Reentrancy, NestedTouchDispatchInsideATouchCallbackKeepsBothWalksIntact) {
    kite::Touch* outer = newTouch(0);
    kite::Touch* inner = newTouch(1);
    auto* a = oneByOne("a", true, false);
    bool nested = false;
    a->onTouchBegan = [&](kite::Touch* t, kite::Event*) {
        journal.push_back("a began " + std::to_string(t->getId()));
        if (!nested) {
            nested = true;
            // The flag lets only the first began start a nested dispatch of touch 1.
            dispatchTouches(Code::BEGAN, {inner});
        }
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(a, 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("b", true, false), 2);

    dispatchTouches(Code::BEGAN, {outer});
    // The nested dispatch of touch 1 runs to its end, through a and b, before the outer walk goes
    // on to b with touch 0.
    EXPECT_EQ(journal, (Journal{"a began 0", "a began 1", "b began 1", "b began 0"}));
    // a claimed touch 1 inside the nested dispatch, before its outer callback returned true for
    // touch 0, so inner is listed first.
    EXPECT_EQ(a->getClaimedTouches(), (std::vector<kite::Touch*>{inner, outer}));
}

TEST_F(Reentrancy, ListenerRemovedAndAddedAgainDuringADispatchEndsUpOnceInItsList) {
    EventListenerCustom* b = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("b"); });
    b->retain();
    auto* a = hooked(journal, "e", "a", [&] {
        dispatcher->removeEventListener(b);
        // Removing and adding b again within one dispatch must leave it registered once, with its
        // count unchanged.
        dispatcher->addEventListenerWithFixedPriority(b, 2);
    });
    dispatcher->addEventListenerWithFixedPriority(a, 1);
    dispatcher->addEventListenerWithFixedPriority(b, 2);
    const unsigned registeredCount = b->getReferenceCount();

    EXPECT_EQ(dispatchCustom("e"), (Journal{"a"}));  // the marked entry is not called
    EXPECT_TRUE(b->isRegistered());
    EXPECT_EQ(b->getReferenceCount(), registeredCount);
    // From the next dispatch on, b is reached exactly once.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"a", "b"}));

    dispatcher->removeEventListener(b);
    // A single removal drops the single reference, which shows there was only one entry.
    EXPECT_EQ(b->getReferenceCount(), registeredCount - 1);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"a"}));
    b->release();
}

TEST_F(Reentrancy, ListenerAddedThenRemovedInsideTheSameDispatchIsDroppedAtOnce) {
    EventListenerCustom* b = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("b"); });
    b->retain();
    const unsigned before = b->getReferenceCount();
    auto* a = hooked(journal, "e", "a", [&] {
        dispatcher->addEventListenerWithFixedPriority(b, 2);
        // Removing b right after adding it, in the same dispatch, drops it at once: the count is
        // already back to its value before the add.
        dispatcher->removeEventListener(b);
        EXPECT_EQ(b->getReferenceCount(), before);
    });
    dispatcher->addEventListenerWithFixedPriority(a, 1);

    dispatchCustom("e");
    EXPECT_EQ(dispatchCustom("e"), (Journal{"a"}));
    EXPECT_FALSE(b->isRegistered());
    b->release();
}

TEST_F(Reentrancy, RemovingTheNodeOfAPendingListenerDropsIt) {
    runTree();
    kite::Node* node = makeNode(root);
    EventListenerCustom* onNode = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("onNode"); });
    auto* a = hooked(journal, "e", "a", [&] {
        dispatcher->addEventListenerWithSceneGraphPriority(onNode, node);
        // Removing by target drops the listener still pending for that node, so it never joins.
        dispatcher->removeEventListenersForTarget(node);
    });
    dispatcher->addEventListenerWithFixedPriority(a, 1);

    dispatchCustom("e");
    EXPECT_EQ(dispatchCustom("e"), (Journal{"a"}));
}

TEST_F(Reentrancy, NodeLeavingTheRunningTreeWhileItsListenerIsPendingKeepsItPaused) {
    runTree();
    kite::Node* node = makeNode(root);
    node->retain();
    EventListenerCustom* onNode = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("onNode"); });
    auto* a = hooked(journal, "e", "a", [&] {
        dispatcher->addEventListenerWithSceneGraphPriority(onNode, node);
        node->removeFromParentAndCleanup(false);  // exits: pauses its listeners
    });
    dispatcher->addEventListenerWithFixedPriority(a, 1);

    dispatchCustom("e");
    // The listener joins registered but paused, since its node left the running tree before the
    // dispatch ended.
    EXPECT_TRUE(onNode->isRegistered());
    EXPECT_TRUE(onNode->isPaused());
    EXPECT_EQ(dispatchCustom("e"), (Journal{"a"}));

    root->addChild(node);  // enters again: resumed
    // onNode's node sits in the scene graph, so its listener comes before a at positive fixed
    // priority 1.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"onNode", "a"}));
    node->release();
}

TEST_F(Reentrancy, NodeEnteringTheRunningTreeWhileItsListenerIsPendingResumesIt) {
    runTree();
    kite::Node* node = makeNode(nullptr);
    EventListenerCustom* onNode = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("onNode"); });
    auto* a = hooked(journal, "e", "a", [&] {
        dispatcher->addEventListenerWithSceneGraphPriority(onNode, node);
        // The node has no parent, so the listener is paused when bound; adding the node to the
        // running root resumes it while it is still pending.
        EXPECT_TRUE(onNode->isPaused());
        root->addChild(node);
        EXPECT_FALSE(onNode->isPaused());
    });
    dispatcher->addEventListenerWithFixedPriority(a, 1);

    // It joins only after the dispatch, so the first dispatch still reaches only a.
    EXPECT_EQ(dispatchCustom("e"), (Journal{"a"}));
    EXPECT_EQ(dispatchCustom("e"), (Journal{"onNode", "a"}));
}

TEST_F(Reentrancy, ListenerOfAnotherIdRemovedDuringADispatchIsReleasedWhenTheDispatchEnds) {
    EventListenerCustom* other = EventListenerCustom::create("other", [this](EventCustom*) { journal.push_back("other"); });
    other->retain();
    dispatcher->addEventListenerWithFixedPriority(other, 1);
    const unsigned registeredCount = other->getReferenceCount();
    // other listens to a different id, yet its removal from a's callback is held until the
    // dispatch ends, when its count drops by one.
    auto* a = hooked(journal, "e", "a", [&] { dispatcher->removeEventListener(other); });
    dispatcher->addEventListenerWithFixedPriority(a, 1);

    dispatchCustom("e");
    EXPECT_EQ(other->getReferenceCount(), registeredCount - 1);
    EXPECT_FALSE(dispatcher->hasEventListener("other"));
    other->release();
}

TEST_F(Reentrancy, RegisteringARegisteredListenerIsRefusedWithALogLine) {
    EventListenerCustom* l = customAt("e", "l", 1);
    const unsigned count = l->getReferenceCount();
    kitetest::LogCapture capture;
    // The second add, by fixed priority, and the third, by scene graph, are both refused: the
    // count, priority 1 and the missing node all stay as they were.
    dispatcher->addEventListenerWithFixedPriority(l, 2);
    runTree();
    dispatcher->addEventListenerWithSceneGraphPriority(l, makeNode(root));
    EXPECT_TRUE(capture.contains("already registered"));
    EXPECT_EQ(l->getReferenceCount(), count);
    EXPECT_EQ(l->getFixedPriority(), 1);
    EXPECT_EQ(l->getAssociatedNode(), nullptr);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"l"}));
}

TEST_F(Reentrancy, RegisteringAPendingListenerAgainIsRefused) {
    EventListenerCustom* b = EventListenerCustom::create("e", [this](EventCustom*) { journal.push_back("b"); });
    kitetest::LogCapture capture;
    auto* a = hooked(journal, "e", "a", [&] {
        dispatcher->addEventListenerWithFixedPriority(b, 2);
        // A second add of a listener that is still pending is refused too, so b joins once, at
        // priority 2.
        dispatcher->addEventListenerWithFixedPriority(b, 3);
    });
    dispatcher->addEventListenerWithFixedPriority(a, 1);
    dispatchCustom("e");
    EXPECT_TRUE(capture.contains("already registered"));
    EXPECT_EQ(dispatchCustom("e"), (Journal{"a", "b"}));
}

TEST_F(Reentrancy, ListenerCanBeRegisteredAgainAfterItWasDropped) {
    EventListenerCustom* l = customAt("e", "l", 1);
    l->retain();
    // Removal leaves the listener usable: the test's retain keeps it alive, and it can be
    // registered again.
    dispatcher->removeEventListener(l);
    EXPECT_TRUE(dispatchCustom("e").empty());
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    EXPECT_EQ(dispatchCustom("e"), (Journal{"l"}));
    l->release();
}

TEST_F(Reentrancy, ReorderInsideACallbackDoesNotReshuffleTheWalkInProgress) {
    runTree();
    Node* a = makeNode(root, 3);
    Node* b = makeNode(root, 2);
    Node* c = makeNode(root, 1);
    auto* first = hooked(journal, "e", "a", [&] {
        // c is raised to z 10 mid-walk, yet the nested dispatch of the same id keeps the old order
        // a, b, c, as does the outer walk when it resumes.
        c->setLocalZOrder(10);
        dispatcher->dispatchCustomEvent("e");  // nested: same id, same walk order
    });
    dispatcher->addEventListenerWithSceneGraphPriority(first, a);
    customOn("e", "b", b);
    customOn("e", "c", c);

    EXPECT_EQ(dispatchCustom("e"), (Journal{"a", "a", "b", "c", "b", "c"}));
    EXPECT_EQ(dispatchCustom("e"), (Journal{"c", "a", "b"}));  // the new order, once nothing walks
}

// The action manager: adding, stepping, finishing and removing actions per
// target, pausing targets, lookups by tag, and everything an action may do to
// the manager while it is being stepped.
#include <gtest/gtest.h>

#include "ManagerFixture.h"

using kite::Action;
using kite::Node;
using kitetest::drainPool;
using kitetest::InstantProbe;
using kitetest::Journal;
using kitetest::ManagerTest;
using kitetest::ProbeAction;

using Manager = ManagerTest;
using StepRemoval = ManagerTest;

// ---------------------------------------------------------------------------
// Adding and ownership

TEST_F(Manager, AddRetainsActionAndTargetAndStartsTheAction) {
    Node* node = keptNode();
    // Draining first drops the node's autorelease reference, so nodeRefs is a stable baseline and
    // the only later change comes from the manager.
    drainPool();
    const unsigned nodeRefs = node->getReferenceCount();
    // create returns an autoreleased action. Draining after addAction leaves the manager's retain
    // as its only reference, which is what the count of 1 below checks.
    auto* action = ProbeAction::create(1.0f, "a", &journal);
    manager->addAction(action, node, false);
    drainPool();

    EXPECT_EQ(action->getReferenceCount(), 1u);  // the manager's
    EXPECT_EQ(node->getReferenceCount(), nodeRefs + 1);
    // addAction starts the action at once, before any frame, so starts is already 1 and both the
    // running target and the start target are set.
    EXPECT_EQ(action->starts, 1);
    EXPECT_EQ(action->getTarget(), node);
    EXPECT_EQ(action->getStartTarget(), node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);

    // A second action does not retain the target again.
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    EXPECT_EQ(node->getReferenceCount(), nodeRefs + 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2);
}

TEST_F(Manager, ArrayGrowsPastItsFirstCapacity) {
    Node* node = keptNode();
    // Nine actions go onto one target; the journal below shows all nine stepped in the order they
    // were added, however the manager grows its storage.
    for (int i = 0; i < 9; ++i) {
        manager->addAction(ProbeAction::create(1.0f, "a" + std::to_string(i), &journal), node, false);
    }
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 9);
    EXPECT_EQ(frame(0.1f), (Journal{"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"}));
}

TEST_F(Manager, StepsTargetsInTheOrderTheyGotTheirFirstActionAndActionsInOrderAdded) {
    Node* a = keptNode();
    Node* b = keptNode();
    manager->addAction(ProbeAction::create(1.0f, "b1", &journal), b, false);
    manager->addAction(ProbeAction::create(1.0f, "a1", &journal), a, false);
    manager->addAction(ProbeAction::create(1.0f, "b2", &journal), b, false);
    // Target order follows when each target first got an action, not the latest add. b got b1
    // before a got a1, so b's whole list (b1, b2) runs before a1.
    EXPECT_EQ(frame(0.1f), (Journal{"b1", "b2", "a1"}));
}

TEST_F(Manager, ATargetThatLostAllItsActionsComesLastWhenItGetsNewOnes) {
    Node* a = keptNode();
    Node* b = keptNode();
    manager->addAction(ProbeAction::create(1.0f, "a1", &journal), a, false);
    manager->addAction(ProbeAction::create(1.0f, "b1", &journal), b, false);
    // Removing every action of a drops a's entry. The next add makes a fresh entry behind b's, so
    // a2 steps after b1 although a got an action first.
    manager->removeAllActionsFromTarget(a);
    manager->addAction(ProbeAction::create(1.0f, "a2", &journal), a, false);
    drainPool();
    EXPECT_EQ(frame(0.1f), (Journal{"b1", "a2"}));
}

// ---------------------------------------------------------------------------
// Finishing

TEST_F(Manager, FinishedActionIsStoppedReleasedAndUncountedInTheFrameItEnds) {
    Node* node = keptNode();
    drainPool();
    const unsigned nodeRefs = node->getReferenceCount();
    auto* action = ProbeAction::create(1.0f, "a", &journal);
    manager->addAction(action, node, false);
    drainPool();
    // The node gained exactly one reference, the manager's, once the pool was drained.
    EXPECT_EQ(node->getReferenceCount(), nodeRefs + 1);

    EXPECT_EQ(frame(0.5f), (Journal{"a"}));  // first tick
    // Elapsed is now 0.5 of the duration 1.0, so the action is still running and still counted.
    EXPECT_EQ(frame(0.5f), (Journal{"a"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    // The third frame brings elapsed to 1.0, the duration. Within this one update the action is
    // stepped, stopped and released, and the target's count drops to 0.
    EXPECT_EQ(frame(0.5f), (Journal{"a", "a.stop", "~a"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(node->getReferenceCount(), nodeRefs);  // released with its last action
    // With the entry gone, nothing is stepped any more.
    EXPECT_EQ(frame(0.5f), (Journal{}));
}

TEST_F(Manager, InstantActionRunsOnceAndEndsInItsFirstFrame) {
    Node* node = keptNode();
    manager->addAction(InstantProbe::create("i", &journal), node, false);
    drainPool();
    // The whole life of the instant action fits in its first frame: it is stepped, stopped and
    // released.
    EXPECT_EQ(frame(0.1f), (Journal{"i", "i.stop", "~i"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(Manager, AFinishedActionKeepsItsStartTargetButLosesItsTarget) {
    Node* node = keptNode();
    // A zero duration is stored as FLT_EPSILON (see the interval tests). The first frame is only
    // the first tick, and the second frame ends the action.
    auto* action = ProbeAction::create(0.0f, "a", &journal);
    // The extra retain keeps the action alive after the manager releases it, so its targets can
    // still be read. It is released again at the end of the test.
    action->retain();
    manager->addAction(action, node, false);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(action->stops, 1);
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getStartTarget(), node);
    action->release();
}

// ---------------------------------------------------------------------------
// Removing outside an update

TEST_F(Manager, RemovingAnActionReleasesItWithoutStopAndKeepsTheOthers) {
    Node* node = keptNode();
    auto* a = ProbeAction::create(1.0f, "a", &journal);
    // removeAction only releases the action; the journal below shows no stop call for it.
    manager->addAction(a, node, false);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    drainPool();

    // Clearing here makes the journal hold only what removeAction itself causes.
    journal.clear();
    manager->removeAction(a);
    EXPECT_EQ(journal, (Journal{"~a"}));  // no "a.stop"
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    EXPECT_EQ(frame(0.1f), (Journal{"b"}));
}

TEST_F(Manager, RemovingEveryActionOfATargetReleasesThemLastFirstAndThenTheTarget) {
    // A loose node is kept only by its autorelease reference. After draining, the manager's retain
    // is its last reference, so the node's destruction appears in the journal.
    Node* node = looseNode("node");
    manager->addAction(ProbeAction::create(1.0f, "a", &journal), node, false);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    drainPool();  // only the manager keeps the node now
    journal.clear();

    manager->removeAllActionsFromTarget(node);
    // Actions are released from the last added back to the first. The node goes after them, when
    // the manager's reference to it is dropped.
    EXPECT_EQ(journal, (Journal{"~b", "~a", "~node"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(Manager, RemovalsOfUnknownThingsAreIgnored) {
    Node* node = keptNode();
    Node* other = keptNode();
    auto* stray = ProbeAction::create(1.0f, "stray", &journal);
    // Every call below names null or something the manager holds no entry for, and node's one
    // action must stay untouched.
    manager->addAction(ProbeAction::create(1.0f, "a", &journal), node, false);

    manager->removeAction(nullptr);
    manager->removeAction(stray);  // never added, no start target
    stray->startWithTarget(node);  // started on the node, but not held here
    manager->removeAction(stray);
    manager->removeAllActionsFromTarget(nullptr);
    // other never had an action, so removal, pause and resume on it find no entry.
    manager->removeAllActionsFromTarget(other);
    manager->pauseTarget(other);
    manager->resumeTarget(other);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(other), 0);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nullptr), 0);
}

TEST_F(Manager, DestroyingTheManagerReleasesEveryActionAndTargetWithoutStop) {
    // A separate manager is used so its destruction can be watched. own starts with a single
    // reference, which the release below drops.
    auto* own = new kite::ActionManager();
    auto* node = new kitetest::JournaledNode("node", &journal);
    node->setActionManager(manager);  // not `own`: nodes retain their manager
    own->addAction(ProbeAction::create(1.0f, "a", &journal), node, false);
    own->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    drainPool();
    node->release();  // `own` keeps it alive
    // Nothing has been destroyed yet: the two actions and the node are all held by own.
    EXPECT_TRUE(journal.empty());

    // Destroying own releases b, then a, then the node, and never calls stop on them.
    own->release();
    EXPECT_EQ(journal, (Journal{"~b", "~a", "~node"}));
}

// ---------------------------------------------------------------------------
// Pausing, lookups

TEST_F(Manager, PausedTargetKeepsItsActionsWithoutSteppingThem) {
    Node* paused = keptNode();
    Node* running = keptNode();
    auto* p = ProbeAction::create(1.0f, "p", &journal);
    // true makes the new entry paused. The action is still added and counted, but it is not
    // stepped.
    manager->addAction(p, paused, true);
    manager->addAction(ProbeAction::create(10.0f, "r", &journal), running, false);
    EXPECT_TRUE(manager->isTargetPaused(paused));

    EXPECT_EQ(frame(0.5f), (Journal{"r"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(paused), 1);

    // After the resume, p's next step is its first tick, so update sees 0 although frames have
    // passed.
    manager->resumeTarget(paused);
    EXPECT_EQ(frame(0.5f), (Journal{"p", "r"}));
    EXPECT_EQ(p->updates, (std::vector<float>{0.0f}));  // its first tick only now

    // Pausing again stops p being stepped from the next frame on, while r keeps running.
    manager->pauseTarget(paused);
    EXPECT_EQ(frame(0.5f), (Journal{"r"}));
}

TEST_F(Manager, AnExistingEntryKeepsItsPausedStateWhateverAddPasses) {
    Node* node = keptNode();
    // The paused flag is taken from addAction only when the entry is created. The later adds to
    // the same target ignore it, whichever way it points.
    manager->addAction(ProbeAction::create(1.0f, "a", &journal), node, true);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    EXPECT_TRUE(manager->isTargetPaused(node));
    // The target is paused, so neither a nor b is stepped.
    EXPECT_EQ(frame(0.1f), (Journal{}));

    manager->resumeTarget(node);
    // This true is ignored: the entry already exists and was resumed, so c runs with a and b.
    manager->addAction(ProbeAction::create(1.0f, "c", &journal), node, true);
    EXPECT_FALSE(manager->isTargetPaused(node));
    EXPECT_EQ(frame(0.1f), (Journal{"a", "b", "c"}));
}

TEST_F(Manager, PausingIsForgottenWithTheTargetsLastAction) {
    Node* node = keptNode();
    manager->addAction(ProbeAction::create(1.0f, "a", &journal), node, false);
    manager->pauseTarget(node);
    // The paused state lives on the entry, which goes with the target's last action. The new entry
    // takes false from the next add.
    manager->removeAllActionsFromTarget(node);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    EXPECT_FALSE(manager->isTargetPaused(node));
}

TEST_F(Manager, ActionByTagIsTheFirstAddedWithThatTag) {
    Node* node = keptNode();
    Node* other = keptNode();
    auto* first = ProbeAction::create(1.0f, "first", &journal);
    auto* second = ProbeAction::create(1.0f, "second", &journal);
    auto* untagged = ProbeAction::create(1.0f, "untagged", &journal);
    first->setTag(5);
    second->setTag(5);
    // untagged is added first to show that a lookup skips actions whose tag does not match. The
    // first action with tag 5 in add order wins.
    manager->addAction(untagged, node, false);
    manager->addAction(first, node, false);
    manager->addAction(second, node, false);

    EXPECT_EQ(manager->getActionByTag(5, node), first);
    EXPECT_EQ(manager->getActionByTag(6, node), nullptr);
    // other has no entry at all, so every lookup on it gives null.
    EXPECT_EQ(manager->getActionByTag(5, other), nullptr);

    manager->removeAction(first);
    // Once first is removed, the scan in add order reaches second.
    EXPECT_EQ(manager->getActionByTag(5, node), second);
}

// ---------------------------------------------------------------------------
// Changes made by an action while it is being stepped

TEST_F(StepRemoval, ActionRemovingItselfIsReleasedAfterItsStepAndTheNextStillRuns) {
    Node* node = keptNode();
    auto* a = ProbeAction::create(1.0f, "a", &journal);
    // The hook runs at the end of a's step, so the removal happens in the middle of an update.
    a->onStep = [&](ProbeAction* self) {
        manager->removeAction(self);
        journal.push_back("a.removed");
        EXPECT_EQ(self->getReferenceCount(), 1u);  // held for the rest of its step
    };
    manager->addAction(a, node, false);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    drainPool();

    // a is released only after its step returns, so "~a" follows "a.removed". b is still stepped
    // in this same frame.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "a.removed", "~a", "b"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    EXPECT_EQ(frame(0.1f), (Journal{"b"}));
}

TEST_F(StepRemoval, RemovingAnEarlierActionDoesNotSkipTheNextOne) {
    Node* node = keptNode();
    auto* x = ProbeAction::create(1.0f, "x", &journal);
    auto* a = ProbeAction::create(1.0f, "a", &journal);
    a->onStep = [&](ProbeAction*) {
        // x sits before a in the list and was already stepped this frame. It is not the action
        // being stepped, so it is released inside the hook at once.
        manager->removeAction(x);
        x = nullptr;  // gone now
    };
    manager->addAction(x, node, false);
    manager->addAction(a, node, false);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    drainPool();

    // Removing x shifts the later actions down, yet b is still stepped next and not skipped. In
    // the next frame only a and b remain.
    EXPECT_EQ(frame(0.1f), (Journal{"x", "a", "~x", "b"}));
    EXPECT_EQ(frame(0.1f), (Journal{"a", "b"}));
}

TEST_F(StepRemoval, RemovingALaterActionMeansItIsNotSteppedAgain) {
    Node* node = keptNode();
    auto* a = ProbeAction::create(1.0f, "a", &journal);
    auto* b = ProbeAction::create(1.0f, "b", &journal);
    a->onStep = [&](ProbeAction*) { manager->removeAction(b); };
    manager->addAction(a, node, false);
    manager->addAction(b, node, false);
    manager->addAction(ProbeAction::create(1.0f, "c", &journal), node, false);
    drainPool();

    // b is released inside a's hook and never stepped; c, after it, still runs.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "~b", "c"}));
}

TEST_F(StepRemoval, RemovingAnotherTargetsActionsDoesNotDisturbTheLoop) {
    Node* first = keptNode();
    Node* second = looseNode("second");
    Node* third = keptNode();
    auto* a = ProbeAction::create(1.0f, "a", &journal);
    a->onStep = [&](ProbeAction*) { manager->removeAllActionsFromTarget(second); };
    manager->addAction(a, first, false);
    manager->addAction(ProbeAction::create(1.0f, "s", &journal), second, false);
    manager->addAction(ProbeAction::create(1.0f, "t", &journal), third, false);
    drainPool();

    // Neither s nor second is being stepped, so removing second's whole list releases s and then
    // the loose node at once. The loop then carries on to third.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "~s", "~second", "t"}));
}

TEST_F(StepRemoval, RemovingAllOfItsTargetsActionsKeepsTheEntryUntilTheStepEnds) {
    Node* node = looseNode("node");
    auto* a = ProbeAction::create(1.0f, "a", &journal);
    a->onStep = [&](ProbeAction* self) {
        manager->removeAllActionsFromTarget(self->getTarget());
        journal.push_back("removed all");
        // Inside the hook the target already counts no actions, although a itself has not been
        // released yet.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    };
    manager->addAction(a, node, false);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    drainPool();  // only the manager keeps the node now

    // b is released at once and never stepped; a is released after its step;
    // the target goes with the entry, after the step.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "~b", "removed all", "~a", "~node"}));
}

TEST_F(StepRemoval, TargetLeavingTheTreeDuringItsStepDiesOnlyAfterTheStep) {
    Node* parent = keptNode("parent");
    Node* child = looseNode("child");
    // The parent retains the child. After draining, only the parent and the manager keep it.
    parent->addChild(child);
    auto* a = ProbeAction::create(1.0f, "a", &journal);
    a->onStep = [&](ProbeAction* self) {
        // Cleanup stops the child's actions; the parent drops its reference.
        self->getTarget()->removeFromParent();
        journal.push_back("left");
        EXPECT_EQ(self->getTarget()->getParent(), nullptr);  // still alive
    };
    manager->addAction(a, child, false);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), child, false);
    drainPool();  // the parent and the manager keep the child

    // removeFromParent runs cleanup, which removes the child's actions. b goes at once; a and then
    // the child go only after a's step returns.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "~b", "left", "~a", "~child"}));
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

TEST_F(StepRemoval, ActionThatRemovesItselfAndAddsAnotherKeepsTheTarget) {
    Node* node = looseNode("node");
    auto* a = ProbeAction::create(1.0f, "a", &journal);
    a->onStep = [&](ProbeAction* self) {
        Node* target = self->getTarget();
        // a is removed before the next action is added to the same target. The node survives
        // because the new action joins before the step ends.
        manager->removeAction(self);
        manager->addAction(ProbeAction::create(1.0f, "next", &journal), target, false);
    };
    manager->addAction(a, node, false);
    drainPool();

    // The new action is stepped in the same frame (the count is read afresh).
    EXPECT_EQ(frame(0.1f), (Journal{"a", "~a", "next"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    // The loose node is not in the fixture's kept list, so its actions are removed here. This
    // breaks the node–manager cycle before teardown checks the manager's count.
    manager->removeAllActionsFromTarget(node);
}

TEST_F(StepRemoval, ActionsAddedForTargetsDuringTheUpdateRunInTheSamePassWhenStillAhead) {
    Node* first = keptNode();
    Node* later = keptNode();
    auto* a = ProbeAction::create(1.0f, "a", &journal);
    bool added = false;
    a->onStep = [&](ProbeAction* self) {
        // added makes the hook fire once only, in the first frame.
        if (added) return;
        added = true;
        manager->addAction(ProbeAction::create(1.0f, "new-target", &journal), later, false);
        manager->addAction(ProbeAction::create(1.0f, "same-target", &journal), self->getTarget(), false);
    };
    manager->addAction(a, first, false);

    // same-target follows a in first's list. new-target runs because later's new entry sits after
    // first, which is still being stepped.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "same-target", "new-target"}));
    // In the second frame all three run again in the same order, since the entries and lists are
    // unchanged.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "same-target", "new-target"}));
}

TEST_F(StepRemoval, AddingToATargetAlreadySteppedWaitsForTheNextFrame) {
    Node* first = keptNode();
    Node* second = keptNode();
    manager->addAction(ProbeAction::create(1.0f, "f", &journal), first, false);
    auto* s = ProbeAction::create(1.0f, "s", &journal);
    bool added = false;
    s->onStep = [&](ProbeAction*) {
        if (added) return;
        added = true;
        manager->addAction(ProbeAction::create(1.0f, "f2", &journal), first, false);
    };
    manager->addAction(s, second, false);

    // f2 joins first's list after first was already stepped this frame, so it waits until the next
    // frame.
    EXPECT_EQ(frame(0.1f), (Journal{"f", "s"}));
    EXPECT_EQ(frame(0.1f), (Journal{"f", "f2", "s"}));
}

TEST_F(StepRemoval, FinishedActionWhoseStopRemovesItIsReleasedOnce) {
    Node* node = keptNode();
    auto* a = ProbeAction::create(0.0f, "a", &journal);
    // The hook removes a from inside its own stop, while the manager is finishing it.
    a->onStop = [&](ProbeAction* self) { manager->removeAction(self); };
    manager->addAction(a, node, false);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    drainPool();

    frame(0.1f);  // first ticks
    // a finishes in the second frame. The journal holds a single "~a", so a is released exactly
    // once, and b still runs after it.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "a.stop", "~a", "b"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
}

TEST_F(StepRemoval, FinishedActionWhoseStopClearsItsTargetTakesTheTargetWithIt) {
    Node* node = looseNode("node");
    auto* a = ProbeAction::create(0.0f, "a", &journal);
    a->onStop = [&](ProbeAction*) { manager->removeAllActionsFromTarget(node); };
    manager->addAction(a, node, false);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);
    drainPool();

    frame(0.1f);
    // a's stop clears the whole target. b is released at once without being stepped in this frame,
    // then a, then the node.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "a.stop", "~b", "~a", "~node"}));
}

TEST_F(StepRemoval, PausingTheTargetDuringAStepTakesEffectNextFrame) {
    Node* node = keptNode();
    auto* a = ProbeAction::create(1.0f, "a", &journal);
    a->onStep = [&](ProbeAction* self) { manager->pauseTarget(self->getTarget()); };
    manager->addAction(a, node, false);
    manager->addAction(ProbeAction::create(1.0f, "b", &journal), node, false);

    // The pause is set while a is stepped, yet b, later in the same list, is still stepped this
    // frame. Nothing runs in the next frame.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "b"}));
    EXPECT_EQ(frame(0.1f), (Journal{}));
}

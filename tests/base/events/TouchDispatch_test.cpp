// Touch delivery: claiming at BEGAN, later phases to the claimers in priority
// order, swallowing, the all-at-once listeners after the one-by-one ones,
// stopping, and forgetting touches once they end.
#include <gtest/gtest.h>

#include "EventsFixture.h"

using kite::EventListenerTouchOneByOne;
using kite::Touch;
using kitetest::DispatcherTest;
using kitetest::Journal;

using TouchDispatch = DispatcherTest;

// Fixed priorities run from low to high, so A at 1 sees BEGAN before B at 2. Because A claims and
// swallows, B never sees BEGAN and never holds a claim, and A alone then gets MOVED and ENDED.
TEST_F(TouchDispatch, SwallowingClaimerGetsEveryPhaseAndHidesTheTouchFromLaterListeners) {
    auto* first = oneByOne("A", /*claim*/ true, /*swallow*/ true);
    auto* second = oneByOne("B", true, false);
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    dispatcher->addEventListenerWithFixedPriority(second, 2);
    Touch* t = newTouch(0);

    dispatchTouches(Code::BEGAN, {t});
    dispatchTouches(Code::MOVED, {t});
    dispatchTouches(Code::ENDED, {t});
    EXPECT_EQ(journal, (Journal{"A began 0", "A moved 0", "A ended 0"}));
    EXPECT_TRUE(second->getClaimedTouches().empty());
}

// The listeners are added late first, yet early (-5) comes before late (5) in every phase, so
// fixed priority decides the order and insertion order does not. Both claim without swallowing, so
// each phase reaches both of them.
TEST_F(TouchDispatch, NonSwallowingClaimersAllGetLaterPhasesInPriorityOrder) {
    dispatcher->addEventListenerWithFixedPriority(oneByOne("late", true, false), 5);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("early", true, false), -5);
    Touch* t = newTouch(3);

    dispatchTouches(Code::BEGAN, {t});
    dispatchTouches(Code::MOVED, {t});
    dispatchTouches(Code::CANCELLED, {t});
    EXPECT_EQ(journal, (Journal{"early began 3", "late began 3", "early moved 3", "late moved 3",
                                "early cancelled 3", "late cancelled 3"}));
}

// "no" returns false from BEGAN, so its swallow flag has no effect and "yes" still sees BEGAN.
// Only listeners that claimed at BEGAN get MOVED and ENDED, which is why "no" appears just once.
TEST_F(TouchDispatch, ListenerThatDeclinedBeganNeverSeesTheLaterPhases) {
    dispatcher->addEventListenerWithFixedPriority(oneByOne("no", /*claim*/ false, true), 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("yes", true, false), 2);
    Touch* t = newTouch(0);

    dispatchTouches(Code::BEGAN, {t});
    dispatchTouches(Code::MOVED, {t});
    dispatchTouches(Code::ENDED, {t});
    EXPECT_EQ(journal, (Journal{"no began 0", "yes began 0", "yes moved 0", "yes ended 0"}));
}

// With only onTouchMoved set, checkAvailable is false. Adding the listener is then refused: it is
// not marked registered, and no listener exists under the one-by-one ID.
TEST_F(TouchDispatch, ListenerWithoutBeganCallbackIsRefused) {
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchMoved = [this](Touch*, kite::Event*) { journal.push_back("moved"); };
    EXPECT_FALSE(l->checkAvailable());
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    EXPECT_FALSE(l->isRegistered());
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
}

// Both listeners have priority 1, yet every one-by-one call comes before the all-at-once call.
// Picky swallows touch 1, so the all-at-once listener gets "0,2". At ENDED only touch 1, the one
// picky claimed, reaches picky.
TEST_F(TouchDispatch, AllAtOnceListenersGetOnlyTheTouchesNobodySwallowed) {
    // The one-by-one listener swallows touch 1 only.
    auto* picky = EventListenerTouchOneByOne::create();
    picky->setSwallowTouches(true);
    picky->onTouchBegan = [this](Touch* t, kite::Event*) {
        journal.push_back("picky began " + std::to_string(t->getId()));
        // Claiming depends on the touch ID, so from t0, t1 and t2 picky claims only t1.
        return t->getId() == 1;
    };
    // Without this callback picky would still claim t1, but the ENDED phase would leave no journal
    // line for it.
    picky->onTouchEnded = [this](Touch* t, kite::Event*) { journal.push_back("picky ended " + std::to_string(t->getId())); };
    dispatcher->addEventListenerWithFixedPriority(picky, 1);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    Touch* t0 = newTouch(0);
    Touch* t1 = newTouch(1);
    Touch* t2 = newTouch(2);

    dispatchTouches(Code::BEGAN, {t0, t1, t2});
    EXPECT_EQ(journal, (Journal{"picky began 0", "picky began 1", "picky began 2", "all began 0,2"}));

    journal.clear();
    dispatchTouches(Code::ENDED, {t0, t1, t2});
    EXPECT_EQ(journal, (Journal{"picky ended 1", "all ended 0,2"}));
}

// The all-at-once listener has the lower priority, yet it is not called before A. It is not called
// at all, because A swallows both touches and leaves an empty set.
TEST_F(TouchDispatch, AllAtOnceListenersAreNotCalledWhenEveryTouchWasSwallowed) {
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), -10);  // priority does not matter
    dispatcher->addEventListenerWithFixedPriority(oneByOne("A", true, true), 1);
    Touch* t0 = newTouch(0);
    Touch* t1 = newTouch(1);

    dispatchTouches(Code::BEGAN, {t0, t1});
    EXPECT_EQ(journal, (Journal{"A began 0", "A began 1"}));
}

// An empty all-at-once listener is not available. Setting only onTouchesEnded makes it available,
// and the BEGAN and MOVED phases, which have no callback, pass without any call.
TEST_F(TouchDispatch, AllAtOnceListenerWithOnlySomeCallbacksIsAcceptedAndEmptyOnesSkipped) {
    auto* l = kite::EventListenerTouchAllAtOnce::create();
    EXPECT_FALSE(l->checkAvailable());
    l->onTouchesEnded = [this](const std::vector<Touch*>& ts, kite::Event*) { journal.push_back("ended " + idsOf(ts)); };
    EXPECT_TRUE(l->checkAvailable());
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    Touch* t = newTouch(4);

    dispatchTouches(Code::BEGAN, {t});
    dispatchTouches(Code::MOVED, {t});
    dispatchTouches(Code::ENDED, {t});
    EXPECT_EQ(journal, (Journal{"ended 4"}));
}

// A at 1 claims and swallows each touch in turn, so B at 2 sees neither t0 nor t1.
TEST_F(TouchDispatch, WithoutAllAtOnceListenersASwallowedTouchStillStopsAtTheSwallower) {
    dispatcher->addEventListenerWithFixedPriority(oneByOne("A", true, true), 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("B", true, true), 2);
    Touch* t0 = newTouch(0);
    Touch* t1 = newTouch(1);

    dispatchTouches(Code::BEGAN, {t0, t1});
    EXPECT_EQ(journal, (Journal{"A began 0", "A began 1"}));
}

// Stopping in the first BEGAN callback ends the whole dispatch at once. Stopper never sees t1, and
// B and the all-at-once listener are never called.
TEST_F(TouchDispatch, StoppingInsideOneByOneEndsTheWholeTouchDispatch) {
    auto* stopper = EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [this](Touch* t, kite::Event* e) {
        journal.push_back("stopper began " + std::to_string(t->getId()));
        e->stopPropagation();
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(stopper, 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("B", true, false), 2);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 3);
    Touch* t0 = newTouch(0);
    Touch* t1 = newTouch(1);

    dispatchTouches(Code::BEGAN, {t0, t1});
    EXPECT_EQ(journal, (Journal{"stopper began 0"}));
    // The claim made before the stop holds.
    EXPECT_EQ(stopper->getClaimedTouches(), (std::vector<Touch*>{t0}));
}

// Both callbacks return false, so neither claims and both see BEGAN. The recorded order puts the
// scene-graph listener before the fixed-priority 1 listener. The scene-graph listener gets its
// node as current target, while the fixed-priority one gets nullptr.
TEST_F(TouchDispatch, CurrentTargetIsTheListenersNodeOrNoneForFixedPriority) {
    runTree();
    kite::Node* node = makeNode(root);
    std::vector<kite::Node*> targets;
    auto record = [&targets](Touch*, kite::Event* e) {
        targets.push_back(e->getCurrentTarget());
        return false;
    };
    auto* onNode = EventListenerTouchOneByOne::create();
    onNode->onTouchBegan = record;
    auto* fixed = EventListenerTouchOneByOne::create();
    fixed->onTouchBegan = record;
    dispatcher->addEventListenerWithSceneGraphPriority(onNode, node);
    dispatcher->addEventListenerWithFixedPriority(fixed, 1);

    dispatchTouches(Code::BEGAN, {newTouch(0)});
    EXPECT_EQ(targets, (std::vector<kite::Node*>{node, nullptr}));
}

// Quitter removes itself inside BEGAN and returns true while set to swallow. Its claim is dropped
// and the touch is not swallowed, so B gets both BEGAN and ENDED.
TEST_F(TouchDispatch, ListenerRemovedInsideItsBeganNeitherClaimsNorSwallows) {
    auto* quitter = EventListenerTouchOneByOne::create();
    quitter->setSwallowTouches(true);
    quitter->onTouchBegan = [this, quitter](Touch*, kite::Event*) {
        journal.push_back("quitter began");
        dispatcher->removeEventListener(quitter);
        return true;
    };
    // The extra reference keeps quitter alive after its removal, so its claims can still be
    // checked. It is dropped at the end of the test.
    quitter->retain();
    dispatcher->addEventListenerWithFixedPriority(quitter, 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("B", true, false), 2);
    Touch* t = newTouch(0);

    dispatchTouches(Code::BEGAN, {t});
    dispatchTouches(Code::ENDED, {t});
    EXPECT_EQ(journal, (Journal{"quitter began", "B began 0", "B ended 0"}));
    EXPECT_TRUE(quitter->getClaimedTouches().empty());
    quitter->release();
}

// A touch is released by the GL view right after its ENDED or CANCELLED
// event; no listener may keep pointing at it, even one that was not told
// because the event was stopped, or it was disabled or paused.
class ForgettingEndedTouches : public DispatcherTest, public ::testing::WithParamInterface<kite::EventTouch::EventCode> {};

// Each test in this suite runs once with ENDED and once with CANCELLED as the final phase. Both
// listeners claim t and other at BEGAN.
TEST_P(ForgettingEndedTouches, ListenerStoppedFromSeeingTheEndForgetsTheTouch) {
    auto* stopper = oneByOne("stopper", true, false);
    auto* missed = oneByOne("missed", true, false);
    dispatcher->addEventListenerWithFixedPriority(stopper, 1);
    dispatcher->addEventListenerWithFixedPriority(missed, 2);
    Touch* t = newTouch(0);
    Touch* other = newTouch(1);
    dispatchTouches(Code::BEGAN, {t, other});
    ASSERT_EQ(missed->getClaimedTouches().size(), 2u);

    // These callbacks are assigned only after BEGAN, so the claims were made normally. Stopping
    // here keeps missed from hearing the end of t, yet both listeners drop t and keep other.
    stopper->onTouchEnded = stopper->onTouchCancelled = [](Touch*, kite::Event* e) { e->stopPropagation(); };
    dispatchTouches(GetParam(), {t});
    EXPECT_EQ(stopper->getClaimedTouches(), (std::vector<Touch*>{other}));
    EXPECT_EQ(missed->getClaimedTouches(), (std::vector<Touch*>{other}));
}

// Disabled is switched off directly, and paused is paused through its node. When t ends, no
// callback runs, yet both listeners forget t and still hold other.
TEST_P(ForgettingEndedTouches, DisabledOrPausedListenerForgetsTheTouch) {
    runTree();
    auto* disabled = oneByOne("disabled", true, false);
    auto* paused = oneByOne("paused", true, false);
    kite::Node* node = makeNode(root);
    dispatcher->addEventListenerWithFixedPriority(disabled, 1);
    dispatcher->addEventListenerWithSceneGraphPriority(paused, node);
    Touch* t = newTouch(0);
    Touch* other = newTouch(1);
    dispatchTouches(Code::BEGAN, {t, other});
    ASSERT_EQ(disabled->getClaimedTouches().size(), 2u);
    ASSERT_EQ(paused->getClaimedTouches().size(), 2u);

    disabled->setEnabled(false);
    dispatcher->pauseEventListenersForTarget(node);
    journal.clear();
    dispatchTouches(GetParam(), {t});
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(disabled->getClaimedTouches(), (std::vector<Touch*>{other}));
    EXPECT_EQ(paused->getClaimedTouches(), (std::vector<Touch*>{other}));
}

// The extra reference keeps l alive between its removal and its second registration.
TEST_P(ForgettingEndedTouches, RemovedListenerForgetsItsClaims) {
    auto* l = oneByOne("A", true, false);
    l->retain();
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    Touch* t = newTouch(0);
    dispatchTouches(Code::BEGAN, {t});
    ASSERT_EQ(l->getClaimedTouches().size(), 1u);

    // Removal clears the claims at once, before the touch has ended.
    dispatcher->removeEventListener(l);
    EXPECT_TRUE(l->getClaimedTouches().empty());
    // Registered again while the finger is still down, it does not receive
    // the later phases of a touch it did not claim in its new life.
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    journal.clear();
    // Re-registered with no claims, l gets no call for the ending phase of t.
    dispatchTouches(GetParam(), {t});
    EXPECT_TRUE(journal.empty());
    l->release();
}

// The suite runs with the two final phases, ENDED and CANCELLED.
INSTANTIATE_TEST_SUITE_P(EndedAndCancelled, ForgettingEndedTouches,
                         ::testing::Values(kite::EventTouch::EventCode::ENDED, kite::EventTouch::EventCode::CANCELLED));

// The clone starts unregistered and paused. It keeps the swallow flag and callbacks enough to pass
// checkAvailable, but it holds none of the touches the original claimed.
TEST_F(TouchDispatch, CloneCopiesCallbacksAndSwallowingButNotClaims) {
    auto* original = oneByOne("orig", true, true);
    dispatcher->addEventListenerWithFixedPriority(original, 1);
    Touch* t = newTouch(0);
    dispatchTouches(Code::BEGAN, {t});
    ASSERT_EQ(original->getClaimedTouches().size(), 1u);

    EventListenerTouchOneByOne* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_TRUE(copy->checkAvailable());
    EXPECT_TRUE(copy->getClaimedTouches().empty());
}

// Without listeners, a BEGAN then ENDED pair runs no callback.
TEST_F(TouchDispatch, NoListenersMeansNothingHappens) {
    Touch* t = newTouch(0);
    dispatchTouches(Code::BEGAN, {t});
    dispatchTouches(Code::ENDED, {t});
    EXPECT_TRUE(journal.empty());
}

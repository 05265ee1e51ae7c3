// RepeatForever: never done, restarts its inner action each time it ends and
// carries the overshoot into the next cycle; creation, copies and ownership.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "ActionProbe.h"
#include "support/LogCapture.h"

using kite::RepeatForever;
using kitetest::Journal;
using kitetest::ProbeAction;

using Repeat = kitetest::PoolDrainedTest;

TEST_F(Repeat, StartsTheInnerActionAndIsNeverDone) {
    auto* inner = ProbeAction::create(1.0f);
    auto* repeat = RepeatForever::create(inner);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->getInnerAction(), inner);
    EXPECT_EQ(repeat->getDuration(), 0.0f);

    repeat->startWithTarget(nullptr);
    EXPECT_EQ(inner->starts, 1);
    for (int i = 0; i < 10; ++i) {
        repeat->step(0.7f);
        EXPECT_FALSE(repeat->isDone());
    }
    EXPECT_GT(inner->starts, 1);  // it went round several times
    EXPECT_EQ(inner->stops, 0);   // the inner action is restarted, never stopped
}

TEST_F(Repeat, OvershootIsReducedToOneCycleAndCarriedIntoTheNextLoop) {
    auto* inner = ProbeAction::create(1.0f);
    auto* repeat = RepeatForever::create(inner);
    repeat->startWithTarget(nullptr);
    repeat->step(0.0f);  // first tick
    inner->setElapsed(0.9f);
    inner->clearUpdates();

    // 0.9 + 2.5 = 3.4: the cycle ends (update 1), the excess 2.4 is reduced to
    // 0.4, the restarted action consumes its first tick (update 0) and then
    // gets the 0.4.
    repeat->step(2.5f);
    ASSERT_EQ(inner->updates.size(), 3u);
    EXPECT_FLOAT_EQ(inner->updates[0], 1.0f);
    EXPECT_FLOAT_EQ(inner->updates[1], 0.0f);
    EXPECT_NEAR(inner->updates[2], 0.4f, 1e-5f);
    EXPECT_NEAR(inner->getElapsed(), 0.4f, 1e-5f);
    EXPECT_EQ(inner->starts, 2);
    EXPECT_FALSE(inner->isFirstTickPending());

    inner->clearUpdates();
    repeat->step(0.3f);
    ASSERT_EQ(inner->updates.size(), 1u);
    EXPECT_NEAR(inner->updates[0], 0.7f, 1e-5f);
}

TEST_F(Repeat, OvershootShorterThanACycleIsCarriedAsIs) {
    struct Case {
        float elapsedBefore, dt, carried;
    };
    const Case cases[] = {
        {0.5f, 0.75f, 0.25f},  // ends with 0.25 left over
        {0.0f, 1.0f, 0.0f},    // ends exactly: the next cycle starts at 0
        {0.5f, 1.5f, 1.0f},    // excess exactly one cycle: not reduced, ends at once next step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        auto* inner = ProbeAction::create(1.0f);
        auto* repeat = RepeatForever::create(inner);
        repeat->startWithTarget(nullptr);
        repeat->step(0.0f);
        inner->setElapsed(c.elapsedBefore);
        repeat->step(c.dt);
        EXPECT_EQ(inner->starts, 2);
        EXPECT_NEAR(inner->getElapsed(), c.carried, 1e-5f);
    }
}

TEST_F(Repeat, CyclesFollowOneAnotherWithoutLosingTime) {
    // A 1 s cycle stepped by 3/8 s (exact in binary): the cycle ends at 1.125
    // and the next one starts at 0.125; it ends at 1.25 and the third starts
    // at 0.25.
    auto* inner = ProbeAction::create(1.0f);
    auto* repeat = RepeatForever::create(inner);
    repeat->startWithTarget(nullptr);
    repeat->step(0.375f);  // first tick
    for (int i = 0; i < 3; ++i) repeat->step(0.375f);
    EXPECT_EQ(inner->starts, 2);
    EXPECT_EQ(inner->getElapsed(), 0.125f);
    for (int i = 0; i < 2; ++i) repeat->step(0.375f);
    EXPECT_EQ(inner->starts, 2);
    EXPECT_EQ(inner->getElapsed(), 0.875f);
    repeat->step(0.375f);
    EXPECT_EQ(inner->starts, 3);
    EXPECT_EQ(inner->getElapsed(), 0.25f);
}

TEST_F(Repeat, ZeroDurationInnerActionRestartsEveryStepWithoutGoingNaN) {
    auto* inner = ProbeAction::create(0.0f);  // epsilon
    auto* repeat = RepeatForever::create(inner);
    repeat->startWithTarget(nullptr);
    repeat->step(0.0f);
    for (int i = 0; i < 5; ++i) repeat->step(0.016f);
    EXPECT_EQ(inner->starts, 6);
    EXPECT_FALSE(std::isnan(inner->getElapsed()));
    EXPECT_LT(inner->getElapsed(), FLT_EPSILON);
}

namespace {
// An interval that never sets its duration: a cycle of no length at all.
class Durationless : public kite::ActionInterval {
public:
    Durationless() = default;
};
} // namespace

TEST_F(Repeat, InnerActionWithoutAnyDurationNeverProducesNaN) {
    auto* inner = new Durationless();
    auto* repeat = RepeatForever::create(inner);
    inner->release();
    repeat->startWithTarget(nullptr);
    for (int i = 0; i < 4; ++i) repeat->step(0.5f);
    EXPECT_FALSE(std::isnan(inner->getElapsed()));
    EXPECT_EQ(inner->getElapsed(), 0.0f);
}

TEST_F(Repeat, CreateWithoutAnActionGivesNullAndSaysSo) {
    kitetest::LogCapture capture;
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_TRUE(capture.contains("RepeatForever"));
}

TEST_F(Repeat, RetainsTheInnerActionForItsWholeLife) {
    Journal journal;
    auto* inner = ProbeAction::create(1.0f, "inner", &journal);
    auto* repeat = RepeatForever::create(inner);
    repeat->retain();
    kitetest::drainPool();  // the inner action's own reference is gone
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(inner->getReferenceCount(), 1u);

    repeat->release();
    EXPECT_EQ(journal, (Journal{"~inner"}));
}

TEST_F(Repeat, ReplacingTheInnerActionReleasesTheOldOne) {
    Journal journal;
    auto* repeat = RepeatForever::create(ProbeAction::create(1.0f, "old", &journal));
    repeat->retain();
    kitetest::drainPool();

    auto* replacement = ProbeAction::create(2.0f, "new", &journal);
    repeat->setInnerAction(replacement);
    EXPECT_EQ(journal, (Journal{"~old"}));
    kitetest::drainPool();
    EXPECT_EQ(journal, (Journal{"~old"}));  // kept by the RepeatForever
    EXPECT_EQ(repeat->getInnerAction(), replacement);

    repeat->release();
    EXPECT_EQ(journal, (Journal{"~old", "~new"}));
}

TEST_F(Repeat, CloneWrapsACloneOfTheInnerActionAndKeepsItFromTheOriginal) {
    auto* inner = ProbeAction::create(2.0f, "inner");
    auto* repeat = RepeatForever::create(inner);
    auto* copy = repeat->clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getInnerAction(), nullptr);
    EXPECT_NE(copy->getInnerAction(), inner);
    EXPECT_EQ(copy->getInnerAction()->getDuration(), 2.0f);
    EXPECT_EQ(static_cast<ProbeAction*>(copy->getInnerAction())->name(), "inner'");
}

TEST_F(Repeat, CopyAndReverseAreNullWhenTheInnerActionHasNone) {
    auto* inner = new Durationless();
    auto* repeat = RepeatForever::create(inner);
    inner->release();
    EXPECT_EQ(repeat->clone(), nullptr);
    EXPECT_EQ(repeat->reverse(), nullptr);
}

TEST_F(Repeat, TagIsSettableAndShowsInTheSharedDescription) {
    auto* repeat = RepeatForever::create(ProbeAction::create(1.0f));
    EXPECT_EQ(repeat->getDescription(), "<Action | Tag = -1>");
    repeat->setTag(7);
    EXPECT_EQ(repeat->getTag(), 7);
    EXPECT_EQ(repeat->getDescription(), "<Action | Tag = 7>");
}

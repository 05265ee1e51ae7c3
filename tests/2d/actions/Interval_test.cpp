// Timed actions stepped with fixed deltas: the first tick, the progress passed
// to update, the end at the duration, zero durations, and the plain action
// base (targets, tags, description).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "2d/Node.h"
#include "ActionProbe.h"

using kitetest::ProbeAction;
using IntervalStep = kitetest::PoolDrainedTest;
using ActionBase = kitetest::PoolDrainedTest;

namespace {

// Steps the action with each delta and returns the progress values update got.
std::vector<float> stepAll(ProbeAction* action, std::initializer_list<float> deltas) {
    // Clearing first means the result holds only the progress values from these deltas.
    action->clearUpdates();
    for (float dt : deltas) action->step(dt);
    return action->updates;
}

} // namespace

TEST_F(IntervalStep, FirstStepAfterAStartDropsItsDeltaAndReportsZero) {
    auto* action = ProbeAction::create(1.0f);
    // A null target is enough here, because the probe's update only records t.
    action->startWithTarget(nullptr);
    EXPECT_TRUE(action->isFirstTickPending());

    // The first tick after a start swallows the 0.75 delta: elapsed stays 0 and update is told 0.
    EXPECT_EQ(stepAll(action, {0.75f}), (std::vector<float>{0.0f}));
    EXPECT_FLOAT_EQ(action->getElapsed(), 0.0f);
    EXPECT_FALSE(action->isFirstTickPending());
    EXPECT_FALSE(action->isDone());
}

TEST_F(IntervalStep, ProgressIsElapsedOverDurationAndTheActionEndsAtTheDuration) {
    auto* action = ProbeAction::create(1.0f);
    action->startWithTarget(nullptr);

    // With deltas of 0.4, the first is the first tick (elapsed 0). Elapsed then reaches 0.4 and
    // 0.8, which are also the progress values over a duration of 1.
    auto updates = stepAll(action, {0.4f, 0.4f, 0.4f});
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_FLOAT_EQ(updates[0], 0.0f);
    EXPECT_FLOAT_EQ(updates[1], 0.4f);
    EXPECT_FLOAT_EQ(updates[2], 0.8f);
    EXPECT_FALSE(action->isDone());

    // Past the end: the progress is clamped to exactly 1 and the action is done.
    EXPECT_EQ(stepAll(action, {0.4f}), (std::vector<float>{1.0f}));
    // Elapsed keeps the full 1.2, even though the progress reported was clamped to 1.
    EXPECT_FLOAT_EQ(action->getElapsed(), 1.2f);
    EXPECT_TRUE(action->isDone());
}

TEST_F(IntervalStep, ReachingTheDurationExactlyIsDone) {
    auto* action = ProbeAction::create(0.5f);
    action->startWithTarget(nullptr);
    // 0.0 is the first tick. 0.25 gives 0.25/0.5 = 0.5, and the next 0.25 reaches 0.5 exactly,
    // giving progress 1 and done.
    EXPECT_EQ(stepAll(action, {0.0f, 0.25f, 0.25f}), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_TRUE(action->isDone());
}

TEST_F(IntervalStep, ProgressBelowZeroOrNotANumberIsReportedAsZero) {
    auto* action = ProbeAction::create(1.0f);
    action->startWithTarget(nullptr);
    // -0.5 makes elapsed negative, giving progress -0.5, and NaN makes elapsed NaN; both are
    // reported as 0.
    EXPECT_EQ(stepAll(action, {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()}),
              (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST_F(IntervalStep, ZeroDurationBecomesEpsilonAndEndsOnTheStepAfterTheFirstTick) {
    auto* action = ProbeAction::create(0.0f);
    // create with 0 stores FLT_EPSILON as the duration, so elapsed divided by duration never
    // divides by zero.
    EXPECT_EQ(action->getDuration(), FLT_EPSILON);
    action->startWithTarget(nullptr);

    EXPECT_EQ(stepAll(action, {0.5f}), (std::vector<float>{0.0f}));
    EXPECT_FALSE(action->isDone());  // elapsed 0 < epsilon
    // 0.001 is far above epsilon, so the progress clamps to 1 and the action is done.
    EXPECT_EQ(stepAll(action, {0.001f}), (std::vector<float>{1.0f}));
    EXPECT_TRUE(action->isDone());
}

TEST_F(IntervalStep, RestartingResetsElapsedTimeAndFirstTick) {
    auto* action = ProbeAction::create(1.0f);
    action->startWithTarget(nullptr);
    stepAll(action, {0.0f, 2.0f});
    ASSERT_TRUE(action->isDone());

    // A second start after the end resets elapsed and the first tick. So 0.3 is swallowed and 0.5
    // then gives progress 0.5.
    action->startWithTarget(nullptr);
    EXPECT_FALSE(action->isDone());
    EXPECT_EQ(action->getElapsed(), 0.0f);
    EXPECT_EQ(stepAll(action, {0.3f, 0.5f}), (std::vector<float>{0.0f, 0.5f}));
}

TEST_F(IntervalStep, InitialisingAgainResetsDurationElapsedAndFirstTick) {
    auto* action = ProbeAction::create(1.0f);
    action->startWithTarget(nullptr);
    stepAll(action, {0.0f, 0.5f});

    // Calling initWithDuration after steps resets the duration, the elapsed time and the pending
    // first tick.
    action->initWithDuration(2.0f);
    EXPECT_EQ(action->getDuration(), 2.0f);
    EXPECT_EQ(action->getElapsed(), 0.0f);
    EXPECT_TRUE(action->isFirstTickPending());
}

TEST_F(ActionBase, StartSetsBothTargetsAndStopClearsOnlyTheRunningOne) {
    kite::Node* target = kite::Node::create();
    auto* action = ProbeAction::create(1.0f);
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getStartTarget(), nullptr);

    action->startWithTarget(target);
    EXPECT_EQ(action->getTarget(), target);
    EXPECT_EQ(action->getStartTarget(), target);

    // stop clears the running target, but the start target keeps the node.
    action->stop();
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getStartTarget(), target);
}

TEST_F(ActionBase, TagDefaultsToInvalidAndAppearsInTheDescription) {
    auto* action = ProbeAction::create(1.0f);
    EXPECT_EQ(action->getTag(), kite::Action::INVALID_TAG);
    // The description prints INVALID_TAG as -1.
    EXPECT_EQ(action->getDescription(), "<Action | Tag = -1>");
    action->setTag(42);
    EXPECT_EQ(action->getTag(), 42);
    EXPECT_EQ(action->getDescription(), "<Action | Tag = 42>");
}

namespace {
// The plain timed action, with nothing overridden but what a test can reach.
class PlainInterval : public kite::ActionInterval {
public:
    PlainInterval() = default;
};
} // namespace

TEST_F(ActionBase, PlainActionsHaveNoCopyAndNoReverse) {
    auto* plain = new PlainInterval();
    // PlainInterval overrides neither clone nor reverse. Both return null, also when reached
    // through the Clonable base.
    EXPECT_EQ(plain->clone(), nullptr);
    EXPECT_EQ(plain->reverse(), nullptr);
    kite::Clonable* asClonable = plain;
    EXPECT_EQ(asClonable->clone(), nullptr);
    // It was made with new rather than create, so this release is its only one.
    plain->release();
}

TEST_F(ActionBase, ThePlainIntervalReportsDoneFromElapsedAgainstDuration) {
    auto* plain = new PlainInterval();
    plain->initWithDuration(1.0f);
    plain->startWithTarget(nullptr);
    // The first step is the first tick. 0.99 leaves elapsed short of 1, and the next 0.01 reaches
    // it exactly.
    plain->step(0.0f);
    plain->step(0.99f);
    EXPECT_FALSE(plain->isDone());
    plain->step(0.01f);
    EXPECT_TRUE(plain->isDone());
    plain->release();
}

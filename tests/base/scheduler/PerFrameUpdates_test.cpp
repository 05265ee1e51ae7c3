// Per-frame updates: running order, pausing, removal and re-registration,
// including everything a callback does to the scheduler while it runs.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "SchedulerProbe.h"

using kite::Scheduler;
using kitetest::Journal;
using kitetest::kTick;
using kitetest::Probe;
using kitetest::SchedulerTest;

using PerFrame = SchedulerTest;

TEST_F(PerFrame, RunsByPriorityClassThenAscendingThenRegistrationOrder) {
    Probe a("-5a", &journal), b("0", &journal), c("3", &journal), d("min", &journal), e("-5b", &journal);
    scheduler->scheduleUpdate(&a, -5, false);
    scheduler->scheduleUpdate(&b, 0, false);
    scheduler->scheduleUpdate(&c, 3, false);
    scheduler->scheduleUpdate(&d, INT_MIN, false);
    scheduler->scheduleUpdate(&e, -5, false);
    // INT_MIN runs first, then priorities in ascending order. The two entries at -5 keep
    // registration order, a before e.
    EXPECT_EQ(frame(0.1f), (Journal{"min", "-5a", "-5b", "0", "3"}));
}

TEST_F(PerFrame, EqualPrioritiesKeepRegistrationOrderInEveryClass) {
    Probe p1("p7a", &journal), p2("p2", &journal), p3("p7b", &journal), z1("z1", &journal), z2("z2", &journal),
        n1("n1a", &journal), n2("n9", &journal), n3("n1b", &journal);
    scheduler->scheduleUpdate(&p1, 7, false);
    scheduler->scheduleUpdate(&z1, 0, false);
    scheduler->scheduleUpdate(&n1, -1, false);
    scheduler->scheduleUpdate(&p2, 2, false);
    scheduler->scheduleUpdate(&n2, -9, false);
    scheduler->scheduleUpdate(&z2, 0, false);
    scheduler->scheduleUpdate(&p3, 7, false);
    scheduler->scheduleUpdate(&n3, -1, false);
    // Negative, zero and positive priorities each run in ascending order. Equal priorities, 7, 0
    // and -1, keep the order they were registered in.
    EXPECT_EQ(frame(0.1f), (Journal{"n9", "n1a", "n1b", "z1", "z2", "p2", "p7a", "p7b"}));
}

TEST_F(PerFrame, CallbackGetsTheFrameDeltaAndSchedulePerFrameTakesAnyFunction) {
    Probe a("a", &journal);
    std::vector<float> seen;
    int key = 0;
    scheduler->scheduleUpdate(&a, 0, false);
    // schedulePerFrame accepts any callable. key is only an address that identifies the entry as
    // its target.
    scheduler->schedulePerFrame([&](float dt) { seen.push_back(dt); }, &key, 1, false);
    frame(0.25f);
    frame(0.5f);
    EXPECT_EQ(a.values, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f}));
}

TEST_F(PerFrame, PausedEntriesAreSkippedUntilResumed) {
    Probe a("a", &journal), b("b", &journal);
    // The final true registers the entry paused, so it is skipped until resumed.
    scheduler->scheduleUpdate(&a, 0, true);
    scheduler->scheduleUpdate(&b, 0, false);
    EXPECT_EQ(frame(0.1f), (Journal{"b"}));
    EXPECT_TRUE(scheduler->isTargetPaused(&a));

    scheduler->resumeTarget(&a);
    EXPECT_EQ(frame(0.1f), (Journal{"a", "b"}));
    scheduler->pauseTarget(&b);
    EXPECT_EQ(frame(0.1f), (Journal{"a"}));
}

TEST_F(PerFrame, UnscheduleOutsideUpdateRemovesAtOnce) {
    Probe a("a", &journal), b("b", &journal);
    scheduler->scheduleUpdate(&a, 0, false);
    scheduler->scheduleUpdate(&b, 0, false);
    scheduler->unscheduleUpdate(&a);
    // Removing an entry that no longer exists, or a null target, must do nothing.
    scheduler->unscheduleUpdate(&a);       // already gone: nothing
    scheduler->unscheduleUpdate(nullptr);  // ignored
    EXPECT_EQ(frame(0.1f), (Journal{"b"}));
}

// A callback removes its own entry or another one. Removal takes effect at
// once for what has not run yet; entries are unlinked only after the walk,
// which ASan checks by the callbacks still being alive while they return.
TEST_F(PerFrame, UnschedulingDuringUpdate) {
    struct Case {
        const char* what;
        int victimPriority;  // the acting entry runs at priority 0
        bool selfRemoval;
        Journal firstFrame, secondFrame;
    };
    // Self-removal still lets the running callback finish, and "other" runs this frame. A later
    // entry that is removed before its turn is skipped at once. An earlier entry has already run
    // this frame, so only the next frame loses it.
    const Case cases[] = {
        {"own entry", 0, true, {"actor", "other"}, {"other"}},
        {"later entry", 5, false, {"actor"}, {"actor"}},
        {"earlier entry", -5, false, {"victim", "actor"}, {"actor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own rig, so entries from one case cannot reach the next.
        kitetest::SchedulerRig rig;
        Probe actor("actor", &rig.journal), victim(c.selfRemoval ? "other" : "victim", &rig.journal);
        bool acted = false;
        actor.onUpdate = [&](float) {
            // The acted flag makes the removal happen once, so the second frame shows the lasting
            // result.
            if (acted) return;
            acted = true;
            rig.scheduler->unscheduleUpdate(c.selfRemoval ? static_cast<void*>(&actor) : &victim);
        };
        rig.scheduler->scheduleUpdate(&actor, 0, false);
        rig.scheduler->scheduleUpdate(&victim, c.victimPriority, false);
        EXPECT_EQ(rig.frame(0.1f), c.firstFrame);
        EXPECT_EQ(rig.frame(0.1f), c.secondFrame);
    }
}

TEST_F(PerFrame, UnscheduleAllForTargetInsideUpdateSkipsItsEntryThisFrame) {
    Probe a("a", &journal), b("b", &journal);
    a.onUpdate = [&](float) { scheduler->unscheduleAllForTarget(&b); };
    scheduler->scheduleUpdate(&a, 0, false);
    scheduler->scheduleUpdate(&b, 1, false);
    // b at priority 1 comes after a. Its removal inside a's callback takes effect before b's turn,
    // in both frames.
    EXPECT_EQ(frame(0.1f), (Journal{"a"}));
    EXPECT_EQ(frame(0.1f), (Journal{"a"}));
}

TEST_F(PerFrame, UnscheduleAllInsideUpdateStopsEverythingStillToRun) {
    Probe a("a", &journal), b("b", &journal), c("c", &journal);
    a.onUpdate = [&](float) { scheduler->unscheduleAll(); };
    scheduler->scheduleUpdate(&a, -1, false);
    scheduler->scheduleUpdate(&b, 0, false);
    // A timer registered with schedule; unscheduleAll must remove it as well as the per-frame
    // entries.
    scheduler->schedule(kTick, &c, 0.0f, false);
    EXPECT_EQ(frame(0.1f), (Journal{"a"}));
    EXPECT_EQ(frame(0.1f), (Journal{}));
    EXPECT_FALSE(scheduler->isScheduled(kTick, &c));
}

// ---- Asking again for a target that already has an entry ----

TEST_F(PerFrame, SamePriorityKeepsEntryPlaceAndCallbackButTakesPausedFlag) {
    Probe x("x", &journal), a("a", &journal), b("b", &journal);
    // Priority -3 is not the first priority of its list: the entry must still
    // be recognised as having the same priority and stay where it is.
    scheduler->scheduleUpdate(&x, -5, false);
    // x at -5 already heads this list, so a's -3 priority is not the list's first. Recognising
    // that it is unchanged must not depend on its position.
    scheduler->scheduleUpdate(&a, -3, false);
    scheduler->scheduleUpdate(&b, -3, false);

    bool replacementCalled = false;
    // Re-registering at the same priority keeps the old callback. The replacement lambda is never
    // called.
    scheduler->schedulePerFrame([&](float) { replacementCalled = true; }, &a, -3, false);
    EXPECT_EQ(frame(0.1f), (Journal{"x", "a", "b"}));
    EXPECT_FALSE(replacementCalled);

    // Re-registering at the same priority does take the new paused flag.
    scheduler->scheduleUpdate(&a, -3, true);
    EXPECT_EQ(frame(0.1f), (Journal{"x", "b"}));
}

TEST_F(PerFrame, OtherPriorityOutsideUpdateReplacesEntry) {
    Probe a("a", &journal), b("b", &journal);
    scheduler->scheduleUpdate(&a, 1, false);
    scheduler->scheduleUpdate(&b, 2, false);
    // Outside an update, a new priority removes the old entry and inserts the new one. "a'" runs
    // after b because 3 > 2.
    scheduler->schedulePerFrame([&](float) { journal.push_back("a'"); }, &a, 3, false);
    EXPECT_EQ(frame(0.1f), (Journal{"b", "a'"}));

    // Moving between classes works the same way.
    scheduler->scheduleUpdate(&a, -1, false);
    // This re-registration brings back the probe's own update, now at -1, so a runs before b.
    EXPECT_EQ(frame(0.1f), (Journal{"a", "b"}));
}

TEST_F(PerFrame, OtherPriorityInsideUpdateKeepsEntryAndOnlyTakesPausedFlag) {
    Probe a("a", &journal), b("b", &journal), driver("driver", &journal);
    scheduler->scheduleUpdate(&a, 1, false);
    scheduler->scheduleUpdate(&b, 2, false);
    int frameNo = 0;
    driver.onUpdate = [&](float) {
        ++frameNo;
        // In frame 1 the new priority is ignored while the lists are walked, so a stays at 1.
        if (frameNo == 1) scheduler->scheduleUpdate(&a, 9, false);  // ignored priority
        if (frameNo == 2) scheduler->scheduleUpdate(&a, 9, true);   // pauses
    };
    scheduler->scheduleUpdate(&driver, 0, false);
    EXPECT_EQ(frame(0.1f), (Journal{"driver", "a", "b"}));
    // In frame 2 the paused flag from that call took effect, so a is skipped.
    EXPECT_EQ(frame(0.1f), (Journal{"driver", "b"}));
    scheduler->resumeTarget(&a);
    EXPECT_EQ(frame(0.1f), (Journal{"driver", "a", "b"}));
}

TEST_F(PerFrame, UnscheduleThenRegisterInOneFrameKeepsOldCallbackAndPriority) {
    Probe a("a", &journal), b("b", &journal), driver("driver", &journal);
    scheduler->scheduleUpdate(&a, 5, false);
    scheduler->scheduleUpdate(&b, 6, false);
    bool done = false;
    bool newCallbackCalled = false;
    driver.onUpdate = [&](float) {
        if (done) return;
        done = true;
        scheduler->unscheduleUpdate(&a);
        // The test expects this call to revive the entry just marked for removal. a therefore
        // keeps priority 5 and its old callback, runs in both frames, and the new lambda and -10
        // go unused.
        scheduler->schedulePerFrame([&](float) { newCallbackCalled = true; }, &a, -10, false);
    };
    scheduler->scheduleUpdate(&driver, 0, false);
    EXPECT_EQ(frame(0.1f), (Journal{"driver", "a", "b"}));
    EXPECT_EQ(frame(0.1f), (Journal{"driver", "a", "b"}));
    EXPECT_FALSE(newCallbackCalled);
}

// ---- Entries registered while the lists are walked ----

TEST_F(PerFrame, EntryAddedBehindTheRunningOneWaitsForNextFrame) {
    Probe first("first", &journal), last("last", &journal), added("added", &journal);
    bool once = false;
    last.onUpdate = [&](float) {
        if (once) return;
        once = true;
        // added lands directly behind last, the entry that is running, and the test expects it to
        // wait for the next frame.
        scheduler->scheduleUpdate(&added, 0, false);
    };
    scheduler->scheduleUpdate(&first, 0, false);
    scheduler->scheduleUpdate(&last, 0, false);
    EXPECT_EQ(frame(0.1f), (Journal{"first", "last"}));
    EXPECT_EQ(frame(0.1f), (Journal{"first", "last", "added"}));
}

TEST_F(PerFrame, EntryAddedFurtherOnRunsInTheSameFrame) {
    Probe first("first", &journal), last("last", &journal), added0("added0", &journal),
        addedPos("addedPos", &journal), addedNeg("addedNeg", &journal);
    bool once = false;
    first.onUpdate = [&](float) {
        if (once) return;
        once = true;
        scheduler->scheduleUpdate(&added0, 0, false);    // appended after "last"
        scheduler->scheduleUpdate(&addedPos, 4, false);  // a list not walked yet
        scheduler->scheduleUpdate(&addedNeg, -4, false); // a list already walked
    };
    scheduler->scheduleUpdate(&first, 0, false);
    scheduler->scheduleUpdate(&last, 0, false);
    // addedNeg went into the -4 list, which was already walked. It first runs in the next frame,
    // where it leads.
    EXPECT_EQ(frame(0.1f), (Journal{"first", "last", "added0", "addedPos"}));
    EXPECT_EQ(frame(0.1f), (Journal{"addedNeg", "first", "last", "added0", "addedPos"}));
}

// ---- Time scale ----

TEST_F(PerFrame, TimeScaleMultipliesTheDelta) {
    Probe a("a", &journal);
    scheduler->scheduleUpdate(&a, 0, false);
    // The time scale defaults to 1.0.
    EXPECT_EQ(scheduler->getTimeScale(), 1.0f);

    // At 1.0 the delta is passed on untouched, bit for bit.
    const float odd = 0.016666668f;
    frame(odd);
    ASSERT_EQ(a.values.size(), 1u);
    // The byte comparison requires the delta the callback saw to have exactly the same bit pattern
    // as the one passed in.
    EXPECT_EQ(std::memcmp(&a.values[0], &odd, sizeof odd), 0);

    scheduler->setTimeScale(2.0f);
    frame(0.25f);
    scheduler->setTimeScale(0.5f);
    frame(0.25f);
    // 0.25 × 2 = 0.5 and 0.25 × 0.5 = 0.125.
    EXPECT_EQ(a.values, (std::vector<float>{odd, 0.5f, 0.125f}));
}

TEST_F(PerFrame, DroppedEntryReleasesItsCallbackState) {
    auto state = std::make_shared<int>(0);
    int target = 0;
    scheduler->schedulePerFrame([state](float) { ++*state; }, &target, 0, false);
    frame(0.1f);
    EXPECT_EQ(*state, 1);
    // The two owners are the local state and the copy captured by the lambda the scheduler holds.
    EXPECT_EQ(state.use_count(), 2);
    scheduler->unscheduleUpdate(&target);
    // Unscheduling outside an update destroys the callback at once, dropping the captured copy.
    EXPECT_EQ(state.use_count(), 1);
}

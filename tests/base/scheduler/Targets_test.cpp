// Operations on whole targets: pausing and resuming, bulk pausing by
// priority, bulk removal by priority, and what a scheduler releases.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>

#include "SchedulerProbe.h"

using kite::Scheduler;
using kitetest::Journal;
using kitetest::kTick;
using kitetest::Probe;
using kitetest::SchedulerTest;

using Targets = SchedulerTest;

// Interval-0 timers fire only from the frame after the one that starts them, so the first frame is
// warm-up. The expected journal shows the per-frame updates running before any timer.
TEST_F(Targets, PauseStopsTimersAndPerFrameUpdateTogether) {
    Probe p("p", &journal), q("q", &journal);
    scheduler->scheduleUpdate(&p, 0, false);
    scheduler->schedule(kTick, &p, 0.0f, false);
    scheduler->scheduleUpdate(&q, 0, false);
    frame(0.5f);
    EXPECT_EQ(frame(0.5f), (Journal{"p", "q", "p.tick"}));

    // A single pause is expected to silence both p's per-frame update and its timer, while q keeps
    // its update.
    scheduler->pauseTarget(&p);
    EXPECT_TRUE(scheduler->isTargetPaused(&p));
    EXPECT_FALSE(scheduler->isTargetPaused(&q));
    EXPECT_EQ(frame(0.5f), (Journal{"q"}));

    scheduler->resumeTarget(&p);
    EXPECT_FALSE(scheduler->isTargetPaused(&p));
    EXPECT_EQ(frame(0.5f), (Journal{"p", "q", "p.tick"}));

    Probe unknown("u", &journal);
    // isTargetPaused staying false shows that pausing a target the scheduler does not hold creates
    // no entry for it.
    scheduler->pauseTarget(&unknown);  // nothing scheduled: nothing happens
    EXPECT_FALSE(scheduler->isTargetPaused(&unknown));
}

TEST_F(Targets, PauseAllWithMinPriorityPausesTimersAndEntriesFromThatPriority) {
    Probe sys("sys", &journal), neg("neg", &journal), zero("zero", &journal), pos("pos", &journal),
        timed("timed", &journal), asleep("asleep", &journal);
    scheduler->scheduleUpdate(&sys, Scheduler::PRIORITY_SYSTEM, false);
    scheduler->scheduleUpdate(&neg, -1, false);
    scheduler->scheduleUpdate(&zero, 0, false);
    scheduler->scheduleUpdate(&pos, 1, false);
    scheduler->schedule(kTick, &timed, 0.0f, false);
    scheduler->scheduleUpdate(&asleep, 2, true);  // paused beforehand
    frame(0.5f);

    struct Case {
        int minPriority;
        std::set<std::string> paused;
        Journal stillRunning;
    };
    // The timer-only target is paused at every minimum, even 5. Per-frame entries are paused only
    // when their priority is at or above the minimum, and PRIORITY_SYSTEM falls only under
    // INT_MIN.
    const Case cases[] = {
        {INT_MIN, {"sys", "neg", "zero", "pos", "timed"}, {}},
        {-1, {"neg", "zero", "pos", "timed"}, {"sys"}},
        {0, {"zero", "pos", "timed"}, {"sys", "neg"}},
        {1, {"pos", "timed"}, {"sys", "neg", "zero"}},
        {5, {"timed"}, {"sys", "neg", "zero", "pos"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minPriority);
        // The set holds the targets as void pointers. Casting them back to Probe lets the cases be
        // compared by name.
        std::set<void*> result = scheduler->pauseAllTargetsWithMinPriority(c.minPriority);
        std::set<std::string> names;
        for (void* t : result) names.insert(static_cast<Probe*>(t)->name());
        // Only what was running is reported; "asleep" stays out of it.
        EXPECT_EQ(names, c.paused);
        EXPECT_EQ(frame(0.5f), c.stillRunning);

        // Resuming exactly the returned set restores the full frame. "asleep", never in any set,
        // stays paused throughout.
        scheduler->resumeTargets(result);
        EXPECT_EQ(frame(0.5f), (Journal{"sys", "neg", "zero", "pos", "timed.tick"}));
        EXPECT_TRUE(scheduler->isTargetPaused(&asleep));
    }

    std::set<void*> all = scheduler->pauseAllTargets();
    // The five running targets are reported; "asleep", already paused, is not counted.
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(frame(0.5f), (Journal{}));
    scheduler->resumeTargets(all);
    EXPECT_EQ(frame(0.5f), (Journal{"sys", "neg", "zero", "pos", "timed.tick"}));
}

TEST_F(Targets, UnscheduleAllWithMinPriorityRemovesEveryTimerAndEntriesFromThatPriority) {
    struct Case {
        int minPriority;
        Journal left;
    };
    // Removal cannot be undone, so each case builds its own rig. For example, at -2, neg (-3) and
    // sys stay, zero, both and pos are removed, and every timer goes.
    const Case cases[] = {
        {INT_MIN, {}},
        {-3, {"sys"}},
        {-2, {"sys", "neg"}},
        {0, {"sys", "neg"}},
        {1, {"sys", "neg", "zero", "both"}},
        {4, {"sys", "neg", "zero", "both", "pos"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minPriority);
        kitetest::SchedulerRig rig;
        Scheduler* s = rig.scheduler;
        Journal& j = rig.journal;
        Probe sys("sys", &j), neg("neg", &j), zero("zero", &j), pos("pos", &j), both("both", &j),
            timed("timed", &j);
        s->scheduleUpdate(&sys, Scheduler::PRIORITY_SYSTEM, false);
        s->scheduleUpdate(&neg, -3, false);
        s->scheduleUpdate(&zero, 0, false);
        s->scheduleUpdate(&both, 0, false);
        s->scheduleUpdate(&pos, 3, false);
        s->schedule(kTick, &timed, 0.0f, false);
        // A target with timers keeps its per-frame entry when that entry's
        // priority is below the minimum; only its timers go.
        s->schedule(kTick, &both, 0.0f, false);
        // Warm-up frame, so the interval-0 timers have started before removal.
        rig.frame(0.5f);

        s->unscheduleAllWithMinPriority(c.minPriority);
        EXPECT_EQ(rig.frame(0.5f), c.left);
        EXPECT_FALSE(s->isScheduled(kTick, &timed));
        EXPECT_FALSE(s->isScheduled(kTick, &both));
    }
}

// a runs first at -1 and removes every entry of priority 0 or more. b and c are not called in that
// frame or afterwards, while a, below the minimum, keeps running.
TEST_F(Targets, UnscheduleAllWithMinPriorityInsideUpdateDefersEntryRemoval) {
    Probe a("a", &journal), b("b", &journal), c("c", &journal);
    a.onUpdate = [&](float) { scheduler->unscheduleAllWithMinPriority(0); };
    scheduler->scheduleUpdate(&a, -1, false);
    scheduler->scheduleUpdate(&b, 0, false);
    scheduler->scheduleUpdate(&c, 1, false);
    EXPECT_EQ(frame(0.5f), (Journal{"a"}));
    EXPECT_EQ(frame(0.5f), (Journal{"a"}));
}

TEST_F(Targets, ReleasingTheSchedulerDropsEveryCallback) {
    // Each stored lambda holds one copy of state, so the count is 1 plus one per live callback. It
    // is 4 after three schedules, 3 after removing "k2", and 1 once release has dropped the rest.
    // Plain ints serve as targets for these function forms.
    auto state = std::make_shared<int>(0);
    int t1 = 0, t2 = 0;
    auto* s = new Scheduler();
    s->schedulePerFrame([state](float) {}, &t1, 0, false);
    s->schedule([state](float) {}, &t2, 1.0f, false, "k");
    s->schedule([state](float) {}, &t2, 1.0f, 3, 0.0f, false, "k2");
    EXPECT_EQ(state.use_count(), 4);
    s->unschedule("k2", &t2);
    EXPECT_EQ(state.use_count(), 3);
    s->release();
    EXPECT_EQ(state.use_count(), 1);
}

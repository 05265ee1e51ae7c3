// Interval timers: when they fire with fixed frame deltas, the order in which
// they run, and timers that change the scheduler from their own callbacks.
#include <gtest/gtest.h>

#include "SchedulerProbe.h"

using kite::KT_REPEAT_FOREVER;
using kite::Scheduler;
using kitetest::Journal;
using kitetest::kTack;
using kitetest::kTick;
using kitetest::kTock;
using kitetest::Probe;
using kitetest::SchedulerTest;

using Timers = SchedulerTest;

namespace {

struct TimingCase {
    const char* what;
    float interval;
    // Firings after the first: repeat 2 fires three times, and repeat 0 fires once.
    unsigned int repeat;
    float delay;
    int frames;                  // frames run, each 0.5 s
    std::vector<int> firesAt;    // frame numbers counted from 1
    std::vector<float> elapsed;  // value passed at each firing
    // Whether the timer is still registered after the last frame. A finite timer is removed after
    // its last firing.
    bool scheduledAfter;
};

// Frame 1 only starts a timer, so time counts from frame 2. With interval 1, 0.5 s frames reach
// 1.0 at frame 3. With delay 0.75, frame 3 reaches 1.0 and fires with 1.0; the 0.25 surplus
// carries over, so frame 5 fires with 1.25. With interval 0.75, the surplus after each firing at
// 1.0 is dropped, so it fires every other frame with 1.0.
const TimingCase kTimingCases[] = {
    {"interval 1, repeat 2: first frame only starts it", 1.0f, 2, 0.0f, 10, {3, 5, 7}, {1.0f, 1.0f, 1.0f}, false},
    {"repeat 0 fires once", 1.0f, 0, 0.0f, 8, {3}, {1.0f}, false},
    {"delay 2, repeat 0 fires once at 2 s", 1.0f, 0, 2.0f, 8, {5}, {2.0f}, false},
    {"delay 2, repeat 1: delay then interval", 1.0f, 1, 2.0f, 10, {5, 7}, {2.0f, 1.0f}, false},
    {"delay overshoot carries into the interval", 1.0f, 1, 0.75f, 8, {3, 5}, {1.0f, 1.25f}, false},
    {"interval overshoot is dropped", 0.75f, KT_REPEAT_FOREVER, 0.0f, 9, {3, 5, 7, 9},
     {1.0f, 1.0f, 1.0f, 1.0f}, true},
    {"interval 0 fires every frame after the first", 0.0f, KT_REPEAT_FOREVER, 0.0f, 5, {2, 3, 4, 5},
     {0.5f, 0.5f, 0.5f, 0.5f}, true},
    {"interval 0, repeat 0", 0.0f, 0, 0.0f, 5, {2}, {0.5f}, false},
};

} // namespace

TEST(TimerTiming, FiresAsIntervalRepeatAndDelayPrescribe) {
    // Each case runs once through a selector and once through a keyed function, and both are
    // expected to time alike.
    for (bool keyed : {false, true}) {
        for (const TimingCase& c : kTimingCases) {
            SCOPED_TRACE(std::string(c.what) + (keyed ? " (keyed)" : " (selector)"));
            kitetest::SchedulerRig rig;
            Scheduler* s = rig.scheduler;
            Probe p("p", &rig.journal);
            std::vector<int> fired;
            int frameNo = 0;
            // frameNo is set by the loop before each update, so the hook records which frame
            // fired.
            p.onTick = [&](float) { fired.push_back(frameNo); };
            if (keyed) {
                // The keyed function forwards to p.tick, so values and onTick are recorded just as
                // with the selector.
                s->schedule([&p](float e) { p.tick(e); }, &p, c.interval, c.repeat, c.delay, false, "k");
            } else {
                s->schedule(kTick, &p, c.interval, c.repeat, c.delay, false);
            }
            for (frameNo = 1; frameNo <= c.frames; ++frameNo) s->update(0.5f);
            EXPECT_EQ(fired, c.firesAt);
            EXPECT_EQ(p.values, c.elapsed);
            EXPECT_EQ(keyed ? s->isScheduled("k", &p) : s->isScheduled(kTick, &p), c.scheduledAfter);
        }
    }
}

TEST_F(Timers, FourArgumentFormRepeatsForeverWithoutDelay) {
    Probe p("p", &journal);
    scheduler->schedule(kTick, &p, 1.0f, false);
    // Nine frames: a start, then 1.0 s reached at frames 3, 5, 7 and 9, giving four firings and no
    // end.
    for (int i = 0; i < 9; ++i) frame(0.5f);
    EXPECT_EQ(p.values, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(scheduler->isScheduled(kTick, &p));
}

// The expected order is per-frame updates first, then timers grouped by target. Targets come in
// the order of their first timer, so b (ticked first) precedes a, and each target's timers follow
// their scheduling order.
TEST_F(Timers, RunAfterPerFrameUpdatesTargetByTargetInOrderOfFirstTimer) {
    Probe a("a", &journal), b("b", &journal);
    scheduler->schedule(kTick, &b, 0.0f, false);
    scheduler->schedule(kTock, &a, 0.0f, false);
    scheduler->schedule(kTick, &a, 0.0f, false);
    scheduler->schedule(kTack, &b, 0.0f, false);
    scheduler->scheduleUpdate(&a, 1, false);
    EXPECT_EQ(frame(0.5f), (Journal{"a"}));
    EXPECT_EQ(frame(0.5f), (Journal{"a", "b.tick", "b.tack", "a.tock", "a.tick"}));
}

TEST_F(Timers, ReschedulingAScheduledTimerOnlyChangesItsInterval) {
    Probe p("p", &journal);
    scheduler->schedule(kTick, &p, 1.0f, KT_REPEAT_FOREVER, 0.0f, false);
    frame(0.5f);
    frame(0.5f);
    // Repeat, delay, elapsed time and paused state stay as they were.
    scheduler->schedule(kTick, &p, 0.5f, 0, 5.0f, true);
    EXPECT_EQ(frame(0.5f), (Journal{"p.tick"}));
    EXPECT_EQ(frame(0.5f), (Journal{"p.tick"}));
    EXPECT_EQ(frame(0.5f), (Journal{"p.tick"}));
    EXPECT_TRUE(scheduler->isScheduled(kTick, &p));
}

TEST_F(Timers, KeyedAndSelectorTimersAreIndependent) {
    Probe a("a", &journal), b("b", &journal);
    scheduler->schedule(kTick, &a, 0.0f, false);
    scheduler->schedule([&](float) { journal.push_back("a:key"); }, &a, 0.0f, false, "key");
    scheduler->schedule([&](float) { journal.push_back("b:key"); }, &b, 0.0f, false, "key");
    scheduler->schedule([&](float) { journal.push_back("b:other"); }, &b, 0.0f, false, "other");
    frame(0.5f);
    // Keyed and selector timers on a share a's turn, and the same key on a and b names two
    // separate timers.
    EXPECT_EQ(frame(0.5f), (Journal{"a.tick", "a:key", "b:key", "b:other"}));

    scheduler->unschedule("key", &a);
    EXPECT_TRUE(scheduler->isScheduled(kTick, &a));
    EXPECT_FALSE(scheduler->isScheduled("key", &a));
    EXPECT_TRUE(scheduler->isScheduled("key", &b));
    EXPECT_EQ(frame(0.5f), (Journal{"a.tick", "b:key", "b:other"}));

    scheduler->unschedule(kTick, &a);
    scheduler->unschedule(kTick, &b);  // b has no such timer: nothing
    EXPECT_EQ(frame(0.5f), (Journal{"b:key", "b:other"}));
}

TEST_F(Timers, RemovalWithNullOrUnknownArgumentsDoesNothing) {
    Probe a("a", &journal), stranger("s", &journal);
    scheduler->schedule(kTick, &a, 0.0f, false);
    scheduler->schedule([](float) {}, &a, 0.0f, false, "k");
    // Each call below names a null, empty, absent or foreign selector, key or target, and both of
    // a's timers are expected to survive.
    scheduler->unschedule(static_cast<kite::SEL_SCHEDULE>(nullptr), &a);
    scheduler->unschedule(kTick, nullptr);
    scheduler->unschedule(std::string(), &a);
    scheduler->unschedule("k", nullptr);
    scheduler->unschedule(kTock, &a);
    scheduler->unschedule(kTick, &stranger);
    scheduler->unscheduleAllForTarget(nullptr);
    scheduler->pauseTarget(nullptr);
    EXPECT_TRUE(scheduler->isScheduled(kTick, &a));
    EXPECT_TRUE(scheduler->isScheduled("k", &a));
    frame(0.5f);
    EXPECT_EQ(frame(0.5f), (Journal{"a.tick"}));
}

TEST_F(Timers, PausedTimerDoesNotAccumulateTime) {
    Probe p("p", &journal);
    scheduler->schedule(kTick, &p, 1.0f, false);
    frame(0.5f);  // starts
    frame(0.5f);  // 0.5 s
    scheduler->pauseTarget(&p);
    // While paused, nothing fires and no time is added.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(0.5f), (Journal{}));
    scheduler->resumeTarget(&p);
    // Resuming adds only this frame's 0.5 to the 0.5 held before pausing, so it fires with exactly
    // 1.0, not 2.5.
    EXPECT_EQ(frame(0.5f), (Journal{"p.tick"}));
    EXPECT_EQ(p.values, (std::vector<float>{1.0f}));
}

TEST_F(Timers, PausedFlagAppliesOnlyToATargetWithoutTimers) {
    Probe p("p", &journal);
    scheduler->schedule(kTick, &p, 0.0f, true);
    scheduler->schedule(kTock, &p, 0.0f, false);  // target stays paused
    frame(0.5f);
    EXPECT_EQ(frame(0.5f), (Journal{}));
    EXPECT_TRUE(scheduler->isTargetPaused(&p));
    scheduler->resumeTarget(&p);
    // The first frame after resuming is not checked; from the next one both timers fire in
    // scheduling order.
    frame(0.5f);
    EXPECT_EQ(frame(0.5f), (Journal{"p.tick", "p.tock"}));
}

// ---- Callbacks that change the timers while they run ----

TEST_F(Timers, TimerRemovingItselfLetsTheTargetsOtherTimersRun) {
    Probe p("p", &journal);
    // The tick removes itself mid-walk; tock and tack still run in that same frame, and only the
    // tick is gone afterwards.
    p.onTick = [&](float) { scheduler->unschedule(kTick, &p); };
    scheduler->schedule(kTick, &p, 0.0f, false);
    scheduler->schedule(kTock, &p, 0.0f, false);
    scheduler->schedule(kTack, &p, 0.0f, false);
    frame(0.5f);
    EXPECT_EQ(frame(0.5f), (Journal{"p.tick", "p.tock", "p.tack"}));
    EXPECT_EQ(frame(0.5f), (Journal{"p.tock", "p.tack"}));
    EXPECT_FALSE(scheduler->isScheduled(kTick, &p));
}

TEST_F(Timers, TimerRemovingASiblingNeitherSkipsNorRunsTheWrongOne) {
    struct Case {
        const char* what;
        kite::SEL_SCHEDULE victim;
        Journal firstFiring, afterwards;
    };
    // Removing a timer that already ran this frame only affects later frames. Removing one that
    // has not yet run stops it within the same frame.
    const Case cases[] = {
        {"earlier sibling", kTick, {"p.tick", "p.tock", "p.tack"}, {"p.tock", "p.tack"}},
        {"later sibling", kTack, {"p.tick", "p.tock"}, {"p.tick", "p.tock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kitetest::SchedulerRig rig;
        Scheduler* s = rig.scheduler;
        Probe p("p", &rig.journal);
        // c and s are captured by reference; both outlive the frames of this iteration.
        p.onTock = [&](float) { s->unschedule(c.victim, &p); };
        s->schedule(kTick, &p, 0.0f, false);
        s->schedule(kTock, &p, 0.0f, false);
        s->schedule(kTack, &p, 0.0f, false);
        rig.frame(0.5f);
        EXPECT_EQ(rig.frame(0.5f), c.firstFiring);
        EXPECT_EQ(rig.frame(0.5f), c.afterwards);
    }
}

TEST_F(Timers, TimerRemovingAllOfItsTargetDropsTheTargetAfterItsTurn) {
    Probe p("p", &journal), q("q", &journal);
    // p's update has already run when its tick removes all of p. Its tock is skipped that frame, q
    // still ticks, and p is absent from the next frame.
    p.onTick = [&](float) { scheduler->unscheduleAllForTarget(&p); };
    scheduler->schedule(kTick, &p, 0.0f, false);
    scheduler->schedule(kTock, &p, 0.0f, false);
    scheduler->schedule(kTick, &q, 0.0f, false);
    scheduler->scheduleUpdate(&p, 0, false);
    frame(0.5f);
    EXPECT_EQ(frame(0.5f), (Journal{"p", "p.tick", "q.tick"}));
    EXPECT_EQ(frame(0.5f), (Journal{"q.tick"}));
    EXPECT_FALSE(scheduler->isScheduled(kTock, &p));

    // The target's old (unpaused) state is gone: a new first timer scheduled
    // paused leaves it paused.
    scheduler->schedule(kTack, &p, 0.0f, true);
    EXPECT_TRUE(scheduler->isTargetPaused(&p));
    frame(0.5f);
    EXPECT_EQ(frame(0.5f), (Journal{"q.tick"}));
}

TEST_F(Timers, TimerRemovingAnotherTargetBeforeItsTurnStopsItThisFrame) {
    Probe p("p", &journal), q("q", &journal), r("r", &journal);
    scheduler->schedule(kTick, &p, 0.0f, false);
    scheduler->schedule(kTick, &q, 0.0f, false);
    scheduler->schedule(kTick, &r, 0.0f, false);
    q.onTick = [&](float) {
        // p has already ticked this frame, so only r, removed before its turn, loses its tick now.
        scheduler->unscheduleAllForTarget(&p);
        scheduler->unscheduleAllForTarget(&r);
    };
    frame(0.5f);
    EXPECT_EQ(frame(0.5f), (Journal{"p.tick", "q.tick"}));
    EXPECT_EQ(frame(0.5f), (Journal{"q.tick"}));
}

TEST_F(Timers, TimerUnschedulingEverythingEndsTheFrameCleanly) {
    Probe p("p", &journal), q("q", &journal);
    // Clearing everything from p's tock skips p's tack and q's tick in that frame. The next frame
    // is empty, q's per-frame update included.
    p.onTock = [&](float) { scheduler->unscheduleAll(); };
    scheduler->schedule(kTick, &p, 0.0f, false);
    scheduler->schedule(kTock, &p, 0.0f, false);
    scheduler->schedule(kTack, &p, 0.0f, false);
    scheduler->schedule(kTick, &q, 0.0f, false);
    scheduler->scheduleUpdate(&q, 0, false);
    frame(0.5f);
    EXPECT_EQ(frame(0.5f), (Journal{"q", "p.tick", "p.tock"}));
    EXPECT_EQ(frame(0.5f), (Journal{}));
}

// A timer that removes itself and schedules a fresh one under the same
// selector (or key) keeps the fresh one: finishing the old timer must not
// cancel its successor.
TEST_F(Timers, TimerReplacingItselfFromItsCallbackKeepsTheReplacement) {
    Probe p("p", &journal);
    std::vector<int> fired;
    int frameNo = 0;
    int replacements = 0;
    // Interval 1, repeat 0: the first timer starts at frame 1 and fires at frame 3. There it is
    // replaced once, and the replacement accumulates frames 4 and 5 and fires at 5. replacements
    // stops further swaps.
    p.onTick = [&](float) {
        fired.push_back(frameNo);
        if (replacements++ == 0) {
            scheduler->unschedule(kTick, &p);
            scheduler->schedule(kTick, &p, 1.0f, 0, 0.0f, false);
        }
    };
    scheduler->schedule(kTick, &p, 1.0f, 0, 0.0f, false);
    for (frameNo = 1; frameNo <= 8; ++frameNo) frame(0.5f);
    // The replacement is started in the frame it was made (it joins the walk
    // of its target) and fires a second later, once.
    EXPECT_EQ(fired, (std::vector<int>{3, 5}));
    EXPECT_FALSE(scheduler->isScheduled(kTick, &p));

    int keyedFires = 0;
    bool replaced = false;
    int target = 0;
    // The keyed form with interval 0 fires at frame 2 and replaces itself there. The replacement,
    // started that frame, fires at frame 3 and then, with repeat 0, ends, for two firings in all.
    std::function<void(float)> keyed = [&](float) {
        ++keyedFires;
        if (!replaced) {
            replaced = true;
            scheduler->unschedule("once", &target);
            scheduler->schedule(keyed, &target, 0.0f, 0, 0.0f, false, "once");
        }
    };
    scheduler->schedule(keyed, &target, 0.0f, 0, 0.0f, false, "once");
    for (int i = 0; i < 5; ++i) frame(0.5f);
    EXPECT_EQ(keyedFires, 2);
}

TEST_F(Timers, TimersAddedDuringTheWalkStartInTheSameFrame) {
    Probe a("a", &journal), b("b", &journal), c("c", &journal);
    bool once = false;
    a.onTick = [&](float) {
        if (once) return;
        once = true;
        scheduler->schedule(kTock, &a, 0.0f, false);  // same target, appended
        scheduler->schedule(kTick, &b, 0.0f, false);  // new target, appended
    };
    // Scheduled from a per-frame update, which runs before the timers.
    c.onUpdate = [&](float) { scheduler->schedule(kTick, &c, 0.0f, false); };
    scheduler->scheduleUpdate(&c, 0, false);
    scheduler->schedule(kTick, &a, 0.0f, false);

    // Frame 1 starts a's tick, and c's tick, created during the update, ahead of the timer walk;
    // neither fires yet.
    EXPECT_EQ(frame(0.5f), (Journal{"c"}));
    // a's tick now adds a.tock and b's tick. Both are started this frame behind their targets, so
    // neither fires until frame 3.
    EXPECT_EQ(frame(0.5f), (Journal{"c", "a.tick", "c.tick"}));
    // Interval 0 timers fire on the frame after the one that started them.
    EXPECT_EQ(frame(0.5f), (Journal{"c", "a.tick", "a.tock", "c.tick", "b.tick"}));
}

// One-shot timers on the device clock: firing order, callbacks that restart
// or stop timers, the handle owning its timer, and firing from the main run
// loop while the director is paused or its animation stopped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Director.h"
#include "platform/OneShotTimer.h"
#include "platform/device/Clock.h"
#include "platform/device/RunLoop.h"
#include "platform/device/TimerQueue.h"
#include "support/HeadlessApp.h"

namespace {

using kite::device::TimerQueue;

// The four timers are due at 2.0, 1.0, 2.0 and 3.0. fireDue(0.5) runs none of them. fireDue(2.0)
// runs the three due at or before 2.0: "a" first because it is due earliest, then "b" and "c",
// which tie at 2.0 and run in the order they were added. The timer due at 3.0 stays pending.
TEST(TimerQueue, FiresDueTimersEarliestFirstThenInOrderAdded) {
    TimerQueue queue;
    std::vector<std::string> fired;
    queue.add(2.0, [&] { fired.push_back("b"); });
    queue.add(1.0, [&] { fired.push_back("a"); });
    queue.add(2.0, [&] { fired.push_back("c"); });
    queue.add(3.0, [&] { fired.push_back("late"); });
    EXPECT_EQ(queue.fireDue(0.5), 0);
    EXPECT_EQ(queue.fireDue(2.0), 3);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(queue.pendingCount(), 1u);
}

// All three timers are due at 1.0. The canceller runs before the third timer, so that timer never
// fires, and the first fireDue reports 2. The restart re-added during that call is due at 0.0,
// already past, yet it waits for the second fireDue, which reports 1.
TEST(TimerQueue, CallbacksMayCancelAndAddButNewTimersWaitForTheNextCall) {
    TimerQueue queue;
    int restarts = 0;
    TimerQueue::TimerId victim = 0;
    std::function<void()> restart = [&] {
        ++restarts;
        queue.add(0.0, restart);
    };
    queue.add(1.0, restart);
    queue.add(1.0, [&] { queue.cancel(victim); });
    // victim is assigned after the canceller has been added but before any fireDue, so the
    // canceller reads the real id when it runs.
    victim = queue.add(1.0, [] { ADD_FAILURE() << "cancelled by an earlier callback"; });
    EXPECT_EQ(queue.fireDue(1.0), 2);
    EXPECT_EQ(restarts, 1) << "a timer restarting itself cannot spin within one call";
    EXPECT_EQ(queue.fireDue(1.0), 1);
    EXPECT_EQ(restarts, 2);
}

TEST(TimerQueue, SixtiethsAddUpToTheFireTime) {
    // 240 refreshes after a start at refresh 7 is 4 s later, whatever the
    // rounding of either time.
    kite::device::VirtualClock clock(100.0);
    for (int i = 0; i < 7; ++i) clock.waitForNextRefresh();
    TimerQueue queue;
    bool fired = false;
    queue.add(clock.now() + 4.0, [&] { fired = true; });
    // 7 + 239 = 246 refreshes is one short of the 7 + 240 that make 4 s, so the timer must not
    // fire yet. The next refresh reaches the fire time exactly.
    for (int i = 0; i < 239; ++i) clock.waitForNextRefresh();
    queue.fireDue(clock.now());
    EXPECT_FALSE(fired);
    clock.waitForNextRefresh();
    queue.fireDue(clock.now());
    EXPECT_TRUE(fired);
}

TEST(OneShotTimer, TheHandleOwnsItsTimer) {
    kite::device::VirtualClock clock(10.0);
    // The OneShotTimer takes its start time from the clock installed here, which is why the fire
    // time below is 10.0 + 1.0 = 11.0.
    kite::device::ScopedClock scoped(clock);
    TimerQueue& queue = TimerQueue::main();
    // main() is shared by every test, so it is emptied first so that pendingCount counts only this
    // test's timers.
    queue.clear();
    int fired = 0;
    {
        kite::OneShotTimer timer;
        timer.start(1.0, [&] { ++fired; });
        EXPECT_TRUE(timer.isActive());
        EXPECT_EQ(timer.fireTime(), 11.0);
        timer.start(2.0, [&] { fired += 10; }); // restarting replaces it
        EXPECT_EQ(queue.pendingCount(), 1u);
    }
    // fired is still 0 here, so neither callback ran: the cancelled timers are dropped, not fired.
    EXPECT_EQ(queue.pendingCount(), 0u) << "destroying the handle cancels";

    kite::OneShotTimer timer;
    timer.start(0.5, [&] { ++fired; });
    clock.advance(0.5);
    // now is 10.5, exactly the fire time, so a timer whose due time equals now fires.
    queue.fireDue(clock.now());
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isActive());
    timer.stop(); // nothing pending: nothing happens
}

TEST(OneShotTimer, FiresFromTheRunLoopWhileTheDirectorIsPausedOrStopped) {
    kitetest::HeadlessApp app;
    ASSERT_TRUE(app.ok()) << app.error();
    app.runEmptyScene();
    auto* director = static_cast<kite::DisplayLinkDirector*>(app.director());
    kite::device::RunLoop& loop = kite::device::RunLoop::main();

    int fired = 0;
    kite::OneShotTimer timer;
    director->pause();
    timer.start(1.0, [&] { ++fired; });
    // Sixty passes give the 1.0 s timer time to fire while the director is paused. The 15 passes
    // for the 0.25 s timer below keep the same ratio.
    for (int i = 0; i < 60; ++i) loop.runOnce();
    EXPECT_EQ(fired, 1);
    director->resume();

    director->stopAnimation();
    timer.start(0.25, [&] { ++fired; });
    for (int i = 0; i < 15; ++i) loop.runOnce();
    EXPECT_EQ(fired, 2);
    director->startAnimation();

    // Resetting the run loop drops pending timers unfired.
    timer.start(0.1, [&] { ++fired; });
    // After reset the handle no longer reports a pending timer.
    loop.reset();
    EXPECT_FALSE(timer.isActive());
}

} // namespace

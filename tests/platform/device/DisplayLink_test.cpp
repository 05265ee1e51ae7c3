// Display link, virtual clock and run loop: exact virtual timing, frame
// intervals, links changed from their own callbacks, stopping conditions.
#include <gtest/gtest.h>

#include <vector>

#include "platform/device/Clock.h"
#include "platform/device/DisplayLink.h"
#include "platform/device/RunLoop.h"
#include "support/LogCapture.h"

using namespace kite::device;

namespace {

class VirtualTime : public ::testing::Test {
protected:
    VirtualClock clock{0.0};
    ScopedClock installed{clock};
    RunLoop loop;
};

} // namespace

TEST_F(VirtualTime, ThreeHundredRefreshesAreExactlyFiveSecondsWithoutSleeping) {
    int fired = 0;
    std::vector<double> times;
    auto link = DisplayLink::create([&](DisplayLink& l) {
        ++fired;
        times.push_back(l.timestamp());
    });
    link->addToRunLoop(loop);
    double start = kite::device::clock().now();
    for (int i = 0; i < 300; ++i) {
        loop.runOnce();
    }

    // Every refresh was one step of the virtual clock, which never sleeps.
    EXPECT_EQ(clock.refreshes(), 300);
    EXPECT_EQ(kite::device::clock().now() - start, 300.0 / 60.0);
    EXPECT_EQ(fired, 300);
    EXPECT_EQ(loop.frames(), 300);
    EXPECT_EQ(times.front(), 1.0 / 60.0);
    EXPECT_EQ(times.back(), 5.0);
}

TEST_F(VirtualTime, FrameIntervalFifteenFiresOncePerFifteenRefreshes) {
    std::vector<int64_t> firedAt;
    auto link = DisplayLink::create([&](DisplayLink&) { firedAt.push_back(loop.refreshes()); });
    link->setFrameInterval(15);
    link->addToRunLoop(loop);
    for (int i = 0; i < 60; ++i) {
        loop.runOnce();
    }
    EXPECT_EQ(firedAt, (std::vector<int64_t>{15, 30, 45, 60}));
    EXPECT_EQ(loop.frames(), 4);
}

TEST(DisplayLink, FrameIntervalFromSecondsTruncates) {
    struct Case {
        double seconds;
        int refreshes;
    };
    const Case cases[] = {{1.0 / 60.0, 1}, {0.016666666666666666, 1}, {1.0 / 30.0, 2}, {0.25, 15},
                          {0.0, 0},        {0.01, 0},                  {1.0, 60},       {1e300, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayLink::frameIntervalForSeconds(c.seconds), c.refreshes) << c.seconds;
    }
}

TEST(DisplayLink, IntervalBelowOneIsLoggedAndTakenAsOne) {
    auto link = DisplayLink::create(nullptr);
    kitetest::LogCapture log;
    link->setFrameInterval(0);
    EXPECT_EQ(link->frameInterval(), 1);
    EXPECT_TRUE(log.contains("frame interval 0"));
}

TEST_F(VirtualTime, AddingTwiceSchedulesOnceAndInvalidateIsFinal) {
    int fired = 0;
    auto link = DisplayLink::create([&](DisplayLink&) { ++fired; });
    link->addToRunLoop(loop);
    link->addToRunLoop(loop);
    EXPECT_EQ(loop.scheduledLinkCount(), 1u);
    loop.runOnce();
    EXPECT_EQ(fired, 1);

    link->invalidate();
    EXPECT_EQ(loop.scheduledLinkCount(), 0u);
    EXPECT_FALSE(link->isScheduled());
    loop.runOnce();
    EXPECT_EQ(fired, 1);

    kitetest::LogCapture log;
    link->addToRunLoop(loop);
    EXPECT_EQ(loop.scheduledLinkCount(), 0u);
    EXPECT_TRUE(log.contains("invalidated"));
}

// The frame driver replaces its link from inside the link's own callback
// (the director changes its animation interval while drawing a frame).
TEST_F(VirtualTime, ALinkCanBeReplacedAndReleasedFromItsOwnCallback) {
    std::shared_ptr<DisplayLink> current;
    std::vector<std::pair<int64_t, int>> firings; // (refresh, interval)
    std::function<void(DisplayLink&)> callback = [&](DisplayLink& self) {
        firings.emplace_back(loop.refreshes(), self.frameInterval());
        if (firings.size() == 2) {
            current->invalidate();
            current = DisplayLink::create(callback); // the old link's last owner lets go
            current->setFrameInterval(3);
            current->addToRunLoop(loop);
        }
    };
    current = DisplayLink::create(callback);
    current->addToRunLoop(loop);
    for (int i = 0; i < 8; ++i) {
        loop.runOnce();
    }
    // Old link at refreshes 1 and 2; the new one counts from its scheduling.
    std::vector<std::pair<int64_t, int>> expected{{1, 1}, {2, 1}, {5, 3}, {8, 3}};
    EXPECT_EQ(firings, expected);
    EXPECT_EQ(loop.scheduledLinkCount(), 1u);
}

// A callback may run the loop itself (a modal wait inside a frame); the
// inner refresh fires from its own snapshot and leaves the outer one whole.
TEST_F(VirtualTime, ACallbackCanRunTheLoopOnceMore) {
    std::vector<int64_t> firstAt, secondAt;
    bool nested = false;
    auto first = DisplayLink::create([&](DisplayLink&) {
        firstAt.push_back(loop.refreshes());
        if (!nested) {
            nested = true;
            loop.runOnce();
        }
    });
    auto second = DisplayLink::create([&](DisplayLink&) { secondAt.push_back(loop.refreshes()); });
    first->addToRunLoop(loop);
    second->addToRunLoop(loop);
    loop.runOnce();
    loop.runOnce();
    // Refresh 1 fires the first link, whose callback runs refresh 2 for both
    // links; then the outer refresh 1 goes on with the second link.
    EXPECT_EQ(firstAt, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(secondAt, (std::vector<int64_t>{2, 2, 3}));
    EXPECT_EQ(loop.frames(), 3);
}

TEST_F(VirtualTime, RunStopsAtTheFrameLimit) {
    auto link = DisplayLink::create([](DisplayLink&) {});
    link->setFrameInterval(2);
    link->addToRunLoop(loop);
    loop.setFrameLimit(10);
    EXPECT_EQ(loop.run(), 10);
    EXPECT_EQ(loop.refreshes(), 20);
    EXPECT_EQ(kite::device::clock().now(), 20.0 / 60.0);
    EXPECT_EQ(loop.run(), 0); // already at the limit
}

TEST_F(VirtualTime, QuitRequestFromACallbackEndsTheRun) {
    int fired = 0;
    auto link = DisplayLink::create([&](DisplayLink&) {
        if (++fired == 5) {
            loop.requestQuit();
        }
    });
    link->addToRunLoop(loop);
    EXPECT_EQ(loop.run(), 5);
    EXPECT_TRUE(loop.isQuitRequested());
}

TEST_F(VirtualTime, QueuedQuitEndsTheRunBeforeTheFrameIsDrawn) {
    int fired = 0;
    auto link = DisplayLink::create([&](DisplayLink&) { ++fired; });
    link->addToRunLoop(loop);
    loop.events().pushQuit(3.0 / 60.0);
    loop.run();
    EXPECT_EQ(fired, 2);
}

TEST_F(VirtualTime, RunWithNothingToDoEndsWithALogLine) {
    kitetest::LogCapture log;
    EXPECT_EQ(loop.run(), 0);
    EXPECT_TRUE(log.contains("nothing is scheduled"));
}

TEST_F(VirtualTime, ResetInvalidatesScheduledLinks) {
    auto link = DisplayLink::create([](DisplayLink&) {});
    link->addToRunLoop(loop);
    loop.setFrameLimit(3);
    loop.reset();
    EXPECT_EQ(loop.scheduledLinkCount(), 0u);
    EXPECT_FALSE(link->isValid());
    EXPECT_EQ(loop.frameLimit(), 0);
}

TEST(DisplayLinkLifetime, ALinkOutlivingItsRunLoopIsSimplyUnscheduled) {
    auto link = DisplayLink::create([](DisplayLink&) {});
    {
        RunLoop loop;
        link->addToRunLoop(loop);
        EXPECT_TRUE(link->isScheduled());
    }
    EXPECT_FALSE(link->isScheduled());
    link->invalidate();
}

TEST(Clock, VirtualTimeOfDaySplitsSecondsAndMicroseconds) {
    VirtualClock clock(100.0);
    TimeOfDay t;
    ASSERT_TRUE(clock.timeOfDay(t));
    EXPECT_EQ(t.seconds, 100);
    EXPECT_EQ(t.microseconds, 0);
    clock.waitForNextRefresh();
    ASSERT_TRUE(clock.timeOfDay(t));
    EXPECT_EQ(t.seconds, 100);
    EXPECT_EQ(t.microseconds, 16667);
    clock.advance(0.99998);
    ASSERT_TRUE(clock.timeOfDay(t));
    EXPECT_EQ(t.seconds, 101);
    EXPECT_EQ(t.microseconds, 16647);
    clock.set(7.9999999); // rounds up into the next second, never to 1000000 us
    ASSERT_TRUE(clock.timeOfDay(t));
    EXPECT_EQ(t.seconds, 8);
    EXPECT_EQ(t.microseconds, 0);
}

TEST(Clock, ScopedClockInstallsAndRestores) {
    Clock* before = &kite::device::clock();
    EXPECT_FALSE(before->isVirtual());
    {
        VirtualClock virtualClock(42.0);
        ScopedClock scope(virtualClock);
        EXPECT_EQ(&kite::device::clock(), &virtualClock);
        EXPECT_EQ(kite::device::clock().now(), 42.0);
    }
    EXPECT_EQ(&kite::device::clock(), before);
    // The real clock reads the wall clock.
    TimeOfDay t;
    ASSERT_TRUE(kite::device::clock().timeOfDay(t));
    EXPECT_GT(t.seconds, 1500000000);
    EXPECT_LT(t.microseconds, 1000000);
}

// Like a run loop timer, a scheduled link is kept alive by its loop alone;
// moving or invalidating it through a plain pointer must not free it early.
TEST(DisplayLinkLifetime, ALinkHeldOnlyByItsLoopCanMoveAndBeInvalidated) {
    VirtualClock clock;
    ScopedClock installed(clock);
    RunLoop first, second;
    int fired = 0;
    DisplayLink* raw = nullptr;
    {
        auto link = DisplayLink::create([&](DisplayLink&) { ++fired; });
        raw = link.get();
        link->addToRunLoop(first);
    }
    first.runOnce();
    EXPECT_EQ(fired, 1);
    raw->addToRunLoop(second);
    EXPECT_EQ(first.scheduledLinkCount(), 0u);
    EXPECT_EQ(second.scheduledLinkCount(), 1u);
    first.runOnce();
    second.runOnce();
    EXPECT_EQ(fired, 2);
    raw->invalidate(); // the last reference goes here
    EXPECT_EQ(second.scheduledLinkCount(), 0u);
    second.runOnce();
    EXPECT_EQ(fired, 2);
}

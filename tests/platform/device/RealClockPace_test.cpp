// The real clock's pace on scripted time: each wait ends at the next refresh
// of one steady 60 Hz cadence, however long the frame before it ran, and a
// swap that waited for the display's refresh is not followed by a second
// wait.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/device/Clock.h"

using namespace kite::device;

namespace {

using Ms = std::chrono::duration<double, std::milli>;
constexpr double kPeriodMs = 1000.0 / 60.0;

// Time moves only when a frame "runs" (run()) or the clock sleeps.
class ScriptedTimer : public PaceTimer {
public:
    TimePoint now() const override { return _now; }
    void sleepUntil(TimePoint deadline) override {
        if (deadline > _now) _now = deadline;
    }
    void run(double ms) { _now += std::chrono::duration_cast<std::chrono::nanoseconds>(Ms(ms)); }
    double elapsedMs() const { return Ms(_now - TimePoint{}).count(); }

private:
    TimePoint _now{};
};

// Waits before each frame, which then runs for its time (ms); returns the
// times (ms) the waits ended.
std::vector<double> pace(const std::vector<double>& workMs) {
    ScriptedTimer timer;
    RealClock clock(&timer);
    std::vector<double> starts;
    for (double work : workMs) {
        clock.waitForNextRefresh();
        starts.push_back(timer.elapsedMs());
        timer.run(work);
    }
    return starts;
}

void expectStarts(const std::vector<double>& got, const std::vector<double>& refreshes) {
    ASSERT_EQ(got.size(), refreshes.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], refreshes[i] * kPeriodMs, 1e-3) << "frame " << i << " should start at refresh "
                                                            << refreshes[i];
    }
}

} // namespace

TEST(RealClockPace, FramesStartOnOneSteadyCadenceWhateverTheyCost) {
    struct Case {
        const char* name;
        std::vector<double> workMs;
        std::vector<double> refreshes; // the refresh each frame starts at
    };
    const std::vector<Case> cases = {
        {"short frames: every refresh", {5, 5, 5, 5}, {1, 2, 3, 4}},
        // 20 ms from refresh 2 (33.3 ms) end at 53.3 ms, past refresh 3: the
        // next is refresh 4 (66.7 ms), not a whole period after the frame
        // ended (70 ms).
        {"a late frame waits for the next refresh only", {5, 20, 5}, {1, 2, 4}},
        {"every frame late: every second refresh", {20, 20, 20, 20}, {1, 3, 5, 7}},
        // 40 ms from refresh 2 ends between refreshes 4 and 5.
        {"a long frame skips the refreshes it ran past", {5, 40, 5}, {1, 2, 5}},
        // Exactly one period of work ends on the next refresh: no refresh is lost.
        {"a frame of one period is on time", {kPeriodMs, kPeriodMs, 5}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectStarts(pace(c.workMs), c.refreshes);
    }
}

TEST(RealClockPace, ASwapThatWaitedForTheRefreshIsNotFollowedByASecondWait) {
    // The display refreshes 10 ms after each of the clock's own first
    // cadence points; each frame's swap blocks until the display's next
    // refresh. The frame after such a swap starts right away, in step with
    // the display, instead of waiting for the clock's cadence as well.
    ScriptedTimer timer;
    RealClock clock(&timer);
    clock.waitForNextRefresh(); // the clock's cadence starts: 16.7 ms
    auto displayRefreshAfter = [](double ms) {
        const double first = kPeriodMs + 10.0;
        return first + std::ceil((ms - first) / kPeriodMs) * kPeriodMs;
    };
    std::vector<double> starts;
    for (int i = 0; i < 4; ++i) {
        timer.run(6.0); // the frame's work
        timer.run(displayRefreshAfter(timer.elapsedMs()) - timer.elapsedMs()); // the swap waits
        clock.swapWaitedForRefresh();
        const double swapped = timer.elapsedMs();
        clock.waitForNextRefresh();
        EXPECT_NEAR(timer.elapsedMs(), swapped, 1e-9) << "frame " << i << " waited again after its swap";
        starts.push_back(timer.elapsedMs());
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_NEAR(starts[i], kPeriodMs + 10.0 + static_cast<double>(i) * kPeriodMs, 1e-3) << "frame " << i;
    }

    // A frame without a swap (nothing was drawn) keeps the display's step.
    const double last = timer.elapsedMs();
    timer.run(3.0);
    clock.waitForNextRefresh();
    EXPECT_NEAR(timer.elapsedMs(), last + kPeriodMs, 1e-3);
}

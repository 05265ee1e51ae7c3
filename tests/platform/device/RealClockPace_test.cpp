// The real clock's pace on scripted time: each wait ends at the next refresh
// of one steady 60 Hz cadence, however long the frame before it ran; and a
// window's frames, run by the run loop, start on one steady 60 Hz cadence
// whatever its swap does: wait for the display's refresh (then the clock
// does not wait as well), copy the frame for a while without waiting for a
// refresh, or return at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/device/Clock.h"
#include "platform/device/DisplayLink.h"
#include "platform/device/RunLoop.h"
#include "platform/device/Surface.h"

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

namespace {

// A window whose swap is scripted on the timer. Like a window it shows a
// presented frame at the next refresh, through the clock (timeSwap), its
// driver having taken a swap interval of 1.
class ScriptedSwapSurface : public Surface {
public:
    explicit ScriptedSwapSurface(std::function<void()> swap) : Surface(SurfaceConfig()), _swap(std::move(swap)) {}
    bool makeCurrent() override { return true; }
    int pixelWidth() const override { return 1; }
    int pixelHeight() const override { return 1; }
    bool isWindowed() const override { return true; }
    void pollEvents(EventQueue&) override {}
    bool hasFrameToShow() const override { return _pending; }
    void showPresentedFrame() override {
        if (!_pending) return;
        _pending = false;
        kite::device::clock().timeSwap(true, _swap);
    }

protected:
    bool swap() override {
        _pending = true;
        return true;
    }

private:
    std::function<void()> _swap;
    bool _pending = false;
};

// The display's refreshes fall 10 ms after the clock's own cadence points.
constexpr double kDisplayPhaseMs = 10.0;

// Runs `frames` refreshes of the run loop on the real clock paced by
// `timer`, the window's swap being `swap`; each frame (a firing of the
// display link) works for the next of `workMs`, then presents. Returns the
// times (ms) the frames started.
std::vector<double> runWindowFrames(ScriptedTimer& timer, const std::function<void()>& swap,
                                    const std::vector<double>& workMs, int frames) {
    RealClock paced(&timer);
    ScopedClock installed(paced);
    ScriptedSwapSurface surface(swap);
    RunLoop loop;
    loop.setSurface(&surface);
    std::vector<double> starts;
    auto link = DisplayLink::create([&](DisplayLink&) {
        starts.push_back(timer.elapsedMs());
        timer.run(workMs[(starts.size() - 1) % workMs.size()]);
        surface.present();
    });
    link->addToRunLoop(loop);
    for (int i = 0; i < frames; ++i) {
        loop.runOnce();
    }
    link->invalidate();
    loop.reset();
    return starts;
}

} // namespace

// A window's swap may wait for the display's refresh or not, whatever its
// driver says: Mesa's EGL on an X server without vsync takes a swap
// interval of 1, then copies the frame inside the swap and returns later
// without waiting for a refresh. In each case the frames start on one
// steady 60 Hz cadence: never sooner than a period after the frame before,
// none between refreshes, and each at the first refresh after the frame
// before and its swap's copying were done (a swap that waits for the
// refresh is not followed by a wait of the clock's own). The first frame
// comes before any swap; from the first swap on, the refresh falls where
// the swaps show it.
TEST(RealClockPace, WindowFramesStartOnOneSteadyCadenceWhateverTheSwapDoes) {
    // Frames of 5 to 20 ms; none with a swap's copying ends within 2 ms of a
    // refresh (where a copy could not be told from a wait for the refresh).
    const std::vector<double> workMs = {5, 12, 3, 20, 6, 4};
    struct Case {
        const char* name;
        double copyMs; // the swap's own time, besides any wait for a refresh
        bool waitsForRefresh;
    };
    const Case cases[] = {
        {"a swap that waits for the display's next refresh", 0.0, true},
        {"a swap that copies for 20 ms", 20.0, false},
        // A few milliseconds right after the clock's wait look like a wait
        // for the refresh, until the next swap shows otherwise.
        {"a swap that copies for 8 ms", 8.0, false},
        {"a swap that returns at once", 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTimer timer;
        auto swap = [&timer, &c] {
            if (c.waitsForRefresh) {
                const double now = timer.elapsedMs();
                const double next = kDisplayPhaseMs + (std::floor((now - kDisplayPhaseMs) / kPeriodMs) + 1) * kPeriodMs;
                timer.run(next - now);
            } else {
                timer.run(c.copyMs);
            }
        };
        const std::vector<double> starts = runWindowFrames(timer, swap, workMs, 40);
        ASSERT_GE(starts.size(), 20u);
        EXPECT_GE(starts[1] - starts[0], kPeriodMs - 1e-3) << "the second frame came too soon";
        for (size_t i = 2; i < starts.size(); ++i) {
            const double gap = starts[i] - starts[i - 1];
            const double busyMs = workMs[(i - 1) % workMs.size()] + c.copyMs;
            const double refreshes = std::ceil(busyMs / kPeriodMs);
            EXPECT_NEAR(gap, refreshes * kPeriodMs, 1e-3)
                << "frame " << i << " should start " << refreshes << " refreshes after frame " << i - 1;
            EXPECT_NEAR(std::remainder(starts[i] - starts[1], kPeriodMs), 0.0, 1e-3)
                << "frame " << i << " starts off the cadence";
        }
    }
}

TEST(RealClockPace, AFrameWithoutASwapKeepsTheDisplaysStep) {
    // The swaps wait for the display's refresh (10 ms after the clock's
    // cadence points), so the clock leaves its waits to them. A refresh
    // with nothing to show has no swap to wait: the clock waits itself, in
    // step with the display, rather than run that frame unpaced.
    ScriptedTimer timer;
    RealClock paced(&timer);
    auto waitForDisplay = [&timer] {
        const double now = timer.elapsedMs();
        timer.run(kDisplayPhaseMs + (std::floor((now - kDisplayPhaseMs) / kPeriodMs) + 1) * kPeriodMs - now);
    };
    paced.waitForRefreshToSwap(); // the clock's own: 16.7 ms
    paced.timeSwap(true, waitForDisplay);
    EXPECT_NEAR(timer.elapsedMs(), kPeriodMs + kDisplayPhaseMs, 1e-3);
    for (int i = 0; i < 3; ++i) {
        const double refresh = timer.elapsedMs();
        timer.run(6.0);
        paced.waitForRefreshToSwap();
        EXPECT_NEAR(timer.elapsedMs(), refresh + 6.0, 1e-9) << "the clock waited as well as the swap";
        paced.timeSwap(true, waitForDisplay);
        EXPECT_NEAR(timer.elapsedMs(), refresh + kPeriodMs, 1e-3);
    }
    const double last = timer.elapsedMs();
    timer.run(3.0);
    paced.waitForNextRefresh(); // nothing to show
    EXPECT_NEAR(timer.elapsedMs(), last + kPeriodMs, 1e-3);
}

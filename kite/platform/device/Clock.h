// The device clock: the time the director reads once per frame and the pace
// of the display refresh.
//
// Two kinds: RealClock follows the wall clock and sleeps until each refresh
// of a steady 60 Hz cadence (windowed runs); VirtualClock moves only when
// told, exactly one refresh (1/60 s) per waitForNextRefresh() and never
// sleeps (off-screen runs and tests), so runs are fast and repeatable.
//
// One clock is installed process-wide (clock()); setClock() swaps it. The
// installed clock is not owned: the caller keeps it alive while installed.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace kite {
namespace device {

// Refreshes per second of the screen the engine was made for.
constexpr int REFRESH_RATE = 60;

// Seconds and microseconds since the clock's epoch, as gettimeofday gives them.
struct TimeOfDay {
    int64_t seconds = 0;
    int64_t microseconds = 0; // 0 .. 999999
};

class Clock {
public:
    virtual ~Clock() = default;
    // Current time in seconds.
    virtual double now() const = 0;
    // Current time split like gettimeofday; false when it cannot be read.
    virtual bool timeOfDay(TimeOfDay& out) const;
    // Returns at the next display refresh.
    virtual void waitForNextRefresh() = 0;
    // The same when a window's swap follows (a presented frame is to be
    // shown): a clock may then return early and leave the wait to the swap,
    // where the swap waits for the display's refresh (RealClock).
    virtual void waitForRefreshToSwap() { waitForNextRefresh(); }
    // Runs `swap`, a window's buffer swap that puts the presented frame on
    // the screen, right after waitForRefreshToSwap(). `driverHoldsSwap`: the
    // driver took a swap interval of 1, so the swap may wait for the
    // display's refresh. The real clock times it to learn whether it does;
    // it may sleep after it, so that the frame still starts on a refresh.
    virtual void timeSwap(bool driverHoldsSwap, const std::function<void()>& swap);
    // True for a clock that never sleeps.
    virtual bool isVirtual() const = 0;
};

// Monotonic time and sleeping, as RealClock paces refreshes with them.
// Tests script both.
class PaceTimer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~PaceTimer() = default;
    virtual TimePoint now() const = 0;
    virtual void sleepUntil(TimePoint deadline) = 0;
};

// Wall-clock time (seconds since 1970); refreshes paced on a monotonic clock.
class RealClock : public Clock {
public:
    // Paced by the steady clock and real sleeps, or by `timer` (not owned;
    // it must outlive the clock).
    explicit RealClock(PaceTimer* timer = nullptr);

    double now() const override;
    bool timeOfDay(TimeOfDay& out) const override;
    // Sleeps until the next refresh of a steady cadence of 1/60 s, as a
    // display link fires: a frame that ran past a refresh waits only for the
    // next one to come (a frame of 20 ms is followed by a refresh at
    // 33.3 ms), never a whole period from where it ended. The cadence starts
    // at the first call, a period later.
    void waitForNextRefresh() override;
    // While the window's swaps are taken to wait for the display's refresh
    // (see timeSwap) it returns at once and leaves the wait to the swap;
    // otherwise it waits as waitForNextRefresh() does.
    void waitForRefreshToSwap() override;
    // Runs the swap and tells from when it returned, never from how long it
    // took alone, whether it waited for the display's refresh. A driver may
    // take a swap interval of 1 and not keep it: Mesa's EGL on an X server
    // without vsync copies the frame to the server inside the swap, for 2
    // to 30 ms, and waits for no refresh.
    //
    // A swap right after the clock's own wait that blocked for at least a
    // millisecond and at most a period (and the slack below) may have
    // waited for the display's refresh; a copy of a few milliseconds looks
    // the same there, as both started on the clock's cadence. So the clock
    // tries it: the frame starts where that swap returned, and the next
    // wait is left to the next swap. That swap starts wherever its frame's
    // work ended, at no particular point of the display's cadence, and only
    // one that waits for the refresh returns on the cadence: a whole number
    // of periods after the last refresh, within 2 ms either way (a late
    // wake-up, a display a little off 60 Hz). Such a swap starts its frame
    // and keeps the waits; the cadence moves half-way to where it returned,
    // so that it follows the display's own rate while one late wake-up
    // moves it little. A swap that returned off the cadence did not wait:
    // the clock sleeps until the refresh it fell short of, so this frame
    // too starts on the cadence, takes the waits back, and sets its own
    // cadence points the first swap's time ahead of the refreshes, so that
    // the following frames start where they did. After
    // MAX_OFF_CADENCE_SWAPS such swaps it leaves no wait to a swap again.
    // A swap that took longer than a period, one that returned at once and
    // one whose driver refused the interval (driverHoldsSwap false) are
    // never taken for a wait: the clock paces those frames by itself.
    void timeSwap(bool driverHoldsSwap, const std::function<void()>& swap) override;
    bool isVirtual() const override { return false; }

    // Swaps that were left a wait and returned off the cadence before the
    // clock stopped leaving waits to swaps.
    static constexpr int MAX_OFF_CADENCE_SWAPS = 3;

private:
    using Nanoseconds = std::chrono::nanoseconds;
    // The first refresh of the cadence at or after `t`, at least one period
    // after the last one.
    PaceTimer::TimePoint refreshAtOrAfter(PaceTimer::TimePoint t) const;
    void waitForRefresh(bool swapFollows);

    PaceTimer& _timer;
    // The refresh that started the current frame.
    PaceTimer::TimePoint _lastRefresh{};
    bool _started = false;
    // Swaps wait for the display's refresh, as far as the clock knows:
    // waits are left to them.
    bool _swapsPace = false;
    // What came just before the swap that may follow: nothing of the
    // clock's, its own wait, or a wait it left to the swap.
    enum class BeforeSwap { Nothing, ClockWaited, WaitLeft };
    BeforeSwap _beforeSwap = BeforeSwap::Nothing;
    // How long the swap took that made the clock leave its waits to swaps.
    Nanoseconds _swapTime{0};
    int _offCadenceSwaps = 0;
};

// Time that moves only by refreshes and explicit steps. now() is
// start + refreshes / 60 (computed from the count, so 300 refreshes are
// exactly 5 s) plus any explicit advance().
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double start = 0.0) : _base(start) {}

    double now() const override;
    void waitForNextRefresh() override { ++_refreshes; }
    bool isVirtual() const override { return true; }

    // Moves time on by the given seconds (negative moves it back).
    void advance(double seconds) { _base += seconds; }
    // Sets the time; the refresh count starts again from there.
    void set(double seconds);
    int64_t refreshes() const { return _refreshes; }

private:
    double _base;
    int64_t _refreshes = 0;
};

// The installed clock (a process-wide RealClock until something else is set).
Clock& clock();

// Installs a clock (null reinstalls the process-wide RealClock) and returns
// the previous one. The clock must outlive its installation.
Clock* setClock(Clock* clock);

// Installs a clock for one scope and puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : _previous(setClock(&clock)) {}
    ~ScopedClock() { setClock(_previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* _previous;
};

} // namespace device
} // namespace kite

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
    // Said by a surface right after a swap that waits for the display's
    // refresh has returned: the refresh has come, and the next
    // waitForNextRefresh() need not wait for another one.
    virtual void swapWaitedForRefresh() {}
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
    // at the first call, a period later. Right after a swap that waited for
    // the display's refresh (swapWaitedForRefresh) it returns at once: that
    // refresh starts the frame and the cadence goes on from it.
    void waitForNextRefresh() override;
    void swapWaitedForRefresh() override;
    bool isVirtual() const override { return false; }

private:
    PaceTimer& _timer;
    // The refresh that started the current frame.
    PaceTimer::TimePoint _lastRefresh{};
    // When the last swap that waited for a refresh returned.
    PaceTimer::TimePoint _swapRefresh{};
    bool _started = false;
    bool _swapWaited = false;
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

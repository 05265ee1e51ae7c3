/*
 * Supplies the process-wide clock and both clock kinds' arithmetic. clock() returns the installed
 * clock, or a RealClock built on first use. RealClock reads wall time through gettimeofday but
 * paces frames on a PaceTimer. It keeps _lastRefresh as the cadence point, and _beforeSwap carries
 * what waitForRefresh did into the timeSwap that follows. A wait left by waitForRefreshToSwap() is
 * settled only in that timeSwap(). VirtualClock derives its time from a refresh count and so never
 * sleeps.
 */
#include "platform/device/Clock.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace kite {
namespace device {

namespace {

RealClock& defaultClock() {
    static RealClock real;
    return real;
}

Clock* g_installed = nullptr;

constexpr std::chrono::nanoseconds refreshPeriod() {
    // Integer division: 1000000000 / 60 is 16666666 ns, so the cadence runs 40 ns per second ahead
    // of exactly 60 Hz.
    return std::chrono::nanoseconds(1000000000LL / REFRESH_RATE);
}

class SteadyPaceTimer : public PaceTimer {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepUntil(TimePoint deadline) override { std::this_thread::sleep_until(deadline); }
};

PaceTimer& steadyPaceTimer() {
    static SteadyPaceTimer timer;
    return timer;
}

} // namespace

bool Clock::timeOfDay(TimeOfDay& out) const {
    double t = now();
    double whole = std::floor(t);
    // Rounding the fraction can reach 1000000 (t = 5.9999996 gives 999999.6, rounded up), which
    // the carry below turns into the next second.
    int64_t micros = static_cast<int64_t>(std::llround((t - whole) * 1e6));
    int64_t seconds = static_cast<int64_t>(whole);
    if (micros >= 1000000) {
        seconds += 1;
        micros -= 1000000;
    }
    out.seconds = seconds;
    out.microseconds = micros;
    return true;
}

double RealClock::now() const {
    TimeOfDay t;
    timeOfDay(t);
    return static_cast<double>(t.seconds) + static_cast<double>(t.microseconds) / 1e6;
}

bool RealClock::timeOfDay(TimeOfDay& out) const {
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) != 0) {
        return false;
    }
    out.seconds = tv.tv_sec;
    out.microseconds = tv.tv_usec;
    return true;
}

RealClock::RealClock(PaceTimer* timer) : _timer(timer ? *timer : steadyPaceTimer()) {}

PaceTimer::TimePoint RealClock::refreshAtOrAfter(PaceTimer::TimePoint t) const {
    // A refresh that falls exactly on t has come; refreshes that went by
    // while the frame ran are skipped, not caught up with.
    const Nanoseconds elapsed = t - _lastRefresh;
    // Ceiling division, never below one: with a period of 16666666 ns, an elapsed 20 ms gives 2
    // refreshes (33.3 ms), exactly one period gives 1, and zero or a negative time still gives 1.
    const auto refreshes =
        std::max<Nanoseconds::rep>(1, (elapsed + refreshPeriod() - Nanoseconds(1)) / refreshPeriod());
    return _lastRefresh + refreshes * refreshPeriod();
}

void RealClock::waitForNextRefresh() {
    waitForRefresh(false);
}

void RealClock::waitForRefreshToSwap() {
    waitForRefresh(true);
}

void RealClock::waitForRefresh(bool swapFollows) {
    const PaceTimer::TimePoint current = _timer.now();
    // The first call anchors the cadence at the current time, so the first refresh comes one
    // period later.
    if (!_started) {
        _started = true;
        _lastRefresh = current;
    }
    // While swaps pace, nothing is slept here; WaitLeft makes timeSwap judge where the swap
    // returned.
    if (swapFollows && _swapsPace) {
        _beforeSwap = BeforeSwap::WaitLeft;
        return;
    }
    _beforeSwap = swapFollows ? BeforeSwap::ClockWaited : BeforeSwap::Nothing;
    _lastRefresh = refreshAtOrAfter(current);
    _timer.sleepUntil(_lastRefresh);
}

void Clock::timeSwap(bool, const std::function<void()>& swap) {
    swap();
}

void RealClock::timeSwap(bool driverHoldsSwap, const std::function<void()>& swap) {
    // Wake-ups come late by a little, and a display's period is not exactly
    // the clock's.
    constexpr Nanoseconds slack = std::chrono::milliseconds(2);
    constexpr Nanoseconds blocked = std::chrono::milliseconds(1);
    const PaceTimer::TimePoint start = _timer.now();
    swap();
    const PaceTimer::TimePoint end = _timer.now();
    const BeforeSwap before = _beforeSwap;
    _beforeSwap = BeforeSwap::Nothing;
    if (before == BeforeSwap::WaitLeft) {
        // Looking from end - slack lets a swap that returned up to 2 ms after a refresh match that
        // refresh rather than the next one.
        const PaceTimer::TimePoint refresh = refreshAtOrAfter(end - slack);
        if (driverHoldsSwap && end >= refresh - slack) {
            // A swap returning 1 ms after the refresh moves the cadence point 0.5 ms later; one
            // returning 1 ms before it moves the point 0.5 ms earlier.
            _lastRefresh = refresh + (end - refresh) / 2;
            return;
        }
        // Between refreshes: the swap did not wait for one.
        _swapsPace = false;
        ++_offCadenceSwaps;
        _timer.sleepUntil(refresh);
        _lastRefresh = refresh - _swapTime;
        return;
    }
    const Nanoseconds took = end - start;
    // Only a swap right after the clock's own wait can turn pacing on again, and never once
    // MAX_OFF_CADENCE_SWAPS swaps have returned off the cadence.
    if (before == BeforeSwap::ClockWaited && driverHoldsSwap && _offCadenceSwaps < MAX_OFF_CADENCE_SWAPS &&
        took >= blocked && took <= refreshPeriod() + slack) {
        _swapsPace = true;
        _swapTime = took;
        _lastRefresh = end;
    }
}

double VirtualClock::now() const {
    return _base + static_cast<double>(_refreshes) / REFRESH_RATE;
}

void VirtualClock::set(double seconds) {
    _base = seconds;
    // With the count cleared, now() reads exactly `seconds` until the next refresh or advance().
    _refreshes = 0;
}

Clock& clock() {
    return g_installed ? *g_installed : defaultClock();
}

Clock* setClock(Clock* clock) {
    // This reads through clock(), so with nothing installed it returns the default RealClock, not
    // null; passing that back installs it explicitly.
    Clock* previous = &kite::device::clock();
    g_installed = clock;
    return previous;
}

} // namespace device
} // namespace kite

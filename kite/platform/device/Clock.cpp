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

void RealClock::waitForNextRefresh() {
    const PaceTimer::TimePoint current = _timer.now();
    if (_swapWaited) {
        _swapWaited = false;
        _lastRefresh = _swapRefresh;
        return;
    }
    if (!_started) {
        _started = true;
        _lastRefresh = current;
    }
    // The first refresh of the cadence from now on (one that falls exactly
    // on now has come), at least the one after the frame's own; refreshes
    // that went by while the frame ran are skipped, not caught up with.
    const std::chrono::nanoseconds elapsed = current - _lastRefresh;
    const auto refreshes = std::max<std::chrono::nanoseconds::rep>(
        1, (elapsed + refreshPeriod() - std::chrono::nanoseconds(1)) / refreshPeriod());
    _lastRefresh += refreshes * refreshPeriod();
    _timer.sleepUntil(_lastRefresh);
}

void RealClock::swapWaitedForRefresh() {
    _swapWaited = true;
    _swapRefresh = _timer.now();
}

double VirtualClock::now() const {
    return _base + static_cast<double>(_refreshes) / REFRESH_RATE;
}

void VirtualClock::set(double seconds) {
    _base = seconds;
    _refreshes = 0;
}

Clock& clock() {
    return g_installed ? *g_installed : defaultClock();
}

Clock* setClock(Clock* clock) {
    Clock* previous = &kite::device::clock();
    g_installed = clock;
    return previous;
}

} // namespace device
} // namespace kite

#include "platform/device/RunLoop.h"

#include <algorithm>

#include "base/Log.h"
#include "platform/device/Clock.h"
#include "platform/device/DisplayLink.h"
#include "platform/device/MainThreadQueue.h"
#include "platform/device/Surface.h"
#include "platform/device/TerminationSignals.h"
#include "platform/device/TimerQueue.h"

namespace kite {
namespace device {

RunLoop::~RunLoop() {
    for (auto& link : _links) {
        link->detach();
    }
}

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

void RunLoop::schedule(std::shared_ptr<DisplayLink> link) {
    _links.push_back(std::move(link));
}

void RunLoop::unschedule(DisplayLink* link) {
    _links.erase(std::remove_if(_links.begin(), _links.end(),
                                [link](const std::shared_ptr<DisplayLink>& l) { return l.get() == link; }),
                 _links.end());
}

void RunLoop::playScript(const std::vector<InputEvent>& events) {
    _script = events;
    std::stable_sort(_script.begin(), _script.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.timestamp < b.timestamp; });
    _scriptNext = 0;
    _scriptFrom = _refreshes;
    _scriptStart = clock().now();
}

void RunLoop::queueDueScript(double now) {
    const double scriptTime = static_cast<double>(_refreshes - _scriptFrom) / REFRESH_RATE;
    while (_scriptNext < _script.size() && _script[_scriptNext].timestamp <= scriptTime) {
        InputEvent event = _script[_scriptNext++];
        event.timestamp = std::min(_scriptStart + event.timestamp, now);
        _events.push(event);
    }
    if (_scriptNext == _script.size()) {
        _script.clear();
        _scriptNext = 0;
    }
}

bool RunLoop::runOnce() {
    Clock& deviceClock = clock();
    if (_surface && _surface->hasFrameToShow()) {
        deviceClock.waitForRefreshToSwap();
    } else {
        deviceClock.waitForNextRefresh();
    }
    ++_refreshes;
    if (_surface) {
        // The refresh shows what the last frame presented.
        _surface->showPresentedFrame();
        _surface->pollEvents(_events);
    }
    double now = deviceClock.now();
    queueDueScript(now);
    if (_events.deliverDue(now, _handler)) {
        _quit = true;
    }
    if (const int signal = terminationSignal()) {
        log("RunLoop: %s received; ending the run", signal == SIGINT ? "SIGINT" : "SIGTERM");
        clearTerminationSignal();
        _quit = true;
    }
    // Notices other threads posted (a music player reached its end).
    runMainThreadTasks();
    if (_quit) {
        return false;
    }
    // One-shot timers (platform services' retries and delays) fire whatever
    // the director is doing, before the frame.
    TimerQueue::main().fireDue(now);
    // Callbacks may add, invalidate or drop links: fire from a snapshot that
    // keeps every link alive, and skip those no longer scheduled here. The
    // snapshot reuses one buffer from refresh to refresh (a nested runOnce
    // from a callback finds it taken and makes its own).
    Surface* const watched = _surface;
    const uint64_t presentedBefore = watched ? watched->presentedFrames() : 0;
    std::vector<std::shared_ptr<DisplayLink>> snapshot;
    snapshot.swap(_snapshot);
    snapshot.assign(_links.begin(), _links.end());
    bool fired = false;
    for (auto& link : snapshot) {
        if (link->_loop == this && link->refresh(now)) {
            fired = true;
        }
    }
    snapshot.clear();
    _snapshot.swap(snapshot);
    // A link may have replaced the surface: only the one watched counts.
    const bool presented = watched && watched == _surface && watched->presentedFrames() != presentedBefore;
    if (_frameCount == FrameCount::Presentations ? presented : fired) {
        ++_frames;
        _refreshesSinceFrame = 0;
    } else {
        ++_refreshesSinceFrame;
    }
    return !_quit && !(_frameLimit > 0 && _frames >= _frameLimit);
}

int64_t RunLoop::run() {
    int64_t start = _frames;
    if (_quit || (_frameLimit > 0 && _frames >= _frameLimit)) {
        return 0;
    }
    while (runOnce()) {
        // Nothing will ever draw again (the frame driver is gone, e.g. after
        // the director ended): on the virtual clock or in a window alike.
        if (_links.empty() && !inputPending()) {
            log("RunLoop: nothing is scheduled and no input is pending; ending the run");
            break;
        }
        if (_frameCount == FrameCount::Presentations && _refreshesSinceFrame >= STALL_REFRESHES &&
            clock().isVirtual() && !inputPending()) {
            log("RunLoop: nothing was shown for %lld refreshes and no input is pending; ending the run",
                static_cast<long long>(_refreshesSinceFrame));
            break;
        }
    }
    // A window shows a presented frame at the next refresh: the run's last
    // frame gets that refresh too, so the screen ends on it, not on the
    // frame before.
    if (_surface && _surface->hasFrameToShow()) {
        clock().waitForRefreshToSwap();
        _surface->showPresentedFrame();
    }
    return _frames - start;
}

void RunLoop::reset() {
    std::vector<std::shared_ptr<DisplayLink>> links;
    links.swap(_links);
    for (auto& link : links) {
        link->detach();
        link->invalidate();
    }
    _events.clear();
    _script.clear();
    _scriptNext = 0;
    _scriptFrom = 0;
    _scriptStart = 0.0;
    TimerQueue::main().clear();
    _surface = nullptr;
    _handler = nullptr;
    _quit = false;
    _frameCount = FrameCount::Firings;
    _frameLimit = 0;
    _frames = 0;
    _refreshes = 0;
    _refreshesSinceFrame = 0;
}

} // namespace device
} // namespace kite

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

bool RunLoop::runOnce() {
    Clock& deviceClock = clock();
    deviceClock.waitForNextRefresh();
    ++_refreshes;
    if (_surface) {
        // The refresh shows what the last frame presented.
        _surface->showPresentedFrame();
        _surface->pollEvents(_events);
    }
    double now = deviceClock.now();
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
        if (_links.empty() && _events.empty()) {
            log("RunLoop: nothing is scheduled and no input is pending; ending the run");
            break;
        }
        if (_frameCount == FrameCount::Presentations && _refreshesSinceFrame >= STALL_REFRESHES &&
            clock().isVirtual() && _events.empty()) {
            log("RunLoop: nothing was shown for %lld refreshes and no input is pending; ending the run",
                static_cast<long long>(_refreshesSinceFrame));
            break;
        }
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

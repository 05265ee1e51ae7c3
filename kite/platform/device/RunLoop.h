// The application's run loop: once per display refresh it waits for the
// refresh on the device clock, pumps the surface's platform events into the
// event queue, delivers the input that is due to the input handler, runs the
// tasks other threads posted to the main thread (MainThreadQueue.h), fires
// the one-shot timers that are due (TimerQueue), then the scheduled display
// links.
//
// With a VirtualClock installed every refresh advances time by exactly 1/60 s
// and nothing sleeps; with the RealClock the loop runs at 60 Hz. The loop
// stops on a quit request (window closed, requestQuit(), SIGINT or SIGTERM
// while TerminationSignals watches), after a set
// number of frames (see FrameCount for what a frame is), or when no link is
// scheduled and no input is pending. Counting presentations on the virtual
// clock, it also stops when nothing was presented for STALL_REFRESHES
// refreshes with no input pending: nothing could change the picture any
// more, and a run without sleeping would otherwise never end.
//
// Surface and input handler are not owned and must outlive their use here.
// Scheduled display links are held (shared) until invalidated or reset().
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/device/EventQueue.h"

namespace kite {
namespace device {

class DisplayLink;
class Surface;

// What the loop counts as a frame (frames() and the frame limit).
enum class FrameCount {
    Firings,       // a refresh in which some link fired (the default)
    Presentations, // a refresh in which the surface presented a picture
};

class RunLoop {
public:
    RunLoop() = default;
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The process-wide loop the frame driver schedules its link on.
    static RunLoop& main();

    // Whose platform events are pumped each refresh (null: none).
    void setSurface(Surface* surface) { _surface = surface; }
    Surface* surface() const { return _surface; }
    // Who receives due input (null: input is dropped when due).
    void setInputHandler(InputHandler* handler) { _handler = handler; }
    InputHandler* inputHandler() const { return _handler; }
    // Pending input; tests and the touch-script player push into it.
    EventQueue& events() { return _events; }

    size_t scheduledLinkCount() const { return _links.size(); }

    // Ends run() after the current refresh.
    void requestQuit() { _quit = true; }
    bool isQuitRequested() const { return _quit; }

    // 10 s of device time.
    static constexpr int64_t STALL_REFRESHES = 600;

    void setFrameCount(FrameCount count) { _frameCount = count; }
    FrameCount frameCount() const { return _frameCount; }
    // Stops run() once this many frames have run in total (0: no limit).
    void setFrameLimit(int64_t frames) { _frameLimit = frames; }
    int64_t frameLimit() const { return _frameLimit; }
    int64_t frames() const { return _frames; }
    int64_t refreshes() const { return _refreshes; }

    // One refresh. False when the loop should stop (quit or frame limit).
    bool runOnce();
    // Refreshes until runOnce() says stop. It also stops, with a log line,
    // once nothing can happen any more (no link scheduled and no input
    // pending), on either clock. Returns the frames run by this call.
    int64_t run();

    // Invalidates every scheduled link, drops every pending one-shot timer and
    // forgets queue, surface, handler, quit request, limit, counters and what
    // a frame is.
    void reset();

private:
    friend class DisplayLink;
    void schedule(std::shared_ptr<DisplayLink> link);
    void unschedule(DisplayLink* link);

    std::vector<std::shared_ptr<DisplayLink>> _links;
    // Storage for the links fired in one refresh; empty between refreshes.
    std::vector<std::shared_ptr<DisplayLink>> _snapshot;
    EventQueue _events;
    Surface* _surface = nullptr;
    InputHandler* _handler = nullptr;
    bool _quit = false;
    FrameCount _frameCount = FrameCount::Firings;
    int64_t _frameLimit = 0;
    int64_t _frames = 0;
    int64_t _refreshes = 0;
    int64_t _refreshesSinceFrame = 0;
};

} // namespace device
} // namespace kite

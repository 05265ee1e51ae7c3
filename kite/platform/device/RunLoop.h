// The application's run loop: once per display refresh it waits for the
// refresh on the device clock, has the surface show the frame presented
// since the last refresh, pumps the surface's platform events into the
// event queue, adds the scripted input that is due (playScript), delivers
// the input that is due to the input handler, runs the tasks other threads
// posted to the main thread (MainThreadQueue.h), fires the one-shot timers
// that are due (TimerQueue), then the scheduled display links.
//
// With a VirtualClock installed every refresh advances time by exactly 1/60 s
// and nothing sleeps; with the RealClock the loop runs at 60 Hz. The loop
// stops on a quit request (window closed, requestQuit(), SIGINT or SIGTERM
// while TerminationSignals watches), after a set
// number of frames (see FrameCount for what a frame is), or when no link is
// scheduled and no input is pending. Counting presentations on the virtual
// clock, it also stops when nothing was presented for STALL_REFRESHES
// refreshes with no input pending: nothing could change the picture any
// more, and a run without sleeping would otherwise never end. However it
// stops, a frame presented in the last refresh is shown at one more
// refresh before run() returns, so the screen ends on the run's last frame.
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
    // Pending input; tests and the platform push into it.
    EventQueue& events() { return _events; }
    // Plays scripted input (a touch script, TouchScript.h), in place of any
    // script played before. Each event's time (seconds) counts from now in
    // the loop's refreshes, 1/60 s each, as the virtual clock counts time,
    // in a window as off-screen: the event is delivered in the first refresh
    // whose count reaches its time, before that refresh's frame, stamped
    // with the device time now plus its time (or the refresh's time, where
    // that is earlier). A refresh whose frame ran long (a game loading its
    // resources on the real clock) therefore uses up no more of the
    // script's time than a quick one, and a script delivers each event
    // before the same frame in a window as off-screen.
    void playScript(const std::vector<InputEvent>& events);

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
    // forgets queue, script, surface, handler, quit request, limit, counters
    // and what a frame is.
    void reset();

private:
    friend class DisplayLink;
    void schedule(std::shared_ptr<DisplayLink> link);
    void unschedule(DisplayLink* link);
    // Moves the script's events that are due in this refresh into the queue.
    void queueDueScript(double now);
    bool inputPending() const { return !_events.empty() || _scriptNext < _script.size(); }

    std::vector<std::shared_ptr<DisplayLink>> _links;
    // Storage for the links fired in one refresh; empty between refreshes.
    std::vector<std::shared_ptr<DisplayLink>> _snapshot;
    EventQueue _events;
    // The script played, in time order (times from its start), the next
    // event to queue, the refresh count and device time it started at.
    std::vector<InputEvent> _script;
    size_t _scriptNext = 0;
    int64_t _scriptFrom = 0;
    double _scriptStart = 0.0;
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

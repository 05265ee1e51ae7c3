// Touch scripts: parsing arbitrary text, then queueing and delivering what
// parsed (samples and controllers included), as an off-screen run does.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/device/EventQueue.h"
#include "platform/device/GameControllers.h"
#include "platform/device/MotionManager.h"
#include "platform/device/TouchScript.h"

namespace {

using namespace kite::device;

// Counts what arrives and checks what a handler may rely on.
class CheckingHandler : public InputHandler {
public:
    int delivered = 0;
    // Every touch callback, whatever its phase, goes through touches(), so all four get the same
    // checks.
    void touchesBegan(int count, const intptr_t ids[], const float xs[], const float ys[],
                      double t) override {
        touches(count, ids, xs, ys, t);
    }
    void touchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[],
                      double t) override {
        touches(count, ids, xs, ys, t);
    }
    void touchesEnded(int count, const intptr_t ids[], const float xs[], const float ys[],
                      double t) override {
        touches(count, ids, xs, ys, t);
    }
    void touchesCancelled(int count, const intptr_t ids[], const float xs[], const float ys[],
                          double t) override {
        touches(count, ids, xs, ys, t);
    }
    // Key and lifecycle callbacks carry only a timestamp, which event() checks.
    void keyPressed(KeyCode, double t) override { event(t); }
    void keyReleased(KeyCode, double t) override { event(t); }
    void didEnterBackground(double t) override { event(t); }
    void willEnterForeground(double t) override { event(t); }

private:
    // The ids are ignored; xs and ys are read for exactly count entries, so a positive count with
    // any non-finite coordinate fails.
    void touches(int count, const intptr_t[], const float xs[], const float ys[], double t) {
        FUZZ_CHECK(count > 0);
        for (int i = 0; i < count; ++i) FUZZ_CHECK(std::isfinite(xs[i]) && std::isfinite(ys[i]));
        event(t);
    }
    void event(double t) {
        // The same rule as for parsed timestamps: finite and not negative. This holds after
        // scheduling from a base of 0.0 too.
        FUZZ_CHECK(std::isfinite(t) && t >= 0.0);
        ++delivered;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<InputEvent> events;
    // A failed parse must leave nothing behind, not even the events read before the error.
    if (!parseTouchScript(text, "fuzz", events)) {
        FUZZ_CHECK(events.empty());
        return 0;
    }
    for (const InputEvent& e : events) FUZZ_CHECK(std::isfinite(e.timestamp) && e.timestamp >= 0.0);

    // Samples and controllers go to their device services.
    MotionManager::shared().startAccelerometerUpdates([](const AccelerometerSample& s) {
        // Each accelerometer sample from the script must reach the service with finite axes and a
        // usable timestamp.
        FUZZ_CHECK(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
        FUZZ_CHECK(std::isfinite(s.timestamp) && s.timestamp >= 0.0);
    });
    GameControllers& controllers = GameControllers::shared();
    controllers.reset();
    int connected = 0;
    // Connect adds one and disconnect takes one away, so the total is the number of controllers
    // still present.
    controllers.addObserver([&connected](const ControllerInfo&) { ++connected; },
                            [&connected](const ControllerInfo&) { --connected; });

    EventQueue queue;
    scheduleTouchScript(events, 0.0, queue);
    CheckingHandler handler;
    // HUGE_VAL as the deadline makes every queued event due, so this one call delivers them all.
    queue.deliverDue(HUGE_VAL, &handler);
    FUZZ_CHECK(queue.empty());
    // A controller is announced once and leaves once.
    FUZZ_CHECK(connected == static_cast<int>(controllers.controllers().size()));
    // Resetting and stopping here keeps this input's controllers and accelerometer callback out of
    // the next run.
    controllers.reset();
    MotionManager::shared().stopAccelerometerUpdates();
    return 0;
}

// kite::EventListenerAcceleration: receives accelerometer samples.
//
// Ownership: as for every listener (see base/EventListener.h). The sample
// pointer handed to the callback points into the event and is valid only
// during the call.
#pragma once

#include <functional>

#include "base/EventListener.h"

namespace kite {

class Acceleration;

class EventListenerAcceleration : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__kt_acceleration";

    using Callback = std::function<void(Acceleration*, Event*)>;

    // Autoreleased. Null when memory runs out.
    static EventListenerAcceleration* create(const Callback& callback);

    ~EventListenerAcceleration() override;

    // Always true; with an empty callback events are simply not delivered.
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    Callback onAccelerationEvent;

protected:
    EventListenerAcceleration();
    bool init(const Callback& callback);
};

} // namespace kite

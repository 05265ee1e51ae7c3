// kite::EventTouch: one platform touch report (touches beginning, moving,
// ending or being cancelled) as the GL view hands it to the dispatcher.
//
// Ownership: the touches are plain pointers; the GL view keeps each Touch
// alive at least until the dispatch of this event has returned.
#pragma once

#include <vector>

#include "base/Event.h"

namespace kite {

class Touch;

class EventTouch : public Event {
public:
    // The most touches the GL view tracks at once.
    static constexpr int MAX_TOUCHES = 15;

    enum class EventCode {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    // The event code is left unset (BEGAN); the producer sets it before each
    // dispatch.
    EventTouch();
    ~EventTouch() override;

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }

    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }
    void addTouch(Touch* touch) { _touches.push_back(touch); }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;  // not retained
};

} // namespace kite

// kite::EventListenerCustom: receives the custom events of one name. The
// event name is the listener id, so the listener hears exactly the events
// dispatched under that name.
//
// Ownership: as for every listener (see base/EventListener.h). The usual way
// to make one is EventDispatcher::addCustomEventListener, which also
// registers it with fixed priority 1.
#pragma once

#include <functional>
#include <string>

#include "base/EventListener.h"

namespace kite {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    // Autoreleased. Null when memory runs out.
    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);

    ~EventListenerCustom() override;

    // False when the listener was made with an empty callback.
    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    EventListenerCustom();
    bool init(const ListenerID& listenerId, const Callback& callback);

private:
    Callback _onCustomEvent;
};

} // namespace kite

// kite::EventCustom: a named notification (the director's frame events, the
// animate action's frame announcements, or anything a game defines). The name
// is also the listener id its listeners are registered under.
//
// Ownership: the user data is an untyped pointer the producer owns; listeners
// may read it only during the dispatch.
#pragma once

#include <string>

#include "base/Event.h"

namespace kite {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);
    ~EventCustom() override;

    const std::string& getEventName() const { return _eventName; }

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace kite

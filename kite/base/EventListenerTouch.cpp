/*
 * Makes the two touch listener kinds. Both register with an empty event callable, because the
 * dispatcher calls their touch callbacks directly, so each kind's availability rests only on its
 * user callbacks. One-by-one listeners also carry the swallow flag and the claimed-touch list that
 * the dispatcher maintains; all-at-once listeners carry only callbacks.
 */
#include "base/EventListenerTouch.h"

#include <new>

#include "base/Log.h"

namespace kite {

// ---- One by one ----

EventListenerTouchOneByOne::EventListenerTouchOneByOne() = default;

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() = default;

bool EventListenerTouchOneByOne::init() {
    // The dispatcher calls the touch callbacks itself; there is no event callable.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (!listener) {
        log("EventListenerTouchOneByOne: out of memory");
        return nullptr;
    }
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::checkAvailable() {
    // Only onTouchBegan is required: it decides claims, and the other three phases go to claimed
    // touches only.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    // Starts from create, so the copy is unregistered and paused whatever this listener's state.
    EventListenerTouchOneByOne* copy = create();
    if (!copy) return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->_needSwallow = _needSwallow;
    return copy;
}

// ---- All at once ----

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce() = default;

EventListenerTouchAllAtOnce::~EventListenerTouchAllAtOnce() = default;

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (!listener) {
        log("EventListenerTouchAllAtOnce: out of memory");
        return nullptr;
    }
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    // Any single callback suffices; e.g. a listener with only onTouchesEnded set is accepted and
    // acts on ended touches alone.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    // The copy gets the four callbacks; this kind has no swallow flag or claimed list to carry
    // over.
    EventListenerTouchAllAtOnce* copy = create();
    if (!copy) return nullptr;
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

} // namespace kite

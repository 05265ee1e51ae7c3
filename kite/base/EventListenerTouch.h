// The two touch listener kinds.
//
// kite::EventListenerTouchOneByOne gets each touch on its own: onTouchBegan
// decides whether the listener claims the touch; the later phases of a
// claimed touch go to onTouchMoved / onTouchEnded / onTouchCancelled. With
// swallowing on, a touch this listener claims is withheld from listeners
// after it (and from all-at-once listeners).
//
// kite::EventListenerTouchAllAtOnce gets, per event, the list of touches that
// no swallowing one-by-one listener claimed.
//
// Ownership: as for every listener (see base/EventListener.h). The claimed
// touches are plain pointers; the dispatcher drops a touch from every
// listener it holds once the touch has ended or been cancelled, and clears
// the list of a listener it removes.
#pragma once

#include <functional>
#include <vector>

#include "base/EventListener.h"

namespace kite {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__kt_touch_one_by_one";

    using TouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    // Autoreleased; no callbacks, swallowing off. Null when memory runs out.
    static EventListenerTouchOneByOne* create();

    ~EventListenerTouchOneByOne() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    // Touches this listener claimed at BEGAN and that have not ended yet.
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

    // True once onTouchBegan is set.
    bool checkAvailable() override;
    // Copies the four callbacks and the swallowing flag. The claimed touches
    // are not copied: a clone claims its own touches.
    EventListenerTouchOneByOne* clone() override;

    // Returning true claims the touch.
    TouchBeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

protected:
    EventListenerTouchOneByOne();
    bool init();

private:
    friend class EventDispatcher;

    std::vector<Touch*> _claimedTouches;  // not retained
    bool _needSwallow = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__kt_touch_all_at_once";

    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    // Autoreleased; no callbacks. Null when memory runs out.
    static EventListenerTouchAllAtOnce* create();

    ~EventListenerTouchAllAtOnce() override;

    // True once any of the four callbacks is set; the empty ones are skipped.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce();
    bool init();
};

} // namespace kite

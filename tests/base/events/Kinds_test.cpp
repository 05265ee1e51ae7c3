// The event and listener kinds: their fresh state, what each listener needs
// to be accepted, how each routes its events, clones, and the routing of
// events by type and name.
#include <gtest/gtest.h>

#include "EventsFixture.h"
#include "base/EventAcceleration.h"
#include "base/EventFocus.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerFocus.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"

using kite::Event;
using kite::EventCustom;
using kite::EventKeyboard;
using kite::EventListener;
using kite::EventMouse;
using kite::Touch;
using kitetest::DispatcherTest;
using kitetest::Journal;

namespace {

// An event of a type no listener kind handles.
class ControllerEvent : public Event {
public:
    ControllerEvent() : Event(Type::GAME_CONTROLLER) {}
};

} // namespace

// A fresh event of each of three kinds starts unstopped with no current target; the custom one
// also keeps its name and has no user data, and the touch event starts with an empty touch list.
TEST(Events, NewEventIsNotStoppedAndHasNoTarget) {
    EventCustom custom("x");
    kite::EventTouch touch;
    EventKeyboard key(EventKeyboard::KeyCode::KEY_A, true);
    for (Event* e : std::vector<Event*>{&custom, &touch, &key}) {
        EXPECT_FALSE(e->isStopped());
        EXPECT_EQ(e->getCurrentTarget(), nullptr);
    }
    EXPECT_EQ(custom.getType(), Event::Type::CUSTOM);
    EXPECT_EQ(touch.getType(), Event::Type::TOUCH);
    EXPECT_TRUE(touch.getTouches().empty());
    EXPECT_EQ(custom.getEventName(), "x");
    EXPECT_EQ(custom.getUserData(), nullptr);
}

TEST(Events, FocusEventTakesLosingThenGettingWidget) {
    int a = 0, b = 0;
    // The widgets are only compared as pointer values, so the addresses of two local ints serve as
    // two distinct widgets.
    auto* losing = reinterpret_cast<kite::ui::Widget*>(&a);
    auto* getting = reinterpret_cast<kite::ui::Widget*>(&b);
    // The constructor takes the widget losing focus first and the one getting it second, and the
    // two getters must return them in that order.
    kite::EventFocus focus(losing, getting);
    EXPECT_EQ(focus.getType(), Event::Type::FOCUS);
    EXPECT_EQ(focus.getWidgetLosingFocus(), losing);
    EXPECT_EQ(focus.getWidgetGettingFocus(), getting);
}

TEST(Events, AccelerationEventHoldsItsOwnCopyOfTheSample) {
    kite::Acceleration sample(0.25, -0.5, 1.0, 42.0);
    kite::EventAcceleration event(sample);
    // Changing the sample after the event is built must not show through the event, which proves
    // the event holds its own copy: x stays 0.25.
    sample.x = 9.0;  // the device layer overwrites its record with the next sample
    EXPECT_EQ(event.getType(), Event::Type::ACCELERATION);
    EXPECT_EQ(event.getAcceleration().x, 0.25);
    EXPECT_EQ(event.getAcceleration().y, -0.5);
    EXPECT_EQ(event.getAcceleration().z, 1.0);
    EXPECT_EQ(event.getAcceleration().timestamp, 42.0);
}

TEST(Touches, FirstInfoSetsAllThreePointsLaterInfoMovesCurrentToPrevious) {
    Touch touch;
    // A default touch has id 0 before any info is set.
    EXPECT_EQ(touch.getId(), 0);
    // The first call sets start, previous and current all to the same point, (10, 20).
    touch.setTouchInfo(3, 10.0f, 20.0f);
    EXPECT_EQ(touch.getId(), 3);
    EXPECT_EQ(touch.getStartLocationInView(), kite::Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), kite::Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getLocationInView(), kite::Vec2(10.0f, 20.0f));

    // A later call keeps the start, moves the old current (10, 20) into previous and stores (15,
    // 5) as current.
    touch.setTouchInfo(3, 15.0f, 5.0f);
    EXPECT_EQ(touch.getStartLocationInView(), kite::Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), kite::Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getLocationInView(), kite::Vec2(15.0f, 5.0f));

    // The third call shifts again: previous becomes (15, 5) while the start stays at (10, 20).
    touch.setTouchInfo(3, 16.0f, 6.0f);
    EXPECT_EQ(touch.getStartLocationInView(), kite::Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), kite::Vec2(15.0f, 5.0f));
}

// ---- Listener kinds ----

TEST(ListenerKinds, FreshListenersAreUnregisteredPausedAndEnabled) {
    // Seven listeners, one of each kind, in the same order as the expected table below, so index i
    // of both vectors describes one listener.
    std::vector<EventListener*> all{
        kite::EventListenerTouchOneByOne::create(), kite::EventListenerTouchAllAtOnce::create(),
        kite::EventListenerKeyboard::create(),      kite::EventListenerMouse::create(),
        kite::EventListenerAcceleration::create(nullptr), kite::EventListenerCustom::create("n", nullptr),
        kite::EventListenerFocus::create(),
    };
    // Each kind has a fixed listener id, except the custom listener, whose id is the event name it
    // was created with.
    const std::vector<std::pair<EventListener::Type, std::string>> expected{
        {EventListener::Type::TOUCH_ONE_BY_ONE, "__kt_touch_one_by_one"},
        {EventListener::Type::TOUCH_ALL_AT_ONCE, "__kt_touch_all_at_once"},
        {EventListener::Type::KEYBOARD, "__kt_keyboard"},
        {EventListener::Type::MOUSE, "__kt_mouse"},
        {EventListener::Type::ACCELERATION, "__kt_acceleration"},
        {EventListener::Type::CUSTOM, "n"},
        {EventListener::Type::FOCUS, "__kt_focus_event"},
    };
    for (size_t i = 0; i < all.size(); ++i) {
        // Tags every failure with the expected id, so a mismatch names the kind at fault.
        SCOPED_TRACE(expected[i].second);
        ASSERT_NE(all[i], nullptr);
        EXPECT_EQ(all[i]->getType(), expected[i].first);
        EXPECT_EQ(all[i]->getListenerID(), expected[i].second);
        EXPECT_FALSE(all[i]->isRegistered());
        // A listener is paused until a dispatcher registers it, yet enabled from the start.
        EXPECT_TRUE(all[i]->isPaused());
        EXPECT_TRUE(all[i]->isEnabled());
        EXPECT_EQ(all[i]->getAssociatedNode(), nullptr);
    }
    auto* oneByOne = static_cast<kite::EventListenerTouchOneByOne*>(all[0]);
    // A new one-by-one touch listener neither swallows touches nor holds any claimed touch.
    EXPECT_FALSE(oneByOne->isSwallowTouches());
    EXPECT_TRUE(oneByOne->getClaimedTouches().empty());
    // No dispatcher holds these listeners, so they are left to the pool, which is drained here.
    kitetest::drainPool();
}

TEST(ListenerKinds, AvailabilityFollowsTheRequiredCallbacks) {
    auto* keyboard = kite::EventListenerKeyboard::create();
    // A keyboard listener with no callback is not accepted; setting onKeyReleased alone is enough
    // to make it available.
    EXPECT_FALSE(keyboard->checkAvailable());
    keyboard->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
    EXPECT_TRUE(keyboard->checkAvailable());

    // Mouse and acceleration listeners are accepted with no callback at all, while a custom or a
    // focus listener needs its one callback.
    EXPECT_TRUE(kite::EventListenerMouse::create()->checkAvailable());
    EXPECT_TRUE(kite::EventListenerAcceleration::create(nullptr)->checkAvailable());
    EXPECT_FALSE(kite::EventListenerCustom::create("n", nullptr)->checkAvailable());
    EXPECT_TRUE(kite::EventListenerCustom::create("n", [](EventCustom*) {})->checkAvailable());

    auto* focus = kite::EventListenerFocus::create();
    EXPECT_FALSE(focus->checkAvailable());
    focus->onFocusChanged = [](kite::ui::Widget*, kite::ui::Widget*) {};
    EXPECT_TRUE(focus->checkAvailable());
    kitetest::drainPool();
}

using Routing = DispatcherTest;

TEST_F(Routing, CustomEventReachesExactlyTheListenersOfItsName) {
    // Two listeners share the name "director_after_draw" at priority 1 and one listens to
    // "director_after_visit"; each dispatch reaches only its own name, equal priorities in
    // registration order, and a name nobody listens to reaches no one.
    customAt("director_after_draw", "draw1", 1);
    customAt("director_after_visit", "visit", 1);
    customAt("director_after_draw", "draw2", 1);
    EXPECT_EQ(dispatchCustom("director_after_draw"), (Journal{"draw1", "draw2"}));
    EXPECT_EQ(dispatchCustom("director_after_visit"), (Journal{"visit"}));
    EXPECT_TRUE(dispatchCustom("nobody").empty());
}

TEST_F(Routing, AddCustomEventListenerRegistersWithPriorityOneAndUserDataArrives) {
    void* seen = nullptr;
    int payload = 7;
    // addCustomEventListener both creates and registers the listener, with fixed priority 1, and
    // it is active at once.
    kite::EventListenerCustom* l =
        dispatcher->addCustomEventListener("n", [&seen](EventCustom* e) { seen = e->getUserData(); });
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->isRegistered());
    EXPECT_FALSE(l->isPaused());
    EXPECT_EQ(l->getFixedPriority(), 1);
    // The user data pointer given to dispatchCustomEvent is exactly the one the callback reads
    // back.
    dispatcher->dispatchCustomEvent("n", &payload);
    EXPECT_EQ(seen, &payload);

    // With a null callback a listener still comes back but is not registered, in line with
    // checkAvailable refusing it.
    kite::EventListenerCustom* empty = dispatcher->addCustomEventListener("n", nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isRegistered());
}

TEST_F(Routing, StoppedCustomEventIsHiddenFromLaterListenersAndStaysStopped) {
    dispatcher->addCustomEventListener("n", [this](EventCustom* e) {
        journal.push_back("first");
        // Stopping propagation here hides the event from the second listener, and the event still
        // reads as stopped after dispatchEvent returns.
        e->stopPropagation();
    });
    dispatcher->addCustomEventListener("n", [this](EventCustom*) { journal.push_back("second"); });
    EventCustom event("n");
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(journal, (Journal{"first"}));
    EXPECT_TRUE(event.isStopped());
}

// One event object is dispatched twice; the stop from the first dispatch must not carry over, so
// the journal reads first, then first and second.
TEST_F(Routing, ReusedEventStoppedInAnEarlierDispatchIsDeliveredAgain) {
    bool stop = true;
    dispatcher->addCustomEventListener("n", [&](EventCustom* e) {
        journal.push_back("first");
        if (stop) e->stopPropagation();
    });
    dispatcher->addCustomEventListener("n", [this](EventCustom*) { journal.push_back("second"); });
    EventCustom event("n");  // the director keeps its frame events like this
    dispatcher->dispatchEvent(&event);
    stop = false;
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(journal, (Journal{"first", "first", "second"}));
}

TEST_F(Routing, DisabledDispatcherDeliversNothing) {
    customAt("n", "l", 1);
    // Turning the dispatcher off makes dispatch deliver nothing; turning it back on restores
    // delivery to the listener, which stayed registered throughout.
    dispatcher->setEnabled(false);
    EXPECT_TRUE(dispatchCustom("n").empty());
    dispatcher->setEnabled(true);
    EXPECT_EQ(dispatchCustom("n"), (Journal{"l"}));
}

TEST_F(Routing, KeyboardPressGoesToPressedReleaseToReleasedEmptyOnesDoNothing) {
    auto* keys = kite::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) {
        // The key code is journaled as its integer value, which the test expects to be 6 for
        // KEY_BACK.
        journal.push_back("pressed " + std::to_string(static_cast<int>(code)));
    };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);

    EventKeyboard back(EventKeyboard::KeyCode::KEY_BACK, true);
    dispatcher->dispatchEvent(&back);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher->dispatchEvent(&released);  // no onKeyReleased: nothing
    EXPECT_EQ(journal, (Journal{"pressed 6"}));

    // Once onKeyReleased is set on the already registered listener, the same release event reaches
    // it with no need to register again.
    keys->onKeyReleased = [this](EventKeyboard::KeyCode, Event*) { journal.push_back("released"); };
    dispatcher->dispatchEvent(&released);
    EXPECT_EQ(journal, (Journal{"pressed 6", "released"}));
}

TEST_F(Routing, MouseEventTypesRouteToTheirCallbacksAndUnsetOnesAreSkipped) {
    auto* mouse = kite::EventListenerMouse::create();
    // record builds a callback that journals its label and the cursor x, so each entry shows which
    // callback ran for which event.
    auto record = [this](const std::string& what) {
        return [this, what](EventMouse* e) {
            journal.push_back(what + " " + std::to_string(static_cast<int>(e->getCursorX())));
        };
    };
    mouse->onMouseDown = record("down");
    mouse->onMouseUp = record("up");
    mouse->onMouseMove = record("move");
    // onMouseScroll left empty.
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);

    // Event types 0 to 5 are dispatched with cursor x set to ten times the type; only types 1, 2
    // and 3 must leave an entry (down 10, up 20, move 30), and the others produce nothing,
    // onMouseScroll being left unset.
    for (int type = 0; type <= 5; ++type) {
        EventMouse e(static_cast<EventMouse::MouseEventType>(type));
        e.setCursorPosition(static_cast<float>(type * 10), 0.0f);
        dispatcher->dispatchEvent(&e);
    }
    EXPECT_EQ(journal, (Journal{"down 10", "up 20", "move 30"}));
}

TEST_F(Routing, AccelerationListenerGetsTheSampleAndAnEmptyOneIsSkipped) {
    double seenX = 0.0;
    auto* accel = kite::EventListenerAcceleration::create([&seenX](kite::Acceleration* a, Event*) { seenX = a->x; });
    auto* empty = kite::EventListenerAcceleration::create(nullptr);
    // The listener with no callback sits at priority 1, ahead of the real one at 2, so the test
    // shows it is skipped without cutting off delivery to the next one.
    dispatcher->addEventListenerWithFixedPriority(empty, 1);
    dispatcher->addEventListenerWithFixedPriority(accel, 2);
    kite::EventAcceleration event(kite::Acceleration(0.5, 0.0, 0.0, 1.0));
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(seenX, 0.5);
}

TEST_F(Routing, FocusEventsReachFocusListeners) {
    int a = 0;
    auto* widget = reinterpret_cast<kite::ui::Widget*>(&a);
    auto* focus = kite::EventListenerFocus::create();
    // Journals "null" for a missing losing widget and "w" when the getting widget is the one
    // dispatched, so "focus null w" proves both arguments arrived in order.
    focus->onFocusChanged = [this, widget](kite::ui::Widget* losing, kite::ui::Widget* getting) {
        journal.push_back(std::string("focus ") + (losing == nullptr ? "null" : "?") + (getting == widget ? " w" : " ?"));
    };
    dispatcher->addEventListenerWithFixedPriority(focus, 1);

    kite::EventFocus event(nullptr, widget);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(journal, (Journal{"focus null w"}));
}

TEST_F(Routing, GameControllerEventsReachNoListenerKind) {
    auto* keys = kite::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { journal.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    auto* mouse = kite::EventListenerMouse::create();
    mouse->onMouseDown = [this](EventMouse*) { journal.push_back("mouse"); };
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);
    auto* focus = kite::EventListenerFocus::create();
    focus->onFocusChanged = [this](kite::ui::Widget*, kite::ui::Widget*) { journal.push_back("focus"); };
    dispatcher->addEventListenerWithFixedPriority(focus, 1);
    // Four listener kinds, each with a callback that journals, are registered before the
    // game-controller event is dispatched, and the journal must stay empty.
    dispatcher->addEventListenerWithFixedPriority(oneByOne("touch"), 1);

    ControllerEvent event;
    dispatcher->dispatchEvent(&event);
    EXPECT_TRUE(journal.empty());
}

// Custom names are free text: one that equals a kind's id must not reach
// that kind's callbacks with an event of the wrong class.
TEST_F(Routing, CustomEventNamedLikeAKindsIdReachesNoCallbackOfThatKind) {
    dispatcher->addEventListenerWithFixedPriority(oneByOne("touch"), 1);
    auto* keys = kite::EventListenerKeyboard::create();
    keys->onKeyPressed = keys->onKeyReleased = [this](EventKeyboard::KeyCode, Event*) { journal.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    auto* mouse = kite::EventListenerMouse::create();
    mouse->onMouseDown = mouse->onMouseUp = mouse->onMouseMove = mouse->onMouseScroll = [this](EventMouse*) {
        journal.push_back("mouse");
    };
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);
    dispatcher->addEventListenerWithFixedPriority(
        kite::EventListenerAcceleration::create([this](kite::Acceleration*, Event*) { journal.push_back("accel"); }), 1);
    auto* focus = kite::EventListenerFocus::create();
    focus->onFocusChanged = [this](kite::ui::Widget*, kite::ui::Widget*) { journal.push_back("focus"); };
    dispatcher->addEventListenerWithFixedPriority(focus, 1);

    // A custom event named after each kind's fixed id must reach none of those kinds' callbacks.
    for (const char* id : {"__kt_touch_one_by_one", "__kt_keyboard", "__kt_mouse", "__kt_acceleration",
                           "__kt_focus_event"}) {
        EXPECT_TRUE(dispatchCustom(id).empty()) << id;
    }
    // And a custom listener filed under a kind's id ignores that kind's events,
    // touches included.
    customAt("__kt_touch_one_by_one", "custom-touch", 1);
    // Custom listeners filed under the two touch ids must not see touch events: only the
    // one-by-one touch listener journals the began and ended of touch 0.
    customAt("__kt_touch_all_at_once", "custom-touches", 1);
    kite::Touch* t = newTouch(0);
    // Clears whatever the loop above left, so the check sees only the touch entries.
    journal.clear();
    dispatchTouches(Code::BEGAN, {t});
    dispatchTouches(Code::ENDED, {t});
    EXPECT_EQ(journal, (Journal{"touch began 0", "touch ended 0"}));
    // A custom listener under the keyboard id likewise leaves the key press to the keyboard
    // listener alone.
    customAt("__kt_keyboard", "custom", 1);
    EventKeyboard e(EventKeyboard::KeyCode::KEY_A, true);
    journal.clear();
    dispatcher->dispatchEvent(&e);
    EXPECT_EQ(journal, (Journal{"key"}));
}

TEST_F(Routing, CloneActsOnItsOwnCopiesOfTheCallbacks) {
    auto* original = kite::EventListenerKeyboard::create();
    original->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { journal.push_back("copied"); };
    dispatcher->addEventListenerWithFixedPriority(original, 1);

    // The clone starts unregistered and paused, like a newly created listener.
    kite::EventListenerKeyboard* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    dispatcher->removeEventListener(original);
    // The original is removed and its callback replaced; had the clone shared the original's
    // callback, the dispatch below would journal "original".
    original->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { journal.push_back("original"); };
    dispatcher->addEventListenerWithFixedPriority(copy, 1);

    EventKeyboard e(EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&e);
    EXPECT_EQ(journal, (Journal{"copied"}));

    kite::EventListenerCustom* custom = kite::EventListenerCustom::create("named", [](EventCustom*) {});
    // A cloned custom listener keeps the event name as its id.
    EXPECT_EQ(custom->clone()->getListenerID(), "named");
}

TEST_F(Routing, DisabledListenerStaysRegisteredButIsSkipped) {
    kite::EventListenerCustom* l = customAt("n", "l", 1);
    // A disabled listener receives nothing yet stays registered, and enabling it again restores
    // delivery.
    l->setEnabled(false);
    EXPECT_TRUE(dispatchCustom("n").empty());
    EXPECT_TRUE(l->isRegistered());
    l->setEnabled(true);
    EXPECT_EQ(dispatchCustom("n"), (Journal{"l"}));
}

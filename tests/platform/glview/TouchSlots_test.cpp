// The GL view's touch entry points: 15 slots, platform ids mapped to slot
// numbers, one touch event per call, touches that live from BEGAN to
// ENDED/CANCELLED.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/GLView.h"
#include "support/LogCapture.h"
#include "PlainGLView.h"

using kite::EventTouch;
using kite::GLView;
using kite::Touch;

namespace {

using glviewtest::PlainGLView;

// One dispatched touch event as a listener saw it.
struct Seen {
    EventTouch::EventCode code;
    std::vector<int> ids;
    std::vector<Touch*> touches;
    std::vector<kite::Vec2> points;
    // The active-touch count read inside the listener, so a test can tell whether a slot is
    // already free while its ENDED or CANCELLED event is being dispatched.
    int activeDuringDispatch;
};

// Puts one listener on the director's dispatcher; every handler adds a Seen to `seen`, in dispatch
// order, so a test can count the events and inspect each one.
class TouchSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = new PlainGLView();
        view->setFrameSize(1136, 640);
        kite::EventDispatcher* dispatcher = kite::Director::getInstance()->getEventDispatcher();
        dispatcher->setEnabled(true); // no GL view is installed in these tests
        listener = kite::EventListenerTouchAllAtOnce::create();
        // The outer lambda fixes the event code, so all four handlers share one recording body and
        // differ only in the code they record.
        auto record = [this](EventTouch::EventCode code) {
            return [this, code](const std::vector<Touch*>& touches, kite::Event*) {
                Seen s{code, {}, touches, {}, GLView::getActiveTouchCount()};
                for (Touch* t : touches) {
                    s.ids.push_back(t->getId());
                    s.points.push_back(t->getLocationInView());
                    // Kept touches get an extra reference of their own. Without it, an ENDED touch
                    // would go with the view's release, and the test could not read it afterwards.
                    // TearDown drops these references.
                    if (keepEndedTouches && (code == EventTouch::EventCode::ENDED)) {
                        t->retain();
                        kept.push_back(t);
                    }
                }
                seen.push_back(s);
            };
        };
        listener->onTouchesBegan = record(EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = record(EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = record(EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = record(EventTouch::EventCode::CANCELLED);
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        for (Touch* t : kept) t->release();
        // The active count is read through a static, so touch state outlives the view. Without
        // this reset, touches left down by one test would hold slots in the next.
        GLView::resetTouchesForTesting();
        GLView::setTouchFactoryForTesting(nullptr);
        view->release();
        // Destroying the director takes its dispatcher and this fixture's listener with it, so
        // each test starts with a fresh listener and an empty `seen`.
        kite::Director::destroyInstance();
    }

    void begin(std::vector<intptr_t> ids, float x = 10, float y = 20) { call(&GLView::handleTouchesBegin, ids, x, y); }
    void move(std::vector<intptr_t> ids, float x = 10, float y = 20) { call(&GLView::handleTouchesMove, ids, x, y); }
    void end(std::vector<intptr_t> ids, float x = 10, float y = 20) { call(&GLView::handleTouchesEnd, ids, x, y); }
    // The position is not checked for cancelled touches, so zero is passed for both coordinates.
    void cancel(std::vector<intptr_t> ids) { call(&GLView::handleTouchesCancel, ids, 0, 0); }

    using Entry = void (GLView::*)(int, const intptr_t[], const float[], const float[]);
    // Builds parallel x and y arrays the same length as `ids`, as the entry points expect, so
    // every touch in one call lands on the same point.
    void call(Entry entry, const std::vector<intptr_t>& ids, float x, float y) {
        std::vector<float> xs(ids.size(), x);
        std::vector<float> ys(ids.size(), y);
        (view->*entry)(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    PlainGLView* view = nullptr;
    kite::EventListenerTouchAllAtOnce* listener = nullptr;
    std::vector<Seen> seen;
    bool keepEndedTouches = false;
    std::vector<Touch*> kept;
};

} // namespace

TEST_F(TouchSlotsTest, RepeatedIdInOneBeganCallBeginsOnce) {
    // The repeated 0xA at the third position is dropped. The two distinct ids take the lowest free
    // slots, 0 and 1, and the event reports those slot numbers, not the platform ids.
    begin({0xA, 0xB, 0xA});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, EventTouch::EventCode::BEGAN);
    EXPECT_EQ(seen[0].ids, (std::vector<int>{0, 1}));
    EXPECT_EQ(GLView::getActiveTouchCount(), 2);

    begin({0xA}); // already down: nothing new, nothing dispatched
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(TouchSlotsTest, EndedTouchesFreeTheirSlotsForTheLowestNewId) {
    begin({0xA, 0xB});
    end({0xA});
    begin({0xC});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].ids, std::vector<int>{0}); // C reuses A's slot
    move({0xB, 0xC});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].code, EventTouch::EventCode::MOVED);
    EXPECT_EQ(seen[3].ids, (std::vector<int>{1, 0})); // in call order, each with its own slot
}

TEST_F(TouchSlotsTest, SixteenthFingerIsIgnoredForItsWholeLife) {
    std::vector<intptr_t> fifteen;
    // Ids 100 to 114 are fifteen fingers filling slots 0 to 14.
    for (intptr_t id = 100; id < 115; ++id) fifteen.push_back(id);
    begin(fifteen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].ids.size(), 15u);
    EXPECT_EQ(seen[0].ids.back(), 14);

    begin({999});
    EXPECT_EQ(seen.size(), 1u); // no touch, no event
    move({999});
    end({999});
    EXPECT_EQ(seen.size(), 1u);

    // A slot freed later does not revive the ignored finger.
    end({100});
    ASSERT_EQ(seen.size(), 2u);
    move({999});
    end({999});
    EXPECT_EQ(seen.size(), 2u);
    // Fifteen fingers began and one ended, so 15 − 1 = 14 are still active.
    EXPECT_EQ(GLView::getActiveTouchCount(), 14);
}

TEST_F(TouchSlotsTest, EndWithAnUnknownIdCarriesOnlyTheKnownTouchAndReleasesIt) {
    keepEndedTouches = true;
    begin({0xA});
    Touch* touchA = seen[0].touches[0];
    move({0xA}, 30, 40);
    // 0x77 never began, so it gets no touch and is left out of the ENDED event.
    end({0xA, 0x77}, 50, 60);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].code, EventTouch::EventCode::ENDED);
    ASSERT_EQ(seen[2].touches.size(), 1u);
    // The same object from BEGAN to ENDED.
    EXPECT_EQ(seen[1].touches[0], touchA);
    EXPECT_EQ(seen[2].touches[0], touchA);
    EXPECT_EQ(seen[2].points[0], kite::Vec2(50, 60));
    // The previous location is the move's point (30, 40). The start location is the point where
    // the touch began, (10, 20), the default of begin().
    EXPECT_EQ(touchA->getPreviousLocationInView(), kite::Vec2(30, 40));
    EXPECT_EQ(touchA->getStartLocationInView(), kite::Vec2(10, 20));
    // Listeners already see the slot free; afterwards the view's reference
    // is gone and only ours is left.
    EXPECT_EQ(seen[2].activeDuringDispatch, 0);
    EXPECT_EQ(GLView::getActiveTouchCount(), 0);
    ASSERT_EQ(kept.size(), 1u);
    // The one reference left is the one added by the listener while recording the ENDED event.
    EXPECT_EQ(touchA->getReferenceCount(), 1u);
}

TEST_F(TouchSlotsTest, CancelFreesTheSlotLikeEnd) {
    begin({0xA, 0xB});
    cancel({0xB});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].code, EventTouch::EventCode::CANCELLED);
    EXPECT_EQ(seen[1].ids, std::vector<int>{1});
    EXPECT_EQ(GLView::getActiveTouchCount(), 1);
}

TEST_F(TouchSlotsTest, CallsWithoutKnownTouchesDispatchNothing) {
    move({0x1});
    end({0x2});
    cancel({0x3});
    view->handleTouchesBegin(0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(seen.empty());
}

TEST_F(TouchSlotsTest, PointsAreMappedThroughTheViewportAndScale) {
    begin({0x1}, 100, 50); // no design resolution: surface pixels as they are
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].points[0], kite::Vec2(100, 50));

    view->setDesignResolutionSize(1024, 768, kite::ResolutionPolicy::SHOW_ALL);
    // Viewport x 141.33, scale 0.8333.
    begin({0x2}, 141.33333f + 100 * 0.8333333f, 120 * 0.8333333f);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[1].points[0].x, 100, 1e-3);
    EXPECT_NEAR(seen[1].points[0].y, 120, 1e-3);
}

TEST_F(TouchSlotsTest, TouchThatCannotBeMadeGivesItsSlotBack) {
    // A factory that returns null stands for a Touch that could not be allocated.
    GLView::setTouchFactoryForTesting([]() -> Touch* { return nullptr; });
    {
        kitetest::LogCapture capture;
        begin({0xA});
        // The capture lives only for this begin call, so the log line it finds comes from the
        // failed allocation.
        EXPECT_TRUE(capture.contains("out of memory"));
    }
    EXPECT_TRUE(seen.empty());
    // The slot taken for 0xA was given back, not left occupied by a touch that was never made.
    EXPECT_EQ(GLView::getActiveTouchCount(), 0);

    GLView::setTouchFactoryForTesting(nullptr);
    begin({0xA}); // the id was not remembered: it can begin now
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].ids, std::vector<int>{0});
}

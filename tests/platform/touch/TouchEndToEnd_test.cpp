// End to end: a platform touch injected at the GL view's entry points travels
// through the director's event dispatcher to the right scene-graph listener,
// which sees it at the right place in GL coordinates.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "platform/GLView.h"
#include "support/HeadlessApp.h"

using kite::Rect;
using kite::Touch;
using kite::Vec2;

namespace {

// One listener callback as the test saw it. id is the engine's touch id, not the platform id
// passed in: 0x100 arrives as 0. location is in GL coordinates.
struct Seen {
    std::string what;  // "<label> <phase>"
    int id;
    Vec2 location;
};

class TouchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        // The orthographic projection maps view points to exactly (x, h - y);
        // the default perspective one is checked on its own below.
        app.director()->setProjection(kite::Director::Projection::_2D);
    }

    // Clears the GLView's touch bookkeeping, so touches a failed test left begun cannot hold slots
    // or ids in the next test.
    void TearDown() override { kite::GLView::resetTouchesForTesting(); }

    // A node covering `area` (GL coordinates, in the scene) with a one-by-one
    // listener that claims touches inside the area.
    kite::EventListenerTouchOneByOne* addArea(const std::string& label, const Rect& area, int z, bool swallow) {
        kite::Node* node = kite::Node::create();
        node->setPosition(area.origin);
        node->setContentSize(area.size);
        scene->addChild(node, z);
        auto* listener = kite::EventListenerTouchOneByOne::create();
        // A swallowing listener that claims a touch keeps it from the listeners below it.
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, label, area](Touch* t, kite::Event*) {
            // Returning false leaves the touch unclaimed, so it goes on to lower listeners, and
            // this listener gets no moved or ended call for it.
            if (!area.containsPoint(t->getLocation())) return false;
            seen.push_back({label + " began", t->getId(), t->getLocation()});
            return true;
        };
        listener->onTouchMoved = [this, label](Touch* t, kite::Event*) {
            seen.push_back({label + " moved", t->getId(), t->getLocation()});
        };
        listener->onTouchEnded = [this, label](Touch* t, kite::Event*) {
            seen.push_back({label + " ended", t->getId(), t->getLocation()});
        };
        // With scene-graph priority the dispatch order follows the node's place in the scene, so
        // the z passed to addArea decides which area hears a touch first.
        node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // The count comes from ids.size(), so the three vectors must have equal length. They are held
    // by value so that data() stays valid for the whole call.
    void begin(std::vector<intptr_t> ids, std::vector<float> xs, std::vector<float> ys) {
        app.glview()->handleTouchesBegin(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void move(std::vector<intptr_t> ids, std::vector<float> xs, std::vector<float> ys) {
        app.glview()->handleTouchesMove(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void end(std::vector<intptr_t> ids, std::vector<float> xs, std::vector<float> ys) {
        app.glview()->handleTouchesEnd(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    std::vector<std::string> whats() const {
        std::vector<std::string> out;
        for (const Seen& s : seen) out.push_back(s.what);
        return out;
    }

    // The fixture's expected GL points follow from this size: with the 2D projection, surface (x,
    // y) becomes (x, 640 - y).
    kitetest::HeadlessApp app;  // 1136 x 640 pixels; design resolution = frame
    kite::Scene* scene = nullptr;
    std::vector<Seen> seen;
};

void expectAt(const Seen& s, float x, float y, float tolerance = 1e-3f) {
    EXPECT_NEAR(s.location.x, x, tolerance) << s.what;
    EXPECT_NEAR(s.location.y, y, tolerance) << s.what;
}

} // namespace

TEST_F(TouchEndToEnd, DispatcherIsOnOnceTheDirectorHasItsGLView) {
    EXPECT_TRUE(app.director()->getEventDispatcher()->isEnabled());
}

TEST_F(TouchEndToEnd, TouchReachesTheListenerOfTheAreaUnderItInGLCoordinates) {
    addArea("left", Rect(0, 0, 568, 640), 0, true);
    addArea("right", Rect(568, 0, 568, 640), 0, true);

    // The surface point (100, 50) maps to GL (100, 640 - 50 = 590), which lies inside the left
    // half (x < 568).
    begin({0x100}, {100.0f}, {50.0f});  // surface pixels, y down
    move({0x100}, {120.0f}, {70.0f});
    end({0x100}, {130.0f}, {80.0f});

    ASSERT_EQ(whats(), (std::vector<std::string>{"left began", "left moved", "left ended"}));
    expectAt(seen[0], 100.0f, 590.0f);
    expectAt(seen[1], 120.0f, 570.0f);
    expectAt(seen[2], 130.0f, 560.0f);
    // The platform id 0x100 is replaced by the engine's first slot id, 0.
    EXPECT_EQ(seen[0].id, 0);
    // Ending the only touch leaves no active touches, so its slot is free again.
    EXPECT_EQ(kite::GLView::getActiveTouchCount(), 0);
}

TEST_F(TouchEndToEnd, TopMostSwallowingNodeTakesTheTouchBeforeTheNodeBelow) {
    addArea("right", Rect(568, 0, 568, 640), 0, true);
    // popup is at z 5, above right at z 0, and both swallow, so wherever they overlap the popup
    // claims the touch and right never sees it.
    auto* popup = addArea("popup", Rect(700, 400, 200, 200), 5, true);

    begin({7}, {750.0f}, {190.0f});  // GL (750, 450): inside both areas
    end({7}, {750.0f}, {190.0f});
    EXPECT_EQ(whats(), (std::vector<std::string>{"popup began", "popup ended"}));
    // The touch ended, so the popup no longer holds it as claimed.
    EXPECT_TRUE(popup->getClaimedTouches().empty());

    seen.clear();
    // GL y = 640 - 600 = 40 is below the popup's span of 400 to 600, so only the right area
    // contains the point.
    begin({8}, {1000.0f}, {600.0f});  // GL (1000, 40): only the right area
    EXPECT_EQ(whats(), (std::vector<std::string>{"right began"}));
    end({8}, {1000.0f}, {600.0f});
}

TEST_F(TouchEndToEnd, TwoFingersGoToTheirOwnAreasWithTheirOwnSlots) {
    addArea("left", Rect(0, 0, 568, 640), 0, true);
    addArea("right", Rect(568, 0, 568, 640), 0, true);

    // Finger 11 at (10, 10) maps to GL (10, 630) in the left area and takes slot 0. Finger 22 at
    // (1100, 630) maps to GL (1100, 10) in the right area and takes slot 1. The end lists 22
    // first, so "right ended" comes before "left ended".
    begin({11, 22}, {10.0f, 1100.0f}, {10.0f, 630.0f});
    end({22, 11}, {1100.0f, 10.0f}, {630.0f, 10.0f});

    ASSERT_EQ(whats(), (std::vector<std::string>{"left began", "right began", "right ended", "left ended"}));
    EXPECT_EQ(seen[0].id, 0);
    EXPECT_EQ(seen[1].id, 1);
    expectAt(seen[0], 10.0f, 630.0f);
    expectAt(seen[1], 1100.0f, 10.0f);
}

TEST_F(TouchEndToEnd, DefaultPerspectiveProjectionPutsTheTouchExactlyWhereTheFlatMappingDoes) {
    // This switches away from the fixture's 2D projection, and the cases below expect the same (x,
    // 640 - y) mapping within 0.01.
    app.director()->setProjection(kite::Director::Projection::DEFAULT);
    addArea("whole", Rect(0, 0, 1136, 640), 0, true);
    struct Case {
        const char* what;
        Vec2 surface;  // pixels, y down
        Vec2 gl;
    };
    // The perspective's z = 0 plane is drawn one unit to one pixel, so a
    // touch lands on what is drawn under it however far from the middle.
    const Case cases[] = {
        {"(100, 200) points at scale 2", Vec2(200, 400), Vec2(200, 240)},
        {"the middle", Vec2(568, 320), Vec2(568, 320)},
        {"near the top left corner", Vec2(2, 3), Vec2(2, 637)},
        {"near the bottom right corner", Vec2(1133, 636), Vec2(1133, 4)},
        {"up and to the right", Vec2(1000, 80), Vec2(1000, 560)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        begin({5}, {c.surface.x}, {c.surface.y});
        end({5}, {c.surface.x}, {c.surface.y});
        ASSERT_EQ(whats(), (std::vector<std::string>{"whole began", "whole ended"}));
        expectAt(seen[0], c.gl.x, c.gl.y, 1e-2f);
    }
}

TEST_F(TouchEndToEnd, DesignResolutionMapsSurfacePixelsToDesignUnits) {
    // Showing a 568 x 320 design on the 1136 x 640 frame scales by 2. The surface point (300, 100)
    // becomes design (150, 50), which is GL (150, 320 - 50 = 270).
    app.glview()->setDesignResolutionSize(568, 320, kite::ResolutionPolicy::SHOW_ALL);  // scale 2
    addArea("whole", Rect(0, 0, 568, 320), 0, true);

    begin({1}, {300.0f}, {100.0f});
    end({1}, {300.0f}, {100.0f});
    ASSERT_EQ(whats(), (std::vector<std::string>{"whole began", "whole ended"}));
    expectAt(seen[0], 150.0f, 270.0f);
}

TEST_F(TouchEndToEnd, ListenerOfANodeNotInTheRunningSceneHearsNothing) {
    kite::Node* offstage = kite::Node::create();
    // The node has no parent yet, so it is retained to keep it alive until the release at the end.
    offstage->retain();
    auto* listener = kite::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, kite::Event*) {
        seen.push_back({"offstage began", 0, Vec2()});
        return true;
    };
    offstage->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, offstage);

    begin({3}, {10.0f}, {10.0f});
    end({3}, {10.0f}, {10.0f});
    // The listener is registered but its node is not in the running scene, so the touch reaches no
    // callback.
    EXPECT_TRUE(seen.empty());

    // Once the node enters the running scene, the listener registered earlier hears new touches
    // without being added again.
    scene->addChild(offstage);  // enters the running scene
    begin({4}, {10.0f}, {10.0f});
    end({4}, {10.0f}, {10.0f});
    EXPECT_EQ(whats(), (std::vector<std::string>{"offstage began"}));
    offstage->release();
}

// Scene and layer bases: the capped frame step, input only between show and
// hide, swallowed touches, broadcasts to every layer or visible layers only,
// the first-entry notice, the back key and the menu layer's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "ShellTestSupport.h"

using shelltest::Journal;
using shelltest::RecordingLayer;
using shelltest::RecordingScene;

namespace {

// A layer that takes input and frames while shown, as the game's layers do.
class InputLayer : public RecordingLayer {
public:
    static InputLayer* Create(Journal* journal, const std::string& name) {
        auto* layer = new InputLayer(journal, name);
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    void OnShow() override {
        MenuLayer::OnShow();
        EnableTouch();
        EnableKeyboard();
        EnableMouse();
        scheduleUpdate();
    }

private:
    using RecordingLayer::RecordingLayer;
};

class Layers : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        scene = RecordingScene::Create(7);
        ASSERT_NE(scene, nullptr);
        scene->retain();  // the tests switch scenes
        app.director()->runWithScene(scene);
        app.tick(2);
        ASSERT_EQ(app.director()->getRunningScene(), scene);
    }
    void TearDown() override {
        for (kite::Touch* touch : touches) touch->release();
        touches.clear();
        if (scene != nullptr) scene->release();
        ShellTest::TearDown();
    }

    // One touch at GL point (x, y): began, then ended.
    void tap(float x, float y) {
        auto* touch = new kite::Touch();
        touches.push_back(touch);
        // Touch points are in view coordinates, y downwards.
        touch->setTouchInfo(static_cast<int>(touches.size()), x, app.glview()->getFrameSize().height - y);
        for (auto code : {kite::EventTouch::EventCode::BEGAN, kite::EventTouch::EventCode::ENDED}) {
            kite::EventTouch event;
            event.setEventCode(code);
            event.setTouches({touch});
            app.director()->getEventDispatcher()->dispatchEvent(&event);
        }
    }
    void key(kite::EventKeyboard::KeyCode code, bool pressed) {
        kite::EventKeyboard event(code, pressed);
        app.director()->getEventDispatcher()->dispatchEvent(&event);
    }
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        lines.swap(journal);
        return lines;
    }

    RecordingScene* scene = nullptr;
    Journal journal;
    std::vector<kite::Touch*> touches;
};

TEST_F(Layers, InitCoversTheDesignSizeAtTheManagersScale) {
    RecordingLayer* layer = RecordingLayer::Create(&journal, "a");
    // The fixture's phone: 1136 x 640 pixels.
    EXPECT_NEAR(layer->getContentSize().width, 1363.2f, 1e-3f);
    EXPECT_FLOAT_EQ(layer->getContentSize().height, 768.0f);
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().x, 0.0f);
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().y, 0.0f);
    EXPECT_FLOAT_EQ(layer->getScaleX(), 640.0f / 768.0f);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 640.0f / 768.0f);
    EXPECT_FLOAT_EQ(layer->GetRunningTime(), 0.0f);
    EXPECT_EQ(layer->GetTouchListener(), nullptr);
}

TEST_F(Layers, FrameStepIsCappedAtOneTwentieth) {
    RecordingLayer* layer = RecordingLayer::Create(&journal, "a");
    struct Case {
        float dt, expected;
    };
    const Case cases[] = {{0.2f, 0.05f}, {0.01f, 0.01f}, {0.05f, 0.05f}, {0.0f, 0.0f}, {1000.0f, 0.05f}};
    float running = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        layer->update(c.dt);
        running += c.expected;
        EXPECT_FLOAT_EQ(layer->GetLastFrameTime(), c.expected);
        EXPECT_FLOAT_EQ(layer->GetRunningTime(), running);
    }
}

TEST_F(Layers, ListenersAndFramesOnlyBetweenShowAndHide) {
    InputLayer* layer = InputLayer::Create(&journal, "a");
    layer->setVisible(false);
    scene->addChild(layer);
    // Hiding a layer that has no listeners removes nothing and fails nothing.
    layer->OnHide();
    tap(10, 10);
    key(kite::EventKeyboard::KeyCode::KEY_BACK, true);
    app.tick(2);
    EXPECT_EQ(take(), Journal{});
    EXPECT_FLOAT_EQ(layer->GetRunningTime(), 0.0f);

    layer->OnShow();
    EXPECT_TRUE(layer->isVisible());
    ASSERT_NE(layer->GetTouchListener(), nullptr);
    EXPECT_TRUE(layer->GetTouchListener()->isSwallowTouches());
    EXPECT_NE(layer->GetKeyboardListener(), nullptr);
    EXPECT_NE(layer->GetMouseListener(), nullptr);
    tap(10, 10);
    key(kite::EventKeyboard::KeyCode::KEY_BACK, true);
    EXPECT_EQ(take(), (Journal{"a OnTouchBegan", "a OnBack"}));
    app.tick(2);
    const float shownTime = layer->GetRunningTime();
    EXPECT_GT(shownTime, 0.0f);

    layer->OnHide();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->GetTouchListener(), nullptr);
    EXPECT_EQ(layer->GetKeyboardListener(), nullptr);
    EXPECT_EQ(layer->GetMouseListener(), nullptr);
    tap(10, 10);
    key(kite::EventKeyboard::KeyCode::KEY_BACK, true);
    app.tick(2);
    EXPECT_EQ(take(), Journal{});
    EXPECT_FLOAT_EQ(layer->GetRunningTime(), shownTime);

    // Shown again: everything is back, once.
    layer->OnShow();
    tap(10, 10);
    EXPECT_EQ(take(), Journal{"a OnTouchBegan"});
}

TEST_F(Layers, AClaimedTouchReachesNoLowerListener) {
    InputLayer* below = InputLayer::Create(&journal, "below");
    InputLayer* above = InputLayer::Create(&journal, "above");
    scene->addChild(below, 1);
    scene->addChild(above, 2);
    below->OnShow();
    below->claimTouches = true;

    // Never shown: no listener, the touch goes past it.
    tap(10, 10);
    EXPECT_EQ(take(), (Journal{"below OnTouchBegan", "below OnTouchEnded"}));

    // Shown and claiming: the touch stops there.
    above->OnShow();
    above->claimTouches = true;
    tap(10, 10);
    EXPECT_EQ(take(), (Journal{"above OnTouchBegan", "above OnTouchEnded"}));

    // The default answer claims nothing: the lower layer gets it.
    above->claimTouches = false;
    tap(10, 10);
    EXPECT_EQ(take(), (Journal{"above OnTouchBegan", "below OnTouchBegan", "below OnTouchEnded"}));
}

TEST_F(Layers, BackKeyIsKeyCodeSixOnly) {
    InputLayer* layer = InputLayer::Create(&journal, "a");
    scene->addChild(layer);
    layer->OnShow();
    ASSERT_EQ(static_cast<int>(kite::EventKeyboard::KeyCode::KEY_BACK), 6);
    key(kite::EventKeyboard::KeyCode::KEY_BACK, true);
    key(kite::EventKeyboard::KeyCode::KEY_BACKSPACE, true);
    key(static_cast<kite::EventKeyboard::KeyCode>(5), true);
    key(kite::EventKeyboard::KeyCode::KEY_BACK, false);
    EXPECT_EQ(take(), (Journal{"a OnBack", "a OnKeyReleased 6"}));
}

TEST_F(Layers, BroadcastsReachEveryLayerButApplicationHooksOnlyVisibleOnes) {
    RecordingLayer* shown = RecordingLayer::Create(&journal, "shown");
    RecordingLayer* hidden = RecordingLayer::Create(&journal, "hidden");
    RecordingLayer* last = RecordingLayer::Create(&journal, "last");
    hidden->setVisible(false);
    scene->addChild(kite::Node::create());  // not a layer of the game: skipped
    scene->addChild(shown);
    scene->addChild(hidden);
    scene->addChild(last);

    scene->OnApplicationEnterBackground();
    scene->OnApplicationEnterForeground();
    EXPECT_EQ(take(), (Journal{"shown OnApplicationEnterBackground", "last OnApplicationEnterBackground",
                               "shown OnApplicationEnterForeground", "last OnApplicationEnterForeground"}));

    scene->OnLanguageChanged(0, 7);
    scene->OnBannerAdActionBegan();
    scene->OnRewardedVideoCompleted(true);
    EXPECT_EQ(take(), (Journal{"shown OnLanguageChanged 0 7", "hidden OnLanguageChanged 0 7",
                               "last OnLanguageChanged 0 7", "shown OnBannerAdActionBegan",
                               "hidden OnBannerAdActionBegan", "last OnBannerAdActionBegan",
                               "shown OnRewardedVideoCompleted 1", "hidden OnRewardedVideoCompleted 1",
                               "last OnRewardedVideoCompleted 1"}));

    // The screen-size broadcast passes the frame and the layers rescale.
    setFrame(2048, 1536);
    scene->OnScreenSizeChanged();
    EXPECT_EQ(take(), (Journal{"shown OnScreenSizeChanged 2048x1536", "hidden OnScreenSizeChanged 2048x1536",
                               "last OnScreenSizeChanged 2048x1536"}));
    EXPECT_FLOAT_EQ(hidden->getScaleX(), 2.0f);
}

TEST_F(Layers, SceneEnteredIsSentOncePerScene) {
    // The fixture's scene was entered once already.
    EXPECT_EQ(manager->journal, (Journal{"OnSceneEntered 7"}));
    EXPECT_FALSE(scene->IsFirstEntryPending());
    RecordingScene* other = RecordingScene::Create(8);
    other->retain();
    EXPECT_TRUE(other->IsFirstEntryPending());
    EXPECT_EQ(other->GetDefaultLayerTag(), -1);
    for (kite::Scene* next : {static_cast<kite::Scene*>(other), static_cast<kite::Scene*>(scene),
                              static_cast<kite::Scene*>(other)}) {
        app.director()->replaceScene(next);
        app.tick(2);
        ASSERT_EQ(app.director()->getRunningScene(), next);
    }
    EXPECT_EQ(manager->journal, (Journal{"OnSceneEntered 7", "OnSceneEntered 8"}));
    other->release();
}

TEST_F(Layers, MenuItemsAreTheFirstVisibleTaggedChildHit) {
    RecordingLayer* menu = RecordingLayer::Create(&journal, "menu");
    menu->touchMenuItems = true;
    scene->addChild(menu);
    menu->OnShow();
    menu->EnableTouch();
    // Layer scale 640/768; boxes in design units, bottom-left anchored.
    auto button = [&](int tag, float x, float y) {
        kite::Node* node = kite::Node::create();
        node->setContentSize(kite::Size(100, 100));
        node->setPosition(kite::Vec2(x, y));
        node->setTag(tag);
        menu->addChild(node);
        return node;
    };
    kite::Node* untagged = button(-1, 0, 0);
    kite::Node* first = button(1, 0, 0);
    button(2, 50, 50);  // overlaps the first
    kite::Node* hiddenButton = button(3, 300, 0);
    hiddenButton->setVisible(false);
    (void)untagged;
    (void)first;
    const float s = 640.0f / 768.0f;

    tap(75 * s, 75 * s);  // inside 1 and 2: the first in the list wins
    tap(120 * s, 120 * s);  // only in 2
    tap(10 * s, 10 * s);  // 1 (the untagged child under it is no button)
    tap(310 * s, 10 * s);  // the invisible child: no button, not claimed
    EXPECT_EQ(take(), (Journal{"menu OnTouchBegan", "menu OnMenuItemPressed 1", "menu OnTouchEnded",
                               "menu OnTouchBegan", "menu OnMenuItemPressed 2", "menu OnTouchEnded",
                               "menu OnTouchBegan", "menu OnMenuItemPressed 1", "menu OnTouchEnded",
                               "menu OnTouchBegan"}));

    // A hidden menu layer has no buttons.
    menu->setVisible(false);
    kite::Touch touch;
    touch.setTouchInfo(0, 75 * s, app.glview()->getFrameSize().height - 75 * s);
    EXPECT_FALSE(menu->TouchMenuItems(&touch));
}

TEST_F(Layers, ShowClearsIgnoreNextTouch) {
    RecordingLayer* layer = RecordingLayer::Create(&journal, "a");
    layer->IgnoreNextTouch();
    EXPECT_TRUE(layer->IsIgnoringNextTouch());
    layer->OnShow();
    EXPECT_FALSE(layer->IsIgnoringNextTouch());
}

} // namespace

namespace {

TEST_F(Layers, MouseMovesTheCursorPointOnlyInsideTheViewport) {
    InputLayer* layer = InputLayer::Create(&journal, "a");
    scene->addChild(layer);
    layer->OnShow();
    auto move = [&](float x, float y) {
        kite::EventMouse event(kite::EventMouse::MouseEventType::MOUSE_MOVE);
        event.setCursorPosition(x, y);
        app.director()->getEventDispatcher()->dispatchEvent(&event);
    };
    // The director's default 3D projection maps view points back to GL ones
    // only to within a pixel or two.
    auto cursorAt = [&](float x, float y) {
        return std::abs(layer->GetCursorPoint().x - x) < 2.0f && std::abs(layer->GetCursorPoint().y - y) < 2.0f;
    };
    // The game sets no design resolution: the viewport is the zero rectangle,
    // every position counts, and the mouse's y is read from a zero height,
    // which puts the point the mouse's y above the frame's top.
    ASSERT_TRUE(app.glview()->getViewPortRect().equals(kite::Rect::ZERO));
    move(100, 40);
    EXPECT_TRUE(cursorAt(100, 680));
    move(1000, 10);
    EXPECT_TRUE(cursorAt(1000, 650));

    // With a viewport, positions outside it leave the point where it was.
    app.glview()->setDesignResolutionSize(1136, 640, kite::ResolutionPolicy::EXACT_FIT);
    ASSERT_FALSE(app.glview()->getViewPortRect().equals(kite::Rect::ZERO));
    move(1136, 640);  // the far corner is inside
    EXPECT_TRUE(cursorAt(1136, 640));
    move(1141, 40);
    EXPECT_TRUE(cursorAt(1136, 640));
    move(30, -1);
    EXPECT_TRUE(cursorAt(1136, 640));
}

} // namespace

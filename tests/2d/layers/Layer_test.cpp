// Layer: construction, the touch, keyboard and accelerometer switches and the
// listeners they register, removal and replacement, delivery through the
// overridable handlers, pausing with the layer, and clean destruction.
#include <gtest/gtest.h>

#include "2d/Layer.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "LayerTestSupport.h"
#include "support/DrainPool.h"

using kite::EventTouch;
using kite::Layer;
using layertest::Journal;
using layertest::JournalLayer;
using KeyCode = kite::EventKeyboard::KeyCode;

namespace {

// hasEventListener looks listeners up by these ids. The checks below therefore tell which kinds of
// listener the shared dispatcher holds, not which layer owns them.
const char* const kAllAtOnce = kite::EventListenerTouchAllAtOnce::LISTENER_ID;
const char* const kOneByOne = kite::EventListenerTouchOneByOne::LISTENER_ID;
const char* const kKeyboard = kite::EventListenerKeyboard::LISTENER_ID;
const char* const kAcceleration = kite::EventListenerAcceleration::LISTENER_ID;

class LayerTest : public layertest::RunningSceneTest {};

TEST_F(LayerTest, NewLayerHasEveryInputOffAndCoversTheWindow) {
    Layer* layer = Layer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
    EXPECT_FALSE(layer->isKeyboardEnabled());
    EXPECT_FALSE(layer->isKeypadEnabled());
    // All-at-once mode and swallowing are the defaults, but no touch listener exists until touch
    // is switched on.
    EXPECT_EQ(layer->getTouchMode(), Layer::ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    EXPECT_EQ(layer->getTouchListener(), nullptr);

    const kite::Size& win = app.director()->getWinSize();
    EXPECT_GT(win.width, 0.0f);
    EXPECT_EQ(layer->getContentSize().width, win.width);
    EXPECT_EQ(layer->getContentSize().height, win.height);
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().y, 0.5f);
    // The anchor sits at the centre but is ignored for position. Position (0, 0) therefore puts
    // the bottom-left corner at the origin, as the bounding box below confirms.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());

    // At (0, 0) with the anchor ignored it covers the window exactly.
    scene->addChild(layer);
    const kite::Rect box = layer->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 0.0f);
    EXPECT_FLOAT_EQ(box.origin.y, 0.0f);
    EXPECT_FLOAT_EQ(box.size.width, win.width);
    EXPECT_FLOAT_EQ(box.size.height, win.height);
}

TEST_F(LayerTest, DescriptionsNameTheKindAndTag) {
    struct Case {
        kite::Node* node;
        std::string expected;
    };
    Layer* layer = Layer::create();
    kite::LayerColor* color = kite::LayerColor::create();
    kite::LayerGradient* gradient = kite::LayerGradient::create();
    layer->setTag(7);
    color->setTag(-1);
    gradient->setTag(12345);
    // The description takes the form "<Kind | Tag = n>" with the node's own kind. Negative and
    // multi-digit tags print as plain integers.
    const Case cases[] = {
        {layer, "<Layer | Tag = 7>"},
        {color, "<LayerColor | Tag = -1>"},
        {gradient, "<LayerGradient | Tag = 12345>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.node->getDescription(), c.expected);
    }
}

TEST_F(LayerTest, TouchModeAllAtOnceRegistersAnAllAtOnceListener) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    layer->setTouchEnabled(true);
    EXPECT_TRUE(layer->isTouchEnabled());
    ASSERT_NE(layer->getTouchListener(), nullptr);
    // getTouchListener returns the base listener type, so dynamic_cast checks which concrete kind
    // the mode produced.
    EXPECT_NE(dynamic_cast<kite::EventListenerTouchAllAtOnce*>(layer->getTouchListener()), nullptr);
    EXPECT_TRUE(dispatcher()->hasEventListener(kAllAtOnce));
    // Only the listener kind for the current mode is registered. The one-by-one id is absent.
    EXPECT_FALSE(dispatcher()->hasEventListener(kOneByOne));
}

TEST_F(LayerTest, ChangingModeOrSwallowingReplacesTheListener) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    layer->setTouchEnabled(true);
    // Kept so the test can show that the mode change builds a new listener instead of changing
    // this one.
    kite::EventListener* first = layer->getTouchListener();

    // While touch is on, a mode change removes the old listener and registers one of the new kind.
    // The new listener carries the swallow setting, which is still the default true.
    layer->setTouchMode(Layer::ONE_BY_ONE);
    auto* oneByOne = dynamic_cast<kite::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_NE(static_cast<kite::EventListener*>(oneByOne), first);
    EXPECT_TRUE(oneByOne->isSwallowTouches());
    EXPECT_FALSE(dispatcher()->hasEventListener(kAllAtOnce));
    EXPECT_TRUE(dispatcher()->hasEventListener(kOneByOne));

    // A change in swallowing alone also rebuilds the listener, even though the mode stays
    // one-by-one.
    layer->setSwallowsTouches(false);
    auto* notSwallowing = dynamic_cast<kite::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(notSwallowing, nullptr);
    EXPECT_NE(notSwallowing, oneByOne);
    EXPECT_FALSE(notSwallowing->isSwallowTouches());
    EXPECT_TRUE(dispatcher()->hasEventListener(kOneByOne));

    // Unchanged values keep the listener.
    layer->setSwallowsTouches(false);
    layer->setTouchMode(Layer::ONE_BY_ONE);
    // Pointer equality shows that repeating the same values rebuilt nothing.
    EXPECT_EQ(layer->getTouchListener(), notSwallowing);
}

TEST_F(LayerTest, ModeAndSwallowingWhileTouchIsOffOnlyStoreTheSetting) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    // With touch off, both setters only store their values. No listener is created or registered
    // until touch is switched on.
    layer->setTouchMode(Layer::ONE_BY_ONE);
    layer->setSwallowsTouches(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    EXPECT_FALSE(dispatcher()->hasEventListener(kOneByOne));

    layer->setTouchEnabled(true);
    auto* listener = dynamic_cast<kite::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(listener, nullptr);
    // The stored swallow setting of false is applied when the listener is finally built.
    EXPECT_FALSE(listener->isSwallowTouches());
}

TEST_F(LayerTest, EnablingTouchTwiceRegistersOneListenerAndDisablingRemovesIt) {
    JournalLayer* layer = JournalLayer::create(&journal, "L");
    scene->addChild(layer);
    layer->setTouchEnabled(true);
    kite::EventListener* listener = layer->getTouchListener();
    // A second enable is a no-op and returns the same listener pointer.
    layer->setTouchEnabled(true);
    EXPECT_EQ(layer->getTouchListener(), listener);

    dispatchTouch(EventTouch::EventCode::BEGAN, 1);
    EXPECT_EQ(journal, (Journal{"L touchesBegan 1"}));  // one listener, one call

    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    EXPECT_FALSE(dispatcher()->hasEventListener(kAllAtOnce));
    journal.clear();
    // The fixture reuses the touch object for id 1. With the listener gone, ending that touch
    // reaches no handler.
    dispatchTouch(EventTouch::EventCode::ENDED, 1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(LayerTest, AllAtOnceTouchesReachTheOverriddenHandlers) {
    JournalLayer* layer = JournalLayer::create(&journal, "L");
    scene->addChild(layer);
    layer->setTouchEnabled(true);

    // Each event carries a single touch, so the plural handlers log a count of 1. Touch 4 never
    // began, yet its cancel still reaches touchesCancelled in this mode.
    dispatchTouch(EventTouch::EventCode::BEGAN, 3);
    dispatchTouch(EventTouch::EventCode::MOVED, 3);
    dispatchTouch(EventTouch::EventCode::ENDED, 3);
    dispatchTouch(EventTouch::EventCode::CANCELLED, 4);
    EXPECT_EQ(journal, (Journal{"L touchesBegan 1", "L touchesMoved 1", "L touchesEnded 1", "L touchesCancelled 1"}));
}

TEST_F(LayerTest, OneByOneTouchesReachTheOverriddenHandlers) {
    JournalLayer* layer = JournalLayer::create(&journal, "L");
    scene->addChild(layer);
    layer->setTouchMode(Layer::ONE_BY_ONE);
    layer->setTouchEnabled(true);

    dispatchTouch(EventTouch::EventCode::BEGAN, 5);
    dispatchTouch(EventTouch::EventCode::MOVED, 5);
    dispatchTouch(EventTouch::EventCode::ENDED, 5);
    // One-by-one mode calls the singular handlers, which log the touch id instead of a count.
    EXPECT_EQ(journal, (Journal{"L began 5", "L moved 5", "L ended 5"}));

    // A touch the began handler refuses gets no further calls.
    journal.clear();
    // This makes onTouchBegan return false, so the listener does not claim touch 6.
    layer->claimTouches = false;
    dispatchTouch(EventTouch::EventCode::BEGAN, 6);
    dispatchTouch(EventTouch::EventCode::ENDED, 6);
    EXPECT_EQ(journal, (Journal{"L began 6"}));
}

TEST_F(LayerTest, TopLayerSwallowsClaimedTouchesOnlyWhenAskedTo) {
    JournalLayer* bottom = JournalLayer::create(&journal, "bottom");
    JournalLayer* top = JournalLayer::create(&journal, "top");
    scene->addChild(bottom, 0);
    // Top is added with the higher local z, and it receives the touch before bottom.
    scene->addChild(top, 1);
    for (Layer* layer : {static_cast<Layer*>(bottom), static_cast<Layer*>(top)}) {
        layer->setTouchMode(Layer::ONE_BY_ONE);
        layer->setTouchEnabled(true);
    }

    dispatchTouch(EventTouch::EventCode::BEGAN, 1);
    // Top claims touch 1 and swallows it, so bottom's began handler is never called.
    EXPECT_EQ(journal, (Journal{"top began 1"}));
    // Ending touch 1 lets the claim go before touch 2 begins.
    dispatchTouch(EventTouch::EventCode::ENDED, 1);

    journal.clear();
    top->setSwallowsTouches(false);
    dispatchTouch(EventTouch::EventCode::BEGAN, 2);
    // Without swallowing, a touch top has claimed still reaches bottom, top first.
    EXPECT_EQ(journal, (Journal{"top began 2", "bottom began 2"}));
    dispatchTouch(EventTouch::EventCode::ENDED, 2);
}

TEST_F(LayerTest, KeypadSwitchIsTheKeyboardSwitch) {
    JournalLayer* layer = JournalLayer::create(&journal, "L");
    scene->addChild(layer);
    // The keypad switch uses the same flag and listener as the keyboard, so both queries turn
    // true.
    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeypadEnabled());
    EXPECT_TRUE(layer->isKeyboardEnabled());
    ASSERT_NE(layer->getKeyboardListener(), nullptr);
    EXPECT_TRUE(dispatcher()->hasEventListener(kKeyboard));

    dispatchKey(KeyCode::KEY_BACK, true);
    dispatchKey(KeyCode::KEY_BACK, false);
    const std::string back = std::to_string(static_cast<int>(KeyCode::KEY_BACK));
    EXPECT_EQ(journal, (Journal{"L keyPressed " + back, "L keyReleased " + back}));

    // Switching the keyboard off turns the keypad off as well and unregisters the shared listener.
    layer->setKeyboardEnabled(false);
    EXPECT_FALSE(layer->isKeypadEnabled());
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);
    EXPECT_FALSE(dispatcher()->hasEventListener(kKeyboard));
    journal.clear();
    dispatchKey(KeyCode::KEY_BACK, true);
    EXPECT_TRUE(journal.empty());
}

TEST_F(LayerTest, AccelerometerSwitchDrivesTheDeviceAndTheListener) {
    auto* device = kite::KTAccelerometerDispatcher::sharedAccelerometerDispather();
    JournalLayer* layer = JournalLayer::create(&journal, "L");
    scene->addChild(layer);

    // Besides registering a listener, the layer's switch turns the shared device dispatcher on.
    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(layer->isAccelerometerEnabled());
    EXPECT_TRUE(device->isAccelerometerEnabled());
    ASSERT_NE(layer->getAccelerationListener(), nullptr);
    EXPECT_TRUE(dispatcher()->hasEventListener(kAcceleration));

    // A sample from the device reaches the handler, remapped for the
    // landscape-right interface of the default device.
    device->accelerometer(0.1, 0.2, 0.9, 42.0);
    ASSERT_EQ(journal, (Journal{"L acceleration"}));
    // Landscape-right maps (x, y) to (-y, x), so (0.1, 0.2) arrives as (-0.2, 0.1).
    EXPECT_DOUBLE_EQ(layer->lastAcceleration.x, -0.2);
    EXPECT_DOUBLE_EQ(layer->lastAcceleration.y, 0.1);
    EXPECT_DOUBLE_EQ(layer->lastAcceleration.z, 0.9);
    EXPECT_DOUBLE_EQ(layer->lastAcceleration.timestamp, 42.0);

    // Switching off also turns the device off. The sample at 43.0 is then dropped before any
    // listener could hear it.
    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(device->isAccelerometerEnabled());
    EXPECT_EQ(layer->getAccelerationListener(), nullptr);
    EXPECT_FALSE(dispatcher()->hasEventListener(kAcceleration));
    journal.clear();
    device->accelerometer(0.1, 0.2, 0.9, 43.0);
    EXPECT_TRUE(journal.empty());
}

TEST_F(LayerTest, AccelerometerDeviceSwitchFollowsTheFlagEvenWhenNotRunning) {
    auto* device = kite::KTAccelerometerDispatcher::sharedAccelerometerDispather();
    // The layer is not in the scene, yet the device switch follows the flag at once.
    Layer* layer = Layer::create();  // not in the scene
    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(device->isAccelerometerEnabled());
    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(device->isAccelerometerEnabled());
}

TEST_F(LayerTest, AccelerometerIntervalReachesTheDeviceOnlyWhenOnAndRunning) {
    auto* device = kite::KTAccelerometerDispatcher::sharedAccelerometerDispather();
    Layer* layer = Layer::create();

    layer->setAccelerometerInterval(0.5);  // off, not running
    // 0 is the interval left by the fixture's reset. The setting is not forwarded while the layer
    // is off and not running.
    EXPECT_EQ(device->getAccelerometerInterval(), 0.0f);

    layer->setAccelerometerEnabled(true);
    layer->setAccelerometerInterval(0.25);  // on, not running
    // Being on is not enough: a layer that is not running still keeps the interval to itself.
    EXPECT_EQ(device->getAccelerometerInterval(), 0.0f);

    scene->addChild(layer);
    ASSERT_TRUE(layer->isRunning());
    // Only when the layer is both on and running does the interval reach the device.
    layer->setAccelerometerInterval(0.125);
    EXPECT_FLOAT_EQ(device->getAccelerometerInterval(), 0.125f);

    layer->setAccelerometerEnabled(false);
    layer->setAccelerometerInterval(1.0);  // running, off
    // Once the layer is off, new intervals are not forwarded, and the device keeps the last value
    // sent, 0.125.
    EXPECT_FLOAT_EQ(device->getAccelerometerInterval(), 0.125f);
}

TEST_F(LayerTest, ListenersOfALayerOutsideTheRunningTreeWaitForItsOnEnter) {
    JournalLayer* layer = JournalLayer::create(&journal, "L");
    // Both switches are turned on before the layer joins the running tree. Its listeners stay
    // silent until the layer's onEnter, so the touch began and key press below go unheard.
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);

    dispatchTouch(EventTouch::EventCode::BEGAN, 1);
    dispatchKey(KeyCode::KEY_A, true);
    EXPECT_TRUE(journal.empty());

    scene->addChild(layer);
    // After addChild only the later events arrive. The touch ended still reaches touchesEnded even
    // though its began was missed.
    dispatchTouch(EventTouch::EventCode::ENDED, 1);
    dispatchKey(KeyCode::KEY_A, false);
    const std::string a = std::to_string(static_cast<int>(KeyCode::KEY_A));
    EXPECT_EQ(journal, (Journal{"L touchesEnded 1", "L keyReleased " + a}));
}

TEST_F(LayerTest, PausedLayerHearsNothingUntilResumed) {
    JournalLayer* layer = JournalLayer::create(&journal, "L");
    scene->addChild(layer);
    layer->setKeyboardEnabled(true);
    // Pausing the layer stops its listeners, and resuming brings them back.
    layer->pause();
    dispatchKey(KeyCode::KEY_A, true);
    EXPECT_TRUE(journal.empty());
    layer->resume();
    dispatchKey(KeyCode::KEY_A, true);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(LayerTest, DestroyedLayerLeavesNoListenerBehind) {
    {
        Layer* layer = Layer::create();
        scene->addChild(layer);
        layer->setTouchEnabled(true);
        layer->setKeyboardEnabled(true);
        layer->setAccelerometerEnabled(true);
        // Removing the layer and draining the pool destroys it, since nothing else keeps it.
        scene->removeChild(layer);
        kitetest::drainPool();
    }
    EXPECT_FALSE(dispatcher()->hasEventListener(kAllAtOnce));
    EXPECT_FALSE(dispatcher()->hasEventListener(kKeyboard));
    // A sample from the device afterwards must find no listener of the destroyed layer.
    EXPECT_FALSE(dispatcher()->hasEventListener(kAcceleration));
    // Samples arriving afterwards find no listener of the dead layer.
    kite::KTAccelerometerDispatcher::sharedAccelerometerDispather()->accelerometer(0.0, 0.0, 1.0, 1.0);
}

TEST_F(LayerTest, SwitchingOffAfterTheDispatcherDroppedTheListenersIsSafe) {
    JournalLayer* layer = JournalLayer::create(&journal, "L");
    scene->addChild(layer);
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    layer->setAccelerometerEnabled(true);

    // Someone else removes every listener of the layer behind its back.
    dispatcher()->removeEventListenersForTarget(layer);
    kitetest::drainPool();

    // Switching off afterwards must cope with listeners that are already gone, and it leaves the
    // touch listener null.
    layer->setTouchEnabled(false);
    layer->setKeyboardEnabled(false);
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);

    // And the switches work again afterwards.
    layer->setKeyboardEnabled(true);
    // Re-enabling the keyboard registers a fresh listener, so the key press is heard exactly once.
    dispatchKey(KeyCode::KEY_A, true);
    EXPECT_EQ(journal.size(), 1u);
}

} // namespace

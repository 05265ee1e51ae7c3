// The device's motion samples and game controllers below the engine: the
// touch-script lines that give them, the thinning of a live sensor's stream
// to the interval asked for, and the event queue handing samples to the
// motion manager (only while its updates run) and controllers to the
// connection handler's callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/device/EventQueue.h"
#include "platform/device/GameControllers.h"
#include "platform/device/MotionManager.h"
#include "platform/device/TouchScript.h"
#include "support/LogCapture.h"

using namespace kite::device;

namespace {

// The name is taken from the rest of the line after the id, and the expectations show the padding
// spaces and the '#' comment dropped from it. A line with no name still makes an event, with an
// empty name.
TEST(MotionScript, SampleAndControllerLinesBecomeEvents) {
    std::vector<InputEvent> events;
    ASSERT_TRUE(parseTouchScript("0.50 accel 0.1 -0.2 -0.97\n"
                                 "1.00 controlleradded 3 Retro Pad   # with a comment\n"
                                 "1.50 controlleradded 4\n"
                                 "2.00 controllerremoved 3\n",
                                 "motion.txt", events));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::Acceleration);
    EXPECT_DOUBLE_EQ(events[0].timestamp, 0.5);
    EXPECT_DOUBLE_EQ(events[0].acceleration[0], 0.1);
    EXPECT_DOUBLE_EQ(events[0].acceleration[1], -0.2);
    EXPECT_DOUBLE_EQ(events[0].acceleration[2], -0.97);
    EXPECT_EQ(events[1].kind, InputEvent::Kind::ControllerAdded);
    EXPECT_EQ(events[1].controller, 3);
    EXPECT_EQ(events[1].text, "Retro Pad");
    EXPECT_EQ(events[2].kind, InputEvent::Kind::ControllerAdded);
    EXPECT_EQ(events[2].controller, 4);
    EXPECT_EQ(events[2].text, "");
    EXPECT_EQ(events[3].kind, InputEvent::Kind::ControllerRemoved);
    EXPECT_EQ(events[3].controller, 3);
    EXPECT_DOUBLE_EQ(events[3].timestamp, 2.0);
}

TEST(MotionScript, MalformedLinesStopTheScriptAtTheirLine) {
    const char* const lines[] = {
        "1 accel 0.1 0.2",            // a value short
        "1 accel 0.1 0.2 0.3 0.4",    // one too many
        "1 accel 0.1 nan 0.3",        // not finite
        "1 accel 0.1 1e999 0.3",      // overflows
        "1 accel x 0 0",              // not a number
        "1 controlleradded",          // no id
        "1 controlleradded 1.5 Pad",  // not an integer
        "1 controllerremoved",        // no id
        "1 controllerremoved 3 Pad",  // a removal names no controller
        "1 controller 3",             // no such event
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        kitetest::LogCapture log;
        std::vector<InputEvent> events;
        EXPECT_FALSE(parseTouchScript(std::string("0.5 accel 0 0 -1\n") + line + "\n", "bad.txt", events));
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(log.contains("bad.txt line 2"));
    }
}

TEST(SampleThinner, TakesOneSampleAnIntervalOnAverage) {
    struct Case {
        const char* what;
        double period;   // the sensor's
        double jitter;   // added to every other sample
        double interval; // asked for
        int samples;
        int taken;
    };
    // Worked counts: at a 1/64 s period with a 1/16 s interval, one sample in four passes, so 16
    // of 64. Over 100 samples at 0.01 s with a 0.05 s interval, 20 pass even though half of them
    // come 3 ms late, so a late sample must not push back the ones after it.
    const Case cases[] = {
        {"every sample without an interval", 1.0 / 64, 0.0, 0.0, 64, 64},
        {"every fourth at a quarter of the rate", 1.0 / 64, 0.0, 1.0 / 16, 64, 16},
        {"jitter does not slow it down", 1.0 / 100, 0.003, 0.05, 100, 20},
        {"an interval below the sensor's period takes all", 1.0 / 50, 0.0, 0.001, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleThinner thinner;
        int taken = 0;
        for (int i = 0; i < c.samples; ++i) {
            // Times start at 10 s rather than zero. With period 0.01 and jitter 0.003, sample 1
            // falls at 10.013 and sample 2 at 10.02.
            const double t = 10.0 + i * c.period + (i % 2 ? c.jitter : 0.0);
            taken += thinner.take(t, c.interval) ? 1 : 0;
        }
        EXPECT_EQ(taken, c.taken);
    }
}

// Trace: the take at 0.0 makes 0.1 the next due time, so 0.05 is refused. The take at 5.0 is long
// past due and is taken alone, and the schedule now counts from 5.0, so 5.01 and 5.09 are refused
// and 5.1 is taken.
TEST(SampleThinner, AGapStartsTheScheduleAgain) {
    SampleThinner thinner;
    EXPECT_TRUE(thinner.take(0.0, 0.1));
    EXPECT_FALSE(thinner.take(0.05, 0.1));
    // After a long gap one sample is taken, not a burst to catch up.
    EXPECT_TRUE(thinner.take(5.0, 0.1));
    EXPECT_FALSE(thinner.take(5.01, 0.1));
    EXPECT_FALSE(thinner.take(5.09, 0.1));
    EXPECT_TRUE(thinner.take(5.1, 0.1));
    // restart drops the schedule, so 5.11 is taken although it comes only 0.01 s after the last
    // sample taken.
    thinner.restart();
    EXPECT_TRUE(thinner.take(5.11, 0.1));
}

class DeviceMotionTest : public ::testing::Test {
protected:
    // Each of these singletons is reset because the tests give them callbacks that capture a
    // test's locals by reference. Left in place, those callbacks could be called by a later test.
    void TearDown() override {
        MotionManager::shared().reset();
        kite::KTAccelerometerDispatcher::resetForTesting();
        kite::GCControllerConnectionEventHandler::destroyInstance();
        GameControllers::shared().reset();
    }
};

// Samples are timed at 1, 2 and 3 s. The delivery at 1.5 passes the first while updates run. The
// one at 2.5 hands over the 2.0 sample while updates are stopped, and it is dropped rather than
// kept. The one at 3.5 gives the 3.0 sample to the restarted callback.
TEST_F(DeviceMotionTest, QueuedSamplesReachTheMotionManagerOnlyWhileItsUpdatesRun) {
    EventQueue queue;
    queue.pushAcceleration(0.1, 0.2, -0.9, 1.0);
    queue.pushAcceleration(0.3, 0.4, -0.8, 2.0);
    queue.pushAcceleration(0.5, 0.6, -0.7, 3.0);

    std::vector<AccelerometerSample> got;
    MotionManager& motion = MotionManager::shared();
    motion.startAccelerometerUpdates([&got](const AccelerometerSample& s) { got.push_back(s); });
    EXPECT_TRUE(motion.isAccelerometerActive());
    queue.deliverDue(1.5, nullptr); // no input handler: samples go all the same
    motion.stopAccelerometerUpdates();
    queue.deliverDue(2.5, nullptr);
    motion.startAccelerometerUpdates([&got](const AccelerometerSample& s) { got.push_back(s); });
    queue.deliverDue(3.5, nullptr);

    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[0].x, 0.1);
    EXPECT_DOUBLE_EQ(got[0].y, 0.2);
    EXPECT_DOUBLE_EQ(got[0].z, -0.9);
    EXPECT_DOUBLE_EQ(got[0].timestamp, 1.0);
    EXPECT_DOUBLE_EQ(got[1].x, 0.5);
    EXPECT_DOUBLE_EQ(got[1].timestamp, 3.0);
}

TEST_F(DeviceMotionTest, TheEngineSwitchStartsAndStopsTheUpdatesAtItsInterval) {
    MotionManager& motion = MotionManager::shared();
    // 0.125 is exact in float, so it compares equal after widening to double. Setting the interval
    // alone does not start the updates.
    kite::Device::setAccelerometerInterval(0.125f);
    EXPECT_DOUBLE_EQ(motion.accelerometerUpdateInterval(), 0.125);
    EXPECT_FALSE(motion.isAccelerometerActive());
    kite::Device::setAccelerometerEnabled(true);
    EXPECT_TRUE(motion.isAccelerometerActive());
    kite::Device::setAccelerometerEnabled(false);
    EXPECT_FALSE(motion.isAccelerometerActive());
}

TEST_F(DeviceMotionTest, ControllersReachTheConnectionHandlersCallbacksOnceStarted) {
    EventQueue queue;
    std::vector<std::string> heard;
    auto* handler = kite::GCControllerConnectionEventHandler::getInstance();
    ASSERT_NE(handler, nullptr);

    // Before a program starts the handler nothing is reported.
    queue.pushController(true, 1, "Early Pad", 0.5);
    queue.deliverDue(0.5, nullptr);
    EXPECT_FALSE(handler->isObserving());

    handler->observerConnection(
        [&heard](const kite::GameController& c) { heard.push_back("+" + std::to_string(c.id) + " " + c.name); },
        [&heard](const kite::GameController& c) { heard.push_back("-" + std::to_string(c.id) + " " + c.name); });
    // Removals report the name stored when the pad was added, even though they are pushed with an
    // empty one. The second add of 3 reports nothing, and the removal of 7, never connected, also
    // reports nothing.
    queue.pushController(true, 3, "Retro Pad", 1.0);
    queue.pushController(true, 3, "Retro Pad", 1.1);  // announced already
    queue.pushController(false, 7, "", 1.2);          // never connected
    queue.pushController(false, 3, "", 1.3);
    queue.pushController(false, 1, "", 1.4);          // the early one goes too
    queue.deliverDue(2.0, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"+3 Retro Pad", "-3 Retro Pad", "-1 Early Pad"}));
    // After the three removals, no controller remains in the list.
    EXPECT_TRUE(GameControllers::shared().controllers().empty());

    // Once destroyed the handler hears nothing more.
    kite::GCControllerConnectionEventHandler::destroyInstance();
    queue.pushController(true, 4, "Late Pad", 3.0);
    queue.deliverDue(3.0, nullptr);
    EXPECT_EQ(heard.size(), 3u);
}

// observerConnection replaces both callbacks rather than adding to them. A null disconnection
// callback is accepted, and then removing pad 2 reports nothing.
TEST_F(DeviceMotionTest, ANewStartReplacesTheCallbacks) {
    std::vector<int> first, second;
    auto* handler = kite::GCControllerConnectionEventHandler::getInstance();
    handler->observerConnection([&first](const kite::GameController& c) { first.push_back(c.id); }, nullptr);
    GameControllers::shared().connected(1, "A");
    handler->observerConnection([&second](const kite::GameController& c) { second.push_back(c.id); }, nullptr);
    GameControllers::shared().connected(2, "B");
    GameControllers::shared().disconnected(2); // no disconnection callback: nothing
    EXPECT_EQ(first, (std::vector<int>{1}));
    EXPECT_EQ(second, (std::vector<int>{2}));
}

} // namespace

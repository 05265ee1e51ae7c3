// Motion samples and game controllers as a program on the engine receives
// them: an off-screen run's touch script gives accelerometer samples, which
// reach a layer as acceleration events, remapped to the interface
// orientation, only while its accelerometer is on; the script's controllers
// reach the connection handler's callbacks once the program started it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventAcceleration.h"
#include "base/Scheduler.h"
#include "platform/ApplicationHost.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/Folders.h"
#include "platform/device/GameControllers.h"
#include "support/HeadlessApp.h" // TestApplication
#include "support/HostOptions.h"
#include "support/TempDir.h"

using kite::ApplicationHost;
using kite::device::Orientation;

namespace {

// A layer that keeps the acceleration events it is given.
class RecordingLayer : public kite::Layer {
public:
    // `out` is set before init, so the layer has its sink from the start. The caller must keep the
    // vector alive for as long as the layer can get events; here that is until the host's run
    // ends.
    static RecordingLayer* create(std::vector<kite::Acceleration>* out) {
        auto* layer = new RecordingLayer();
        layer->_out = out;
        layer->init();
        layer->autorelease();
        return layer;
    }
    void onAcceleration(kite::Acceleration* acceleration, kite::Event*) override { _out->push_back(*acceleration); }

private:
    std::vector<kite::Acceleration>* _out = nullptr;
};

// Runs `callback` once, `delay` seconds of the director's time from now.
void after(float delay, const char* key, std::function<void()> callback) {
    kite::Director* director = kite::Director::getInstance();
    // The director is the target. Callers pass their own key per call, as "off" and "on" below,
    // for two timers on the same director.
    director->getScheduler()->schedule([callback](float) { callback(); }, director, 0.0f, 0, delay, false, key);
}

class HostMotionTest : public ::testing::Test {
protected:
    // Device facts are reset along with the singletons, so the orientation set in one case or test
    // does not carry into the next host.
    void TearDown() override {
        kite::GLView::resetTouchesForTesting();
        kite::KTAccelerometerDispatcher::resetForTesting();
        kite::GCControllerConnectionEventHandler::destroyInstance();
        kite::device::GameControllers::shared().reset();
        kite::device::resetDeviceFacts();
        kite::device::resetFolders();
    }

    // An off-screen host playing `script`; null on failure.
    std::unique_ptr<ApplicationHost> start(const std::string& script) {
        // The script is rewritten on each call, so every loop case in a test replays the same file
        // from the start.
        dir.write("script.txt", script);
        return ApplicationHost::create(kitetest::offscreenRun(dir / "data", 600, dir / "script.txt"));
    }

    kitetest::TempDir dir;
    kitetest::TestApplication application; // outlives every host
};

TEST_F(HostMotionTest, ScriptedSamplesReachALayerRemappedOnlyWhileItsAccelerometerIsOn) {
    // The device's own axes give (0.25, -0.5, -0.8): held tilted, face up;
    // the layer sees x and y turned with the interface.
    struct Case {
        Orientation orientation;
        double x, y;
    };
    // The layer gets (-y, x) in landscape right, giving (0.5, 0.25), and (y, -x) in landscape
    // left, giving (-0.5, -0.25). Portrait passes the device axes through, and z stays at -0.8 in
    // every case.
    const Case cases[] = {
        {Orientation::LandscapeRight, 0.5, 0.25},
        {Orientation::LandscapeLeft, -0.5, -0.25},
        {Orientation::Portrait, 0.25, -0.5},
        {Orientation::PortraitUpsideDown, 0.5, -0.25},
    };
    // Timeline: the layer turns on at launch, off at 0.2 and on again at 0.4. So the samples at
    // 0.1 and 0.5 arrive and the one at 0.3 is dropped. quit at 0.6 ends the run after the last
    // sample.
    const std::string script = "0.10 accel 0.25 -0.5 -0.8\n"
                               "0.30 accel 0.25 -0.5 -0.8\n" // the layer's accelerometer is off
                               "0.50 accel 0.25 -0.5 -0.8\n"
                               "0.60 quit\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        std::vector<kite::Acceleration> received;
        {
            std::unique_ptr<ApplicationHost> host = start(script);
            ASSERT_NE(host, nullptr);
            kite::device::DeviceFacts facts = kite::device::deviceFacts();
            facts.orientation = c.orientation;
            kite::device::setDeviceFacts(facts);
            // onLaunch is replaced for each case, and it captures that case's `received` by
            // reference.
            application.onLaunch = [&received] {
                kite::Scene* scene = kite::Scene::create();
                RecordingLayer* layer = RecordingLayer::create(&received);
                scene->addChild(layer);
                kite::Director::getInstance()->runWithScene(scene);
                layer->setAccelerometerEnabled(true);
                after(0.2f, "off", [layer] { layer->setAccelerometerEnabled(false); });
                after(0.4f, "on", [layer] { layer->setAccelerometerEnabled(true); });
                return true;
            };
            ASSERT_EQ(host->run(application), 0);
        }
        ASSERT_EQ(received.size(), 2u);
        // The timestamps are the script's own times, not when the layer got the events.
        EXPECT_NEAR(received[0].timestamp, 0.1, 1e-9);
        EXPECT_NEAR(received[1].timestamp, 0.5, 1e-9);
        for (const kite::Acceleration& a : received) {
            EXPECT_DOUBLE_EQ(a.x, c.x);
            EXPECT_DOUBLE_EQ(a.y, c.y);
            EXPECT_DOUBLE_EQ(a.z, -0.8);
        }
    }
}

// Both samples are scripted, yet neither arrives. Delivery is opened by the layer's own switch,
// not by the script.
TEST_F(HostMotionTest, NoSampleReachesALayerThatNeverSwitchedItsAccelerometerOn) {
    std::vector<kite::Acceleration> received;
    std::unique_ptr<ApplicationHost> host = start("0.10 accel 0.1 0.2 0.9\n0.20 accel 0 0 -1\n0.30 quit\n");
    ASSERT_NE(host, nullptr);
    application.onLaunch = [&received] {
        kite::Scene* scene = kite::Scene::create();
        scene->addChild(RecordingLayer::create(&received));
        kite::Director::getInstance()->runWithScene(scene);
        return true;
    };
    ASSERT_EQ(host->run(application), 0);
    EXPECT_TRUE(received.empty());
}

TEST_F(HostMotionTest, ScriptedControllersReachTheHandlerAProgramStarted) {
    std::vector<std::string> heard;
    std::unique_ptr<ApplicationHost> host = start("0.10 controlleradded 2 Arcade Stick\n"
                                                  "0.20 controlleradded 5\n"
                                                  "0.30 controllerremoved 2\n"
                                                  "0.40 quit\n");
    ASSERT_NE(host, nullptr);
    application.onLaunch = [&heard] {
        kite::Director::getInstance()->runWithScene(kite::Scene::create());
        kite::GCControllerConnectionEventHandler::getInstance()->observerConnection(
            [&heard](const kite::GameController& c) { heard.push_back("+" + std::to_string(c.id) + " " + c.name); },
            [&heard](const kite::GameController& c) { heard.push_back("-" + std::to_string(c.id) + " " + c.name); });
        return true;
    };
    ASSERT_EQ(host->run(application), 0);
    // Pad 5 has no name, so its entry ends in a space. It is never removed in the script.
    EXPECT_EQ(heard, (std::vector<std::string>{"+2 Arcade Stick", "+5 ", "-2 Arcade Stick"}));
    // Destroying the host clears the controller list, including pad 5, which was never removed.
    host.reset();
    // The run's controllers went with it.
    EXPECT_TRUE(kite::device::GameControllers::shared().controllers().empty());
}

} // namespace

// The device accelerometer that layers switch: samples are remapped to the
// interface orientation and dispatched as acceleration events, only while the
// accelerometer is on.
#include <gtest/gtest.h>

#include <vector>

#include "base/EventListenerAcceleration.h"
#include "platform/Device.h"
#include "platform/device/DeviceFacts.h"
#include "support/LogCapture.h"
#include "LayerTestSupport.h"

using kite::KTAccelerometerDispatcher;
using kite::device::Orientation;

namespace {

class AccelerometerTest : public layertest::RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        listener = kite::EventListenerAcceleration::create(
            [this](kite::Acceleration* a, kite::Event*) { received.push_back(*a); });
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    void TearDown() override {
        dispatcher()->removeEventListener(listener);
        kite::device::resetDeviceFacts();
        RunningSceneTest::TearDown();
    }

    void setOrientation(Orientation orientation) {
        kite::device::DeviceFacts facts = kite::device::deviceFacts();
        facts.orientation = orientation;
        kite::device::setDeviceFacts(facts);
    }

    kite::EventListenerAcceleration* listener = nullptr;
    std::vector<kite::Acceleration> received;
};

TEST_F(AccelerometerTest, SamplesAreRemappedByTheInterfaceOrientation) {
    struct Case {
        Orientation orientation;
        double x, y;
    };
    const Case cases[] = {
        {Orientation::Portrait, 0.1, 0.2},
        {Orientation::PortraitUpsideDown, -0.2, -0.1},
        {Orientation::LandscapeRight, -0.2, 0.1},
        {Orientation::LandscapeLeft, 0.2, -0.1},
    };
    auto* device = KTAccelerometerDispatcher::sharedAccelerometerDispather();
    // The dispatcher drops samples while it is off, so it has to be switched on before any case
    // runs.
    kite::Device::setAccelerometerEnabled(true);
    for (const Case& c : cases) {
        // Traces by the orientation's integer value, so a failing case can be told apart from the
        // others.
        SCOPED_TRACE(static_cast<int>(c.orientation));
        // Cleared for each case, so the size check counts only the sample sent in this case.
        received.clear();
        setOrientation(c.orientation);
        // Every case feeds in the same raw sample, (0.1, 0.2, 0.9) at time 7.5. Only the
        // orientation changes between cases.
        device->accelerometer(0.1, 0.2, 0.9, 7.5);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_DOUBLE_EQ(received[0].x, c.x);
        EXPECT_DOUBLE_EQ(received[0].y, c.y);
        // Only x and y are remapped. z and the timestamp pass through unchanged for every
        // orientation.
        EXPECT_DOUBLE_EQ(received[0].z, 0.9);
        EXPECT_DOUBLE_EQ(received[0].timestamp, 7.5);
        // The dispatcher also keeps the remapped sample, not the raw one, as its last
        // acceleration.
        EXPECT_DOUBLE_EQ(device->getAcceleration().x, c.x);
    }
}

TEST_F(AccelerometerTest, NothingArrivesWhileTheAccelerometerIsOff) {
    auto* device = KTAccelerometerDispatcher::sharedAccelerometerDispather();
    // Off by default, because the base fixture resets the accelerometer dispatcher in SetUp.
    EXPECT_FALSE(device->isAccelerometerEnabled());
    device->accelerometer(0.1, 0.2, 0.9, 1.0);
    EXPECT_TRUE(received.empty());

    kite::Device::setAccelerometerEnabled(true);
    device->accelerometer(0.1, 0.2, 0.9, 2.0);
    // The sample at 2.0 is sent while the accelerometer is on and the one at 3.0 after it is
    // switched off, so only 2.0 arrives.
    kite::Device::setAccelerometerEnabled(false);
    device->accelerometer(0.1, 0.2, 0.9, 3.0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_DOUBLE_EQ(received[0].timestamp, 2.0);
}

TEST_F(AccelerometerTest, UnknownOrientationIsReportedAndTheSampleGoesOutAsItCame) {
    kitetest::LogCapture log;
    kite::Device::setAccelerometerEnabled(true);
    // The value is cast in as an orientation the remapping does not recognise. The dispatcher logs
    // it and forwards x and y untouched.
    setOrientation(static_cast<Orientation>(9));
    KTAccelerometerDispatcher::sharedAccelerometerDispather()->accelerometer(0.1, 0.2, 0.9, 1.0);
    EXPECT_TRUE(log.contains("unknow orientation"));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_DOUBLE_EQ(received[0].x, 0.1);
    EXPECT_DOUBLE_EQ(received[0].y, 0.2);
}

TEST_F(AccelerometerTest, IntervalIsStored) {
    kite::Device::setAccelerometerInterval(0.05f);
    // The interval set through Device is read back from the dispatcher. It is stored as a float,
    // so it is compared with float tolerance.
    EXPECT_FLOAT_EQ(KTAccelerometerDispatcher::sharedAccelerometerDispather()->getAccelerometerInterval(), 0.05f);
}

} // namespace

/*
 * All accelerometer state lives in one static dispatcher, and Device's two switches forward to it.
 * Enabling installs a motion handler that feeds each sample to accelerometer(). That stores the
 * sample, rotates x and y for the interface orientation, and dispatches an event when a director
 * with an event dispatcher exists.
 */
#include "platform/Device.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "platform/device/DeviceFacts.h"   // interface orientation
#include "platform/device/MotionManager.h" // the samples' source

namespace kite {

void Device::setAccelerometerEnabled(bool isEnabled) {
    KTAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval) {
    KTAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

KTAccelerometerDispatcher* KTAccelerometerDispatcher::sharedAccelerometerDispather() {
    // Lives until process exit, as the platform's shared dispatcher does.
    static KTAccelerometerDispatcher dispatcher;
    return &dispatcher;
}

void KTAccelerometerDispatcher::resetForTesting() {
    KTAccelerometerDispatcher* dispatcher = sharedAccelerometerDispather();
    // Fields are reset directly rather than through setAccelerometerEnabled, and the motion
    // manager is then reset on its own.
    dispatcher->_enabled = false;
    dispatcher->_interval = 0.0f;
    dispatcher->_acceleration = Acceleration();
    device::MotionManager::shared().reset();
}

void KTAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled) {
    _enabled = isEnabled;
    device::MotionManager& motion = device::MotionManager::shared();
    if (isEnabled) {
        // The dispatcher lives until process exit, so the handler may keep it.
        motion.startAccelerometerUpdates([this](const device::AccelerometerSample& sample) {
            accelerometer(sample.x, sample.y, sample.z, sample.timestamp);
        });
    } else {
        motion.stopAccelerometerUpdates();
    }
}

void KTAccelerometerDispatcher::setAccelerometerInterval(float interval) {
    _interval = interval;
    device::MotionManager::shared().setAccelerometerUpdateInterval(interval);
}

void KTAccelerometerDispatcher::accelerometer(double x, double y, double z, double timestamp) {
    // A sample that arrives after the switch is turned off is dropped here, whatever the motion
    // manager still delivers.
    if (!_enabled) {
        return;
    }
    _acceleration.x = x;
    _acceleration.y = y;
    _acceleration.z = z;
    _acceleration.timestamp = timestamp;

    // x is overwritten before y needs its original value, so it is saved first. For example,
    // landscape right turns (0.2, 0.5) into (-0.5, 0.2).
    const double rawX = _acceleration.x;
    switch (device::deviceFacts().orientation) {
    case device::Orientation::Portrait:
        break;
    case device::Orientation::PortraitUpsideDown:
        _acceleration.x = -_acceleration.y;
        _acceleration.y = -rawX;
        break;
    case device::Orientation::LandscapeRight:
        _acceleration.x = -_acceleration.y;
        _acceleration.y = rawX;
        break;
    case device::Orientation::LandscapeLeft:
        _acceleration.x = _acceleration.y;
        _acceleration.y = -rawX;
        break;
    // Any other orientation value leaves x and y exactly as the sample gave them.
    default:
        // Reported, and the sample goes out as it came.
        log("unknow orientation");
        break;
    }

    // The record is already updated at this point, so getAcceleration returns the remapped sample
    // even when no event goes out.
    if (!Director::hasInstance()) {
        return;
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher) {
        return;
    }
    // The event is built on the stack from the record and dispatched synchronously before this
    // call returns.
    EventAcceleration event(_acceleration);
    dispatcher->dispatchEvent(&event);
}

} // namespace kite

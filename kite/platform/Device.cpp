#include "platform/Device.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "platform/device/DeviceFacts.h" // interface orientation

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
    dispatcher->_enabled = false;
    dispatcher->_interval = 0.0f;
    dispatcher->_acceleration = Acceleration();
}

void KTAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled) {
    // No motion sensor on this device: sampling is only marked as running,
    // so that injected samples are delivered exactly while it would be.
    _enabled = isEnabled;
}

void KTAccelerometerDispatcher::setAccelerometerInterval(float interval) {
    _interval = interval;
}

void KTAccelerometerDispatcher::accelerometer(double x, double y, double z, double timestamp) {
    if (!_enabled) {
        return;
    }
    _acceleration.x = x;
    _acceleration.y = y;
    _acceleration.z = z;
    _acceleration.timestamp = timestamp;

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
    default:
        // Reported, and the sample goes out as it came.
        log("unknow orientation");
        break;
    }

    if (!Director::hasInstance()) {
        return;
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher) {
        return;
    }
    EventAcceleration event(_acceleration);
    dispatcher->dispatchEvent(&event);
}

} // namespace kite

/*
 * Stores one finger's points in view coordinates and converts them on every read through the
 * director singleton. Nothing converted is cached, so each result follows the director's current
 * conversion.
 */
#include "base/Touch.h"

#include "base/Director.h"  // convertToGL

namespace kite {

Touch::~Touch() = default;

void Touch::setTouchInfo(int id, float x, float y) {
    _id = id;
    _previousPoint = _point;
    _point.x = x;
    _point.y = y;
    // On the first report the previous point is forced to equal the start, so the first getDelta
    // is zero.
    if (!_startPointCaptured) {
        _startPoint = _point;
        _previousPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(_point);
}

Vec2 Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(_previousPoint);
}

Vec2 Touch::getStartLocation() const {
    return Director::getInstance()->convertToGL(_startPoint);
}

Vec2 Touch::getDelta() const {
    Vec2 delta = getLocation();
    delta.subtract(getPreviousLocation());
    return delta;
}

} // namespace kite

// kite::Touch: the record of one finger on the screen, from the moment it
// touches down until it is lifted or cancelled.
//
// Points are kept in view coordinates: the GL view's design units with the
// origin at the top left and y growing downwards. getLocation and its
// siblings convert to GL coordinates (origin bottom left) through the
// director.
//
// Ownership: the GL view creates one Touch per finger when it begins (count
// 1, its own reference) and releases it after the ENDED or CANCELLED event has
// been dispatched. Touch events and listeners hold plain pointers that are
// valid for the life of the finger; listeners may compare touches by pointer.
// The event dispatcher forgets a touch in every listener once its ENDED or
// CANCELLED event has been delivered.
#pragma once

#include "base/Ref.h"
#include "base/math/Vec2.h"

namespace kite {

class Touch : public Ref {
public:
    Touch() = default;
    ~Touch() override;

    // Used by the GL view for every platform report about this finger: the
    // current point becomes the previous one and (x, y) the current one. The
    // first call also makes (x, y) the start and the previous point.
    void setTouchInfo(int id, float x, float y);

    int getId() const { return _id; }

    // GL coordinates (origin bottom left), converted by the director.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // getLocation() - getPreviousLocation().
    Vec2 getDelta() const;

    // View coordinates (origin top left), as stored.
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _previousPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

private:
    int _id = 0;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _previousPoint;
    bool _startPointCaptured = false;
};

} // namespace kite

// LineSegment: a start point and a direction; its end is start + direction.
// The pellets' paths (muzzle to current position) are tested with it
// against upright segments through the zombies. Plain value.
#pragma once

#include "base/math/Vec2.h"

class LineSegment {
public:
    LineSegment() = default;
    // From a to b.
    LineSegment(const kite::Vec2& a, const kite::Vec2& b) : m_start(a), m_direction(b - a) {}

    const kite::Vec2& GetStart() const { return m_start; }
    const kite::Vec2& GetDirection() const { return m_direction; }
    kite::Vec2 GetEnd() const { return m_start + m_direction; }
    kite::Vec2 GetPointAt(float t) const { return m_start + m_direction * t; }

    // The crossing of two segments by the parametric test: true with the
    // point on this segment when both parameters lie in [0, 1]. Parallel
    // (and overlapping) segments never cross here.
    bool Intersect(const LineSegment& other, kite::Vec2* point) const;

private:
    kite::Vec2 m_start;
    kite::Vec2 m_direction;
};

/*
 * Intersects two segments using their parametric forms and returns the crossing point as it lies
 * on this segment.
 */
#include "play/LineSegment.h"

bool LineSegment::Intersect(const LineSegment& other, kite::Vec2* point) const {
    const kite::Vec2 p1 = m_start;
    const kite::Vec2 p2 = GetEnd();
    const kite::Vec2 p3 = other.m_start;
    const kite::Vec2 p4 = other.GetEnd();
    // Zero for parallel or collinear segments, whose parameters would need a division by zero.
    const float d = (p4.y - p3.y) * (p2.x - p1.x) - (p4.x - p3.x) * (p2.y - p1.y);
    if (d == 0.0f) return false;
    const float ua = ((p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x)) / d;
    const float ub = ((p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x)) / d;
    // ua measures along this segment and ub along the other; both must lie in [0, 1], ends
    // included.
    if (ua < 0.0f || ua > 1.0f || ub < 0.0f || ub > 1.0f) return false;
    if (point != nullptr) *point = p1 + (p2 - p1) * ua;
    return true;
}

// Small geometry helpers of the play field: degrees and radians, turning a
// vector, and the atan2 heading of a velocity. Angles are degrees,
// counter-clockwise, as the game writes them.
#pragma once

#include <cmath>

#include "base/math/Vec2.h"

namespace field_math {

constexpr float kPi = 3.14159265358979323846f;

inline float Radians(float degrees) { return degrees * kPi / 180.0f; }
inline float Degrees(float radians) { return radians * 180.0f / kPi; }

// v turned counter-clockwise by `degrees` (clockwise when negative).
inline kite::Vec2 Turned(const kite::Vec2& v, float degrees) {
    const float r = Radians(degrees);
    const float c = std::cos(r);
    const float s = std::sin(r);
    return kite::Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// (cos a, sin a) for an angle in degrees.
inline kite::Vec2 Direction(float degrees) {
    const float r = Radians(degrees);
    return kite::Vec2(std::cos(r), std::sin(r));
}

// The angle brought into [0, 360).
inline float Wrapped360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

} // namespace field_math

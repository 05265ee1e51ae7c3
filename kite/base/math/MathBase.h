// Scalar helpers and constants shared by the math value types: angle
// conversion, clamping, interpolation and the two tolerances every vector and
// matrix operation uses. Header only; plain values, no ownership.
#pragma once

#include <cfloat>
#include <cmath>

namespace kite {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kPiOver2 = 1.57079632679489661923f;
constexpr float kTwoPi = 6.28318530717958647692f;

// The node code converts degrees with exactly this single-precision factor, so
// it is kept as written rather than derived from kPi.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Equality tolerance of vectors, sizes and rectangles: the float spacing at 1.0.
constexpr float kFloatEpsilon = FLT_EPSILON;
// Shortest length (or smallest determinant / scale) that is still divided by;
// anything smaller counts as zero.
constexpr float kMathTolerance = 2e-37f;

constexpr float degreesToRadians(float degrees) { return degrees * kDegreesToRadians; }
constexpr float radiansToDegrees(float radians) { return radians * kRadiansToDegrees; }

// Limits value to [lo, hi]; bounds given the wrong way round are swapped so the
// result always lies between them. NaN stays NaN.
inline float clampf(float value, float lo, float hi) {
    if (lo > hi) {
        float t = lo;
        lo = hi;
        hi = t;
    }
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

// a at t = 0, b at t = 1; t outside [0, 1] extrapolates.
constexpr float lerpf(float a, float b, float t) { return a + (b - a) * t; }

// The factor that scales a vector (or quaternion) of squared length
// `lengthSquared` to unit length, in *factor. False, leaving *factor alone,
// when there is nothing to scale: the length is exactly 1 already (no square
// root or division spent on it), or it is shorter than kMathTolerance and the
// value stays as it is. Shared by every normalize().
inline bool unitLengthFactor(float lengthSquared, float* factor) {
    if (lengthSquared == 1.0f) return false;
    const float length = std::sqrt(lengthSquared);
    if (length < kMathTolerance) return false;
    *factor = 1.0f / length;
    return true;
}

// True when a and b differ by at most tolerance (bounds included).
inline bool nearlyEqualf(float a, float b, float tolerance = kFloatEpsilon) {
    return std::fabs(a - b) <= tolerance;
}

} // namespace kite

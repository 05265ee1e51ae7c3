// kite::Vec2: a point or direction in the plane (two floats). Node positions,
// anchor points and touch locations are all Vec2.
//
// A plain value: copied freely, no ownership. Operations named after verbs
// (add, scale, normalize ...) change the vector in place; the get... forms and
// the operators return new vectors.
#pragma once

#include <cmath>

#include "base/math/MathBase.h"

namespace kite {

class Vec2 {
public:
    float x;
    float y;

    constexpr Vec2() : x(0.0f), y(0.0f) {}
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    bool isZero() const { return x == 0.0f && y == 0.0f; }
    void set(float xx, float yy) { x = xx; y = yy; }
    void setZero() { x = y = 0.0f; }

    void add(const Vec2& v) { x += v.x; y += v.y; }
    void subtract(const Vec2& v) { x -= v.x; y -= v.y; }
    void scale(float s) { x *= s; y *= s; }
    void negate() { x = -x; y = -y; }

    float length() const { return std::sqrt(x * x + y * y); }
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& v) const { return (v - *this).length(); }
    float distanceSquared(const Vec2& v) const { return (v - *this).lengthSquared(); }
    float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    // z of the 3D cross product: positive when v lies counter-clockwise of this.
    float cross(const Vec2& v) const { return x * v.y - y * v.x; }

    // Scales to length 1. A vector whose squared length is exactly 1 is left
    // alone, and so is one shorter than kMathTolerance (zero stays zero).
    void normalize();
    Vec2 getNormalized() const;

    // Both components differ by less than kFloatEpsilon (strict).
    bool equals(const Vec2& v) const;
    // Each component of v lies in [this - variance, this + variance], bounds
    // included; false when anything is NaN.
    bool fuzzyEquals(const Vec2& v, float variance) const;

    // This point turned about pivot by angle radians, counter-clockwise for a
    // positive angle.
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const;
    // Complex product: this turned by the angle of v and scaled by its length.
    Vec2 rotate(const Vec2& v) const { return Vec2(x * v.x - y * v.y, x * v.y + y * v.x); }

    // Direction of this vector in radians, in (-pi, pi], measured from +x.
    float getAngle() const { return std::atan2(y, x); }
    // Signed angle in radians that turns this direction onto v's, in [-pi, pi].
    float getAngle(const Vec2& v) const;
    // Unsigned angle between the two directions, in [0, pi].
    static float angle(const Vec2& a, const Vec2& b);
    // Unit vector at angle radians from +x.
    static Vec2 forAngle(float radians) { return Vec2(std::cos(radians), std::sin(radians)); }

    // this at alpha = 0, v at alpha = 1.
    Vec2 lerp(const Vec2& v, float alpha) const { return *this + (v - *this) * alpha; }
    Vec2 getMidpoint(const Vec2& v) const { return Vec2((x + v.x) * 0.5f, (y + v.y) * 0.5f); }
    // Turned by +90 degrees (counter-clockwise) and by -90 degrees.
    Vec2 getPerp() const { return Vec2(-y, x); }
    Vec2 getRPerp() const { return Vec2(y, -x); }
    // The component of this along v; zero when v is the zero vector.
    Vec2 project(const Vec2& v) const;
    // Limits each component to the range given by the same component of lo and hi.
    void clamp(const Vec2& lo, const Vec2& hi);

    constexpr Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    constexpr Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    constexpr Vec2 operator-() const { return Vec2(-x, -y); }
    constexpr Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    constexpr Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v) { add(v); return *this; }
    Vec2& operator-=(const Vec2& v) { subtract(v); return *this; }
    Vec2& operator*=(float s) { scale(s); return *this; }
    Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
    // Exact comparison; use equals or fuzzyEquals for a tolerance.
    constexpr bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vec2& v) const { return !(*this == v); }

    static const Vec2 ZERO;   // (0, 0)
    static const Vec2 ONE;    // (1, 1)
    static const Vec2 UNIT_X; // (1, 0)
    static const Vec2 UNIT_Y; // (0, 1)
};

constexpr Vec2 operator*(float s, const Vec2& v) { return Vec2(v.x * s, v.y * s); }

} // namespace kite

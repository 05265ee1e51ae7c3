// kite::Vec3: a point or direction in space (three floats): 3D positions,
// rotations in degrees, scale vectors and the axes of the camera's look-at.
//
// A plain value: copied freely, no ownership. Verb operations change the
// vector in place; the get... forms and the operators return new vectors.
#pragma once

#include <cmath>

#include "base/math/MathBase.h"

namespace kite {

class Vec3 {
public:
    float x;
    float y;
    float z;

    constexpr Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    void set(float xx, float yy, float zz) { x = xx; y = yy; z = zz; }
    void setZero() { x = y = z = 0.0f; }

    void add(const Vec3& v) { x += v.x; y += v.y; z += v.z; }
    void subtract(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; }
    // dst = a - b.
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);
    void scale(float s) { x *= s; y *= s; z *= s; }
    void negate() { x = -x; y = -y; z = -z; }

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    static float dot(const Vec3& a, const Vec3& b) { return a.dot(b); }
    // dst = a x b (right-handed); dst may be a or b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);
    // this = this x v.
    void cross(const Vec3& v) { cross(*this, v, this); }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float lengthSquared() const { return x * x + y * y + z * z; }
    float distance(const Vec3& v) const { return (v - *this).length(); }
    float distanceSquared(const Vec3& v) const { return (v - *this).lengthSquared(); }

    // Scales to length 1; a vector of squared length exactly 1, or shorter
    // than kMathTolerance, is left unchanged (zero stays zero).
    void normalize();
    Vec3 getNormalized() const;

    // All components differ by less than kFloatEpsilon (strict).
    bool equals(const Vec3& v) const;

    // this at alpha = 0, v at alpha = 1.
    Vec3 lerp(const Vec3& v, float alpha) const { return *this + (v - *this) * alpha; }

    constexpr Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    constexpr Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    constexpr Vec3 operator-() const { return Vec3(-x, -y, -z); }
    constexpr Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    constexpr Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    Vec3& operator+=(const Vec3& v) { add(v); return *this; }
    Vec3& operator-=(const Vec3& v) { subtract(v); return *this; }
    Vec3& operator*=(float s) { scale(s); return *this; }
    Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    // Exact comparison; use equals for a tolerance.
    constexpr bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vec3& v) const { return !(*this == v); }

    static const Vec3 ZERO;   // (0, 0, 0)
    static const Vec3 ONE;    // (1, 1, 1)
    static const Vec3 UNIT_X; // (1, 0, 0)
    static const Vec3 UNIT_Y; // (0, 1, 0)
    static const Vec3 UNIT_Z; // (0, 0, 1)
};

constexpr Vec3 operator*(float s, const Vec3& v) { return Vec3(v.x * s, v.y * s, v.z * s); }

} // namespace kite

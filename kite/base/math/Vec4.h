// kite::Vec4: four floats, the homogeneous operand of the matrix transforms
// (clip coordinates in screen-to-world conversion and in visibility tests).
//
// A plain value: copied freely, no ownership.
#pragma once

#include <cmath>

#include "base/math/MathBase.h"
#include "base/math/Vec3.h"

namespace kite {

class Vec4 {
public:
    float x;
    float y;
    float z;
    float w;

    constexpr Vec4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    constexpr Vec4(const Vec3& v, float ww) : x(v.x), y(v.y), z(v.z), w(ww) {}

    void set(float xx, float yy, float zz, float ww) { x = xx; y = yy; z = zz; w = ww; }
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

    float dot(const Vec4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    float length() const { return std::sqrt(lengthSquared()); }
    float lengthSquared() const { return x * x + y * y + z * z + w * w; }

    // Same rule as Vec2/Vec3: squared length exactly 1, or length below
    // kMathTolerance, leaves the vector unchanged.
    void normalize();
    Vec4 getNormalized() const;

    // x, y, z divided by w (the perspective divide); unchanged x, y, z when w is 0.
    Vec3 getProjected() const;

    constexpr Vec4 operator+(const Vec4& v) const { return Vec4(x + v.x, y + v.y, z + v.z, w + v.w); }
    constexpr Vec4 operator-(const Vec4& v) const { return Vec4(x - v.x, y - v.y, z - v.z, w - v.w); }
    constexpr Vec4 operator-() const { return Vec4(-x, -y, -z, -w); }
    constexpr Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
    Vec4& operator+=(const Vec4& v) { *this = *this + v; return *this; }
    Vec4& operator-=(const Vec4& v) { *this = *this - v; return *this; }
    Vec4& operator*=(float s) { *this = *this * s; return *this; }
    constexpr bool operator==(const Vec4& v) const {
        return x == v.x && y == v.y && z == v.z && w == v.w;
    }
    constexpr bool operator!=(const Vec4& v) const { return !(*this == v); }

    static const Vec4 ZERO; // (0, 0, 0, 0)
    static const Vec4 ONE;  // (1, 1, 1, 1)
};

} // namespace kite

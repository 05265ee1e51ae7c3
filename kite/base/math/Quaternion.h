// kite::Quaternion: a rotation in space as (x, y, z, w), w the scalar part.
// Cameras derive their orientation from one; nodes may hold one for 3D turns.
//
// A plain value: copied freely, no ownership. The default is the identity
// rotation (0, 0, 0, 1). Products compose like matrices: in a * b, b turns first.
#pragma once

#include "base/math/Vec3.h"

namespace kite {

class Mat4;

class Quaternion {
public:
    float x;
    float y;
    float z;
    float w;

    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // Rotation by angle radians about axis (normalised here).
    Quaternion(const Vec3& axis, float angle) { createFromAxisAngle(axis, angle, this); }

    // The rotation part of an affine matrix (Mat4::getRotation). Returns false,
    // dst untouched, when the matrix has a scale below kMathTolerance.
    static bool createFromRotationMatrix(const Mat4& m, Quaternion* dst);
    // Rotation by angle radians about axis; a zero axis gives the identity.
    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);

    void set(float xx, float yy, float zz, float ww) { x = xx; y = yy; z = zz; w = ww; }
    void setIdentity() { set(0.0f, 0.0f, 0.0f, 1.0f); }
    bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

    float lengthSquared() const { return x * x + y * y + z * z + w * w; }
    // Scales to unit length; left alone when already unit length or shorter
    // than kMathTolerance.
    void normalize();
    Quaternion getNormalized() const;

    void conjugate() { x = -x; y = -y; z = -z; }
    Quaternion getConjugated() const { return Quaternion(-x, -y, -z, w); }
    // Inverts in place; returns false and leaves it unchanged for a
    // quaternion shorter than kMathTolerance.
    bool inverse();
    Quaternion getInversed() const;

    // this = this * q.
    void multiply(const Quaternion& q) { multiply(*this, q, this); }
    // dst = a * b; dst may be a or b.
    static void multiply(const Quaternion& a, const Quaternion& b, Quaternion* dst);

    // Writes the unit rotation axis and returns the angle in radians, in [0, 2*pi].
    // The identity gives angle 0 and the axis (1, 0, 0).
    float toAxisAngle(Vec3* axis) const;

    // Component-wise blend from a (t = 0) to b (t = 1), normalised.
    static void lerp(const Quaternion& a, const Quaternion& b, float t, Quaternion* dst);
    // Constant-speed blend along the shorter arc from a (t = 0) to b (t = 1).
    static void slerp(const Quaternion& a, const Quaternion& b, float t, Quaternion* dst);

    Quaternion operator*(const Quaternion& q) const {
        Quaternion r;
        multiply(*this, q, &r);
        return r;
    }
    Quaternion& operator*=(const Quaternion& q) {
        multiply(q);
        return *this;
    }
    // v turned by this rotation (assumes a unit quaternion).
    Vec3 operator*(const Vec3& v) const;
    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

    static const Quaternion IDENTITY; // (0, 0, 0, 1)
    static const Quaternion ZERO;     // (0, 0, 0, 0)
};

} // namespace kite

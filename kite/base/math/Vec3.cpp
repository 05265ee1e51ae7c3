/*
 * Defines the Vec3 constants and the out-of-line operations: subtraction and cross product into a
 * destination, normalisation through the shared unitLengthFactor rule, and a tolerance comparison.
 */
#include "base/math/Vec3.h"

namespace kite {

const Vec3 Vec3::ZERO(0.0f, 0.0f, 0.0f);
const Vec3 Vec3::ONE(1.0f, 1.0f, 1.0f);
const Vec3 Vec3::UNIT_X(1.0f, 0.0f, 0.0f);
const Vec3 Vec3::UNIT_Y(0.0f, 1.0f, 0.0f);
const Vec3 Vec3::UNIT_Z(0.0f, 0.0f, 1.0f);

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst) {
    dst->x = a.x - b.x;
    dst->y = a.y - b.y;
    dst->z = a.z - b.z;
}

// UNIT_X x UNIT_Y gives UNIT_Z.
void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) {
    // Read everything first: dst may be one of the operands.
    const float cx = a.y * b.z - a.z * b.y;
    const float cy = a.z * b.x - a.x * b.z;
    const float cz = a.x * b.y - a.y * b.x;
    dst->set(cx, cy, cz);
}

void Vec3::normalize() {
    float k;
    if (!unitLengthFactor(lengthSquared(), &k)) return;
    x *= k;
    y *= k;
    z *= k;
}

Vec3 Vec3::getNormalized() const {
    Vec3 v(*this);
    v.normalize();
    return v;
}

// A difference of exactly kFloatEpsilon in any component already makes the vectors unequal.
bool Vec3::equals(const Vec3& v) const {
    return std::fabs(x - v.x) < kFloatEpsilon && std::fabs(y - v.y) < kFloatEpsilon &&
           std::fabs(z - v.z) < kFloatEpsilon;
}

} // namespace kite

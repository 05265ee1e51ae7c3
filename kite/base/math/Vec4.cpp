/*
 * Defines the Vec4 constants, normalisation under the shared unitLengthFactor rule, and the
 * perspective divide, e.g. (2, 4, 6, 2) to (1, 2, 3).
 */
#include "base/math/Vec4.h"

namespace kite {

const Vec4 Vec4::ZERO(0.0f, 0.0f, 0.0f, 0.0f);
const Vec4 Vec4::ONE(1.0f, 1.0f, 1.0f, 1.0f);

void Vec4::normalize() {
    float k;
    if (!unitLengthFactor(lengthSquared(), &k)) return;
    x *= k;
    y *= k;
    z *= k;
    w *= k;
}

Vec4 Vec4::getNormalized() const {
    Vec4 v(*this);
    v.normalize();
    return v;
}

Vec3 Vec4::getProjected() const {
    if (w == 0.0f) return Vec3(x, y, z);
    const float k = 1.0f / w;
    return Vec3(x * k, y * k, z * k);
}

} // namespace kite

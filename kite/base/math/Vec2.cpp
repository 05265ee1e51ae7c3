#include "base/math/Vec2.h"

namespace kite {

// constexpr constructors make these constant-initialised: they hold their
// values before any other static initialiser can read them.
const Vec2 Vec2::ZERO(0.0f, 0.0f);
const Vec2 Vec2::ONE(1.0f, 1.0f);
const Vec2 Vec2::UNIT_X(1.0f, 0.0f);
const Vec2 Vec2::UNIT_Y(0.0f, 1.0f);

void Vec2::normalize() {
    float k;
    if (!unitLengthFactor(lengthSquared(), &k)) return;
    x *= k;
    y *= k;
}

Vec2 Vec2::getNormalized() const {
    Vec2 v(*this);
    v.normalize();
    return v;
}

bool Vec2::equals(const Vec2& v) const {
    return std::fabs(x - v.x) < kFloatEpsilon && std::fabs(y - v.y) < kFloatEpsilon;
}

bool Vec2::fuzzyEquals(const Vec2& v, float variance) const {
    return x - variance <= v.x && v.x <= x + variance && y - variance <= v.y && v.y <= y + variance;
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float dx = x - pivot.x;
    const float dy = y - pivot.y;
    return Vec2(pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c);
}

float Vec2::getAngle(const Vec2& v) const {
    return std::atan2(cross(v), dot(v));
}

float Vec2::angle(const Vec2& a, const Vec2& b) {
    // atan2 of |cross| and dot stays accurate for nearly parallel vectors,
    // where acos of the normalised dot product loses most of its digits.
    return std::atan2(std::fabs(a.cross(b)), a.dot(b));
}

Vec2 Vec2::project(const Vec2& v) const {
    const float n = v.lengthSquared();
    if (n < kMathTolerance) return Vec2::ZERO;
    return v * (dot(v) / n);
}

void Vec2::clamp(const Vec2& lo, const Vec2& hi) {
    x = clampf(x, lo.x, hi.x);
    y = clampf(y, lo.y, hi.y);
}

} // namespace kite

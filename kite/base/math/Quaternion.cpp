/*
 * Implements the out-of-line Quaternion operations, with w the scalar part throughout.
 * Construction comes from an axis and angle, or from a matrix via Mat4::getRotation. Normalisation
 * and inversion work in place, and the get... forms apply them to a copy. The file also holds the
 * Hamilton product, axis-angle extraction, and lerp/slerp blending, where slerp falls back to lerp
 * for nearly equal rotations. Normalisation goes through unitLengthFactor, so it shares the vector
 * types' tolerance rules.
 */
#include "base/math/Quaternion.h"

#include <cmath>

#include "base/math/Mat4.h"

namespace kite {

const Quaternion Quaternion::IDENTITY(0.0f, 0.0f, 0.0f, 1.0f);
const Quaternion Quaternion::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

bool Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) {
    return m.getRotation(dst);
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst) {
    const float len = axis.length();
    // Written as a negated >= so that a NaN length also gives the identity.
    if (!(len >= kMathTolerance)) {
        dst->setIdentity();
        return;
    }
    const float half = angle * 0.5f;
    // Dividing by len normalises the axis in the same step: axis (0, 0, 2) with angle pi gives s =
    // 1/2 and the result (0, 0, 1, cos(pi/2) ≈ 0).
    const float s = std::sin(half) / len;
    dst->set(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

void Quaternion::normalize() {
    float k;
    if (!unitLengthFactor(lengthSquared(), &k)) return;
    x *= k;
    y *= k;
    z *= k;
    w *= k;
}

Quaternion Quaternion::getNormalized() const {
    Quaternion q(*this);
    q.normalize();
    return q;
}

bool Quaternion::inverse() {
    // A unit quaternion's inverse is its conjugate; otherwise it is the conjugate divided by the
    // squared length, e.g. (0, 0, 0, 2) has n = 4 and becomes (0, 0, 0, 0.5).
    const float n = lengthSquared();
    if (n == 1.0f) {
        conjugate();
        return true;
    }
    // The length, not its square, is compared, the same test normalize applies.
    if (std::sqrt(n) < kMathTolerance) return false;
    const float k = 1.0f / n;
    set(-x * k, -y * k, -z * k, w * k);
    return true;
}

Quaternion Quaternion::getInversed() const {
    Quaternion q(*this);
    q.inverse();
    return q;
}

void Quaternion::multiply(const Quaternion& a, const Quaternion& b, Quaternion* dst) {
    const float rx = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    const float ry = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    const float rz = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    const float rw = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    // All four results are computed before set writes, which is why dst may be a or b.
    dst->set(rx, ry, rz, rw);
}

float Quaternion::toAxisAngle(Vec3* axis) const {
    // Normalising a copy first makes sinHalf = sin(angle / 2) for any non-zero length. For (0, 0,
    // 0.707, 0.707) the axis is (0, 0, 1), and atan2 gives pi/4, doubled to pi/2.
    const Quaternion q = getNormalized();
    const float sinHalf = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (sinHalf < kMathTolerance) {
        // No turn: any axis will do.
        axis->set(1.0f, 0.0f, 0.0f);
        return 0.0f;
    }
    axis->set(q.x / sinHalf, q.y / sinHalf, q.z / sinHalf);
    // sinHalf is never negative, so atan2 stays in [0, pi], and the doubled angle stays in [0,
    // 2*pi].
    return 2.0f * std::atan2(sinHalf, q.w);
}

void Quaternion::lerp(const Quaternion& a, const Quaternion& b, float t, Quaternion* dst) {
    const float u = 1.0f - t;
    // The set arguments are all evaluated before it writes, so dst may alias a or b.
    dst->set(a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t);
    dst->normalize();
}

void Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t, Quaternion* dst) {
    // q and -q are the same rotation; going towards the one with a positive
    // dot product takes the shorter arc.
    float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A copy, so b itself is never negated.
    Quaternion end = b;
    if (cosTheta < 0.0f) {
        cosTheta = -cosTheta;
        end.set(-b.x, -b.y, -b.z, -b.w);
    }
    // Nearly the same rotation: the arc is a line and the sine below vanishes.
    if (cosTheta > 0.9995f) {
        lerp(a, end, t, dst);
        return;
    }
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    // At t = 0 the weights are wa = 1 and wb = 0, giving a; at t = 1 they give end.
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    dst->set(a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb,
             a.w * wa + end.w * wb);
}

Vec3 Quaternion::operator*(const Vec3& v) const {
    // v' = v + w*t + q x t with t = 2 (q x v), the expanded form of q v q*.
    const Vec3 q(x, y, z);
    Vec3 t;
    Vec3::cross(q, v, &t);
    t *= 2.0f;
    Vec3 qt;
    Vec3::cross(q, t, &qt);
    return v + t * w + qt;
}

} // namespace kite

/*
 * Implements 2D affine transform arithmetic in the a, b, c, d, tx, ty form, where a point maps to
 * (a*x + c*y + tx, b*x + d*y + ty). Translate, Rotate and Scale place their operation in front of
 * t, so it acts on the point before t does. Concat(t1, t2) gives t1 followed by t2. The Mat4
 * converters copy only the six affine entries between the two forms.
 */
#include "base/math/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace kite {

// The fields are in the order a, b, c, d, tx, ty.
const AffineTransform AffineTransform::IDENTITY = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    // The arithmetic runs in double and is rounded to float once per coordinate.
    const double x = point.x;
    const double y = point.y;
    return Vec2(static_cast<float>(double(t.a) * x + double(t.c) * y + t.tx),
                static_cast<float>(double(t.b) * x + double(t.d) * y + t.ty));
}

// A size is treated as a vector, so the translation is left out.
Size SizeApplyAffineTransform(const Size& size, const AffineTransform& t) {
    const double w = size.width;
    const double h = size.height;
    return Size(static_cast<float>(double(t.a) * w + double(t.c) * h),
                static_cast<float>(double(t.b) * w + double(t.d) * h));
}

// Maps all four corners and returns their bounding box. Rotating (0,0,2,1) by 90 degrees maps the
// corners to (0,0), (0,2), (-1,0) and (-1,2), giving Rect(-1,0,1,2).
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();

    const Vec2 p1 = PointApplyAffineTransform(Vec2(left, bottom), t);
    const Vec2 p2 = PointApplyAffineTransform(Vec2(right, bottom), t);
    const Vec2 p3 = PointApplyAffineTransform(Vec2(left, top), t);
    const Vec2 p4 = PointApplyAffineTransform(Vec2(right, top), t);

    const float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    const float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    const float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    const float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty) {
    // The same as concatenating a pure translation before t: the offset passes through t's linear
    // part before being added to t's own.
    return AffineTransform{t.a, t.b, t.c, t.d, t.a * tx + t.c * ty + t.tx, t.b * tx + t.d * ty + t.ty};
}

AffineTransform AffineTransformRotate(const AffineTransform& t, float angle) {
    // Equal to Concat of the rotation {cos, sin, -sin, cos, 0, 0} with t; the angle is in radians,
    // as std::sin takes it.
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    return AffineTransform{k * t.a + s * t.c, k * t.b + s * t.d, k * t.c - s * t.a,
                           k * t.d - s * t.b, t.tx,           t.ty};
}

AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy) {
    return AffineTransform{t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return AffineTransform{t1.a * t2.a + t1.b * t2.c,          t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,          t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// Exact float comparison, with no tolerance.
bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx &&
           t1.ty == t2.ty;
}

AffineTransform AffineTransformInvert(const AffineTransform& t) {
    // g is the reciprocal of the determinant a*d - b*c. For a = d = 2, b = c = 0, tx = 4, ty = 6,
    // the result is a = d = 0.5, tx = -2, ty = -3, which maps (6,8) back to (1,1).
    const float g = 1.0f / (t.a * t.d - t.b * t.c);
    return AffineTransform{g * t.d,  -g * t.b, -g * t.c, g * t.a,
                           g * (t.c * t.ty - t.d * t.tx), g * (t.b * t.tx - t.a * t.ty)};
}

// Reads the upper-left 2x2 block from m[0], m[1], m[4] and m[5] and the x/y translation from m[12]
// and m[13]; every other entry is dropped.
void mat4ToAffineTransform(const Mat4& m, AffineTransform* dst) {
    dst->a = m.m[0];
    dst->b = m.m[1];
    dst->c = m.m[4];
    dst->d = m.m[5];
    dst->tx = m.m[12];
    dst->ty = m.m[13];
}

AffineTransform mat4ToAffineTransform(const Mat4& m) {
    AffineTransform t;
    mat4ToAffineTransform(m, &t);
    return t;
}

void affineTransformToMat4(const AffineTransform& t, Mat4* dst) {
    *dst = Mat4::IDENTITY;
    dst->m[0] = t.a;
    dst->m[1] = t.b;
    dst->m[4] = t.c;
    dst->m[5] = t.d;
    dst->m[12] = t.tx;
    dst->m[13] = t.ty;
}

Vec2 PointApplyTransform(const Vec2& point, const Mat4& m) {
    Vec3 r;
    // The point is placed at z = 0 and the z of the result is discarded.
    m.transformPoint(Vec3(point.x, point.y, 0.0f), &r);
    return Vec2(r.x, r.y);
}

} // namespace kite

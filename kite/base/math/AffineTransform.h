// kite::AffineTransform: a 2D affine map (a, b, c, d, tx, ty) taking (x, y) to
// (a*x + c*y + tx, b*x + d*y + ty). Nodes expose their transforms in this form
// beside the full Mat4, and bounding boxes are computed with it.
//
// A plain value: copied freely, no ownership. The free functions return new
// transforms and never change their arguments.
#pragma once

#include "base/math/Geometry.h"
#include "base/math/Mat4.h"
#include "base/math/Vec2.h"

namespace kite {

// Default-constructed: the identity.
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    static const AffineTransform IDENTITY;
};

inline AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return AffineTransform{a, b, c, d, tx, ty};
}
inline AffineTransform AffineTransformMakeIdentity() { return AffineTransform::IDENTITY; }

// The point mapped by t; each sum is formed in double precision.
Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// The size mapped by the linear part only (no translation).
Size SizeApplyAffineTransform(const Size& size, const AffineTransform& t);
// Axis-aligned bounding box of the rectangle's four mapped corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);

// t with a translation by (tx, ty) applied before it.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty);
// t with a counter-clockwise rotation by angle radians applied before it.
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle);
// t with a scale by (sx, sy) applied before it.
AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy);
// The transform that applies t1 first and then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// Exact comparison of all six values.
bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2);
// The inverse. The determinant is not checked: a singular transform gives
// infinite or NaN entries, as callers that mirror the matrix path expect.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// The 2D part of a matrix: a = m[0], b = m[1], c = m[4], d = m[5],
// tx = m[12], ty = m[13]; z and perspective terms are dropped.
void mat4ToAffineTransform(const Mat4& m, AffineTransform* dst);
AffineTransform mat4ToAffineTransform(const Mat4& m);
// The matrix of t: identity with the 2D part filled in.
void affineTransformToMat4(const AffineTransform& t, Mat4* dst);

// The point (x, y, 0, 1) mapped by the matrix, keeping x and y (no
// perspective divide).
Vec2 PointApplyTransform(const Vec2& point, const Mat4& m);

} // namespace kite

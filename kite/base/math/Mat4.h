// kite::Mat4: a 4x4 single-precision transform, column-major. Every node's
// model-view transform, the director's projection and each camera's view are
// Mat4s.
//
// m[0..3] is the first column, m[12..14] the translation; a column vector v is
// transformed as M * v, so in A * B the transform B applies first. A plain
// value: copied freely, no ownership. Builders write a whole destination
// matrix; the in-place operations multiply this matrix on the right.
#pragma once

#include "base/math/Vec3.h"
#include "base/math/Vec4.h"

namespace kite {

class Quaternion;

class Mat4 {
public:
    float m[16];

    // The identity.
    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Sixteen values in column-major order.
    explicit Mat4(const float* columnMajor) { set(columnMajor); }

    // --- Builders (static; each overwrites dst) ---

    // View matrix looking from eye towards target, with up roughly upwards.
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                             float targetZ, float upX, float upY, float upZ, Mat4* dst);
    // Perspective projection; fieldOfView is the vertical angle in degrees.
    // A field of view that is a multiple of 180 degrees leaves dst untouched.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                                  Mat4* dst);
    // Orthographic projection of the box [left, right] x [bottom, top] x [-near, -far]
    // onto [-1, 1] on every axis.
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNear, float zFar, Mat4* dst);
    // The same, centred on the origin.
    static void createOrthographic(float width, float height, float zNear, float zFar, Mat4* dst);
    static void createScale(const Vec3& scale, Mat4* dst);
    static void createScale(float x, float y, float z, Mat4* dst);
    static void createTranslation(const Vec3& t, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);
    // Rotations by radians, counter-clockwise looking down the axis towards the origin.
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationY(float angle, Mat4* dst);
    static void createRotationZ(float angle, Mat4* dst);
    // Rotation by a unit quaternion.
    static void createRotation(const Quaternion& q, Mat4* dst);
    // Rotation by angle radians about axis (normalised here); a zero axis gives identity.
    static void createRotation(const Vec3& axis, float angle, Mat4* dst);

    // --- Whole-matrix operations ---

    void set(const Mat4& other) { *this = other; }
    void set(const float* columnMajor);
    void setIdentity() { *this = IDENTITY; }
    void setZero();
    bool isIdentity() const { return *this == IDENTITY; }

    // this = this * other.
    void multiply(const Mat4& other) { multiply(*this, other, this); }
    // dst = a * b; dst may be a or b.
    static void multiply(const Mat4& a, const Mat4& b, Mat4* dst);
    // Every entry times s.
    void multiply(float s) { multiply(*this, s, this); }
    static void multiply(const Mat4& mat, float s, Mat4* dst);

    // this = this * (translation by x, y, z).
    void translate(float x, float y, float z);
    void translate(const Vec3& t) { translate(t.x, t.y, t.z); }
    // this = this * (scale by x, y, z).
    void scale(float s) { scale(s, s, s); }
    void scale(float x, float y, float z);
    void scale(const Vec3& s) { scale(s.x, s.y, s.z); }
    // this = this * (rotation by angle radians about the axis).
    void rotateX(float angle);
    void rotateY(float angle);
    void rotateZ(float angle) { rotateZ(angle, this); }
    // dst = this * (rotation about Z); dst may be this.
    void rotateZ(float angle, Mat4* dst) const;
    void rotate(const Quaternion& q);

    void transpose();
    Mat4 getTransposed() const;
    float determinant() const;
    // Inverts in place. Returns false and leaves the matrix unchanged when
    // |determinant| <= kMathTolerance.
    bool inverse();
    // The inverse, or a copy of this matrix when it cannot be inverted.
    Mat4 getInversed() const;

    // Splits an affine matrix into scale, rotation and translation; any
    // destination may be null. Returns false (rotation left untouched) when a
    // scale is below kMathTolerance and the rotation was asked for. A mirrored
    // matrix (negative determinant) reports a negative z scale.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    void getScale(Vec3* scale) const;
    bool getRotation(Quaternion* rotation) const;
    void getTranslation(Vec3* translation) const;

    // --- Transforming vectors ---

    // M * (x, y, z, w), keeping the first three components.
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // Direction: M * (v, 0).
    void transformVector(Vec3* v) const { transformVector(v->x, v->y, v->z, 0.0f, v); }
    void transformVector(const Vec3& v, Vec3* dst) const { transformVector(v.x, v.y, v.z, 0.0f, dst); }
    void transformVector(Vec4* v) const { transformVector(*v, v); }
    void transformVector(const Vec4& v, Vec4* dst) const;
    // Point: M * (p, 1), without a perspective divide.
    void transformPoint(Vec3* p) const { transformVector(p->x, p->y, p->z, 1.0f, p); }
    void transformPoint(const Vec3& p, Vec3* dst) const { transformVector(p.x, p.y, p.z, 1.0f, dst); }

    Mat4 operator*(const Mat4& other) const {
        Mat4 r;
        multiply(*this, other, &r);
        return r;
    }
    Mat4& operator*=(const Mat4& other) {
        multiply(other);
        return *this;
    }
    Vec4 operator*(const Vec4& v) const {
        Vec4 r;
        transformVector(v, &r);
        return r;
    }
    // Exact, entry by entry.
    bool operator==(const Mat4& other) const;
    bool operator!=(const Mat4& other) const { return !(*this == other); }

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;

private:
    struct ZeroTag {};
    constexpr explicit Mat4(ZeroTag) : m{} {}
};

} // namespace kite

/*
 * Implements the column-major matrix declared in Mat4.h. Products and vector transforms all go
 * through two kernels that compute into a local buffer before writing, so a destination may alias
 * an input. The determinant and the inverse share one set of twelve 2x2 minors from minorsOf.
 * Rotation builders take sine and cosine from sinCos, and the in-place rotations build a rotation
 * with the matching builder and then multiply it on the right. decompose backs getScale,
 * getRotation and getTranslation, each passing null for the parts it does not want.
 */
#include "base/math/Mat4.h"

#include <cmath>
#include <cstring>

#include "base/Macros.h"
#include "base/math/Quaternion.h"

namespace kite {

// Constant-initialised (constexpr constructor): valid before any dynamic
// initialiser runs.
const Mat4 Mat4::IDENTITY;
// The private ZeroTag constructor is constexpr as well and value-initialises all sixteen entries
// to 0, so ZERO is also ready before dynamic initialisers run.
const Mat4 Mat4::ZERO(Mat4::ZeroTag{});

namespace {

// The three small kernels behind the products and transforms. Column j of a
// product is the sum over k of a's column k times b's entry (j, k), summed in
// the order k = 0..3 so results are repeatable.

void multiplyKernel(const float* a, const float* b, float* out) {
    float r[16];
    for (int j = 0; j < 4; ++j) {
        const float b0 = b[4 * j], b1 = b[4 * j + 1], b2 = b[4 * j + 2], b3 = b[4 * j + 3];
        for (int i = 0; i < 4; ++i) {
            // Entry (row i, column j) sits at 4*j + i. Example: a = translation by (5,0,0), b =
            // scale 2 on x; column 3 gives r[12] = a[12]*1 = 5 and column 0 gives r[0] = a[0]*2 =
            // 2, so the translation is unscaled because b applies first.
            r[4 * j + i] = a[i] * b0 + a[4 + i] * b1 + a[8 + i] * b2 + a[12 + i] * b3;
        }
    }
    // Only now write: out may alias a or b.
    std::memcpy(out, r, sizeof(r));
}

// M * (x, y, z, w); w = 1 maps a point and w = 0 a direction. The result goes through a local
// buffer, as in multiplyKernel.
void transformKernel(const float* m, float x, float y, float z, float w, float* out4) {
    float r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i] * w;
    }
    std::memcpy(out4, r, sizeof(r));
}

// The twelve 2x2 minors shared by the determinant and the inverse.
struct Minors {
    // a0..a5 are the 2x2 determinants of columns 0 and 1 over the row pairs 0-1, 0-2, 0-3, 1-2,
    // 1-3, 2-3; b0..b5 are the same for columns 2 and 3.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;
    float det;
};

Minors minorsOf(const float* m) {
    Minors n;
    n.a0 = m[0] * m[5] - m[1] * m[4];
    n.a1 = m[0] * m[6] - m[2] * m[4];
    n.a2 = m[0] * m[7] - m[3] * m[4];
    n.a3 = m[1] * m[6] - m[2] * m[5];
    n.a4 = m[1] * m[7] - m[3] * m[5];
    n.a5 = m[2] * m[7] - m[3] * m[6];
    n.b0 = m[8] * m[13] - m[9] * m[12];
    n.b1 = m[8] * m[14] - m[10] * m[12];
    n.b2 = m[8] * m[15] - m[11] * m[12];
    n.b3 = m[9] * m[14] - m[10] * m[13];
    n.b4 = m[9] * m[15] - m[11] * m[13];
    n.b5 = m[10] * m[15] - m[11] * m[14];
    // Laplace expansion pairing each a-minor with the b-minor of the complementary rows (a0 with
    // b5, and so on). For the identity only a0 = b5 = 1, so det = 1.
    n.det = n.a0 * n.b5 - n.a1 * n.b4 + n.a2 * n.b3 + n.a3 * n.b2 - n.a4 * n.b1 + n.a5 * n.b0;
    return n;
}

// Matrix rotations take sine and cosine in double precision and narrow both to
// float, so each is the float nearest the true value of the (float) angle.
void sinCos(float angle, float* s, float* c) {
    const double a = static_cast<double>(angle);
    *s = static_cast<float>(std::sin(a));
    *c = static_cast<float>(std::cos(a));
}

// Column-major indices of the axes, for planeRotation.
constexpr int kAxisX = 0;
constexpr int kAxisY = 1;
constexpr int kAxisZ = 2;

// The identity with a rotation by `angle` (radians, counter-clockwise) in the
// plane of two axes, turning axis `from` toward axis `to`: a rotation about
// x turns y toward z, about y turns z toward x, about z turns x toward y.
inline void planeRotation(float angle, int from, int to, Mat4* dst) {
    float s, c;
    sinCos(angle, &s, &c);
    *dst = Mat4::IDENTITY;
    // Column `from` becomes c on axis from and s on axis to. Example: createRotationZ(pi/2) sets
    // m[0] about 0, m[1] = 1, m[4] = -1, m[5] about 0, so x maps onto y.
    dst->m[from * 4 + from] = c;
    dst->m[from * 4 + to] = s;
    dst->m[to * 4 + from] = -s;
    dst->m[to * 4 + to] = c;
}

} // namespace

// ---------------------------------------------------------------- builders

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ, Mat4* dst) {
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    // zaxis points from the target back to the eye, so the camera looks down -z. yaxis is rebuilt
    // as z x x so the three axes are orthogonal even when up is not perpendicular to the view
    // direction.
    Vec3 zaxis = eye - Vec3(targetX, targetY, targetZ);
    zaxis.normalize();
    Vec3 xaxis;
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    // The axes form the rows of the rotation part: the view undoes the
    // camera's orientation and then its position.
    float* m = dst->m;
    m[0] = xaxis.x;  m[1] = yaxis.x;  m[2] = zaxis.x;  m[3] = 0.0f;
    m[4] = xaxis.y;  m[5] = yaxis.y;  m[6] = zaxis.y;  m[7] = 0.0f;
    m[8] = xaxis.z;  m[9] = yaxis.z;  m[10] = zaxis.z; m[11] = 0.0f;
    // The translation is minus each axis dotted with eye, so the eye itself maps to the origin.
    m[12] = -xaxis.dot(eye);
    m[13] = -yaxis.dot(eye);
    m[14] = -zaxis.dot(eye);
    m[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                             Mat4* dst) {
    // Half the angle, rounded to float exactly as the rest of the engine's
    // degree conversions are; then widened for the tangent.
    const float halfAngle = fieldOfView * kDegreesToRadians * 0.5f;
    const double theta = static_cast<double>(halfAngle);
    // A half angle at a multiple of pi/2 has a zero or infinite tangent: there
    // is no projection to build.
    if (std::fabs(std::fmod(theta, static_cast<double>(kPiOver2))) < static_cast<double>(1e-6f)) {
        // dst is not written on this path. Example: fieldOfView 0 gives theta 0 and returns here.
        return;
    }
    // k is the cotangent of the half angle; dividing m[0] by aspectRatio makes the horizontal
    // extent aspectRatio times the vertical one.
    const float k = 1.0f / static_cast<float>(std::tan(theta));
    const float q = 1.0f / (zFar - zNear);

    dst->setZero();
    dst->m[0] = (1.0f / aspectRatio) * k;
    dst->m[5] = k;
    // With m[14], this maps z = -zNear to -1 and z = -zFar to +1 after the divide by w.
    dst->m[10] = -(zNear + zFar) * q;
    // Puts -z into w, so the later divide is by the distance in front of the camera.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFar * zNear * q;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                       float zNear, float zFar, Mat4* dst) {
    dst->setZero();
    // Example: left 0, right 100 gives m[0] = 0.02 and m[12] = -1, so x = 0 maps to -1 and x = 100
    // to 1.
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    // Negative for zFar > zNear, so z = -zNear maps to -1 and z = -zFar to 1.
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (bottom + top) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::createOrthographic(float width, float height, float zNear, float zFar, Mat4* dst) {
    // Example: width 480 gives left -240 and right 240.
    const float hw = width * 0.5f;
    const float hh = height * 0.5f;
    createOrthographicOffCenter(-hw, hw, -hh, hh, zNear, zFar, dst);
}

void Mat4::createScale(const Vec3& scale, Mat4* dst) {
    createScale(scale.x, scale.y, scale.z, dst);
}

void Mat4::createScale(float x, float y, float z, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[0] = x;
    dst->m[5] = y;
    dst->m[10] = z;
}

void Mat4::createTranslation(const Vec3& t, Mat4* dst) {
    createTranslation(t.x, t.y, t.z, dst);
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

void Mat4::createRotationX(float angle, Mat4* dst) {
    planeRotation(angle, kAxisY, kAxisZ, dst);
}

void Mat4::createRotationY(float angle, Mat4* dst) {
    planeRotation(angle, kAxisZ, kAxisX, dst);
}

void Mat4::createRotationZ(float angle, Mat4* dst) {
    planeRotation(angle, kAxisX, kAxisY, dst);
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    // Doubling once up front gives the 2xy-style terms. For q = (0, 0, 0, 1) every product is zero
    // and the result is the identity.
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx2 = q.x * x2, yy2 = q.y * y2, zz2 = q.z * z2;
    const float xy2 = q.x * y2, xz2 = q.x * z2, yz2 = q.y * z2;
    const float wx2 = q.w * x2, wy2 = q.w * y2, wz2 = q.w * z2;

    float* m = dst->m;
    m[0] = 1.0f - yy2 - zz2; m[1] = xy2 + wz2;        m[2] = xz2 - wy2;         m[3] = 0.0f;
    m[4] = xy2 - wz2;        m[5] = 1.0f - xx2 - zz2; m[6] = yz2 + wx2;         m[7] = 0.0f;
    m[8] = xz2 + wy2;        m[9] = yz2 - wx2;        m[10] = 1.0f - xx2 - yy2; m[11] = 0.0f;
    m[12] = 0.0f;            m[13] = 0.0f;            m[14] = 0.0f;             m[15] = 1.0f;
}

void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst) {
    const float len = axis.length();
    // Written as a negation so that a NaN length also gives the identity.
    if (!(len >= kMathTolerance)) {
        *dst = IDENTITY;
        return;
    }
    const Vec3 n = axis / len;
    float s, c;
    sinCos(angle, &s, &c);
    // t = 1 - cos(angle) weights the axis outer product. Axis (0,0,1) with angle pi/2 gives the
    // same matrix as createRotationZ(pi/2).
    const float t = 1.0f - c;

    float* m = dst->m;
    m[0] = t * n.x * n.x + c;
    m[1] = t * n.x * n.y + s * n.z;
    m[2] = t * n.x * n.z - s * n.y;
    m[3] = 0.0f;
    m[4] = t * n.x * n.y - s * n.z;
    m[5] = t * n.y * n.y + c;
    m[6] = t * n.y * n.z + s * n.x;
    m[7] = 0.0f;
    m[8] = t * n.x * n.z + s * n.y;
    m[9] = t * n.y * n.z - s * n.x;
    m[10] = t * n.z * n.z + c;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

// ------------------------------------------------------ whole-matrix operations

void Mat4::set(const float* columnMajor) {
    KT_ASSERT(columnMajor != nullptr, "Mat4::set needs sixteen values");
    std::memcpy(m, columnMajor, sizeof(m));
}

void Mat4::setZero() {
    std::memset(m, 0, sizeof(m));
}

void Mat4::multiply(const Mat4& a, const Mat4& b, Mat4* dst) {
    multiplyKernel(a.m, b.m, dst->m);
}

void Mat4::multiply(const Mat4& mat, float s, Mat4* dst) {
    // Each entry reads only its own source, so dst may be mat.
    for (int i = 0; i < 16; ++i) dst->m[i] = mat.m[i] * s;
}

void Mat4::translate(float x, float y, float z) {
    // Only the last column changes; summed in the same order as the product.
    for (int i = 0; i < 4; ++i) {
        // m[0..11] are read unchanged and m[12 + i] is read before it is overwritten. Example: if
        // this is a scale by 2, translate(1, 0, 0) gives m[12] = 2, because the translation
        // applies first.
        m[12 + i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
    }
}

void Mat4::scale(float x, float y, float z) {
    for (int i = 0; i < 4; ++i) {
        // Scaling columns 0..2 is the same as multiplying on the right by a diagonal matrix; the
        // translation column is untouched.
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
}

void Mat4::rotateX(float angle) {
    Mat4 r;
    createRotationX(angle, &r);
    // Right-multiplying applies the rotation before the transform already held.
    multiply(r);
}

void Mat4::rotateY(float angle) {
    Mat4 r;
    createRotationY(angle, &r);
    multiply(r);
}

void Mat4::rotateZ(float angle, Mat4* dst) const {
    Mat4 r;
    createRotationZ(angle, &r);
    // dst may be this, since multiply writes through a buffer.
    multiply(*this, r, dst);
}

void Mat4::rotate(const Quaternion& q) {
    Mat4 r;
    createRotation(q, &r);
    multiply(r);
}

void Mat4::transpose() {
    *this = getTransposed();
}

Mat4 Mat4::getTransposed() const {
    Mat4 t;
    for (int col = 0; col < 4; ++col) {
        // Writes into t rather than m, so the source is never read after it has been changed.
        for (int row = 0; row < 4; ++row) t.m[4 * row + col] = m[4 * col + row];
    }
    return t;
}

float Mat4::determinant() const {
    return minorsOf(m).det;
}

bool Mat4::inverse() {
    const Minors n = minorsOf(m);
    // Returns before anything is written, so a failed inversion leaves the matrix unchanged.
    if (std::fabs(n.det) <= kMathTolerance) return false;

    Mat4 adj;
    float* r = adj.m;
    r[0] = m[5] * n.b5 - m[6] * n.b4 + m[7] * n.b3;
    r[1] = -m[1] * n.b5 + m[2] * n.b4 - m[3] * n.b3;
    r[2] = m[13] * n.a5 - m[14] * n.a4 + m[15] * n.a3;
    r[3] = -m[9] * n.a5 + m[10] * n.a4 - m[11] * n.a3;

    r[4] = -m[4] * n.b5 + m[6] * n.b2 - m[7] * n.b1;
    r[5] = m[0] * n.b5 - m[2] * n.b2 + m[3] * n.b1;
    r[6] = -m[12] * n.a5 + m[14] * n.a2 - m[15] * n.a1;
    r[7] = m[8] * n.a5 - m[10] * n.a2 + m[11] * n.a1;

    r[8] = m[4] * n.b4 - m[5] * n.b2 + m[7] * n.b0;
    r[9] = -m[0] * n.b4 + m[1] * n.b2 - m[3] * n.b0;
    r[10] = m[12] * n.a4 - m[13] * n.a2 + m[15] * n.a0;
    r[11] = -m[8] * n.a4 + m[9] * n.a2 - m[11] * n.a0;

    r[12] = -m[4] * n.b3 + m[5] * n.b1 - m[6] * n.b0;
    r[13] = m[0] * n.b3 - m[1] * n.b1 + m[2] * n.b0;
    r[14] = -m[12] * n.a3 + m[13] * n.a1 - m[14] * n.a0;
    r[15] = m[8] * n.a3 - m[9] * n.a1 + m[10] * n.a0;

    multiply(adj, 1.0f / n.det, this);
    return true;
}

Mat4 Mat4::getInversed() const {
    Mat4 r(*this);
    // The result of inverse is ignored: on failure r is still the copy.
    r.inverse();
    return r;
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    // The translation is read straight from column 3 before any early return, so it is set even
    // when the rotation fails.
    if (translation) translation->set(m[12], m[13], m[14]);
    if (!scale && !rotation) return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float sx = xaxis.length();
    const float sy = yaxis.length();
    float sz = zaxis.length();
    // Mirroring is given to the z scale alone.
    if (determinant() < 0.0f) sz = -sz;

    if (scale) scale->set(sx, sy, sz);
    if (!rotation) return true;

    // The scale has already been written when this returns false.
    if (sx < kMathTolerance || sy < kMathTolerance || std::fabs(sz) < kMathTolerance) return false;

    xaxis /= sx;
    yaxis /= sy;
    zaxis /= sz;

    // Pick the largest of w, x, y, z to divide by, for accuracy near 180-degree turns.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    float s;
    if (trace > 1e-6f) {
        s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(trace)));
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > zaxis.z && xaxis.x > yaxis.y) {
        s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(1.0f + xaxis.x - yaxis.y - zaxis.z)));
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(1.0f + yaxis.y - xaxis.x - zaxis.z)));
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(1.0f + zaxis.z - xaxis.x - yaxis.y)));
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

void Mat4::getScale(Vec3* scale) const {
    // rotation is null, so decompose returns true and the result needs no check.
    decompose(scale, nullptr, nullptr);
}

bool Mat4::getRotation(Quaternion* rotation) const {
    return decompose(nullptr, rotation, nullptr);
}

void Mat4::getTranslation(Vec3* translation) const {
    decompose(nullptr, nullptr, translation);
}

// ---------------------------------------------------------- transforming

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    float r[4];
    transformKernel(m, x, y, z, w, r);
    dst->set(r[0], r[1], r[2]);
}

void Mat4::transformVector(const Vec4& v, Vec4* dst) const {
    float r[4];
    transformKernel(m, v.x, v.y, v.z, v.w, r);
    dst->set(r[0], r[1], r[2], r[3]);
}

bool Mat4::operator==(const Mat4& other) const {
    // Exact float comparison: -0 equals +0, and a matrix holding NaN never equals anything, itself
    // included, so isIdentity is false for it.
    for (int i = 0; i < 16; ++i) {
        if (m[i] != other.m[i]) return false;
    }
    return true;
}

} // namespace kite

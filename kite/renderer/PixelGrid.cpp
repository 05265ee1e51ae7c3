// PixelGrid: the projection's mapping of the z = 0 plane onto window pixels,
// and the test for quads that sample texel centres only.
#include "renderer/PixelGrid.h"

#include <cmath>

namespace kite {

namespace {

// Positions within this of a whole pixel or texel count as on it: well
// below what moves a sample across a texel's half width, well above the
// rounding of a projection made in single precision.
constexpr float kTolerance = 1e-3f;

// The nearest whole number, ties to even, as nearbyint gives it in the
// default rounding mode. Below 2^22 adding and taking away 1.5 x 2^23 rounds
// in the addition (where floats are one apart) and costs two instructions
// instead of a library call: this runs for every sprite drawn.
float nearestWhole(float v) {
    constexpr float kMagic = 12582912.0f;  // 1.5 x 2^23
    if (std::fabs(v) < 4194304.0f) return (v + kMagic) - kMagic;
    return std::nearbyint(v);
}

bool whole(float v) { return std::fabs(v - nearestWhole(v)) < kTolerance; }

bool same(float a, float b) { return std::fabs(a - b) < kTolerance; }

} // namespace

PixelGrid PixelGrid::fromProjection(const Mat4& projection, float viewportX, float viewportY, float viewportWidth,
                                    float viewportHeight) {
    PixelGrid grid;
    const float* p = projection.m;
    // In the z = 0 plane w must not vary with x or y, and neither axis may
    // lean into the other.
    const float w = p[15];
    if (p[3] != 0.0f || p[7] != 0.0f || p[1] != 0.0f || p[4] != 0.0f || w == 0.0f || !std::isfinite(w)) return grid;
    grid.scaleX = p[0] / w * viewportWidth * 0.5f;
    grid.scaleY = p[5] / w * viewportHeight * 0.5f;
    grid.offsetX = viewportX + (p[12] / w + 1.0f) * viewportWidth * 0.5f;
    grid.offsetY = viewportY + (p[13] / w + 1.0f) * viewportHeight * 0.5f;
    grid.valid = std::isfinite(grid.scaleX) && std::isfinite(grid.scaleY) && std::isfinite(grid.offsetX) &&
                 std::isfinite(grid.offsetY) && grid.scaleX != 0.0f && grid.scaleY != 0.0f;
    return grid;
}

bool PixelGrid::samplesTexelCentres(const Mat4& modelView, const TexturedQuad& quad, int textureWidth,
                                    int textureHeight) const {
    if (!valid || textureWidth <= 0 || textureHeight <= 0) return false;
    const float* m = modelView.m;
    // Axis-aligned (mirroring allowed), affine, and nothing leaves z = 0.
    if (m[1] != 0.0f || m[4] != 0.0f || m[2] != 0.0f || m[6] != 0.0f || m[3] != 0.0f || m[7] != 0.0f ||
        m[14] != 0.0f || m[15] != 1.0f) {
        return false;
    }
    const float ax = m[0] * scaleX, cx = m[12] * scaleX + offsetX;
    const float ay = m[5] * scaleY, cy = m[13] * scaleY + offsetY;
    const float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);

    struct Corner {
        float x, y, s, t;  // window pixels, texels
    };
    const TexturedVertex* vertices[4] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
    Corner c[4];
    for (int i = 0; i < 4; ++i) {
        const TexturedVertex& v = *vertices[i];
        if (v.vertices.z != 0.0f) return false;
        c[i] = Corner{ax * v.vertices.x + cx, ay * v.vertices.y + cy, v.texCoords.u * tw, v.texCoords.v * th};
        if (!whole(c[i].x) || !whole(c[i].y) || !whole(c[i].s) || !whole(c[i].t)) return false;
    }
    const Corner &bl = c[0], &br = c[1], &tl = c[2], &tr = c[3];
    // A rectangle on the screen, and a rectangle of texels...
    if (!same(bl.y, br.y) || !same(bl.x, tl.x) || !same(tr.x, br.x) || !same(tr.y, tl.y)) return false;
    if (!same(tr.s - br.s, tl.s - bl.s) || !same(tr.t - br.t, tl.t - bl.t)) return false;
    // ...whose edges run along the texture's axes (either way round) and
    // span as many texels as pixels.
    const float edgeS = br.s - bl.s, edgeT = br.t - bl.t;  // along the screen's x
    const float sideS = tl.s - bl.s, sideT = tl.t - bl.t;  // along the screen's y
    if (!(same(edgeS, 0.0f) || same(edgeT, 0.0f)) || !(same(sideS, 0.0f) || same(sideT, 0.0f))) return false;
    // One edge along s, the other along t: a quad stretching one texel row
    // or column (or nothing) over its whole height samples texel edges.
    if (same(edgeS, 0.0f) == same(sideS, 0.0f) || same(edgeT, 0.0f) == same(sideT, 0.0f)) return false;
    return same(std::fabs(br.x - bl.x), std::fabs(edgeS) + std::fabs(edgeT)) &&
           same(std::fabs(tl.y - bl.y), std::fabs(sideS) + std::fabs(sideT));
}

} // namespace kite

// kite::PixelGrid: where points of the z = 0 plane land on the window's
// pixels, and whether a textured quad lands on that grid so exactly that
// every pixel centre falls on a texel centre. Such a quad (unscaled,
// unrotated, at a whole-pixel position, showing whole texels) gives the
// same picture with nearest filtering as with linear filtering, and nearest
// costs a software rasterizer a quarter of the texel reads.
//
// A plain value; the renderer keeps the one for the frame being visited.
#pragma once

#include "base/Types.h" // TexturedQuad
#include "base/math/Mat4.h"

namespace kite {

struct PixelGrid {
    // False when the projection does not map the z = 0 plane onto the
    // window by an axis-aligned scale and offset (another camera, a tilted
    // projection); nothing is then on the grid.
    bool valid = false;
    // Window pixel = point * scale + offset, per axis.
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;

    // The grid of a projection (points to clip space) drawn into a viewport
    // (pixels).
    static PixelGrid fromProjection(const Mat4& projection, float viewportX, float viewportY, float viewportWidth,
                                    float viewportHeight);

    // Whether the quad, moved by `modelView` (node space to points), covers
    // whole pixels at one pixel per texel of a texture of the given size:
    // its corners on pixel corners, its texture coordinates on texel
    // corners, each edge as many pixels long as it spans texels, and no
    // rotation other than mirroring (frames stored turned in their sheet are
    // allowed). Vertices must lie in the z = 0 plane.
    bool samplesTexelCentres(const Mat4& modelView, const TexturedQuad& quad, int textureWidth,
                             int textureHeight) const;
};

} // namespace kite

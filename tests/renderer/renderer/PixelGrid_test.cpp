// The pixel grid: the projections that map points onto window pixels by a
// scale and an offset, and the quads that land on whole pixels at one pixel
// per texel (the ones nearest filtering draws exactly as linear filtering).
#include <gtest/gtest.h>

#include <cmath>

#include "base/Types.h"
#include "base/math/Mat4.h"
#include "renderer/PixelGrid.h"

using kite::Mat4;
using kite::PixelGrid;
using kite::TexturedQuad;

namespace {

// The director's 2D projection of a w x h window in points.
Mat4 ortho(float w, float h) {
    Mat4 m;
    Mat4::createOrthographicOffCenter(0, w, 0, h, -1024, 1024, &m);
    return m;
}

// A 3D projection that shows the z = 0 plane at one point per point: a
// 60-degree perspective looking straight down from the height that makes
// the window's height fill the view.
Mat4 perspective(float w, float h) {
    const float zeye = h / (2.0f * std::tan(3.14159265f / 6.0f));
    Mat4 projection, look;
    Mat4::createPerspective(60, w / h, 10, zeye + h / 2, &projection);
    Mat4::createLookAt(kite::Vec3(w / 2, h / 2, zeye), kite::Vec3(w / 2, h / 2, 0), kite::Vec3(0, 1, 0), &look);
    return projection * look;
}

// A quad of a w x h frame at (u, v) texels in a 256 x 128 texture, its
// node-space corners at (0, 0) - (w, h).
TexturedQuad frameQuad(float w, float h, float u = 16, float v = 8, bool turned = false) {
    TexturedQuad q;
    q.bl.vertices = kite::Vec3(0, 0, 0);
    q.br.vertices = kite::Vec3(w, 0, 0);
    q.tl.vertices = kite::Vec3(0, h, 0);
    q.tr.vertices = kite::Vec3(w, h, 0);
    const float l = u / 256, r = (u + (turned ? h : w)) / 256;
    const float t = v / 128, b = (v + (turned ? w : h)) / 128;
    if (turned) {  // stored a quarter turn round in the sheet
        q.bl.texCoords = {l, t};
        q.br.texCoords = {l, b};
        q.tl.texCoords = {r, t};
        q.tr.texCoords = {r, b};
    } else {
        q.bl.texCoords = {l, b};
        q.br.texCoords = {r, b};
        q.tl.texCoords = {l, t};
        q.tr.texCoords = {r, t};
    }
    return q;
}

Mat4 placed(float x, float y, float sx = 1, float sy = 1, float degrees = 0) {
    Mat4 m;
    Mat4::createTranslation(x, y, 0, &m);
    if (degrees != 0) m.rotateZ(degrees * 3.14159265f / 180.0f);
    m.scale(sx, sy, 1);
    return m;
}

struct GridCase {
    const char* name;
    Mat4 modelView;
    TexturedQuad quad;
    float pixelsPerPoint;
    bool onGrid;
};

TEST(PixelGrid, QuadsOnWholePixelsAtOneTexelEach) {
    const GridCase cases[] = {
        {"whole-point position", placed(100, 40), frameQuad(26, 37), 1, true},
        {"mirrored", placed(126, 40, -1, 1), frameQuad(26, 37), 1, true},
        {"upside down", placed(100, 77, 1, -1), frameQuad(26, 37), 1, true},
        {"frame stored turned in its sheet", placed(100, 40), frameQuad(26, 37, 16, 8, true), 1, true},
        {"half a point off", placed(100.5f, 40), frameQuad(26, 37), 1, false},
        {"two pixels per texel, whatever the position", placed(100.5f, 40), frameQuad(26, 37), 2, false},
        {"scaled", placed(100, 40, 2, 2), frameQuad(26, 37), 1, false},
        {"turned a little", placed(100, 40, 1, 1, 10), frameQuad(26, 37), 1, false},
        {"texture coordinates between texels", placed(100, 40), frameQuad(26, 37, 16.5f, 8), 1, false},
        {"a point is two pixels: two pixels per texel", placed(100, 40), frameQuad(26, 37), 2, false},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float w = 480 * c.pixelsPerPoint, h = 320 * c.pixelsPerPoint;
        for (const Mat4& projection : {ortho(480, 320), perspective(480, 320)}) {
            const PixelGrid grid = PixelGrid::fromProjection(projection, 0, 0, w, h);
            ASSERT_TRUE(grid.valid);
            EXPECT_NEAR(grid.scaleX, c.pixelsPerPoint, 1e-4);
            EXPECT_NEAR(grid.offsetY, 0, 1e-3);
            EXPECT_EQ(grid.samplesTexelCentres(c.modelView, c.quad, 256, 128), c.onGrid);
        }
    }
}

TEST(PixelGrid, WholePixelsAreFoundLeftOfTheWindowAndFarAway) {
    // One pixel per point, no offset, so the position alone decides: what
    // is whole must be found on either side of zero, within the tolerance,
    // and where floats are half a unit apart or more.
    PixelGrid grid;
    grid.valid = true;
    grid.scaleX = grid.scaleY = 1.0f;
    const struct {
        float x;
        bool onGrid;
    } cases[] = {
        {-100.0f, true},      {-100.5f, false},    {-0.5f, false},       {0.5f, false},
        {99.9995f, true},     {-99.9995f, true},   {100.01f, false},     {2.5f, false},
        {4194303.0f, true},   {4194303.5f, false}, {4194304.5f, false}, {4194305.0f, true},
        {8388609.0f, true},
    };
    const TexturedQuad quad = frameQuad(26, 37);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(grid.samplesTexelCentres(placed(c.x, 40), quad, 256, 128), c.onGrid);
    }
}

TEST(PixelGrid, AFrameOfHalfSizeAtTwoPixelsPerPointIsOnTheGrid) {
    // Retina art: a 52 x 74 texel frame shown as 26 x 37 points.
    TexturedQuad q = frameQuad(26, 37);
    q.br.texCoords.u = q.tr.texCoords.u = (16.0f + 52) / 256;
    q.bl.texCoords.v = q.br.texCoords.v = (8.0f + 74) / 128;
    const PixelGrid grid = PixelGrid::fromProjection(ortho(480, 320), 0, 0, 960, 640);
    EXPECT_TRUE(grid.samplesTexelCentres(placed(100, 40), q, 256, 128));
    EXPECT_FALSE(grid.samplesTexelCentres(placed(100.25f, 40), q, 256, 128));
    EXPECT_TRUE(grid.samplesTexelCentres(placed(100.5f, 40), q, 256, 128));
}

TEST(PixelGrid, ProjectionsThatTiltOrTurnHaveNoGrid) {
    Mat4 turned = ortho(480, 320);
    turned.rotateZ(0.3f);
    Mat4 tilted = perspective(480, 320);
    tilted.rotateX(0.2f);
    EXPECT_FALSE(PixelGrid::fromProjection(turned, 0, 0, 480, 320).valid);
    EXPECT_FALSE(PixelGrid::fromProjection(tilted, 0, 0, 480, 320).valid);
    EXPECT_FALSE(PixelGrid().samplesTexelCentres(placed(0, 0), frameQuad(4, 4), 256, 128));
}

TEST(PixelGrid, DegenerateOrNonRectangularQuadsAreNotOnTheGrid) {
    TexturedQuad sheared = frameQuad(26, 37);
    sheared.tr.vertices.x += 1;
    TexturedQuad oneColumn = frameQuad(26, 37);  // every pixel samples one texel column's edge
    oneColumn.br.texCoords = oneColumn.bl.texCoords;
    oneColumn.tr.texCoords = oneColumn.tl.texCoords;
    const PixelGrid grid = PixelGrid::fromProjection(ortho(480, 320), 0, 0, 480, 320);
    EXPECT_FALSE(grid.samplesTexelCentres(placed(10, 10), sheared, 256, 128));
    EXPECT_FALSE(grid.samplesTexelCentres(placed(10, 10), oneColumn, 256, 128));
    EXPECT_FALSE(grid.samplesTexelCentres(placed(10, 10), frameQuad(26, 37), 0, 128));
}

} // namespace

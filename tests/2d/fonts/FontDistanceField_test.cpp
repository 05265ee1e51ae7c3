// Distance maps of glyphs: size, the empty glyph, the distances across a
// straight edge, and the glyph centred in its padded map.
#include <gtest/gtest.h>

#include <vector>

#include "2d/FontDistanceField.h"
#include "support/LogCapture.h"

using kite::buildDistanceMap;

namespace {

struct Map {
    std::vector<unsigned char> bytes;
    long w;
    long h;
    int at(long x, long y) const { return bytes[static_cast<size_t>(y * w + x)]; }
};

Map mapOf(const std::vector<unsigned char>& glyph, long width, long height) {
    return Map{buildDistanceMap(glyph.data(), width, height), width + 6, height + 6};
}

} // namespace

TEST(DistanceField, AnEmptyGlyphIsFarFromEverything) {
    const std::vector<unsigned char> glyph(5 * 4, 0);
    const Map map = mapOf(glyph, 5, 4);
    ASSERT_EQ(map.bytes.size(), static_cast<size_t>(11 * 10));
    for (unsigned char v : map.bytes) EXPECT_EQ(v, 0);
}

TEST(DistanceField, DistancesAcrossAStraightEdge) {
    // A solid block 12 wide and 10 tall: along the middle column of its top
    // edge the map steps 16 levels per pixel, the edge half-way between the
    // last empty and the first full pixel.
    const std::vector<unsigned char> glyph(12 * 10, 255);
    const Map map = mapOf(glyph, 12, 10);
    const long x = 3 + 6;
    const int expected[] = {88, 104, 120, 136, 152, 168};
    for (long y = 0; y < 6; ++y) {
        EXPECT_EQ(map.at(x, y), expected[y]) << "row " << y;
    }
}

TEST(DistanceField, TheGlyphIsCentredInItsMap) {
    // Odd sizes and a gradient of coverage: every side of the map has the
    // same three pixels of space around the glyph.
    const long w = 7;
    const long h = 5;
    std::vector<unsigned char> glyph(static_cast<size_t>(w * h), 255);
    glyph[0] = 128;
    glyph[static_cast<size_t>(w * h - 1)] = 128;
    const Map map = mapOf(glyph, w, h);
    ASSERT_EQ(map.bytes.size(), static_cast<size_t>((w + 6) * (h + 6)));
    for (long i = 0; i < map.w; ++i) {
        EXPECT_LT(map.at(i, 2), 128) << "above, column " << i;
        EXPECT_LT(map.at(i, map.h - 3), 128) << "below, column " << i;
    }
    for (long j = 0; j < map.h; ++j) {
        EXPECT_LT(map.at(2, j), 128) << "left, row " << j;
        EXPECT_LT(map.at(map.w - 3, j), 128) << "right, row " << j;
    }
    // The glyph's middle row is inside on both of its edges.
    EXPECT_GT(map.at(3, 3 + h / 2), 128);
    EXPECT_GT(map.at(3 + w - 1, 3 + h / 2), 128);
    // Point symmetry of a symmetric glyph: the map is the same rotated.
    for (long y = 0; y < map.h; ++y) {
        for (long x = 0; x < map.w; ++x) {
            EXPECT_NEAR(map.at(x, y), map.at(map.w - 1 - x, map.h - 1 - y), 1) << x << "," << y;
        }
    }
}

TEST(DistanceField, OversizedGlyphsAreRefused) {
    kitetest::LogCapture log;
    const unsigned char pixel = 255;
    EXPECT_TRUE(buildDistanceMap(&pixel, kite::kMaxDistanceMapSide + 1, 1).empty());
    EXPECT_TRUE(buildDistanceMap(&pixel, -1, 1).empty());
    EXPECT_EQ(log.lines().size(), 2u);
}

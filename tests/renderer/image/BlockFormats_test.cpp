// The software decoders of the GPU block formats (ETC1, S3TC, ATC, PVRTC) on
// single hand-built blocks, and their containers (PKM, DDS, KTX) through
// kite::Image. Expected colours follow the formats' expansion and
// interpolation rules, worked out by hand in the comments.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ImageTestSupport.h"
#include "renderer/Configuration.h"
#include "renderer/Etc1Decoder.h"
#include "renderer/PvrtcDecoder.h"
#include "renderer/S3tcDecoder.h"

using kite::Image;
using PF = kite::Texture2D::PixelFormat;
using imgtest::Bytes;
using imgtest::ImageRef;
using Rgba = std::vector<int>;

namespace {

// The configuration singleton is destroyed after each test, so none carries into the next one.
class BlockFormatTest : public ::testing::Test {
protected:
    void TearDown() override { kite::Configuration::destroyInstance(); }
};

// Pixel (x, y) of tightly packed RGBA rows starts at (y x width + x) x 4; for example (3, 0) at
// width 4 starts at 12. The bytes are widened to ints for comparison.
Rgba at(const Bytes& rgba, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Same as at() with 3 bytes per pixel; for example (3, 3) at width 4 starts at 45.
std::vector<int> rgbAt(const Bytes& rgb, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// ---------------------------------------------------------------------------
// ETC1

TEST_F(BlockFormatTest, Etc1IndividualModeHalvesAndModifiers) {
    // Left half 0x8 -> 136, right half 0x4 -> 68; table 0 gives +-2, +-8.
    const int left[3] = {8, 8, 8};
    // idx is indexed [row][column]. (0, 0) with index 1 gives 136 + 8 = 144. (1, 0) with index 0
    // gives 138. (2, 0) lies in the right half: 68 - 2 = 66. (3, 3) gives 68 - 8 = 60, and (3, 1)
    // gives 68 + 2 = 70.
    const int right[3] = {4, 4, 4};
    int idx[4][4] = {};
    idx[0][0] = 1; // +8
    idx[0][2] = 2; // -2
    idx[3][3] = 3; // -8
    Bytes out(4 * 4 * 3, 0);
    // The arguments are width 4, height 4, 3 bytes per pixel and a row stride of 12 bytes; 0 means
    // success.
    ASSERT_EQ(kite::decodeEtc1(imgtest::etc1Block(left, right, 0, 0, false, idx).data(), out.data(), 4, 4, 3, 12), 0);
    EXPECT_EQ(rgbAt(out, 4, 0, 0)[0], 144);
    EXPECT_EQ(rgbAt(out, 4, 1, 0)[0], 138);
    EXPECT_EQ(rgbAt(out, 4, 2, 0)[0], 66);
    EXPECT_EQ(rgbAt(out, 4, 3, 3)[0], 60);
    EXPECT_EQ(rgbAt(out, 4, 3, 1)[0], 70);

    // Flipped: top half first.
    Bytes flipped(4 * 4 * 3, 0);
    const int none[4][4] = {};
    ASSERT_EQ(kite::decodeEtc1(imgtest::etc1Block(left, right, 0, 0, true, none).data(), flipped.data(), 4, 4, 3, 12),
              0);
    // Flipped, the halves become top and bottom. (3, 0) takes the first colour, 136 + 2, and (0,
    // 3) takes the second, 68 + 2.
    EXPECT_EQ(rgbAt(flipped, 4, 3, 0)[0], 138);
    EXPECT_EQ(rgbAt(flipped, 4, 0, 3)[0], 70);
}

TEST_F(BlockFormatTest, Etc1DifferentialModeAndClamping) {
    // R5 = 16 -> 132; with delta +3, 19 -> 156; +2 each.
    const Bytes differential = {16 << 3 | 3, 16 << 3 | 3, 16 << 3 | 3, 0x02, 0, 0, 0, 0};
    Bytes out(4 * 4 * 3, 0);
    ASSERT_EQ(kite::decodeEtc1(differential.data(), out.data(), 4, 4, 3, 12), 0);
    EXPECT_EQ(rgbAt(out, 4, 0, 0), (std::vector<int>{134, 134, 134}));
    EXPECT_EQ(rgbAt(out, 4, 3, 0), (std::vector<int>{158, 158, 158}));

    // 0xF (255) + 183 (table 7, large) stays 255; 0x0 - 183 stays 0.
    const int white[3] = {15, 15, 15};
    const int black[3] = {0, 0, 0};
    int idx[4][4];
    for (auto& row : idx) {
        // Columns 0 and 1 (white half) take index 1, which is +183; columns 2 and 3 (black half)
        // take index 3, which is -183. Both sums clamp.
        row[0] = row[1] = 1;
        row[2] = row[3] = 3;
    }
    ASSERT_EQ(kite::decodeEtc1(imgtest::etc1Block(white, black, 7, 7, false, idx).data(), out.data(), 4, 4, 3, 12), 0);
    EXPECT_EQ(rgbAt(out, 4, 0, 2), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgbAt(out, 4, 3, 2), (std::vector<int>{0, 0, 0}));
}

TEST_F(BlockFormatTest, Etc1RefusesOtherPixelSizesAndClipsEdgeTiles) {
    // The buffer is filled with 0xAB, so any write by a refused call would show.
    Bytes untouched(16 * 4, 0xAB);
    const Bytes block = imgtest::etc1Flat(1, 2, 3);
    // Four bytes per pixel is refused with -1 before any byte is written.
    EXPECT_EQ(kite::decodeEtc1(block.data(), untouched.data(), 4, 4, 4, 16), -1);
    EXPECT_EQ(untouched, Bytes(16 * 4, 0xAB));

    // 6 x 6 needs 2 x 2 blocks; only 6 x 6 pixels are written (the buffer is
    // exactly that large).
    const Bytes blocks = imgtest::concat(imgtest::concat(imgtest::etc1Flat(1, 1, 1), imgtest::etc1Flat(2, 2, 2)),
                                         imgtest::concat(imgtest::etc1Flat(3, 3, 3), imgtest::etc1Flat(4, 4, 4)));
    // A 6 x 6 image rounds up to 2 x 2 blocks of 8 bytes, which is 32.
    ASSERT_EQ(kite::etc1DataSize(6, 6), 32);
    Bytes out(6 * 6 * 3, 0);
    // The stride is 6 x 3 = 18. The blocks run in row order: (3, 3) falls in the first block, (5,
    // 0) in the second, (0, 5) in the third and (5, 5) in the fourth. A flat block of c reads as
    // 17c + 2.
    ASSERT_EQ(kite::decodeEtc1(blocks.data(), out.data(), 6, 6, 3, 18), 0);
    EXPECT_EQ(rgbAt(out, 6, 3, 3)[0], 17 * 1 + 2);
    EXPECT_EQ(rgbAt(out, 6, 5, 0)[0], 17 * 2 + 2);
    EXPECT_EQ(rgbAt(out, 6, 0, 5)[0], 17 * 3 + 2);
    EXPECT_EQ(rgbAt(out, 6, 5, 5)[0], 17 * 4 + 2);

    // RGB565: (36, 53, 70) -> 00100 001101 01000.
    Bytes words(4 * 4 * 2, 0);
    // Two bytes per pixel gives RGB565, low byte first. 36 >> 3 = 4, 53 >> 2 = 13 and 70 >> 3 = 8.
    ASSERT_EQ(kite::decodeEtc1(imgtest::etc1Flat(2, 3, 4).data(), words.data(), 4, 4, 2, 8), 0);
    EXPECT_EQ(words[0] | (words[1] << 8), (4 << 11) | (13 << 5) | 8);
}

TEST_F(BlockFormatTest, PkmFilesDecodeToRgb888) {
    ImageRef image;
    // 0xF gives 255 + 2, clamped to 255; 0x0 gives 2; and 0x8 gives 136 + 2 = 138.
    ASSERT_TRUE(imgtest::decode(imgtest::pkm(4, 4, imgtest::etc1Flat(0xF, 0x0, 0x8)), image));
    EXPECT_EQ(image->getKind(), Image::Format::ETC);
    EXPECT_EQ(image->getPixelFormat(), PF::RGB888);
    EXPECT_EQ(image->getPixelBytes(), 4 * 4 * 3);
    EXPECT_EQ(rgbAt(imgtest::pixelsOf(*image.image), 4, 2, 2), (std::vector<int>{255, 2, 138}));

    // Blocks cut short, or a zero size.
    ImageRef cut;
    // An 8 x 4 image needs two blocks, but only one is given.
    EXPECT_FALSE(imgtest::decode(imgtest::pkm(8, 4, imgtest::etc1Flat(1, 1, 1)), cut));
    EXPECT_FALSE(imgtest::decode(imgtest::pkm(0, 4, imgtest::etc1Flat(1, 1, 1), 0, 4), cut));
}

// ---------------------------------------------------------------------------
// S3TC

TEST_F(BlockFormatTest, Dxt1FourColoursAndPunchThrough) {
    // Red 0xF800 > blue 0x001F: thirds are (496 x 21) >> 6 = 162 and
    // (248 x 21) >> 6 = 81.
    const int idx[16] = {0, 1, 2, 3};
    Bytes out(16 * 4, 0);
    // The last argument picks the variant: 1 here, 3 and 5 below.
    kite::decodeS3tc(imgtest::dxtColour(0xF800, 0x001F, imgtest::indices2(idx)).data(), out.data(), 4, 4, 1);
    EXPECT_EQ(at(out, 4, 0, 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(at(out, 4, 1, 0), (Rgba{0, 0, 248, 255}));
    EXPECT_EQ(at(out, 4, 2, 0), (Rgba{162, 0, 81, 255}));
    EXPECT_EQ(at(out, 4, 3, 0), (Rgba{81, 0, 162, 255}));

    // c0 = c1: the half-way colour, then transparent black.
    kite::decodeS3tc(imgtest::dxtColour(0x07E0, 0x07E0, imgtest::indices2(idx)).data(), out.data(), 4, 4, 1);
    EXPECT_EQ(at(out, 4, 2, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(out, 4, 3, 0), (Rgba{0, 0, 0, 0}));
}

TEST_F(BlockFormatTest, Dxt3ExplicitAlphaAndFourColourPalette) {
    int alpha[16];
    for (int i = 0; i < 16; ++i) alpha[i] = i;
    const int idx[16] = {0, 1, 2, 3};
    // The 8 bytes of explicit alpha come before the colour block. Pixel i gets alpha i, which
    // expands by 17: 1 gives 17, 3 gives 51 and 15 gives 255.
    const Bytes block = imgtest::concat(imgtest::dxt3Alpha(alpha), imgtest::dxtColour(0xFFFF, 0xFFFF, imgtest::indices2(idx)));
    Bytes out(16 * 4, 0);
    // Although c0 equals c1, index 3 stays a colour and not transparent: the colour block here
    // always uses four colours.
    kite::decodeS3tc(block.data(), out.data(), 4, 4, 3);
    // White in RGB565: red and blue shift by 3 only (248); thirds of 248 and
    // 255 are (744 x 21) >> 6 = 244 and (765 x 21) >> 6 = 251.
    EXPECT_EQ(at(out, 4, 0, 0), (Rgba{248, 255, 248, 0}));
    EXPECT_EQ(at(out, 4, 1, 0), (Rgba{248, 255, 248, 17}));
    EXPECT_EQ(at(out, 4, 2, 0), (Rgba{244, 251, 244, 34}));
    EXPECT_EQ(at(out, 4, 3, 0), (Rgba{244, 251, 244, 51}));
    EXPECT_EQ(at(out, 4, 3, 3)[3], 255);
}

TEST_F(BlockFormatTest, Dxt5InterpolatedAlpha) {
    // Row 0 gets indices 0, 1, 2, 7 and row 1 starts with 6, 5, 0, 0.
    const int idx[16] = {0, 1, 2, 7, 6, 5};
    Bytes out(16 * 4, 0);
    const Bytes colour = imgtest::dxtColour(0, 0, 0);
    // a0 >= a1: eight values; equal ends give 10 everywhere.
    kite::decodeS3tc(imgtest::concat(imgtest::dxt5Alpha(10, 10, idx), colour).data(), out.data(), 4, 4, 5);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(out, 4, x, 1)[3], 10);
    EXPECT_EQ(at(out, 4, 0, 1)[3], 10); // index 6 is not 0 in this mode
    kite::decodeS3tc(imgtest::concat(imgtest::dxt5Alpha(200, 100, idx), colour).data(), out.data(), 4, 4, 5);
    // Index 2 gives (1200 + 100) / 7 = 185 and index 7 gives (200 + 600) / 7 = 114.
    EXPECT_EQ(at(out, 4, 2, 0)[3], (6 * 200 + 100) / 7);
    EXPECT_EQ(at(out, 4, 3, 0)[3], (200 + 6 * 100) / 7);
    // a0 < a1: six values, then 0 and 255.
    kite::decodeS3tc(imgtest::concat(imgtest::dxt5Alpha(50, 150, idx), colour).data(), out.data(), 4, 4, 5);
    // Index 2 gives (200 + 150) / 5 = 70, index 7 gives 255, index 6 gives 0 and index 5 gives (50
    // + 600) / 5 = 130.
    EXPECT_EQ(at(out, 4, 2, 0)[3], (4 * 50 + 150) / 5);
    EXPECT_EQ(at(out, 4, 3, 0)[3], 255);
    EXPECT_EQ(at(out, 4, 0, 1)[3], 0);
    EXPECT_EQ(at(out, 4, 1, 1)[3], (50 + 4 * 150) / 5);
}

TEST_F(BlockFormatTest, S3tcImagesNotAMultipleOfFourKeepTheirBlockRows) {
    // 6 x 5 is 2 x 2 blocks: red, green / blue, white.
    const Bytes blocks = imgtest::concat(
        imgtest::concat(imgtest::dxtColour(0xF800, 0xF800, 0), imgtest::dxtColour(0x07E0, 0x07E0, 0)),
        imgtest::concat(imgtest::dxtColour(0x001F, 0x001F, 0), imgtest::dxtColour(0xFFFF, 0xFFFF, 0)));
    // A 6 x 5 image rounds up to 2 x 2 blocks of 8 bytes, which is 32.
    ASSERT_EQ(kite::blockDataSize(6, 5, 1), 32);
    Bytes out(6 * 5 * 4, 0);
    kite::decodeS3tc(blocks.data(), out.data(), 6, 5, 1);
    // Row 4 is the first row of the second block row. Its blue and white blocks are still decoded
    // although the image has only one row of them.
    EXPECT_EQ(at(out, 6, 3, 3), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(at(out, 6, 5, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(out, 6, 0, 4), (Rgba{0, 0, 248, 255}));
    EXPECT_EQ(at(out, 6, 5, 4), (Rgba{248, 255, 248, 255}));

    // A 2 x 2 level is the top-left corner of its one block.
    const int idx[16] = {0, 1, 2, 3, 1, 0};
    Bytes small(2 * 2 * 4, 0);
    kite::decodeS3tc(imgtest::dxtColour(0xF800, 0x001F, imgtest::indices2(idx)).data(), small.data(), 2, 2, 1);
    EXPECT_EQ(at(small, 2, 0, 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(at(small, 2, 1, 0), (Rgba{0, 0, 248, 255}));
    EXPECT_EQ(at(small, 2, 0, 1), (Rgba{0, 0, 248, 255}));
}

TEST_F(BlockFormatTest, DdsLevelsAreDecodedAndCountedAsCut) {
    // 16 x 16 DXT1 with a header asking for 20 levels: 16, 8, 4, 2, 1.
    const Bytes level0 = imgtest::repeat(imgtest::dxtColour(0xF800, 0xF800, 0), 16);
    const Bytes level1 = imgtest::repeat(imgtest::dxtColour(0x07E0, 0x07E0, 0), 4);
    const Bytes rest = imgtest::repeat(imgtest::dxtColour(0x001F, 0x001F, 0), 3);
    const Bytes file = imgtest::dds(16, 16, 20, "DXT1", imgtest::concat(imgtest::concat(level0, level1), rest));
    ImageRef image;
    ASSERT_TRUE(imgtest::decode(file, image));
    EXPECT_EQ(image->getKind(), Image::Format::S3TC);
    EXPECT_EQ(image->getPixelFormat(), PF::RGBA8888);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getLevelCount(), 5);
    const int sides[5] = {16, 8, 4, 2, 1};
    for (int i = 0; i < 5; ++i) {
        // Each level is decoded to RGBA: 1024, 256, 64, 16 and 4 bytes.
        EXPECT_EQ(image->getLevels()[i].byteCount, sides[i] * sides[i] * 4) << "level " << i;
    }
    EXPECT_EQ(imgtest::rgbaAt(*image.image, 15, 15), (Rgba{248, 0, 0, 255}));
    const unsigned char* second = image->getLevels()[1].bytes;
    EXPECT_EQ((Rgba{second[0], second[1], second[2], second[3]}), (Rgba{0, 255, 0, 255}));
    const unsigned char* last = image->getLevels()[4].bytes;
    EXPECT_EQ((Rgba{last[0], last[1], last[2], last[3]}), (Rgba{0, 0, 248, 255}));

    ImageRef broken;
    // DXT2 is refused. An 8 x 8 DXT5 image needs 4 x 16 = 64 bytes but gets 63, and a zero width
    // is refused.
    EXPECT_FALSE(imgtest::decode(imgtest::dds(4, 4, 1, "DXT2", Bytes(16, 0)), broken));
    EXPECT_FALSE(imgtest::decode(imgtest::dds(8, 8, 1, "DXT5", Bytes(63, 0)), broken));
    EXPECT_FALSE(imgtest::decode(imgtest::dds(0, 8, 1, "DXT1", Bytes(64, 0)), broken));
}

// ---------------------------------------------------------------------------
// ATC

TEST_F(BlockFormatTest, AtcPalettesOfBothModes) {
    const int idx[16] = {0, 1, 2, 3};
    Bytes out(16 * 4, 0);
    // Mode 0: c0 = red (RGB555 0x7C00), c1 = green (RGB565 0x07E0).
    kite::decodeAtc(imgtest::dxtColour(0x7C00, 0x07E0, imgtest::indices2(idx)).data(), out.data(), 4, 4, 1);
    EXPECT_EQ(at(out, 4, 0, 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(at(out, 4, 1, 0), (Rgba{162, 83, 0, 255}));
    EXPECT_EQ(at(out, 4, 2, 0), (Rgba{81, 167, 0, 255}));
    EXPECT_EQ(at(out, 4, 3, 0), (Rgba{0, 255, 0, 255}));

    // Mode 1: c0 = (128, 0, 0), c1 = (64, 0, 248): transparent black,
    // c0 - c1 / 4 = (112, 0, 0) with blue held at 0, c0, c1.
    kite::decodeAtc(imgtest::dxtColour(0x8000 | (16 << 10), (8 << 11) | 0x1F, imgtest::indices2(idx)).data(),
                    out.data(), 4, 4, 1);
    EXPECT_EQ(at(out, 4, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(out, 4, 1, 0), (Rgba{112, 0, 0, 255}));
    EXPECT_EQ(at(out, 4, 2, 0), (Rgba{128, 0, 0, 255}));
    EXPECT_EQ(at(out, 4, 3, 0), (Rgba{64, 0, 248, 255}));
}

TEST_F(BlockFormatTest, KtxAtcLevelsAndBrokenHeaders) {
    int alpha[16];
    for (int i = 0; i < 16; ++i) alpha[i] = 15 - i;
    // Pixel 0 gets alpha 15, which reads as 255, and pixel 15 gets 0. Every pixel is red 248.
    const Bytes explicitBlock = imgtest::concat(imgtest::dxt3Alpha(alpha), imgtest::dxtColour(0x7C00, 0x7C00, 0));
    // The 8 x 8 level takes four blocks and the 4 x 4 level takes one.
    const std::vector<Bytes> levels = {imgtest::repeat(explicitBlock, 4), explicitBlock};
    ImageRef image;
    ASSERT_TRUE(imgtest::decode(imgtest::ktx(8, 8, 0x8C93, levels, Bytes(8, 0x11)), image));
    EXPECT_EQ(image->getKind(), Image::Format::ATITC);
    EXPECT_EQ(image->getPixelFormat(), PF::RGBA8888);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getLevelCount(), 2);
    EXPECT_EQ(imgtest::rgbaAt(*image.image, 0, 0), (Rgba{248, 0, 0, 255}));
    // (7, 7) is the last pixel of the fourth block, where alpha index 15 holds 0.
    EXPECT_EQ(imgtest::rgbaAt(*image.image, 7, 7), (Rgba{248, 0, 0, 0}));
    EXPECT_EQ(image->getLevels()[1].byteCount, 4 * 4 * 4);

    ImageRef broken;
    EXPECT_FALSE(imgtest::decode(imgtest::ktx(8, 8, 0x8C93, levels, {}, 0), broken)) << "no level";
    EXPECT_FALSE(imgtest::decode(imgtest::ktx(4, 4, 0x1234, {Bytes(16, 0)}), broken)) << "not ATC";
    EXPECT_FALSE(imgtest::decode(imgtest::ktx(8, 8, 0x8C92, {Bytes(31, 0)}), broken)) << "level too small";
    Bytes otherOrder = imgtest::ktx(4, 4, 0x8C92, {Bytes(8, 0)});
    std::swap(otherOrder[12], otherOrder[15]);
    EXPECT_FALSE(imgtest::decode(otherOrder, broken)) << "big-endian";
    Bytes truncated = imgtest::ktx(8, 8, 0x87EE, {Bytes(64, 0)});
    truncated.resize(truncated.size() - 1);
    EXPECT_FALSE(imgtest::decode(truncated, broken)) << "level cut short";
    Bytes pastEnd = imgtest::ktx(4, 4, 0x8C92, {Bytes(8, 0)});
    pastEnd[60] = 0xFF; // key/value length far past the file
    EXPECT_FALSE(imgtest::decode(pastEnd, broken)) << "key/value data past the file";
}

// ---------------------------------------------------------------------------
// PVRTC

Bytes uniformPvrtc(int blocks, uint32_t modulation, uint32_t colour) {
    // Every block carries the same modulation and colour words, so the blending between
    // neighbouring blocks changes nothing.
    return imgtest::repeat(imgtest::pvrtcBlock(modulation, colour), static_cast<size_t>(blocks));
}

TEST_F(BlockFormatTest, Pvrtc4ModulationWeights) {
    // Colour A opaque black, colour B opaque white in every block, so the
    // interpolation between blocks changes nothing.
    const uint32_t colour = imgtest::pvrtcOpaqueA(0, 0, 0) | imgtest::pvrtcOpaqueB(31, 31, 31);
    struct Case {
        uint32_t modulation;
        Rgba expected;
    };
    const Case cases[] = {
        {0x00000000, {0, 0, 0, 255}},
        {0x55555555, {96, 96, 96, 255}},   // 3/8 of white
        {0xAAAAAAAA, {159, 159, 159, 255}}, // 5/8
        {0xFFFFFFFF, {255, 255, 255, 255}},
    };
    // An 8 x 8 image at 4 bits per pixel is 32 bytes, four blocks of 4 x 4. 3/8 of 255 is 95.6 and
    // 5/8 is 159.4, hence 96 and 159.
    ASSERT_EQ(kite::pvrtcDataSize(8, 8, false), 32);
    for (const Case& c : cases) {
        Bytes out(8 * 8 * 4, 0);
        kite::decodePvrtc(uniformPvrtc(4, c.modulation, colour).data(), 8, 8, out.data(), false);
        // (0, 0) and (7, 5) lie in different blocks, so the colour is checked across the blend
        // between blocks.
        EXPECT_EQ(at(out, 8, 0, 0), c.expected) << std::hex << c.modulation;
        EXPECT_EQ(at(out, 8, 7, 5), c.expected) << std::hex << c.modulation;
    }

    // Punch-through mode (bit 0): index 2 is half-way and transparent.
    Bytes out(8 * 8 * 4, 0);
    // Bit 0 of the colour word sets the mode, and 0xAA puts index 2 in every pixel. The result is
    // half-way between black and white at 128, with alpha 0.
    kite::decodePvrtc(uniformPvrtc(4, 0xAAAAAAAA, colour | 1).data(), 8, 8, out.data(), false);
    EXPECT_EQ(at(out, 8, 3, 3), (Rgba{128, 128, 128, 0}));
}

TEST_F(BlockFormatTest, PvrtcTranslucentColoursAndTwoBitMode) {
    // Colour A translucent: alpha 7 of 3 bits reads as 14 of 4 (238), red
    // 15 of 4 bits (255).
    const uint32_t translucentA = (7u << 12) | (15u << 8);
    Bytes out(8 * 8 * 4, 0);
    kite::decodePvrtc(uniformPvrtc(4, 0, translucentA).data(), 8, 8, out.data(), false);
    EXPECT_EQ(at(out, 8, 4, 4), (Rgba{255, 0, 0, 238}));

    // 2 bits per pixel, blocks of 8 x 4, one modulation bit per pixel.
    const uint32_t colour = imgtest::pvrtcOpaqueA(0, 0, 0) | imgtest::pvrtcOpaqueB(0, 31, 0);
    // A 16 x 8 image at 2 bits per pixel is 32 bytes, four blocks of 8 x 4.
    ASSERT_EQ(kite::pvrtcDataSize(16, 8, true), 32);
    Bytes twoBit(16 * 8 * 4, 0);
    kite::decodePvrtc(uniformPvrtc(4, 0xFFFFFFFF, colour).data(), 16, 8, twoBit.data(), true);
    EXPECT_EQ(at(twoBit, 16, 9, 6), (Rgba{0, 255, 0, 255}));
    // Each 8 x 4 block has 32 one-bit weights. The low 16 bits cover rows 0 and 1, so (1, 1) takes
    // colour B (green) and (1, 2) takes colour A (black).
    kite::decodePvrtc(uniformPvrtc(4, 0x0000FFFF, colour).data(), 16, 8, twoBit.data(), true);
    EXPECT_EQ(at(twoBit, 16, 1, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(twoBit, 16, 1, 2), (Rgba{0, 0, 0, 255}));
    // Interpolated mode: every stored weight full, so the interpolated ones too.
    kite::decodePvrtc(uniformPvrtc(4, 0xFFFFFFFF, colour | 1).data(), 16, 8, twoBit.data(), true);
    EXPECT_EQ(at(twoBit, 16, 1, 0), (Rgba{0, 255, 0, 255}));
    // The pixel at (0, 0) also comes out fully green.
    EXPECT_EQ(at(twoBit, 16, 0, 0), (Rgba{0, 255, 0, 255}));
}

} // namespace

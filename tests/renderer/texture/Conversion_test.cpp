// Software conversions between uncompressed pixel formats and the format
// table. Pure functions: no GL needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "renderer/Texture2D.h"

using kite::Texture2D;
using PF = kite::Texture2D::PixelFormat;
using Bytes = std::vector<uint8_t>;

namespace {

// What one conversion call produced: the format it reported, a copy of the output bytes, and
// whether the output pointer was the input's own buffer.
struct Converted {
    PF format;
    Bytes bytes;
    bool samePointer;
};

// Runs convertDataToFormat and copies its output before freeing it. When nothing converts, the
// output pointer is the input vector's own data, so it must not be freed. Any other output is a
// separate buffer, released with std::free.
Converted convert(const Bytes& in, PF from, PF to) {
    unsigned char* out = nullptr;
    int64_t outLength = 0;
    const PF format = Texture2D::convertDataToFormat(in.data(), static_cast<int64_t>(in.size()), from, to, &out,
                                                     &outLength);
    Converted result{format, Bytes(out, out + outLength), out == in.data()};
    if (out != in.data()) std::free(out);
    return result;
}

// Reads the i-th 16-bit pixel in host byte order. memcpy avoids reading a uint16_t through a byte
// pointer that may not be 2-byte aligned.
uint16_t word(const Bytes& bytes, size_t i = 0) {
    uint16_t w = 0;
    std::memcpy(&w, bytes.data() + i * 2, 2);
    return w;
}

// Each case must hand back the source format and the very same buffer, with its bytes untouched.
// The cases are a pair with no converter, a target of AUTO or of the source format, and a
// compressed target.
TEST(TextureConversion, InputComesBackWhenNothingConverts) {
    const Bytes rgba = {1, 2, 3, 4};
    const Bytes rgb = {1, 2, 3};
    const Bytes grey = {9};
    // in refers to the local vectors above, which outlive the case table.
    struct Case {
        const char* name;
        const Bytes& in;
        PF from;
        PF to;
    };
    const Case cases[] = {
        {"RGBA8888 to BGRA8888", rgba, PF::RGBA8888, PF::BGRA8888},
        {"RGB888 to A8", rgb, PF::RGB888, PF::A8},
        {"I8 to A8", grey, PF::I8, PF::A8},
        {"to AUTO", rgba, PF::RGBA8888, PF::AUTO},
        {"to the origin format", rgb, PF::RGB888, PF::RGB888},
        {"from RGB565 (no converter)", rgba, PF::RGB565, PF::RGBA8888},
        {"to a compressed format", rgba, PF::RGBA8888, PF::PVRTC4},
    };
    for (const Case& c : cases) {
        const Converted result = convert(c.in, c.from, c.to);
        EXPECT_EQ(result.format, c.from) << c.name;
        EXPECT_TRUE(result.samePointer) << c.name;
        EXPECT_EQ(result.bytes, c.in) << c.name;
    }
}

TEST(TextureConversion, ChannelFormulas) {
    // Luma (299 R + 587 G + 114 B + 500) / 1000: white 255, red 76, (1, 0, 0) 0.
    EXPECT_EQ(convert({255, 255, 255, 255, 0, 0, 1, 0, 0}, PF::RGB888, PF::I8).bytes, (Bytes{255, 76, 0}));
    // Red gives luma 76, and the source alpha 9 is carried into the second byte.
    EXPECT_EQ(convert({255, 0, 0, 9}, PF::RGBA8888, PF::AI88).bytes, (Bytes{76, 9}));
    // RGB888 has no alpha, so the AI88 alpha byte is 255.
    EXPECT_EQ(convert({255, 0, 0}, PF::RGB888, PF::AI88).bytes, (Bytes{76, 255}));

    // Sixteen-bit targets truncate; opaque sources get the full alpha.
    const Bytes halfWhite = {255, 255, 255, 127};
    // Each channel keeps its top four bits: 255 >> 4 is 0xF and 127 >> 4 is 7, giving 0xFFF7.
    EXPECT_EQ(word(convert(halfWhite, PF::RGBA8888, PF::RGBA4444).bytes), 0xFFF7);
    // Colour channels keep five bits, 255 >> 3 = 31 each, at shifts 11, 6 and 1. Alpha keeps one
    // bit, 127 >> 7 = 0, so the low bit is clear and the result is 0xFFFE.
    EXPECT_EQ(word(convert(halfWhite, PF::RGBA8888, PF::RGB5A1).bytes), 0xFFFE);
    // Red is 0x88 >> 3 = 0x11, green in six bits is 0x44 >> 2 = 0x11, and blue is 0x22 >> 3 =
    // 0x04.
    EXPECT_EQ(word(convert({0x88, 0x44, 0x22}, PF::RGB888, PF::RGB565).bytes), (0x11 << 11) | (0x11 << 5) | 0x04);
    // The nibbles are 0x8, 0x4 and 0x2, then alpha 0xF for a source with no alpha.
    EXPECT_EQ(word(convert({0x88, 0x44, 0x22}, PF::RGB888, PF::RGBA4444).bytes), 0x842F);
    EXPECT_EQ(word(convert({0x88, 0x44, 0x22}, PF::RGB888, PF::RGB5A1).bytes), (0x11 << 11) | (0x08 << 6) | (0x04 << 1) | 1);
    // Grey is copied into all three channels: 0xF0 >> 3 = 0x1E for red and blue, and 0xF0 >> 2 =
    // 0x3C for green.
    EXPECT_EQ(word(convert({0xF0}, PF::I8, PF::RGB565).bytes), (0x1E << 11) | (0x3C << 5) | 0x1E);
    EXPECT_EQ(word(convert({0xF0}, PF::I8, PF::RGBA4444).bytes), 0xFFFF);
    EXPECT_EQ(word(convert({0xF0, 0x70}, PF::AI88, PF::RGBA4444).bytes), 0xFFF7);
    // Alpha 0x70 is below 128, so its single bit is 0.
    EXPECT_EQ(word(convert({0xF0, 0x70}, PF::AI88, PF::RGB5A1).bytes), (0x1E << 11) | (0x1E << 6) | (0x1E << 1) | 0);

    EXPECT_EQ(convert({7}, PF::I8, PF::RGBA8888).bytes, (Bytes{7, 7, 7, 255}));
    EXPECT_EQ(convert({7}, PF::I8, PF::AI88).bytes, (Bytes{7, 255}));
    EXPECT_EQ(convert({7, 99}, PF::AI88, PF::RGBA8888).bytes, (Bytes{7, 7, 7, 99}));
    EXPECT_EQ(convert({7, 99}, PF::AI88, PF::A8).bytes, (Bytes{99}));
    EXPECT_EQ(convert({7, 99}, PF::AI88, PF::I8).bytes, (Bytes{7}));
    EXPECT_EQ(convert({1, 2, 3, 4}, PF::RGBA8888, PF::A8).bytes, (Bytes{4}));
    EXPECT_EQ(convert({1, 2, 3, 4}, PF::RGBA8888, PF::RGB888).bytes, (Bytes{1, 2, 3}));

    // A real conversion returns a new buffer, unlike every case in the first test.
    const Converted converted = convert({1, 2, 3, 4}, PF::RGBA8888, PF::RGB888);
    EXPECT_EQ(converted.format, PF::RGB888);
    EXPECT_FALSE(converted.samePointer);
}

// Seven RGBA8888 bytes hold one whole pixel (7 / 4 = 1). The three trailing bytes are dropped, so
// three RGB888 bytes come out.
TEST(TextureConversion, OnlyWholeSourcePixelsAreConverted) {
    const Converted result = convert({1, 2, 3, 4, 5, 6, 7}, PF::RGBA8888, PF::RGB888);
    EXPECT_EQ(result.bytes, (Bytes{1, 2, 3}));
}

// The table holds 13 rows. The formats listed have no row, so formatInfo returns null for each of
// them.
TEST(TextureFormatTable, ThirteenRowsAndNoneForGpuOnlyFormats) {
    const Texture2D::PixelFormatInfoMap& table = Texture2D::pixelFormatTable();
    EXPECT_EQ(table.size(), 13u);
    for (PF absent : {PF::AUTO, PF::NONE, PF::ETC, PF::S3TC_DXT1, PF::S3TC_DXT3, PF::S3TC_DXT5, PF::ATC_RGB,
                      PF::ATC_EXPLICIT_ALPHA, PF::ATC_INTERPOLATED_ALPHA}) {
        EXPECT_EQ(Texture2D::formatInfo(absent), nullptr) << static_cast<int>(absent);
    }
    // This row is block-compressed at 2 bits per pixel, and its glFormat field is all ones.
    const Texture2D::PixelFormatInfo* pvrtc = Texture2D::formatInfo(PF::PVRTC2A);
    ASSERT_NE(pvrtc, nullptr);
    EXPECT_EQ(pvrtc->glInternalFormat, 0x8C03u);
    EXPECT_EQ(pvrtc->glFormat, 0xFFFFFFFFu);
    EXPECT_TRUE(pvrtc->blockCompressed);
    EXPECT_EQ(pvrtc->bits, 2);
    EXPECT_EQ(Texture2D::formatInfo(PF::BGRA8888)->glInternalFormat, 0x80E1u);
    EXPECT_EQ(Texture2D::formatInfo(PF::RGB565)->bits, 16);
    EXPECT_FALSE(Texture2D::formatInfo(PF::A8)->carriesAlpha);
}

} // namespace

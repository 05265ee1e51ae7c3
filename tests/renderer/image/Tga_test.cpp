// TGA images of types 2, 3 and 10: byte order, the descriptor's origin bits,
// run-length packets, skipped ID and colour-map bytes, and the files that
// must fail (colour-mapped, cut short, runs past the image).
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "renderer/TgaLoader.h"

using kite::Image;
using PF = kite::Texture2D::PixelFormat;
using imgtest::Bytes;
using imgtest::ImageRef;

namespace {

// 2 x 2 BGR pixels in file order: blue, green / red, white.
const Bytes kBgr = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

TEST(ImageTga, TrueColourRowsFollowTheOriginBits) {
    struct Case {
        const char* name;
        uint8_t descriptor;
        Bytes expected; // RGB rows top to bottom
    };
    const Case cases[] = {
        {"first row at the top", 0x20, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}},
        {"first row at the bottom", 0x00, {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0}},
        {"right to left, top first", 0x30, {0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0}},
    };
    for (const Case& c : cases) {
        ImageRef image;
        ASSERT_TRUE(imgtest::decode(imgtest::tga(2, 2, 2, 24, c.descriptor, kBgr), image)) << c.name;
        EXPECT_EQ(image->getKind(), Image::Format::TGA) << c.name;
        EXPECT_EQ(image->getPixelFormat(), PF::RGB888) << c.name;
        EXPECT_FALSE(image->hasPremultipliedAlpha()) << c.name;
        EXPECT_EQ(imgtest::pixelsOf(*image.image), c.expected) << c.name;
    }
}

TEST(ImageTga, AlphaGreyAndSixteenBitPixels) {
    ImageRef rgba;
    ASSERT_TRUE(imgtest::decode(imgtest::tga(2, 1, 1, 32, 0x28, {30, 20, 10, 128}), rgba));
    EXPECT_EQ(rgba->getPixelFormat(), PF::RGBA8888);
    EXPECT_EQ(imgtest::pixelsOf(*rgba.image), (Bytes{10, 20, 30, 128}));

    ImageRef grey;
    ASSERT_TRUE(imgtest::decode(imgtest::tga(3, 3, 1, 8, 0x20, {0, 128, 255}), grey));
    EXPECT_EQ(grey->getPixelFormat(), PF::I8);
    EXPECT_EQ(imgtest::pixelsOf(*grey.image), (Bytes{0, 128, 255}));

    // A1 R5 G5 B5 in the file (red 31, blue 1, alpha bit clear) becomes GL's
    // R5 G5 B5 A1; without attribute bits the pixel is opaque.
    const Bytes word = {0x01, 0x7C};
    ImageRef sixteen;
    ASSERT_TRUE(imgtest::decode(imgtest::tga(2, 1, 1, 16, 0x21, word), sixteen));
    EXPECT_EQ(sixteen->getPixelFormat(), PF::RGB5A1);
    const Bytes withAlphaBit = imgtest::pixelsOf(*sixteen.image);
    EXPECT_EQ(withAlphaBit[0] | (withAlphaBit[1] << 8), (31 << 11) | (1 << 1) | 0);
    ImageRef opaque;
    ASSERT_TRUE(imgtest::decode(imgtest::tga(2, 1, 1, 16, 0x20, word), opaque));
    const Bytes noAlphaBits = imgtest::pixelsOf(*opaque.image);
    EXPECT_EQ(noAlphaBits[0] | (noAlphaBits[1] << 8), (31 << 11) | (1 << 1) | 1);
}

TEST(ImageTga, IdAndColourMapBytesAreSkipped) {
    ImageRef image;
    ASSERT_TRUE(imgtest::decode(imgtest::tga(2, 2, 2, 24, 0x20, kBgr, 5, 2), image));
    EXPECT_EQ(imgtest::pixelsOf(*image.image), (Bytes{0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}));
}

TEST(ImageTga, RunLengthPackets) {
    // 3 x 2, top first: a run of 4 red pixels across the row end, then 2
    // literal pixels (green, blue).
    const Bytes packets = {0x83, 0, 0, 255, 0x01, 0, 255, 0, 255, 0, 0};
    ImageRef image;
    ASSERT_TRUE(imgtest::decode(imgtest::tga(10, 3, 2, 24, 0x20, packets), image));
    EXPECT_EQ(imgtest::pixelsOf(*image.image),
              (Bytes{255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
}

TEST(ImageTga, MalformedFilesFailWithAStatus) {
    struct Case {
        const char* name;
        Bytes file;
        int status;
    };
    const Bytes run = {0x83, 0, 0, 255};
    const Case cases[] = {
        {"colour-mapped", imgtest::tga(1, 2, 2, 8, 0x20, Bytes(4, 0), 0, 2), kite::TGA_ERROR_INDEXED_COLOR},
        {"type 2 with 8 bits", imgtest::tga(2, 2, 2, 8, 0x20, Bytes(4, 0)), kite::TGA_ERROR_UNSUPPORTED},
        {"unknown type", imgtest::tga(7, 2, 2, 24, 0x20, Bytes(12, 0)), kite::TGA_ERROR_UNSUPPORTED},
        {"pixels cut short", imgtest::tga(2, 2, 2, 24, 0x20, Bytes(11, 0)), kite::TGA_ERROR_READING_FILE},
        {"zero width", imgtest::tga(2, 0, 2, 24, 0x20, Bytes(12, 0)), kite::TGA_ERROR_SIZE},
        {"run-length stream ends early", imgtest::tga(10, 3, 2, 24, 0x20, run), kite::TGA_ERROR_READING_FILE},
        {"run past the image", imgtest::tga(10, 1, 2, 24, 0x20, run), kite::TGA_ERROR_READING_FILE},
        {"header of 17 bytes", Bytes(17, 2), kite::TGA_ERROR_MEMORY},
        {"ID past the end", Bytes{200, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20}, kite::TGA_ERROR_READING_FILE},
    };
    for (const Case& c : cases) {
        kite::TgaRecord* record = kite::loadTga(c.file.data(), static_cast<int64_t>(c.file.size()));
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->status, c.status) << c.name;
        EXPECT_EQ(record->pixelData, nullptr) << c.name;
        kite::freeTga(record);
        ImageRef image;
        EXPECT_FALSE(imgtest::decode(c.file, image)) << c.name;
    }
}

} // namespace

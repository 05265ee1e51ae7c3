// PNG, JPEG, TIFF and WebP files made by the libraries' own encoders,
// decoded through kite::Image: render formats, premultiplication and
// pixels; gzip- and KTZ-wrapped files decode like the plain ones.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>

#include "ImageTestSupport.h"

using kite::Image;
using PF = kite::Texture2D::PixelFormat;
using imgtest::Bytes;
using imgtest::ImageRef;

namespace {

class ImageLibraryTest : public ::testing::Test {};

// Each case lists the spec to encode, the pixel format and premultiplied flag to expect, and the
// exact decoded bytes.
struct PngCase {
    const char* name;
    kitetest::PngSpec spec;
    PF format;
    bool premultiplied;
    // The decoded bytes of the whole image.
    Bytes expected;
};

// palette and trns default to empty, which gives a PNG with neither of those chunks.
kitetest::PngSpec png(int w, int h, int type, int depth, Bytes samples, Bytes palette = {}, Bytes trns = {}) {
    kitetest::PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.colourType = type;
    spec.bitDepth = depth;
    spec.samples = std::move(samples);
    spec.palette = std::move(palette);
    spec.transparency = std::move(trns);
    return spec;
}

// Worked values: in the grey case with transparency, the key value 7 gets alpha 0 and 9 gets 255,
// output as grey-alpha pairs. The 16-bit RGB case keeps the high byte of each sample (0x1234
// becomes 0x12). The palette case maps indices 1, 0 to the second and first entries. With palette
// transparency, entry 0 (255, 128, 0) with alpha 128 becomes 255 × 129 >> 8 = 128, then 128 × 129
// >> 8 = 64, then 0.
TEST_F(ImageLibraryTest, PngOfEveryColourType) {
    const PngCase cases[] = {
        {"grey 8-bit", png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 250}), PF::I8, false, {10, 250}},
        // Samples 0, 1, 0, 1 packed in one byte: 0101 0000.
        {"grey 1-bit", png(4, 1, PNG_COLOR_TYPE_GRAY, 1, {0x50}), PF::I8, false, {0, 255, 0, 255}},
        {"grey with a transparent value",
         png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9}, {}, {0, 7}), PF::AI88, false, {7, 0, 9, 255}},
        {"grey and alpha", png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {100, 50}), PF::AI88, false, {100, 50}},
        {"RGB", png(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}), PF::RGB888, false, {1, 2, 3}},
        {"RGB 16-bit stripped", png(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}), PF::RGB888,
         false, {0x12, 0x56, 0x9A}},
        {"palette", png(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {10, 20, 30, 40, 50, 60}), PF::RGB888, false,
         {40, 50, 60, 10, 20, 30}},
        {"palette with transparency",
         png(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {255, 128, 0, 10, 20, 30}, {128, 255}), PF::RGBA8888, true,
         {128, 64, 0, 128, 10, 20, 30, 255}},
        {"RGBA: premultiplied as (c x (a + 1)) >> 8",
         png(3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 128, 0, 128, 9, 8, 7, 255, 200, 100, 50, 0}), PF::RGBA8888,
         true, {128, 64, 0, 128, 9, 8, 7, 255, 0, 0, 0, 0}},
    };
    for (const PngCase& c : cases) {
        ImageRef image;
        ASSERT_TRUE(imgtest::decode(kitetest::encodePng(c.spec), image)) << c.name;
        EXPECT_EQ(image->getKind(), Image::Format::PNG) << c.name;
        EXPECT_EQ(image->getPixelFormat(), c.format) << c.name;
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied) << c.name;
        EXPECT_EQ(image->getWidth(), c.spec.width) << c.name;
        EXPECT_EQ(image->getHeight(), c.spec.height) << c.name;
        // Images from these libraries are expected to report no mip levels.
        EXPECT_EQ(image->getLevelCount(), 0) << c.name;
        EXPECT_EQ(imgtest::pixelsOf(*image.image), c.expected) << c.name;
    }
}

// Each channel stays below 256 for sizes up to 16: x × 16 is at most 240. Alpha is always 255, so
// premultiplying leaves the bytes unchanged; this lets the tests compare decoded pixels straight
// against the input.
Bytes gradientRgba(int w, int h) {
    Bytes rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16),
                                     static_cast<uint8_t>(x + y), 255});
        }
    }
    return rgba;
}

// 9 × 7 is not a multiple of the 8 × 8 interlace grid, so several passes are partial, yet the rows
// must come out in plain top-to-bottom order.
TEST_F(ImageLibraryTest, InterlacedPngRowsTopToBottom) {
    kitetest::PngSpec spec = png(9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, gradientRgba(9, 7));
    spec.interlaced = true;
    ImageRef image;
    ASSERT_TRUE(imgtest::decode(kitetest::encodePng(spec), image));
    EXPECT_EQ(imgtest::pixelsOf(*image.image), spec.samples);
}

TEST_F(ImageLibraryTest, WrappedPngsDecodeLikeThePlainOne) {
    const Bytes plain = kitetest::encodeRgbaPng(16, 8, gradientRgba(16, 8));
    ImageRef reference;
    ASSERT_TRUE(imgtest::decode(plain, reference));
    // Both wrappers hold the same PNG, and each is compared byte for byte against the plain
    // decode.
    for (const Bytes& wrapped : {kitetest::gzipWrap(plain), kitetest::ktzWrap(plain)}) {
        ImageRef image;
        ASSERT_TRUE(imgtest::decode(wrapped, image));
        EXPECT_EQ(image->getKind(), Image::Format::PNG);
        EXPECT_EQ(image->getPixelFormat(), PF::RGBA8888);
        EXPECT_EQ(imgtest::pixelsOf(*image.image), imgtest::pixelsOf(*reference.image));
    }
}

TEST_F(ImageLibraryTest, GzipOfNothingUsableFails) {
    // A gzip stream of zero bytes and a KTZ whose body is cut short.
    ImageRef image;
    // Both decodes reuse one ImageRef; decode releases the first image before the second attempt.
    EXPECT_FALSE(imgtest::decode(kitetest::gzipWrap({}), image));
    Bytes ktz = kitetest::ktzWrap(kitetest::encodeRgbaPng(4, 4, gradientRgba(4, 4)));
    // Cutting the wrapped file in half leaves the KTZ body incomplete.
    ktz.resize(ktz.size() / 2);
    EXPECT_FALSE(imgtest::decode(ktz, image));
}

// The image is made of four flat 8 × 8 quadrants: red and green depend on x < 8, blue on y < 8.
TEST_F(ImageLibraryTest, JpegColourAndGrey) {
    // Flat 8 x 8 blocks survive JPEG at quality 100 within a step or two.
    Bytes rgb;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool left = x < 8;
            rgb.insert(rgb.end(), {static_cast<uint8_t>(left ? 200 : 20), static_cast<uint8_t>(left ? 40 : 180),
                                   static_cast<uint8_t>(y < 8 ? 60 : 120)});
        }
    }
    ImageRef colour;
    ASSERT_TRUE(imgtest::decode(kitetest::encodeJpeg(16, 16, 3, rgb), colour));
    EXPECT_EQ(colour->getKind(), Image::Format::JPG);
    EXPECT_EQ(colour->getPixelFormat(), PF::RGB888);
    EXPECT_FALSE(colour->hasPremultipliedAlpha());
    ASSERT_EQ(colour->getPixelBytes(), 16 * 16 * 3);
    const unsigned char* p = colour->getPixels();
    // Index 35 is (x 3, y 2) and index 205 is (x 13, y 12). Each is compared channel by channel
    // within 4 steps.
    for (int i : {0, (2 * 16 + 3), (12 * 16 + 13)}) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(p[i * 3 + c], rgb[static_cast<size_t>(i * 3 + c)], 4) << "pixel " << i << " channel " << c;
        }
    }

    Bytes grey(16 * 8);
    // Columns 0-7 are 30 and columns 8-15 are 220, so pixels 0 and 15 are the two ends of the
    // first row.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = (i % 16) < 8 ? 30 : 220;
    ImageRef mono;
    ASSERT_TRUE(imgtest::decode(kitetest::encodeJpeg(16, 8, 1, grey), mono));
    EXPECT_EQ(mono->getPixelFormat(), PF::I8);
    ASSERT_EQ(mono->getPixelBytes(), 16 * 8);
    EXPECT_NEAR(mono->getPixels()[0], 30, 3);
    EXPECT_NEAR(mono->getPixels()[15], 220, 3);
}

TEST_F(ImageLibraryTest, TiffRgbAndStraightAlpha) {
    Bytes rgb;
    for (int i = 0; i < 6; ++i) rgb.insert(rgb.end(), {static_cast<uint8_t>(i * 40), 7, 200});
    ImageRef opaque;
    ASSERT_TRUE(imgtest::decode(kitetest::encodeTiff(3, 2, 3, rgb, 1), opaque));
    EXPECT_EQ(opaque->getKind(), Image::Format::TIFF);
    // Three-channel input is expected back as RGBA8888 with alpha 255 and the premultiplied flag
    // set.
    EXPECT_EQ(opaque->getPixelFormat(), PF::RGBA8888);
    EXPECT_TRUE(opaque->hasPremultipliedAlpha());
    EXPECT_EQ(imgtest::rgbaAt(*opaque.image, 0, 0), (std::vector<int>{0, 7, 200, 255}));
    // Pixel (2, 1) is index 5, so its red is 5 × 40 = 200.
    EXPECT_EQ(imgtest::rgbaAt(*opaque.image, 2, 1), (std::vector<int>{200, 7, 200, 255}));

    // Straight alpha in the file: libtiff hands it back premultiplied.
    const Bytes rgba = {200, 100, 50, 128, 10, 20, 30, 255};
    ImageRef translucent;
    ASSERT_TRUE(imgtest::decode(kitetest::encodeTiff(2, 1, 4, rgba), translucent));
    const std::vector<int> first = imgtest::rgbaAt(*translucent.image, 0, 0);
    // Premultiplying 200, 100, 50 by alpha 128/255 gives about 100.4, 50.2 and 25.1, hence the
    // tolerance of 1.
    EXPECT_NEAR(first[0], 100, 1);
    EXPECT_NEAR(first[1], 50, 1);
    EXPECT_NEAR(first[2], 25, 1);
    EXPECT_EQ(first[3], 128);
    EXPECT_EQ(imgtest::rgbaAt(*translucent.image, 1, 0), (std::vector<int>{10, 20, 30, 255}));
}

// Points the last strip of a little-endian TIFF past the end of the file.
bool breakLastStrip(Bytes& file) {
    // These read unsigned little-endian values without bounds checks, so `file` must be a
    // well-formed little-endian TIFF.
    const auto u16 = [&](size_t at) { return static_cast<uint32_t>(file[at] | (file[at + 1] << 8)); };
    const auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    // The first directory's offset is at byte 4. The directory holds a 2-byte entry count, then
    // 12-byte entries of tag, type, count and value-or-offset.
    const size_t ifd = u32(4);
    const uint32_t entries = u16(ifd);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + i * 12;
        // Only tag 273 with type 4 is matched. A file whose strip offsets use another type makes
        // this return false.
        if (u16(entry) != 273 || u16(entry + 2) != 4) continue; // StripOffsets as LONG
        const uint32_t count = u32(entry + 4);
        // With one strip, the offset sits in the entry's own value field at entry + 8. Otherwise
        // that field points to an array, and the last element lies at start + (count − 1) × 4.
        const size_t last = count == 1 ? entry + 8 : u32(entry + 8) + (count - 1) * 4;
        const uint32_t away = 0x7FFF0000u;
        for (int b = 0; b < 4; ++b) file[last + static_cast<size_t>(b)] = static_cast<uint8_t>(away >> (8 * b));
        return true;
    }
    return false;
}

TEST_F(ImageLibraryTest, TiffWithAnUnreadableStripFails) {
    Bytes file = kitetest::encodeTiff(4, 4, 3, Bytes(4 * 4 * 3, 90), 1);
    ImageRef whole;
    // The unchanged file must decode first, so the later failure can only come from the moved
    // strip.
    ASSERT_TRUE(imgtest::decode(file, whole));
    ASSERT_TRUE(breakLastStrip(file)) << "no StripOffsets entry found";
    // A partial raster is a failure, not an image with a garbage row.
    ImageRef image;
    EXPECT_FALSE(imgtest::decode(file, image));
}

// The transparent pixel at (0, 1) has only its alpha asserted. Pixel (0, 0) is expected to be
// premultiplied to about 100, 50, 25, as in the TIFF test.
TEST_F(ImageLibraryTest, WebpLosslessIsPremultiplied) {
    const Bytes rgba = {200, 100, 50, 128, 0, 255, 0, 255, 9, 9, 9, 0, 255, 255, 255, 255};
    ImageRef image;
    ASSERT_TRUE(imgtest::decode(kitetest::encodeWebpLossless(2, 2, rgba), image));
    EXPECT_EQ(image->getKind(), Image::Format::WEBP);
    EXPECT_EQ(image->getPixelFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    const std::vector<int> half = imgtest::rgbaAt(*image.image, 0, 0);
    EXPECT_NEAR(half[0], 100, 1);
    EXPECT_NEAR(half[1], 50, 1);
    EXPECT_NEAR(half[2], 25, 1);
    EXPECT_EQ(half[3], 128);
    EXPECT_EQ(imgtest::rgbaAt(*image.image, 1, 0), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(imgtest::rgbaAt(*image.image, 0, 1)[3], 0);
    EXPECT_EQ(imgtest::rgbaAt(*image.image, 1, 1), (std::vector<int>{255, 255, 255, 255}));
}

TEST_F(ImageLibraryTest, RawDataIsCopiedWithTheCallersFlag) {
    const Bytes white(2 * 2 * 4, 255);
    Image* image = new Image();
    // The arguments are data, length, width 2, height 2, 8 bits per component and the
    // premultiplied flag. 2 × 2 × 4 gives the 16 bytes passed.
    ASSERT_TRUE(image->initWithRawData(white.data(), static_cast<int64_t>(white.size()), 2, 2, 8, true));
    EXPECT_EQ(image->getPixelFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    // A different pointer shows the pixels were copied rather than borrowed from `white`.
    EXPECT_NE(image->getPixels(), white.data());
    EXPECT_EQ(imgtest::pixelsOf(*image), white);
    image->release();

    Image* refused = new Image();
    // A width of 0 is refused.
    EXPECT_FALSE(refused->initWithRawData(white.data(), 16, 0, 2, 8, false));
    // Fewer bytes than width x height x 4: refused rather than read past.
    EXPECT_FALSE(refused->initWithRawData(white.data(), 15, 2, 2, 8, false));
    EXPECT_FALSE(refused->initWithRawData(nullptr, 16, 2, 2, 8, false));
    refused->release();
}

TEST_F(ImageLibraryTest, RawDataTakesTheFirstBytesOfLongerData) {
    // The length bounds the read; more bytes than the size needs are fine.
    Bytes pixels(2 * 1 * 4 + 5);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i + 1);
    Image* image = new Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 2, 1, 8, false));
    EXPECT_EQ(image->getPixelBytes(), 8);
    EXPECT_EQ(imgtest::pixelsOf(*image), Bytes(pixels.begin(), pixels.begin() + 8));
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    image->release();
}

} // namespace

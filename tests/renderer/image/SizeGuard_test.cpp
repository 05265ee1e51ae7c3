// Hostile image files: a header that asks for a size no texture can have is
// refused by every reader before it allocates, and a JPEG whose data is cut
// short or damaged fails instead of being reported as decoded.
#include <gtest/gtest.h>

#include <string>

#include "ImageTestSupport.h"
#include "renderer/Configuration.h"
#include "support/LogCapture.h"

using kite::Image;
using imgtest::Bytes;
using imgtest::ImageRef;

namespace {

// A side one pixel wider than any texture may be, on an image small enough
// in bytes to pass the byte limit: only the side guard can refuse it.
constexpr int kWide = Image::MAX_SIDE + 16;

// The smallest hostile JPEG: start of image, one quantisation table, a
// baseline frame header claiming 65000 x 4000 grey pixels, a scan header and
// the end of image. No Huffman table, no scan data: 96 bytes.
Bytes hugeEmptyJpeg() {
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    jpeg.insert(jpeg.end(), 64, 1);
    const Bytes frame = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x0F, 0xA0, 0xFD, 0xE8, 0x01, 0x01, 0x11, 0x00};
    const Bytes scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
    jpeg.insert(jpeg.end(), frame.begin(), frame.end());
    jpeg.insert(jpeg.end(), scan.begin(), scan.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

class ImageSizeGuard : public ::testing::Test {
protected:
    void TearDown() override { kite::Configuration::destroyInstance(); }
};

TEST_F(ImageSizeGuard, TheHugeEmptyJpegIsRefusedBeforeDecoding) {
    const Bytes jpeg = hugeEmptyJpeg();
    ASSERT_EQ(jpeg.size(), 96u);
    kitetest::LogCapture log;
    ImageRef image;
    EXPECT_FALSE(imgtest::decode(jpeg, image));
    EXPECT_TRUE(log.contains("a JPEG of 65000 x 4000 cannot be loaded")) << "the refusal names the size";
}

// Each reader, given an otherwise valid file one side of which is wider than
// a texture can be, refuses it; the same file at the largest usable side
// decodes (so the guard, not some other check, did the refusing).
TEST_F(ImageSizeGuard, EveryReaderRefusesASideAboveTheTextureLimit) {
    struct Case {
        const char* name;
        Bytes (*make)(int width);
        const char* kind; // as the log line names it
    };
    const Case cases[] = {
        {"PNG", [](int w) { return kitetest::encodeRgbaPng(w, 1, Bytes(size_t(w) * 4, 200)); }, "PNG"},
        {"JPEG", [](int w) { return kitetest::encodeJpeg(w, 8, 1, Bytes(size_t(w) * 8, 90), 50); }, "JPEG"},
        {"TIFF", [](int w) { return kitetest::encodeTiff(w, 1, 4, Bytes(size_t(w) * 4, 7)); }, "TIFF"},
        {"PVR2 RGBA8888", [](int w) { return imgtest::pvr2(w, 1, 0x12, Bytes(size_t(w) * 4, 5)); }, "PVR"},
        {"TGA", [](int w) { return imgtest::tga(2, static_cast<uint16_t>(w), 1, 32, 0x20, Bytes(size_t(w) * 4, 9)); },
         "TGA"},
        {"DDS", [](int w) { return imgtest::dds(w, 4, 1, "DXT1", imgtest::repeat(imgtest::dxtColour(0xF800, 0x1F, 0), w / 4)); },
         "DDS"},
        {"PKM", [](int w) { return imgtest::pkm(static_cast<uint16_t>(w), 4, imgtest::repeat(imgtest::etc1Flat(1, 2, 3), w / 4)); },
         "PKM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            kitetest::LogCapture log;
            ImageRef image;
            EXPECT_FALSE(imgtest::decode(c.make(kWide), image));
            EXPECT_TRUE(log.contains(std::string("a ") + c.kind + " of " + std::to_string(kWide)));
        }
        ImageRef image;
        ASSERT_TRUE(imgtest::decode(c.make(Image::MAX_SIDE), image));
        EXPECT_EQ(image->getWidth(), Image::MAX_SIDE);
    }
}

TEST_F(ImageSizeGuard, RawPixelsObeyTheSameLimit) {
    const Bytes pixels(size_t(kWide) * 4, 1);
    Image* image = new Image();
    EXPECT_FALSE(image->initWithRawData(pixels.data(), int64_t(pixels.size()), kWide, 1, 8, false));
    EXPECT_TRUE(image->initWithRawData(pixels.data(), int64_t(pixels.size()), Image::MAX_SIDE, 1, 8, false));
    image->release();
}

TEST_F(ImageSizeGuard, TheGpuLimitLowersTheSideLimitButNeverRaisesIt) {
    EXPECT_EQ(Image::maxSide(), Image::MAX_SIDE) << "no GPU facts read: the engine's own limit";
    EXPECT_TRUE(Image::acceptSize("test", Image::MAX_SIDE, 1, 4));
    EXPECT_FALSE(Image::acceptSize("test", 1, Image::MAX_SIDE + 1, 4));
    EXPECT_FALSE(Image::acceptSize("test", 0, 1, 4));
    EXPECT_FALSE(Image::acceptSize("test", Image::MAX_SIDE, Image::MAX_SIDE, 4)) << "a GiB of pixels";
}

// The refusal says which limit the header broke: an empty image has no
// pixels, a side above the texture limit names that limit, and an image
// whose sides are allowed but whose pixels are too many says how many MiB
// they would take (rounded up) against the 256 MiB limit.
TEST_F(ImageSizeGuard, TheRefusalGivesTheLimitThatWasBroken) {
    const uint64_t kRgba8888 = 0x0808080861626772ull;
    const struct {
        const char* what;
        Bytes file;
        std::string reason;
    } rows[] = {
        {"KTX of 0 x 0", imgtest::ktx(0, 0, 0x8C92, {Bytes(8, 0)}),
         "a KTX of 0 x 0 cannot be loaded (it has no pixels)"},
        {"KTX of 0 x 8", imgtest::ktx(0, 8, 0x8C92, {Bytes(8, 0)}),
         "a KTX of 0 x 8 cannot be loaded (it has no pixels)"},
        {"DDS of 8 x 0", imgtest::dds(8, 0, 1, "DXT1", Bytes(8, 0)),
         "a DDS of 8 x 0 cannot be loaded (it has no pixels)"},
        {"PVR of 16384 x 16384", imgtest::pvr3(16384, 16384, kRgba8888, 1, Bytes(64, 0)),
         "a PVR of 16384 x 16384 cannot be loaded (its pixels take 1024 MiB, more than the 256 MiB limit)"},
        {"TGA of 8192 x 8193", imgtest::tga(2, 8192, 8193, 32, 0x20, Bytes(64, 0)),
         "a TGA of 8192 x 8193 cannot be loaded (its pixels take 257 MiB, more than the 256 MiB limit)"},
        {"TGA of 16385 x 1", imgtest::tga(2, 16385, 1, 32, 0x20, Bytes(size_t(16385) * 4, 9)),
         "a TGA of 16385 x 1 cannot be loaded (a side may be at most 16384 pixels)"},
        {"JPEG of 65000 x 4000", hugeEmptyJpeg(),
         "a JPEG of 65000 x 4000 cannot be loaded (a side may be at most 16384 pixels)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        kitetest::LogCapture log;
        ImageRef image;
        EXPECT_FALSE(imgtest::decode(row.file, image));
        EXPECT_TRUE(log.contains("Image: " + row.reason));
        EXPECT_FALSE(log.contains("at most 16384 x 16384")) << "a limit no image can reach";
    }
}

// A JPEG cut anywhere inside its scan data, or with its entropy-coded bytes
// overwritten, fails to decode, where libjpeg alone would fill the rest with
// grey and call the image decoded.
TEST_F(ImageSizeGuard, AJpegWithMissingOrCorruptScanDataFails) {
    Bytes samples;
    for (int i = 0; i < 32 * 32 * 3; ++i) samples.push_back(static_cast<uint8_t>(i * 37));
    const Bytes good = kitetest::encodeJpeg(32, 32, 3, samples, 90);
    {
        ImageRef image;
        ASSERT_TRUE(imgtest::decode(good, image));
    }
    // The scan data starts after the SOS segment's header.
    size_t scan = 0;
    for (size_t i = 0; i + 3 < good.size(); ++i) {
        if (good[i] == 0xFF && good[i + 1] == 0xDA) {
            scan = i + 2 + (size_t(good[i + 2]) << 8 | good[i + 3]);
            break;
        }
    }
    ASSERT_GT(scan, 0u);
    ASSERT_LT(scan + 16, good.size());
    for (size_t cut : {scan, scan + 1, scan + 8, (scan + good.size()) / 2, good.size() - 2}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        kitetest::LogCapture log;
        ImageRef image;
        EXPECT_FALSE(imgtest::decode(Bytes(good.begin(), good.begin() + long(cut)), image));
        EXPECT_TRUE(log.contains("JPEG decoding failed: Premature end of JPEG file"));
    }
    Bytes damaged = good;
    damaged.insert(damaged.begin() + long(scan + 4), {0xFF, 0xD3}); // a restart marker where none belongs
    kitetest::LogCapture log;
    ImageRef image;
    EXPECT_FALSE(imgtest::decode(damaged, image));
    EXPECT_TRUE(log.contains("Corrupt JPEG data")) << "libjpeg's own words say why";
}

} // namespace

// Damaged copies of valid files of every kind: cut at many lengths and with
// bytes overwritten. Decoding must fail with a log line or succeed cleanly
// (the sanitizers watch for reads and writes outside the data), and a
// success must describe pixel bytes that fit the size it reports.
#include <gtest/gtest.h>

#include <png.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "ImageTestSupport.h"
#include "renderer/Configuration.h"
#include "support/LogCapture.h"

using kite::Image;
using imgtest::Bytes;
using imgtest::ImageRef;

namespace {

// Each channel wraps modulo 256 through the casts. Alpha 255 − i stays distinct only up to 256
// pixels; for 8 × 8 it runs from 255 down to 192.
Bytes rgbaPattern(int w, int h) {
    Bytes rgba;
    for (int i = 0; i < w * h; ++i) {
        rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 13), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i),
                                 static_cast<uint8_t>(255 - i)});
    }
    return rgba;
}

std::vector<std::pair<const char*, Bytes>> validFiles() {
    const Bytes rgba = rgbaPattern(8, 8);
    Bytes rgb;
    // Drops every fourth byte to make the JPEG input, which has three channels.
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    const Bytes png = kitetest::encodeRgbaPng(8, 8, rgba);
    // Seven blocks cover the four DDS levels: 4 for 8 × 8, then one each for 4 × 4, 2 × 2 and 1 ×
    // 1.
    const Bytes dxt = imgtest::repeat(imgtest::dxtColour(0xF800, 0x001F, 0x1B1B1B1B), 4 + 1 + 1 + 1);
    // One level of 8 × 8 takes four 4 × 4 blocks.
    const Bytes atc = imgtest::repeat(imgtest::dxtColour(0x7C00, 0x07E0, 0xE4E4E4E4), 4);
    return {
        {"PNG", png},
        {"gzip PNG", kitetest::gzipWrap(png)},
        {"KTZ PNG", kitetest::ktzWrap(png)},
        {"JPEG", kitetest::encodeJpeg(8, 8, 3, rgb, 90)},
        {"TIFF", kitetest::encodeTiff(8, 8, 4, rgba, 2)},
        {"WebP", kitetest::encodeWebpLossless(8, 8, rgba)},
        {"PVR2 RGBA8888", imgtest::pvr2(8, 8, 0x12, rgba)},
        {"PVR3 PVRTC4", imgtest::pvr3(8, 8, 3, 1, imgtest::repeat(imgtest::pvrtcBlock(0x1234, 0x89AB7654), 4))},
        {"PVR3 ETC1", imgtest::pvr3(8, 8, 6, 1, imgtest::repeat(imgtest::etc1Flat(3, 4, 5), 4))},
        {"PKM", imgtest::pkm(8, 8, imgtest::repeat(imgtest::etc1Flat(3, 4, 5), 4))},
        {"DDS", imgtest::dds(8, 8, 4, "DXT1", dxt)},
        {"KTX", imgtest::ktx(8, 8, 0x8C92, {atc})},
        {"TGA", imgtest::tga(2, 8, 8, 32, 0x08, rgba)},
        {"TGA RLE", imgtest::tga(10, 8, 8, 24, 0x20, {0x80 | 31, 1, 2, 3, 0x80 | 31, 4, 5, 6})},
    };
}

// The ASSERTs here return only from this helper, not from the calling test, so the caller's loop
// goes on. For uncompressed formats the byte count must cover width × height × bits / 8, e.g. 8 ×
// 8 × 32 / 8 = 256; block-compressed images skip that size check but are still read in full.
void expectConsistent(const Image& image, const char* name, size_t cut) {
    ASSERT_GT(image.getWidth(), 0) << name << " cut at " << cut;
    ASSERT_GT(image.getHeight(), 0) << name << " cut at " << cut;
    ASSERT_NE(image.getPixels(), nullptr) << name << " cut at " << cut;
    const kite::Texture2D::PixelFormatInfo* info = kite::Texture2D::formatInfo(image.getPixelFormat());
    ASSERT_NE(info, nullptr) << name;
    if (!info->blockCompressed) {
        // The check is a lower bound only, so padded rows still pass.
        EXPECT_GE(image.getPixelBytes(), int64_t{image.getWidth()} * image.getHeight() * info->bits / 8)
            << name << " cut at " << cut;
    }
    // Touch every byte so the sanitizer sees any that is not there.
    unsigned sum = 0;
    for (int64_t i = 0; i < image.getPixelBytes(); ++i) sum += image.getPixels()[i];
    // Every mip level's bytes are read as well, not only level 0.
    for (int l = 0; l < image.getLevelCount(); ++l) {
        for (int32_t i = 0; i < image.getLevels()[l].byteCount; ++i) sum += image.getLevels()[l].bytes[i];
    }
    (void)sum;
}

// Each file must decode intact; otherwise failures in the damage tests below would prove nothing.
TEST(ImageMalformed, EveryValidFileDecodes) {
    for (const auto& [name, bytes] : validFiles()) {
        ImageRef image;
        ASSERT_TRUE(imgtest::decode(bytes, image)) << name;
        expectConsistent(*image.image, name, bytes.size());
    }
    kite::Configuration::destroyInstance();
}

TEST(ImageMalformed, TruncatedFilesFailOrDecodeCleanly) {
    for (const auto& [name, bytes] : validFiles()) {
        // Every length up to 160 is tried, then every seventh: for a 400-byte file the cuts run 0
        // to 160 and then 167, 174 and so on. The full length itself is never tried.
        for (size_t cut = 0; cut < bytes.size(); cut += (cut < 160 ? 1 : 7)) {
            // The copy ends exactly at the cut, so any read past it falls outside the buffer where
            // the sanitizer can catch it.
            const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            ImageRef image;
            // Created before the decode so the lines it holds belong to this attempt.
            kitetest::LogCapture log;
            if (imgtest::decode(part, image)) {
                expectConsistent(*image.image, name, cut);
            } else if (cut > 0) {
                EXPECT_FALSE(log.lines().empty()) << name << " cut at " << cut << " failed without a log line";
            }
        }
    }
    kite::Configuration::destroyInstance();
}

TEST(ImageMalformed, OverwrittenHeaderBytesFailOrDecodeCleanly) {
    const uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    for (const auto& [name, bytes] : validFiles()) {
        // Only the first 136 bytes are overwritten, or the whole file when it is shorter. With
        // five values each, that is up to 680 decodes per file.
        const size_t span = std::min<size_t>(bytes.size(), 136);
        for (size_t at = 0; at < span; ++at) {
            for (uint8_t value : values) {
                Bytes damaged = bytes;
                damaged[at] = value;
                ImageRef image;
                kitetest::LogCapture log;
                if (imgtest::decode(damaged, image)) {
                    expectConsistent(*image.image, name, at);
                } else {
                    // Unlike truncation, every silent failure counts here, because no damaged copy
                    // is empty.
                    EXPECT_FALSE(log.lines().empty()) << name << " with byte " << at << " overwritten failed silently";
                }
            }
        }
    }
    kite::Configuration::destroyInstance();
}

// More seeds for the fuzzer: optional features the valid files above skip.
std::vector<std::pair<const char*, Bytes>> extraSeeds() {
    kitetest::PngSpec palette;
    palette.width = 4;
    palette.height = 2;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 2;
    // At 2 bits per pixel a 4-pixel row fits in one byte: 0x1B gives indices 0, 1, 2, 3 and 0xE4
    // gives 3, 2, 1, 0.
    palette.samples = {0x1B, 0xE4};
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    // Only three of the four palette entries get an alpha; the fourth has none listed.
    palette.transparency = {0, 128, 255};
    kitetest::PngSpec interlaced;
    interlaced.width = 5;
    interlaced.height = 5;
    interlaced.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    interlaced.bitDepth = 16;
    interlaced.interlaced = true;
    // 5 × 5 pixels × 2 channels × 2 bytes gives 100 bytes, written as 5 × 5 × 4.
    interlaced.samples = Bytes(5 * 5 * 4, 0x5A);
    const int idx[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
    // One 16-byte block: the alpha half first, then the colour half.
    const Bytes dxt5 = imgtest::concat(imgtest::dxt5Alpha(200, 30, idx), imgtest::dxtColour(0xF800, 0x07E0, 0xE4E4E4E4));
    return {
        {"PNG palette 2-bit transparency", kitetest::encodePng(palette)},
        {"PNG interlaced grey alpha 16-bit", kitetest::encodePng(interlaced)},
        {"JPEG grey", kitetest::encodeJpeg(8, 8, 1, Bytes(64, 99), 75)},
        {"PVR2 PVRTC2 mipmapped", imgtest::pvr2(16, 8, 0x18, imgtest::repeat(imgtest::pvrtcBlock(0xF0F0F0F0, 0x80018001), 4 + 4 + 4 + 4 + 4))},
        {"PVR3 RGB565 meta premultiplied", imgtest::pvr3(4, 2, 0x0005060500626772ULL, 2, Bytes(16 + 4, 3), 2, Bytes(8, 1))},
        {"DDS DXT5 mipmapped", imgtest::dds(4, 4, 3, "DXT5", imgtest::repeat(dxt5, 3))},
        {"KTX ATC interpolated alpha", imgtest::ktx(4, 4, 0x87EE, {dxt5})},
        {"TGA grey bottom-up", imgtest::tga(3, 4, 4, 8, 0x00, Bytes(16, 77))},
        {"TGA 16-bit", imgtest::tga(2, 2, 2, 16, 0x21, Bytes(8, 0x81))},
    };
}

std::string seedName(const char* name) {
    std::string out;
    // Letters and digits are lower-cased and anything else becomes '-', so "PNG palette 2-bit
    // transparency" becomes "png-palette-2-bit-transparency".
    for (const char* c = name; *c; ++c) out += std::isalnum(static_cast<unsigned char>(*c)) ? static_cast<char>(std::tolower(*c)) : '-';
    return out;
}

// Writes the image fuzzer's seeds (fuzz/corpus/image/, committed) when
// KITE_WRITE_IMAGE_SEEDS names that folder, as in
//   KITE_WRITE_IMAGE_SEEDS=$PWD/fuzz/corpus/image build-asan/tests/test_renderer_image --gtest_filter='*Seeds*'
TEST(ImageMalformed, SeedsForTheFuzzer) {
    const char* folder = std::getenv("KITE_WRITE_IMAGE_SEEDS");
    // Without the variable the test is skipped, so normal runs write nothing.
    if (folder == nullptr) GTEST_SKIP() << "KITE_WRITE_IMAGE_SEEDS names no folder";
    std::vector<std::pair<const char*, Bytes>> seeds = validFiles();
    for (auto& seed : extraSeeds()) seeds.push_back(seed);
    for (const auto& [name, bytes] : seeds) {
        ImageRef image;
        // Each seed must decode before it is written, so no seed in the folder is invalid.
        ASSERT_TRUE(imgtest::decode(bytes, image)) << name << " must be a valid seed";
        ASSERT_TRUE(kitetest::writeFile(std::string(folder) + "/" + seedName(name), bytes)) << name;
    }
    kite::Configuration::destroyInstance();
}

} // namespace

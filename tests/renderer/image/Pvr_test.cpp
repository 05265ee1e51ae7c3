// PVR files of both versions, built field by field: formats, levels,
// premultiplied flags, software-decoded PVRTC and ETC1 levels, and headers
// whose counts or lengths do not fit the data; the same files read from disk
// (uncompressed version 3 is mapped rather than read) give the same images.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ImageTestSupport.h"
#include "renderer/Configuration.h"
#include "support/LogCapture.h"
#include "support/NotAFile.h"
#include "support/TempDir.h"

using kite::Image;
using PF = kite::Texture2D::PixelFormat;
using imgtest::Bytes;
using imgtest::ImageRef;

namespace {

// A version 3 pixel-format field as the pvr3 builder takes it; the tests expect files built with
// it to load as RGBA8888 unless premultiplied by the flags argument.
constexpr uint64_t kRGBA8888 = 0x0808080861626772ULL;
constexpr uint64_t kBGRA8888 = 0x0808080861726762ULL;
constexpr uint64_t kRGB565 = 0x0005060500626772ULL;
constexpr uint64_t kI8 = 0x000000080000006CULL;

class PvrTest : public ::testing::Test {
protected:
    // Both calls undo process-wide state: the premultiplied setting changed by
    // Version2PremultipliedFlagIsTheProcessSetting, and the Configuration instance, so neither
    // leaks into the next test.
    void TearDown() override {
        Image::setPVRImagesHavePremultipliedAlpha(false);
        kite::Configuration::destroyInstance();
    }
};

// Bytes whose value differs from their neighbours, so a level read from a wrong offset shows up;
// byte i is i * 7 + 1 kept to 8 bits, e.g. 1, 8, 15, and at i = 37 the value 260 wraps to 4.
Bytes sequence(size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 7 + 1);
    return out;
}

TEST_F(PvrTest, Version2UncompressedLevelsAreCutInPlace) {
    // RGB565 4 x 2, then 2 x 1 and 1 x 1: 16 + 4 + 2 bytes.
    const Bytes data = sequence(22);
    ImageRef image;
    ASSERT_TRUE(imgtest::decode(imgtest::pvr2(4, 2, 0x13, data), image));
    EXPECT_EQ(image->getKind(), Image::Format::PVR);
    EXPECT_EQ(image->getPixelFormat(), PF::RGB565);
    EXPECT_FALSE(image->ownsLevels());
    ASSERT_EQ(image->getLevelCount(), 3);
    // RGB565 takes 2 bytes a pixel: 4 x 2 = 8 pixels = 16 bytes, 2 x 1 = 4 bytes, 1 x 1 = 2 bytes,
    // so the levels start at offsets 0, 16 and 20 of the pixels.
    const int sizes[3] = {16, 4, 2};
    int offset = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(image->getLevels()[i].byteCount, sizes[i]) << "level " << i;
        // Levels cut in place are pointers into the image's own pixel buffer, not copies, which is
        // why ownsLevels is false.
        EXPECT_EQ(image->getLevels()[i].bytes, image->getPixels() + offset) << "level " << i;
        offset += sizes[i];
    }
    EXPECT_EQ(imgtest::pixelsOf(*image.image), data);
}

TEST_F(PvrTest, Version2PremultipliedFlagIsTheProcessSetting) {
    const Bytes file = imgtest::pvr2(1, 1, 0x12, Bytes{1, 2, 3, 4});
    ImageRef straight;
    ASSERT_TRUE(imgtest::decode(file, straight));
    EXPECT_FALSE(straight->hasPremultipliedAlpha());
    // Version 2 carries no premultiplied flag, so the same bytes decode differently once the
    // process setting changes; TearDown sets it back.
    Image::setPVRImagesHavePremultipliedAlpha(true);
    ImageRef premultiplied;
    ASSERT_TRUE(imgtest::decode(file, premultiplied));
    EXPECT_TRUE(premultiplied->hasPremultipliedAlpha());
}

TEST_F(PvrTest, Version3FlagBitTellsPremultiplication) {
    const Bytes pixel = {9, 8, 7, 6};
    ImageRef with;
    // Flags 0x02 mark the pixels as premultiplied, flags 0x00 leave them straight; the pixels
    // themselves come out unchanged either way.
    ASSERT_TRUE(imgtest::decode(imgtest::pvr3(1, 1, kRGBA8888, 1, pixel, 0x02), with));
    EXPECT_TRUE(with->hasPremultipliedAlpha());
    ImageRef without;
    ASSERT_TRUE(imgtest::decode(imgtest::pvr3(1, 1, kRGBA8888, 1, pixel, 0x00), without));
    EXPECT_FALSE(without->hasPremultipliedAlpha());
    EXPECT_EQ(imgtest::pixelsOf(*without.image), pixel);
}

TEST_F(PvrTest, Version3SkipsMetaDataAndACountOfZeroNamesNoLevel) {
    // No level: the texture uploads the pixels as its one level.
    const Bytes data = sequence(6);
    ImageRef image;
    // Thirteen 0xEE bytes of meta-data sit between the header and the pixels; the decoded pixels
    // still equal the 6 data bytes, so the reader skipped exactly that much.
    ASSERT_TRUE(imgtest::decode(imgtest::pvr3(3, 2, kI8, 0, data, 0, Bytes(13, 0xEE)), image));
    EXPECT_EQ(image->getPixelFormat(), PF::I8);
    EXPECT_EQ(image->getLevelCount(), 0);
    EXPECT_FALSE(image->ownsLevels());
    // With a count of 0 the level table is still readable at index 0, and its first entry holds no
    // pointer.
    EXPECT_EQ(image->getLevels()[0].bytes, nullptr);
    EXPECT_EQ(imgtest::pixelsOf(*image.image), data);

    // The first level must still be there in full.
    ImageRef cut;
    // A 3 x 2 I8 image needs 6 bytes and only 5 are given.
    EXPECT_FALSE(imgtest::decode(imgtest::pvr3(3, 2, kI8, 0, sequence(5)), cut));
}

TEST_F(PvrTest, Version3CountOfZeroKeepsASoftwareDecodedLevelAsThePixels) {
    // ETC1 is decoded here: with no level named, the decoded buffer becomes
    // the image's own pixels (released with it: the sanitizer sees a leak or
    // a double free otherwise).
    ImageRef image;
    ASSERT_TRUE(imgtest::decode(imgtest::pvr3(4, 4, 6, 0, imgtest::etc1Flat(0xC, 0x3, 0x0)), image));
    EXPECT_EQ(image->getPixelFormat(), PF::RGB888);
    EXPECT_EQ(image->getLevelCount(), 0);
    // The decoded ETC1 buffer is held as the pixels, not as a level, so ownsLevels stays false
    // even though the buffer was allocated by the decoder.
    EXPECT_FALSE(image->ownsLevels());
    ASSERT_EQ(image->getPixelBytes(), 4 * 4 * 3);
    // Worked values: 17 * 0xC + 2 = 206 for red of the first pixel and 17 * 0x3 + 2 = 53 for
    // green; index 3 * 15 + 1 is green of pixel 15, the last of the 16.
    EXPECT_EQ(image->getPixels()[0], 17 * 0xC + 2);
    EXPECT_EQ(image->getPixels()[3 * 15 + 1], 17 * 0x3 + 2);
}

TEST_F(PvrTest, PvrtcWithoutGpuSupportIsDecodedIntoLevelsOfTheirOwn) {
    // 8 x 8 at 4 bits: 2 x 2 blocks; 4 x 4 and smaller still take 2 x 2.
    const Bytes block = imgtest::pvrtcBlock(0, imgtest::pvrtcOpaqueA(31, 0, 15) | imgtest::pvrtcOpaqueB(31, 0, 31));
    // Four levels of two by two 8-byte blocks: 8 x 8, 4 x 4, 2 x 2 and 1 x 1 each take 4 blocks,
    // so 16 blocks in all.
    const Bytes data = imgtest::repeat(block, 4 * 4);
    ImageRef image;
    ASSERT_TRUE(imgtest::decode(imgtest::pvr2(8, 8, 0x19, data), image));
    EXPECT_EQ(image->getPixelFormat(), PF::RGBA8888);
    // Unlike levels cut in place, decoded levels are buffers of their own, and the pixels pointer
    // is level 0's buffer.
    EXPECT_TRUE(image->ownsLevels());
    ASSERT_EQ(image->getLevelCount(), 4);
    EXPECT_EQ(image->getLevels()[0].byteCount, 8 * 8 * 4);
    EXPECT_EQ(image->getLevels()[1].byteCount, 4 * 4 * 4);
    // Each level is RGBA8888 after decoding: 8 x 8 x 4 = 256, 4 x 4 x 4 = 64, 1 x 1 x 4 = 4 bytes.
    EXPECT_EQ(image->getLevels()[3].byteCount, 1 * 1 * 4);
    EXPECT_EQ(image->getPixels(), image->getLevels()[0].bytes);
    EXPECT_EQ(image->getPixelBytes(), 8 * 8 * 4);
    EXPECT_EQ(imgtest::rgbaAt(*image.image, 5, 6), (std::vector<int>{255, 0, 255, 255}));
}

TEST_F(PvrTest, OneByOnePvrtcLevelTakesTwoByTwoBlocks) {
    const Bytes block = imgtest::pvrtcBlock(0, imgtest::pvrtcOpaqueA(0, 31, 0) | imgtest::pvrtcOpaqueB(0, 31, 0));
    ImageRef image;
    // A 1 x 1 PVRTC level still reads 4 blocks of 8 bytes, 32 bytes, though it decodes to one
    // 4-byte pixel.
    ASSERT_TRUE(imgtest::decode(imgtest::pvr3(1, 1, 3, 1, imgtest::repeat(block, 4)), image));
    EXPECT_EQ(image->getPixelBytes(), 4);
    EXPECT_EQ(imgtest::rgbaAt(*image.image, 0, 0), (std::vector<int>{0, 255, 0, 255}));
    // 31 bytes are one short of the four blocks.
    Bytes shortData = imgtest::repeat(block, 4);
    shortData.pop_back();
    ImageRef cut;
    EXPECT_FALSE(imgtest::decode(imgtest::pvr3(1, 1, 3, 1, shortData), cut));
}

TEST_F(PvrTest, Version3Etc1BecomesRgb888) {
    ImageRef image;
    ASSERT_TRUE(imgtest::decode(imgtest::pvr3(4, 4, 6, 1, imgtest::etc1Flat(0xC, 0x3, 0x0)), image));
    EXPECT_EQ(image->getPixelFormat(), PF::RGB888);
    EXPECT_TRUE(image->ownsLevels());
    ASSERT_EQ(image->getPixelBytes(), 4 * 4 * 3);
    EXPECT_EQ(image->getPixels()[0], 17 * 0xC + 2);
    EXPECT_EQ(image->getPixels()[1], 17 * 0x3 + 2);
    EXPECT_EQ(image->getPixels()[2], 2);
}

// Drops the last n bytes; n must not exceed the size, as resize would then be given a
// wrapped-around length.
Bytes cut(Bytes bytes, size_t n) {
    bytes.resize(bytes.size() - n);
    return bytes;
}

struct NamedFile {
    const char* name;
    Bytes file;
};

// Each entry is a file the reader must refuse, shared by the byte decoder test and the disk loader
// test so both paths see the same set.
std::vector<NamedFile> unloadableFiles() {
    return {
        {"BGRA8888 without GPU support", imgtest::pvr3(1, 1, kBGRA8888, 1, Bytes(4, 1))},
        {"version 2 BGRA8888 without GPU support", imgtest::pvr2(1, 1, 0x1A, Bytes(4, 1))},
        {"an S3TC code", imgtest::pvr3(4, 4, 7, 1, Bytes(8, 0))},
        {"an unknown version 2 code", imgtest::pvr2(1, 1, 0x14, Bytes(4, 1))},
        {"more than 16 levels", imgtest::pvr3(1, 1, kRGBA8888, 17, Bytes(17 * 4, 1))},
        {"version 2 data of 17 one-pixel levels", imgtest::pvr2(1, 1, 0x12, Bytes(17 * 4, 1))},
        {"levels past the data", imgtest::pvr3(4, 4, kRGB565, 3, Bytes(32 + 8 + 1, 1))},
        {"a data length past the file", imgtest::pvr2(2, 2, 0x12, Bytes(16, 1), 17)},
        {"meta-data past the file", cut(imgtest::pvr3(1, 1, kRGBA8888, 1, {}, 0, Bytes(3, 0)), 2)},
        {"zero width", imgtest::pvr3(0, 4, kRGBA8888, 1, Bytes(16, 0))},
        {"a size beyond any image", imgtest::pvr3(65536, 65536, kRGBA8888, 1, Bytes(16, 0))},
        {"sizes whose product overflows", imgtest::pvr3(0xFFFFFFFF, 0xFFFFFFFF, 3, 1, Bytes(64, 0))},
        {"version 2 without data", imgtest::pvr2(2, 2, 0x12, {})},
        {"version 3 without data", imgtest::pvr3(2, 2, kRGBA8888, 1, {})},
    };
}

TEST_F(PvrTest, FilesThatCannotBeLoadedHereFail) {
    // Each file gets its own ImageRef, so a partly filled image from one case cannot carry into
    // the next.
    for (const NamedFile& c : unloadableFiles()) {
        ImageRef image;
        EXPECT_FALSE(imgtest::decode(c.file, image)) << c.name;
    }
}

// Loads `file` from disk as the texture cache's loader does.
bool loadFromDisk(const kitetest::TempDir& dir, const Bytes& file, ImageRef& out) {
    // Every call overwrites the same file name in the directory, so one TempDir serves a whole
    // loop of cases.
    dir.write("image.pvr", std::string(file.begin(), file.end()));
    out.image = new Image();
    // The result is the loader's own success flag; on failure the Image is still set in out.
    return out.image->initWithImageFileThreadSafe(dir.path() + "image.pvr");
}

// What the engine sees of an image, level by level.
void expectSameImage(const Image& fromDisk, const Image& fromBytes) {
    // Compares every property the engine reads, so a disk path that maps the file rather than
    // reading it must still match the byte path field for field.
    EXPECT_EQ(fromDisk.getKind(), fromBytes.getKind());
    EXPECT_EQ(fromDisk.getPixelFormat(), fromBytes.getPixelFormat());
    EXPECT_EQ(fromDisk.getWidth(), fromBytes.getWidth());
    EXPECT_EQ(fromDisk.getHeight(), fromBytes.getHeight());
    EXPECT_EQ(fromDisk.hasPremultipliedAlpha(), fromBytes.hasPremultipliedAlpha());
    EXPECT_EQ(fromDisk.ownsLevels(), fromBytes.ownsLevels());
    EXPECT_EQ(fromDisk.getPixelBytes(), fromBytes.getPixelBytes());
    EXPECT_EQ(imgtest::pixelsOf(fromDisk), imgtest::pixelsOf(fromBytes));
    ASSERT_EQ(fromDisk.getLevelCount(), fromBytes.getLevelCount());
    for (int i = 0; i < fromDisk.getLevelCount(); ++i) {
        const kite::MipLevel& a = fromDisk.getLevels()[i];
        const kite::MipLevel& b = fromBytes.getLevels()[i];
        // ASSERT here returns only from this helper, stopping the level loop before a byte
        // comparison past a mismatched count.
        ASSERT_EQ(a.byteCount, b.byteCount) << "level " << i;
        EXPECT_EQ(Bytes(a.bytes, a.bytes + a.byteCount), Bytes(b.bytes, b.bytes + b.byteCount)) << "level " << i;
        // Levels cut in place lie where the bytes put them.
        if (!fromBytes.ownsLevels()) {
            // Owned levels are separate buffers with no fixed place, so only levels cut in place
            // are checked for the same offset from the pixels.
            EXPECT_EQ(a.bytes - fromDisk.getPixels(), b.bytes - fromBytes.getPixels()) << "level " << i;
        }
    }
}

TEST_F(PvrTest, AFileGivesTheImageItsBytesGive) {
    const Bytes pvrtc = imgtest::repeat(
        imgtest::pvrtcBlock(0, imgtest::pvrtcOpaqueA(31, 0, 15) | imgtest::pvrtcOpaqueB(31, 0, 31)), 4 * 4);
    // One case per path the reader takes: version 3 with both flag values, meta-data, a count of
    // 0, both software decoders, and version 2.
    const NamedFile cases[] = {
        {"premultiplied RGBA8888, as the sheets", imgtest::pvr3(3, 2, kRGBA8888, 1, sequence(24), 0x02)},
        {"straight RGBA8888", imgtest::pvr3(2, 2, kRGBA8888, 1, sequence(16), 0x00)},
        {"RGB565 in three levels after meta-data", imgtest::pvr3(4, 2, kRGB565, 3, sequence(22), 0, Bytes(13, 0xEE))},
        {"I8 with a level count of 0", imgtest::pvr3(3, 2, kI8, 0, sequence(6))},
        {"ETC1, decoded in software", imgtest::pvr3(4, 4, 6, 1, imgtest::etc1Flat(0xC, 0x3, 0x0))},
        {"PVRTC, decoded in software", imgtest::pvr3(8, 8, 3, 4, pvrtc)},
        {"version 2 RGB565", imgtest::pvr2(4, 2, 0x13, sequence(22))},
    };
    kitetest::TempDir dir;
    for (const NamedFile& c : cases) {
        // Names the case in any failure, including ones raised inside expectSameImage.
        SCOPED_TRACE(c.name);
        ImageRef fromBytes;
        ASSERT_TRUE(imgtest::decode(c.file, fromBytes));
        ImageRef fromDisk;
        ASSERT_TRUE(loadFromDisk(dir, c.file, fromDisk));
        expectSameImage(*fromDisk.image, *fromBytes.image);
    }
}

TEST_F(PvrTest, AFileThatCannotBeLoadedFailsWithALogLine) {
    kitetest::TempDir dir;
    for (const NamedFile& c : unloadableFiles()) {
        // A fresh capture per case, so the "cannot decode" line found must come from this file
        // alone.
        kitetest::LogCapture log;
        ImageRef image;
        EXPECT_FALSE(loadFromDisk(dir, c.file, image)) << c.name;
        EXPECT_TRUE(log.contains("cannot decode")) << c.name;
    }
}

// Every image file is first tried as a PVR to map: a FIFO (never waited
// on), a folder or a link to a device in its place is refused at once, and
// one line names the file and what it is.
TEST_F(PvrTest, AFifoFolderOrDeviceInAnImagesPlaceIsRefusedAtOnce) {
    kitetest::TempDir dir;
    for (const char* name : {"sheet.pvr", "picture.png"}) {
        const std::string path = dir.path() + name;
        for (const kitetest::NotAFile& kind : kitetest::notAFileKinds()) {
            SCOPED_TRACE(std::string(name) + " as " + kind.name);
            // Each kind replaces the image's path with something that is not a regular file.
            ASSERT_TRUE(kind.make(path));
            kitetest::LogCapture log;
            ImageRef image;
            image.image = new Image();
            // Starts true so that a call that never ran, because returnsWithoutWaiting gave up,
            // does not pass as a refusal.
            bool loaded = true;
            EXPECT_TRUE(
                kitetest::returnsWithoutWaiting(path, [&] { loaded = image->initWithImageFileThreadSafe(path); }));
            EXPECT_FALSE(loaded);
            int saying = 0;
            for (const std::string& line : log.lines()) {
                // Counts lines holding the quoted path, a colon and the kind's name; exactly one
                // must match, so neither silence nor a repeated line passes.
                saying += line.find("\"" + path + "\": " + kind.kind) != std::string::npos;
            }
            // On failure, shows the first captured line, or says there was none.
            EXPECT_EQ(saying, 1) << (log.lines().empty() ? std::string("no line") : log.lines()[0]);
            ::unlink(path.c_str());
            ::rmdir(path.c_str());
        }
    }
}

// A mapped file's pixels may be changed (a conversion in place) without the
// file changing on disk.
TEST_F(PvrTest, ChangingTheMappedPixelsLeavesTheFileAlone) {
    kitetest::TempDir dir;
    const Bytes file = imgtest::pvr3(2, 1, kRGBA8888, 1, Bytes{1, 2, 3, 4, 5, 6, 7, 8}, 0x02);
    ImageRef image;
    ASSERT_TRUE(loadFromDisk(dir, file, image));
    // A write through the pixels pointer of a file loaded from disk.
    image->getPixels()[0] = 99;
    EXPECT_EQ(imgtest::pixelsOf(*image.image), (Bytes{99, 2, 3, 4, 5, 6, 7, 8}));
    std::ifstream in(dir.path() + "image.pvr", std::ios::binary);
    const Bytes onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file read back still equals the bytes written, so the change stayed in memory.
    EXPECT_EQ(onDisk, file);
}

} // namespace

// Recognising the kind of an image by its leading bytes: each test reads
// only what the buffer holds, and a buffer one byte too short for a kind
// falls through to the later tests.
#include <gtest/gtest.h>

#include <cstring>

#include "ImageTestSupport.h"
#include "renderer/Configuration.h"

using kite::Image;
using Format = kite::Image::Format;
using imgtest::Bytes;

namespace {

// Pads with zero bytes up to `length`, or cuts `head` down when it is longer. This lets a case sit
// exactly one byte above or below a kind's shortest accepted length, e.g. the 8-byte PNG signature
// grown to 9.
Bytes withTail(Bytes head, size_t length) {
    head.resize(length, 0);
    return head;
}

struct DetectCase {
    const char* name;
    Bytes bytes;
    Format expected;
};

TEST(ImageDetect, LeadingBytesNameTheKind) {
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    Bytes pvr2(52, 0);
    // The tag goes at byte 44 of a 52-byte block, which is where imgtest::pvr2 writes it; every
    // other byte stays zero.
    std::memcpy(pvr2.data() + 44, "PVR!", 4);
    Bytes pvr3 = {0x50, 0x56, 0x52, 0x03};
    const Bytes pkmHeader = imgtest::pkm(8, 8, {});

    // Most kinds appear at their shortest accepted length and again one byte shorter. The PKM
    // cases expect the encoded width to be checked against the real width: width 5 with encoded
    // width 8 (5 rounded up to a multiple of 4) is accepted, but width 8 with encoded width 12 is
    // not. DDS is accepted with nothing but its 4-byte tag.
    const DetectCase cases[] = {
        {"PNG signature and one more byte", withTail(png, 9), Format::PNG},
        {"PNG signature alone (8 bytes)", png, Format::UNKNOWN},
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0}, Format::JPG},
        {"JPEG of 4 bytes", {0xFF, 0xD8, 0xFF, 0xE0}, Format::UNKNOWN},
        {"TIFF little-endian", {'I', 'I', 0x2A, 0, 8}, Format::TIFF},
        {"TIFF big-endian", {'M', 'M', 0, 0x2A, 0}, Format::TIFF},
        {"TIFF of 4 bytes", {'I', 'I', 0x2A, 0}, Format::UNKNOWN},
        {"RIFF/WEBP of 13 bytes", withTail(riff, 13), Format::WEBP},
        {"RIFF/WEBP of 12 bytes", riff, Format::UNKNOWN},
        {"PVR version 2 tag", pvr2, Format::PVR},
        {"PVR version 3 word", withTail(pvr3, 52), Format::PVR},
        {"PVR version 3 word, 51 bytes", withTail(pvr3, 51), Format::UNKNOWN},
        {"PKM header", pkmHeader, Format::ETC},
        {"PKM with an encoded width 4 too wide", imgtest::pkm(8, 8, {}, 12, 8), Format::UNKNOWN},
        {"PKM with an encoded width 3 wider", imgtest::pkm(5, 8, {}, 8, 8), Format::ETC},
        {"DDS", {'D', 'D', 'S', ' '}, Format::S3TC},
        {"KTX", {0xAB, 'K', 'T', 'X', ' '}, Format::ATITC},
        {"anything else", {1, 2, 3, 4, 5, 6}, Format::UNKNOWN},
    };
    for (const DetectCase& c : cases) {
        // The case name is streamed into the message so that a failure shows which buffer caused
        // it.
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), static_cast<int64_t>(c.bytes.size())), c.expected) << c.name;
    }
}

// Two inputs must be refused: a null pointer with a nonzero length, and a real pointer with length
// 0. After both, the image still reports the UNKNOWN kind.
TEST(ImageDetect, EmptyOrNullDataFailsBeforeDetection) {
    Image* image = new Image();
    const unsigned char byte = 0;
    EXPECT_FALSE(image->initWithImageData(nullptr, 10));
    EXPECT_FALSE(image->initWithImageData(&byte, 0));
    EXPECT_EQ(image->getKind(), Format::UNKNOWN);
    // Images are freed with release(), not delete; ImageRef does the same in the other tests.
    image->release();
}

TEST(ImageDetect, DeviceFormatsWithoutGpuSupport) {
    // No GL view has been read: no compressed format is supported.
    using PF = kite::Texture2D::PixelFormat;
    // The PVRTC formats are expected to fall back to RGBA8888 and ETC to RGB888, while an
    // uncompressed format comes back unchanged.
    EXPECT_EQ(Image::toDeviceFormat(PF::PVRTC4A), PF::RGBA8888);
    EXPECT_EQ(Image::toDeviceFormat(PF::PVRTC2), PF::RGBA8888);
    EXPECT_EQ(Image::toDeviceFormat(PF::ETC), PF::RGB888);
    EXPECT_EQ(Image::toDeviceFormat(PF::RGB565), PF::RGB565);
    // Called at the end, as the Malformed tests also do, so the Configuration used here does not
    // carry into the next test.
    kite::Configuration::destroyInstance();
}

} // namespace

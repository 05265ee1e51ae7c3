// Image files through kite::Image::initWithImageData, the entry point every
// loader of the engine ends in: gzip and KTZ wrappers, PNG, JPEG, TIFF, WebP,
// PVR (versions 2 and 3), PKM, DDS, KTX and, for anything else, TGA; and the
// same bytes as a file through initWithImageFileThreadSafe, which maps an
// uncompressed PVR rather than reading it. A decoded image must be no
// larger than a texture can be and describe pixels and levels that lie
// inside what it owns; the bytes are all read so the sanitizer sees any that
// are not there. Both ways give the same image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"

using kite::Image;
using kite::Texture2D;

namespace {

unsigned touch(const unsigned char* bytes, int64_t count) {
    unsigned sum = 0;
    for (int64_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

// What a decoded image promises.
void checkDecoded(const Image& image) {
    FUZZ_CHECK(image.getWidth() > 0 && image.getHeight() > 0);
    // No side larger than any texture can be.
    FUZZ_CHECK(image.getWidth() <= Image::maxSide() && image.getHeight() <= Image::maxSide());
    FUZZ_CHECK(image.getPixels() != nullptr);
    FUZZ_CHECK(image.getPixelBytes() > 0 && image.getPixelBytes() <= Image::MAX_PIXEL_BYTES);
    FUZZ_CHECK(image.getLevelCount() >= 0 && image.getLevelCount() <= Image::MAX_LEVELS);
    const Texture2D::PixelFormatInfo* info = Texture2D::formatInfo(image.getPixelFormat());
    // Everything decoded here is uploadable.
    FUZZ_CHECK(info != nullptr);
    const int64_t bits = info->bits;
    if (!info->blockCompressed) {
        FUZZ_CHECK(image.getPixelBytes() >= int64_t{image.getWidth()} * image.getHeight() * bits / 8);
    }
    volatile unsigned sum = touch(image.getPixels(), image.getPixelBytes());
    int64_t w = image.getWidth();
    int64_t h = image.getHeight();
    for (int i = 0; i < image.getLevelCount(); ++i) {
        const kite::MipLevel& level = image.getLevels()[i];
        FUZZ_CHECK(level.bytes != nullptr);
        if (!info->blockCompressed) {
            FUZZ_CHECK(level.byteCount >= w * h * bits / 8);
        }
        sum = sum + touch(level.bytes, level.byteCount);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Version 2 PVR files take their premultiplied flag from this setting;
    // either value must decode the same pixels.
    Image::setPVRImagesHavePremultipliedAlpha(size % 2 == 1);

    auto* fromBytes = new Image();
    const bool decoded = fromBytes->initWithImageData(data, static_cast<int64_t>(size));
    if (decoded) checkDecoded(*fromBytes);

    const std::string path = kitefuzz::scratchFolder() + "image";
    kitefuzz::writeFile(path, data, size);
    auto* fromFile = new Image();
    const bool loaded = fromFile->initWithImageFileThreadSafe(path);
    // An empty file is refused before it is decoded; anything else loads as
    // its bytes decode.
    FUZZ_CHECK(loaded == (decoded && size > 0));
    if (loaded) {
        checkDecoded(*fromFile);
        FUZZ_CHECK(fromFile->getWidth() == fromBytes->getWidth() && fromFile->getHeight() == fromBytes->getHeight());
        FUZZ_CHECK(fromFile->getPixelFormat() == fromBytes->getPixelFormat());
        FUZZ_CHECK(fromFile->getLevelCount() == fromBytes->getLevelCount());
        FUZZ_CHECK(fromFile->getPixelBytes() == fromBytes->getPixelBytes());
        FUZZ_CHECK(std::memcmp(fromFile->getPixels(), fromBytes->getPixels(),
                               static_cast<size_t>(fromBytes->getPixelBytes())) == 0);
    }
    fromFile->release();
    fromBytes->release();
    return 0;
}

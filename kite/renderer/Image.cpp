// Image: unwrapping, detection, dispatch to the decoders, raw pixels and
// ownership. The decoders live beside it: ImagePng.cpp, ImageJpeg.cpp,
// ImageTiff.cpp, ImageWebp.cpp, ImagePvr.cpp and ImageCompressed.cpp (PKM,
// DDS, KTX and TGA).
#include "renderer/Image.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "base/Data.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/ZipUtils.h"
#include "renderer/Configuration.h"
#include "renderer/Etc1Decoder.h" // pkmHeaderIsValid
#include "renderer/TgaLoader.h"

namespace kite {

// A GPU limit of 4096 gives 4096; an unread limit (0) or one of 32768 gives MAX_SIDE, 16384.
int Image::maxSide() {
    Configuration* conf = Configuration::getInstance();
    const int gpuLimit = conf ? conf->getMaxTextureSize() : 0;
    return gpuLimit > 0 && gpuLimit < MAX_SIDE ? gpuLimit : MAX_SIDE;
}

// The checks run in this order, so the log names the first limit broken: no pixels, then a side
// above maxSide(), then the byte total.
bool Image::acceptSize(const char* kind, uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
    KT_ASSERT(bytesPerPixel > 0, "a pixel has at least one byte");
    const auto w = static_cast<unsigned long long>(width);
    const auto h = static_cast<unsigned long long>(height);
    const uint64_t side = static_cast<uint64_t>(maxSide());
    if (width == 0 || height == 0) {
        log("Image: a %s of %llu x %llu cannot be loaded (it has no pixels)", kind, w, h);
        return false;
    }
    if (width > side || height > side) {
        log("Image: a %s of %llu x %llu cannot be loaded (a side may be at most %llu pixels)", kind, w, h,
            static_cast<unsigned long long>(side));
        return false;
    }
    if (!fitsPixelLimit(width, height, bytesPerPixel)) {
        // Both sides are within the side limit here, so the product fits.
        constexpr uint64_t mebibyte = 1024 * 1024;
        // With 16384 as the side limit, 9000 x 9000 x 4 is 324,000,000 bytes, logged rounded up as
        // 309 MiB against the 256 MiB limit.
        const uint64_t bytes = width * height * bytesPerPixel;
        log("Image: a %s of %llu x %llu cannot be loaded (its pixels take %llu MiB, more than the %llu MiB "
            "limit)",
            kind, w, h, static_cast<unsigned long long>((bytes + mebibyte - 1) / mebibyte),
            static_cast<unsigned long long>(MAX_PIXEL_BYTES / mebibyte));
        return false;
    }
    return true;
}

Image::Image() = default;

Image::~Image() {
    releasePixels();
}

// The three cases exclude each other: levels owned one by one, a file mapping, or one malloc'd
// buffer (null on a fresh image, where free does nothing); afterwards the buffer fields and all
// levels are empty, so a second call releases nothing.
void Image::releasePixels() {
    if (_ownsLevels) {
        // _pixels is level 0's buffer here, not a buffer of its own.
        for (int i = 0; i < _levelCount && i < MAX_LEVELS; ++i) {
            std::free(_levels[i].bytes);
        }
    } else if (_mapping != nullptr) {
        // The whole mapping goes at once; _pixels points inside it and is not freed separately.
        munmap(_mapping, _mappingLength);
    } else {
        std::free(_pixels);
    }
    _pixels = nullptr;
    _mapping = nullptr;
    _mappingLength = 0;
    _pixelBytes = 0;
    for (MipLevel& level : _levels) {
        level = MipLevel();
    }
    _levelCount = 0;
    _ownsLevels = false;
}

bool Image::initWithImageFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) {
        return false;
    }
    const std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) {
        log("Image: %s not found", path.c_str());
        return false;
    }
    return initWithImageFileThreadSafe(fullPath);
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath) {
    // The path is recorded before anything is read, so getSourcePath() names the file even after a
    // failed load.
    _sourcePath = fullPath;
    // A sprite sheet stored as the GPU takes it needs no buffer of its own:
    // reading and then copying 16 MB costs more than mapping the file.
    const int mapped = initWithMappedPvrFile(fullPath);
    // Only 0 falls through to reading the file; 1 and -1 end here, with -1 also logged as a decode
    // failure.
    if (mapped != 0) {
        if (mapped < 0) {
            log("Image: cannot decode %s", fullPath.c_str());
        }
        return mapped > 0;
    }
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) {
        return false;
    }
    const Data data = files->getDataFromFile(fullPath);
    if (data.isNull()) {
        log("Image: %s cannot be read (missing, empty or not a file)", fullPath.c_str());
        return false;
    }
    // data stays alive until this function returns, which covers the whole decode.
    const bool ok = initWithImageData(data.getBytes(), data.getSize());
    if (!ok) {
        log("Image: cannot decode %s", fullPath.c_str());
    }
    return ok;
}

bool Image::initWithImageData(const unsigned char* data, int64_t length) {
    if (data == nullptr || length < 1) {
        return false;
    }
    unsigned char* unwrapped = nullptr;
    int64_t unwrappedLength = 0;
    // KTZ is tested before gzip; unwrapped bytes are decoded and then freed here, while plain
    // bytes are decoded in place without a copy.
    if (ZipUtils::isKTZBuffer(data, length)) {
        unwrappedLength = ZipUtils::inflateKTZBuffer(data, length, &unwrapped);
    } else if (ZipUtils::isGZipBuffer(data, length)) {
        unwrappedLength = ZipUtils::inflateMemory(data, length, &unwrapped);
    } else {
        return decode(data, length);
    }
    // Freeing a null pointer does nothing, so this one path covers both a failed and an empty
    // inflate.
    if (unwrapped == nullptr || unwrappedLength <= 0) {
        std::free(unwrapped);
        log("Image: the compressed container holds no image");
        return false;
    }
    const bool ok = decode(unwrapped, unwrappedLength);
    std::free(unwrapped);
    return ok;
}

bool Image::decode(const unsigned char* data, int64_t length) {
    // _kind is set before decoding, so it keeps the detected kind even when the decoder then
    // fails.
    _kind = detectFormat(data, length);
    switch (_kind) {
    case Format::PNG:
        return initWithPngData(data, length);
    case Format::JPG:
        return initWithJpgData(data, length);
    case Format::TIFF:
        return initWithTiffData(data, length);
    case Format::WEBP:
        return initWithWebpData(data, length);
    // detectFormat returns PVR only for at least 52 bytes, so reading the four bytes at 44 stays
    // inside the buffer.
    case Format::PVR:
        // Version 2 is told by its tag at offset 44, version 3 by its first word.
        return std::memcmp(data + 44, "PVR!", 4) == 0 ? initWithPvrv2Data(data, length)
                                                       : initWithPvrv3Data(data, length);
    case Format::ETC:
        return initWithPkmData(data, length);
    case Format::S3TC:
        return initWithDdsData(data, length);
    case Format::ATITC:
        return initWithKtxData(data, length);
    // Every unrecognised buffer, UNKNOWN included, is tried as TGA; the record is freed whatever
    // the result.
    default: {
        TgaRecord* record = loadTga(data, length);
        const bool ok = initWithTgaRecord(record);
        freeTga(record);
        return ok;
    }
    }
}

bool Image::initWithRawData(const unsigned char* data, int64_t length, int width, int height,
                            int /*bitsPerComponent*/, bool premultiplied) {
    // acceptSize with 4 bytes per pixel caps the product below at MAX_PIXEL_BYTES, so it fits in
    // int64_t and size_t.
    if (data == nullptr || width < 1 || height < 1 || !acceptSize("raw image", width, height, 4)) {
        return false;
    }
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    // For 2 x 2 pixels 16 bytes are needed; a length of 12 is refused.
    if (length < bytes) {
        log("Image: raw data of %lld bytes is too short for %d x %d RGBA pixels", static_cast<long long>(length),
            width, height);
        return false;
    }
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (pixels == nullptr) {
        log("Image: out of memory for a %d x %d raw image", width, height);
        return false;
    }
    std::memcpy(pixels, data, static_cast<size_t>(bytes));
    // The old pixels are released only after the new buffer exists, so a failed allocation leaves
    // the image as it was.
    releasePixels();
    _pixels = pixels;
    _pixelBytes = bytes;
    _width = width;
    _height = height;
    _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    _premultiplied = premultiplied;
    return true;
}

Image::Format Image::detectFormat(const unsigned char* data, int64_t length) {
    static const unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr || length < 1) {
        return Format::UNKNOWN;
    }
    // Tests run in a fixed order and the first match wins; each one first checks that the bytes it
    // compares lie within length.
    if (length >= 9 && std::memcmp(data, kPngSignature, 8) == 0) {
        return Format::PNG;
    }
    if (length >= 5 && data[0] == 0xFF && data[1] == 0xD8) {
        return Format::JPG;
    }
    if (length > 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 0x2A && data[3] == 0x00) ||
                       (data[0] == 'M' && data[1] == 'M' && data[2] == 0x00 && data[3] == 0x2A))) {
        return Format::TIFF;
    }
    if (length > 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return Format::WEBP;
    }
    if (length >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 ||
                         (data[0] == 0x50 && data[1] == 0x56 && data[2] == 0x52 && data[3] == 0x03))) {
        return Format::PVR;
    }
    // PKM is tried before DDS and KTX, so a buffer whose header pkmHeaderIsValid accepts is taken
    // as ETC.
    if (length >= PKM_HEADER_SIZE && pkmHeaderIsValid(data)) {
        return Format::ETC;
    }
    if (length >= 3 && std::memcmp(data, "DDS", 3) == 0) {
        return Format::S3TC;
    }
    if (length >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) {
        return Format::ATITC;
    }
    return Format::UNKNOWN;
}

Texture2D::PixelFormat Image::toDeviceFormat(Texture2D::PixelFormat format) {
    using PF = Texture2D::PixelFormat;
    Configuration* conf = Configuration::getInstance();
    switch (format) {
    // With no configuration the PVRTC and ETC cases fall back as if unsupported; ETC is kept only
    // when the configuration reports ETC support.
    case PF::PVRTC4:
    case PF::PVRTC4A:
    case PF::PVRTC2:
    case PF::PVRTC2A:
        return conf && conf->supportsPVRTC() ? format : PF::RGBA8888;
    case PF::ETC:
        return conf && conf->supportsETC() ? format : PF::RGB888;
    default:
        return format;
    }
}

bool Image::usesCompressedFormat() const {
    const Texture2D::PixelFormatInfo* info = Texture2D::formatInfo(_pixelFormat);
    // A format with no info row counts as uncompressed.
    return info != nullptr && info->blockCompressed;
}

// Treats _pixels as width x height RGBA pixels, 4 bytes each with alpha last; alpha itself is left
// unchanged.
void Image::premultiplyAlpha() {
    const int64_t count = static_cast<int64_t>(_width) * _height;
    unsigned char* p = _pixels;
    for (int64_t i = 0; i < count; ++i, p += 4) {
        // Adding 1 lets a shift by 8 stand in for dividing by 255: alpha 255 keeps 200 at 200 (200
        // x 256 >> 8), alpha 128 gives 100 (25800 >> 8) and alpha 0 gives 0.
        const unsigned alpha = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * alpha) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * alpha) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * alpha) >> 8);
    }
    _premultiplied = true;
}

} // namespace kite

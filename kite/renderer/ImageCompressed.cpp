// Image: the containers of GPU block formats this system decodes in
// software (ETC1 in PKM, S3TC in DDS, ATC in KTX) and TGA records. No GPU
// here takes S3TC or ATC data through a table row, so DDS and KTX are always
// decoded into RGBA8888 levels in one buffer.
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "renderer/Etc1Decoder.h"
#include "renderer/Image.h"
#include "renderer/LittleEndian.h"
#include "renderer/S3tcDecoder.h"
#include "renderer/TgaLoader.h"

namespace kite {

namespace {

using PF = Texture2D::PixelFormat;

// DDS files put 128 bytes before the first level's blocks; from them this code reads the "DDS "
// magic, the height at 12, the width at 16, the mip count at 28 and the pixel-format tag at 84.
constexpr int64_t kDdsHeaderSize = 128;
// The fixed KTX header is 64 bytes; key/value data, whose length is read at offset 60, follows it
// before the first level.
constexpr int64_t kKtxHeaderSize = 64;
// Read through readLittleEndian32, the endianness field equals this value only in a file written
// little-endian; any other value is refused.
constexpr uint32_t kKtxEndianness = 0x04030201;
// The three ATC codes become kinds 1, 3 and 5, the same numbers the DDS path gives DXT1, DXT3 and
// DXT5, so blockDataSize sizes both containers through one kind argument.
constexpr uint32_t kGLAtcRgb = 0x8C92;
constexpr uint32_t kGLAtcExplicitAlpha = 0x8C93;
constexpr uint32_t kGLAtcInterpolatedAlpha = 0x87EE;

// Levels a width x height chain has, stopping at the header's count or once
// both sides are below 2.
int chainLength(uint32_t width, uint32_t height, uint32_t requested) {
    int count = 0;
    uint32_t w = width;
    uint32_t h = height;
    while (static_cast<uint32_t>(count) < requested) {
        ++count;
        // The count is raised before this test, so the 1 x 1 level is counted: for 4 x 1 with 10
        // requested, the loop counts 4 x 1, 2 x 1 and 1 x 1 and returns 3.
        if (w < 2 && h < 2) break;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    return count;
}

// Sums every level at 4 bytes per pixel, halving each side down to 1 as chainLength does; 4 x 4
// over 3 levels gives 64 + 16 + 4 = 84. The sum is kept in int64_t so large sizes do not overflow
// 32 bits.
int64_t decodedChainBytes(uint32_t width, uint32_t height, int levels) {
    int64_t total = 0;
    uint32_t w = width;
    uint32_t h = height;
    for (int i = 0; i < levels; ++i) {
        total += static_cast<int64_t>(w) * h * 4;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    return total;
}

// Runs before any allocation. Keeping levels at or under MAX_LEVELS also keeps the callers'
// indexes into _levels and levelBlocks in range.
bool acceptChain(const char* kind, uint32_t width, uint32_t height, int levels) {
    if (!Image::acceptSize(kind, width, height, 4)) {
        return false;
    }
    if (levels > Image::MAX_LEVELS) {
        log("Image: a %s with %d mipmap levels; at most %d are supported", kind, levels, Image::MAX_LEVELS);
        return false;
    }
    if (decodedChainBytes(width, height, levels) > Image::MAX_PIXEL_BYTES) {
        log("Image: a %s of %u x %u is too large", kind, width, height);
        return false;
    }
    return true;
}

} // namespace

// ETC1 blocks after a PKM header are decoded into one RGB888 level of 3 bytes per pixel.
bool Image::initWithPkmData(const unsigned char* data, int64_t length) {
    if (length < PKM_HEADER_SIZE || !pkmHeaderIsValid(data)) {
        log("Image: not a PKM file");
        return false;
    }
    const int width = pkmWidth(data);
    const int height = pkmHeight(data);
    if (width == 0 || height == 0) {
        log("Image: a PKM of %d x %d holds no image", width, height);
        return false;
    }
    if (!acceptSize("PKM", static_cast<uint64_t>(width), static_cast<uint64_t>(height), 3)) {
        return false;
    }
    // The whole block area must fit in what follows the header before decodeEtc1 is handed it.
    if (etc1DataSize(width, height) > length - PKM_HEADER_SIZE) {
        log("Image: the PKM blocks of a %d x %d image run past the end of the file", width, height);
        return false;
    }
    // acceptSize has already bounded width and height, and the product is formed in int64_t.
    const int64_t bytes = static_cast<int64_t>(width) * 3 * height;
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (pixels == nullptr) {
        log("Image: out of memory for a %d x %d PKM", width, height);
        return false;
    }
    // The stride is width * 3, so rows are packed with no padding, matching the byte count above.
    decodeEtc1(data + PKM_HEADER_SIZE, pixels, width, height, 3, width * 3);
    // The old pixels are released only once the new buffer is decoded, so any earlier failure
    // leaves the previous image as it was.
    releasePixels();
    _pixels = pixels;
    _pixelBytes = bytes;
    _width = width;
    _height = height;
    _pixelFormat = PF::RGB888;
    return true;
}

bool Image::initWithDdsData(const unsigned char* data, int64_t length) {
    if (length < kDdsHeaderSize || std::memcmp(data, "DDS ", 4) != 0) {
        log("Image: not a DDS file");
        return false;
    }
    const uint32_t height = readLittleEndian32(data + 12);
    const uint32_t width = readLittleEndian32(data + 16);
    const uint32_t mipmaps = readLittleEndian32(data + 28);
    int kind = 0;
    // The tag picks the kind passed to blockDataSize and decodeS3tc; any other tag is refused.
    if (std::memcmp(data + 84, "DXT1", 4) == 0) {
        kind = 1;
    } else if (std::memcmp(data + 84, "DXT3", 4) == 0) {
        kind = 3;
    } else if (std::memcmp(data + 84, "DXT5", 4) == 0) {
        kind = 5;
    } else {
        log("Image: DDS pixel format '%.4s' is not DXT1, DXT3 or DXT5", reinterpret_cast<const char*>(data + 84));
        return false;
    }
    // A header count of 0 means one level. For 256 x 64 with 20 in the header, the chain stops at
    // 9 levels, from 256 x 64 down to 1 x 1.
    const int levels = chainLength(width, height, mipmaps == 0 ? 1 : mipmaps);
    if (!acceptChain("DDS", width, height, levels)) {
        return false;
    }
    // All levels must be present before anything is decoded.
    int64_t encoded = 0;
    {
        uint32_t w = width;
        uint32_t h = height;
        for (int i = 0; i < levels; ++i) {
            // The sizes are summed with the same halving the decode loop uses, so the check below
            // covers exactly the bytes that loop steps over.
            encoded += blockDataSize(static_cast<int>(w), static_cast<int>(h), kind);
            w = w > 1 ? w >> 1 : 1;
            h = h > 1 ? h >> 1 : 1;
        }
    }
    // length is at least kDdsHeaderSize here, so the subtraction cannot go negative.
    if (encoded > length - kDdsHeaderSize) {
        log("Image: the DDS levels run past the end of the file");
        return false;
    }
    const int64_t total = decodedChainBytes(width, height, levels);
    // The total is bounded by acceptChain. calloc zeroes the buffer before the levels are decoded
    // into it.
    unsigned char* pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(total), 1));
    if (pixels == nullptr) {
        log("Image: out of memory for a %u x %u DDS", width, height);
        return false;
    }
    // The image state changes only here, after every check and the allocation have passed; nothing
    // after this point fails.
    releasePixels();
    _pixels = pixels;
    _pixelBytes = total;
    _width = static_cast<int32_t>(width);
    _height = static_cast<int32_t>(height);
    _pixelFormat = PF::RGBA8888;
    // DXT1, DXT3 and DXT5 hold straight alpha (DXT2 and DXT4 would be the
    // premultiplied ones).
    _premultiplied = false;

    const unsigned char* blocks = data + kDdsHeaderSize;
    int64_t decodedOffset = 0;
    uint32_t w = width;
    uint32_t h = height;
    // Each level begins where the decoded levels before it end, so _levels[i] points into the
    // single buffer that _pixels owns.
    for (int i = 0; i < levels; ++i) {
        const int64_t decodedBytes = static_cast<int64_t>(w) * h * 4;
        decodeS3tc(blocks, pixels + decodedOffset, static_cast<int>(w), static_cast<int>(h), kind);
        _levels[i].bytes = pixels + decodedOffset;
        _levels[i].byteCount = static_cast<int32_t>(decodedBytes);
        blocks += blockDataSize(static_cast<int>(w), static_cast<int>(h), kind);
        decodedOffset += decodedBytes;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    // Set after the loop, so _levelCount counts only levels whose pointers are filled.
    _levelCount = levels;
    return true;
}

bool Image::initWithKtxData(const unsigned char* data, int64_t length) {
    // Only bytes 1 to 3 of the identifier are compared.
    if (length < kKtxHeaderSize || std::memcmp(data + 1, "KTX", 3) != 0) {
        log("Image: not a KTX file");
        return false;
    }
    if (readLittleEndian32(data + 12) != kKtxEndianness) {
        log("Image: KTX files of the other byte order are not supported");
        return false;
    }
    const uint32_t internalFormat = readLittleEndian32(data + 28);
    const uint32_t width = readLittleEndian32(data + 36);
    const uint32_t height = readLittleEndian32(data + 40);
    const uint32_t mipmaps = readLittleEndian32(data + 56);
    const uint32_t keyValueBytes = readLittleEndian32(data + 60);
    int kind = 0;
    switch (internalFormat) {
    case kGLAtcRgb:
        kind = 1;
        break;
    case kGLAtcExplicitAlpha:
        kind = 3;
        break;
    case kGLAtcInterpolatedAlpha:
        kind = 5;
        break;
    default:
        log("Image: KTX internal format 0x%04X is not an ATC format", internalFormat);
        return false;
    }
    // Unlike DDS, a KTX mip count of 0 is refused rather than read as one level.
    if (mipmaps == 0) {
        log("Image: the KTX file holds no mipmap level");
        return false;
    }
    const int levels = chainLength(width, height, mipmaps);
    if (!acceptChain("KTX", width, height, levels)) {
        return false;
    }
    // Each level is a 4-byte size, then its blocks (padded to 4 bytes). Find
    // and check them all before decoding.
    const unsigned char* levelBlocks[MAX_LEVELS] = {};
    {
        // The position is kept in 64 bits, so a huge key/value length cannot wrap; the checks
        // below then catch it.
        int64_t at = kKtxHeaderSize + static_cast<int64_t>(keyValueBytes);
        uint32_t w = width;
        uint32_t h = height;
        for (int i = 0; i < levels; ++i) {
            const int64_t needed = blockDataSize(static_cast<int>(w), static_cast<int>(h), kind);
            // The 4-byte size field must lie inside the data. The test is written against length -
            // 4 so that nothing is added to at.
            if (at > length - 4) {
                log("Image: KTX mipmap level %d lies past the end of the file", i);
                return false;
            }
            const int64_t imageSize = readLittleEndian32(data + at);
            // A stored size larger than needed is accepted: only the needed bytes are decoded and
            // the rest are skipped. A smaller one, or one that runs past the data, is refused.
            if (imageSize < needed || imageSize > length - at - 4) {
                log("Image: KTX mipmap level %d holds %lld bytes; %lld are needed and %lld remain", i,
                    static_cast<long long>(imageSize), static_cast<long long>(needed),
                    static_cast<long long>(length - at - 4));
                return false;
            }
            levelBlocks[i] = data + at + 4;
            // The skip rounds up to 4 bytes: an imageSize of 6 moves at by 4 + 8 = 12. If that
            // passes the end, the next level's check catches it.
            at += 4 + ((imageSize + 3) & ~static_cast<int64_t>(3));
            w = w > 1 ? w >> 1 : 1;
            h = h > 1 ? h >> 1 : 1;
        }
    }
    const int64_t total = decodedChainBytes(width, height, levels);
    unsigned char* pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(total), 1));
    if (pixels == nullptr) {
        log("Image: out of memory for a %u x %u KTX", width, height);
        return false;
    }
    releasePixels();
    _pixels = pixels;
    _pixelBytes = total;
    _width = static_cast<int32_t>(width);
    _height = static_cast<int32_t>(height);
    _pixelFormat = PF::RGBA8888;
    // ATC alpha is straight alpha.
    _premultiplied = false;

    int64_t decodedOffset = 0;
    uint32_t w = width;
    uint32_t h = height;
    for (int i = 0; i < levels; ++i) {
        const int64_t decodedBytes = static_cast<int64_t>(w) * h * 4;
        // The block pointers come from the checking pass, so decoding starts only once every level
        // is known to be present.
        decodeAtc(levelBlocks[i], pixels + decodedOffset, static_cast<int>(w), static_cast<int>(h), kind);
        _levels[i].bytes = pixels + decodedOffset;
        _levels[i].byteCount = static_cast<int32_t>(decodedBytes);
        decodedOffset += decodedBytes;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    _levelCount = levels;
    return true;
}

// On success the image takes the record's pixel buffer and clears the record's pointer, so the
// record no longer frees it. A null record is reported as out of memory.
bool Image::initWithTgaRecord(TgaRecord* record) {
    if (record == nullptr) {
        log("Image: out of memory reading a TGA image");
        return false;
    }
    if (record->status != TGA_OK || record->pixelData == nullptr) {
        // While the format is still unknown, an unsupported-format status from the loader is
        // reported as an unknown image rather than as a TGA failure.
        if (_kind == Format::UNKNOWN && record->status == TGA_ERROR_UNSUPPORTED) {
            log("Image: unknown image format");
        } else {
            log("Image: cannot read the TGA image (status %d)", static_cast<int>(record->status));
        }
        return false;
    }
    PF format = PF::NONE;
    // Only image type 3 at 8 bits and types 2 and 10 at 32, 24 or 16 bits map to a format; every
    // other combination is refused below.
    if (record->imageType == 3 && record->depth == 8) {
        format = PF::I8;
    } else if (record->imageType == 2 || record->imageType == 10) {
        if (record->depth == 32) {
            format = PF::RGBA8888;
        } else if (record->depth == 24) {
            format = PF::RGB888;
        } else if (record->depth == 16) {
            format = PF::RGB5A1;
        }
    }
    if (format == PF::NONE) {
        log("Image: TGA images of type %d with %d bits per pixel are not supported",
            static_cast<int>(record->imageType), static_cast<int>(record->depth));
        return false;
    }
    const int64_t count = static_cast<int64_t>(record->width) * record->height;
    if (format == PF::RGB5A1) {
        // The file holds A1R5G5B5 words; GL's RGB5A1 is R5G5B5A1. Without
        // attribute bits the top bit means nothing and the pixel is opaque.
        uint16_t* words = reinterpret_cast<uint16_t*>(record->pixelData);
        for (int64_t i = 0; i < count; ++i) {
            const uint16_t v = words[i];
            // When the file has attribute bits, 0x7C00 (top bit clear) becomes 0xF800 with alpha
            // 0, and 0xFFFF stays 0xFFFF; without them every pixel gets alpha 1.
            const uint16_t alpha = record->alphaBits > 0 ? static_cast<uint16_t>(v >> 15) : 1;
            words[i] = static_cast<uint16_t>(((v & 0x7FFF) << 1) | alpha);
        }
    }
    releasePixels();
    _pixels = record->pixelData;
    record->pixelData = nullptr; // the image owns it now
    // Assumes packed rows: a 10 x 10 image at 16 bits gives 200 bytes.
    _pixelBytes = count * record->depth / 8;
    _width = record->width;
    _height = record->height;
    _pixelFormat = format;
    _kind = Format::TGA;
    _premultiplied = false;
    return true;
}

} // namespace kite

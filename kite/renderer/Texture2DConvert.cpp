// Texture2D's software conversions between uncompressed pixel formats, run
// before an upload when the image's format is not the one asked for.
//
// Pixels are whole source pixels (a trailing partial pixel is dropped);
// sixteen-bit targets are native 16-bit words. Reductions truncate, except
// the luma (0.299 R + 0.587 G + 0.114 B), which rounds to nearest. Opaque
// sources get the target's largest alpha.
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "renderer/Texture2D.h"

namespace kite {

namespace {

using PixelFormat = Texture2D::PixelFormat;

// One source pixel spread out; a = 255 for sources without alpha.
struct Pixel {
    unsigned r, g, b, a;
};

unsigned luma(unsigned r, unsigned g, unsigned b) {
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

// Bytes per pixel of the targets the converters write; 0 for the others.
int targetBytes(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGBA8888:
        return 4;
    case PixelFormat::RGB888:
        return 3;
    case PixelFormat::RGB565:
    case PixelFormat::AI88:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
        return 2;
    case PixelFormat::A8:
    case PixelFormat::I8:
        return 1;
    default:
        return 0;
    }
}

void put16(unsigned char* out, unsigned value) {
    const uint16_t word = static_cast<uint16_t>(value);
    std::memcpy(out, &word, sizeof(word));
}

// Writes one pixel in the target format. `grey` tells a grey source, whose
// intensity is its R (= G = B) and needs no luma.
void writePixel(const Pixel& p, bool grey, PixelFormat target, unsigned char* out) {
    switch (target) {
    case PixelFormat::RGBA8888:
        out[0] = static_cast<unsigned char>(p.r);
        out[1] = static_cast<unsigned char>(p.g);
        out[2] = static_cast<unsigned char>(p.b);
        out[3] = static_cast<unsigned char>(p.a);
        break;
    case PixelFormat::RGB888:
        out[0] = static_cast<unsigned char>(p.r);
        out[1] = static_cast<unsigned char>(p.g);
        out[2] = static_cast<unsigned char>(p.b);
        break;
    case PixelFormat::RGB565:
        put16(out, ((p.r >> 3) << 11) | ((p.g >> 2) << 5) | (p.b >> 3));
        break;
    case PixelFormat::A8:
        out[0] = static_cast<unsigned char>(p.a);
        break;
    case PixelFormat::I8:
        out[0] = static_cast<unsigned char>(grey ? p.r : luma(p.r, p.g, p.b));
        break;
    case PixelFormat::AI88:
        out[0] = static_cast<unsigned char>(grey ? p.r : luma(p.r, p.g, p.b));
        out[1] = static_cast<unsigned char>(p.a);
        break;
    case PixelFormat::RGBA4444:
        put16(out, ((p.r >> 4) << 12) | ((p.g >> 4) << 8) | ((p.b >> 4) << 4) | (p.a >> 4));
        break;
    case PixelFormat::RGB5A1:
        put16(out, ((p.r >> 3) << 11) | ((p.g >> 3) << 6) | ((p.b >> 3) << 1) | (p.a >> 7));
        break;
    default:
        break;
    }
}

// The shared loop of the four converters. `handles` says which targets the
// source converts to; `read` spreads one source pixel.
template <typename Read>
PixelFormat convertPixels(const unsigned char* data, int64_t dataLen, int sourceBytes, PixelFormat origin,
                          PixelFormat target, bool grey, bool handles, Read read, unsigned char** outData,
                          int64_t* outDataLen) {
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    const int outBytes = targetBytes(target);
    if (!handles || outBytes == 0 || data == nullptr || dataLen <= 0) {
        return origin;
    }
    const int64_t pixels = dataLen / sourceBytes;
    if (pixels == 0) {
        return origin;
    }
    unsigned char* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(pixels * outBytes)));
    if (out == nullptr) {
        log("Texture2D: out of memory converting %lld pixels; the data stays in format %d",
            static_cast<long long>(pixels), static_cast<int>(origin));
        return origin;
    }
    for (int64_t i = 0; i < pixels; ++i) {
        writePixel(read(data + i * sourceBytes), grey, target, out + i * outBytes);
    }
    *outData = out;
    *outDataLen = pixels * outBytes;
    return target;
}

bool isConverterTarget(PixelFormat target) {
    return targetBytes(target) != 0;
}

} // namespace

PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, int64_t dataLen, PixelFormat originFormat,
                                           PixelFormat targetFormat, unsigned char** outData,
                                           int64_t* outDataLen) {
    if (targetFormat == PixelFormat::AUTO || targetFormat == originFormat) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return originFormat;
    }
    switch (originFormat) {
    case PixelFormat::RGBA8888:
        return convertFromRGBA8888(data, dataLen, targetFormat, outData, outDataLen);
    case PixelFormat::RGB888:
        return convertFromRGB888(data, dataLen, targetFormat, outData, outDataLen);
    case PixelFormat::I8:
        return convertFromI8(data, dataLen, targetFormat, outData, outDataLen);
    case PixelFormat::AI88:
        return convertFromAI88(data, dataLen, targetFormat, outData, outDataLen);
    default:
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return originFormat;
    }
}

PixelFormat Texture2D::convertFromRGBA8888(const unsigned char* data, int64_t dataLen, PixelFormat targetFormat,
                                           unsigned char** outData, int64_t* outDataLen) {
    const bool handles = isConverterTarget(targetFormat) && targetFormat != PixelFormat::RGBA8888;
    return convertPixels(
        data, dataLen, 4, PixelFormat::RGBA8888, targetFormat, false, handles,
        [](const unsigned char* s) { return Pixel{s[0], s[1], s[2], s[3]}; }, outData, outDataLen);
}

PixelFormat Texture2D::convertFromRGB888(const unsigned char* data, int64_t dataLen, PixelFormat targetFormat,
                                         unsigned char** outData, int64_t* outDataLen) {
    // No alpha to keep: A8 is not a target.
    const bool handles = isConverterTarget(targetFormat) && targetFormat != PixelFormat::RGB888 &&
                         targetFormat != PixelFormat::A8;
    return convertPixels(
        data, dataLen, 3, PixelFormat::RGB888, targetFormat, false, handles,
        [](const unsigned char* s) { return Pixel{s[0], s[1], s[2], 255}; }, outData, outDataLen);
}

PixelFormat Texture2D::convertFromI8(const unsigned char* data, int64_t dataLen, PixelFormat targetFormat,
                                     unsigned char** outData, int64_t* outDataLen) {
    const bool handles = isConverterTarget(targetFormat) && targetFormat != PixelFormat::I8 &&
                         targetFormat != PixelFormat::A8;
    return convertPixels(
        data, dataLen, 1, PixelFormat::I8, targetFormat, true, handles,
        [](const unsigned char* s) { return Pixel{s[0], s[0], s[0], 255}; }, outData, outDataLen);
}

PixelFormat Texture2D::convertFromAI88(const unsigned char* data, int64_t dataLen, PixelFormat targetFormat,
                                       unsigned char** outData, int64_t* outDataLen) {
    const bool handles = isConverterTarget(targetFormat) && targetFormat != PixelFormat::AI88;
    return convertPixels(
        data, dataLen, 2, PixelFormat::AI88, targetFormat, true, handles,
        [](const unsigned char* s) { return Pixel{s[0], s[0], s[0], s[1]}; }, outData, outDataLen);
}

} // namespace kite

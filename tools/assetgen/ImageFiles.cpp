/*
 * Encodes pixels as PNG, JPEG or version 3 PVR and writes each file through a FileReplacement, so
 * the target changes only when commit() succeeds. Any early return destroys the replacement while
 * its file is still open, which removes the new file and leaves the old target whole. PNG and JPEG
 * stream rows straight into the new file. PVR builds the whole file in memory first and then hands
 * it to writeFile.
 */
#include "ImageFiles.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>

#include "FileReplacement.h"

namespace assetgen {

namespace {

// Puts the lowest byte first (little-endian), as the PVR header fields are stored.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// 4 x 4 ordered dither thresholds, in 1/16 steps.
const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Reduces an 8-bit channel to `bits` with the dither threshold of (x, y).
unsigned reduce(unsigned value, int bits, int x, int y) {
    // For 5 bits this is 31 and for 6 bits it is 63.
    const unsigned levels = (1u << bits) - 1;
    const double scaled = value * levels / 255.0;
    unsigned base = static_cast<unsigned>(scaled);
    const double fraction = scaled - base;
    // With value 200 at 5 bits, scaled is 24.31 and the fraction times 16 is 4.96, so cells with
    // thresholds 0 to 4 round up. That is 5 of 16 cells, about 31%. The base < levels test keeps
    // the result within range.
    if (fraction * 16.0 > kBayer[y & 3][x & 3] + 0.5 && base < levels) ++base;
    return base;
}

} // namespace

bool writeFile(const std::string& path, const void* bytes, size_t size) {
    FileReplacement out(path);
    if (!out.file()) return false;
    // An empty write skips fwrite and commits an empty file. On a short write, returning drops the
    // replacement, which removes the new file.
    if (size && std::fwrite(bytes, 1, size, out.file()) != size) {
        std::fprintf(stderr, "assetgen: short write to %s\n", path.c_str());
        return false;
    }
    return out.commit();
}

bool writeFile(const std::string& path, const std::string& text) {
    return writeFile(path, text.data(), text.size());
}

// rgba holds 4 bytes per pixel, row after row, whether or not alpha is written. Without alpha,
// each row is repacked into row with the fourth byte dropped.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool alpha) {
    FileReplacement out(path);
    if (!out.file()) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(width) * (alpha ? 4 : 3));
    // libpng jumps back here on an encoding error. Returning then lets the replacement remove the
    // unfinished file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "assetgen: PNG encoding failed for %s\n", path.c_str());
        return false;
    }
    png_init_io(png, out.file());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // The source stride is always width * 4, even when only 3 bytes per pixel are written.
        const uint8_t* src = &rgba[static_cast<size_t>(y) * width * 4];
        if (alpha) {
            png_write_row(png, src);
        } else {
            for (int x = 0; x < width; ++x) {
                row[x * 3] = src[x * 4];
                row[x * 3 + 1] = src[x * 4 + 1];
                row[x * 3 + 2] = src[x * 4 + 2];
            }
            png_write_row(png, row.data());
        }
    }
    // Finishing the PNG stream comes before commit(), so its trailing data is in the file before
    // it is flushed and renamed.
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.commit();
}

bool writePng(const std::string& path, const Pixels& pixels, bool alpha) {
    return writePng(path, pixels.width, pixels.height, straightRgba(pixels), alpha);
}

namespace {

// The 52-byte version 3 header of one surface, one level, no meta-data.
void putPvrHeader(std::vector<uint8_t>& out, int width, int height, bool premultiplied, uint64_t pixelFormat) {
    putU32(out, 0x03525650);               // version
    // Only RGBA output is marked premultiplied. RGB565 carries no alpha.
    putU32(out, premultiplied ? 0x02 : 0); // flags: premultiplied
    putU64(out, pixelFormat);
    putU32(out, 0);                        // colour space: linear RGB
    putU32(out, 0);                        // channel type: unsigned normalised byte
    // The header stores height before width.
    putU32(out, static_cast<uint32_t>(height));
    putU32(out, static_cast<uint32_t>(width));
    putU32(out, 1);                        // depth
    putU32(out, 1);                        // surfaces
    putU32(out, 1);                        // faces
    putU32(out, 1);                        // mipmap levels
    putU32(out, 0);                        // meta-data length
}

constexpr uint64_t kPvrRgba8888 = 0x0808080861626772ull; // r g b a, 8 8 8 8
constexpr uint64_t kPvrRgb565 = 0x0005060500626772ull;   // r g b, 5 6 5

} // namespace

std::vector<uint8_t> encodePvr(const Pixels& pixels, PvrFormat format) {
    // RGBA8888 copies each packed value's channels unchanged into r, g, b, a byte order. RGB565
    // drops alpha and dithers each channel by its pixel position.
    const bool rgba = format == PvrFormat::RGBA8888;
    std::vector<uint8_t> out;
    const size_t bytesPerPixel = rgba ? 4 : 2;
    // 52 header bytes plus the pixel data, so out never regrows.
    out.reserve(52 + pixels.argb.size() * bytesPerPixel);
    putPvrHeader(out, pixels.width, pixels.height, rgba, rgba ? kPvrRgba8888 : kPvrRgb565);
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t p = pixels.at(x, y);
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (rgba) {
                out.push_back(static_cast<uint8_t>(r));
                out.push_back(static_cast<uint8_t>(g));
                out.push_back(static_cast<uint8_t>(b));
                out.push_back(static_cast<uint8_t>(p >> 24));
            } else {
                // Red takes the top 5 bits, green the middle 6 and blue the low 5. The 16-bit
                // value is stored low byte first.
                const unsigned v = (reduce(r, 5, x, y) << 11) | (reduce(g, 6, x, y) << 5) | reduce(b, 5, x, y);
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(v >> 8));
            }
        }
    }
    return out;
}

std::vector<uint8_t> encodeSheetPvr(const Pixels& pixels) {
    std::vector<uint8_t> out;
    out.reserve(52 + pixels.argb.size() * 4);
    putPvrHeader(out, pixels.width, pixels.height, true, kPvrRgba8888);
    const std::vector<uint8_t> straight = straightRgba(pixels);
    // Multiplying each straight channel by alpha + 1 and shifting by 8 leaves a channel unchanged
    // at alpha 255 and zeroes it at alpha 0. At alpha 128, a channel of 200 becomes 200 * 129 >> 8
    // = 100.
    for (size_t i = 0; i < straight.size(); i += 4) {
        const unsigned alpha = straight[i + 3] + 1u;
        for (size_t c = 0; c < 3; ++c) out.push_back(static_cast<uint8_t>((straight[i + c] * alpha) >> 8));
        out.push_back(straight[i + 3]);
    }
    return out;
}

bool writeSheetPvr(const std::string& path, const Pixels& pixels) {
    const std::vector<uint8_t> bytes = encodeSheetPvr(pixels);
    return writeFile(path, bytes.data(), bytes.size());
}

bool writePvr(const std::string& path, const Pixels& pixels, PvrFormat format) {
    const std::vector<uint8_t> bytes = encodePvr(pixels, format);
    return writeFile(path, bytes.data(), bytes.size());
}

namespace {

// manager comes first, so the pointer libjpeg keeps in info.err can be cast back to the whole
// struct to reach jump.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void onJpegError(j_common_ptr info) {
    // libjpeg's error_exit must not return, so it jumps back to the setjmp in writeJpeg.
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

} // namespace

bool writeJpeg(const std::string& path, const Pixels& pixels, int quality) {
    FileReplacement out(path);
    if (!out.file()) return false;
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    std::vector<uint8_t> row(static_cast<size_t>(pixels.width) * 3);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::fprintf(stderr, "assetgen: JPEG encoding failed for %s\n", path.c_str());
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out.file());
    info.image_width = static_cast<JDIMENSION>(pixels.width);
    info.image_height = static_cast<JDIMENSION>(pixels.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE forces baseline quantisation tables whatever the quality.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t p = pixels.at(x, y);
            // Each pixel's alpha byte is dropped, and the colour bytes are taken as stored.
            row[x * 3] = static_cast<uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing writes the end of the stream to the file before commit() flushes and renames it.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return out.commit();
}

} // namespace assetgen

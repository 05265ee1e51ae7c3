/*
 * Builds encoded images and compressed byte blocks in memory for tests, using libpng, libjpeg,
 * libtiff, libwebp and zlib. Each function returns the bytes. When something fails, it reports
 * through `ADD_FAILURE` and returns an empty result. PNG output is gathered through a write
 * callback and JPEG output through `jpeg_mem_dest`. TIFF goes through a temporary file, because
 * libtiff is given a path. `writeFile` saves any result to disk.
 */
#include "support/ImageFiles.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <fstream>
#include <jpeglib.h>

namespace kitetest {

namespace {

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    // The I/O pointer is the `Bytes` that `encodePng` passed to `png_set_write_fn`. Each chunk is
    // appended in order.
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is already in memory, so there is nothing to flush.
void pngFlush(png_structp) {}

Bytes readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this a variable rather than a function declaration. A missing
    // file gives empty bytes.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

Bytes encodePng(const PngSpec& spec) {
    Bytes out;
    // No error callbacks are given, so a libpng error jumps back to the `setjmp` below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        ADD_FAILURE() << "libpng: cannot make a write structure";
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // `setjmp` returns nonzero only when libpng jumps back after an error. Any partial output is
    // then dropped.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng: encoding failed";
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
                 spec.bitDepth, spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        // The palette is read as RGB triples, and leftover bytes are ignored. For example, 10
        // bytes make 3 entries.
        std::vector<png_color> palette(spec.palette.size() / 3);
        for (size_t i = 0; i < palette.size(); ++i) {
            palette[i] = png_color{spec.palette[i * 3], spec.palette[i * 3 + 1], spec.palette[i * 3 + 2]};
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (!spec.transparency.empty()) {
        // For a palette image there is one alpha byte per entry. For other types, each sample is
        // two big-endian bytes: gray uses bytes 0–1 and RGB uses bytes 0–5. For example, {0x01,
        // 0x02} gives 0x0102.
        if (spec.colourType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
        } else {
            png_color_16 colour{};
            const auto sample = [&](size_t i) {
                return static_cast<png_uint_16>((spec.transparency[i * 2] << 8) | spec.transparency[i * 2 + 1]);
            };
            if (spec.colourType == PNG_COLOR_TYPE_GRAY) {
                colour.gray = sample(0);
            } else {
                colour.red = sample(0);
                colour.green = sample(1);
                colour.blue = sample(2);
            }
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_write_info(png, info);
    // Row size is known only after the header is written. It depends on width, bit depth and
    // colour type; for example, 8-bit RGBA at width 10 gives 40 bytes. Sample bytes beyond
    // `height` rows are ignored.
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (spec.samples.size() < rowBytes * static_cast<size_t>(spec.height)) {
        ADD_FAILURE() << "encodePng: " << spec.samples.size() << " sample bytes for " << spec.height << " rows of "
                      << rowBytes;
        png_destroy_write_struct(&png, &info);
        return {};
    }
    std::vector<png_bytep> rows(static_cast<size_t>(spec.height));
    for (int y = 0; y < spec.height; ++y) {
        // The row pointers point into `spec.samples` itself. The `const_cast` is there only
        // because libpng takes non-const row pointers.
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(spec.samples.data()) + rowBytes * static_cast<size_t>(y);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encodeRgbaPng(int width, int height, const Bytes& rgba) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    // All other fields keep `PngSpec`'s defaults.
    spec.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.samples = rgba;
    return encodePng(spec);
}

Bytes encodeJpeg(int width, int height, int components, const Bytes& samples, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates `buffer` and grows it as it writes. After the copy below, it is released
    // with `std::free`.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    // Any component count other than 1 is treated as RGB.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Row `y` starts at `y * width * components`. The size of `samples` is not checked against
        // the image.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data()) +
                       static_cast<size_t>(info.next_scanline) * static_cast<size_t>(width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes encodeTiff(int width, int height, int samplesPerPixel, const Bytes& samples, int rowsPerStrip) {
    // `mkstemp` replaces the X's and creates the file. The descriptor is closed because `TIFFOpen`
    // opens the file again by name. Every path after creation unlinks it.
    char name[] = "/tmp/kite-tiff-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        ADD_FAILURE() << "encodeTiff: no temporary file";
        return {};
    }
    ::close(fd);
    TIFF* tiff = TIFFOpen(name, "w");
    if (tiff == nullptr) {
        ADD_FAILURE() << "encodeTiff: libtiff cannot open " << name;
        ::unlink(name);
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(samplesPerPixel));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(8));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<uint16_t>(ORIENTATION_TOPLEFT));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, static_cast<uint16_t>(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 static_cast<uint16_t>(samplesPerPixel == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB));
    // With four samples, the fourth is marked as unassociated alpha.
    if (samplesPerPixel == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(1), &extra);
    }
    // If `rowsPerStrip` is zero or less, the whole image is written as one strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rowsPerStrip > 0 ? rowsPerStrip : height));
    const size_t rowBytes = static_cast<size_t>(width * samplesPerPixel);
    for (int y = 0; y < height; ++y) {
        // A failed row is reported, but writing goes on. The file is still closed and read back.
        if (TIFFWriteScanline(tiff, const_cast<uint8_t*>(samples.data()) + rowBytes * static_cast<size_t>(y),
                              static_cast<uint32_t>(y), 0) < 0) {
            ADD_FAILURE() << "encodeTiff: writing row " << y << " failed";
        }
    }
    TIFFClose(tiff);
    // The file is read only after `TIFFClose`, because closing is what finishes the file on disk.
    Bytes out = readWholeFile(name);
    ::unlink(name);
    return out;
}

Bytes encodeWebpLossless(int width, int height, const Bytes& rgba) {
    uint8_t* output = nullptr;
    // The stride is `width * 4`, so `rgba` must hold tightly packed RGBA rows.
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    if (size == 0) {
        ADD_FAILURE() << "libwebp: lossless encoding failed";
        return {};
    }
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

Bytes gzipWrap(const Bytes& data) {
    z_stream stream{};
    // 15 + 16: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        ADD_FAILURE() << "zlib: deflateInit2 failed";
        return {};
    }
    // `deflateBound` gives the largest output a single `Z_FINISH` call can produce, plus 32 bytes
    // to spare. One call can therefore finish, and `total_out` trims the vector to the real size.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        ADD_FAILURE() << "zlib: gzip deflate did not finish";
        return {};
    }
    return out;
}

Bytes ktzWrap(const Bytes& data) {
    // `compressBound` is an upper bound. `compress2` then overwrites `size` with the length it
    // actually produced.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes body(size);
    if (compress2(body.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
        ADD_FAILURE() << "zlib: compress2 failed";
        return {};
    }
    body.resize(size);
    const uint32_t length = static_cast<uint32_t>(data.size());
    // The 16-byte header is the four characters 'KTZ!', then the fixed bytes shown, then the
    // uncompressed length in big-endian order. For example, 1000 bytes gives 00 00 03 E8. The zlib
    // stream from `compress2` follows the header.
    Bytes out = {'K', 'T', 'Z', '!', 0, 0, 0, 1, 0, 0, 0, 0,
                 static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                 static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Returns false if the file could not be opened or the write failed.
    return static_cast<bool>(out);
}

} // namespace kitetest

// Image files made by the tests themselves, through the encoders of the same
// libraries the engine decodes with (libpng, libjpeg, libtiff, libwebp) and
// zlib for the gzip and KTZ wrappers. Nothing is read from elsewhere.
//
// Every function returns the whole file as bytes; an encoder failure is a
// test failure (ADD_FAILURE) and an empty result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kitetest {

using Bytes = std::vector<uint8_t>;

struct PngSpec {
    int width = 0;
    int height = 0;
    int colourType = 6; // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    // Samples row by row as libpng takes them (bytes; packed for depths
    // below 8, big-endian pairs for 16).
    Bytes samples;
    // Palette entries as R, G, B triples (colour type 3).
    Bytes palette;
    // tRNS: alpha per palette entry, or for grey / RGB the one transparent
    // colour as 16-bit big-endian samples.
    Bytes transparency;
};
Bytes encodePng(const PngSpec& spec);
// An 8-bit RGBA PNG of the given pixels (width x height x 4 bytes).
Bytes encodeRgbaPng(int width, int height, const Bytes& rgba);

// Baseline JPEG of 1 (grey) or 3 (RGB) components at the given quality.
Bytes encodeJpeg(int width, int height, int components, const Bytes& samples, int quality = 100);

// Uncompressed TIFF of 3 or 4 (straight alpha) 8-bit samples per pixel, or
// of 1 grey sample. `rowsPerStrip` 0 puts every row in one strip.
Bytes encodeTiff(int width, int height, int samplesPerPixel, const Bytes& samples, int rowsPerStrip = 0);

// Lossless WebP of RGBA pixels.
Bytes encodeWebpLossless(int width, int height, const Bytes& rgba);

// The bytes in a gzip stream, and in a KTZ container (16-byte header, zlib
// stream).
Bytes gzipWrap(const Bytes& data);
Bytes ktzWrap(const Bytes& data);

// Writes bytes to a file; false when it cannot.
bool writeFile(const std::string& path, const Bytes& bytes);

} // namespace kitetest

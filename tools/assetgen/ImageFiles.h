// Writers for the image files the engine loads: PNG (libpng), uncompressed
// PVR version 3 (pictures and sprite sheets), and JPEG (libjpeg). Every writer produces the same bytes for
// the same pixels: no time stamps or tool names go into the files. Each
// replaces its file whole (FileReplacement.h) and returns false (with a
// message on stderr) when the file cannot be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

// RGBA8 rows from the top, straight alpha. With `alpha` false the file is
// RGB and the alpha bytes are dropped.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool alpha);
bool writePng(const std::string& path, const Pixels& pixels, bool alpha = true);

// PVR version 3, one surface, one level. RGBA8888 keeps premultiplied
// colours and sets the premultiplied flag; RGB565 is for opaque pictures and
// is dithered with a fixed pattern so that gradients do not band.
enum class PvrFormat { RGBA8888, RGB565 };
bool writePvr(const std::string& path, const Pixels& pixels, PvrFormat format);
// The encoded bytes, for tests of the layout.
std::vector<uint8_t> encodePvr(const Pixels& pixels, PvrFormat format);

// A sprite sheet's texture: PVR version 3, RGBA8888, premultiplied exactly
// as the engine premultiplies a straight-alpha PNG when it loads one
// (straight colours, then (c x (a + 1)) >> 8), so a sheet draws the same
// pixels a PNG of it would, while loading it is a plain read rather than a
// PNG decode.
bool writeSheetPvr(const std::string& path, const Pixels& pixels);
std::vector<uint8_t> encodeSheetPvr(const Pixels& pixels);

// Baseline JPEG of an opaque picture.
bool writeJpeg(const std::string& path, const Pixels& pixels, int quality);

// Writes bytes to a file; false with a message when it fails.
bool writeFile(const std::string& path, const void* bytes, size_t size);
bool writeFile(const std::string& path, const std::string& text);

} // namespace assetgen

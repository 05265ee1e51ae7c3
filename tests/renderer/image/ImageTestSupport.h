// Builders of the container files and compressed blocks the image tests
// decode: PVR (versions 2 and 3), PKM, DDS, KTX and TGA headers put
// together field by field, and single ETC1, S3TC, ATC and PVRTC blocks of
// chosen colours. Plus small pixel helpers for kite::Image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/Image.h"
#include "support/ImageFiles.h"

namespace imgtest {

using kitetest::Bytes;

void put16le(Bytes& out, uint32_t v);
void put32le(Bytes& out, uint32_t v);
void put64le(Bytes& out, uint64_t v);
void put16be(Bytes& out, uint32_t v);
Bytes repeat(const Bytes& block, size_t times);
Bytes concat(const Bytes& a, const Bytes& b);

// PVR version 2: 52-byte header (format code in the flags' low byte), then
// `data`. `dataLength` < 0 writes data.size().
Bytes pvr2(uint32_t width, uint32_t height, uint32_t formatCode, const Bytes& data, int64_t dataLength = -1);
// PVR version 3: header, `meta` bytes, then `data`.
Bytes pvr3(uint32_t width, uint32_t height, uint64_t pixelFormat, uint32_t mipmaps, const Bytes& data,
           uint32_t flags = 0, const Bytes& meta = {});
// PKM: "PKM 10", format 0, encoded sizes rounded up to 4 (or as given), then
// the blocks.
Bytes pkm(uint16_t width, uint16_t height, const Bytes& blocks, int encodedWidth = -1, int encodedHeight = -1);
// DDS with a "DXTn" four-character code, then the blocks.
Bytes dds(uint32_t width, uint32_t height, uint32_t mipmaps, const char* fourCC, const Bytes& blocks);
// KTX with an ATC internal format; each level is written with its size.
Bytes ktx(uint32_t width, uint32_t height, uint32_t internalFormat, const std::vector<Bytes>& levels,
          const Bytes& keyValues = {}, int64_t mipmaps = -1);
// TGA header (18 bytes) followed by `idLength` ID bytes, a colour map of
// `mapEntries` 24-bit entries, then `pixels` as given.
Bytes tga(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor, const Bytes& pixels,
          uint8_t idLength = 0, uint16_t mapEntries = 0);

// One ETC1 block in individual mode: 4-bit base colours of the two halves
// (left/right, or top/bottom when flipped), table code words and the 2-bit
// index of each pixel, given as idx[y][x] (0: +small, 1: +large,
// 2: -small, 3: -large).
Bytes etc1Block(const int colour1[3], const int colour2[3], int table1, int table2, bool flipped,
                const int idx[4][4]);
// A block of one colour: every pixel base + 2 (individual mode, table 0,
// index 0), so the 4-bit value v decodes to 17 v + 2.
Bytes etc1Flat(int r4, int g4, int b4);

// S3TC colour half: two RGB565 words and 2-bit indices (pixel i at bits 2i).
Bytes dxtColour(uint16_t c0, uint16_t c1, uint32_t indices);
// DXT5 alpha half: a0, a1 and a 3-bit index per pixel.
Bytes dxt5Alpha(uint8_t a0, uint8_t a1, const int idx[16]);
// DXT3 alpha half: one 4-bit alpha per pixel.
Bytes dxt3Alpha(const int alpha4[16]);
// 2-bit indices with pixel i set to idx[i].
uint32_t indices2(const int idx[16]);

// PVRTC block: modulation word and colour word (colour A in the low half,
// whose bit 0 is the mode; colour B in the high half).
Bytes pvrtcBlock(uint32_t modulation, uint32_t colour);
// Opaque colour words: A as R5 G5 B4, B as R5 G5 B5.
uint32_t pvrtcOpaqueA(int r5, int g5, int b4);
uint32_t pvrtcOpaqueB(int r5, int g5, int b5);

// RGBA of pixel (x, y) (row 0 at the top) of an RGBA8888 image.
std::vector<int> rgbaAt(const kite::Image& image, int x, int y);
// The whole level 0 as bytes.
Bytes pixelsOf(const kite::Image& image);

// A decoded image (held by the test), or null when decoding fails.
struct ImageRef {
    kite::Image* image = nullptr;
    ~ImageRef();
    kite::Image* operator->() const { return image; }
    explicit operator bool() const { return image != nullptr; }
};
// Decodes bytes into `out` and reports whether it worked.
bool decode(const Bytes& bytes, ImageRef& out);

} // namespace imgtest

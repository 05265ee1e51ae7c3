/*
 * Builds the byte strings the image tests decode, writing every field explicitly. The put* writers
 * append 16-, 32- and 64-bit values, little-endian except put16be. The container builders (pvr2,
 * pvr3, pkm, dds, ktx, tga) each write a header in field order and then append the payload with
 * concat. The block builders pack ETC1, S3TC and PVRTC bits into 8-byte blocks. rgbaAt and
 * pixelsOf read decoded pixels back, and decode fills an ImageRef that holds one kite::Image,
 * releasing any earlier one first.
 */
#include "ImageTestSupport.h"

#include <cstring>

namespace imgtest {

// Only the low 16 bits of v are written; higher bits are dropped by the casts. For example, 0x1234
// gives the bytes 34 12.
void put16le(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Writes the low half first, so 0x03525650 gives 50 56 52 03. These are the bytes the PVR version
// 3 detect case expects.
void put32le(Bytes& out, uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}

void put64le(Bytes& out, uint64_t v) {
    put32le(out, static_cast<uint32_t>(v));
    put32le(out, static_cast<uint32_t>(v >> 32));
}

// Writes the high byte first. PKM header fields are stored this way.
void put16be(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Returns an empty buffer when `times` is 0.
Bytes repeat(const Bytes& block, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), block.begin(), block.end());
    return out;
}

Bytes concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Writes thirteen 32-bit words, 52 bytes in all, before the data. The "PVR!" tag follows eleven
// words and so lands at byte 44. A non-negative `dataLength` is written in place of the real
// payload size, so a test can make the header's size disagree with the bytes appended.
Bytes pvr2(uint32_t width, uint32_t height, uint32_t formatCode, const Bytes& data, int64_t dataLength) {
    Bytes out;
    put32le(out, 52);
    put32le(out, height);
    put32le(out, width);
    put32le(out, 0); // mipmap count, not read
    put32le(out, formatCode);
    put32le(out, static_cast<uint32_t>(dataLength < 0 ? static_cast<int64_t>(data.size()) : dataLength));
    put32le(out, 32);
    // Four zero words pad the header out to the tag's offset of 44.
    for (int i = 0; i < 4; ++i) put32le(out, 0);
    out.insert(out.end(), {'P', 'V', 'R', '!'});
    put32le(out, 1);
    return concat(out, data);
}

// The header comes to 52 bytes: the 4-byte magic, flags, an 8-byte pixel format and nine more
// 32-bit words. The metadata length is the last header word, so `meta` must directly follow it,
// with `data` after that.
Bytes pvr3(uint32_t width, uint32_t height, uint64_t pixelFormat, uint32_t mipmaps, const Bytes& data, uint32_t flags,
           const Bytes& meta) {
    Bytes out;
    put32le(out, 0x03525650);
    put32le(out, flags);
    put64le(out, pixelFormat);
    put32le(out, 0); // colour space
    put32le(out, 0); // channel type
    put32le(out, height);
    put32le(out, width);
    put32le(out, 1); // depth
    put32le(out, 1); // surfaces
    put32le(out, 1); // faces
    put32le(out, mipmaps);
    put32le(out, static_cast<uint32_t>(meta.size()));
    return concat(concat(out, meta), data);
}

// The header is 16 bytes: 6 magic bytes, a 2-byte format of 0 and four 16-bit sizes. By default
// each encoded size is rounded up to a multiple of 4, so 5 becomes 8 and 8 stays 8. A non-negative
// encodedWidth or encodedHeight overrides the rounding.
Bytes pkm(uint16_t width, uint16_t height, const Bytes& blocks, int encodedWidth, int encodedHeight) {
    Bytes out = {'P', 'K', 'M', ' ', '1', '0'};
    put16be(out, 0);
    put16be(out, static_cast<uint32_t>(encodedWidth >= 0 ? encodedWidth : (width + 3) / 4 * 4));
    put16be(out, static_cast<uint32_t>(encodedHeight >= 0 ? encodedHeight : (height + 3) / 4 * 4));
    put16be(out, width);
    put16be(out, height);
    return concat(out, blocks);
}

// The 4-byte magic plus the 124-byte header make 128 bytes before the blocks. The header is
// zero-filled up to offset 76, where the pixel-format part starts. Exactly four characters are
// copied from fourCC, so it needs no terminator but must hold at least four.
Bytes dds(uint32_t width, uint32_t height, uint32_t mipmaps, const char* fourCC, const Bytes& blocks) {
    Bytes out = {'D', 'D', 'S', ' '};
    put32le(out, 124);
    put32le(out, 0x1007); // caps, height, width, pixel format
    put32le(out, height);
    put32le(out, width);
    put32le(out, 0); // pitch
    put32le(out, 0); // depth
    put32le(out, mipmaps);
    while (out.size() < 76) out.push_back(0);
    put32le(out, 32); // pixel format size
    put32le(out, 4);  // has a four-character code
    out.insert(out.end(), fourCC, fourCC + 4);
    while (out.size() < 128) out.push_back(0);
    return concat(out, blocks);
}

// A 12-byte identifier and thirteen header words make a 64-byte prefix. keyValues is copied as
// given, so the caller supplies any framing it needs. Each level is preceded by its 4-byte size. A
// negative `mipmaps` writes levels.size(); any other value lets the count disagree with the levels
// actually written.
Bytes ktx(uint32_t width, uint32_t height, uint32_t internalFormat, const std::vector<Bytes>& levels,
          const Bytes& keyValues, int64_t mipmaps) {
    Bytes out = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    put32le(out, 0x04030201);
    put32le(out, 0); // type
    put32le(out, 1); // type size
    put32le(out, 0); // format
    put32le(out, internalFormat);
    put32le(out, 0x1908); // base internal format
    put32le(out, width);
    put32le(out, height);
    put32le(out, 0); // depth
    put32le(out, 0); // array elements
    put32le(out, 1); // faces
    put32le(out, static_cast<uint32_t>(mipmaps < 0 ? static_cast<int64_t>(levels.size()) : mipmaps));
    put32le(out, static_cast<uint32_t>(keyValues.size()));
    out = concat(out, keyValues);
    for (const Bytes& level : levels) {
        put32le(out, static_cast<uint32_t>(level.size()));
        out = concat(out, level);
    }
    return out;
}

// The 18 header bytes are: ID length, colour-map flag, type, map start, map length, map entry
// size, x and y origin, width, height, depth and descriptor. The map entry size is 24 only when
// there are entries. The ID and colour map are filled with constant bytes so the decoder has
// something to skip over.
Bytes tga(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor, const Bytes& pixels,
          uint8_t idLength, uint16_t mapEntries) {
    Bytes out = {idLength, static_cast<uint8_t>(mapEntries ? 1 : 0), type};
    put16le(out, 0);
    put16le(out, mapEntries);
    out.push_back(mapEntries ? 24 : 0);
    put16le(out, 0);
    put16le(out, 0);
    put16le(out, width);
    put16le(out, height);
    out.push_back(depth);
    out.push_back(descriptor);
    for (int i = 0; i < idLength; ++i) out.push_back(0x49);
    for (int i = 0; i < mapEntries * 3; ++i) out.push_back(0x77);
    return concat(out, pixels);
}

// Each of bytes 0-2 holds one channel, colour1 in the high nibble and colour2 in the low nibble.
// Byte 3 holds table1 in bits 5-7, table2 in bits 2-4 and the flip flag in bit 0; bit 1 stays 0,
// which selects individual mode. Inputs are not masked, so colours must be 0-15 and tables 0-7 or
// they spill into neighbouring fields.
Bytes etc1Block(const int colour1[3], const int colour2[3], int table1, int table2, bool flipped,
                const int idx[4][4]) {
    Bytes out(8, 0);
    for (int c = 0; c < 3; ++c) {
        out[static_cast<size_t>(c)] = static_cast<uint8_t>((colour1[c] << 4) | colour2[c]);
    }
    out[3] = static_cast<uint8_t>((table1 << 5) | (table2 << 2) | (flipped ? 1 : 0));
    uint32_t bits = 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Pixels are numbered column by column: (x 1, y 0) is i = 4. The low index bit goes in
            // the lower 16 bits and the high bit in the upper 16. The word is then stored high
            // byte first.
            const int i = x * 4 + y;
            const int v = idx[y][x];
            if (v & 1) bits |= 1u << i;        // low bit
            if (v & 2) bits |= 1u << (16 + i); // high bit
        }
    }
    out[4] = static_cast<uint8_t>(bits >> 24);
    out[5] = static_cast<uint8_t>(bits >> 16);
    out[6] = static_cast<uint8_t>(bits >> 8);
    out[7] = static_cast<uint8_t>(bits);
    return out;
}

// Used with (3, 4, 5) elsewhere, this gives 53, 70 and 87 by the 17 v + 2 rule.
Bytes etc1Flat(int r4, int g4, int b4) {
    const int colour[3] = {r4, g4, b4};
    const int idx[4][4] = {};
    return etc1Block(colour, colour, 0, 0, false, idx);
}

// Eight bytes, all little-endian: c0, c1, then the 32-bit index word.
Bytes dxtColour(uint16_t c0, uint16_t c1, uint32_t indices) {
    Bytes out;
    put16le(out, c0);
    put16le(out, c1);
    put32le(out, indices);
    return out;
}

// The sixteen 3-bit indices make 48 bits, stored as 6 bytes with the low byte first. Each index is
// masked to 3 bits.
Bytes dxt5Alpha(uint8_t a0, uint8_t a1, const int idx[16]) {
    Bytes out = {a0, a1};
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(idx[i] & 7) << (3 * i);
    for (int i = 0; i < 6; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return out;
}

Bytes dxt3Alpha(const int alpha4[16]) {
    Bytes out(8, 0);
    // Two pixels share a byte, the even pixel in the low nibble: pixels 0 and 1 both go into byte
    // 0.
    for (int i = 0; i < 16; ++i) out[static_cast<size_t>(i / 2)] |= static_cast<uint8_t>((alpha4[i] & 15) << ((i & 1) * 4));
    return out;
}

uint32_t indices2(const int idx[16]) {
    uint32_t bits = 0;
    // The pattern 0, 1, 2, 3 repeated gives 0xE4 in each byte, i.e. 0xE4E4E4E4, the index word
    // used in the Malformed tests.
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(idx[i] & 3) << (2 * i);
    return bits;
}

Bytes pvrtcBlock(uint32_t modulation, uint32_t colour) {
    Bytes out;
    put32le(out, modulation);
    put32le(out, colour);
    return out;
}

// Bit 15 is set, R takes bits 10-14, G bits 5-9 and B bits 1-4, and bit 0 (the mode) is left 0.
// For example, (31, 0, 0) gives 0xFC00.
uint32_t pvrtcOpaqueA(int r5, int g5, int b4) {
    return 0x8000u | (static_cast<uint32_t>(r5) << 10) | (static_cast<uint32_t>(g5) << 5) |
           (static_cast<uint32_t>(b4) << 1);
}

// The 16-bit value is built with B in bits 0-4, then shifted into the high half of the colour
// word.
uint32_t pvrtcOpaqueB(int r5, int g5, int b5) {
    return (0x8000u | (static_cast<uint32_t>(r5) << 10) | (static_cast<uint32_t>(g5) << 5) | static_cast<uint32_t>(b5))
           << 16;
}

std::vector<int> rgbaAt(const kite::Image& image, int x, int y) {
    // The offset (y × width + x) × 4 is worked out in 64 bits. It assumes an RGBA8888 image and
    // coordinates inside it; nothing is checked.
    const unsigned char* p = image.getPixels() + (static_cast<int64_t>(y) * image.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Bytes pixelsOf(const kite::Image& image) {
    // Copies exactly getPixelBytes() bytes from getPixels().
    return Bytes(image.getPixels(), image.getPixels() + image.getPixelBytes());
}

ImageRef::~ImageRef() {
    if (image) image->release();
}

bool decode(const Bytes& bytes, ImageRef& out) {
    // Any image from an earlier decode is released first, so one ImageRef can be reused, as
    // GzipOfNothingUsableFails does.
    if (out.image) out.image->release();
    out.image = new kite::Image();
    // The new image stays in `out` whether or not initialisation succeeds. The destructor releases
    // it either way, so callers must rely on the returned flag.
    return out.image->initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size()));
}

} // namespace imgtest

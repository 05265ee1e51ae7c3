/*
 * Decodes S3TC and ATC block data into RGBA8888 pixels. decodeS3tc and decodeAtc both run
 * decodeBlocks, which walks the blocks row by row. For kinds 3 and 5 it first decodes the alpha
 * half with decodeAlpha, then builds a four-entry palette with the format's palette function, and
 * storeTile writes the clipped 4 x 4 tile. Nothing is kept between calls.
 */
#include "renderer/S3tcDecoder.h"

#include <algorithm>
#include <cstring>

#include "renderer/LittleEndian.h"

namespace kite {

namespace {

struct Rgba {
    int r, g, b, a;
};

// Repeats the top two bits in the low ones so that 0..63 spans 0..255: 63 gives 252 | 3 = 255, and
// 32 gives 128 | 2 = 130.
int expandGreen6(int g) {
    return (g << 2) | (g >> 4);
}

// Two thirds of `twice` plus one third of `once`, truncated: third(255, 0) is (510 * 21) >> 6 =
// 10710 >> 6 = 167.
int third(int twice, int once) {
    return ((2 * twice + once) * 21) >> 6;
}

Rgba mix(const Rgba& c0, const Rgba& c1, int alpha) {
    return Rgba{third(c0.r, c1.r), third(c0.g, c1.g), third(c0.b, c1.b), alpha};
}

// The alpha of the 16 pixels of a kind 3 or 5 alpha half.
void decodeAlpha(const unsigned char* half, int kind, int alpha[16]) {
    // Pixel i's nibble is the low half of byte i / 2 for even i and the high half for odd i; times
    // 17 maps 15 to 255.
    if (kind == 3) {
        for (int i = 0; i < 16; ++i) {
            const int nibble = (half[i / 2] >> ((i & 1) * 4)) & 0x0F;
            alpha[i] = nibble * 17;
        }
        return;
    }
    const int a0 = half[0];
    const int a1 = half[1];
    int values[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    // When a0 >= a1 there are six steps between the endpoints; otherwise four steps plus fixed 0
    // and 255. For a0 = 200 and a1 = 60, values[2] = (6 * 200 + 60) / 7 = 180.
    if (a0 >= a1) {
        for (int i = 1; i <= 6; ++i) {
            values[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        }
    } else {
        for (int i = 1; i <= 4; ++i) {
            values[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        }
        values[6] = 0;
        values[7] = 255;
    }
    // The six bytes after the two endpoints hold 48 bits, three per pixel, with pixel 0 in the
    // lowest bits.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) {
        bits |= static_cast<uint64_t>(half[2 + i]) << (8 * i);
    }
    for (int i = 0; i < 16; ++i) {
        alpha[i] = values[(bits >> (3 * i)) & 0x07];
    }
}

// Writes one decoded tile, clipped to the image.
void storeTile(const Rgba palette[4], uint32_t indices, const int* alpha, unsigned char* out, int width,
               int height, int bx, int by) {
    // Edge tiles are clipped: for width 6 the second tile column (bx 1) writes min(4, 6 - 4) = 2
    // columns.
    const int rows = std::min(4, height - by * 4);
    const int columns = std::min(4, width - bx * 4);
    for (int y = 0; y < rows; ++y) {
        // The byte offset is computed in 64 bits so that large images do not overflow int.
        unsigned char* row = out + (static_cast<int64_t>(by * 4 + y) * width + bx * 4) * 4;
        for (int x = 0; x < columns; ++x) {
            const int i = y * 4 + x;
            // Two index bits per pixel, with pixel 0 in the lowest bits of the 32-bit word.
            const Rgba& c = palette[(indices >> (2 * i)) & 0x03];
            row[x * 4 + 0] = static_cast<unsigned char>(c.r);
            row[x * 4 + 1] = static_cast<unsigned char>(c.g);
            row[x * 4 + 2] = static_cast<unsigned char>(c.b);
            // A null alpha (kind 1) takes the palette entry's alpha, so DXT1's transparent entry
            // writes alpha 0.
            row[x * 4 + 3] = static_cast<unsigned char>(alpha ? alpha[i] : c.a);
        }
    }
}

Rgba s3tcColor(uint16_t c, int alpha) {
    return Rgba{(c >> 11) << 3, expandGreen6((c >> 5) & 0x3F), (c & 0x1F) << 3, alpha};
}

void s3tcPalette(const unsigned char* colour, int kind, Rgba palette[4]) {
    const uint16_t w0 = readLittleEndian16(colour);
    const uint16_t w1 = readLittleEndian16(colour + 2);
    // Palette alpha reaches the output only for kind 1; for kinds 3 and 5 storeTile takes alpha
    // from decodeAlpha instead.
    const int opaque = kind == 1 ? 255 : 0;
    const Rgba c0 = s3tcColor(w0, opaque);
    const Rgba c1 = s3tcColor(w1, opaque);
    palette[0] = c0;
    palette[1] = c1;
    // Only kind 1 has the three-colour mode; blocks of kinds 3 and 5 always get the two thirds
    // mix, whatever the word order.
    if (kind == 1 && w0 <= w1) {
        palette[2] = Rgba{(c0.r + c1.r) >> 1, (c0.g + c1.g) >> 1, (c0.b + c1.b) >> 1, opaque};
        palette[3] = Rgba{0, 0, 0, 0};
    } else {
        palette[2] = mix(c0, c1, opaque);
        palette[3] = mix(c1, c0, opaque);
    }
}

void atcPalette(const unsigned char* colour, int kind, Rgba palette[4]) {
    const uint16_t w0 = readLittleEndian16(colour);
    const uint16_t w1 = readLittleEndian16(colour + 2);
    const int opaque = kind == 1 ? 255 : 0;
    // c0 is RGB555 below its mode bit; its green takes the bit below the
    // field as a sixth bit.
    const Rgba c0{((w0 >> 10) & 0x1F) << 3, expandGreen6((w0 >> 4) & 0x3F), (w0 & 0x1F) << 3, opaque};
    const Rgba c1{((w1 >> 11) & 0x1F) << 3, expandGreen6((w1 >> 5) & 0x3F), (w1 & 0x1F) << 3, opaque};
    // The top bit of the first word picks the mode.
    if ((w0 & 0x8000) == 0) {
        palette[0] = c0;
        palette[1] = mix(c0, c1, opaque);
        palette[2] = mix(c1, c0, opaque);
        palette[3] = c1;
    } else {
        palette[0] = Rgba{0, 0, 0, 0};
        palette[1] = Rgba{std::max(0, c0.r - c1.r / 4), std::max(0, c0.g - c1.g / 4), std::max(0, c0.b - c1.b / 4),
                          opaque};
        palette[2] = c0;
        palette[3] = c1;
    }
}

template <typename Palette>
void decodeBlocks(const unsigned char* blocks, unsigned char* out, int width, int height, int kind,
                  Palette makePalette) {
    // A bad size or kind returns without writing anything to `out`.
    if (width < 1 || height < 1 || (kind != 1 && kind != 3 && kind != 5)) {
        return;
    }
    // Partial tiles round up: a 5 x 3 image is 2 x 1 blocks.
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    const int blockBytes = kind == 1 ? 8 : 16;
    int alpha[16];
    Rgba palette[4];
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx) {
            const unsigned char* colour = blocks;
            if (kind != 1) {
                decodeAlpha(blocks, kind, alpha);
                colour += 8;
            }
            makePalette(colour, kind, palette);
            // The colour half is two endpoint words followed by the 32-bit index word at offset 4.
            storeTile(palette, readLittleEndian32(colour + 4), kind == 1 ? nullptr : alpha, out, width, height, bx, by);
            blocks += blockBytes;
        }
    }
}

} // namespace

int64_t blockDataSize(int width, int height, int kind) {
    if (width < 1 || height < 1 || (kind != 1 && kind != 3 && kind != 5)) {
        return 0;
    }
    // For example, 5 x 3 with kind 5 gives 2 * 1 * 16 = 32 bytes, the amount decodeBlocks reads.
    return static_cast<int64_t>((width + 3) / 4) * ((height + 3) / 4) * (kind == 1 ? 8 : 16);
}

void decodeS3tc(const unsigned char* blocks, unsigned char* out, int width, int height, int kind) {
    decodeBlocks(blocks, out, width, height, kind, s3tcPalette);
}

void decodeAtc(const unsigned char* blocks, unsigned char* out, int width, int height, int kind) {
    decodeBlocks(blocks, out, width, height, kind, atcPalette);
}

} // namespace kite

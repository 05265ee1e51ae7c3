/*
 * Decodes ETC1 in software and reads PKM headers. decodeEtc1 walks the 8-byte blocks in row-major
 * tile order. decodeBlock turns each block into a 4 x 4 RGB tile, and only the part inside the
 * image is copied out as RGB888 or RGB565. A block holds two base colours, one per half of the
 * tile (left and right, or top and bottom when flipped). Each half also has a modifier-table code,
 * and each pixel has two bits choosing one of four offsets added to all three channels.
 */
#include "renderer/Etc1Decoder.h"

#include <algorithm>
#include <cstring>

namespace kite {

namespace {

// The modifier table: for each code word, the small and large offsets.
constexpr int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Three-bit two's-complement deltas of the differential mode.
constexpr int kDeltas[8] = {0, 1, 2, 3, -4, -3, -2, -1};

// p[0] is the high byte: {0x01, 0x02} gives 0x0102 = 258.
uint16_t readBigEndian16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

int clampByte(int v) {
    return std::min(255, std::max(0, v));
}

// Repeats the nibble: 0xA becomes 0xAA, so 0 maps to 0 and 15 to 255.
int expand4(int v) {
    return (v << 4) | v;
}

// Copies the top 3 bits below the 5: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
int expand5(int v) {
    return (v << 3) | (v >> 2);
}

// One 8-byte block into a 4 x 4 RGB tile (rows of 4 pixels, 3 bytes each).
void decodeBlock(const unsigned char* block, unsigned char tile[4][4][3]) {
    int base[2][3];
    // Bit 1 of the fourth byte chooses the mode. Differential mode has a 5-bit base plus a 3-bit
    // delta per channel; individual mode has two 4-bit bases. Bit 0 chooses how the tile is split.
    const bool differential = (block[3] & 0x02) != 0;
    const bool flipped = (block[3] & 0x01) != 0;
    for (int c = 0; c < 3; ++c) {
        const int byte = block[c];
        if (differential) {
            const int first = byte >> 3;
            // The second base is the first plus a signed delta, kept within 0..31. For example,
            // byte 0x87 gives first 16 and delta -1, so second is 15.
            const int second = std::min(31, std::max(0, first + kDeltas[byte & 0x07]));
            base[0][c] = expand5(first);
            base[1][c] = expand5(second);
        } else {
            base[0][c] = expand4(byte >> 4);
            base[1][c] = expand4(byte & 0x0F);
        }
    }
    // Modifier table codes: bits 7-5 for the first half, bits 4-2 for the second.
    const int table[2] = {(block[3] >> 5) & 0x07, (block[3] >> 2) & 0x07};
    const uint32_t indices = (static_cast<uint32_t>(block[4]) << 24) | (static_cast<uint32_t>(block[5]) << 16) |
                             (static_cast<uint32_t>(block[6]) << 8) | block[7];
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Pixels are numbered down the columns.
            const int i = x * 4 + y;
            // Bytes 4-5 hold the high index bit of each pixel and bytes 6-7 the low one. The low
            // bit picks the small or large offset, and the high bit negates it. With table 0, msb
            // 1 and lsb 0 add -2.
            const int msb = (indices >> (16 + i)) & 1;
            const int lsb = (indices >> i) & 1;
            // Unflipped, the halves are columns 0-1 and 2-3; flipped, they are rows 0-1 and 2-3.
            const int sub = flipped ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const int magnitude = kModifiers[table[sub]][lsb];
            const int modifier = msb ? -magnitude : magnitude;
            for (int c = 0; c < 3; ++c) {
                tile[y][x][c] = static_cast<unsigned char>(clampByte(base[sub][c] + modifier));
            }
        }
    }
}

} // namespace

bool pkmHeaderIsValid(const unsigned char* header) {
    if (header == nullptr || std::memcmp(header, "PKM 10", 6) != 0) {
        return false;
    }
    const uint16_t format = readBigEndian16(header + 6);
    const uint16_t encodedWidth = readBigEndian16(header + 8);
    const uint16_t encodedHeight = readBigEndian16(header + 10);
    const uint16_t width = pkmWidth(header);
    const uint16_t height = pkmHeight(header);
    // Encoded sizes are the real ones padded up to the block grid, so they may exceed them by 0 to
    // 3. A 13 x 7 image encoded as 16 x 8 passes; one encoded as 20 x 8 does not.
    return format == 0 && encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height &&
           encodedHeight - height < 4;
}

uint16_t pkmWidth(const unsigned char* header) {
    return readBigEndian16(header + 12);
}

uint16_t pkmHeight(const unsigned char* header) {
    return readBigEndian16(header + 14);
}

int64_t etc1DataSize(int width, int height) {
    if (width < 1 || height < 1) {
        return 0;
    }
    // One block per started tile in each direction: 5 x 3 needs 2 x 1 tiles, so 16 bytes.
    return static_cast<int64_t>((width + 3) / 4) * ((height + 3) / 4) * 8;
}

int decodeEtc1(const unsigned char* blocks, unsigned char* out, int width, int height, int pixelSize, int stride) {
    if ((pixelSize != 2 && pixelSize != 3) || width < 1 || height < 1) {
        return -1;
    }
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    unsigned char tile[4][4][3];
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx) {
            decodeBlock(blocks, tile);
            blocks += 8;
            // Edge tiles are clipped. For width 5, the second tile column writes 1 pixel per row.
            const int rows = std::min(4, height - by * 4);
            const int columns = std::min(4, width - bx * 4);
            for (int y = 0; y < rows; ++y) {
                // The row offset is computed in 64 bits, so a large row index times the stride
                // does not overflow int.
                unsigned char* row = out + static_cast<int64_t>(by * 4 + y) * stride +
                                     static_cast<int64_t>(bx * 4) * pixelSize;
                for (int x = 0; x < columns; ++x) {
                    const unsigned char* rgb = tile[y][x];
                    if (pixelSize == 3) {
                        row[x * 3 + 0] = rgb[0];
                        row[x * 3 + 1] = rgb[1];
                        row[x * 3 + 2] = rgb[2];
                    } else {
                        // Keeps the top 5, 6 and 5 bits of R, G and B and stores the low byte
                        // first. Pure red gives 0xF800, stored as 0x00 then 0xF8.
                        const unsigned word = ((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3);
                        row[x * 2 + 0] = static_cast<unsigned char>(word & 0xFF);
                        row[x * 2 + 1] = static_cast<unsigned char>(word >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

} // namespace kite

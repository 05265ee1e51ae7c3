#include "renderer/PvrtcDecoder.h"

#include <algorithm>
#include <vector>

#include "renderer/LittleEndian.h"

namespace kite {

namespace {

struct Colour {
    int r, g, b, a;
};

// What one block contributes: its two colours, the modulation weight (0-8)
// of each of its pixels, or -1 where a 2-bit block interpolates the weight
// from the neighbours, and how the 2-bit interpolation goes.
struct Block {
    Colour a;
    Colour b;
    int weight[32];
    bool punchThrough; // 4-bit: index 2 is transparent
    int interpolation; // 2-bit: 0 from four neighbours, 1 horizontal, 2 vertical
};

int expand5(int v) {
    return (v << 3) | (v >> 2);
}
int expand4(int v) {
    return (v << 4) | v;
}
int expand3(int v) {
    return (v << 5) | (v << 2) | (v >> 1);
}
// Translucent colours carry 3 alpha bits, read as a 4-bit alpha of 2a.
int translucentAlpha(int v) {
    return expand4(v << 1);
}

// Colour B: the top 16 bits of the colour word.
Colour colourB(uint32_t word) {
    const uint32_t w = word >> 16;
    if (w & 0x8000) {
        return Colour{expand5((w >> 10) & 0x1F), expand5((w >> 5) & 0x1F), expand5(w & 0x1F), 255};
    }
    return Colour{expand4((w >> 8) & 0x0F), expand4((w >> 4) & 0x0F), expand4(w & 0x0F),
                  translucentAlpha((w >> 12) & 0x07)};
}

// Colour A: the low 16 bits, whose bit 0 is the mode bit.
Colour colourA(uint32_t word) {
    const uint32_t w = word & 0xFFFF;
    if (w & 0x8000) {
        return Colour{expand5((w >> 10) & 0x1F), expand5((w >> 5) & 0x1F), expand4((w >> 1) & 0x0F), 255};
    }
    return Colour{expand4((w >> 8) & 0x0F), expand4((w >> 4) & 0x0F), expand3((w >> 1) & 0x07),
                  translucentAlpha((w >> 12) & 0x07)};
}

constexpr int kWeights[4] = {0, 3, 5, 8};
constexpr int kPunchThroughWeights[4] = {0, 4, 4, 8};

Block unpackBlock(const unsigned char* data, bool twoBitMode) {
    Block block{};
    uint32_t modulation = readLittleEndian32(data);
    const uint32_t colour = readLittleEndian32(data + 4);
    block.a = colourA(colour);
    block.b = colourB(colour);
    const bool modeBit = (colour & 1) != 0;
    if (!twoBitMode) {
        block.punchThrough = modeBit;
        for (int i = 0; i < 16; ++i) {
            const int index = (modulation >> (2 * i)) & 0x03;
            block.weight[i] = modeBit ? kPunchThroughWeights[index] : kWeights[index];
            // Index 2 of a punch-through block marks a transparent pixel.
            if (modeBit && index == 2) block.weight[i] = -2;
        }
        return block;
    }
    if (!modeBit) {
        for (int i = 0; i < 32; ++i) {
            block.weight[i] = ((modulation >> i) & 1) ? 8 : 0;
        }
        return block;
    }
    // Half the pixels (a checkerboard) store 2-bit weights; the others are
    // interpolated. Bit 0 picks a one-direction interpolation, whose
    // direction bit 20 gives; the bits they take are then refilled from
    // their neighbours so the stored values read on.
    block.interpolation = 0;
    if (modulation & 1) {
        block.interpolation = (modulation & (1u << 20)) ? 2 : 1;
        if (modulation & (1u << 21)) {
            modulation |= 1u << 20;
        } else {
            modulation &= ~(1u << 20);
        }
    }
    if (modulation & 2) {
        modulation |= 1;
    } else {
        modulation &= ~1u;
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (((x ^ y) & 1) == 0) {
                block.weight[y * 8 + x] = kWeights[modulation & 0x03];
                modulation >>= 2;
            } else {
                block.weight[y * 8 + x] = -1;
            }
        }
    }
    return block;
}

// Morton order: bits of y and x interleaved (y lower) while both sides have
// them, then the remaining bits of the longer side.
uint32_t twiddle(uint32_t x, uint32_t y, uint32_t wide, uint32_t high) {
    const uint32_t shorter = std::min(wide, high);
    uint32_t result = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < shorter; bit <<= 1, ++shift) {
        if (y & bit) result |= 1u << (2 * shift);
        if (x & bit) result |= 1u << (2 * shift + 1);
    }
    const uint32_t rest = (wide > high ? x : y) >> shift;
    return result | (rest << (2 * shift));
}

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int wrap(int v, int n) {
    v %= n;
    return v < 0 ? v + n : v;
}

} // namespace

int64_t pvrtcDataSize(int width, int height, bool twoBitMode) {
    if (width < 1 || height < 1) {
        return 0;
    }
    const int blockWidth = twoBitMode ? 8 : 4;
    const int64_t wide = std::max(2, (width + blockWidth - 1) / blockWidth);
    const int64_t high = std::max(2, (height + 3) / 4);
    return wide * high * 8;
}

void decodePvrtc(const unsigned char* blocks, int width, int height, unsigned char* out, bool twoBitMode) {
    if (width < 1 || height < 1) {
        return;
    }
    const int blockWidth = twoBitMode ? 8 : 4;
    const int blockHeight = 4;
    const int wide = std::max(2, (width + blockWidth - 1) / blockWidth);
    const int high = std::max(2, (height + blockHeight - 1) / blockHeight);
    const uint32_t count = static_cast<uint32_t>(wide) * static_cast<uint32_t>(high);

    std::vector<Block> grid(count);
    for (int by = 0; by < high; ++by) {
        for (int bx = 0; bx < wide; ++bx) {
            uint32_t index = twiddle(static_cast<uint32_t>(bx), static_cast<uint32_t>(by), static_cast<uint32_t>(wide),
                                     static_cast<uint32_t>(high));
            // Grids that are not powers of two have no exact Morton order;
            // stay inside the data.
            if (index >= count) index = static_cast<uint32_t>(by * wide + bx);
            grid[static_cast<size_t>(by * wide + bx)] = unpackBlock(blocks + static_cast<size_t>(index) * 8, twoBitMode);
        }
    }
    const auto blockAt = [&](int bx, int by) -> const Block& {
        return grid[static_cast<size_t>(wrap(by, high) * wide + wrap(bx, wide))];
    };
    // The stored weight of a pixel anywhere on the (wrapping) block grid.
    const auto storedWeight = [&](int px, int py) {
        px = wrap(px, wide * blockWidth);
        py = wrap(py, high * blockHeight);
        const Block& block = blockAt(px / blockWidth, py / blockHeight);
        const int w = block.weight[(py % blockHeight) * blockWidth + px % blockWidth];
        return w < 0 ? 4 : w;
    };
    const int area = blockWidth * blockHeight;

    for (int y = 0; y < height; ++y) {
        // Block centres sit at half a block; find the two rows of centres
        // around this pixel and its distance below the upper one.
        const int cy = y - blockHeight / 2;
        const int by0 = floorDiv(cy, blockHeight);
        const int ty = cy - by0 * blockHeight;
        for (int x = 0; x < width; ++x) {
            const int cx = x - blockWidth / 2;
            const int bx0 = floorDiv(cx, blockWidth);
            const int tx = cx - bx0 * blockWidth;
            const Block& p = blockAt(bx0, by0);
            const Block& q = blockAt(bx0 + 1, by0);
            const Block& r = blockAt(bx0, by0 + 1);
            const Block& s = blockAt(bx0 + 1, by0 + 1);
            const int wp = (blockWidth - tx) * (blockHeight - ty);
            const int wq = tx * (blockHeight - ty);
            const int wr = (blockWidth - tx) * ty;
            const int ws = tx * ty;
            const auto lerp = [&](int Colour::*channel, bool useB) {
                const Colour& cp = useB ? p.b : p.a;
                const Colour& cq = useB ? q.b : q.a;
                const Colour& cr = useB ? r.b : r.a;
                const Colour& cs = useB ? s.b : s.a;
                return (cp.*channel * wp + cq.*channel * wq + cr.*channel * wr + cs.*channel * ws + area / 2) / area;
            };

            const Block& own = blockAt(x / blockWidth, y / blockHeight);
            const int local = (y % blockHeight) * blockWidth + x % blockWidth;
            int weight = own.weight[local];
            bool transparent = false;
            if (weight == -2) {
                weight = 4;
                transparent = true;
            } else if (weight == -1) {
                const int left = storedWeight(x - 1, y);
                const int right = storedWeight(x + 1, y);
                const int up = storedWeight(x, y - 1);
                const int down = storedWeight(x, y + 1);
                if (own.interpolation == 1) {
                    weight = (left + right + 1) / 2;
                } else if (own.interpolation == 2) {
                    weight = (up + down + 1) / 2;
                } else {
                    weight = (left + right + up + down + 2) / 4;
                }
            }

            unsigned char* pixel = out + (static_cast<int64_t>(y) * width + x) * 4;
            int Colour::*channels[4] = {&Colour::r, &Colour::g, &Colour::b, &Colour::a};
            for (int c = 0; c < 4; ++c) {
                const int a = lerp(channels[c], false);
                const int b = lerp(channels[c], true);
                pixel[c] = static_cast<unsigned char>((a * (8 - weight) + b * weight + 4) / 8);
            }
            if (transparent) pixel[3] = 0;
        }
    }
}

} // namespace kite

// ETC1 (the OES_compressed_ETC1_RGB8_texture block format) and its PKM
// container: header checks and a software decoder into RGB888 or RGB565,
// for GPUs without ETC1 support (all of this system's).
//
// Pure functions of their arguments; any thread. The decoder writes only
// inside the width x height area it is given and reads exactly
// etc1DataSize(width, height) bytes of blocks.
#pragma once

#include <cstdint>

namespace kite {

// PKM header: "PKM 10", format (0 = ETC1), encoded width and height, width
// and height; big-endian 16-bit fields. ETC1 blocks follow it.
constexpr int PKM_HEADER_SIZE = 16;

// The header (PKM_HEADER_SIZE bytes) has the magic, format 0 and encoded
// sizes within 3 pixels above the real ones.
bool pkmHeaderIsValid(const unsigned char* header);
uint16_t pkmWidth(const unsigned char* header);
uint16_t pkmHeight(const unsigned char* header);

// Bytes of ETC1 blocks that cover a width x height image: 8 per 4 x 4 tile.
int64_t etc1DataSize(int width, int height);

// Decodes the blocks of a width x height image into `out`, whose rows are
// `stride` bytes apart: pixel size 3 writes R, G, B; 2 writes a
// little-endian RGB565 word. Tiles at the right and bottom edges are
// clipped. Returns 0, or -1 (writing nothing) for another pixel size or a
// size below 1.
int decodeEtc1(const unsigned char* blocks, unsigned char* out, int width, int height, int pixelSize, int stride);

} // namespace kite

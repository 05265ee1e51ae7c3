// Software decoder of PVRTC (2 and 4 bits per pixel, as in
// IMG_texture_compression_pvrtc) into RGBA8888, for GPUs without PVRTC.
//
// Blocks are 8 x 4 pixels (2-bit) or 4 x 4 (4-bit), 8 bytes each (a 32-bit
// little-endian modulation word, then the colour word), stored in twiddled
// (Morton) order over a grid of at least 2 x 2 blocks. Each pixel blends
// colours A and B, each interpolated bilinearly between the four nearest
// block centres (wrapping at the edges), by its modulation weight: 0, 3, 5
// or 8 eighths, or 0, 4, 4 (alpha 0) and 8 in the 4-bit punch-through mode.
// Pure function; any thread.
#pragma once

#include <cstdint>

namespace kite {

// Bytes of blocks covering a width x height image: the block grid, each side
// at least 2 blocks, times 8. 0 for a size below 1.
int64_t pvrtcDataSize(int width, int height, bool twoBitMode);

// Decodes pvrtcDataSize(width, height, twoBitMode) bytes of blocks into
// width x height RGBA8888 pixels, rows top to bottom.
void decodePvrtc(const unsigned char* blocks, int width, int height, unsigned char* out, bool twoBitMode);

} // namespace kite

// Software decoders of the S3TC (DXT1, DXT3, DXT5) and ATC block formats into
// RGBA8888, for GPUs without them (all of this system's).
//
// `kind` names the block layout: 1 colour only (DXT1, ATC RGB, 8-byte
// blocks), 3 explicit 4-bit alpha (DXT3, ATC explicit alpha), 5 interpolated
// alpha (DXT5, ATC interpolated alpha); kinds 3 and 5 have 16-byte blocks,
// the alpha half first. Blocks cover 4 x 4 pixels, row by row; tiles at the
// right and bottom edges are clipped to the image. The decoders read exactly
// blockDataSize(width, height, kind) bytes and write width x height x 4
// bytes. Pure functions; any thread.
#pragma once

#include <cstdint>

namespace kite {

// Bytes of blocks covering a width x height image; 0 for an unknown kind or
// a size below 1.
int64_t blockDataSize(int width, int height, int kind);

// S3TC. Colour words are RGB565 with red in the high bits; red and blue
// expand by a shift of 3, green by a shift of 2 with its top bits repeated;
// one third is taken as x 21 >> 6. A DXT1 block with c0 <= c1 has the
// half-way colour and transparent black as its last two entries.
void decodeS3tc(const unsigned char* blocks, unsigned char* out, int width, int height, int kind);

// ATC. The first colour word is RGB555 whose top bit selects the mode, the
// second RGB565. Mode 0: c0, two thirds, one third, c1. Mode 1:
// transparent black, c0 - c1 / 4 (per channel, not below 0), c0, c1.
void decodeAtc(const unsigned char* blocks, unsigned char* out, int width, int height, int kind);

} // namespace kite

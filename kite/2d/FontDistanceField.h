// kite::buildDistanceMap: turns one glyph's 8-bit coverage bitmap into the
// signed distance map that distance-field labels sample and scale.
//
// The map is (width + 6) x (height + 6) bytes (a spread of 3 pixels on every
// side), rows top to bottom, with the glyph centred in it. 128 lies on the
// glyph's edge; each pixel of distance is 16 levels, higher inside. The
// distances come from the anti-aliased Euclidean distance transform, run
// once outside the glyph and once, on the inverted image, inside it.
//
// The result is the caller's; it is empty when the input is larger than
// kMaxDistanceMapSide on a side or memory runs out (with a log line). Pure:
// may run on any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace kite {

// Pixels of space kept around a distance-field glyph on every side.
constexpr int kDistanceMapSpread = 3;
// The largest glyph side accepted (glyphs live in 512-pixel atlas pages).
constexpr long kMaxDistanceMapSide = 4096;

std::vector<unsigned char> buildDistanceMap(const unsigned char* coverage, long width, long height);

} // namespace kite

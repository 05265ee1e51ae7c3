// The pixel font of the statistics digit image: one 5 x 7 glyph per
// character from '.' (46) to '~' (126), drawn for this project. Each glyph is
// seven rows of five characters, '#' for a lit pixel.
#pragma once

namespace statsdigits {

constexpr int kFirstChar = 46;
constexpr int kLastChar = 126;
constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;

// kGlyphs[c - kFirstChar][row] for c in kFirstChar .. kLastChar.
extern const char* const kGlyphs[kLastChar - kFirstChar + 1][kGlyphRows];

} // namespace statsdigits

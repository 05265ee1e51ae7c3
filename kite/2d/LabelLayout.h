// kite::LabelLayout: where the letters of a label's text go. Placement puts
// every letter of the text at its pen position (kerning, line feeds, the
// line height, the vertical alignment inside a height dimension), wrapping
// breaks lines that are longer than the label's maximum line width (at
// blanks and between CJK characters; a word longer than a line stays whole),
// and horizontal alignment shifts each line inside the label's width.
//
// The steps work on a LabelLayout::State, which a kite::Label keeps and
// turns into quads; they need only the font atlas's letter definitions, so
// a layout can be computed and checked without drawing anything. Offsets and
// advances are in pixels; positions and sizes are stored in points (pixels
// divided by the content scale factor). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/FontAtlas.h"
#include "base/SystemFontSpec.h" // TextHAlignment, TextVAlignment
#include "base/math/Geometry.h"
#include "base/math/Vec2.h"

namespace kite {

class LabelLayout {
public:
    // One laid-out letter: its definition, its top-left corner in the label
    // and its size (points), and its quad's index in its page's atlas.
    struct PlacedLetter {
        AtlasLetter definition;
        Vec2 position;
        Size contentSize;
        int32_t atlasIndex = 0;
    };

    struct State {
        // The text being laid out; wrapping adds line feeds to it.
        std::u16string text;
        // Grows only; `shownCount` says how many records the last placement
        // used.
        std::vector<PlacedLetter> letters;
        int32_t shownCount = 0;
        float lineHeight = 0.0f;   // pixels
        int32_t lineCount = -1;
        // One amount per UTF-16 unit of the text (empty: none).
        std::vector<int> kernings;
        uint32_t maxLineWidth = 0; // points, 0: no wrapping
        uint32_t dimensionsWidth = 0;
        uint32_t dimensionsHeight = 0;
        TextHAlignment hAlignment = TextHAlignment::LEFT;
        TextVAlignment vAlignment = TextVAlignment::TOP;
        // The label's content size (points).
        Size contentSize;
    };

    LabelLayout() = delete;

    // 0 for an empty text, else 1 + the line feeds before the last unit.
    static int32_t countLines(const std::u16string& text);
    // The kerning of the text from the atlas's font, one amount per unit.
    static void refreshKerning(State& state, const FontAtlas& atlas);
    // Places every letter; sets the shown count and the content size. A
    // letter missing from the font is logged and takes no room.
    static void placeLetters(State& state, const FontAtlas& atlas, float contentScale);
    // Breaks the placed text at the maximum line width (scaleX: the label's
    // horizontal scale); the text, line count and kerning change. Letters
    // missing from the font and letters past the shown count are dropped.
    static void wrapLines(State& state, const FontAtlas& atlas, float scaleX);
    // Shifts each line inside the content width (widened to the dimensions
    // width) by the horizontal alignment.
    static void alignLines(State& state);
    // The whole layout as a label runs it: placement, wrapping when a line
    // is too long, alignment when there is a width dimension or more than
    // one line that is not left-aligned.
    static void layOut(State& state, const FontAtlas& atlas, float contentScale, float scaleX);

private:
    static bool placeLetter(State& state, const Vec2& position, const AtlasLetter& definition, int32_t index);
    static void placeGap(State& state, int32_t index);
};

} // namespace kite

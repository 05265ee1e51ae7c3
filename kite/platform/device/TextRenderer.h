// The device's text drawing: lays a text out with FreeType in a box (word
// wrapping, line feeds, alignment) and draws it, optionally stroked, into a
// premultiplied RGBA bitmap. It stands in for the phone's text drawing
// behind kite::Device::getTextureDataForText.
//
// Fonts are the ones the project ships from Debian's free font packages:
// DejaVu (Latin, Greek, Cyrillic) and WenQuanYi Micro Hei (CJK). A font is
// named by a file (used when it exists) or by a name such as "DejaVuSans" or
// "DejaVuSerif-Bold"; a name the project does not ship ("Helvetica",
// "Marker Felt") gives the default font, DejaVu Sans. A character the chosen
// font lacks is drawn from DejaVu Sans or, failing that, from the CJK font.
//
// Everything is local to a call (its own FreeType library and faces); any
// thread may call. Nothing is cached between calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Types.h"

namespace kite {
namespace device {

struct TextStyle {
    // An existing font file, or empty to go by fontName.
    std::string fontFile;
    // A font name; folder and extension are ignored.
    std::string fontName;
    float fontSize = 12.0f;      // pixels
    // The box: 0 lets the text decide that side.
    unsigned boxWidth = 0;
    unsigned boxHeight = 0;
    // 1 left, 2 right, 3 centre (anything else: left).
    int horizontal = 1;
    // 1 top, 2 bottom, 3 centre.
    int vertical = 1;
    Color3B fill = Color3B(255, 255, 255);
    bool stroke = false;
    Color3B strokeColor = Color3B(0, 0, 0);
    float strokeSize = 0.0f;     // pixels, the width of the stroked line
};

struct TextBitmap {
    // width x height pixels, R G B A each, colours premultiplied by alpha,
    // rows from the top.
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
};

// The path of the font file a style's font resolves to (never empty while
// the default font is installed).
std::string resolveFontFile(const std::string& fontFile, const std::string& fontName);

// The laid-out size of the text in pixels, unrounded, wrapped at boxWidth
// when it is not 0. False when no font can be opened.
bool measureText(const std::u32string& text, const TextStyle& style, float& width, float& height);

// Draws the text. The bitmap is the box where the box is larger than the
// text, else the text's size rounded up, plus twice the rounded-up stroke
// size with a stroke; the text is inset by that stroke padding and placed
// in the box by the alignments. False (with a log line) when no font can be
// opened, either side of the bitmap would be 0 or exceed maxSide, or memory
// runs out.
bool renderText(const std::u32string& text, const TextStyle& style, int maxSide, TextBitmap& out);

} // namespace device
} // namespace kite

// kite::SystemFontSpec (also named kite::FontDefinition): what a system-font
// text is drawn with. A label fills one, the texture's text initialisation
// scales it by the content scale factor, and the device's text drawing
// renders the text from it. A plain value; copies share nothing.
#pragma once

#include <string>

#include "base/Types.h"
#include "base/math/Geometry.h"

namespace kite {

enum class TextHAlignment : int {
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

enum class TextVAlignment : int {
    TOP = 0,
    CENTER = 1,
    BOTTOM = 2,
};

struct FontShadow {
    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;
};

struct FontStroke {
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B(0, 0, 0);
    float strokeSize = 0.0f;
};

struct SystemFontSpec {
    // A font file name or a font's name; folder and extension are ignored.
    std::string fontName;
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    // The box the text is laid out in; 0 leaves that side to the text.
    Size dimensions;
    Color3B fontFillColor = Color3B(255, 255, 255);
    FontShadow shadow;
    FontStroke stroke;
};

using FontDefinition = SystemFontSpec;

} // namespace kite

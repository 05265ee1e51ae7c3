// kite::FontFNT: the font of a bitmap-font descriptor (".fnt"). It turns the
// parsed configuration (FontFNTConfiguration.h) into an atlas whose letters
// point into the page image, and answers kerning queries: the amount of a
// pair lies between its two letters (at the second letter's index).
//
// Ownership: reference counted. The font retains its configuration; the
// atlas made by createFontAtlas retains the font and the page texture, which
// the director's texture cache also keeps. Main thread only.
#pragma once

#include <string>

#include "2d/Font.h"
#include "base/math/Vec2.h"

namespace kite {

class BMFontConfiguration;

class FontFNT : public Font {
public:
    // The cached configuration of the file and its page image, loaded
    // through the texture cache; an autoreleased font, or null when either
    // cannot be had. The offset (points times the content scale factor) is
    // added to every letter's texture position.
    static FontFNT* create(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    // Forgets every cached configuration (fonts keep theirs).
    static void purgeCachedData();

    // A new atlas (count 1, the caller's), or null when the configuration
    // has no letters or no line height, or the page image cannot be loaded.
    FontAtlas* createFontAtlas() override;
    int* kerningForText(const std::u16string& text, int& outNumLetters) const override;
    int kerningForPair(char16_t first, char16_t second) const;

    const BMFontConfiguration* getConfiguration() const { return _configuration; }
    const Vec2& getImageOffset() const { return _imageOffset; }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);
    ~FontFNT() override;

    BMFontConfiguration* _configuration;
    Vec2 _imageOffset; // points
};

} // namespace kite

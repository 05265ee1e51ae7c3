// kite::Font: the source of a font atlas's letters. Three kinds derive from
// it: bitmap fonts (FontFNT), outline fonts rendered through FreeType
// (FontFreeType) and character maps (FontCharMap). A font fills a
// kite::FontAtlas (createFontAtlas) and answers kerning queries for a text.
//
// Ownership: reference counted. An atlas retains the font that fills it, so a
// font lives as long as its atlases. The glyph-collection string returned by
// getCurrentGlyphCollection belongs to the font (or is static) and stays
// valid until the next setGlyphSet. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace kite {

class FontAtlas;

// Which characters an atlas is prepared with.
enum class GlyphSetKind : int32_t {
    DYNAMIC = 0, // letters are rendered when a text needs them
    NEHE = 1,
    ASCII = 2,
    CUSTOM = 3,  // a caller-supplied UTF-8 string
};

class Font : public Ref {
public:
    // A new atlas (count 1, owned by the caller, not autoreleased) or null.
    virtual FontAtlas* createFontAtlas() = 0;
    // One kerning amount per UTF-16 unit of the text (new[]'d, the caller
    // delete[]s it), with the unit count in outNumLetters; null for an empty
    // text. Each amount sits at the index of the second letter of its pair.
    virtual int* kerningForText(const std::u16string& text, int& outNumLetters) const = 0;
    // The custom string when one is stored, else the built-in set of the
    // kind (ASCII or NEHE), else null.
    virtual const char* getCurrentGlyphCollection() const;
    // Line height in pixels; 0 for fonts that do not know one.
    virtual int getFontMaxHeight() const { return 0; }

    // Frees the previous custom string. NEHE and ASCII store none; the other
    // kinds copy `customGlyphs` when given.
    void setGlyphSet(GlyphSetKind kind, const char* customGlyphs = nullptr);
    GlyphSetKind getGlyphSetKind() const { return _glyphSetKind; }

    // The two built-in sets as UTF-8: NEHE is U+0021..U+007E then U+0020
    // (95 characters); ASCII is U+0022, U+0021, U+0023..U+007E,
    // U+00A1..U+00FE, then U+0020 (189 characters).
    static const char* neheGlyphs();
    static const char* asciiGlyphs();

protected:
    Font() = default;
    ~Font() override;

    GlyphSetKind _glyphSetKind = GlyphSetKind::ASCII;
    char* _customGlyphs = nullptr;
};

} // namespace kite

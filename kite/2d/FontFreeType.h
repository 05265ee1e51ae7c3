// kite::FontFreeType: the font for TrueType and OpenType files, rendered
// through FreeType. It opens a face on the file's bytes at a size and renders
// glyphs on demand: plain 8-bit coverage, coverage turned into a distance
// field, or coverage together with a stroked outline (two bytes a pixel).
// Its atlas asks it for each new letter and lets it copy the letter into a
// page.
//
// Ownership:
// - create() returns a font with count 1 that is NOT autoreleased: that
//   creation reference passes to the atlas made by createFontAtlas(), after
//   which the atlas holds the font. A caller that never makes an atlas
//   releases the font itself.
// - A file's bytes are read once and shared by every font of that name (the
//   font-data cache, counted per font); they are freed when the last such
//   font goes. createWithData() puts caller-supplied bytes into that cache.
// - The FreeType library is initialised on first need. shutdownFreeType()
//   releases it; while fonts still hold faces the release waits for the last
//   of them, so no face outlives its library.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Font.h"
#include "base/Data.h"
#include "base/math/Geometry.h"

// FreeType's handles, without its headers.
typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_StrokerRec_* FT_Stroker;

namespace kite {

// Side of a font-atlas page in pixels.
constexpr int kFontAtlasPageSize = 512;

// One rendered glyph.
struct GlyphBitmap {
    // width x height pixels of bytesPerPixel bytes, rows top to bottom, no
    // padding. With an outline: outline coverage, then letter coverage.
    std::vector<unsigned char> pixels;
    long width = 0;
    long height = 0;
    int bytesPerPixel = 1;
    // Left bearing x, minus the top bearing y, width and height, in pixels.
    Rect rect;
    // Pen movement after the glyph, in pixels.
    int advance = 0;

    bool hasImage() const { return !pixels.empty(); }
};

class FontFreeType : public Font {
public:
    // Opens `fontName` (read through the file utilities) at `fontSize`
    // points. Null when the file cannot be read, the face cannot be opened,
    // has no Unicode character map or the size cannot be set.
    static FontFreeType* create(const std::string& fontName, int fontSize, GlyphSetKind glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false,
                                int outline = 0);
    // The same from font bytes in memory, cached under `fontName` (bytes
    // already cached under that name are used instead).
    static FontFreeType* createWithData(const std::string& fontName, const Data& bytes, int fontSize,
                                        GlyphSetKind glyphs, const char* customGlyphs,
                                        bool distanceFieldEnabled = false, int outline = 0);

    // Releases the FreeType library (at once, or when the last face goes).
    static void shutdownFreeType();
    static bool isFreeTypeInitialized();
    // How many fonts share the cached bytes of `fontName` (0: none cached).
    static int fontDataUseCount(const std::string& fontName);

    FontAtlas* createFontAtlas() override;
    // Amounts sit at the index of the pair's second letter; all zero for a
    // face without kerning data.
    int* kerningForText(const std::u16string& text, int& outNumLetters) const override;
    int getFontMaxHeight() const override;
    virtual int getFontAscender() const;

    // Kerning between two characters in pixels; 0 when either has no glyph.
    int kerningForPair(char16_t first, char16_t second) const;

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    // Stroke width in pixels (0: no outline).
    float getOutlineSize() const { return _outlineSize; }
    const std::string& getFontName() const { return _fontName; }

    // Renders one character. False when there is no face, the character has
    // no glyph or the glyph fails to load or stroke (the advance is 0 then).
    // True with no pixels for an empty glyph such as a space.
    bool renderGlyph(char16_t ch, GlyphBitmap& out) const;
    // Writes a rendered glyph into an atlas page of `pageHeight` rows of
    // kFontAtlasPageSize pixels (one byte a pixel, two with an outline) at
    // (x, y); a distance-field font writes the glyph's distance map, 6
    // pixels wider and taller. Whatever lies outside the page is left out.
    void copyGlyphToPage(unsigned char* page, int pageHeight, int x, int y, const GlyphBitmap& glyph) const;

private:
    FontFreeType(bool distanceFieldEnabled, int outline);
    ~FontFreeType() override;

    bool openFace(const std::string& fontName, int fontSize, const Data* bytes);
    // The stroked border of the character's outline as 8-bit coverage.
    bool renderGlyphBorder(char16_t ch, std::vector<unsigned char>& out, long& width, long& height) const;

    FT_Face _face = nullptr;
    FT_Stroker _stroker = nullptr;
    std::string _fontName;
    bool _dataCached = false;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
};

} // namespace kite

// kite::FontAtlasPool: shares font atlases between labels. Each atlas is
// named after the font file and the parameters that shape it; asking twice
// for the same name gives the same atlas.
//
// Ownership: every acquire returns an atlas with one reference for the
// caller, who hands it back to giveBack exactly once. The pool holds a
// reference of its own to every atlas it keeps, so a kept atlas is never
// destroyed behind its back; it forgets (and releases) an atlas when the
// last caller gives it back. purgeCachedData releases the atlases that only
// the pool still holds. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Font.h"
#include "base/math/Vec2.h"

namespace kite {

class FontAtlas;
class Texture2D;

// The description of an outline font that labels keep.
struct OutlineFontSpec {
    std::string fontFilePath;
    int32_t fontSize = 12;                           // points
    GlyphSetKind glyphs = GlyphSetKind::DYNAMIC;
    const char* customGlyphs = nullptr;              // the caller's UTF-8 string
    bool distanceFieldEnabled = false;
    int32_t outlineSize = 0;                         // pixels

    OutlineFontSpec() = default;
    OutlineFontSpec(const std::string& file, int32_t size, GlyphSetKind kind = GlyphSetKind::DYNAMIC,
                    const char* custom = nullptr, bool distanceField = false, int32_t outline = 0)
        : fontFilePath(file), fontSize(size), glyphs(kind), customGlyphs(custom),
          distanceFieldEnabled(distanceField), outlineSize(outline) {}
};

class FontAtlasPool {
public:
    FontAtlasPool() = delete;

    static FontAtlas* acquireOutline(const OutlineFontSpec& config);
    static FontAtlas* acquireBitmapFont(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* acquireCharMap(const std::string& plistFile);
    static FontAtlas* acquireCharMap(Texture2D* texture, int itemWidth, int itemHeight, int firstChar);
    static FontAtlas* acquireCharMap(const std::string& imageFile, int itemWidth, int itemHeight, int firstChar);

    // Hands one reference back. False (nothing released) for null or an
    // atlas the pool does not keep.
    static bool giveBack(FontAtlas* atlas);
    // Releases every atlas that no caller holds any more.
    static void purgeCachedData();

    // "<file>_<KIND>_[df]<size>", the name an atlas is kept under.
    static std::string atlasKey(const std::string& fontFile, int size, GlyphSetKind kind, bool distanceField);
    // How many atlases the pool keeps (tests).
    static size_t atlasCount();

private:
    static FontAtlas* lookUp(const std::string& key);
    // Keeps a new atlas under the key (the pool takes its own reference).
    static void keep(const std::string& key, FontAtlas* atlas);
};

} // namespace kite

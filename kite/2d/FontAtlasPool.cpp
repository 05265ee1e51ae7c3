/*
 * Keeps one process-wide map from a key string to a font atlas, and each entry holds one reference
 * of its own. Every acquire function builds a key and returns the stored atlas with an extra
 * reference. On a miss, it creates the font and its atlas, stores the atlas with the pool's
 * reference, and hands the creation reference to the caller. giveBack drops a caller's reference
 * and removes the entry once only the pool's is left. purgeCachedData removes every entry that
 * nobody else holds. The map is a function-local static, built on first use.
 */
#include "2d/FontAtlasPool.h"

#include <cstdio>
#include <new>
#include <unordered_map>

#include "2d/FontAtlas.h"
#include "2d/FontCharMap.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"

namespace kite {

namespace {

std::unordered_map<std::string, FontAtlas*>& atlases() {
    static std::unordered_map<std::string, FontAtlas*> map;
    return map;
}


} // namespace

// For example, "a.ttf", size 24, DYNAMIC and no distance field give "a.ttf_DYNAMIC_24"; with a
// distance field the key is "a.ttf_DYNAMIC_df24".
std::string FontAtlasPool::atlasKey(const std::string& fontFile, int size, GlyphSetKind kind, bool distanceField) {
    std::string key = fontFile;
    switch (kind) {
    case GlyphSetKind::DYNAMIC: key += "_DYNAMIC_"; break;
    case GlyphSetKind::NEHE: key += "_NEHE_"; break;
    case GlyphSetKind::ASCII: key += "_ASCII_"; break;
    case GlyphSetKind::CUSTOM: key += "_CUSTOM_"; break;
    default: break;
    }
    if (distanceField) key += "df";
    key += std::to_string(size);
    return key;
}

FontAtlas* FontAtlasPool::lookUp(const std::string& key) {
    const auto it = atlases().find(key);
    if (it == atlases().end()) return nullptr;
    // This reference belongs to the caller, who returns it through giveBack.
    it->second->retain();
    return it->second;
}

void FontAtlasPool::keep(const std::string& key, FontAtlas* atlas) {
    // Called only after lookUp missed, so no earlier entry for the key is overwritten in the shown
    // callers.
    atlas->retain();
    atlases()[key] = atlas;
}

FontAtlas* FontAtlasPool::acquireOutline(const OutlineFontSpec& config) {
    const bool distanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
    // A distance field is used only without an outline, and its size is fixed at 50 / scale (25 at
    // scale 2), whatever the requested font size.
    const int size = distanceField ? static_cast<int>(50.0f / Director::contentScaleOrOne()) : config.fontSize;
    // std::to_string prints the float outline size with six decimals, so outline 2 appends
    // "_outline_2.000000".
    const std::string key = atlasKey(config.fontFilePath, size, GlyphSetKind::DYNAMIC, distanceField) +
                            "_outline_" + std::to_string(config.outlineSize);
    if (FontAtlas* atlas = lookUp(key)) return atlas;

    FontFreeType* font = FontFreeType::create(config.fontFilePath, size, config.glyphs, config.customGlyphs,
                                              distanceField, config.outlineSize);
    if (!font) return nullptr;
    // The font's creation reference passes to the atlas.
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return nullptr;
    keep(key, atlas);
    return atlas;
}

FontAtlas* FontAtlasPool::acquireBitmapFont(const std::string& fntFile, const Vec2& imageOffset) {
    // Bitmap fonts are keyed by file name alone, with size 0 and the CUSTOM tag.
    const std::string key = atlasKey(fntFile, 0, GlyphSetKind::CUSTOM, false);
    if (FontAtlas* atlas = lookUp(key)) return atlas;
    FontFNT* font = FontFNT::create(fntFile, imageOffset);
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return nullptr;
    keep(key, atlas);
    return atlas;
}

FontAtlas* FontAtlasPool::acquireCharMap(const std::string& plistFile) {
    const std::string key = atlasKey(plistFile, 0, GlyphSetKind::CUSTOM, false);
    if (FontAtlas* atlas = lookUp(key)) return atlas;
    FontCharMap* font = FontCharMap::create(plistFile);
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return nullptr;
    keep(key, atlas);
    return atlas;
}

FontAtlas* FontAtlasPool::acquireCharMap(Texture2D* texture, int itemWidth, int itemHeight, int firstChar) {
    if (!texture) return nullptr;
    char name[256];
    // A texture is identified by its GL name together with the grid and the first character.
    std::snprintf(name, sizeof name, "name:%u_%d_%d_%d", texture->getNameForDrawing(), itemWidth, itemHeight, firstChar);
    const std::string key = atlasKey(name, 0, GlyphSetKind::CUSTOM, false);
    if (FontAtlas* atlas = lookUp(key)) return atlas;
    FontCharMap* font = FontCharMap::create(texture, itemWidth, itemHeight, firstChar);
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return nullptr;
    keep(key, atlas);
    return atlas;
}

FontAtlas* FontAtlasPool::acquireCharMap(const std::string& imageFile, int itemWidth, int itemHeight,
                                         int firstChar) {
    char name[250];
    std::snprintf(name, sizeof name, "name:%s_%d_%d_%d", imageFile.c_str(), itemWidth, itemHeight, firstChar);
    const std::string key = atlasKey(name, 0, GlyphSetKind::CUSTOM, false);
    if (FontAtlas* atlas = lookUp(key)) return atlas;
    FontCharMap* font = FontCharMap::create(imageFile, itemWidth, itemHeight, firstChar);
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return nullptr;
    keep(key, atlas);
    return atlas;
}

bool FontAtlasPool::giveBack(FontAtlas* atlas) {
    if (!atlas) return false;
    auto& map = atlases();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second != atlas) continue;
        // The caller's reference goes first, so a count of 1 afterwards means only the pool still
        // holds it.
        atlas->release();
        if (atlas->getReferenceCount() == 1) {
            // Only the pool's own reference is left: nobody uses it.
            map.erase(it);
            atlas->release();
        }
        // keep stores an atlas under one key, so the search stops at the first match.
        return true;
    }
    return false;
}

void FontAtlasPool::purgeCachedData() {
    auto& map = atlases();
    for (auto it = map.begin(); it != map.end();) {
        // A count of 1 is the pool's own reference: no label is using this atlas.
        if (it->second->getReferenceCount() == 1) {
            FontAtlas* atlas = it->second;
            // erase returns the following iterator, so the loop continues without touching the
            // removed entry.
            it = map.erase(it);
            atlas->release();
        } else {
            ++it;
        }
    }
}

size_t FontAtlasPool::atlasCount() {
    return atlases().size();
}

} // namespace kite

/*
 * Builds bitmap fonts and their atlases from parsed descriptors. create takes the shared
 * configuration from the configuration cache and checks that the page image loads before making
 * the font. The font retains that configuration, so purging the cache does not free it.
 * createFontAtlas later turns each character record into a letter in points and looks the page
 * image up again for the atlas's only page.
 */
#include "2d/FontFNT.h"

#include <new>

#include "2d/FontAtlas.h"
#include "2d/FontFNTConfiguration.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

Texture2D* pageTexture(const BMFontConfiguration& configuration) {
    if (!Director::hasInstance()) return nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    FileUtils* files = FileUtils::getInstance();
    if (!cache || !files) return nullptr;
    // The page's name comes from the descriptor: it is loaded only from a
    // resource folder, links in it followed (refusals logged once).
    const std::string page =
        files->fullPathOfNameInResourceFile(configuration.getAtlasName(), configuration.getDescriptorName());
    // An empty name from the resource lookup means the page was refused, so no image is loaded.
    return page.empty() ? nullptr : cache->addImage(page);
}

} // namespace

FontFNT* FontFNT::create(const std::string& fntFile, const Vec2& imageOffset) {
    BMFontConfiguration* configuration = fntConfigurationFor(fntFile);
    if (!configuration) {
        return nullptr;
    }
    // Checked here so that a font whose page cannot load is never made; the font itself does not
    // keep the texture.
    if (!pageTexture(*configuration)) {
        return nullptr;
    }
    FontFNT* font = new (std::nothrow) FontFNT(configuration, imageOffset);
    if (!font) {
        log("FontFNT: out of memory for '%s'", fntFile.c_str());
        return nullptr;
    }
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData() {
    purgeFntConfigurations();
}

// The offset is stored in points: with a content scale of 2, an offset of (4, 6) becomes (2, 3).
FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration), _imageOffset(imageOffset / Director::contentScaleOrOne()) {
    _configuration->retain();
}

FontFNT::~FontFNT() {
    _configuration->release();
}

int FontFNT::kerningForPair(char16_t first, char16_t second) const {
    return _configuration->kerningAmount(static_cast<uint16_t>(first), static_cast<uint16_t>(second));
}

int* FontFNT::kerningForText(const std::u16string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) return nullptr;
    int* kernings = new (std::nothrow) int[text.size()]();
    if (!kernings) {
        log("FontFNT: out of memory for the kerning of %zu letters", text.size());
        return nullptr;
    }
    // Between the two letters of a pair: the second one moves, so the gap
    // inside the pair changes.
    if (_configuration->hasKerning()) {
        // kernings[0] stays 0; for the text "AV", the amount of the pair (A, V) goes to index 1.
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            kernings[i + 1] = kerningForPair(text[i], text[i + 1]);
        }
    }
    return kernings;
}

FontAtlas* FontFNT::createFontAtlas() {
    const auto* characters = _configuration->getCharacterSet();
    // A descriptor without letters or line height gives no atlas rather than an empty one.
    if (_configuration->getFontDefinitions().empty() || !characters || characters->empty() ||
        _configuration->getCommonHeight() == 0) {
        return nullptr;
    }
    FontAtlas* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas) {
        log("FontFNT: out of memory for an atlas");
        return nullptr;
    }
    atlas->setLineHeight(static_cast<float>(_configuration->getCommonHeight()));

    const float scale = Director::contentScaleOrOne();
    for (const FntCharRecord& record : _configuration->getFontDefinitions()) {
        AtlasLetter letter;
        // Codes above 16 bits are cut: 0x1F600 becomes 0xF600.
        letter.character = static_cast<char16_t>(record.id & 0xFFFF);
        // Texture rectangles are divided by the content scale to get points; offsets and advance
        // are used unscaled.
        letter.U = record.rect.origin.x / scale + _imageOffset.x;
        letter.V = record.rect.origin.y / scale + _imageOffset.y;
        letter.width = record.rect.size.width / scale;
        letter.height = record.rect.size.height / scale;
        letter.offsetX = record.xoffset;
        letter.offsetY = record.yoffset;
        letter.textureID = 0;
        letter.validDefinition = true;
        letter.xAdvance = record.xadvance;
        atlas->addLetter(letter);
    }

    Texture2D* texture = pageTexture(*_configuration);
    if (!texture) {
        // The caller never sees this atlas, so its one reference is dropped here.
        atlas->release();
        return nullptr;
    }
    atlas->addPage(texture, 0);
    return atlas;
}

} // namespace kite

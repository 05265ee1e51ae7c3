#include "2d/FontCharMap.h"

#include <climits>
#include <new>

#include "2d/FontAtlas.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Value.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

const Value& entry(const ValueMap& dict, const char* key) {
    static const Value none;
    const auto it = dict.find(key);
    return it == dict.end() ? none : it->second;
}

Texture2D* loadImage(const std::string& file) {
    if (!Director::hasInstance()) return nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return cache ? cache->addImage(file) : nullptr;
}

// A cell's size in the list, in pixels, as points. Only a damaged list
// holds a size past what an int can hold in points (2147483647 is 2^31 as a
// float): it stays the largest int, a cell no image can fill.
int pointsOf(int pixels, float scale) {
    const float points = static_cast<float>(pixels) / scale;
    if (!(points < 2147483648.0f)) return INT_MAX;  // NaN too
    if (points < -2147483648.0f) return INT_MIN;
    return static_cast<int>(points);
}

} // namespace

bool readCharMapSpec(const std::string& plistFile, CharMapSpec& out) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return false;
    const std::string fullPath = files->fullPathForFilename(plistFile);
    // The list's folder; a list in the current folder finds its image there.
    const size_t slash = fullPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);

    const ValueMap dict = files->getValueMapFromFile(plistFile);
    const float scale = Director::contentScaleOrOne();
    const std::string image = entry(dict, "textureFilename").asString();
    if (!files->isNameInsideResources(folder, image)) {
        files->logOnce("FontCharMap: the image %s named in %s leaves the resource folders; refused", image.c_str(),
                       plistFile.c_str());
        return false;
    }
    // A full path that stays inside needs no folder in front.
    out.imageFile = files->isAbsolutePath(image) ? image : folder + image;
    out.itemWidth = pointsOf(entry(dict, "itemWidth").asInt(), scale);
    out.itemHeight = pointsOf(entry(dict, "itemHeight").asInt(), scale);
    out.firstChar = entry(dict, "firstChar").asInt();
    return true;
}

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    CharMapSpec spec;
    if (!readCharMapSpec(plistFile, spec)) return nullptr;
    // The image's name comes from the list: it is loaded only from a
    // resource folder, links in it followed (refusals logged once).
    const std::string image = FileUtils::getInstance()->fullPathOfNameInResourceFile(spec.imageFile, plistFile);
    if (image.empty()) return nullptr;
    Texture2D* texture = loadImage(image);
    if (!texture) return nullptr;
    return create(texture, spec.itemWidth, spec.itemHeight, spec.firstChar);
}

FontCharMap* FontCharMap::create(const std::string& imageFile, int itemWidth, int itemHeight, int firstChar) {
    Texture2D* texture = loadImage(imageFile);
    if (!texture) return nullptr;
    return create(texture, itemWidth, itemHeight, firstChar);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int firstChar) {
    // A cell without size would divide the image by zero.
    if (!texture || itemWidth <= 0 || itemHeight <= 0) {
        log("FontCharMap: a character map needs a texture and cells of positive size (%d x %d)", itemWidth,
            itemHeight);
        return nullptr;
    }
    FontCharMap* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, firstChar);
    if (!font) {
        log("FontCharMap: out of memory");
        return nullptr;
    }
    font->autorelease();
    return font;
}

int* FontCharMap::kerningForText(const std::u16string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) return nullptr;
    int* kernings = new (std::nothrow) int[text.size()]();
    if (!kernings) log("FontCharMap: out of memory for the kerning of %zu letters", text.size());
    return kernings;
}

FontAtlas* FontCharMap::createFontAtlas() {
    FontAtlas* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas) {
        log("FontCharMap: out of memory for an atlas");
        return nullptr;
    }
    const Size size = _texture->getContentSize();
    const int rows = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    const int columns = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    const float scale = Director::contentScaleOrOne();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            AtlasLetter letter;
            letter.character = static_cast<char16_t>((_firstChar + row * columns + column) & 0xFFFF);
            letter.U = static_cast<float>(column * _itemWidth);
            letter.V = static_cast<float>(row * _itemHeight);
            letter.width = static_cast<float>(_itemWidth);
            letter.height = static_cast<float>(_itemHeight);
            letter.textureID = 0;
            letter.validDefinition = true;
            letter.xAdvance = static_cast<int>(static_cast<float>(_itemWidth) * scale);
            atlas->addLetter(letter);
        }
    }
    atlas->addPage(_texture, 0);
    return atlas;
}

} // namespace kite

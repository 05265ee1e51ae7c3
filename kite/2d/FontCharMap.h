// kite::FontCharMap: the font for a character map, one image of equally
// sized cells holding consecutive character codes from left to right and
// top to bottom. It is described by a property list ("textureFilename",
// "itemWidth", "itemHeight", "firstChar") or directly by an image or a
// texture with the cell size and the first character.
//
// Ownership: reference counted; create functions return autoreleased fonts.
// The font does not retain its texture: the texture cache (or the caller of
// the texture form) keeps it alive until the atlas, which retains it, is
// made. Main thread only.
#pragma once

#include <string>

#include "2d/Font.h"

namespace kite {

class Texture2D;

// What a character-map property list says.
struct CharMapSpec {
    std::string imageFile;  // the folder of the list + "textureFilename" (a full path as it is)
    int itemWidth = 0;      // points
    int itemHeight = 0;     // points
    int firstChar = 0;
};

// Reads the property list `plistFile`: the image is looked up beside the
// list (a list named without any folder looks in the current folder), the
// cell size is divided by the content scale factor; a missing key reads as
// "" or 0. False when the file utilities are not available, or when the
// image's name leaves the resource folders by its spelling (logged once).
bool readCharMapSpec(const std::string& plistFile, CharMapSpec& out);

class FontCharMap : public Font {
public:
    // From a property list; null when the image cannot be loaded or a cell
    // size is not positive.
    static FontCharMap* create(const std::string& plistFile);
    // From an image file loaded through the texture cache (sizes as given).
    static FontCharMap* create(const std::string& imageFile, int itemWidth, int itemHeight, int firstChar);
    // On a texture the caller keeps alive.
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int firstChar);

    // No kerning: zeros, one per UTF-16 unit; null for an empty text.
    int* kerningForText(const std::u16string& text, int& outNumLetters) const override;
    // One letter per whole cell of the texture, page 0 the texture.
    FontAtlas* createFontAtlas() override;

    Texture2D* getTexture() const { return _texture; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    int getFirstChar() const { return _firstChar; }

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int firstChar)
        : _texture(texture), _itemWidth(itemWidth), _itemHeight(itemHeight), _firstChar(firstChar) {}

    Texture2D* _texture;
    int _itemWidth;
    int _itemHeight;
    int _firstChar;
};

} // namespace kite

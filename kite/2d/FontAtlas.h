// kite::FontAtlas: the glyph pages of one font and one letter definition per
// character, saying where the character's image lies in which page and how
// to place it. Bitmap fonts and character maps fill it once from their
// image; an outline font's atlas starts with one empty 512 x 512 page and
// renders letters into it on demand (renderMissingLetters), adding rows and
// pages as they fill up. A letter never writes past its page: one that does
// not fit in the row starts a new row, one that does not fit in the page
// starts a new page, and one larger than a whole page is kept without an
// image (it still advances the pen).
//
// Ownership: reference counted; labels obtain atlases from FontAtlasPool and
// hand them back there. The atlas retains its font and every page texture
// (addPage), and owns the CPU copy of the page being filled. Pointers from
// getPage / getPages stay valid while the atlas lives. Main thread only (GL).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace kite {

class Font;
class FontFreeType;
class Texture2D;

// One letter of an atlas.
struct AtlasLetter {
    char16_t character = 0;
    // Top-left corner and size of the letter's image in its page, points.
    float U = 0.0f;
    float V = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // From the pen to the image's left edge, and from the top of the line
    // down to the image's top edge, pixels.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int32_t textureID = 0; // page number
    bool validDefinition = false;
    int32_t xAdvance = 0;  // pixels
};

class FontAtlas : public Ref {
public:
    static constexpr int kPageSize = 512;

    // Retains the font; an outline font also gets its first, empty page.
    explicit FontAtlas(Font& font);
    ~FontAtlas() override;

    // Stores the definition under its character, replacing an earlier one.
    void addLetter(const AtlasLetter& letter);
    // Copies the stored definition; without one only the out definition's
    // valid flag is cleared and the result is false.
    bool findLetter(char16_t character, AtlasLetter& out) const;
    size_t letterCount() const { return _letters.size(); }

    // Renders the letters of the text that have no definition yet into the
    // pages and uploads the rows that changed, once. False for fonts that
    // are not outline fonts.
    bool renderMissingLetters(const std::u16string& text);

    // Retains the texture and stores it as that page.
    void addPage(Texture2D* texture, int page);
    Texture2D* getPage(int page) const;
    const std::unordered_map<intptr_t, Texture2D*>& getPages() const { return _pages; }
    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float height) { _lineHeight = height; }
    Font* getFont() const { return _font; }
    // Page being filled and where the next letter goes in it (pixels).
    int getCurrentPage() const { return _currentPage; }
    float getCurrentPageOriginX() const { return _originX; }
    float getCurrentPageOriginY() const { return _originY; }

private:
    bool preparePage(bool first);
    void uploadRows(int fromRow, int rowCount);

    std::unordered_map<intptr_t, Texture2D*> _pages;
    std::unordered_map<char16_t, AtlasLetter> _letters;
    float _lineHeight = 0.0f;
    Font* _font = nullptr;
    FontFreeType* _outlineFont = nullptr; // the font, when it is an outline font
    int _currentPage = 0;
    std::vector<unsigned char> _pageData;
    float _originX = 0.0f;
    float _originY = 0.0f;
    // Height of the row being filled: the line height, or more when a
    // letter is taller.
    float _rowHeight = 0.0f;
    float _letterPadding = 0.0f;
    int _fontAscender = 0;
    int _bytesPerPixel = 1;
};

} // namespace kite

/*
 * Retains its font and keeps a map of retained page textures. For an outline font, it also keeps a
 * CPU copy of the page being filled. The constructor sizes lines from the outline font and
 * prepares page 0. renderMissingLetters then walks the text, asks the font to render each
 * character that has no definition yet, and copies the image to the pen position (_originX,
 * _originY) in the CPU page. It wraps to new rows and pages as they fill, and it uploads to the
 * current page's texture only the rows this call touched. The destructor releases every page and
 * then the font.
 */
#include "2d/FontAtlas.h"

#include <algorithm>
#include <new>

#include "2d/Font.h"
#include "2d/FontDistanceField.h"
#include "2d/FontFreeType.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"

namespace kite {

FontAtlas::FontAtlas(Font& font) : _font(&font) {
    _font->retain();
    _outlineFont = dynamic_cast<FontFreeType*>(_font);
    // Other fonts keep a line height of 0 and get no page here.
    if (!_outlineFont) {
        return;
    }
    _lineHeight = static_cast<float>(_outlineFont->getFontMaxHeight());
    _fontAscender = _outlineFont->getFontAscender();
    if (_outlineFont->isDistanceFieldEnabled()) {
        // The padding is split evenly around the image: offsetX and offsetY below shift by half of
        // it.
        _letterPadding = 2.0f * kDistanceMapSpread;
    }
    if (_outlineFont->getOutlineSize() > 0.0f) {
        _lineHeight += 2.0f * _outlineFont->getOutlineSize();
        // An outline widens the line on both sides: a 20 px line with outline 2 becomes 24 px. The
        // page then holds two bytes per pixel (AI88).
        _bytesPerPixel = 2;
    }
    _rowHeight = _lineHeight;
    preparePage(true);
}

FontAtlas::~FontAtlas() {
    for (auto& page : _pages) {
        page.second->release();
    }
    _font->release();
}

bool FontAtlas::preparePage(bool first) {
    try {
        // A zero-filled page is 512 x 512 x 1 = 262144 bytes, or twice that with an outline. On
        // failure the buffer is left empty, which renderMissingLetters treats as "cannot render".
        _pageData.assign(static_cast<size_t>(kPageSize * kPageSize * _bytesPerPixel), 0);
    } catch (const std::bad_alloc&) {
        log("FontAtlas: out of memory for a glyph page");
        _pageData.clear();
        return false;
    }
    Texture2D* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        log("FontAtlas: out of memory for a glyph page");
        return false;
    }
    // Only pages made after the first get anti-alias parameters before their data is set.
    if (!first) {
        texture->setAntiAliasTexParameters();
    }
    const Texture2D::PixelFormat format =
        _bytesPerPixel == 2 ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8;
    texture->initWithData(_pageData.data(), static_cast<int64_t>(_pageData.size()), format, kPageSize, kPageSize,
                          Size(kPageSize, kPageSize));
    addPage(texture, _currentPage);
    // addPage took its own reference, so dropping the creation reference leaves the map as the
    // only owner.
    texture->release();
    return true;
}

void FontAtlas::addLetter(const AtlasLetter& letter) {
    _letters[letter.character] = letter;
}

bool FontAtlas::findLetter(char16_t character, AtlasLetter& out) const {
    const auto it = _letters.find(character);
    if (it == _letters.end()) {
        // Only the flag is written; the out definition's other fields keep whatever the caller had
        // in them.
        out.validDefinition = false;
        return false;
    }
    out = it->second;
    return true;
}

void FontAtlas::addPage(Texture2D* texture, int page) {
    // Retaining first keeps the texture alive when the same texture is stored again for a page
    // that already holds it.
    texture->retain();
    auto it = _pages.find(page);
    if (it != _pages.end()) {
        it->second->release();
        it->second = texture;
    } else {
        _pages.emplace(page, texture);
    }
}

Texture2D* FontAtlas::getPage(int page) const {
    const auto it = _pages.find(page);
    return it == _pages.end() ? nullptr : it->second;
}

void FontAtlas::uploadRows(int fromRow, int rowCount) {
    fromRow = std::max(fromRow, 0);
    // Both values are clamped to the page: fromRow 500 with rowCount 40 uploads only 12 rows.
    rowCount = std::min(rowCount, kPageSize - fromRow);
    Texture2D* texture = getPage(_currentPage);
    if (!texture || rowCount <= 0 || _pageData.empty()) return;
    const size_t rowBytes = static_cast<size_t>(kPageSize * _bytesPerPixel);
    // Rows are contiguous in the CPU page, so the source starts fromRow x rowBytes in, and each
    // row is uploaded at full page width.
    texture->updateWithData(_pageData.data() + static_cast<size_t>(fromRow) * rowBytes, 0, fromRow, kPageSize,
                            rowCount);
}

bool FontAtlas::renderMissingLetters(const std::u16string& text) {
    if (!_outlineFont) {
        return false;
    }
    if (_pageData.empty()) {
        return true; // no page could be made: nothing can be rendered
    }
    // Pen positions are in pixels; dividing by the content scale turns U, V, width and height into
    // points.
    const float scale = Director::contentScaleOrOne();
    const float padding = _letterPadding;
    // startY is the first row this call can write to; the uploads cover from there down.
    int startY = static_cast<int>(_originY);
    bool added = false;

    for (char16_t c : text) {
        // A character repeated in the text is rendered once, because its definition is stored
        // before the next one is reached.
        if (_letters.count(c)) continue;
        AtlasLetter letter;
        letter.character = c;
        GlyphBitmap glyph;
        const bool rendered = _outlineFont->renderGlyph(c, glyph);
        const float w = glyph.rect.size.width + padding;
        const float h = glyph.rect.size.height + padding;
        if (rendered && glyph.hasImage() && w <= kPageSize && h <= kPageSize) {
            letter.validDefinition = true;
            letter.offsetX = glyph.rect.origin.x + padding / 2.0f;
            letter.offsetY = static_cast<float>(_fontAscender) + glyph.rect.origin.y - padding / 2.0f;
            letter.xAdvance = glyph.advance;

            // Row wrap: at pen x 500, a 20 px wide letter would reach 520 > 512, so it moves to
            // the next row at originY + rowHeight.
            if (_originX + w > kPageSize) {
                _originY += _rowHeight;
                _originX = 0.0f;
                _rowHeight = _lineHeight;
            }
            // A new row must leave room for a whole line as well as the letter. Otherwise the rows
            // written so far are uploaded and the pen moves to the top of a fresh page.
            if (_originY + _lineHeight >= kPageSize || _originY + h > kPageSize) {
                // The page is full: send its last rows, start a new one.
                uploadRows(startY, kPageSize - startY);
                ++_currentPage;
                _originX = 0.0f;
                _originY = 0.0f;
                _rowHeight = _lineHeight;
                startY = 0;
                // When the new page cannot be made, this letter and the rest of the text get no
                // definitions. _pageData is then empty, so later calls return at once.
                if (!preparePage(false)) {
                    return true;
                }
            }
            // The row grows to its tallest letter, so the next row starts below every image in
            // this one.
            _rowHeight = std::max(_rowHeight, h);
            _outlineFont->copyGlyphToPage(_pageData.data(), kPageSize, static_cast<int>(_originX),
                                          static_cast<int>(_originY), glyph);
            letter.textureID = _currentPage;
            letter.U = _originX / scale;
            letter.V = _originY / scale;
            letter.width = w / scale;
            letter.height = h / scale;
            // The extra pixel leaves a one-pixel gap between neighbouring images.
            _originX += w + 1.0f;
        } else {
            if (rendered && glyph.hasImage()) {
                log("FontAtlas: the letter U+%04X is larger than a glyph page and is drawn as a gap",
                    static_cast<unsigned>(c));
            }
            // A letter without an image counts as valid only when it moves the pen.
            letter.validDefinition = glyph.advance != 0;
            letter.xAdvance = glyph.advance;
            _originX += 1.0f;
        }
        addLetter(letter);
        added = true;
    }
    if (added) {
        // Uploads from startY through the bottom of the current row: with startY 0, originY 24 and
        // rowHeight 24, that is 48 rows.
        uploadRows(startY, static_cast<int>(_originY + _rowHeight) - startY);
    }
    return true;
}

} // namespace kite

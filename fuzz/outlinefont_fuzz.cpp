// Outline fonts opened from bytes: FreeType faces on damaged font files,
// glyphs rendered plain, with an outline or as distance fields, kerning,
// and letters written into an atlas page, which must never be overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "2d/FontFreeType.h"
#include "FuzzSupport.h"
#include "base/Data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the kind of font: plain, outlined or distance field.
    const int kind = data[0] % 3;
    kite::Data bytes;
    bytes.copy(data + 1, static_cast<int64_t>(size - 1));
    kite::FontFreeType* font = kite::FontFreeType::createWithData(
        "fuzz.ttf", bytes, 16, kite::GlyphSetKind::DYNAMIC, nullptr, kind == 2, kind == 1 ? 1 : 0);
    if (!font) {
        FUZZ_CHECK(kite::FontFreeType::fontDataUseCount("fuzz.ttf") == 0);
        return 0;
    }
    const int bpp = kind == 1 ? 2 : 1;
    const int rows = 64;
    std::vector<unsigned char> page(static_cast<size_t>(kite::kFontAtlasPageSize * rows * bpp), 0);
    const std::u16string text = u"Ag W.\u00e9\u4e2d";
    int x = 0;
    for (char16_t ch : text) {
        kite::GlyphBitmap glyph;
        if (font->renderGlyph(ch, glyph)) {
            FUZZ_CHECK(glyph.pixels.size() ==
                       static_cast<size_t>(glyph.width * glyph.height * glyph.bytesPerPixel));
            font->copyGlyphToPage(page.data(), rows, x, 3, glyph);
            x += 40;
        } else {
            FUZZ_CHECK(glyph.advance == 0 && !glyph.hasImage());
        }
    }
    int count = 0;
    int* kerning = font->kerningForText(text, count);
    FUZZ_CHECK(count == static_cast<int>(text.size()));
    FUZZ_CHECK(kerning == nullptr || kerning[0] == 0);
    delete[] kerning;
    font->getFontMaxHeight();
    font->release();
    FUZZ_CHECK(kite::FontFreeType::fontDataUseCount("fuzz.ttf") == 0);
    return 0;
}

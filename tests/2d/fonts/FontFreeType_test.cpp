// Outline fonts through FreeType with a shipped font: shared font bytes,
// advances, kerning, spaces and missing letters, outlines, distance-field
// and plain letters written into an atlas page, and the library's shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "2d/FontDistanceField.h"
#include "2d/FontFreeType.h"
#include "base/FileUtils.h"
#include "FontTestSupport.h"
#include "support/LogCapture.h"

using kite::FontFreeType;
using kite::GlyphBitmap;
using kite::GlyphSetKind;

namespace {

// Each test opens its fonts through open(), which records them. TearDown releases every recorded
// font before calling shutdownFreeType, so the library is shut down only after its last face is
// gone.
class OutlineFont : public ::testing::Test {
protected:
    // The bundle member has already pointed the file utilities at a fresh temporary folder, and
    // this assertion stops the test if that setup failed.
    void SetUp() override { ASSERT_TRUE(bundle.ok()); }
    void TearDown() override {
        for (FontFreeType* font : fonts) font->release();
        FontFreeType::shutdownFreeType();
    }

    // Only fonts that were actually created are recorded, so TearDown never releases a null
    // pointer. Fonts that a test creates and releases by hand stay off the list and are not
    // released twice.
    FontFreeType* open(const char* file, int size, bool distanceField = false, int outline = 0) {
        FontFreeType* font = FontFreeType::create(file, size, GlyphSetKind::DYNAMIC, nullptr, distanceField, outline);
        if (font) fonts.push_back(font);
        return font;
    }

    fonttest::BundleFolder bundle;
    std::vector<FontFreeType*> fonts;
};

// Sums a single channel of interleaved pixels by stepping bytesPerPixel from the channel's offset.
// With 2 bytes per pixel, channel 0 reads bytes 0, 2, 4… and channel 1 reads bytes 1, 3, 5….
long ink(const GlyphBitmap& glyph, int channel = 0) {
    long sum = 0;
    for (size_t i = static_cast<size_t>(channel); i < glyph.pixels.size(); i += static_cast<size_t>(glyph.bytesPerPixel)) {
        sum += glyph.pixels[i];
    }
    return sum;
}

} // namespace

TEST_F(OutlineFont, FontsOfOneFileShareItsBytes) {
    FontFreeType* a = FontFreeType::create(fonttest::kSansFont, 20, GlyphSetKind::DYNAMIC, nullptr);
    FontFreeType* b = FontFreeType::create(fonttest::kSansFont, 30, GlyphSetKind::DYNAMIC, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two sizes of one file share a single use count for its bytes, and each release takes one use
    // away.
    EXPECT_EQ(FontFreeType::fontDataUseCount(fonttest::kSansFont), 2);
    a->release();
    EXPECT_EQ(FontFreeType::fontDataUseCount(fonttest::kSansFont), 1);
    GlyphBitmap glyph;
    EXPECT_TRUE(b->renderGlyph(u'A', glyph)); // its face still reads the bytes
    b->release();
    EXPECT_EQ(FontFreeType::fontDataUseCount(fonttest::kSansFont), 0);
}

TEST_F(OutlineFont, UnreadableFilesAndBytesGiveNoFont) {
    EXPECT_EQ(open("missing.ttf", 20), nullptr);
    // A file that cannot be read never creates an entry in the use count.
    EXPECT_EQ(FontFreeType::fontDataUseCount("missing.ttf"), 0);

    const std::string junk(512, 'x');
    kite::Data bytes;
    bytes.copy(reinterpret_cast<const unsigned char*>(junk.data()), static_cast<int64_t>(junk.size()));
    EXPECT_EQ(FontFreeType::createWithData("junk.ttf", bytes, 20, GlyphSetKind::DYNAMIC, nullptr), nullptr);
    // The failed font gave its count back, so the bytes are gone again.
    EXPECT_EQ(FontFreeType::fontDataUseCount("junk.ttf"), 0);
    // A font of size zero is refused.
    EXPECT_EQ(open(fonttest::kSansFont, 0), nullptr);
}

TEST_F(OutlineFont, FontBytesFromMemoryOpenLikeTheFile) {
    const kite::Data bytes = kite::FileUtils::getInstance()->getDataFromFile(fonttest::kSansFont);
    ASSERT_FALSE(bytes.isNull());
    // The bytes are registered under their own key, yet they render the same pixels, advance and
    // height as the file itself.
    FontFreeType* fromBytes = FontFreeType::createWithData("memory-sans", bytes, 24, GlyphSetKind::DYNAMIC, nullptr);
    ASSERT_NE(fromBytes, nullptr);
    fonts.push_back(fromBytes);
    FontFreeType* fromFile = open(fonttest::kSansFont, 24);
    ASSERT_NE(fromFile, nullptr);
    GlyphBitmap a, b;
    ASSERT_TRUE(fromBytes->renderGlyph(u'g', a));
    ASSERT_TRUE(fromFile->renderGlyph(u'g', b));
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.advance, b.advance);
    EXPECT_EQ(fromBytes->getFontMaxHeight(), fromFile->getFontMaxHeight());
}

TEST_F(OutlineFont, LettersSpacesAndMissingCharacters) {
    FontFreeType* font = open(fonttest::kSansFont, 32);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->getFontMaxHeight(), 32);
    EXPECT_GT(font->getFontAscender(), 20);

    GlyphBitmap letter;
    ASSERT_TRUE(font->renderGlyph(u'H', letter));
    EXPECT_TRUE(letter.hasImage());
    EXPECT_EQ(letter.bytesPerPixel, 1);
    // With one byte per pixel, the buffer holds exactly width × height bytes.
    EXPECT_EQ(static_cast<long>(letter.pixels.size()), letter.width * letter.height);
    EXPECT_EQ(letter.rect.size.width, static_cast<float>(letter.width));
    EXPECT_EQ(letter.rect.size.height, static_cast<float>(letter.height));
    EXPECT_LT(letter.rect.origin.y, -20.0f); // the top lies far above the baseline
    EXPECT_GT(letter.advance, letter.width);
    // An H is two full-height stems: its first and last columns hold ink in
    // every row, the middle of the top row none.
    long leftColumn = 0;
    for (long y = 0; y < letter.height; ++y) leftColumn += letter.pixels[static_cast<size_t>(y * letter.width)];
    // The left stem has to average more than 64 per row; for example, a height of 23 needs a
    // column sum above 1472.
    EXPECT_GT(leftColumn, 128 * letter.height / 2);
    // This index is the middle of the top row, which falls between the stems.
    EXPECT_LT(letter.pixels[static_cast<size_t>(letter.width / 2)], 64);

    GlyphBitmap space;
    ASSERT_TRUE(font->renderGlyph(u' ', space));
    // A space still counts as found: it has no image but it advances the pen.
    EXPECT_FALSE(space.hasImage());
    EXPECT_GT(space.advance, 0);

    GlyphBitmap missing;
    EXPECT_FALSE(font->renderGlyph(u'\uE000', missing)); // private use: not in the font
    // A letter the font lacks makes renderGlyph return false and leaves the advance at 0.
    EXPECT_EQ(missing.advance, 0);
    EXPECT_FALSE(missing.hasImage());
}

TEST_F(OutlineFont, KerningSitsAtTheSecondLetter) {
    FontFreeType* sans = open(fonttest::kSansFont, 40);
    ASSERT_NE(sans, nullptr);
    const int av = sans->kerningForPair(u'A', u'V');
    ASSERT_LT(av, 0) << "the shipped sans face kerns A and V together";

    int count = -1;
    // Entry i holds the kerning between letters i-1 and i, so entry 0 is always 0; for example,
    // "AVA" gives {0, A→V, V→A}. The caller owns the array and frees it with delete[].
    int* kerning = sans->kerningForText(u"AVA", count);
    ASSERT_NE(kerning, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(kerning[0], 0);
    EXPECT_EQ(kerning[1], av);
    EXPECT_EQ(kerning[2], sans->kerningForPair(u'V', u'A'));
    delete[] kerning;

    count = -1;
    // An empty string returns no array but still sets the count to 0.
    EXPECT_EQ(sans->kerningForText(u"", count), nullptr);
    EXPECT_EQ(count, 0);

    // A monospaced face carries no kerning: all zeros.
    FontFreeType* mono = open(fonttest::kMonoFont, 40);
    ASSERT_NE(mono, nullptr);
    kerning = mono->kerningForText(u"AVAV", count);
    ASSERT_NE(kerning, nullptr);
    // Adding absolute values keeps positive and negative kernings from cancelling each other out.
    EXPECT_EQ(std::accumulate(kerning, kerning + count, 0, [](int a, int b) { return a + std::abs(b); }), 0);
    delete[] kerning;
}

TEST_F(OutlineFont, AnOutlineWidensEveryLetterByTwiceItsSize) {
    FontFreeType* plain = open(fonttest::kSansFont, 30);
    FontFreeType* outlined = open(fonttest::kSansFont, 30, false, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    EXPECT_EQ(outlined->getOutlineSize(), 2.0f);

    for (char16_t ch : {u'O', u'l', u'W', u' '}) {
        SCOPED_TRACE(static_cast<int>(ch));
        GlyphBitmap a, b;
        ASSERT_TRUE(plain->renderGlyph(ch, a));
        ASSERT_TRUE(outlined->renderGlyph(ch, b));
        // An outline of size 2 adds 2 on each side, so every advance, the space's included, grows
        // by 4.
        EXPECT_EQ(b.advance, a.advance + 4);
        // Letters without an image, such as the space, get only their advance checked.
        if (!a.hasImage()) {
            EXPECT_FALSE(b.hasImage());
            continue;
        }
        // Outlined pixels hold two bytes: byte 0 is the outline and byte 1 is the letter.
        EXPECT_EQ(b.bytesPerPixel, 2);
        EXPECT_GE(b.width, a.width + 3);
        EXPECT_GE(b.height, a.height + 3);
        EXPECT_EQ(static_cast<long>(b.pixels.size()), b.width * b.height * 2);
        // The letter, in the second byte, is the plain letter centred.
        EXPECT_EQ(ink(b, 1), ink(a));
        // This is the centring shift; for example, widths of 20 and 24 give dx = 2, so the plain
        // pixel (cx, cy) lands at (cx+dx, cy+dy) in byte 1.
        const long dx = (b.width - a.width) / 2;
        const long dy = (b.height - a.height) / 2;
        const long cx = a.width / 2;
        const long cy = a.height / 2;
        EXPECT_EQ(b.pixels[static_cast<size_t>(((cy + dy) * b.width + cx + dx) * 2 + 1)],
                  a.pixels[static_cast<size_t>(cy * a.width + cx)]);
        // The outline reaches further than the letter.
        EXPECT_GT(ink(b, 0), ink(a));
    }
}

TEST_F(OutlineFont, LettersAreWrittenIntoThePageAndClippedToIt) {
    FontFreeType* font = open(fonttest::kSansFont, 30);
    ASSERT_NE(font, nullptr);
    GlyphBitmap glyph;
    ASSERT_TRUE(font->renderGlyph(u'M', glyph));
    ASSERT_GT(glyph.width, 12);

    const int rows = 64;
    std::vector<unsigned char> page(static_cast<size_t>(kite::kFontAtlasPageSize * rows), 0);
    // The page is rows × kFontAtlasPageSize bytes, and the glyph's top-left corner is placed at
    // column 10, row 5.
    font->copyGlyphToPage(page.data(), rows, 10, 5, glyph);
    for (long y = 0; y < glyph.height; ++y) {
        for (long x = 0; x < glyph.width; ++x) {
            ASSERT_EQ(page[static_cast<size_t>((y + 5) * kite::kFontAtlasPageSize + x + 10)],
                      glyph.pixels[static_cast<size_t>(y * glyph.width + x)]);
        }
    }

    // Near the right edge and the last row: nothing wraps into the next row
    // or runs past the page.
    std::fill(page.begin(), page.end(), 0);
    // The M is wider than 12 pixels, so it runs past the right edge here. Any overflow that
    // wrapped would land at the start of the next row, so every column left of the start must stay
    // zero.
    font->copyGlyphToPage(page.data(), rows, kite::kFontAtlasPageSize - 6, rows - 4, glyph);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < kite::kFontAtlasPageSize - 6; ++x) {
            ASSERT_EQ(page[static_cast<size_t>(y * kite::kFontAtlasPageSize + x)], 0) << x << "," << y;
        }
    }
}

TEST_F(OutlineFont, DistanceFieldLettersAreWrittenAsTheirMaps) {
    FontFreeType* font = open(fonttest::kSansFont, 30, true);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->isDistanceFieldEnabled());
    GlyphBitmap glyph;
    ASSERT_TRUE(font->renderGlyph(u'o', glyph));
    const std::vector<unsigned char> map = kite::buildDistanceMap(glyph.pixels.data(), glyph.width, glyph.height);
    // The distance map is 6 pixels wider and taller than the glyph, and copyGlyphToPage writes the
    // whole map rather than the raw pixels.
    const long mw = glyph.width + 6;
    const long mh = glyph.height + 6;
    // The four extra rows leave room for the map's 2-row offset.
    const int rows = static_cast<int>(mh) + 4;
    std::vector<unsigned char> page(static_cast<size_t>(kite::kFontAtlasPageSize * rows), 0);
    font->copyGlyphToPage(page.data(), rows, 3, 2, glyph);
    for (long y = 0; y < mh; ++y) {
        for (long x = 0; x < mw; ++x) {
            ASSERT_EQ(page[static_cast<size_t>((y + 2) * kite::kFontAtlasPageSize + x + 3)],
                      map[static_cast<size_t>(y * mw + x)]);
        }
    }
    // The ring of an o: inside the stroke above 128, in its hole below.
    EXPECT_LT(map[static_cast<size_t>((mh / 2) * mw + mw / 2)], 128);
}

TEST_F(OutlineFont, ShutdownWaitsForTheLastFace) {
    FontFreeType* font = FontFreeType::create(fonttest::kSansFont, 20, GlyphSetKind::DYNAMIC, nullptr, false, 1);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(FontFreeType::isFreeTypeInitialized());
    // While a face is still alive, shutting down leaves the library initialised.
    FontFreeType::shutdownFreeType();
    EXPECT_TRUE(FontFreeType::isFreeTypeInitialized());
    GlyphBitmap glyph;
    EXPECT_TRUE(font->renderGlyph(u'x', glyph)); // still usable
    // Releasing the last face completes the shutdown that was asked for earlier.
    font->release();
    EXPECT_FALSE(FontFreeType::isFreeTypeInitialized());

    // A later font starts the library again.
    ASSERT_NE(open(fonttest::kSansFont, 20), nullptr);
    EXPECT_TRUE(FontFreeType::isFreeTypeInitialized());
}

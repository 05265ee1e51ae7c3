// Outline-font atlases: letters rendered on demand into rows and pages that
// they never overrun, spaces, letters too large for a page, the rows sent
// to the GPU once per preparation, and prepared glyph sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/FontAtlas.h"
#include "2d/FontFreeType.h"
#include "FontAtlasTestSupport.h"
#include "renderer/Texture2D.h"
#include "support/GLCallRecorder.h"
#include "support/LogCapture.h"

using kite::AtlasLetter;
using kite::FontAtlas;
using kite::FontFreeType;
using kite::GlyphSetKind;

namespace {

// It owns the atlases that make returns. They are released before EngineTest::TearDown drains the
// pool and purges the atlas and configuration caches.
class OutlineAtlas : public fonttest::EngineTest {
protected:
    void TearDown() override {
        for (FontAtlas* atlas : atlases) atlas->release();
        EngineTest::TearDown();
    }

    // It returns null when the outline font cannot be made. Otherwise the test holds the atlas's
    // reference until TearDown.
    FontAtlas* make(int size, bool distanceField = false, int outline = 0,
                    GlyphSetKind glyphs = GlyphSetKind::DYNAMIC) {
        FontFreeType* font = FontFreeType::create(fonttest::kSansFont, size, glyphs, nullptr, distanceField, outline);
        if (!font) return nullptr;
        FontAtlas* atlas = font->createFontAtlas();
        if (atlas) atlases.push_back(atlas);
        return atlas;
    }

    std::vector<FontAtlas*> atlases;
};

// A letter image already checked: its page index and its pixel rectangle.
struct PlacedRect {
    int page;
    float x, y, w, h;
};

// Every letter's image lies inside its page, and no two images of a page
// overlap.
void expectInsideAndApart(FontAtlas& atlas, const std::u16string& text) {
    // Each letter is compared with every earlier letter on the same page. Letters of zero width,
    // such as spaces or letters too large for a page, are skipped.
    std::vector<PlacedRect> rects;
    for (char16_t c : text) {
        AtlasLetter letter;
        // An ASSERT inside a void helper returns only from the helper, not from the test.
        ASSERT_TRUE(atlas.findLetter(c, letter)) << static_cast<int>(c);
        if (letter.width <= 0.0f) continue;
        EXPECT_GE(letter.U, 0.0f);
        EXPECT_GE(letter.V, 0.0f);
        EXPECT_LE(letter.U + letter.width, 512.0f) << static_cast<int>(c);
        EXPECT_LE(letter.V + letter.height, 512.0f) << static_cast<int>(c);
        EXPECT_NE(atlas.getPage(letter.textureID), nullptr);
        for (const PlacedRect& r : rects) {
            if (r.page != letter.textureID) continue;
            // Two rectangles are apart when one lies wholly to one side of the other. Touching
            // edges count as apart: U 0 width 10 and U 10 do not overlap.
            const bool apart = letter.U >= r.x + r.w || r.x >= letter.U + letter.width ||
                               letter.V >= r.y + r.h || r.y >= letter.V + letter.height;
            EXPECT_TRUE(apart) << "letter " << static_cast<int>(c) << " overlaps another on page " << r.page;
        }
        rects.push_back({letter.textureID, letter.U, letter.V, letter.width, letter.height});
    }
}

// 26 capitals, 26 lower-case letters and 10 digits: 62 letters.
std::u16string manyLetters() {
    std::u16string text;
    for (char16_t c = u'A'; c <= u'Z'; ++c) text.push_back(c);
    for (char16_t c = u'a'; c <= u'z'; ++c) text.push_back(c);
    for (char16_t c = u'0'; c <= u'9'; ++c) text.push_back(c);
    return text;
}

} // namespace

TEST_F(OutlineAtlas, AFreshAtlasHasOneEmptyPage) {
    FontAtlas* plain = make(24);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->getPages().size(), 1u);
    EXPECT_EQ(plain->getPage(0)->getPixelFormat(), kite::Texture2D::PixelFormat::A8);
    EXPECT_EQ(plain->getPage(0)->getPixelsWide(), 512);
    EXPECT_EQ(plain->getLineHeight(), static_cast<float>(plain->getFont()->getFontMaxHeight()));

    // With an outline of 2 the pages carry two channels, and the line grows by 4, 2 pixels at the
    // top and 2 at the bottom.
    FontAtlas* outlined = make(24, false, 2);
    ASSERT_NE(outlined, nullptr);
    EXPECT_EQ(outlined->getPage(0)->getPixelFormat(), kite::Texture2D::PixelFormat::AI88);
    EXPECT_EQ(outlined->getLineHeight(), plain->getLineHeight() + 4.0f);
}

TEST_F(OutlineAtlas, LettersAreRenderedOnceAndUploadedOnce) {
    FontAtlas* atlas = make(24);
    ASSERT_NE(atlas, nullptr);
    {
        kitetest::GLCallRecorder gl({"TexSubImage2D"});
        // One call for "Hello" sends all its new letters in one upload.
        EXPECT_TRUE(atlas->renderMissingLetters(u"Hello"));
        EXPECT_EQ(gl.count("TexSubImage2D"), 1);
    }
    // The repeated l is stored once.
    EXPECT_EQ(atlas->letterCount(), 4u); // H, e, l, o
    AtlasLetter h, e;
    ASSERT_TRUE(atlas->findLetter(u'H', h));
    ASSERT_TRUE(atlas->findLetter(u'e', e));
    EXPECT_TRUE(h.validDefinition);
    EXPECT_EQ(h.U, 0.0f);
    EXPECT_EQ(h.V, 0.0f);
    // Neighbours on a row are placed one pixel apart.
    EXPECT_EQ(e.U, h.width + 1.0f); // side by side, one pixel apart
    EXPECT_GT(h.xAdvance, 0);
    EXPECT_GT(h.offsetY, 0.0f); // the top of an H lies below the top of the line
    {
        kitetest::GLCallRecorder gl({"TexSubImage2D"});
        // Letters already rendered cause no upload and leave the page origin where it was.
        const float x = atlas->getCurrentPageOriginX();
        EXPECT_TRUE(atlas->renderMissingLetters(u"Hello"));
        EXPECT_EQ(gl.count("TexSubImage2D"), 0);
        EXPECT_EQ(atlas->getCurrentPageOriginX(), x);
    }
}

TEST_F(OutlineAtlas, ASpaceIsValidWithoutAnImage) {
    FontAtlas* atlas = make(24);
    ASSERT_NE(atlas, nullptr);
    atlas->renderMissingLetters(u"A");
    const float x = atlas->getCurrentPageOriginX();
    atlas->renderMissingLetters(u" ");
    AtlasLetter space;
    ASSERT_TRUE(atlas->findLetter(u' ', space));
    EXPECT_TRUE(space.validDefinition);
    EXPECT_EQ(space.width, 0.0f);
    EXPECT_EQ(space.height, 0.0f);
    EXPECT_GT(space.xAdvance, 0);
    // A space has no image, yet it still moves the origin by the one-pixel gap.
    EXPECT_EQ(atlas->getCurrentPageOriginX(), x + 1.0f);

    // This private-use character has no glyph in the font. It is recorded as invalid with no
    // advance.
    atlas->renderMissingLetters(u"\uE000");
    AtlasLetter missing;
    ASSERT_TRUE(atlas->findLetter(u'\uE000', missing));
    EXPECT_FALSE(missing.validDefinition);
    EXPECT_EQ(missing.xAdvance, 0);
}

TEST_F(OutlineAtlas, FullRowsAndPagesContinueOnNewOnes) {
    // Size 90 makes the 62 letters overflow one 512 x 512 page.
    FontAtlas* atlas = make(90);
    ASSERT_NE(atlas, nullptr);
    const std::u16string text = manyLetters();
    atlas->renderMissingLetters(text);
    ASSERT_GE(atlas->getPages().size(), 2u);
    AtlasLetter first, last;
    ASSERT_TRUE(atlas->findLetter(text.front(), first));
    ASSERT_TRUE(atlas->findLetter(text.back(), last));
    EXPECT_EQ(first.textureID, 0);
    EXPECT_GE(last.textureID, 1);
    // Rows lie a line height apart.
    AtlasLetter b;
    bool sawSecondRow = false;
    for (char16_t c : text) {
        ASSERT_TRUE(atlas->findLetter(c, b));
        // The first page-0 letter with V above 0 begins the second row, which starts one line
        // height below the first row at V 0.
        if (b.textureID == 0 && b.V > 0.0f) {
            EXPECT_EQ(b.V, atlas->getLineHeight());
            sawSecondRow = true;
            break;
        }
    }
    EXPECT_TRUE(sawSecondRow);
    expectInsideAndApart(*atlas, text);
}

TEST_F(OutlineAtlas, LettersTallerThanTheLineKeepTheirRowsApart) {
    // Distance-field letters carry 6 pixels of padding; accented capitals
    // reach far above the line, so their rows are taller than a line.
    FontAtlas* atlas = make(12, true);
    ASSERT_NE(atlas, nullptr);
    std::u16string text = u"\u01FA\u01FB\u00C5\u00C4\u00D6\u00DC\u00C9\u00C8\u0130\u00CE\u1E9E\u00C7\u0104\u0122";
    text += manyLetters();
    atlas->renderMissingLetters(text);
    AtlasLetter tall;
    ASSERT_TRUE(atlas->findLetter(u'\u01FA', tall));
    // This guards against a vacuous pass: if no letter were taller than a line, the overlap check
    // would prove nothing.
    EXPECT_GT(tall.height, atlas->getLineHeight()) << "the test needs a letter taller than a line";
    expectInsideAndApart(*atlas, text);
}

TEST_F(OutlineAtlas, ALetterLargerThanAPageIsAGap) {
    // At size 900 a W cannot fit on a page. It stays valid with width 0 and its full advance, so
    // layout still leaves its space, and a line is logged.
    FontAtlas* atlas = make(900);
    ASSERT_NE(atlas, nullptr);
    kitetest::LogCapture log;
    atlas->renderMissingLetters(u"W.");
    AtlasLetter w, dot;
    ASSERT_TRUE(atlas->findLetter(u'W', w));
    EXPECT_TRUE(w.validDefinition);
    EXPECT_EQ(w.width, 0.0f);
    EXPECT_GT(w.xAdvance, 500);
    EXPECT_TRUE(log.contains("too large"));
    ASSERT_TRUE(atlas->findLetter(u'.', dot));
    EXPECT_GT(dot.width, 0.0f); // small letters of the same font still fit
}

TEST_F(OutlineAtlas, GlyphSetsArePreparedWhenTheAtlasIsMade) {
    FontAtlas* atlas = make(16, false, 0, GlyphSetKind::NEHE);
    ASSERT_NE(atlas, nullptr);
    // The NEHE set is rendered when the atlas is made: 95 letters before any renderMissingLetters
    // call.
    EXPECT_EQ(atlas->letterCount(), 95u);
    expectInsideAndApart(*atlas, u"ABCxyz019!~");
}

TEST_F(OutlineAtlas, OnlyOutlineFontsRenderLetters) {
    writeFont("small", fonttest::smallFont());
    FontAtlas* bitmap = kite::FontAtlasPool::acquireBitmapFont("small.fnt");
    ASSERT_NE(bitmap, nullptr);
    // An atlas from a bitmap font returns false. It came from the pool, so it goes back with
    // giveBack, not release.
    EXPECT_FALSE(bitmap->renderMissingLetters(u"A"));
    kite::FontAtlasPool::giveBack(bitmap);
}

// The glyph collections a font prepares its atlas with.
#include <gtest/gtest.h>

#include <string>

#include "2d/Font.h"
#include "base/StringUtils.h"

namespace {

// This is the smallest concrete Font, so only the base class's glyph-set handling is tested; it
// builds no atlas and reports zero kerning.
class PlainFont : public kite::Font {
public:
    kite::FontAtlas* createFontAtlas() override { return nullptr; }
    int* kerningForText(const std::u16string&, int& count) const override {
        count = 0;
        return nullptr;
    }
};

std::u16string utf16(const char* text) {
    std::u16string out;
    // A conversion that fails marks the test failed but still returns whatever was produced.
    EXPECT_TRUE(kite::StringUtils::UTF8ToUTF16(text, out));
    return out;
}

} // namespace

TEST(GlyphSets, BuiltInSetsHoldTheirCharactersInOrder) {
    const std::u16string nehe = utf16(kite::Font::neheGlyphs());
    // The first 94 characters run from '!' to '~', and the space comes last.
    ASSERT_EQ(nehe.size(), 95u);
    EXPECT_EQ(nehe.front(), u'!');
    EXPECT_EQ(nehe[93], u'~');
    EXPECT_EQ(nehe.back(), u' ');

    const std::u16string ascii = utf16(kite::Font::asciiGlyphs());
    ASSERT_EQ(ascii.size(), 189u);
    EXPECT_EQ(ascii.substr(0, 3), u"\"!#");
    // Index 94 begins the characters beyond ASCII, and the space again comes last.
    EXPECT_EQ(ascii[94], u'\u00A1');
    EXPECT_EQ(ascii[187], u'\u00FE');
    EXPECT_EQ(ascii.back(), u' ');
}

TEST(GlyphSets, CustomStringsAreCopiedOnlyForTheirKinds) {
    // Font is reference-counted, so it is freed with release() rather than delete.
    PlainFont* font = new PlainFont();
    // A new font starts with the ASCII set.
    EXPECT_STREQ(font->getCurrentGlyphCollection(), kite::Font::asciiGlyphs());

    std::string custom = "abc";
    font->setGlyphSet(kite::GlyphSetKind::CUSTOM, custom.c_str());
    custom[0] = 'x'; // the font keeps its own copy
    EXPECT_STREQ(font->getCurrentGlyphCollection(), "abc");

    // Every kind except CUSTOM ignores the string that is passed.
    font->setGlyphSet(kite::GlyphSetKind::NEHE, "ignored");
    EXPECT_STREQ(font->getCurrentGlyphCollection(), kite::Font::neheGlyphs());

    font->setGlyphSet(kite::GlyphSetKind::DYNAMIC);
    // DYNAMIC has no fixed collection, so it returns null.
    EXPECT_EQ(font->getCurrentGlyphCollection(), nullptr);
    font->release();
}

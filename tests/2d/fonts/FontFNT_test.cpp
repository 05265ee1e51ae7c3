// Bitmap fonts made into atlases: the text and binary descriptors of one
// font give the same atlas; kerning between the letters of a pair; image
// offsets; fonts without letters or without their page.
#include <gtest/gtest.h>

#include <unistd.h>

#include "2d/FontAtlas.h"
#include "2d/FontFNT.h"
#include "FontAtlasTestSupport.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kite::AtlasLetter;
using kite::FontAtlas;
using kite::FontFNT;

namespace {

class BitmapFont : public fonttest::EngineTest {};

void expectSameLetter(const AtlasLetter& a, const AtlasLetter& b) {
    EXPECT_EQ(a.character, b.character);
    EXPECT_FLOAT_EQ(a.U, b.U);
    EXPECT_FLOAT_EQ(a.V, b.V);
    EXPECT_FLOAT_EQ(a.width, b.width);
    EXPECT_FLOAT_EQ(a.height, b.height);
    EXPECT_FLOAT_EQ(a.offsetX, b.offsetX);
    EXPECT_FLOAT_EQ(a.offsetY, b.offsetY);
    EXPECT_EQ(a.textureID, b.textureID);
    EXPECT_EQ(a.validDefinition, b.validDefinition);
    EXPECT_EQ(a.xAdvance, b.xAdvance);
}

} // namespace

TEST_F(BitmapFont, TextAndBinaryDescriptorsGiveIdenticalAtlases) {
    const fonttest::TestFont font = fonttest::smallFont();
    writeFont("small", font);
    FontFNT* text = FontFNT::create("small.fnt");
    FontFNT* binary = FontFNT::create("small-binary.fnt");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    FontAtlas* a = text->createFontAtlas();
    FontAtlas* b = binary->createFontAtlas();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getLineHeight(), 16.0f);
    EXPECT_EQ(a->getLineHeight(), b->getLineHeight());
    EXPECT_EQ(a->letterCount(), font.glyphs.size());
    EXPECT_EQ(a->letterCount(), b->letterCount());
    ASSERT_NE(a->getPage(0), nullptr);
    EXPECT_EQ(a->getPage(0), b->getPage(0)); // one page image, one texture
    EXPECT_EQ(a->getPages().size(), 1u);
    for (const fonttest::Glyph& g : font.glyphs) {
        SCOPED_TRACE(g.id);
        AtlasLetter x, y;
        ASSERT_TRUE(a->findLetter(static_cast<char16_t>(g.id), x));
        ASSERT_TRUE(b->findLetter(static_cast<char16_t>(g.id), y));
        expectSameLetter(x, y);
        EXPECT_EQ(x.U, static_cast<float>(g.x));
        EXPECT_EQ(x.width, static_cast<float>(g.width));
        EXPECT_EQ(x.offsetY, static_cast<float>(g.yoffset));
        EXPECT_EQ(x.xAdvance, g.xadvance);
        EXPECT_TRUE(x.validDefinition);
    }
    AtlasLetter missing;
    missing.validDefinition = true;
    EXPECT_FALSE(a->findLetter(u'Z', missing));
    EXPECT_FALSE(missing.validDefinition);
    a->release();
    b->release();
}

TEST_F(BitmapFont, KerningLiesBetweenThePairsLetters) {
    writeFont("small", fonttest::smallFont());
    FontFNT* font = FontFNT::create("small.fnt");
    ASSERT_NE(font, nullptr);
    struct Case {
        std::u16string text;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {u"AV", {0, -2}},
        {u"VAV", {0, -1, -2}},
        {u"AB", {0, 0}},
        {u"A", {0}},
    };
    for (const Case& c : cases) {
        int count = -1;
        int* kerning = font->kerningForText(c.text, count);
        ASSERT_NE(kerning, nullptr);
        ASSERT_EQ(count, static_cast<int>(c.text.size()));
        EXPECT_EQ(std::vector<int>(kerning, kerning + count), c.expected);
        delete[] kerning;
    }
    int count = -1;
    EXPECT_EQ(font->kerningForText(u"", count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(BitmapFont, ImageOffsetsMoveTheLettersAndShareTheConfiguration) {
    writeFont("small", fonttest::smallFont());
    FontFNT* plain = FontFNT::create("small.fnt");
    FontFNT* shifted = FontFNT::create("small.fnt", kite::Vec2(10, 20));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(shifted, nullptr);
    EXPECT_EQ(plain->getConfiguration(), shifted->getConfiguration());
    FontAtlas* atlas = shifted->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    AtlasLetter b;
    ASSERT_TRUE(atlas->findLetter(u'B', b));
    EXPECT_EQ(b.U, 8.0f + 10.0f);
    EXPECT_EQ(b.V, 0.0f + 20.0f);
    atlas->release();
}

TEST_F(BitmapFont, FontsWithoutLettersOrPageMakeNoAtlas) {
    dir.write("empty.fnt", std::string("BMF\x03", 4));
    fonttest::TestFont noPage = fonttest::smallFont();
    noPage.page = "missing.png";
    dir.write("nopage.fnt", noPage.text());
    fonttest::TestFont noHeight = fonttest::smallFont();
    noHeight.lineHeight = 0;
    writeFont("flat", noHeight);

    EXPECT_EQ(FontFNT::create("nopage.fnt"), nullptr);
    EXPECT_NE(kite::fntConfigurationFor("nopage.fnt"), nullptr); // the configuration stays cached

    // No letters and no page: no font.
    EXPECT_EQ(FontFNT::create("empty.fnt"), nullptr);
    FontFNT* flat = FontFNT::create("flat.fnt");
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->createFontAtlas(), nullptr);
}

// The page's name comes from the descriptor. A symbolic link in the
// resource folder is part of the installation (fonts linked to where a
// packager installed them): a page linked out of the folder is followed, as
// is one linked to a file inside it. A page name whose spelling leaves the
// folder is refused with a log line, even though the file exists.
TEST_F(BitmapFont, APageLinkedFromTheResourceFolderIsFollowedAndOneSpeltOutIsRefused) {
    kitetest::TempDir outside;
    ASSERT_TRUE(outside.ok());
    const fonttest::TestFont font = fonttest::smallFont();
    outside.write("page.png", fonttest::pagePng(font));
    dir.write("pages/real.png", fonttest::pagePng(font));
    ASSERT_EQ(::symlink((outside / "page.png").c_str(), (dir / "out.png").c_str()), 0);
    ASSERT_EQ(::symlink("pages/real.png", (dir / "in.png").c_str()), 0);
    const struct {
        std::string page;
        bool loads;
    } rows[] = {
        {"out.png", true},
        {"in.png", true},
        {dir / "out.png", true},
        {outside / "page.png", false},
        {"../page.png", false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        fonttest::TestFont linked = font;
        linked.page = row.page;
        const std::string descriptor = "linked-" + std::to_string(++n) + ".fnt";
        dir.write(descriptor, linked.text());
        kitetest::LogCapture log;
        EXPECT_EQ(FontFNT::create(descriptor) != nullptr, row.loads);
        EXPECT_EQ(log.contains("leaves the resource folders"), !row.loads);
    }
}

// A font is made for every label: a page that is refused, or missing, is
// logged once however often the font is asked for.
TEST_F(BitmapFont, ARefusedOrMissingPageIsLoggedOnce) {
    const fonttest::TestFont font = fonttest::smallFont();
    const struct {
        const char* page;
        const char* logged;
    } rows[] = {
        {"/etc/passwd", "leaves the resource folders; refused"},
        {"absent.png", "cannot find \"absent.png\""},
        {"", "does not exist"}, // filled in below: a full path into the folder
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.logged);
        fonttest::TestFont broken = font;
        broken.page = *row.page ? row.page : dir / "gone.png";
        const std::string descriptor = "broken-" + std::to_string(++n) + ".fnt";
        dir.write(descriptor, broken.text());
        kitetest::LogCapture log;
        for (int label = 0; label < 10; ++label) EXPECT_EQ(FontFNT::create(descriptor), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(row.logged)) << log.lines().front();
    }
}

// Bitmap-font descriptors: the text and binary forms give the same
// configuration; kerning keys, repeated ids and the count line; malformed
// descriptors fail cleanly without reading past a line or a block; the
// configuration cache.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "2d/FontFNTConfiguration.h"
#include "FontTestSupport.h"
#include "support/DrainPool.h"
#include "support/LogCapture.h"

using kite::BMFontConfiguration;
using kite::FntCharRecord;

namespace {

// TearDown empties the configuration cache, then drains the autorelease pool that holds the
// configurations parse made.
class FntConfig : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bundle.ok()); }
    void TearDown() override {
        kite::purgeFntConfigurations();
        kitetest::drainPool();
    }

    // Parses from an exact-size heap copy, so a read past the end is caught
    // by the address sanitizer.
    BMFontConfiguration* parse(const std::string& bytes, const std::string& name = "fonts/test.fnt") {
        std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        // The path is where the descriptor would sit in the bundle, so its page name resolves
        // against that folder.
        return BMFontConfiguration::createWithBytes(copy.get(), bytes.size(), bundle.path(name));
    }

    fonttest::BundleFolder bundle;
};

// It compares every field that the text and binary parses should share, definition by definition
// in order, the character sets by value.
void expectSameConfiguration(const BMFontConfiguration& a, const BMFontConfiguration& b) {
    EXPECT_EQ(a.getCommonHeight(), b.getCommonHeight());
    EXPECT_EQ(a.getAtlasName(), b.getAtlasName());
    EXPECT_EQ(a.getPadding().top, b.getPadding().top);
    EXPECT_EQ(a.getPadding().right, b.getPadding().right);
    EXPECT_EQ(a.getPadding().bottom, b.getPadding().bottom);
    EXPECT_EQ(a.getPadding().left, b.getPadding().left);
    ASSERT_EQ(a.getFontDefinitions().size(), b.getFontDefinitions().size());
    for (size_t i = 0; i < a.getFontDefinitions().size(); ++i) {
        const FntCharRecord& x = a.getFontDefinitions()[i];
        const FntCharRecord& y = b.getFontDefinitions()[i];
        EXPECT_EQ(x.id, y.id);
        EXPECT_TRUE(x.rect.equals(y.rect)) << i;
        EXPECT_EQ(x.xoffset, y.xoffset);
        EXPECT_EQ(x.yoffset, y.yoffset);
        EXPECT_EQ(x.xadvance, y.xadvance);
    }
    ASSERT_NE(a.getCharacterSet(), nullptr);
    ASSERT_NE(b.getCharacterSet(), nullptr);
    EXPECT_EQ(*a.getCharacterSet(), *b.getCharacterSet());
    EXPECT_EQ(a.kerningPairCount(), b.kerningPairCount());
}

} // namespace

TEST_F(FntConfig, TextFormReadsEveryLineKind) {
    fonttest::TestFont font = fonttest::smallFont();
    // The appended '-' glyph has a negative x offset and advance, to check that signed fields are
    // read as signed. It is last, so defs.back() reads it.
    font.glyphs.push_back({'-', 60, 0, 4, 2, -1, 7, -3});
    BMFontConfiguration* config = parse(font.text());
    ASSERT_NE(config, nullptr);

    EXPECT_EQ(config->getCommonHeight(), 16);
    EXPECT_EQ(config->getPadding().top, 1);
    EXPECT_EQ(config->getPadding().right, 2);
    EXPECT_EQ(config->getPadding().bottom, 3);
    EXPECT_EQ(config->getPadding().left, 4);
    // The page is resolved against the descriptor's folder.
    EXPECT_EQ(config->getAtlasName(), bundle.path("fonts/test.png"));

    const auto& defs = config->getFontDefinitions();
    ASSERT_EQ(defs.size(), font.glyphs.size()); // the count line added nothing
    // The glyph at index 4 has an id above one byte, so ids are read wider than 8 bits.
    EXPECT_EQ(defs[4].id, 0x6F22u);
    EXPECT_TRUE(defs[4].rect.equals(kite::Rect(32, 0, 12, 12)));
    EXPECT_EQ(defs.back().xoffset, -1);
    EXPECT_EQ(defs.back().yoffset, 7);
    EXPECT_EQ(defs.back().xadvance, -3);
    EXPECT_EQ(config->getCharacterSet()->size(), font.glyphs.size());

    // Kerning depends on order: A then V is -2, V then A is -1, and a pair with no line gives 0.
    EXPECT_EQ(config->kerningAmount('A', 'V'), -2);
    EXPECT_EQ(config->kerningAmount('V', 'A'), -1);
    EXPECT_EQ(config->kerningAmount('A', 'B'), 0);
}

TEST_F(FntConfig, CarriageReturnsAndBinaryFormGiveTheSameConfiguration) {
    const fonttest::TestFont font = fonttest::smallFont();
    // The same font in LF text, CRLF text and binary form must give equal configurations.
    BMFontConfiguration* lf = parse(font.text("\n"));
    BMFontConfiguration* crlf = parse(font.text("\r\n"));
    BMFontConfiguration* binary = parse(font.binary());
    ASSERT_NE(lf, nullptr);
    ASSERT_NE(crlf, nullptr);
    ASSERT_NE(binary, nullptr);
    expectSameConfiguration(*lf, *crlf);
    expectSameConfiguration(*lf, *binary);
    EXPECT_EQ(binary->kerningAmount('A', 'V'), -2);
}

TEST_F(FntConfig, RepeatedIdsAndWideKerningKeys) {
    const std::string text =
        "common lineHeight=10\n"
        "page id=0 file=\"p.png\"\n"
        "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=3\n"
        "char id=65 x=5 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=7\n"
        "kerning first=70000 second=65 amount=-2\n";
    BMFontConfiguration* config = parse(text);
    ASSERT_NE(config, nullptr);
    // Both lines with id 65 stay in the definition list, the later one last, but the character set
    // holds 65 once.
    ASSERT_EQ(config->getFontDefinitions().size(), 2u);
    EXPECT_EQ(config->getFontDefinitions()[1].xadvance, 7);
    EXPECT_EQ(config->getCharacterSet()->size(), 1u);
    // A first id of 70000 keeps only its low 16 bits: 70000 & 0xFFFF is 4464, so the key is 4464
    // << 16 | 65.
    EXPECT_EQ(BMFontConfiguration::kerningKey(70000, 65), ((70000u & 0xFFFFu) << 16) | 65u);
    EXPECT_EQ(config->kerningAmount(static_cast<uint16_t>(70000 & 0xFFFF), 65), -2);
}

TEST_F(FntConfig, BinaryKerningBlockOfThirtyBytesHoldsThreePairs) {
    fonttest::TestFont font = fonttest::smallFont();
    font.kernings = {{'A', 'B', 1}, {'B', 'V', 2}, {'V', 'B', 3}};
    BMFontConfiguration* config = parse(font.binary());
    ASSERT_NE(config, nullptr);
    // A binary kerning record is 10 bytes, two 4-byte ids and a 2-byte amount, so 30 bytes hold
    // three pairs.
    EXPECT_EQ(config->kerningPairCount(), 3u);
    EXPECT_EQ(config->kerningAmount('V', 'B'), 3);
}

TEST_F(FntConfig, FourByteBinaryFileIsAnEmptyConfiguration) {
    // It holds only the "BMF" tag and version byte 3. It yields an empty configuration with a
    // non-null character set and height 0.
    BMFontConfiguration* config = parse(std::string("BMF\x03", 4));
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->getFontDefinitions().empty());
    ASSERT_NE(config->getCharacterSet(), nullptr);
    EXPECT_TRUE(config->getCharacterSet()->empty());
    EXPECT_EQ(config->getCommonHeight(), 0);
}

TEST_F(FntConfig, MalformedDescriptorsFailWithALogLine) {
    const std::string good = fonttest::smallFont().binary();
    std::string pastEnd = good;
    // Byte 4 is the first block's type and bytes 5 to 8 its little-endian size. Setting the low
    // byte to 0xFF claims more bytes than the file holds.
    pastEnd[5] = static_cast<char>(0xFF); // the info block claims more bytes than follow
    // The header is followed by a pages block (type 3) sized 3 bytes, whose "abc" lacks the
    // terminating zero.
    std::string pageWithoutEnd = std::string("BMF\x03", 4) + std::string("\x03\x03\x00\x00\x00", 5) + "abc";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"three bytes of header", "BMF"},
        {"block header cut short", std::string("BMF\x03\x01\x02", 6)},
        {"block past the end", pastEnd},
        {"page name without its zero", pageWithoutEnd},
        {"page line without quotes", "common lineHeight=10\npage id=0 file=p.png\n"},
        {"page line with one quote", "page id=0 file=\"p.png\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kitetest::LogCapture log;
        // Every case must give no configuration and log at least one line.
        EXPECT_EQ(parse(c.bytes), nullptr);
        EXPECT_FALSE(log.lines().empty());
    }
}

TEST_F(FntConfig, LinesWithoutTheirKeysAreSkipped) {
    // The char line without an id and the kerning line without a second are skipped, one log line
    // each. The char line with only an id and width is kept, with its missing xadvance 0.
    const std::string text =
        "common lineHeight=10\n"
        "char x=0 y=0 width=1 height=1\n"
        "char id=66 width=3\n"
        "kerning first=65 amount=4\n"
        "kerning first=66 second=66 amount=5\n";
    kitetest::LogCapture log;
    BMFontConfiguration* config = parse(text);
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(config->getFontDefinitions().size(), 1u);
    EXPECT_EQ(config->getFontDefinitions()[0].id, 66u);
    EXPECT_EQ(config->getFontDefinitions()[0].rect.size.width, 3.0f);
    EXPECT_EQ(config->getFontDefinitions()[0].xadvance, 0);
    EXPECT_EQ(config->kerningPairCount(), 1u);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(FntConfig, EveryTruncationOfABinaryFileIsHandled) {
    const std::string good = fonttest::smallFont().binary();
    int parsed = 0;
    // From three bytes on the data is binary ("BMF").
    for (size_t n = 3; n <= good.size(); ++n) {
        kitetest::LogCapture quiet;
        if (parse(good.substr(0, n))) ++parsed;
    }
    // Only the header alone, the whole file and the cuts that fall exactly
    // between blocks parse.
    EXPECT_EQ(parsed, 1 + 5) << "blocks: info, common, pages, chars, kerning";
}

TEST_F(FntConfig, EmptyAndMissingFilesGiveNoConfiguration) {
    bundle.write("empty.fnt", "");
    // An empty file and a missing file both give null.
    EXPECT_EQ(BMFontConfiguration::create("empty.fnt"), nullptr);
    EXPECT_EQ(BMFontConfiguration::create("missing.fnt"), nullptr);
    EXPECT_EQ(kite::fntConfigurationFor("missing.fnt"), nullptr);
    // A failed lookup leaves nothing in the cache.
    EXPECT_EQ(kite::fntConfigurationCount(), 0u);
}

TEST_F(FntConfig, TheCacheKeepsOneConfigurationPerNameUntilPurged) {
    bundle.write("a.fnt", fonttest::smallFont().text());
    BMFontConfiguration* first = kite::fntConfigurationFor("a.fnt");
    ASSERT_NE(first, nullptr);
    // Resolved against the name as passed: the page is found like the
    // descriptor, through the search paths.
    EXPECT_EQ(first->getAtlasName(), "test.png");
    EXPECT_EQ(kite::fntConfigurationFor("a.fnt"), first);
    EXPECT_EQ(kite::fntConfigurationCount(), 1u);

    // A font holding the configuration keeps it alive across the purge.
    first->retain();
    kite::purgeFntConfigurations();
    kitetest::drainPool();
    EXPECT_EQ(kite::fntConfigurationCount(), 0u);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(first->getCommonHeight(), 16);
    // The purge emptied the cache, so the same name now gives a new configuration.
    BMFontConfiguration* second = kite::fntConfigurationFor("a.fnt");
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    first->release();
}

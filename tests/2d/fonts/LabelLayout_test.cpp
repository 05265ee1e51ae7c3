// Text layout with a small bitmap font the tests write: letter positions,
// line feeds, kerning, missing letters, word wrap and CJK breaks, horizontal
// alignment with and without a width, vertical alignment in a height.
#include <gtest/gtest.h>

#include <string>

#include "2d/FontAtlas.h"
#include "2d/LabelLayout.h"
#include "FontAtlasTestSupport.h"
#include "support/LogCapture.h"

using kite::FontAtlas;
using kite::FontAtlasPool;
using kite::LabelLayout;
using kite::TextHAlignment;
using kite::TextVAlignment;

namespace {

const char16_t kHan = u'\u6F22';
const char16_t kZi = u'\u5B57';

class Layout : public fonttest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fonttest::TestFont font = fonttest::smallFont();
        font.glyphs.push_back({'W', 64, 0, 12, 12, 0, 2, 9}); // wider than its advance
        writeFont("small", font);
        atlas = FontAtlasPool::acquireBitmapFont("small.fnt");
        ASSERT_NE(atlas, nullptr);
    }
    void TearDown() override {
        FontAtlasPool::giveBack(atlas);
        EngineTest::TearDown();
    }

    LabelLayout::State state(const std::u16string& text) {
        LabelLayout::State s;
        s.text = text;
        s.lineHeight = atlas->getLineHeight();
        s.lineCount = LabelLayout::countLines(text);
        LabelLayout::refreshKerning(s, *atlas);
        return s;
    }

    LabelLayout::State layOut(const std::u16string& text, uint32_t maxWidth = 0, uint32_t boxW = 0,
                              uint32_t boxH = 0, TextHAlignment h = TextHAlignment::LEFT,
                              TextVAlignment v = TextVAlignment::TOP) {
        LabelLayout::State s = state(text);
        s.maxLineWidth = maxWidth;
        s.dimensionsWidth = boxW;
        s.dimensionsHeight = boxH;
        s.hAlignment = h;
        s.vAlignment = v;
        LabelLayout::layOut(s, *atlas, 1.0f, 1.0f);
        return s;
    }

    FontAtlas* atlas = nullptr;
};

::testing::AssertionResult at(const LabelLayout::State& s, size_t i, float x, float y) {
    if (i >= s.letters.size()) return ::testing::AssertionFailure() << "no letter " << i;
    const kite::Vec2& p = s.letters[i].position;
    if (p.x == x && p.y == y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "letter " << i << " at (" << p.x << ", " << p.y << "), expected (" << x
                                         << ", " << y << ")";
}

} // namespace

TEST(LabelLines, CountLines) {
    EXPECT_EQ(LabelLayout::countLines(u""), 0);
    EXPECT_EQ(LabelLayout::countLines(u"A"), 1);
    EXPECT_EQ(LabelLayout::countLines(u"A\nB"), 2);
    EXPECT_EQ(LabelLayout::countLines(u"A\n"), 1);
    EXPECT_EQ(LabelLayout::countLines(u"\n\n"), 2);
}

TEST_F(Layout, LettersFollowThePenAndTheirOffsets) {
    const LabelLayout::State s = layOut(u"AB");
    EXPECT_EQ(s.shownCount, 2);
    EXPECT_TRUE(at(s, 0, 0, 14)); // the line's top is 16, the letters start 2 below
    EXPECT_TRUE(at(s, 1, 9, 14));
    EXPECT_EQ(s.contentSize.width, 18.0f);
    EXPECT_EQ(s.contentSize.height, 16.0f);

    // The last letter wider than its advance widens the label.
    EXPECT_EQ(layOut(u"AW").contentSize.width, 9.0f + 12.0f);
    // A trailing space adds its advance.
    EXPECT_EQ(layOut(u"A ").contentSize.width, 14.0f);
}

TEST_F(Layout, LineFeedsStartLinesBelow) {
    const LabelLayout::State s = layOut(u"AB\nA");
    EXPECT_EQ(s.lineCount, 2);
    EXPECT_TRUE(at(s, 0, 0, 30));
    EXPECT_TRUE(at(s, 3, 0, 14));
    EXPECT_FALSE(s.letters[2].definition.validDefinition); // the line feed's place
    EXPECT_EQ(s.contentSize.height, 32.0f);

    // A trailing line feed adds no line; its place is recorded.
    const LabelLayout::State trailing = layOut(u"AB\n");
    EXPECT_EQ(trailing.lineCount, 1);
    EXPECT_EQ(trailing.shownCount, 3);
    EXPECT_EQ(trailing.contentSize.height, 16.0f);
}

TEST_F(Layout, KerningChangesTheGapInsideThePair) {
    const LabelLayout::State s = layOut(u"AVA");
    EXPECT_TRUE(at(s, 0, 0, 14));
    EXPECT_TRUE(at(s, 1, 7, 14));  // A-V kerns by -2: V moves towards A
    EXPECT_TRUE(at(s, 2, 15, 14)); // then V-A by -1
    EXPECT_EQ(s.contentSize.width, 9.0f - 2.0f + 9.0f - 1.0f + 9.0f);
}

TEST_F(Layout, MissingLettersAreLoggedAndTakeNoRoom) {
    kitetest::LogCapture log;
    const LabelLayout::State s = layOut(u"AZB");
    EXPECT_EQ(s.shownCount, 3);
    EXPECT_FALSE(s.letters[1].definition.validDefinition);
    EXPECT_TRUE(at(s, 2, 9, 14));
    EXPECT_TRUE(log.contains("WARNING: can't find letter definition in font file for letter: U+005A"));
}

TEST_F(Layout, WordsWrapAtBlanks) {
    // Holds "AAA B" but not "AAA BB".
    const LabelLayout::State s = layOut(u"AAA BBB", 45);
    EXPECT_EQ(s.text, u"AAA\nBBB");
    EXPECT_EQ(s.lineCount, 2);
    EXPECT_TRUE(at(s, 4, 0, 14)); // the first B begins the second line
    EXPECT_LE(s.contentSize.width, 45.0f);

    // A word longer than the line stays whole.
    EXPECT_EQ(layOut(u"AAAAAAAA", 30).text, u"AAAAAAAA");
    // Missing letters go when the text is wrapped.
    kitetest::LogCapture quiet;
    EXPECT_EQ(layOut(u"AZA BBB", 30).text, u"AA\nBBB");
}

TEST_F(Layout, CJKTextBreaksBetweenAnyTwoCharacters) {
    const std::u16string text = {kHan, kZi, kHan, kZi, kHan};
    const LabelLayout::State s = layOut(text, 30);
    EXPECT_EQ(s.text, (std::u16string{kHan, kZi, u'\n', kHan, kZi, u'\n', kHan}));
    EXPECT_EQ(s.lineCount, 3);

    // From CJK to Latin a new word begins, and moves to the next line whole.
    const std::u16string mixed = {kZi, kZi, u'A', u'B'};
    EXPECT_EQ(layOut(mixed, 30).text, (std::u16string{kZi, kZi, u'\n', u'A', u'B'}));
}

TEST_F(Layout, HorizontalAlignment) {
    // With a width every line ends at it (right) or is centred in it.
    const LabelLayout::State right = layOut(u"AB\nA", 0, 100, 0, TextHAlignment::RIGHT);
    EXPECT_EQ(right.contentSize.width, 100.0f);
    EXPECT_EQ(right.letters[1].position.x + right.letters[1].contentSize.width, 100.0f);
    EXPECT_EQ(right.letters[3].position.x + right.letters[3].contentSize.width, 100.0f);

    const LabelLayout::State centred = layOut(u"AB\nA", 0, 100, 0, TextHAlignment::CENTER);
    EXPECT_EQ(centred.letters[0].position.x, 50.0f - 17.0f / 2.0f);
    EXPECT_EQ(centred.letters[3].position.x, 50.0f - 8.0f / 2.0f);

    // Without a width, lines are aligned inside the longest one.
    const LabelLayout::State loose = layOut(u"AB\nA", 0, 0, 0, TextHAlignment::CENTER);
    EXPECT_EQ(loose.contentSize.width, 18.0f);
    EXPECT_EQ(loose.letters[0].position.x, 9.0f - 17.0f / 2.0f);
    EXPECT_EQ(loose.letters[3].position.x, 9.0f - 8.0f / 2.0f);

    // A single line without a width is not moved.
    EXPECT_EQ(layOut(u"AB", 0, 0, 0, TextHAlignment::RIGHT).letters[0].position.x, 0.0f);
}

TEST_F(Layout, ALineEndingInAMissingLetterDoesNotShiftTheNext) {
    kitetest::LogCapture quiet;
    const LabelLayout::State s = layOut(u"AZ\nAB\nB", 0, 100, 0, TextHAlignment::RIGHT);
    EXPECT_EQ(s.letters[0].position.x, 0.0f); // its last letter is missing: left alone
    EXPECT_EQ(s.letters[4].position.x + s.letters[4].contentSize.width, 100.0f);
    EXPECT_EQ(s.letters[6].position.x + s.letters[6].contentSize.width, 100.0f);
}

TEST_F(Layout, VerticalAlignmentInsideAHeight) {
    // Two and a half lines of room: the third line is not placed.
    const LabelLayout::State top = layOut(u"A\nB\nA", 0, 0, 40);
    EXPECT_TRUE(at(top, 0, 0, 38));
    EXPECT_TRUE(at(top, 2, 0, 22));
    EXPECT_EQ(top.shownCount, 4);
    EXPECT_EQ(top.contentSize.height, 40.0f);

    const LabelLayout::State centre = layOut(u"A", 0, 0, 64, TextHAlignment::LEFT, TextVAlignment::CENTER);
    EXPECT_TRUE(at(centre, 0, 0, (64.0f + 16.0f) / 2.0f - 2.0f));
    const LabelLayout::State bottom = layOut(u"A", 0, 0, 64, TextHAlignment::LEFT, TextVAlignment::BOTTOM);
    EXPECT_TRUE(at(bottom, 0, 0, 14));
}

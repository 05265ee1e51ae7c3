// Strict UTF-8 / UTF-16 / UTF-32 conversion, white-space and CJK tests,
// trimming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/StringUtils.h"

namespace su = kite::StringUtils;

namespace {

// Builds raw byte strings from numeric values, so cases can spell out exact encodings, including
// sequences that are not valid UTF-8.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

// trimUTF16Vector and getIndexOfLastNotChar16 work on vectors of units, so test strings are
// converted first.
std::vector<char16_t> units(const std::u16string& s) {
    return std::vector<char16_t>(s.begin(), s.end());
}

} // namespace

TEST(UTF8ToUTF16, DecodesWellFormedTextAndRoundTrips) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // Each row is decoded and then encoded back; getting the original bytes again shows the two
    // conversions undo each other on well-formed text, including the lowest value of each length
    // and both sides of the surrogate range.
    const Case cases[] = {
        {"ascii", "Hello", u"Hello"},
        {"two-byte", bytes({0xC3, 0xA9}), std::u16string{0x00E9}},
        {"three-byte", bytes({0xE2, 0x82, 0xAC}), std::u16string{0x20AC}},
        {"four-byte emoji", bytes({0xF0, 0x9F, 0x98, 0x80}), std::u16string{0xD83D, 0xDE00}},
        {"lowest two-byte", bytes({0xC2, 0x80}), std::u16string{0x0080}},
        {"lowest three-byte", bytes({0xE0, 0xA0, 0x80}), std::u16string{0x0800}},
        {"last before surrogates", bytes({0xED, 0x9F, 0xBF}), std::u16string{0xD7FF}},
        {"first after surrogates", bytes({0xEE, 0x80, 0x80}), std::u16string{0xE000}},
        {"U+FFFF", bytes({0xEF, 0xBF, 0xBF}), std::u16string{0xFFFF}},
        {"lowest four-byte", bytes({0xF0, 0x90, 0x80, 0x80}), std::u16string{0xD800, 0xDC00}},
        {"highest code point", bytes({0xF4, 0x8F, 0xBF, 0xBF}), std::u16string{0xDBFF, 0xDFFF}},
        {"mixed CJK", "日本語 text", u"日本語 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting non-empty shows a successful conversion replaces the destination instead of
        // appending to it.
        std::u16string out = u"stale";
        ASSERT_TRUE(su::UTF8ToUTF16(c.utf8, out));
        EXPECT_EQ(out, c.utf16);
        std::string back = "stale";
        ASSERT_TRUE(su::UTF16ToUTF8(out, back));
        EXPECT_EQ(back, c.utf8);
    }
}

TEST(UTF8ToUTF16, RejectsIllFormedInputAndLeavesTheDestination) {
    struct Case {
        const char* name;
        std::string utf8;
    };
    // Covers overlong forms, encoded surrogates, values above the Unicode range, forbidden lead
    // bytes, stray continuations, truncation and bad continuations, some placed after valid text.
    const Case cases[] = {
        {"overlong slash", bytes({0xC0, 0xAF})},
        {"overlong C1", bytes({0xC1, 0xBF})},
        {"overlong three-byte", bytes({0xE0, 0x9F, 0xBF})},
        {"overlong four-byte", bytes({0xF0, 0x8F, 0xBF, 0xBF})},
        {"surrogate encoding", bytes({0xED, 0xA0, 0x80})},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80})},
        {"lead F5", bytes({0xF5, 0x80, 0x80, 0x80})},
        {"five-byte lead", bytes({0xF8, 0x88, 0x80, 0x80, 0x80})},
        {"six-byte lead", bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80})},
        {"byte FF", bytes({0xFF})},
        {"lone continuation", bytes({0x80})},
        {"continuation after text", std::string("ab") + bytes({0xBF})},
        {"truncated three-byte", bytes({0xE2, 0x82})},
        {"truncated four-byte at end", std::string("ok") + bytes({0xF0, 0x9F, 0x98})},
        {"bad continuation", bytes({0xC3, 0x41})},
        {"bad later continuation", bytes({0xE2, 0x82, 0x41})},
        {"bad text after a good one", std::string("fine ") + bytes({0xC3, 0xA9, 0xC0, 0x80})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string out = u"untouched";
        // All three entry points must reject the same input, and on failure the decoders leave the
        // destination's old contents in place.
        EXPECT_FALSE(su::UTF8ToUTF16(c.utf8, out));
        EXPECT_EQ(out, u"untouched");
        EXPECT_FALSE(su::isValidUTF8(c.utf8));
        std::u32string out32 = U"untouched";
        EXPECT_FALSE(su::UTF8ToUTF32(c.utf8, out32));
        EXPECT_EQ(out32, U"untouched");
    }
}

TEST(UTF8ToUTF16, EmptyInputEmptiesTheDestination) {
    std::u16string out = u"x";
    EXPECT_TRUE(su::UTF8ToUTF16("", out));
    EXPECT_TRUE(out.empty());
}

TEST(UTF8ToUTF16, StopsAtAnEmbeddedZero) {
    // Conversion ends at the zero unit, so "ab\0cd" gives "ab".
    const std::string text("ab\0cd", 5);
    std::u16string out;
    ASSERT_TRUE(su::UTF8ToUTF16(text, out));
    EXPECT_EQ(out, u"ab");

    // The part after the zero must still be well-formed.
    std::u16string kept = u"kept";
    EXPECT_FALSE(su::UTF8ToUTF16(std::string("ab\0", 3) + bytes({0xC0}), kept));
    EXPECT_EQ(kept, u"kept");
}

TEST(UTF8ToUTF32, OneUnitPerCodePoint) {
    std::u32string out;
    ASSERT_TRUE(su::UTF8ToUTF32(std::string("A") + bytes({0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}), out));
    // Three code points give three units; the emoji that took two UTF-16 units above takes one
    // here.
    EXPECT_EQ(out, (std::u32string{0x41, 0xE9, 0x1F600}));
    EXPECT_TRUE(su::isValidUTF8("plain"));
    EXPECT_TRUE(su::isValidUTF8(""));
}

TEST(UTF16ToUTF8, HandlesByteOrderMarks) {
    struct Case {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    };
    // A leading 0xFEFF is dropped; a leading 0xFFFE means the rest is byte-swapped, so 0x4100 is
    // read as 0x0041 and a swapped surrogate pair is rebuilt before encoding; a mark after the
    // first unit is ordinary content.
    const Case cases[] = {
        {"BOM skipped", std::u16string{0xFEFF, 0x0041}, "A"},
        {"swapped input", std::u16string{0xFFFE, 0x4100}, "A"},
        {"swapped pair", std::u16string{0xFFFE, 0x3DD8, 0x00DE}, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"BOM only", std::u16string{0xFEFF}, ""},
        {"BOM later is kept", std::u16string{0x0041, 0xFEFF}, std::string("A") + bytes({0xEF, 0xBB, 0xBF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "stale";
        ASSERT_TRUE(su::UTF16ToUTF8(c.utf16, out));
        EXPECT_EQ(out, c.utf8);
    }
}

TEST(UTF16ToUTF8, RejectsUnpairedSurrogatesAndEmptiesTheDestination) {
    // Rows hold a low surrogate with no high one before it, a high one followed by a non-surrogate
    // or by nothing, and a high one followed by another high.
    const std::u16string cases[] = {
        {0xDC00},
        {0x0041, 0xDFFF},
        {0xD800, 0x0041},
        {0xD800},
        {0x0041, 0xDBFF},
        {0xD800, 0xD800, 0xDC00},
    };
    for (const std::u16string& input : cases) {
        std::string out = "stale";
        EXPECT_FALSE(su::UTF16ToUTF8(input, out));
        // Unlike the UTF-8 decoders, a failed encode leaves the destination empty rather than
        // untouched.
        EXPECT_TRUE(out.empty());
    }
}

TEST(UTF16ToUTF8, EmptyInputEmptiesTheDestination) {
    std::string out = "x";
    EXPECT_TRUE(su::UTF16ToUTF8(u"", out));
    EXPECT_TRUE(out.empty());
}

TEST(UnicodeSpace, ExactlyTheListedUnits) {
    // Neighbours of the listed units sit in the second list, so each boundary of the accepted set
    // is pinned.
    const char16_t spaces[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0,
                               0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (char16_t c : spaces) EXPECT_TRUE(su::isUnicodeSpace(c)) << std::hex << int(c);
    const char16_t others[] = {0x0008, 0x000E, 0x001F, 0x0021, 0x0041, 0x0084, 0x0086, 0x00A1,
                               0x1FFF, 0x200B, 0x2027, 0x202A, 0x202E, 0x2060, 0x3001, 0xFEFF};
    for (char16_t c : others) EXPECT_FALSE(su::isUnicodeSpace(c)) << std::hex << int(c);
}

TEST(CJKUnicode, RangesAndTheirEdges) {
    // Each range is checked at its first and last unit, and the second list holds the units just
    // outside, including a gap between two ranges.
    const char16_t cjk[] = {0x2E80, 0x2FDF, 0x2FF0, 0x3042, 0x4E00, 0x9FBF, 0xAC00, 0xD7AF,
                            0xF900, 0xFAFF, 0xFE30, 0xFE4F};
    for (char16_t c : cjk) EXPECT_TRUE(su::isCJKUnicode(c)) << std::hex << int(c);
    const char16_t others[] = {0x0041, 0x2E7F, 0x2FE0, 0x2FE5, 0x2FEF, 0x9FC0, 0xABFF,
                               0xD7B0, 0xF8FF, 0xFB00, 0xFE2F, 0xFE50};
    for (char16_t c : others) EXPECT_FALSE(su::isCJKUnicode(c)) << std::hex << int(c);
}

TEST(TrimUTF16Vector, RemovesOnlyTheTrailingSpaceRun) {
    struct Case {
        std::u16string input;
        std::u16string expected;
    };
    // Only units accepted by isUnicodeSpace are removed, and only from the end: leading blanks
    // stay, and so does 0x200B, which is not counted as space.
    const Case cases[] = {
        {std::u16string(u"ab") + char16_t(0x0020) + char16_t(0x3000), u"ab"},
        {u" \t\n", u""},
        {std::u16string(u"ab") + char16_t(0x200B), std::u16string(u"ab") + char16_t(0x200B)},
        {u"  a b  ", u"  a b"},
        {u"", u""},
        {u"ab", u"ab"},
    };
    for (const Case& c : cases) {
        std::vector<char16_t> v = units(c.input);
        su::trimUTF16Vector(v);
        EXPECT_EQ(v, units(c.expected));
    }
}

TEST(IndexOfLastNotChar16, FindsTheLastDifferentUnit) {
    // The result is an index from the front, and -1 when every unit equals the given one or the
    // vector is empty.
    EXPECT_EQ(su::getIndexOfLastNotChar16(units(u"abb"), u'b'), 0);
    EXPECT_EQ(su::getIndexOfLastNotChar16(units(u"abc"), u'b'), 2);
    EXPECT_EQ(su::getIndexOfLastNotChar16(units(u"bbb"), u'b'), -1);
    EXPECT_EQ(su::getIndexOfLastNotChar16({}, u'b'), -1);
}

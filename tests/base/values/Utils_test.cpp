// Small utilities: the engine version, next power of two, the engine's atof
// and printf-style formatting.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "base/StringUtils.h"
#include "base/Utils.h"

TEST(EngineVersion, IsKite33) {
    EXPECT_STREQ(kite::engineVersion(), "kite 3.3");
}

TEST(NextPOT, SmallestPowerOfTwoNotBelow) {
    struct Case {
        int32_t x;
        uint32_t expected;
    };
    // The result is the smallest power of two not below x, for example 1025 gives 2048; zero and
    // every negative input give 0, and INT32_MAX gives 1u << 31, which needs the unsigned result
    // type.
    const Case cases[] = {
        {1, 1},
        {2, 2},
        {3, 4},
        {4, 4},
        {5, 8},
        {1000, 1024},
        {1024, 1024},
        {1025, 2048},
        {(1 << 30) - 1, 1u << 30},
        {1 << 30, 1u << 30},
        {(1 << 30) + 1, 1u << 31},
        {INT32_MAX, 1u << 31},
        {0, 0},
        {-1, 0},
        {-1000, 0},
        {INT32_MIN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(kite::ktNextPOT(c.x), c.expected) << "x = " << c.x;
}

TEST(Atof, ReadsAtMostSevenFractionalDigitsAndKeepsTheExponent) {
    struct Case {
        const char* text;
        double expected;
    };
    // Fraction digits after the seventh are dropped, not rounded, so "-2.999999999" gives
    // -2.9999999; the exponent still applies after the cut, leading blanks and a sign are read,
    // and reading stops at the first character that cannot continue the number, as in
    // "1.5.123456789".
    const Case cases[] = {
        {"3.14159265", 3.1415926},
        {"0.123456789", 0.1234567},
        {"0.1234567", 0.1234567},
        {"-2.999999999", -2.9999999},
        {"1.23456789e-5", 1.2345678e-5},
        {"1.23456789E+3", 1.2345678e3},
        {"2.5e3", 2500.0},
        {"42", 42.0},
        {"123456789012", 123456789012.0},
        {"  -7.25xyz", -7.25},
        {"+.5", 0.5},
        {"abc", 0.0},
        {"", 0.0},
        {"1.5.123456789", 1.5},
    };
    for (const Case& c : cases) EXPECT_EQ(kite::utils::atof(c.text), c.expected) << c.text;
}

TEST(Atof, NullGivesZero) {
    EXPECT_EQ(kite::utils::atof(nullptr), 0.0);
}

TEST(Atof, LooksOnlyAtTheFirst256Characters) {
    // Three hundred ones give the same value as their first 256, which lies between 1e255 and
    // 1e256.
    const std::string digits(300, '1');
    const double expected = kite::utils::atof(digits.substr(0, 256).c_str());
    EXPECT_EQ(kite::utils::atof(digits.c_str()), expected);
    EXPECT_GT(expected, 1e255);
    EXPECT_LT(expected, 1e256);

    // An exponent beyond the 256th character is not seen.
    const std::string padded = std::string(254, ' ') + "5e" + "3";
    // 254 spaces plus "5e" fill 256 characters, so the "3" is never seen and the result is 5.
    EXPECT_EQ(kite::utils::atof(padded.c_str()), 5.0);
}

TEST(Format, FormatsLikePrintf) {
    EXPECT_EQ(kite::StringUtils::format("<Node | Tag = %d>", 7), "<Node | Tag = 7>");
    EXPECT_EQ(kite::StringUtils::format("%s-%.2f-%x", "a", 1.5, 255u), "a-1.50-ff");
    EXPECT_EQ(kite::StringUtils::format("%s", ""), "");
}

TEST(Format, CutsOutputAt102399Characters) {
    const std::string longText(200000, 'q');
    // The output stops at 102399 characters, so both the rest of the text and the final "!" are
    // lost.
    const std::string result = kite::StringUtils::format("%s!", longText.c_str());
    EXPECT_EQ(result.size(), 102399u);
    EXPECT_EQ(result, longText.substr(0, 102399));
}

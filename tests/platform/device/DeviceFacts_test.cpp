// Device facts: stock devices, pixel sizes, preferred languages from the
// environment, and overrides.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/device/DeviceFacts.h"
#include "support/ScopedEnv.h"
#include "platform/device/UrlOpener.h"
#include "support/LogCapture.h"

using namespace kite::device;

namespace {

using kitetest::ScopedEnv;

} // namespace

// The stock phone is 1136 x 640 pixels at scale 2 and the stock tablet is 2048 x 1536. The system
// version must parse as a number of at least 8.
TEST(DeviceFacts, StockPhoneAndTablet) {
    DeviceFacts phone = DeviceFacts::defaults(DeviceModel::Phone);
    EXPECT_EQ(phone.targetPlatform(), 4);
    EXPECT_EQ(phone.pixelWidth(), 1136);
    EXPECT_EQ(phone.pixelHeight(), 640);
    EXPECT_EQ(phone.scale, 2.0f);
    EXPECT_EQ(phone.orientation, Orientation::LandscapeRight);
    EXPECT_GE(std::stod(phone.systemVersion), 8.0);

    DeviceFacts tablet = DeviceFacts::defaults(DeviceModel::Tablet);
    EXPECT_EQ(tablet.targetPlatform(), 5);
    EXPECT_EQ(tablet.pixelWidth(), 2048);
    EXPECT_EQ(tablet.pixelHeight(), 1536);
}

// The pixel size is the whole points times the scale: 414.7 points drops to 414, and 414 times 3
// is 1242. setPixelSize divides the other way, so 1334 at scale 2 is 667 points. A zero size or a
// zero scale is refused with false, and the earlier values are kept.
TEST(DeviceFacts, PixelSizeIsWholePointsTimesScale) {
    DeviceFacts facts;
    facts.screenWidth = 414.7f;
    facts.screenHeight = 736.0f;
    facts.scale = 3.0f;
    EXPECT_EQ(facts.pixelWidth(), 1242);
    EXPECT_EQ(facts.pixelHeight(), 2208);

    ASSERT_TRUE(facts.setPixelSize(1334, 750, 2.0f));
    EXPECT_EQ(facts.screenWidth, 667.0f);
    EXPECT_EQ(facts.screenHeight, 375.0f);
    EXPECT_EQ(facts.pixelWidth(), 1334);
    EXPECT_EQ(facts.pixelHeight(), 750);

    EXPECT_FALSE(facts.setPixelSize(0, 750, 2.0f));
    EXPECT_FALSE(facts.setPixelSize(100, 100, 0.0f));
    EXPECT_EQ(facts.pixelWidth(), 1334);
}

// A fractional scale divides the pixels exactly: 1300 x 910 pixels at 1.3
// are 1000 x 700 points, which make the 1300 x 910 pixels again (700 times
// the float 1.3 is 909.99994). A size of no whole points keeps its
// fraction, and its pixels are its whole points' again.
TEST(DeviceFacts, AFractionalScaleDividesThePixelsExactly) {
    struct Case {
        int width, height;
        float scale;
        float pointsWide, pointsHigh;
        int pixelsWide, pixelsHigh;
    };
    const Case cases[] = {
        {1200, 720, 1.2f, 1000.0f, 600.0f, 1200, 720},
        {1300, 910, 1.3f, 1000.0f, 700.0f, 1300, 910},
        {1134, 639, 1.5f, 756.0f, 426.0f, 1134, 639},
        {1136, 640, 1.5f, 1136 / 1.5f, 640 / 1.5f, 1135, 639},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.scale));
        DeviceFacts facts;
        ASSERT_TRUE(facts.setPixelSize(c.width, c.height, c.scale));
        EXPECT_EQ(facts.scale, c.scale);
        EXPECT_EQ(facts.screenWidth, c.pointsWide);
        EXPECT_EQ(facts.screenHeight, c.pointsHigh);
        EXPECT_EQ(facts.pixelWidth(), c.pixelsWide);
        EXPECT_EQ(facts.pixelHeight(), c.pixelsHigh);
    }
}

// A scale is the shortest decimal that reads back as its float, and the
// fraction that decimal writes: the one text every judgement of a scale
// and every line naming one goes by.
TEST(DeviceFacts, AScaleIsTheDecimalItIsWrittenAs) {
    struct Case {
        float scale;
        const char* decimal; // empty: no scale
        int64_t pixels, points;
    };
    // The decimal text is reduced to a fraction: 1.025 is 1025/1000, or 41/40, and 1.024 is
    // 128/125. 1.333333 stays over 1000000 because the two share no factor. Zero, negative, NaN
    // and infinite scales give an empty decimal and no fraction.
    const Case cases[] = {
        {2.0f, "2", 2, 1},
        {1.0f, "1", 1, 1},
        {1.2f, "1.2", 6, 5},
        {1.3f, "1.3", 13, 10},
        {1.5f, "1.5", 3, 2},
        {1.025f, "1.025", 41, 40},
        {1.024f, "1.024", 128, 125},
        {1.333333f, "1.333333", 1333333, 1000000},
        {1.234567f, "1.234567", 1234567, 1000000},
        // Held exactly by a float, and written with every digit it takes.
        {1.0234375f, "1.0234375", 131, 128},
        {0.0f, "", 0, 0},
        {-1.5f, "", 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), "", 0, 0},
        {std::numeric_limits<float>::infinity(), "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimal);
        EXPECT_EQ(scaleDecimal(c.scale), c.decimal);
        ExactScale exact;
        // exactScale reports success exactly when the row expects a fraction. The out-parameter is
        // compared only then, because on failure its contents are not checked.
        EXPECT_EQ(exactScale(c.scale, exact), c.pixels != 0);
        if (c.pixels != 0) {
            EXPECT_EQ(exact.pixels, c.pixels);
            EXPECT_EQ(exact.points, c.points);
        }
    }
}

TEST(DeviceFacts, LanguagesFromLanguageAndLang) {
    struct Case {
        const char* language;
        const char* lang;
        std::vector<std::string> expected;
    };
    // LANGUAGE is a colon list that is read before LANG. Underscores become hyphens, and the
    // encoding after '.' and the modifier after '@' are dropped. Repeats and empty entries are
    // removed. Malformed entries such as "../etc", "e1", "english", "de--DE" and "ru-" are
    // skipped. C, POSIX or nothing at all fall back to "en".
    const Case cases[] = {
        {nullptr, nullptr, {"en"}},
        {nullptr, "pt_BR.UTF-8", {"pt-BR"}},
        {nullptr, "de_DE", {"de-DE"}},
        {"fr_FR:en", "de_DE.UTF-8", {"fr-FR", "en", "de-DE"}},
        {"", "C.UTF-8", {"en"}},
        {nullptr, "POSIX", {"en"}},
        {"::zh_CN::", nullptr, {"zh-CN"}},
        {nullptr, "sr_RS@latin", {"sr-RS"}},
        {"en_GB:en_GB:en", "en_GB.UTF-8", {"en-GB", "en"}},
        {"NB_no", nullptr, {"nb-no"}},
        {"../etc:x:e1:english:de--DE:ru-", "ja_JP.eucJP", {"ja-JP"}},
        {"zh-Hans", nullptr, {"zh-Hans"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got = languagesFromEnvironment(c.language, c.lang);
        EXPECT_EQ(got, c.expected) << (c.language ? c.language : "(null)") << " / " << (c.lang ? c.lang : "(null)");
    }
}

// ScopedEnv sets the variables only for this block. resetDeviceFacts rebuilds the facts from the
// current environment, and setDeviceFacts replaces them as a whole. After the block, a reset gives
// the stock phone again, platform 4.
TEST(DeviceFacts, DefaultsReadTheEnvironmentAndCanBeReplaced) {
    {
        ScopedEnv language("LANGUAGE", "it_IT:en");
        ScopedEnv lang("LANG", "it_IT.UTF-8");
        resetDeviceFacts();
        EXPECT_EQ(deviceFacts().preferredLanguages, (std::vector<std::string>{"it-IT", "en"}));
        DeviceFacts custom = DeviceFacts::defaults(DeviceModel::Tablet);
        custom.preferredLanguages = {"ko"};
        setDeviceFacts(custom);
        EXPECT_EQ(deviceFacts().targetPlatform(), 5);
        EXPECT_EQ(deviceFacts().preferredLanguages, std::vector<std::string>{"ko"});
    }
    resetDeviceFacts();
    EXPECT_EQ(deviceFacts().targetPlatform(), 4);
}

// Every request is recorded as given, including empty text and shell-like text, and each one is
// refused with "URL not opened". The probe file must not exist afterwards, which shows the request
// text was never run by a shell.
TEST(UrlOpener, RecordsEveryRequestAndOpensNothing) {
    UrlOpener& opener = UrlOpener::instance();
    opener.reset();
    kitetest::LogCapture log;
    EXPECT_FALSE(opener.openURL("https://example.com/store?id=1"));
    EXPECT_FALSE(opener.openURL("$(touch /tmp/kite_url_opener_must_not_run)"));
    EXPECT_FALSE(opener.openURL(""));
    EXPECT_EQ(opener.requestedUrls(),
              (std::vector<std::string>{"https://example.com/store?id=1", "$(touch /tmp/kite_url_opener_must_not_run)", ""}));
    EXPECT_TRUE(log.contains("URL not opened"));
    FILE* probe = std::fopen("/tmp/kite_url_opener_must_not_run", "r");
    EXPECT_EQ(probe, nullptr);
    if (probe) {
        std::fclose(probe);
    }
    // reset() empties the record, so the singleton does not carry requests into the next test.
    opener.reset();
    EXPECT_TRUE(opener.requestedUrls().empty());
}

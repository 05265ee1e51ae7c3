// The application object: the running-application pointer, run(), the
// language and platform queries and URL opening; and the frame driver
// (KTDirectorCaller) that turns intervals into display-link timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "platform/Application.h"
#include "platform/KTDirectorCaller.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/DisplayLink.h"
#include "platform/device/RunLoop.h"
#include "platform/device/UrlOpener.h"
#include "support/HeadlessApp.h"
#include "support/LogCapture.h"
#include "support/TrackedRef.h"

using kite::Application;
using kite::KTDirectorCaller;
using kite::LanguageType;

namespace {

// Each test ends by tearing down the process-wide state it may have touched: the shared frame
// driver, the main run loop's timers, the device facts and the opener's list of requested URLs.
// Tests can then run in any order and still start from nothing.
class ApplicationTest : public ::testing::Test {
protected:
    void TearDown() override {
        KTDirectorCaller::destroy();
        kite::device::RunLoop::main().reset();
        kite::device::resetDeviceFacts();
        kite::device::UrlOpener::instance().reset();
    }

    // Copies the current facts and replaces only the preferred languages, so the device model and
    // scale that another step set stay as they were.
    static void setLanguages(const std::vector<std::string>& languages) {
        kite::device::DeviceFacts facts = kite::device::deviceFacts();
        facts.preferredLanguages = languages;
        kite::device::setDeviceFacts(facts);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The running application

TEST_F(ApplicationTest, ConstructionRegistersAndDestructionForgets) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        kitetest::TestApplication first;
        EXPECT_EQ(Application::getInstance(), &first);
        {
            // A second application takes the running pointer over. When it is destroyed, the
            // pointer becomes null rather than going back to the first one, as the next check
            // shows.
            kitetest::TestApplication second; // takes the pointer over
            EXPECT_EQ(Application::getInstance(), &second);
        }
        EXPECT_EQ(Application::getInstance(), nullptr);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

// The object is put in the autorelease pool while the application lives. The application's
// destructor drains that pool, and only then is id 3 recorded as destroyed.
TEST_F(ApplicationTest, DestructionReleasesWhatThePoolsHold) {
    std::vector<int> destroyed;
    {
        kitetest::TestApplication app;
        (new kitetest::TrackedRef(3, &destroyed))->autorelease();
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_EQ(destroyed, std::vector<int>{3});
}

// run() returns 0 whether or not launch succeeds. A failed launch schedules no display link, and a
// successful default launch schedules exactly one, at one refresh per frame.
TEST_F(ApplicationTest, RunStartsTheFrameDriverOnlyWhenLaunchSucceeds) {
    kite::device::RunLoop& loop = kite::device::RunLoop::main();
    {
        kitetest::TestApplication app;
        app.onLaunch = [] { return false; };
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.launches, 1);
        EXPECT_EQ(loop.scheduledLinkCount(), 0u);
    }
    {
        kitetest::TestApplication app;
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(loop.scheduledLinkCount(), 1u);
        EXPECT_EQ(KTDirectorCaller::sharedDirectorCaller()->interval(), 1);
    }
}

TEST_F(ApplicationTest, AnimationIntervalReachesTheFrameDriver) {
    kitetest::TestApplication app;
    // 1/30 s at a 60 Hz refresh is 2 refreshes per frame. The driver passes that count to its
    // display link and schedules the link.
    app.setAnimationInterval(1.0 / 30);
    KTDirectorCaller* caller = KTDirectorCaller::sharedDirectorCaller();
    EXPECT_EQ(caller->interval(), 2);
    ASSERT_NE(caller->displayLink(), nullptr);
    EXPECT_EQ(caller->displayLink()->frameInterval(), 2);
    EXPECT_TRUE(caller->displayLink()->isScheduled());
}

// ---------------------------------------------------------------------------
// Language and platform

TEST_F(ApplicationTest, LanguageOfTheFirstPreferredEntry) {
    struct Case {
        std::vector<std::string> languages;
        LanguageType expected;
        const char* code;
    };
    // Only the first preferred entry counts, so "pl-PL" then "de" gives Polish. A region or script
    // after '-' or '_' is dropped. An unknown code such as "sv" gives ENGLISH but is still
    // reported as "sv", and an empty list gives English with an empty code.
    const Case cases[] = {
        {{"en"}, LanguageType::ENGLISH, "en"},
        {{"en-GB"}, LanguageType::ENGLISH, "en"},
        {{"zh-Hans"}, LanguageType::CHINESE, "zh"},
        {{"pt-BR"}, LanguageType::PORTUGUESE, "pt"},
        {{"nb"}, LanguageType::NORWEGIAN, "nb"},
        {{"sv"}, LanguageType::ENGLISH, "sv"},
        {{"pl-PL", "de"}, LanguageType::POLISH, "pl"},
        {{"de_AT"}, LanguageType::GERMAN, "de"},
        {{"haw"}, LanguageType::ENGLISH, "ha"}, // three letters do not fit: cut to two
        {{}, LanguageType::ENGLISH, ""},        // no preferred language at all
    };
    kitetest::TestApplication app;
    for (const Case& c : cases) {
        setLanguages(c.languages);
        EXPECT_EQ(app.getCurrentLanguage(), c.expected) << (c.languages.empty() ? "(none)" : c.languages[0]);
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code);
    }
    // Pins the numeric values of two enumerators, so reordering LanguageType makes this test fail.
    EXPECT_EQ(static_cast<int>(LanguageType::PORTUGUESE), 11);
    EXPECT_EQ(static_cast<int>(LanguageType::NORWEGIAN), 13);
}

// The returned pointer refers to one buffer that every call rewrites. A caller that keeps the code
// must copy it before the next call.
TEST_F(ApplicationTest, LanguageCodeBufferIsSharedAndOverwritten) {
    kitetest::TestApplication app;
    setLanguages({"zh-Hans"});
    const char* first = app.getCurrentLanguageCode();
    EXPECT_STREQ(first, "zh");
    setLanguages({"fr-CA"});
    const char* second = app.getCurrentLanguageCode();
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "fr");
}

// The target platform is read from the device facts at call time, so replacing the facts changes
// the answer without creating a new application.
TEST_F(ApplicationTest, TargetPlatformFollowsTheDeviceModel) {
    kitetest::TestApplication app;
    kite::device::setDeviceFacts(kite::device::DeviceFacts::defaults(kite::device::DeviceModel::Phone));
    EXPECT_EQ(static_cast<int>(app.getTargetPlatform()), 4);
    kite::device::setDeviceFacts(kite::device::DeviceFacts::defaults(kite::device::DeviceModel::Tablet));
    EXPECT_EQ(static_cast<int>(app.getTargetPlatform()), 5);
}

// ---------------------------------------------------------------------------
// URLs

TEST_F(ApplicationTest, OpenUrlOnlyRecordsAndNeverReportsSuccess) {
    // openURL reports failure for every input. Text with a valid scheme is recorded with the
    // opener. Text with no scheme, empty text or text starting with a digit is logged as "is not a
    // URL" and is never recorded.
    kitetest::TestApplication app;
    kite::device::UrlOpener& opener = kite::device::UrlOpener::instance();
    EXPECT_FALSE(app.openURL("https://example.com/store?id=900000006"));
    EXPECT_FALSE(app.openURL("itms-apps://itunes.example/app"));
    {
        kitetest::LogCapture capture;
        EXPECT_FALSE(app.openURL("not a url"));
        EXPECT_FALSE(app.openURL(""));
        EXPECT_FALSE(app.openURL("; rm -rf /tmp/x"));
        EXPECT_FALSE(app.openURL("1http://x"));
        EXPECT_TRUE(capture.contains("is not a URL"));
    }
    EXPECT_EQ(opener.requestedUrls(),
              (std::vector<std::string>{"https://example.com/store?id=900000006", "itms-apps://itunes.example/app"}));
}

// ---------------------------------------------------------------------------
// The frame driver

TEST_F(ApplicationTest, IntervalInSecondsBecomesWholeRefreshes) {
    // Seconds become refreshes at 60 per second: 0.25 s gives 15, 0.1 s gives 6, and 0.02 s, which
    // is 1.2 refreshes, gives 1.
    struct Case {
        double seconds;
        int refreshes;
    };
    const Case cases[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {0.25, 15}, {0.1, 6}, {0.02, 1}};
    KTDirectorCaller* caller = KTDirectorCaller::sharedDirectorCaller();
    for (const Case& c : cases) {
        caller->setAnimationInterval(c.seconds);
        EXPECT_EQ(caller->interval(), c.refreshes) << c.seconds;
        ASSERT_NE(caller->displayLink(), nullptr);
        EXPECT_EQ(caller->displayLink()->frameInterval(), c.refreshes);
        // Changing the interval always leaves exactly one running timer.
        EXPECT_EQ(kite::device::RunLoop::main().scheduledLinkCount(), 1u);
    }
}

TEST_F(ApplicationTest, StartingTwiceLeavesOneTimerAndStoppingIsSafe) {
    KTDirectorCaller* caller = KTDirectorCaller::sharedDirectorCaller();
    // Stopping with no timer does nothing. Starting twice replaces the link instead of adding a
    // second one. Stopping clears the link and unschedules it.
    caller->stopMainLoop(); // no timer yet: nothing happens
    caller->startMainLoop();
    caller->startMainLoop();
    EXPECT_EQ(kite::device::RunLoop::main().scheduledLinkCount(), 1u);
    caller->stopMainLoop();
    EXPECT_EQ(caller->displayLink(), nullptr);
    EXPECT_EQ(kite::device::RunLoop::main().scheduledLinkCount(), 0u);
}

// destroy() removes both the singleton and its timer. The next sharedDirectorCaller() builds a
// driver with interval 1 and no display link until it is started.
TEST_F(ApplicationTest, DestroyThenSharedGivesAFreshDriver) {
    KTDirectorCaller* caller = KTDirectorCaller::sharedDirectorCaller();
    caller->setAnimationInterval(0.25);
    ASSERT_EQ(caller->interval(), 15);
    KTDirectorCaller::destroy();
    EXPECT_FALSE(KTDirectorCaller::hasSharedInstance());
    EXPECT_EQ(kite::device::RunLoop::main().scheduledLinkCount(), 0u);

    KTDirectorCaller* fresh = KTDirectorCaller::sharedDirectorCaller();
    EXPECT_EQ(fresh->interval(), 1);
    EXPECT_EQ(fresh->displayLink(), nullptr);
}

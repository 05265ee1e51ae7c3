// The life cycle as the device delivers it: going to the background stops
// the frames, tells the game, writes the settings and schedules the three
// return invitations; coming back cancels them, clears the badge, restarts
// the frames and the running scene's music; a notification arriving while
// running is handed over and clears the badge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "LaunchTestSupport.h"
#include "platform/device/NotificationCenter.h"
#include "services/ServicesLaunch.h"
#include "support/LogCapture.h"

using launchtest::GameRun;

namespace {

class Lifecycle : public GameRun {};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(Lifecycle, BackgroundStopsFramesWritesSettingsAndSchedulesThreeInvitations) {
    Start();
    LaunchToMenu();
    auto& center = kite::device::NotificationCenter::instance();
    center.setTimeZone("Europe/Vienna");
    kite::UserDefault::getInstance()->setIntegerForKey("LifecycleProbe", 41);
    const std::string settingsFile = kite::UserDefault::getInstance()->getFilePath();

    // The texts are replayed from the seed and the table.
    std::srand(2024);
    int draws[3];
    for (int& r : draws) r = std::rand() % 3;
    std::srand(2024);
    const double now = Now();
    kitetest::LogCapture log;
    Background();

    EXPECT_TRUE(static_cast<kite::DisplayLinkDirector*>(kite::Director::getInstance())->isInvalid()) << "no frames in the background";
    EXPECT_TRUE(log.contains("GameManagerBase::OnApplicationEnterBackground()"));
    EXPECT_TRUE(manager->IsInBackground());
    EXPECT_NE(readFile(settingsFile).find("LifecycleProbe"), std::string::npos) << "settings written to disk";

    const char* const names[] = {"FirstNotification", "SecondNotification", "ThirdNotification"};
    const double delays[] = {21600.0, 108000.0, 194400.0};
    const std::vector<kite::LocalNotification>& pending = center.pending();
    ASSERT_EQ(pending.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(pending[i].alertBody, services::ReturnInvitationText(i, draws[i]));
        EXPECT_NEAR(pending[i].fireDate, now + delays[i], 0.05);
        EXPECT_EQ(pending[i].timeZone, "Europe/Vienna");
        EXPECT_EQ(pending[i].soundName, "shotgun_pump.caf");
        EXPECT_EQ(pending[i].badgeNumber, 1);
        ASSERT_EQ(pending[i].userInfo.size(), 1u);
        EXPECT_EQ(pending[i].userInfo.at("QBKLocalPushNotificationKey").asString(), names[i]);
    }

    // While in the background the refreshes draw nothing.
    EXPECT_TRUE(NextFrame(10).empty());
}

TEST_F(Lifecycle, ForegroundCancelsTheInvitationsClearsTheBadgeAndRestartsFramesAndMusic) {
    Start();
    LaunchToMenu();
    auto& center = kite::device::NotificationCenter::instance();
    Background();
    ASSERT_EQ(center.pending().size(), 3u);
    kite::LocalNotifications::setBadgeNumber(1);
    manager->music.clear();
    const int cancelled = center.cancelAllCount();

    kitetest::LogCapture log;
    Foreground();
    EXPECT_TRUE(log.contains("GameManagerBase::OnApplicationEnterForeground()"));
    EXPECT_FALSE(manager->IsInBackground());
    EXPECT_FALSE(static_cast<kite::DisplayLinkDirector*>(kite::Director::getInstance())->isInvalid());
    EXPECT_TRUE(center.pending().empty()) << "all three, though none has fired";
    EXPECT_EQ(center.badgeNumber(), 0);
    EXPECT_EQ(center.cancelAllCount(), cancelled + 1);
    EXPECT_EQ(manager->music, std::vector<std::string>{"PlayMenuMusic"});
    EXPECT_FALSE(NextFrame().empty()) << "frames again";

    // Every background schedules three anew, so at most three wait.
    Background();
    Foreground();
    Background();
    EXPECT_EQ(center.pending().size(), 3u);
}

TEST_F(Lifecycle, ForegroundOnThePlayScreenRestartsTheGameMusic) {
    Start();
    LaunchToMenu();
    manager->ChangeScene(GameManagerBase::kSceneGame, -1);
    NextFrame();
    ASSERT_EQ(Running(), manager->GetGameScene());
    Background();
    manager->music.clear();
    Foreground();
    EXPECT_EQ(manager->music, std::vector<std::string>{"PlayGameMusic"});
}

TEST_F(Lifecycle, ANotificationArrivingWhileRunningIsHandedOverAndClearsTheBadge) {
    Start();
    LaunchToMenu();
    kite::LocalNotifications::setBadgeNumber(2);
    kite::LocalNotification arriving;
    arriving.userInfo["QBKLocalPushNotificationKey"] = kite::Value("ThirdNotification");
    EXPECT_TRUE(kite::device::NotificationCenter::instance().deliver(arriving));
    EXPECT_EQ(kite::LocalNotifications::badgeNumber(), 0);

    // Once the controller is gone nothing hears them any more.
    controller.reset();
    EXPECT_FALSE(kite::device::NotificationCenter::instance().deliver(arriving));
}

} // namespace

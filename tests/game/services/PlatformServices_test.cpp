// The platform services the launch and the menus use: store links by
// system version, the notification permission's types, achievements and
// scores through Game Center, the share sheet and its provider, the
// language and its fonts, the return invitations and the notification life
// cycle.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ServicesTestSupport.h"
#include "services/LocalPushNotificationManager.h"
#include "services/PlatformBridge.h"
#include "services/RootViewController.h"
#include "services/ServicesLaunch.h"
#include "services/SocialGamingManager.h"
#include "services/URLHelper.h"
#include "support/LogCapture.h"

using servicestest::ServicesTest;

namespace {

// Adds helpers that set the reported system version and read back the URLs the device was asked to
// open.
class PlatformServices : public ServicesTest {
protected:
    // The device facts are rebuilt from the model's defaults, so anything set earlier, such as
    // preferred languages, is replaced as well; the model defaults to a phone.
    void setSystemVersion(const char* version, kite::device::DeviceModel model = kite::device::DeviceModel::Phone) {
        kite::device::DeviceFacts device = kite::device::DeviceFacts::defaults(model);
        device.systemVersion = version;
        kite::device::setDeviceFacts(device);
    }
    // The opener's record is returned by reference and keeps every request in order, so index 0 is
    // always the first URL opened in the test.
    const std::vector<std::string>& openedUrls() { return kite::device::UrlOpener::instance().requestedUrls(); }
};

// ---- store links ----

TEST_F(PlatformServices, StoreLinksFollowTheSystemVersion) {
    setSystemVersion("7.0");
    EXPECT_FALSE(URLHelper::GetInstance()->OpenAppStorePage("900000006")) << "nothing is opened here";
    setSystemVersion("6.1");
    URLHelper::GetInstance()->OpenAppStorePage("900000006");
    ASSERT_EQ(openedUrls().size(), 2u);
    EXPECT_EQ(openedUrls()[0].rfind("itms-apps://", 0), 0u);
    EXPECT_NE(openedUrls()[0].find("/app/id900000006"), std::string::npos);
    EXPECT_EQ(openedUrls()[1].rfind("http://", 0), 0u);
    EXPECT_NE(openedUrls()[1].find("/WebObjects/MZStore.woa/wa/viewSoftware?id=900000006&mt=8"), std::string::npos);
}

TEST_F(PlatformServices, AnOverlongStoreIdOpensNothing) {
    // A 300-digit id is rejected before any URL is built, with a log line and nothing opened.
    const std::string id(300, '9');
    kitetest::LogCapture log;
    EXPECT_FALSE(URLHelper::GetInstance()->OpenAppStorePage(id.c_str()));
    EXPECT_TRUE(openedUrls().empty());
    EXPECT_TRUE(log.contains("store id too long"));
}

TEST_F(PlatformServices, PromotedTitlesOpenOnlyNumbersOneToTwelve) {
    setSystemVersion("9.3");
    // Numbers 0 and 13 lie just outside 1 to 12, and neither call opens a URL.
    EXPECT_TRUE(manager->OpenPromotedTitlePage(0, false));
    EXPECT_TRUE(manager->OpenPromotedTitlePage(13, false));
    EXPECT_TRUE(openedUrls().empty());
    // The second argument picks the list: true gives list 1, where title 6 is the game's own id
    // 900000006, and false gives list 0.
    manager->OpenPromotedTitlePage(6, true);
    ASSERT_EQ(openedUrls().size(), 1u);
    EXPECT_NE(openedUrls()[0].find("/app/id900000006"), std::string::npos) << "list 1 holds the game's own id at 6";
    manager->OpenPromotedTitlePage(6, false);
    EXPECT_EQ(openedUrls()[1].find("/app/id900000006"), std::string::npos) << "list 0 holds another title's id";

    // Title 11 of list 0: the first id when rand() % 100 > 48 (one draw).
    std::srand(7);
    // The same seed is set twice, so these twenty draws of rand() % 100 are the ones the twenty
    // calls below see, one draw each; for example a draw of 49 opens 900000011 and a draw of 48
    // opens 900000021, since the test is > 48.
    std::vector<int> draws;
    for (int i = 0; i < 20; ++i) draws.push_back(std::rand() % 100);
    std::srand(7);
    for (int i = 0; i < 20; ++i) manager->OpenPromotedTitlePage(11, false);
    // 22 is the two title-6 URLs plus the twenty title-11 ones.
    ASSERT_EQ(openedUrls().size(), 22u);
    const std::string first = openedUrls()[2].substr(openedUrls()[2].find("/app/id"));
    for (int i = 0; i < 20; ++i) {
        // Indexing from 2 skips the two title-6 URLs opened above.
        const std::string& url = openedUrls()[2 + i];
        const bool firstId = url.find(draws[i] > 48 ? "/app/id900000011" : "/app/id900000021") != std::string::npos;
        EXPECT_TRUE(firstId) << "draw " << draws[i] << " opened " << url;
    }
}

// ---- notification permission ----

TEST_F(PlatformServices, NotificationPermissionTypes) {
    struct Case {
        const char* version;
        bool badge, sound, alert;
        std::vector<int> requests;
    };
    // On 9.3 and 8.0 the request is the sum of one value per enabled type, badge 1, sound 2 and
    // alert 4, so all three give 7; with none enabled nothing is requested, and on 7.1 nothing is
    // requested even with all three on.
    const Case cases[] = {
        {"9.3", true, true, true, {7}},  {"8.0", false, true, false, {2}}, {"8.0", true, false, false, {1}},
        {"8.0", false, false, true, {4}}, {"8.0", false, false, false, {}}, {"7.1", true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.badge) + std::to_string(c.sound) +
                     std::to_string(c.alert));
        // The center is reset so each case compares only its own requests.
        kite::device::NotificationCenter::instance().reset();
        setSystemVersion(c.version);
        AppConfig* config = AppConfig::GetInstance();
        config->SetNotificationBadgeEnabled(c.badge);
        config->SetNotificationSoundEnabled(c.sound);
        config->SetNotificationAlertEnabled(c.alert);
        RequestNotificationPermission();
        EXPECT_EQ(kite::device::NotificationCenter::instance().permissionRequests(), c.requests);
    }
}

TEST_F(PlatformServices, InitRunsTheServiceSteps) {
    AppConfig* config = AppConfig::GetInstance();
    config->SetRatingPromptEnabled(true);
    config->SetNotificationAlertEnabled(true);
    // Init both tells the rating prompt of the launch and asks for notification permission; only
    // alert is on, so the request is 4.
    manager->Init();
    EXPECT_EQ(RatingPrompt::Shared().Calls(), std::vector<std::string>{"launched"});
    EXPECT_EQ(kite::device::NotificationCenter::instance().permissionRequests(), std::vector<int>{4});
    manager->OnApplicationEnterForeground();
    EXPECT_EQ(RatingPrompt::Shared().Calls(), (std::vector<std::string>{"launched", "foreground"}));
    manager->ReportSignificantEvent();
    EXPECT_EQ(RatingPrompt::Shared().Calls().back(), "significant event");

    // The arguments land in order as appId, daysUntilPrompt, usesUntilPrompt,
    // significantEventsUntilPrompt, debug and daysBeforeReminding, the integer days read back as
    // 0.0 and 1.0.
    manager->ConfigureRatingPrompt("900000006", 0, 0, 16, false, 1);
    const RatingPrompt::Settings& settings = RatingPrompt::Shared().GetSettings();
    EXPECT_EQ(settings.appId, "900000006");
    EXPECT_EQ(settings.daysUntilPrompt, 0.0);
    EXPECT_EQ(settings.usesUntilPrompt, 0);
    EXPECT_EQ(settings.significantEventsUntilPrompt, 16);
    EXPECT_FALSE(settings.debug);
    EXPECT_EQ(settings.daysBeforeReminding, 1.0);
}

// ---- Game Center ----

TEST_F(PlatformServices, AchievementProgress) {
    GameCenterHelper& helper = GameCenterHelper::Shared();
    struct Case {
        int value, target;
        bool onlyWhenComplete;
        bool reported;
        float percent;
    };
    // Reported percent is value * 100 / target, capped at 100: 3 of 10 gives 30 and 12 of 10 gives
    // 100. onlyWhenComplete holds back 3 of 10 but lets 12 of 10 through, and a value or target of
    // zero or below reports nothing.
    const Case cases[] = {
        {3, 10, false, true, 30.0f}, {3, 10, true, false, 0.0f},  {12, 10, false, true, 100.0f},
        {12, 10, true, true, 100.0f}, {0, 10, false, false, 0.0f}, {-4, 10, false, false, 0.0f},
        {5, 0, false, false, 0.0f},   {5, -3, false, false, 0.0f},
    };
    // Unavailable (the default): nothing is reported at all.
    manager->ReportAchievementProgress("kills", 3, 10, false);
    EXPECT_TRUE(helper.reportedAchievements().empty());
    helper.setAvailable(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.target) + (c.onlyWhenComplete ? " complete" : ""));
        const size_t before = helper.reportedAchievements().size();
        manager->ReportAchievementProgress("kills", c.value, c.target, c.onlyWhenComplete);
        // ASSERT keeps back() from being read when nothing was added.
        ASSERT_EQ(helper.reportedAchievements().size(), before + (c.reported ? 1 : 0));
        if (c.reported) {
            EXPECT_EQ(helper.reportedAchievements().back().percent, c.percent);
        }
    }
    // Switched off in the configuration: nothing.
    AppConfig::GetInstance()->SetGameCenterEnabled(false);
    const size_t before = helper.reportedAchievements().size();
    manager->ReportAchievement("kills", false, 50.0f);
    EXPECT_EQ(helper.reportedAchievements().size(), before);
}

TEST_F(PlatformServices, ScoresAreWidenedToSixtyFourBitsWithTheirSign) {
    SocialGamingManager* gameCenter = SocialGamingManager::GetInstance();
    gameCenter->SubmitScore(-5, "board");
    // -5 shows the sign survives widening, and 2147483647, the largest 32-bit int, shows the top
    // value does too.
    gameCenter->SubmitScore(2147483647, "board");
    const auto& scores = GameCenterHelper::Shared().submittedScores();
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].value, int64_t{-5});
    EXPECT_EQ(scores[0].leaderboard, "board");
    EXPECT_EQ(scores[1].value, int64_t{2147483647});
}

TEST_F(PlatformServices, SignInAndNoticesReachTheHooks) {
    GameCenterHelper& helper = GameCenterHelper::Shared();
    SocialGamingManager* gameCenter = SocialGamingManager::GetInstance();
    EXPECT_FALSE(gameCenter->IsGameCenterAvailable());
    // Authentication is asked for once even though Game Center is unavailable, and no player signs
    // in.
    gameCenter->AuthenticateLocalPlayer();
    EXPECT_EQ(helper.authenticationRequests(), 1);
    EXPECT_FALSE(helper.isPlayerSignedIn());
    EXPECT_TRUE(hooks->take().empty()) << "nobody signs in by default";

    helper.setAvailable(true);
    helper.signInPlayer("tester");
    helper.deliverAchievementReported("kills", 100.0f);
    // A null leaderboard name opens the default leaderboard, listed as "leaderboard (default)".
    gameCenter->ShowLeaderboard(nullptr);
    gameCenter->ShowLeaderboard("board");
    gameCenter->ShowAchievements();
    helper.dismissLeaderboard();
    helper.dismissAchievements();
    helper.dismissGameCenterView();
    EXPECT_EQ(helper.shownViews(),
              (std::vector<std::string>{"leaderboard (default)", "leaderboard board", "achievements"}));
    // Each helper notice reaches the hooks in the order given; the reported percent appears with
    // six decimal places.
    EXPECT_EQ(hooks->take(), (std::vector<std::string>{"AuthenticationChanged", "AchievementReported kills 100.000000",
                                                       "LeaderboardDismissed", "AchievementsDismissed",
                                                       "GameCenterDismissed"}));
}

// ---- share ----

class Sharing : public PlatformServices {
protected:
    // Two scenes are built, each holding a layer that writes to the shared journal as "menu" or
    // "game"; both are given to the manager, the menu scene is run and the app is ticked before
    // any share.
    void SetUp() override {
        PlatformServices::SetUp();
        menuScene = shelltest::RecordingScene::Create(1);
        gameScene = shelltest::RecordingScene::Create(2);
        menuScene->addChild(shelltest::RecordingLayer::Create(&journal, "menu"));
        gameScene->addChild(shelltest::RecordingLayer::Create(&journal, "game"));
        manager->SetMenuScene(menuScene);
        manager->SetGameScene(gameScene);
        app.director()->runWithScene(menuScene);
        app.tick(2);
    }
    // Shares the general text, per-activity texts for Facebook and Twitter, a mail body and
    // subject, and a URL, with no image.
    void share() {
        manager->SocialShare("general", "facebook", "twitter", "mail body", "mail subject", "https://example.invalid/",
                             nullptr);
    }
    kite::device::ShareSheetStandIn& sheet() { return kite::device::ShareSheetStandIn::instance(); }

    shelltest::RecordingScene* menuScene = nullptr;
    shelltest::RecordingScene* gameScene = nullptr;
    shelltest::Journal journal;
};

TEST_F(Sharing, TheProviderAnswersEachActivityAndTheResultReachesBothScenes) {
    struct Case {
        const char* activity;
        bool completed;
        const char* item;
        const char* subject;
    };
    // The provider answers Facebook, Twitter and mail with their own texts, mail also with its
    // subject, and any other activity with the general text and no subject; every answer carries
    // the same URL.
    const Case cases[] = {
        {kite::ShareSheet::kActivityFacebook, true, "facebook", ""},
        {kite::ShareSheet::kActivityTwitter, true, "twitter", ""},
        {kite::ShareSheet::kActivityMail, true, "mail body", "mail subject"},
        {"share.copy-to-pasteboard", true, "general", ""},
        {"share.message", false, "general", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activity);
        share();
        ASSERT_TRUE(sheet().isOpen());
        EXPECT_EQ(sheet().presentations().back().placeholder, "general");
        EXPECT_FALSE(sheet().presentations().back().request.popover);
        // complete() answers the open sheet for the given activity and reports whether there was
        // one to answer.
        ASSERT_TRUE(sheet().complete(c.activity, c.completed));
        const auto& delivery = sheet().deliveries().back();
        EXPECT_EQ(delivery.item, c.item);
        EXPECT_EQ(delivery.subject, c.subject);
        EXPECT_EQ(delivery.url, "https://example.invalid/");
        const std::string result = c.completed ? "1" : "0";
        EXPECT_EQ(hooks->take(), std::vector<std::string>{"ShareFinished " + result});
        // The result reaches the hooks once and then both scenes, menu before game.
        EXPECT_EQ(journal, (shelltest::Journal{"menu OnShareFinished " + result, "game OnShareFinished " + result}));
        journal.clear();
    }
}

TEST_F(Sharing, ASheetNobodyAnswersCompletesFalseAtTheNextRefresh) {
    share();
    EXPECT_TRUE(hooks->take().empty());
    // One refresh at 60 frames a second closes an unanswered sheet and reports the share as not
    // completed.
    runSeconds(1.0 / 60);
    EXPECT_FALSE(sheet().isOpen());
    EXPECT_EQ(hooks->take(), std::vector<std::string>{"ShareFinished 0"});
    EXPECT_EQ(journal, (shelltest::Journal{"menu OnShareFinished 0", "game OnShareFinished 0"}));
}

TEST_F(Sharing, TabletsUseAPopoverWhenTheSheetOffersOne) {
    setSystemVersion("9.3", kite::device::DeviceModel::Tablet);
    RootViewController controller;
    share();
    const kite::ShareRequest& request = sheet().presentations().back().request;
    EXPECT_TRUE(request.popover);
    // On a tablet the popover is anchored at 512, 192.
    EXPECT_EQ(request.anchorX, 512.0f);
    EXPECT_EQ(request.anchorY, 192.0f);
    // Each sheet is answered before the next share opens another.
    sheet().complete("", false);
    // Without popover support a tablet presents the sheet modally.
    sheet().setPopoverSupport(false);
    share();
    EXPECT_FALSE(sheet().presentations().back().request.popover) << "presented modally";
    sheet().complete("", false);
}

TEST_F(Sharing, AMissingImageIsLeftOut) {
    kitetest::LogCapture log;
    // An image that cannot be found is logged and left out of the request, and a null URL leaves
    // the request's URL empty.
    manager->SocialShare("general", "", "", "", "", nullptr, "no_such_picture.png");
    EXPECT_TRUE(log.contains("image no_such_picture.png not found"));
    EXPECT_TRUE(sheet().presentations().back().request.imagePath.empty());
    EXPECT_TRUE(sheet().presentations().back().request.url.empty());
}

// ---- language ----

TEST_F(PlatformServices, LanguageStartsAtZeroWhateverTheDeviceSays) {
    // Both LANG and the device's preferred languages say Russian, yet the language stays 0 with
    // the default font; LANG is removed at the end so later tests see the usual environment.
    setenv("LANG", "ru_RU.UTF-8", 1);
    kite::device::DeviceFacts device = kite::device::deviceFacts();
    device.preferredLanguages = {"ru-RU"};
    kite::device::setDeviceFacts(device);
    // The manager is rebuilt so it reads the device facts set just above.
    LocalizationManager::ResetForTesting();
    EXPECT_EQ(LocalizationManager::GetInstance()->GetCurrentLanguage(), 0);
    EXPECT_EQ(manager->GetFontName(), "font.fnt");
    unsetenv("LANG");
}

TEST_F(PlatformServices, SetLanguageSwitchesFontsAndTellsBothScenes) {
    shelltest::Journal journal;
    auto* menuScene = shelltest::RecordingScene::Create(1);
    auto* gameScene = shelltest::RecordingScene::Create(2);
    menuScene->addChild(shelltest::RecordingLayer::Create(&journal, "menu"));
    gameScene->addChild(shelltest::RecordingLayer::Create(&journal, "game"));
    manager->SetMenuScene(menuScene);
    const std::pair<int, const char*> steps[] = {
        {0, "font.fnt"}, {1, "font_cn.fnt"}, {7, "font_ru.fnt"}, {8, "font_kr.fnt"}, {9, "font_jp.fnt"}, {0, "font.fnt"}};
    // old holds the previous language, because each notice carries the old and new numbers, such
    // as "0 1" then "1 7".
    int old = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.first);
        // The game scene is registered only from language 7, so the earlier steps show that the
        // menu alone is told.
        if (step.first == 7) manager->SetGameScene(gameScene); // from here both scenes exist
        manager->SetLanguage(step.first);
        EXPECT_EQ(manager->GetFontName(), step.second);
        shelltest::Journal expected{"menu OnLanguageChanged " + std::to_string(old) + " " + std::to_string(step.first)};
        // substr(4) drops "menu", so the game layer must get the same notice text.
        if (manager->GetGameScene() != nullptr) expected.push_back("game" + expected[0].substr(4));
        EXPECT_EQ(journal, expected);
        journal.clear();
        old = step.first;
    }
    EXPECT_EQ(GameManagerBase::GetFontNameForLanguage(2), "font.fnt");
}

// ---- notifications ----

TEST_F(PlatformServices, BackgroundSchedulesThreeInvitationsFromTheTable) {
    auto& center = kite::device::NotificationCenter::instance();
    // The time zone set on the center is copied into every scheduled invitation.
    center.setTimeZone("Europe/Berlin");
    app.clock().set(1000.0);
    // Seeding 42 twice makes these three rand() % 3 picks the ones ScheduleReturnInvitations
    // draws, one per invitation, each picking one of three texts.
    std::srand(42);
    int expected[3];
    for (int& r : expected) r = std::rand() % 3;
    std::srand(42);
    EXPECT_EQ(services::ScheduleReturnInvitations(), 3);

    const char* const names[] = {"FirstNotification", "SecondNotification", "ThirdNotification"};
    // Delays from clock 1000 are 21600, 108000 and 194400 seconds, that is 6, 30 and 54 hours, one
    // day apart after the first.
    const double delays[] = {21600, 108000, 194400};
    const std::vector<kite::LocalNotification>& pending = center.pending();
    ASSERT_EQ(pending.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(pending[i].alertBody, services::ReturnInvitationText(i, expected[i]));
        EXPECT_EQ(pending[i].fireDate, 1000.0 + delays[i]);
        EXPECT_EQ(pending[i].soundName, "shotgun_pump.caf");
        EXPECT_EQ(pending[i].badgeNumber, 1);
        EXPECT_EQ(pending[i].timeZone, "Europe/Berlin");
        ASSERT_EQ(pending[i].userInfo.size(), 1u);
        // The single userInfo entry names the invitation, which HandleLocalNotification hands back
        // when the notification arrives.
        EXPECT_EQ(pending[i].userInfo.at("QBKLocalPushNotificationKey").asString(), names[i]);
    }
    EXPECT_EQ(std::string(services::ReturnInvitationText(0, 2)),
              "Zombies are talking to each other that you are afraid. Prove them wrong!");
    EXPECT_EQ(std::string(services::ReturnInvitationText(2, 0)),
              "Your shotgun will become rusty if you don't use it. Come back soon!");

    // The foreground cancels all of them and clears the badge.
    kite::LocalNotifications::setBadgeNumber(3);
    services::ClearBadgeAndNotifications();
    EXPECT_TRUE(center.pending().empty());
    EXPECT_EQ(center.badgeNumber(), 0);
    EXPECT_EQ(center.cancelAllCount(), 1);
}

TEST_F(PlatformServices, ANotificationWithoutSoundGetsTheDefault) {
    app.clock().set(50.0);
    // A null sound takes kDefaultSound, and the fire date is the clock plus the delay: 50 + 21600
    // = 21650.
    ASSERT_TRUE(LocalPushNotificationManager::GetInstance()->ScheduleLocalNotification("Six", "text", 21600, nullptr));
    const kite::LocalNotification& n = kite::device::NotificationCenter::instance().pending().back();
    EXPECT_EQ(n.soundName, kite::LocalNotifications::kDefaultSound);
    EXPECT_EQ(n.fireDate, 50.0 + 21600);
    // Once the center refuses notifications, scheduling returns false and the one pending
    // notification stays the only one.
    kite::device::NotificationCenter::instance().setAcceptsNotifications(false);
    kitetest::LogCapture log;
    EXPECT_FALSE(LocalPushNotificationManager::GetInstance()->ScheduleLocalNotification("x", "y", 1, nullptr));
    EXPECT_EQ(kite::device::NotificationCenter::instance().pending().size(), 1u);
}

TEST_F(PlatformServices, ReceivedNotificationsHandTheirNameOnAndClearTheBadge) {
    struct Case {
        const char* name;
        kite::ValueMap userInfo;
        const char* handed;
    };
    // Only a text value under the key is handed on; a missing key, a null value or a number each
    // give an empty name.
    const Case cases[] = {
        {"named", {{"QBKLocalPushNotificationKey", kite::Value("FirstNotification")}}, "FirstNotification"},
        {"no key", {}, ""},
        {"null value", {{"QBKLocalPushNotificationKey", kite::Value()}}, ""},
        {"a number", {{"QBKLocalPushNotificationKey", kite::Value(12)}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kite::LocalNotification notification;
        notification.userInfo = c.userInfo;
        EXPECT_EQ(services::HandleLocalNotification(notification), c.handed);
    }
    // Arriving while running: handled, then the badge is cleared.
    services::InstallNotificationHandler();
    kite::LocalNotifications::setBadgeNumber(1);
    EXPECT_TRUE(kite::device::NotificationCenter::instance().deliver(kite::LocalNotification()));
    EXPECT_EQ(kite::LocalNotifications::badgeNumber(), 0);
    // A launch by notification is handled once.
    kite::LocalNotification launch;
    launch.userInfo["QBKLocalPushNotificationKey"] = kite::Value("SecondNotification");
    kite::device::NotificationCenter::instance().setLaunchNotification(launch);
    std::string name;
    // The launch notification's name is written through the pointer, and a second call, given no
    // pointer, finds nothing left and returns false.
    EXPECT_TRUE(services::HandleLaunchNotification(&name));
    EXPECT_EQ(name, "SecondNotification");
    EXPECT_FALSE(services::HandleLaunchNotification());
}

} // namespace

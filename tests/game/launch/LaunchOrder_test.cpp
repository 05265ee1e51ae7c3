// The start-up: the platform delegate's launch steps, the launch hook's
// order (everything configured before the game manager's Init), Game Center
// sign-in only when available, a launch by notification, and the loading
// scene the launch ends with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "LaunchTestSupport.h"
#include "platform/device/NotificationCenter.h"
#include "renderer/TextureCache.h"
#include "services/AdManager.h"
#include "services/AdSettings.h"
#include "services/GameCenterHelper.h"
#include "services/RatingPrompt.h"
#include "services/RootViewController.h"
#include "services/networks/NetworkJournal.h"
#include "shell/LoadingScene.h"
#include "support/LogCapture.h"

using launchtest::GameRun;

namespace {

// Each test gets GameRun's fixture: Start() builds a fresh device, settings folder and manager,
// and TearDown ends the program and restores the saved device facts, so the shared instances read
// below begin each test as Start() leaves them.
class LaunchOrder : public GameRun {};

// What the launch hook has done by the time the manager's Init starts.
struct AtInit {
    // seen stays false if Init never ran, so each test asserts it before trusting any other field
    // of the record.
    bool seen = false;
    int firstRand = 0;
    double interval = 0.0;
    int ownTitle = 0;
    bool rewardedVideo = false;
    std::string rewardedOrder;
    bool badge = false, sound = false, alert = false;
    bool interstitials = false;
    std::string interstitialOrder, adUnit, interstitialAppId, zoneId;
    bool ratingPromptOn = false;
    std::vector<std::string> ratingCalls;
    RatingPrompt::Settings rating;
    // signIns starts at -1 and sceneSet at true, the opposite of what the first test expects, so a
    // hook that never wrote them cannot pass by default.
    int signIns = -1;
    bool sceneSet = true;
};

// The hook's lambda holds its own copy of the shared_ptr, so the record outlives whichever of the
// test and the manager lets go first; a second call replaces this hook, since onInit holds a
// single function.
std::shared_ptr<AtInit> watchInit(launchtest::LaunchManager* manager) {
    auto at = std::make_shared<AtInit>();
    manager->onInit = [at] {
        at->seen = true;
        // The first rand() inside Init, taken before Init itself can draw a number, shows which
        // seed the launch hook left behind.
        at->firstRand = std::rand();
        at->interval = kite::Director::getInstance()->getAnimationInterval();
        AppConfig* c = AppConfig::GetInstance();
        at->ownTitle = c->GetOwnTitleNumber();
        at->rewardedVideo = c->IsRewardedVideoEnabled();
        at->rewardedOrder = c->GetRewardedVideoOrder();
        at->badge = c->IsNotificationBadgeEnabled();
        at->sound = c->IsNotificationSoundEnabled();
        at->alert = c->IsNotificationAlertEnabled();
        at->interstitials = c->IsInterstitialEnabled();
        at->interstitialOrder = c->GetInterstitialOrder();
        at->adUnit = c->GetAdUnitId();
        at->interstitialAppId = c->GetInterstitialAppId();
        at->zoneId = c->GetRewardedVideoZoneId();
        at->ratingPromptOn = c->IsRatingPromptEnabled();
        // A copy, not a reference: the test later compares it with the list after Init, which by
        // then also holds "launched".
        at->ratingCalls = RatingPrompt::Shared().Calls();
        at->rating = RatingPrompt::Shared().GetSettings();
        at->signIns = GameCenterHelper::Shared().authenticationRequests();
        at->sceneSet = kite::Director::getInstance()->getRunningScene() != nullptr;
    };
    return at;
}

TEST_F(LaunchOrder, TheHookConfiguresEverythingBeforeInitThenRunsTheLoadingScene) {
    Start();
    // With the clock at 1234.75 s, srand(1234) followed by rand() gives the value a seed of the
    // clock's whole seconds produces.
    app->clock().set(1234.75);
    std::srand(1234);
    const int seeded = std::rand();
    // Reseeding with 99 makes the match depend on the launch seeding again, not on the 1234 this
    // test left behind.
    std::srand(99);
    auto at = watchInit(manager);
    Launch();

    ASSERT_TRUE(at->seen);
    EXPECT_EQ(at->firstRand, seeded) << "seeded with the clock's whole seconds";
    // One sixtieth of a second, compared exactly as the double 1.0 / 60.0 rounds.
    EXPECT_EQ(at->interval, 0.016666666666666666);
    EXPECT_EQ(at->ownTitle, 6);
    EXPECT_TRUE(at->rewardedVideo);
    EXPECT_EQ(at->rewardedOrder, "Forgeplay,Pactwave,Zonara");
    EXPECT_TRUE(at->badge && at->sound && at->alert);
    EXPECT_TRUE(at->interstitials);
    EXPECT_EQ(at->interstitialOrder, "Banrix,Pactwave,Sesmark");
    EXPECT_EQ(at->adUnit, "ca-app-pub-1111111111111111/2222222222");
    EXPECT_EQ(at->interstitialAppId, "3e7c0a91f4b2d68e15c0f7a2");
    EXPECT_EQ(at->zoneId, "vzb1e4f09a3d7c2e6b58");
    EXPECT_TRUE(at->ratingPromptOn);
    EXPECT_EQ(at->ratingCalls, std::vector<std::string>{"configure"});
    EXPECT_EQ(at->rating.appId, "900000006");
    EXPECT_EQ(at->rating.daysUntilPrompt, 0.0);
    EXPECT_EQ(at->rating.usesUntilPrompt, 0);
    EXPECT_EQ(at->rating.significantEventsUntilPrompt, 16);
    EXPECT_FALSE(at->rating.debug);
    EXPECT_EQ(at->rating.daysBeforeReminding, 1.0);
    // Start() leaves Game Center unavailable, so the hook must make no sign-in request at all.
    EXPECT_EQ(at->signIns, 0) << "Game Center is not available on this device";
    // No scene is running yet: the loading scene becomes the director's only after Init.
    EXPECT_FALSE(at->sceneSet);

    // Init: the rating prompt hears of the launch, then the loading scene
    // becomes the director's scene and is entered at the first frame.
    EXPECT_EQ(RatingPrompt::Shared().Calls(), (std::vector<std::string>{"configure", "launched"}));
    // Init has built the loading scene but not the menu; the first presented frame then makes the
    // loading scene the running one.
    ASSERT_NE(manager->GetLoadingScene(), nullptr);
    EXPECT_EQ(manager->GetMenuScene(), nullptr) << "nothing is loaded before the first frame";
    ASSERT_FALSE(NextFrame().empty());
    EXPECT_EQ(Running(), manager->GetLoadingScene());
}

TEST_F(LaunchOrder, GameCenterSignInStartsOnlyWhenAvailable) {
    Start();
    // Made available before Launch so the launch hook sees it; exactly one request is expected,
    // not one per check.
    GameCenterHelper::Shared().setAvailable(true);
    auto at = watchInit(manager);
    Launch();
    ASSERT_TRUE(at->seen);
    EXPECT_EQ(at->signIns, 1);
}

TEST_F(LaunchOrder, PlatformStepsRunBeforeTheEngineLaunches) {
    Start();
    auto& center = kite::device::NotificationCenter::instance();
    // A badge of 3 and a notification pending from an earlier run, both of which the launch steps
    // must clear.
    kite::LocalNotifications::setBadgeNumber(3);
    kite::LocalNotification old;
    old.alertBody = "from the last run";
    center.schedule(old);
    auto at = watchInit(manager);
    std::vector<std::string> clientsAtInit;
    // The hook watchInit installed is copied and called first inside the new one, so the snapshot
    // and the journal read both happen as Init starts; clientsAtInit is captured by reference,
    // which holds because Launch runs within this test's scope.
    auto inner = manager->onInit;
    manager->onInit = [&clientsAtInit, inner] {
        inner();
        clientsAtInit = adnet::NetworkJournal::Shared().Entries();
    };
    Launch();

    // The delegate's steps in their order; with no launch notification there is no "launch
    // notification" step between the first two.
    EXPECT_EQ(controller->LaunchSteps(), (std::vector<std::string>{"root view controller", "badge cleared",
                                                                   "advertising clients", "notification handler"}));
    EXPECT_FALSE(controller->WasLaunchedByNotification());
    EXPECT_EQ(center.badgeNumber(), 0);
    // The notification scheduled above is gone by the time the launch returns.
    EXPECT_TRUE(center.pending().empty());
    ASSERT_NE(controller->viewController(), nullptr);
    EXPECT_TRUE(controller->viewController()->wantsFullScreenLayout());
    EXPECT_EQ(RootViewController::Current(), controller->viewController());
    EXPECT_FALSE(clientsAtInit.empty()) << "the clients start before the launch hook";
}

TEST_F(LaunchOrder, ALaunchByNotificationHandsItsNameOverBeforeTheBadgeIsCleared) {
    Start();
    kite::LocalNotification launch;
    // The launch notification carries its name as a string under this userInfo key.
    launch.userInfo["QBKLocalPushNotificationKey"] = kite::Value("SecondNotification");
    kite::device::NotificationCenter::instance().setLaunchNotification(launch);
    kite::LocalNotifications::setBadgeNumber(1);
    Launch();
    EXPECT_TRUE(controller->WasLaunchedByNotification());
    EXPECT_EQ(controller->LaunchNotificationName(), "SecondNotification");
    // The launch notification's step comes right after the root view controller and before "badge
    // cleared", so its name is handed over while the badge still stands.
    EXPECT_EQ(controller->LaunchSteps(),
              (std::vector<std::string>{"root view controller", "launch notification SecondNotification",
                                        "badge cleared", "advertising clients", "notification handler"}));
    EXPECT_EQ(kite::LocalNotifications::badgeNumber(), 0);
}

TEST_F(LaunchOrder, ALaunchNotificationWithoutANameHandsAnEmptyOneOver) {
    Start();
    kite::LocalNotification launch;
    // An empty Value under the key: still a launch by notification, handed over as an empty name.
    launch.userInfo["QBKLocalPushNotificationKey"] = kite::Value();
    kite::device::NotificationCenter::instance().setLaunchNotification(launch);
    Launch();
    EXPECT_TRUE(controller->WasLaunchedByNotification());
    EXPECT_EQ(controller->LaunchNotificationName(), "");
}

TEST_F(LaunchOrder, TheFirstFrameShowsTheLoadingPictureThenTheNextLoadsEverything) {
    Start();
    Launch();
    // The first presented frame, rows from top to bottom as NextFrame reads them.
    const std::vector<uint8_t> first = NextFrame();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Running(), manager->GetLoadingScene());
    EXPECT_FALSE(manager->IsLoaded());
    const int w = app->surface().pixelWidth(), h = app->surface().pixelHeight();
    // The centre pixel: column w / 2 of row h / 2.
    const uint32_t centre = kitetest::HeadlessApp::pixelAt(first, w, w / 2, h / 2);
    // The mask drops the lowest byte, so the pixel counts as drawn only if one of the other three
    // bytes is not zero.
    EXPECT_NE(centre & 0xFFFFFF00u, 0u) << "the loading picture, not a black screen";
    kite::TextureCache* textures = kite::Director::getInstance()->getTextureCache();
    // While the loading scene shows, its picture is held in the texture cache under its file name.
    EXPECT_NE(textures->getTextureForKey("loading.pvr"), nullptr);

    // The loading scene's update (the next frame) builds the menu and game
    // scenes and switches to the menu within that frame.
    ASSERT_FALSE(NextFrame().empty());
    EXPECT_TRUE(manager->IsLoaded());
    ASSERT_NE(manager->GetMenuScene(), nullptr);
    ASSERT_NE(manager->GetGameScene(), nullptr);
    EXPECT_EQ(Running(), manager->GetMenuScene());
    // The loading scene's exit removed its layer, so it has no children left.
    EXPECT_EQ(manager->GetLoadingScene()->getChildrenCount(), 0u) << "its exit let the loading layer go";
    EXPECT_EQ(textures->getTextureForKey("loading.pvr"), nullptr)
        << "the loading picture, never shown again, leaves the texture cache with it";
}


// The program's own launch, left alone on the title menu for a while: the
// advertising clients start in their order with the installed settings,
// nothing becomes ready, nothing pauses the game for an ad, and no
// identifier of the settings reaches the log.
TEST_F(LaunchOrder, ALaunchLeftAloneStartsTheClientsAndLogsNoSettingValue) {
    Start();
    // Cleared before the launch so the journal holds only this launch's calls.
    adnet::NetworkJournal::Shared().Clear();
    // Captures every log line from here on: the launch, the first frames and the 30 seconds below.
    kitetest::LogCapture log;
    LaunchToMenu();
    const std::vector<std::string> calls = adnet::NetworkJournal::Shared().Entries();
    const std::vector<std::string> firstWords{"Forgeplay: start gameId=81706", "Medlor: setRewardedVideoDelegate",
                                              "Storvid: setDelegate", "Zonara: configure", "Pactwave: start",
                                              "Sesmark: startSession", "Banrix: interstitial adUnitId="};
    // An in-order search: each word is looked for as a prefix (rfind at position 0) from where the
    // previous word matched, so a missing word leaves at at calls.size() and fails every later
    // word too.
    size_t at = 0;
    for (const std::string& word : firstWords) {
        while (at < calls.size() && calls[at].rfind(word, 0) != 0) ++at;
        EXPECT_LT(at, calls.size()) << "\"" << word << "\" missing or out of order";
    }

    // Now() reads the headless app's clock; the loop refreshes the run loop until that clock has
    // moved 30 seconds.
    const double start = Now();
    while (Now() - start < 30.0) Refresh();
    EXPECT_FALSE(AdManager::GetInstance()->IsRewardedVideoAvailable());
    EXPECT_FALSE(AdManager::GetInstance()->IsInterstitialReady());
    EXPECT_FALSE(kite::Director::getInstance()->isPaused());
    // Any recorded audio call mentioning "pause" means something paused the game's sound.
    for (const std::string& call : manager->audio.calls) {
        EXPECT_EQ(call.find("pause"), std::string::npos) << call;
    }
    EXPECT_EQ(Running(), manager->GetMenuScene());

    const AdIdentifiers& ids = AdSettings::Shared().Get();
    // A non-empty game id shows the settings were loaded; without them the log check below would
    // have nothing to look for.
    ASSERT_FALSE(ids.forgeplayGameId.empty()) << "the installed settings were read";
    const std::string values[] = {ids.forgeplayGameId,      ids.medlorAppKey, ids.storvidAppId,
                                  ids.zonaraAppId,          ids.zonaraZoneId, ids.pactwaveAppId,
                                  ids.pactwaveAppSignature, ids.adUnitId,     ids.interstitialAppId,
                                  ids.banrixTestDevice};
    // An empty log would pass the check below without testing anything, so at least one line is
    // required.
    ASSERT_FALSE(log.lines().empty());
    for (const std::string& line : log.lines()) {
        for (const std::string& value : values) {
            // Empty identifiers are skipped: find("") returns 0 on every line and would fail each
            // one.
            if (value.empty()) continue;
            EXPECT_EQ(line.find(value), std::string::npos) << line;
        }
    }
}

} // namespace

// Starting the advertising networks: the settings file and its faults, the
// clients started in the launch's order with the settings' values (never
// logged), the identifiers the launch hook puts into the configuration,
// AdManager::Init's Sesmark and Medlor conditions, and a launch left alone
// with nothing ready and nothing paused.
#include <gtest/gtest.h>

#include <fstream>

#include "ServicesTestSupport.h"
#include "services/AdInterstitial.h"
#include "services/RootViewController.h"
#include "services/ServicesLaunch.h"
#include "services/networks/Sesmark.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using servicestest::ServicesTest;

namespace {

// The settings path is the GAME_RESOURCE_DIR string joined to the file name at compile time, so
// tests read the file installed with the game's resources.
const char* const kInstalledSettings = GAME_RESOURCE_DIR "/AdNetworks.plist";

// The placeholder values the settings file ships with.
const std::vector<std::string> kSettingValues{
    "81706",
    "e4f1a09c",
    "900000006",
    "appf03a7e19c4b6d2e580",
    "vzb1e4f09a3d7c2e6b58",
    "a91f04e7c2d85b3f60e1a4c9",
    "7b3e91f0a2c48d6e05b17f93c2a4e860d1f73b59",
    "ca-app-pub-1111111111111111/2222222222",
    "3e7c0a91f4b2d68e15c0f7a2",
};

// Adds nothing to ServicesTest, which supplies the temporary folder, the manager, the hooks
// recorder, takeCalls, runSeconds and the app used below.
class Launch : public ServicesTest {};

TEST_F(Launch, InstalledSettingsHoldThePlaceholderIdentifiers) {
    // Every field check below depends on this load succeeding, so a failed read stops the test
    // here rather than reporting nine mismatches.
    ASSERT_TRUE(AdSettings::Shared().Load(kInstalledSettings));
    const AdIdentifiers& ids = AdSettings::Shared().Get();
    EXPECT_EQ(ids.forgeplayGameId, "81706");
    EXPECT_EQ(ids.medlorAppKey, "e4f1a09c");
    EXPECT_EQ(ids.storvidAppId, "900000006");
    EXPECT_EQ(ids.zonaraAppId, "appf03a7e19c4b6d2e580");
    EXPECT_EQ(ids.zonaraZoneId, "vzb1e4f09a3d7c2e6b58");
    EXPECT_EQ(ids.pactwaveAppId, "a91f04e7c2d85b3f60e1a4c9");
    EXPECT_EQ(ids.pactwaveAppSignature, "7b3e91f0a2c48d6e05b17f93c2a4e860d1f73b59");
    EXPECT_EQ(ids.adUnitId, "ca-app-pub-1111111111111111/2222222222");
    EXPECT_EQ(ids.interstitialAppId, "3e7c0a91f4b2d68e15c0f7a2");
    // The test device is checked only by its length of 40 characters, so its value appears nowhere
    // in the source.
    EXPECT_EQ(ids.banrixTestDevice.size(), 40u);
}

TEST_F(Launch, BadSettingsFilesAreLoggedAndLeaveNothingHalfRead) {
    // A good read comes first so that each bad file below can be shown to leave the earlier values
    // untouched.
    ASSERT_TRUE(AdSettings::Shared().Load(kInstalledSettings));
    struct Case {
        const char* name;
        const char* content; // null: no file
        const char* logged;
    };
    // Each case pairs a file's content with the phrase the log must hold; the null content writes
    // no file at all, which gives the "not found" branch.
    const Case cases[] = {
        {"missing", nullptr, "not found"},
        {"not XML", "\x01\x02 not a property list", "not a readable property list"},
        {"an array", "<plist><array><string>x</string></array></plist>", "not a readable property list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / (std::string(c.name) + ".plist");
        // The temporary stream is flushed and closed at the end of this full expression, so the
        // file is complete before Load opens it.
        if (c.content != nullptr) std::ofstream(path) << c.content;
        // A fresh capture per case means contains() only sees the lines written by this case's
        // Load.
        kitetest::LogCapture log;
        EXPECT_FALSE(AdSettings::Shared().Load(path));
        EXPECT_TRUE(log.contains(c.logged));
        // After every failure the game id still holds the shipped value, so a failed Load never
        // replaces part of the identifiers.
        EXPECT_EQ(AdSettings::Shared().Get().forgeplayGameId, "81706") << "the last good read stays";
    }

    // A key of the wrong type is named, never its value, and left empty.
    kitetest::LogCapture log;
    // ForgeplayGameId is given as a number to reach the wrong-type branch, while MedlorAppKey is a
    // text value that must not appear in the log.
    kite::ValueMap map{{"ForgeplayGameId", kite::Value(81706)}, {"MedlorAppKey", kite::Value("secret-key")}};
    // LoadFromMap still returns true with one bad key: that key is logged by name and left empty,
    // and the other keys are read as usual.
    EXPECT_TRUE(AdSettings::Shared().LoadFromMap(map));
    EXPECT_TRUE(log.contains("ForgeplayGameId is missing or not text"));
    EXPECT_TRUE(AdSettings::Shared().Get().forgeplayGameId.empty());
    EXPECT_EQ(AdSettings::Shared().Get().medlorAppKey, "secret-key");
    // Every captured line is scanned, so the message may name the key but must never carry a
    // value.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("secret-key"), std::string::npos) << line;
}

TEST_F(Launch, ClientsStartInOrderWithTheSettingsValuesAndNothingIsLogged) {
    ASSERT_TRUE(AdSettings::Shared().Load(kInstalledSettings));
    // Read before the launch because Medlor's userId, in the expected calls below, is the device's
    // vendor identifier.
    const std::string vendor = kite::device::deviceFacts().vendorIdentifier;
    kitetest::LogCapture log;
    auto controller = services::CreateRootViewController();
    // Creating the controller makes it the Current one, which the clients then receive as their
    // view controller.
    EXPECT_EQ(RootViewController::Current(), controller.get());
    EXPECT_TRUE(controller->wantsFullScreenLayout());
    services::StartAdvertisingClients(*controller);
    services::ApplyAdvertisingConfiguration();

    // The list fixes both the order and the arguments: Forgeplay is started before its delegate is
    // set, whereas Medlor and Storvid get their delegates before they start, and Pactwave caches a
    // rewarded video for "Game Screen" right after its start.
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{
                  "Forgeplay: start gameId=81706 viewController",
                  "Forgeplay: setDelegate",
                  "Medlor: setRewardedVideoDelegate",
                  "Medlor: initRewardedVideo appKey=e4f1a09c userId=" + vendor,
                  "Storvid: setDelegate",
                  "Storvid: start appId=900000006",
                  "Zonara: configure appId=appf03a7e19c4b6d2e580 zones=vzb1e4f09a3d7c2e6b58 delegate logging=1",
                  "Pactwave: start appId=a91f04e7c2d85b3f60e1a4c9 "
                  "appSignature=7b3e91f0a2c48d6e05b17f93c2a4e860d1f73b59 delegate",
                  "Pactwave: cacheRewardedVideo location=Game Screen",
                  "Pactwave: setAutoCacheAds 1",
              }));
    // ApplyAdvertisingConfiguration turned interstitials on, set the order Banrix,Pactwave,Sesmark
    // and copied the ad unit, interstitial app and Zonara zone identifiers into the configuration.
    AppConfig* config = AppConfig::GetInstance();
    EXPECT_TRUE(config->IsInterstitialEnabled());
    EXPECT_EQ(config->GetInterstitialOrder(), "Banrix,Pactwave,Sesmark");
    EXPECT_EQ(config->GetAdUnitId(), "ca-app-pub-1111111111111111/2222222222");
    EXPECT_EQ(config->GetInterstitialAppId(), "3e7c0a91f4b2d68e15c0f7a2");
    EXPECT_EQ(config->GetRewardedVideoZoneId(), "vzb1e4f09a3d7c2e6b58");

    // The game manager's start: Init and the settings load ask for the
    // Sesmark session and the first interstitial.
    config->SetRewardedVideoEnabled(true);
    config->SetRewardedVideoOrder("Forgeplay,Pactwave,Zonara");
    manager->Init();
    manager->LoadSettings();
    // Init starts the Sesmark session because the enabled interstitial order names Sesmark, and
    // LoadSettings asks Banrix for the first interstitial, with gender 0 and an empty test-device
    // list.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{
                               "Sesmark: startSession appId=3e7c0a91f4b2d68e15c0f7a2",
                               "Banrix: interstitial adUnitId=ca-app-pub-1111111111111111/2222222222",
                               "Banrix: interstitial loadRequest gender=0 testDevices=",
                           }));

    // Left alone, nothing becomes ready and nothing pauses the game.
    runSeconds(120);
    EXPECT_FALSE(AdManager::GetInstance()->IsRewardedVideoAvailable());
    EXPECT_FALSE(AdManager::GetInstance()->IsInterstitialReady());
    EXPECT_FALSE(AdManager::GetInstance()->IsSessionStarted());
    EXPECT_FALSE(app.director()->isPaused());
    EXPECT_TRUE(hooks->take().empty());
    EXPECT_TRUE(takeCalls().empty());
    // Requiring at least one line keeps the leak scan below from passing on an empty log.
    ASSERT_FALSE(log.lines().empty());
    for (const std::string& line : log.lines()) {
        for (const std::string& value : kSettingValues) EXPECT_EQ(line.find(value), std::string::npos) << line;
        // The test device is not in kSettingValues, so it is checked on its own.
        EXPECT_EQ(line.find(AdSettings::Shared().Get().banrixTestDevice), std::string::npos) << line;
    }
}

TEST_F(Launch, InitStartsSesmarkOnlyForItsExactSpellingAndMedlorOnlyWhenNamed) {
    struct Case {
        const char* banner;
        const char* interstitial;
        const char* rewarded;
        bool bannerOn, interstitialOn, rewardedOn;
        bool session;
        bool medlor;
    };
    // Columns: banner, interstitial and rewarded orders, their three switches, then whether one
    // startSession and one initInterstitial are expected. The rows show that Sesmark counts only
    // with that exact spelling in the order of an enabled kind ("SESMARK" on and "Sesmark" in a
    // switched-off banner order start nothing, while an enabled banner does), and that Medlor
    // needs its exact spelling in an enabled interstitial order.
    const Case cases[] = {
        {"", "Banrix,Pactwave,Sesmark", "Forgeplay,Pactwave,Zonara", false, true, true, true, false},
        {"", "Banrix,Pactwave,SESMARK", "", false, true, true, false, false},
        {"", "sesmark", "", false, true, false, false, false},
        {"Sesmark", "", "", false, false, false, false, false},
        {"Banrix,Sesmark", "", "", true, false, false, true, false},
        {"", "", "Zonara,Sesmark", false, false, true, true, false},
        {"", "Medlor,Pactwave", "", false, true, false, false, true},
        {"", "Medlor", "", false, false, false, false, false},
        {"", "MEDLOR", "", false, true, false, false, false},
        {"Sesmark", "Sesmark,Medlor", "Sesmark", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.banner) + " | " + c.interstitial + " | " + c.rewarded);
        // A fresh AdManager lets Init run again for every case, and the takeCalls below drops
        // calls left by earlier cases.
        AdManager::ResetForTesting();
        takeCalls();
        AppConfig* config = AppConfig::GetInstance();
        config->SetBannerOrder(c.banner);
        config->SetInterstitialOrder(c.interstitial);
        config->SetRewardedVideoOrder(c.rewarded);
        config->SetBannerEnabled(c.bannerOn);
        config->SetInterstitialEnabled(c.interstitialOn);
        config->SetRewardedVideoEnabled(c.rewardedOn);
        AdManager::GetInstance()->Init();
        const std::vector<std::string> calls = takeCalls();
        int sessions = 0;
        int medlor = 0;
        for (const std::string& call : calls) {
            // rfind with position 0 tests for a prefix; counting rather than finding also catches
            // a session started twice.
            if (call.rfind("Sesmark: startSession", 0) == 0) ++sessions;
            if (call.rfind("Medlor: initInterstitial", 0) == 0) ++medlor;
        }
        EXPECT_EQ(sessions, c.session ? 1 : 0);
        EXPECT_EQ(medlor, c.medlor ? 1 : 0);
    }
}

TEST_F(Launch, ASessionThatFailsToStartIsLoggedAndNeverAskedForAnAd) {
    AppConfig* config = AppConfig::GetInstance();
    config->SetInterstitialEnabled(true);
    config->SetInterstitialOrder("Sesmark");
    AdManager::GetInstance()->Init();
    kitetest::LogCapture log;
    // Init asked for a session because the enabled interstitial order is exactly "Sesmark", and
    // that start is made to fail here, with its true result required.
    ASSERT_TRUE(adnet::SesmarkClient::Shared().failSessionStart({"refused", ""}));
    EXPECT_TRUE(log.contains("Session failed to start with block"));
    EXPECT_FALSE(AdManager::GetInstance()->IsSessionStarted());
    // Init's calls are dropped so the check after LoadInterstitial sees only what loading asks
    // for.
    takeCalls();
    AdManager::GetInstance()->LoadInterstitial();
    // Twenty seconds give any delayed request time to appear, and none may.
    runSeconds(20);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(Launch, WithoutSettingsTheClientsStartWithEmptyIdentifiers) {
    // Only the empty temporary folder is searched, so AdNetworks.plist cannot be found.
    kite::FileUtils::getInstance()->setSearchPaths({folder.path()});
    kitetest::LogCapture log;
    auto controller = services::CreateRootViewController();
    services::StartAdvertisingClients(*controller);
    EXPECT_TRUE(log.contains("Advertising settings: AdNetworks.plist not found"));
    // The launch goes on without settings: Forgeplay still starts first, with an empty gameId.
    EXPECT_EQ(takeCalls().front(), "Forgeplay: start gameId= viewController");
}

} // namespace

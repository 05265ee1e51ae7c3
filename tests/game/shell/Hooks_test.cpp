// Platform event hooks of the game manager, with recording scenes standing in
// for the menu scene (tag 1) and the game scene (tag 2): which scene hears
// each hook, pause and resume around full-screen advertising, the background
// and foreground hooks, the cross-promotion layer and the settings load.
#include <gtest/gtest.h>

#include "base/Director.h"
#include "platform/UserDefault.h"
#include "ShellTestSupport.h"
#include "support/LogCapture.h"

using shelltest::Journal;
using shelltest::RecordingLayer;
using shelltest::RecordingScene;

namespace {

// The fixture builds three recording scenes tagged 1 (menu), 2 (game) and 0 (loading) and
// registers each with the manager. The menu scene gets one visible and one hidden layer, so each
// test can tell hooks sent to every layer from hooks sent only to visible ones.
class Hooks : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        menuScene = RecordingScene::Create(1);
        gameScene = RecordingScene::Create(2);
        loadingScene = RecordingScene::Create(0);
        menuLayer = RecordingLayer::Create(&journal, "menu");
        menuHidden = RecordingLayer::Create(&journal, "menu-hidden");
        // Hidden from the start, so a hook that skips invisible layers leaves no "menu-hidden"
        // line, as the background and foreground test shows.
        menuHidden->setVisible(false);
        playLayer = RecordingLayer::Create(&journal, "game");
        menuScene->addChild(menuLayer);
        menuScene->addChild(menuHidden);
        // Added at z-order 0 with tag 0; the object-node test expects the manager to parent new
        // nodes under this layer.
        gameScene->addChild(playLayer, 0, 0);
        // The loading scene is registered as well, yet every test expects it to hear none of the
        // scene hooks.
        manager->SetLoadingScene(loadingScene);
        manager->SetMenuScene(menuScene);
        manager->SetGameScene(gameScene);
    }

    // runWithScene is used only while no scene runs yet, and replaceScene is used for every later
    // switch.
    void run(kite::Scene* scene) {
        if (app.director()->getRunningScene() == nullptr) {
            app.director()->runWithScene(scene);
        } else {
            app.director()->replaceScene(scene);
        }
        // Two frames let the director swap in the pending scene, so the running scene is the new
        // one before anything is checked.
        app.tick(2);
        ASSERT_EQ(app.director()->getRunningScene(), scene);
        // Clearing all three records drops the entry output, such as scene-entered notices and
        // music starts, so each check sees only what the hook under test produced.
        journal.clear();
        manager->journal.clear();
        manager->audio.calls.clear();
    }
    // Swapping hands back the lines and leaves the journal empty, so the next check starts from
    // nothing.
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        lines.swap(journal);
        return lines;
    }

    RecordingScene* menuScene = nullptr;
    RecordingScene* gameScene = nullptr;
    RecordingScene* loadingScene = nullptr;
    RecordingLayer* menuLayer = nullptr;
    RecordingLayer* menuHidden = nullptr;
    RecordingLayer* playLayer = nullptr;
    Journal journal;
};

// Each step runs one scene and fires the same four hooks. The menu scene records them on both its
// layers, including the hidden one, and the game scene records them on its single layer. While the
// loading scene runs, nothing is recorded, because these hooks go only to the running scene and
// only when it is the menu or game scene.
TEST_F(Hooks, RunningSceneHooksReachTheMenuOrGameSceneOnly) {
    struct Step {
        kite::Scene* running;
        Journal expected;
    };
    const Step steps[] = {
        {menuScene, {"menu OnBannerAdActionBegan", "menu-hidden OnBannerAdActionBegan", "menu OnRewardedVideoCompleted 0",
                     "menu-hidden OnRewardedVideoCompleted 0", "menu OnInterstitialAdLoaded",
                     "menu-hidden OnInterstitialAdLoaded", "menu OnBannerAdActionFinished",
                     "menu-hidden OnBannerAdActionFinished"}},
        {gameScene, {"game OnBannerAdActionBegan", "game OnRewardedVideoCompleted 0", "game OnInterstitialAdLoaded",
                     "game OnBannerAdActionFinished"}},
        // Another scene runs: nobody hears them.
        {loadingScene, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.running->getTag());
        run(step.running);
        manager->OnBannerAdActionBegan();
        // The flag is recorded in the journal as 0 or 1, so false shows up as "0".
        manager->OnRewardedVideoCompleted(false);
        manager->OnInterstitialAdLoaded();
        manager->OnBannerAdActionFinished();
        EXPECT_EQ(take(), step.expected);
    }
}

// These hooks always reach the menu scene first and the game scene second, whichever one runs. A
// successful fetch and a failed fetch both produce the same availability-changed line on every
// layer.
TEST_F(Hooks, AvailabilityAndShareReachBothScenesWhicheverRuns) {
    run(gameScene);
    manager->OnRewardedVideoFetched();
    manager->OnRewardedVideoFetchFailed();
    manager->OnShareFinished(true);
    EXPECT_EQ(take(), (Journal{"menu OnRewardedVideoAvailabilityChanged",
                               "menu-hidden OnRewardedVideoAvailabilityChanged",
                               "game OnRewardedVideoAvailabilityChanged",
                               "menu OnRewardedVideoAvailabilityChanged",
                               "menu-hidden OnRewardedVideoAvailabilityChanged",
                               "game OnRewardedVideoAvailabilityChanged", "menu OnShareFinished 1",
                               "menu-hidden OnShareFinished 1", "game OnShareFinished 1"}));

    // A scene that does not exist is skipped.
    manager->SetGameScene(nullptr);
    // With the game scene unset, only the menu scene's two layers record the share result.
    manager->OnShareFinished(false);
    EXPECT_EQ(take(), (Journal{"menu OnShareFinished 0", "menu-hidden OnShareFinished 0"}));
}

TEST_F(Hooks, RewardedVideoAndInterstitialPauseAndResumeTheDirector) {
    run(menuScene);
    kite::Director* director = app.director();
    // Saved so the check after resuming can require the exact earlier interval, not just any
    // running one.
    const double interval = director->getAnimationInterval();

    manager->audio.calls.clear();
    manager->OnRewardedVideoStarted();
    EXPECT_TRUE(director->isPaused());
    // While paused, the animation interval is 0.25 seconds, that is four frames a second.
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
    // Effects are paused before the music, and resuming reverses that order.
    EXPECT_EQ(manager->audio.calls, (Journal{"pauseAllEffects", "pauseBackgroundMusic"}));
    EXPECT_EQ(take(), Journal{});
    // Frames run, the scheduler does not: the layer's update is stopped.
    menuLayer->scheduleUpdate();
    app.tick(3);
    EXPECT_FLOAT_EQ(menuLayer->GetRunningTime(), 0.0f);

    manager->audio.calls.clear();
    manager->OnRewardedVideoClosed();
    EXPECT_EQ(manager->audio.calls, (Journal{"resumeBackgroundMusic", "resumeAllEffects"}));
    EXPECT_FALSE(director->isPaused());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), interval);
    // The closed hook reaches both layers of the running menu scene, while the started hook
    // earlier reached none.
    EXPECT_EQ(take(), (Journal{"menu OnRewardedVideoClosed", "menu-hidden OnRewardedVideoClosed"}));
    app.tick(3);
    EXPECT_GT(menuLayer->GetRunningTime(), 0.0f);

    // An interstitial while music is off: the music is resumed anyway.
    manager->SetMusicOn(false);
    manager->audio.calls.clear();
    manager->OnInterstitialAdWillPresent();
    EXPECT_TRUE(director->isPaused());
    manager->OnInterstitialAdDismissed();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(manager->audio.calls, (Journal{"pauseAllEffects", "pauseBackgroundMusic", "resumeBackgroundMusic",
                                             "resumeAllEffects"}));
    EXPECT_EQ(take(), (Journal{"menu OnInterstitialDismissed", "menu-hidden OnInterstitialDismissed"}));
}

// Background and foreground hooks reach only the visible layers of the running scene, so
// "menu-hidden" never appears.
TEST_F(Hooks, BackgroundAndForegroundReachTheRunningScenesVisibleLayers) {
    run(menuScene);
    {
        // Each capture lives in its own block, so it holds only the lines logged while that one
        // hook runs.
        kitetest::LogCapture log;
        manager->OnApplicationEnterBackground();
        EXPECT_TRUE(manager->IsInBackground());
        // Exactly one line is logged, with its trailing newline.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"GameManagerBase::OnApplicationEnterBackground()\n"});
    }
    EXPECT_EQ(take(), Journal{"menu OnApplicationEnterBackground"});
    {
        kitetest::LogCapture log;
        manager->OnApplicationEnterForeground();
        EXPECT_FALSE(manager->IsInBackground());
        EXPECT_TRUE(log.contains("GameManagerBase::OnApplicationEnterForeground()"));
    }
    EXPECT_EQ(take(), Journal{"menu OnApplicationEnterForeground"});
    // The game manager restarts the running scene's music first.
    EXPECT_EQ(manager->journal, Journal{"PlayMenuMusic"});

    run(gameScene);
    manager->OnApplicationEnterBackground();
    manager->OnApplicationEnterForeground();
    EXPECT_EQ(take(), (Journal{"game OnApplicationEnterBackground", "game OnApplicationEnterForeground"}));
    EXPECT_EQ(manager->journal, Journal{"PlayGameMusic"});

    // With the loading scene running, the manager still sets and clears its background flag, but
    // no layer hears the hooks and no music starts.
    run(loadingScene);
    manager->OnApplicationEnterBackground();
    EXPECT_TRUE(manager->IsInBackground());
    manager->OnApplicationEnterForeground();
    EXPECT_EQ(take(), Journal{});
    EXPECT_EQ(manager->journal, Journal{});
}

TEST_F(Hooks, ScreenSizeReachesBothScenesAndCurrentMusicFollowsTheRunningScene) {
    run(gameScene);
    manager->OnScreenSizeChanged();
    // The screen-size hook reaches both scenes while the game runs, and passes the fixture's 1136
    // x 640 frame.
    EXPECT_EQ(take(), (Journal{"menu OnScreenSizeChanged 1136x640", "menu-hidden OnScreenSizeChanged 1136x640",
                               "game OnScreenSizeChanged 1136x640"}));
    manager->PlayCurrentSceneMusic();
    EXPECT_EQ(manager->journal, Journal{"PlayGameMusic"});
    run(menuScene);
    manager->PlayCurrentSceneMusic();
    EXPECT_EQ(manager->journal, Journal{"PlayMenuMusic"});
    run(loadingScene);
    manager->PlayCurrentSceneMusic();
    // The loading scene has no music, so nothing is played.
    EXPECT_EQ(manager->journal, Journal{});

    // Music off: nothing; switched on again, the running scene's music.
    run(menuScene);
    manager->SetMusicOn(false);
    manager->PlayCurrentSceneMusic();
    // Turning music off saves the settings and stops the background music; PlayCurrentSceneMusic
    // then adds nothing more.
    EXPECT_EQ(manager->journal, Journal{"SaveSettings"});
    EXPECT_EQ(manager->audio.calls, Journal{"stopBackgroundMusic 0"});
    manager->journal.clear();
    manager->SetMusicOn(true);
    // Turning music back on plays the running menu scene's music before saving.
    EXPECT_EQ(manager->journal, (Journal{"PlayMenuMusic", "SaveSettings"}));
}

// A cross-promotion layer that records how it is shown.
TEST_F(Hooks, CrossPromotionShowsOverTheFirstMenuEntryAndClosesWithoutTheTouch) {
    RecordingLayer* promo = RecordingLayer::Create(&journal, "promo");
    promo->setVisible(false);
    manager->SetCrossPromotionLayer(promo);
    // The menu scene has not been entered yet, so its first entry is still pending.
    EXPECT_TRUE(menuScene->IsFirstEntryPending());

    // The menu scene's first entry shows it at z-order 95.
    run(menuScene);
    EXPECT_EQ(promo->getParent(), menuScene);
    EXPECT_EQ(promo->getLocalZOrder(), 95);
    EXPECT_TRUE(promo->isVisible());

    // Closing detaches and hides the layer, and asks the manager to ignore the next touch.
    manager->OnCrossPromotionClosed();
    EXPECT_EQ(promo->getParent(), nullptr);
    EXPECT_FALSE(promo->isVisible());
    EXPECT_EQ(manager->journal, Journal{"IgnoreNextTouch"});

    // Entering the menu again does not show it again.
    run(gameScene);
    // This entry is not the menu scene's first one, so the layer stays detached.
    run(menuScene);
    EXPECT_EQ(promo->getParent(), nullptr);

    // Shown explicitly while the game runs, it joins the game scene.
    run(gameScene);
    // Only the parent is checked here: the layer is added to whichever registered scene is
    // running.
    manager->ShowCrossPromotion(40);
    EXPECT_EQ(promo->getParent(), gameScene);
    manager->OnCrossPromotionClosed();

    // Without a layer both do nothing.
    manager->SetCrossPromotionLayer(nullptr);
    manager->journal.clear();
    manager->ShowCrossPromotion(95);
    manager->OnCrossPromotionClosed();
    EXPECT_EQ(manager->journal, Journal{});
}

// AddObjectNode puts the node under the game scene's play layer at z-order 85, and does not pause
// the game.
TEST_F(Hooks, ObjectNodesJoinThePlayLayerAtZ85) {
    kite::Node* box = kite::Node::create();
    manager->AddObjectNode(box);
    EXPECT_EQ(box->getParent(), playLayer);
    EXPECT_EQ(box->getLocalZOrder(), 85);
    EXPECT_FALSE(manager->IsGamePaused());
}

TEST_F(Hooks, SettingsLoadReadsTheSwitchesAndFlushWritesTheStore) {
    kite::UserDefault* store = kite::UserDefault::getInstance();
    // Music off and face-cam state 2 are stored before loading; no sounds key is written, so
    // sounds read as on.
    store->setBoolForKey("MusicOn", false);
    store->setIntegerForKey("KinograbFaceCamState", 2);
    // The base part only: the game manager's own load also saves the progress.
    EXPECT_TRUE(manager->GameManagerBase::LoadSettings());
    EXPECT_FALSE(manager->IsMusicOn());
    EXPECT_TRUE(manager->IsSoundsOn());
    EXPECT_EQ(manager->GetReplayFaceCamState(), 2);
    // The fixture's 1136 x 640 phone uses the double-size artwork.
    EXPECT_FLOAT_EQ(manager->GetResourceScale(), 2.0f);

    // SaveSettings(false) writes no file, while SaveAndFlush creates the plist. The journal
    // records both calls, the second with "flush".
    manager->SaveSettings(false);
    EXPECT_FALSE(folder.exists("docs/UserDefault.plist"));
    manager->SaveAndFlush();
    EXPECT_TRUE(folder.exists("docs/UserDefault.plist"));
    EXPECT_EQ(manager->journal, (Journal{"SaveSettings", "SaveSettings flush"}));
}

// Replay recording is unsupported, so starting it changes nothing, while the face-cam state is
// still stored and read back.
TEST_F(Hooks, ReplayRecordingIsAbsentButTheFaceCamStateIsKept) {
    EXPECT_FALSE(manager->IsReplaySupported());
    EXPECT_FALSE(manager->IsReplayRecording());
    manager->StartReplayRecording();
    EXPECT_FALSE(manager->IsReplayRecording());
    manager->SetReplayFaceCamState(1);
    EXPECT_EQ(manager->GetReplayFaceCamState(), 1);
    EXPECT_FALSE(manager->HasPlatformTouchHook());
    EXPECT_EQ(manager->GetAdPlacementMode(), 0);
}

TEST(GameManagerSingleton, MadeOnFirstUseAndASecondOneStopsTheProgram) {
    GameManager* first = GameManager::GetInstance();
    // The base class's accessor returns the same object, and a second GetInstance makes no new
    // one.
    EXPECT_EQ(GameManagerBase::GetInstance(), first);
    EXPECT_EQ(GameManager::GetInstance(), first);
    // The threadsafe style runs the death statement in a freshly started copy of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Constructing a second manager while one exists fails the assertion that the singleton
    // pointer is still zero.
    EXPECT_DEATH({ shelltest::TestManager::Create(); }, "GameManager::GameManager: assertion failed: 0 == Singleton");
    // After DestroyInstance, GetInstance makes a new manager; the final call leaves none behind
    // for later tests.
    GameManager::DestroyInstance();
    GameManager* second = GameManager::GetInstance();
    EXPECT_NE(second, nullptr);
    GameManager::DestroyInstance();
}

} // namespace

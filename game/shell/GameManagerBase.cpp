// The manager's life, its settings load and the platform event hooks.
#include "shell/GameManagerBase.h"

#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/UserDefault.h"
#include "services/AdManager.h"
#include "services/PlatformBridge.h"
#include "shell/AppConfig.h"
#include "shell/CommonLayer.h"
#include "shell/CommonScene.h"
#include "shell/GameManager.h"
#include "shell/TextMessage.h"

// Delegates to the derived class, so callers of the base and of GameManager share the same lazily
// created object.
GameManagerBase* GameManagerBase::GetInstance() { return GameManager::GetInstance(); }

GameManagerBase::GameManagerBase() = default;

GameManagerBase::~GameManagerBase() {
    // Active messages are released first so they move to the free list, where DestroyTextMessages
    // then discards them with the rest.
    ReleaseAllTextMessages();
    DestroyTextMessages();
    if (m_crossPromotionLayer != nullptr) m_crossPromotionLayer->release();
    if (m_gameScene != nullptr) m_gameScene->release();
    if (m_menuScene != nullptr) m_menuScene->release();
    if (m_loadingScene != nullptr) m_loadingScene->release();
}

namespace {

// Swaps a retained reference: the same object again changes nothing, and null releases the old
// object and clears the field.
template <typename T>
void replaceRetained(T*& field, T* value) {
    if (field == value) return;
    if (value != nullptr) value->retain();
    if (field != nullptr) field->release();
    field = value;
}

} // namespace

bool GameManagerBase::IsRunningScene(CommonScene* scene) {
    return scene != nullptr && kite::Director::getInstance()->getRunningScene() == scene;
}

void GameManagerBase::SetLoadingScene(CommonScene* scene) { replaceRetained(m_loadingScene, scene); }
void GameManagerBase::SetMenuScene(CommonScene* scene) { replaceRetained(m_menuScene, scene); }
void GameManagerBase::SetGameScene(CommonScene* scene) { replaceRetained(m_gameScene, scene); }
void GameManagerBase::SetCrossPromotionLayer(CommonLayer* layer) { replaceRetained(m_crossPromotionLayer, layer); }

// Menu scene first; used by cross-promotion, advertising and banner notices.
CommonScene* GameManagerBase::GetRunningMenuOrGameScene() {
    if (IsRunningScene(m_menuScene)) return m_menuScene;
    if (IsRunningScene(m_gameScene)) return m_gameScene;
    return nullptr;
}

// Game scene first; used by the background and foreground notices.
CommonScene* GameManagerBase::GetRunningGameOrMenuScene() {
    if (IsRunningScene(m_gameScene)) return m_gameScene;
    if (IsRunningScene(m_menuScene)) return m_menuScene;
    return nullptr;
}

// ---- settings ----

bool GameManagerBase::LoadSettings() {
    kite::UserDefault* store = kite::UserDefault::getInstance();
    // When a key is missing, music and sounds default to on and the face-camera state to 0.
    m_musicOn = store->getBoolForKey("MusicOn", true);
    m_soundsOn = store->getBoolForKey("SoundsOn", true);
    m_replayFaceCamState = store->getIntegerForKey("KinograbFaceCamState", 0);
    UpdateResourceScale();
    AppConfig* config = AppConfig::GetInstance();
    // Interstitials are requested ahead of time only when the configuration enables each kind.
    if (config->IsInterstitialEnabled()) AdManager::GetInstance()->LoadInterstitial();
    if (config->IsExtraInterstitialEnabled()) AdManager::GetInstance()->LoadExtraInterstitial();
    return true;
}

void GameManagerBase::SaveSettings(bool flush) {
    // With flush false the base does nothing; subclasses set their keys first and then call this.
    if (flush) kite::UserDefault::getInstance()->flush();
}

void GameManagerBase::SaveAndFlush() { SaveSettings(true); }

void GameManagerBase::PlayCurrentSceneMusic() {
    // With music off neither scene's music starts.
    if (!m_musicOn) return;
    if (IsRunningScene(m_menuScene)) {
        PlayMenuMusic();
    } else if (IsRunningScene(m_gameScene)) {
        PlayGameMusic();
    }
}

// ---- application life cycle ----

void GameManagerBase::OnApplicationEnterBackground() {
    kite::log("GameManagerBase::OnApplicationEnterBackground()");
    // The flag is set before the scene is told, so its handlers already see the game as in the
    // background.
    m_inBackground = true;
    if (CommonScene* scene = GetRunningGameOrMenuScene()) scene->OnApplicationEnterBackground();
}

void GameManagerBase::OnApplicationEnterForeground() {
    kite::log("GameManagerBase::OnApplicationEnterForeground()");
    m_inBackground = false;
    // The rating-prompt notice runs before the scene hears of the return.
    if (AppConfig::GetInstance()->IsRatingPromptEnabled()) RatingPromptAppEnteredForeground();
    if (CommonScene* scene = GetRunningGameOrMenuScene()) scene->OnApplicationEnterForeground();
}

// Does nothing in the base; subclasses react to a scene's first entry.
void GameManagerBase::OnSceneEntered(CommonScene* /*scene*/) {}

// ---- cross-promotion ----

void GameManagerBase::ShowCrossPromotion(int z) {
    if (m_crossPromotionLayer == nullptr) return;
    // Without a running menu or game scene the layer is not added, but OnShow is still called.
    if (CommonScene* scene = GetRunningMenuOrGameScene()) scene->addChild(m_crossPromotionLayer, z);
    m_crossPromotionLayer->OnShow();
}

void GameManagerBase::OnCrossPromotionClosed() {
    if (m_crossPromotionLayer == nullptr) return;
    // The layer leaves the scene before OnHide runs.
    m_crossPromotionLayer->removeFromParent();
    m_crossPromotionLayer->OnHide();
    // The touch that closed it must not reach the screen below.
    IgnoreNextTouch();
}

// ---- pause and resume around full-screen advertising ----

void GameManagerBase::PauseForOverlay() {
    // Pauses the director, then effects, then music; ResumeAfterOverlay undoes them in reverse
    // order.
    kite::Director::getInstance()->pause();
    if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) {
        audio->pauseAllEffects();
        audio->pauseBackgroundMusic();
    }
}

void GameManagerBase::ResumeAfterOverlay() {
    // The music is resumed whatever the switch says: stopped music stays
    // silent, and a track paused by the overlay must come back.
    if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) {
        audio->resumeBackgroundMusic();
        audio->resumeAllEffects();
    }
    kite::Director::getInstance()->resume();
}

// ---- advertising and sharing ----

void GameManagerBase::OnRewardedVideoFetched() {
    // Both scenes are told, not only the running one, so the hidden one is current when it is
    // shown again.
    if (m_menuScene != nullptr) m_menuScene->OnRewardedVideoAvailabilityChanged();
    if (m_gameScene != nullptr) m_gameScene->OnRewardedVideoAvailabilityChanged();
}

// A failed fetch triggers the same refresh, so both scenes react to the changed availability as
// well.
void GameManagerBase::OnRewardedVideoFetchFailed() { OnRewardedVideoFetched(); }

void GameManagerBase::OnRewardedVideoStarted() { PauseForOverlay(); }

void GameManagerBase::OnRewardedVideoClosed() {
    // Resuming comes before the scene is told, so its handler runs with the director and audio
    // already going.
    ResumeAfterOverlay();
    if (CommonScene* scene = GetRunningMenuOrGameScene()) scene->OnRewardedVideoClosed();
}

void GameManagerBase::OnRewardedVideoCompleted(bool skipped) {
    // No resume here; that happens when the video is closed.
    if (CommonScene* scene = GetRunningMenuOrGameScene()) scene->OnRewardedVideoCompleted(skipped);
}

void GameManagerBase::OnShareFinished(bool completed) {
    // Both scenes hear the share result, each only when it exists.
    if (m_menuScene != nullptr) m_menuScene->OnShareFinished(completed);
    if (m_gameScene != nullptr) m_gameScene->OnShareFinished(completed);
}

void GameManagerBase::OnScreenSizeChanged() {
    // Nothing calls this before both scenes exist; skip a missing one rather
    // than crash.
    if (m_menuScene != nullptr) m_menuScene->OnScreenSizeChanged();
    if (m_gameScene != nullptr) m_gameScene->OnScreenSizeChanged();
}

void GameManagerBase::OnBannerAdActionBegan() {
    if (CommonScene* scene = GetRunningMenuOrGameScene()) scene->OnBannerAdActionBegan();
}

void GameManagerBase::OnBannerAdActionFinished() {
    if (CommonScene* scene = GetRunningMenuOrGameScene()) scene->OnBannerAdActionFinished();
}

void GameManagerBase::OnInterstitialAdLoaded() {
    if (CommonScene* scene = GetRunningMenuOrGameScene()) scene->OnInterstitialAdLoaded();
}

// Interstitials use the same pause and resume as rewarded videos.
void GameManagerBase::OnInterstitialAdWillPresent() { PauseForOverlay(); }

void GameManagerBase::OnInterstitialAdDismissed() {
    ResumeAfterOverlay();
    if (CommonScene* scene = GetRunningMenuOrGameScene()) scene->OnInterstitialDismissed();
}

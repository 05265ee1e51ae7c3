// GameManagerBase: the base of the game's manager, the one object every game
// class asks for sizes and scale, sounds and music, fonts, floating texts and
// settings, and the one place platform events reach the game through.
//
// Device metrics: the game sets no design resolution on the GL view, so node
// coordinates are frame pixels. Every layer takes the design size (768 units
// high in landscape, the width following the screen's aspect ratio) as its
// content size and GetScale() as its node scale, so layouts are written in
// design units. Sizes and scales are computed from the GL view's frame size
// at every call; nothing is cached. The device class flags are set once by
// Init(), the resource scale once by LoadSettings().
//
// Platform events: the hooks below have the running menu or game scene
// broadcast the event to its layers (CommonScene). "The running menu or game
// scene" is the menu scene when it is the director's running scene, else the
// game scene when it is, else nobody.
//
// Ownership: the manager retains each scene it holds (loading, menu, game),
// the cross-promotion layer and every text message it made, and releases
// them when it is destroyed. The instance is GameManager's singleton
// (GetInstance); it lives until GameManager::DestroyInstance. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"
#include "base/math/Vec2.h"
#include "shell/List.h"

namespace kite {
class Node;
} // namespace kite

namespace KiteSound {
class SimpleAudioEngine;
} // namespace KiteSound

class CommonLayer;
class CommonScene;
class GameObject;
class TextMessage;

class GameManagerBase {
public:
    // Platform numbers as kite::Application::getTargetPlatform reports them.
    enum Platform {
        kPlatformWindows = 0,
        kPlatformLinux = 1,
        kPlatformMac = 2,
        kPlatformAndroid = 3,
        kPlatformPhone = 4,
        kPlatformTablet = 5,
    };
    // Scene types of ChangeScene.
    enum SceneType { kSceneLoading = 0, kSceneMenu = 1, kSceneGame = 2 };
    // Scale modes of HitTestPoint: the current design mode's scale, or that of
    // one design mode whatever the current one is. Others use 1.
    enum ScaleMode { kScaleCurrent = 1, kScaleModeOther = 2, kScaleMode3 = 3, kScaleMode4 = 4 };

    // The game manager (GameManager::GetInstance), made on first use.
    static GameManagerBase* GetInstance();

    // The running platform's number; -1 when no application object exists
    // (then no platform row applies).
    static int GetPlatform();
    // The GL view's frame size in pixels; (0, 0) without a GL view.
    static float GetFrameWidth();
    static float GetFrameHeight();

    virtual ~GameManagerBase();

    // ---- hooks, in the order every subclass sees them ----

    // Sets the device class from the frame size.
    virtual void Init();
    // The base part of the settings load: the music and sounds switches and
    // the replay face-camera state from the settings store, then the resource
    // scale. Returns true.
    virtual bool LoadSettings();
    // Flushes the settings store when asked to.
    virtual void SaveSettings(bool flush);
    // Switches between the loading (0), menu (1) and game (2) scenes: the
    // music stops, the running menu or game scene hides its layer, the new
    // one shows its own (the menu scene the layer with the tag, -1 for its
    // default, after the menu music starts) and becomes the next scene. The
    // running scene is never replaced by itself: then only its layer
    // changes. Other types, or a scene not built yet, change nothing (logged).
    virtual void ChangeScene(int sceneType, int layerTag);
    virtual void PlayMenuMusic() = 0;
    virtual void PlayGameMusic() = 0;
    // Makes `language` the localization manager's current language and tells
    // the menu scene, then the game scene (each when it exists), with the old
    // and the new language; then every text message is taken back and
    // discarded, so the next ones load the new language's font.
    virtual void SetLanguage(int language);

    // ---- floating text messages ----
    // Hands out a message (the last one given back, else a new one, which the
    // manager retains) and shows it; it is active until it gives itself back
    // at the end of its life. Null (logged) when no message can be made. The
    // pointer stays valid while the manager lives, but the message is reused
    // once it has been given back.
    virtual TextMessage* ShowTextMessage(const std::string& text, const kite::Vec2& position, kite::Node* parent,
                                         int z, float lifetime);
    // Takes an active message down and puts it at the back of the free list.
    // A message that is not active is logged and left alone.
    virtual void ReleaseTextMessage(TextMessage* message);
    // Every active message, from the back, as ReleaseTextMessage.
    virtual void ReleaseAllTextMessages();
    // Discards every free message (its label let go, the manager's reference
    // released); active ones are kept.
    virtual void DestroyTextMessages();
    const List<TextMessage*>& GetActiveTextMessages() const { return m_activeTextMessages; }
    const List<TextMessage*>& GetFreeTextMessages() const { return m_freeTextMessages; }

    // Writes "GameManagerBase::OnApplicationEnterBackground()", marks the game
    // in the background and tells the running game scene, else the running
    // menu scene (its visible layers hear it).
    virtual void OnApplicationEnterBackground();
    // The same for the return, with "...EnterForeground()".
    virtual void OnApplicationEnterForeground();
    virtual void OnLoadingSceneExited() {}
    // A scene's first entry (CommonScene::onEnter sends it once per scene).
    virtual void OnSceneEntered(CommonScene* scene);
    virtual bool IsGamePaused() = 0;
    // A finished play-field object goes back to its pool.
    virtual void RecycleObject(GameObject* object) = 0;
    // A game object's extra node (a debug collision box) joins the play field.
    virtual void AddObjectNode(kite::Node* node) = 0;

    // ---- device metrics ----
    // 2.0 when the double-size artwork is used, else 1.0.
    virtual float GetResourceScale();
    // Gameplay lengths written for a 1024-unit-wide design are scaled by it.
    virtual float GetDesignScaleFactor() = 0;
    // The node scale of every layer and the factor of touch hit tests.
    virtual float GetScale();
    virtual float GetDesignWidth();
    virtual float GetDesignHeight();
    // The space beside a centred 4:3 area, in design units, and its right edge.
    virtual float GetLeftMargin();
    virtual float GetRightEdge();
    // Frame pixels; 0 except in a fixed-aspect portrait desktop window.
    virtual float GetBottomMargin();

    // Adds the cross-promotion layer (when there is one) to the running menu
    // scene, else the running game scene, at z, and shows it.
    virtual void ShowCrossPromotion(int z);
    // Takes the cross-promotion layer down and ignores the touch that closed it.
    virtual void OnCrossPromotionClosed();
    // The next touch on the running menu scene (its main layer), else the
    // running game scene (its visible layers), is swallowed.
    virtual void IgnoreNextTouch();

    // Rewarded-video availability reaches both scenes (each when it exists).
    virtual void OnRewardedVideoFetched();
    virtual void OnRewardedVideoFetchFailed();
    // A video on screen pauses the director, the effects and the music...
    virtual void OnRewardedVideoStarted();
    // ...and its end resumes them, then tells the running menu or game scene.
    virtual void OnRewardedVideoClosed();
    virtual void OnRewardedVideoCompleted(bool skipped);
    // Both scenes, each when it exists.
    virtual void OnShareFinished(bool completed);
    virtual void OnGameCenterAuthenticationChanged() {}
    virtual void OnAchievementReported(const char* /*achievementId*/, float /*percent*/) {}
    virtual void OnLeaderboardViewDismissed() {}
    virtual void OnAchievementsViewDismissed() {}
    virtual void OnGameCenterViewDismissed() {}
    virtual void ReservedHook40() {}
    virtual void ReservedHook41() {}
    // Notices for the menu and game scenes' own forwarders; no sender in this
    // game. The menu notices reach the running menu scene; the others the
    // running menu scene, else the running game scene.
    virtual void ForwardSecondMenuNotice(intptr_t value);
    virtual void ReservedHook43() {}
    virtual void ForwardFourthMenuNotice();
    virtual void ReservedHook45() {}
    virtual void ReservedHook46() {}
    virtual void ReservedHook47() {}
    virtual void ReservedHook48() {}
    virtual void ForwardFirstNotice(intptr_t value);
    virtual void ForwardSecondNotice(intptr_t value);
    virtual void ForwardThirdNotice(const kite::Vec2& value);
    // The menu scene, then the game scene; both must exist.
    virtual void OnScreenSizeChanged();
    virtual void OnBannerAdActionBegan();
    virtual void OnBannerAdActionFinished();
    virtual void OnInterstitialAdLoaded();
    // Pause while an interstitial is on screen; resume when it goes.
    virtual void OnInterstitialAdWillPresent();
    virtual void OnInterstitialAdDismissed();
    // SaveSettings with a flush.
    virtual void SaveAndFlush();
    // The running scene's music, when music is on.
    virtual void PlayCurrentSceneMusic();
    // Called after the sounds switch changed; nothing by default.
    virtual void OnSoundsSwitched() {}

    // ---- sounds and music ----
    // The sound id PlaySoundEffect answers while sounds are off.
    static constexpr unsigned int kNoSound = 0xFFFFFFFFu;
    // The two switches. A change is written to the settings store at once
    // (not flushed); setting the current value does nothing. Switching music
    // off stops it (its data kept), switching it on plays the running scene's
    // music; switching sounds off stops every effect.
    void SetMusicOn(bool on);
    void SetSoundsOn(bool on);
    // Names are given without extension; the platform's is added. Preloading
    // happens whatever the sounds switch says.
    void PreloadSoundEffect(const std::string& name);
    // The audio interface's sound id, or kNoSound (nothing asked of the audio
    // interface) while sounds are off.
    unsigned int PlaySoundEffect(const std::string& name, bool loop = false);
    // Stops the current track (its data kept) and plays this one; nothing
    // while music is off.
    void PlayMusic(const std::string& name, bool loop);
    // Pausing ignores the switch; resuming happens only while music is on.
    void PauseMusic();
    void ResumeMusic();
    // Every playing sound effect paused, or every paused one resumed.
    void PauseAllSoundEffects();
    void ResumeAllSoundEffects();
    // ".wav", ".caf", ".m4a" or ".mp3" by platform number; "" for a platform
    // without a row.
    static const char* GetSoundEffectExtension(int platform);
    static const char* GetMusicExtension(int platform);

    // ---- design table, whatever the current design mode ----
    float GetMode3DesignWidth();
    float GetMode3DesignHeight();
    float GetMode3Scale();
    float GetMode4DesignWidth();
    float GetMode4DesignHeight();
    float GetMode4Scale();
    float GetModeOtherDesignWidth();
    float GetModeOtherDesignHeight();
    float GetModeOtherScale();

    // Windows, Linux or Mac.
    bool IsDesktopPlatform();

    // Whether the screen point (pixels) lies in the node's box scaled by the
    // scale mode's factor, edges included. An invisible node misses only when
    // visibleOnly is set. relativeToParent adds the parent's position.
    bool HitTestPoint(const kite::Vec2& point, kite::Node* node, int scaleMode, bool visibleOnly,
                      bool relativeToParent);
    bool HitTest(kite::Vec2 point, kite::Node* node, int scaleMode, bool visibleOnly, bool relativeToParent);

    // ---- platform services (Game Center, rating prompt, share, store) ----
    // The font file of the current language, and of any language: 1
    // "font_cn.fnt", 7 "font_ru.fnt", 8 "font_kr.fnt", 9 "font_jp.fnt", any
    // other "font.fnt".
    std::string GetFontName();
    static std::string GetFontNameForLanguage(int language);
    // percent = value x (100 / target), at most 100, at least 0, then
    // ReportAchievement. A target of 0 or below reports nothing.
    void ReportAchievementProgress(const char* achievementId, int value, int target, bool onlyWhenComplete);
    // Reports to Game Center unless percent <= 0, or the flag is set and
    // percent < 100, or Game Center is switched off or unavailable.
    void ReportAchievement(const char* achievementId, bool onlyWhenComplete, float percent);
    // Hands the six settings to the rating-prompt package unchanged.
    void ConfigureRatingPrompt(const char* appId, int daysUntilPrompt, int usesUntilPrompt,
                               int significantEventsUntilPrompt, bool debug, int daysBeforeReminding);
    // The user did something that counts towards the rating prompt.
    void ReportSignificantEvent();
    // Shares through the platform's share sheet; url and imageName may be
    // null. The result comes back through OnShareFinished.
    void SocialShare(const std::string& text, const std::string& facebookText, const std::string& twitterText,
                     const std::string& emailText, const std::string& emailSubject, const char* url,
                     const char* imageName);
    // Opens the store page of one of the maker's titles (1 to 12; others open
    // nothing) from list 0 (the cross-promotion's) or list 1. True always.
    bool OpenPromotedTitlePage(int titleNumber, bool secondList);
    // Seconds since 1 January 1970.
    double GetCurrentTime();
    // A new cross-promotion layer (autoreleased; null when it cannot be
    // made). Init makes and keeps one when the configuration enables it.
    CommonLayer* CreateCrossPromotionLayer();

    // ---- small services that are fixed on this platform ----
    bool IsRatingPromptSupported() const { return true; }
    bool IsSocialShareSupported() const { return true; }
    // 0: no advertising break between waves nor before the return to the menu.
    int GetAdPlacementMode() const { return 0; }
    bool HasPlatformTouchHook() const { return false; }
    void RunPlatformTouchHook() {}
    // Called before the Game Center views are shown; nothing to prepare.
    void PrepareGameCenterView() {}

    // Replay recording: this platform has no screen-recording service, so
    // every call does nothing and every query answers false. Only the
    // face-camera state is kept (never saved, never read here).
    bool IsReplaySupported() const { return false; }
    bool IsReplayFaceCamSupported() const { return false; }
    bool IsReplayRecording() const { return false; }
    bool IsReplayRecordingPaused() const { return false; }
    void StartReplayRecording() {}
    void StopReplayRecording() {}
    void PauseReplayRecording() {}
    void ResumeReplayRecording() {}
    void TakeReplayThumbnail() {}
    void PlayLastReplay() {}
    void SetReplayThumbnailTexture(unsigned int /*textureId*/) {}
    void SetReplayThumbnailWidth(int /*width*/) {}
    void SetReplayThumbnailHeight(int /*height*/) {}
    void SetReplayRecordingLimit(int /*seconds*/) {}
    // 0 off, 1 microphone only, 2 camera.
    void SetReplayFaceCamState(int state) { m_replayFaceCamState = state; }
    int GetReplayFaceCamState() const { return m_replayFaceCamState; }
    void SetReplayFaceCamPreviewVisible(bool /*visible*/) {}
    void SetReplayFaceCamPreviewOrigin(int /*corner*/, int /*value*/) {}
    void SetReplayFaceCamPreviewSize(int /*size*/) {}
    void SetReplayFaceCamPreviewBorderWidth(int /*width*/) {}
    void SetReplayFaceCamPreviewOffset(int /*x*/, int /*y*/) {}
    void SetReplayFaceCamPreviewBorderColor(const kite::Color4B& /*colour*/) {}
    void SetReplayFaceCamAudioOnly(bool /*audioOnly*/) {}
    void StartReplayFaceCamSession() {}
    void StopReplayFaceCamSession() {}
    bool IsReplayFaceCamSessionRunning() const { return false; }
    void RequestReplayFaceCamPermission() {}
    bool HasReplayFaceCamPermission() const { return false; }

    // ---- state read directly by other classes ----
    bool IsLoaded() const { return m_loaded; }
    bool IsMusicOn() const { return m_musicOn; }
    bool IsSoundsOn() const { return m_soundsOn; }
    bool IsHighResolutionDevice() const { return m_highResolution; }
    bool IsTallPhone() const { return m_tallPhone; }
    bool IsLargePhone() const { return m_largePhone; }
    // 0 landscape (the game's), 1 portrait.
    int GetOrientation() const { return m_orientation; }
    // 3 (the game's), 4, or any other value.
    int GetDesignMode() const { return m_designMode; }
    bool IsInBackground() const { return m_inBackground; }
    CommonScene* GetLoadingScene() const { return m_loadingScene; }
    CommonScene* GetMenuScene() const { return m_menuScene; }
    CommonScene* GetGameScene() const { return m_gameScene; }
    CommonLayer* GetCrossPromotionLayer() const { return m_crossPromotionLayer; }

    GameManagerBase(const GameManagerBase&) = delete;
    GameManagerBase& operator=(const GameManagerBase&) = delete;

protected:
    GameManagerBase();

    // Whether the scene is the one the director runs now.
    static bool IsRunningScene(CommonScene* scene);

    // The AppDelegate's fixed-aspect desktop window (always on).
    static constexpr bool kFixedAspectWindow = true;

    // The running menu or game scene (see above), or null.
    CommonScene* GetRunningMenuOrGameScene();
    // The running game scene, else the running menu scene, or null.
    CommonScene* GetRunningGameOrMenuScene();
    // The director, effects and music pause; the reverse order resumes.
    void PauseForOverlay();
    void ResumeAfterOverlay();
    // The audio interface every sound goes through (tests put a recording
    // one in its place).
    virtual KiteSound::SimpleAudioEngine* GetAudioEngine();
    // Init's service steps: the advertising networks, the rating prompt's
    // launch notice (when switched on) and the notification permission.
    void StartPlatformServices();
    // The design size in one mode, for one of the two orientations.
    bool IsPortrait() const { return m_orientation == 1; }
    // "big" of the mode-4 table: desktop, a large phone or a high-resolution
    // tablet.
    bool IsBigScreen();
    // The resource scale from the frame height (part of LoadSettings).
    void UpdateResourceScale();

    // Each setter retains the new object and releases the old one.
    void SetLoadingScene(CommonScene* scene);
    void SetMenuScene(CommonScene* scene);
    void SetGameScene(CommonScene* scene);
    void SetCrossPromotionLayer(CommonLayer* layer);

    bool m_loaded = false;
    bool m_musicOn = true;
    bool m_soundsOn = true;
    bool m_highResolution = false;
    bool m_tallPhone = false;
    bool m_largePhone = false;
    float m_resourceScale = 1.0f;
    int m_orientation = 0;
    int m_designMode = 3;
    CommonScene* m_loadingScene = nullptr;
    CommonScene* m_menuScene = nullptr;
    CommonScene* m_gameScene = nullptr;
    CommonLayer* m_crossPromotionLayer = nullptr;
    int m_replayFaceCamState = 0;
    // Every message the manager made is in exactly one of the two lists and
    // holds one reference of the manager's.
    List<TextMessage*> m_activeTextMessages;
    List<TextMessage*> m_freeTextMessages;
    // The platform the effects are named for, read at the first preload and
    // the first play respectively and kept for the manager's life.
    static constexpr int kPlatformUnread = -1000;
    int m_preloadPlatform = kPlatformUnread;
    int m_playPlatform = kPlatformUnread;
    bool m_inBackground = false;
};

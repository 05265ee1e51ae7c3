// kite::KSAudioManager: the process-wide owner of the audio layer. It sets
// the audio session's category from a mode (which also decides once whether
// music may play), creates and keeps the one sound engine, plays music on
// the first of its two long-audio channels, and answers audio-session
// interruptions (the OpenAL context is let go while interrupted and made
// current again after, the session being reactivated with retries).
//
// Modes: 0 effects only (ambient), 1 effects and music (solo ambient), 2 the
// default: music only when no other program plays audio at that moment,
// 3 playback, 4 play and record.
//
// Ownership: sharedManager() creates the one manager on first use (in the
// configured mode, else mode 2) and keeps it until end(). The manager owns
// one reference to its sound engine and to each channel; pointers it hands
// out stay valid until end(). The completion listener is not retained.
// Main thread only (sharedManager() and end() hold a class lock).
#pragma once

#include <functional>
#include <string>

#include "audio/KSAudioTypes.h"
#include "audio/KSLongAudioSource.h"
#include "base/Ref.h"
#include "platform/AudioSession.h"

namespace kite {

class KSSoundEngine;

// A member function of a Ref to call without arguments.
typedef void (Ref::*KSCallFunc)();

class KSAudioManager : public Ref,
                       public KSAudioInterruptProtocol,
                       private KSLongAudioSourceDelegate,
                       private AudioSessionDelegate {
public:
    enum Mode {
        kAMM_FxOnly = 0,
        kAMM_FxPlusMusic = 1,
        kAMM_FxPlusMusicIfNoOtherAudio = 2,
        kAMM_MediaPlayback = 3,
        kAMM_PlayAndRecord = 4,
    };
    enum ManagerState { kAMStateUninitialised = 0, kAMStateInitialising = 1, kAMStateInitialised = 2 };
    enum ResignBehavior { kAMRBDoNothing = 0, kAMRBStopPlay = 1, kAMRBStop = 2 };
    enum Channel { kASC_Left = 0, kASC_Right = 1 };
    static constexpr int kChannelCount = 2;
    static constexpr int kActivationRetries = 10;
    static constexpr double kActivationRetryDelay = 0.5;

    static KSAudioManager* sharedManager();
    static int sharedManagerState();
    // The mode for a manager not made yet.
    static void configure(int mode);
    // Makes the manager on a thread of its own (only while none exists); a
    // sharedManager() call meanwhile gets that same manager. The thread is
    // joined by end() (at process exit at the latest).
    static void initAsynchronously(int mode);
    // Waits for a manager initAsynchronously is making, then destroys the
    // shared manager; the next sharedManager() makes a new one.
    static void end();
    // How the activation retries wait (seconds); tests replace it. Empty
    // restores sleeping on the calling thread.
    static void setRetrySleepForTesting(std::function<void(double seconds)> sleep);

    // Use sharedManager(); a second manager is a programming error.
    explicit KSAudioManager(int mode);
    ~KSAudioManager() override;

    void setMode(int mode);
    int mode() const { return _mode; }
    AudioSessionCategory audioSessionCategory() const { return _audioSessionCategory; }
    bool isOtherAudioPlaying();
    bool audioSessionSetActive(bool active);
    bool audioSessionSetCategory(AudioSessionCategory category);
    bool audioSessionActive() const { return _audioSessionActive; }

    // --- Music (channel 0)
    KSLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    void preloadBackgroundMusic(const std::string& filePath);
    // Loads the track and plays it only when music is allowed and the
    // manager is not muted; loop: for ever, else once.
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    // Plays on only after pauseBackgroundMusic, when music is allowed and
    // the manager is not muted.
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
    // `selector` is called on `listener` when the music reaches its end.
    void setBackgroundMusicCompletionListener(Ref* listener, KSCallFunc selector);

    // --- Channels
    // Null outside 0..1.
    KSLongAudioSource* audioSourceForChannel(int channel) const;
    KSLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    KSSoundEngine* soundEngine() const { return _soundEngine; }
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;
    // True when the session has no output route.
    bool isDeviceMuted();

    // --- Session and application events
    void beginInterruption() override;
    void endInterruption() override;
    void audioSessionInterrupted();
    void audioSessionResumed();
    bool interrupted() const { return _interrupted; }
    // A play failed without a current OpenAL context.
    void badAlContextHandler();
    // With autoHandle the manager follows the application going to the
    // background and back, and its end (ApplicationNotices).
    void setResignBehavior(int behavior, bool autoHandle);
    int resignBehavior() const { return _resignBehavior; }
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

private:
    void ksAudioSourceDidFinishPlaying(KSLongAudioSource* source) override;

    KSSoundEngine* _soundEngine = nullptr;
    KSLongAudioSource* _backgroundMusic = nullptr;
    KSLongAudioSource* _audioSourceChannels[kChannelCount] = {nullptr, nullptr};
    AudioSessionCategory _audioSessionCategory = AudioSessionCategory::SoloAmbient;
    int _mode = kAMM_FxPlusMusicIfNoOtherAudio;
    Ref* _backgroundMusicCompletionListener = nullptr;
    KSCallFunc _backgroundMusicCompletionSelector = nullptr;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _enabled = true;
    bool _isObservingAppEvents = false;
    int _appObserverId = 0;
    int _resignBehavior = kAMRBDoNothing;
};

} // namespace kite

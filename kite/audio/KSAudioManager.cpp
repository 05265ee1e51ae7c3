/*
 * Keeps the one shared manager behind a class lock, lets it be made on the caller's thread or on a
 * worker thread, and tears it down in end(). The manager maps a mode to a session category and to
 * whether music may play, drives music on channel 0, fans mute and enable out to the engine and
 * both channels, and lets go of the OpenAL context during an interruption, making it current again
 * afterwards. Application notices stop channels on resign and, for the stop-play behaviour,
 * restart them where they were.
 */
#include "audio/KSAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "audio/KSAsynchBufferLoader.h"
#include "audio/KSAudioNotifications.h"
#include "audio/KSSoundEngine.h"
#include "base/Macros.h"
#include "platform/ApplicationNotices.h"

namespace kite {

namespace {

// A function-local static, so the lock exists before any static state it guards is used.
std::mutex& managerClassMutex() {
    static std::mutex mutex;
    return mutex;
}

KSAudioManager* s_sharedManager = nullptr;
bool s_managerConstructed = false;
int s_managerState = KSAudioManager::kAMStateUninitialised;
bool s_configured = false;
int s_configuredMode = KSAudioManager::kAMM_FxPlusMusicIfNoOtherAudio;

// The thread initAsynchronously starts. It is joined by end() (before the
// manager it made is destroyed) and, for a program that never calls end(),
// when the process exits: a thread left detached could still be running,
// or still starting, while exit tears the process down.
struct InitThread {
    std::mutex lock;
    std::thread thread;
    ~InitThread() { join(); }
    void join() {
        std::thread running;
        {
            std::lock_guard<std::mutex> guard(lock);
            running.swap(thread);
        }
        if (running.joinable()) running.join();
    }
};

InitThread& initThread() {
    static InitThread thread;
    return thread;
}

// An empty function means retries sleep on the calling thread, which is the main thread when an
// interruption ends.
std::function<void(double)>& retrySleep() {
    static std::function<void(double)> sleep;
    return sleep;
}

void sleepBeforeRetry(double seconds) {
    if (retrySleep()) {
        retrySleep()(seconds);
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

} // namespace

KSAudioManager* KSAudioManager::sharedManager() {
    bool created = false;
    KSAudioManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(managerClassMutex());
        if (!s_sharedManager) {
            // configure() only matters before this point; once made, the manager keeps its mode
            // until setMode or end().
            int mode = s_configured ? s_configuredMode : kAMM_FxPlusMusicIfNoOtherAudio;
            s_sharedManager = new KSAudioManager(mode);
            s_managerState = kAMStateInitialised;
            created = true;
        }
        manager = s_sharedManager;
    }
    // Posted after the lock is released, so an observer that calls sharedManager() again does not
    // block on the non-recursive mutex. When the worker thread makes the manager, the notification
    // comes from that thread.
    if (created) {
        postAudioNotification(kKSN_AudioManagerInitialised);
    }
    return manager;
}

int KSAudioManager::sharedManagerState() {
    std::lock_guard<std::mutex> lock(managerClassMutex());
    return s_managerState;
}

void KSAudioManager::configure(int mode) {
    std::lock_guard<std::mutex> lock(managerClassMutex());
    s_configuredMode = mode;
    s_configured = true;
}

void KSAudioManager::initAsynchronously(int mode) {
    {
        std::lock_guard<std::mutex> lock(managerClassMutex());
        // Returns while a manager is being made or already exists; configure() below is then
        // skipped too, so the mode passed here is dropped.
        if (s_managerState != kAMStateUninitialised) {
            return;
        }
        s_managerState = kAMStateInitialising;
    }
    configure(mode);
    InitThread& init = initThread();
    // A finished thread of an earlier manager (already ended) is reaped.
    init.join();
    {
        std::lock_guard<std::mutex> guard(init.lock);
        try {
            // The class lock makes any other caller wait for this one.
            init.thread = std::thread([] { sharedManager(); });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the manager is made here instead.
        }
    }
    // The state is still Initialising here; sharedManager() sets it to Initialised as it makes the
    // manager.
    sharedManager();
}

void KSAudioManager::end() {
    // The manager being made is finished first and ended with the rest;
    // nothing of the thread is left running once end() returns.
    initThread().join();
    // Batches still loading into an engine are waited for, and hand back
    // their references now rather than on a main-thread turn that may not
    // come.
    KSAsynchBufferLoader::finishAll();
    KSAudioManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(managerClassMutex());
        manager = s_sharedManager;
        s_sharedManager = nullptr;
        s_managerState = kAMStateUninitialised;
    }
    // Released after the class lock is dropped, so the destructor runs without the lock held, and
    // a sharedManager() call meanwhile already makes a fresh manager.
    KT_SAFE_RELEASE(manager);
}

void KSAudioManager::setRetrySleepForTesting(std::function<void(double seconds)> sleep) {
    retrySleep() = std::move(sleep);
}

KSAudioManager::KSAudioManager(int mode) {
    // The flag is cleared only at the end of the destructor, so a new manager passes this check
    // only after the old one is fully destroyed.
    KT_ASSERT(!s_managerConstructed, "Attempted to allocate a second instance of a singleton.");
    s_managerConstructed = true;
    AudioSession::setDelegate(this);
    _mode = mode;
    _backgroundMusicCompletionListener = nullptr;
    _backgroundMusicCompletionSelector = nullptr;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    _audioSessionActive = false;
    _enabled = true;
    _isObservingAppEvents = false;
    _resignBehavior = kAMRBDoNothing;
    // Also sets the session category and decides whether music may play, before any channel
    // exists.
    setMode(mode);
    _soundEngine = new KSSoundEngine();
    for (int i = 0; i < kChannelCount; ++i) {
        _audioSourceChannels[i] = new KSLongAudioSource();
        _audioSourceChannels[i]->setBackgroundMusic(i == kASC_Left);
    }
    // Only channel 0 gets this manager as delegate, so completion callbacks come from the music
    // channel alone.
    _backgroundMusic = _audioSourceChannels[kASC_Left];
    _backgroundMusic->setDelegate(this);
    addAudioObserver(this, kKSN_BadAlContext, [this] { badAlContextHandler(); });
}

KSAudioManager::~KSAudioManager() {
    // Music stops before the engine goes, and the channels are released last.
    stopBackgroundMusic();
    // Players streaming in the engine's context let go of it as it closes.
    KT_SAFE_RELEASE_NULL(_soundEngine);
    removeAudioObserver(this);
    if (_isObservingAppEvents) {
        ApplicationNotices::removeObserver(_appObserverId);
        _isObservingAppEvents = false;
    }
    AudioSession::setDelegate(nullptr);
    audioSessionSetActive(false);
    _backgroundMusic->setDelegate(nullptr);
    _backgroundMusic = nullptr;
    for (KSLongAudioSource*& channel : _audioSourceChannels) {
        KT_SAFE_RELEASE_NULL(channel);
    }
    s_managerConstructed = false;
}

void KSAudioManager::setMode(int mode) {
    _mode = mode;
    AudioSessionCategory category = AudioSessionCategory::SoloAmbient;
    bool music = true;
    switch (mode) {
    case kAMM_FxOnly:
        category = AudioSessionCategory::Ambient;
        music = false;
        break;
    case kAMM_FxPlusMusic:
        category = AudioSessionCategory::SoloAmbient;
        break;
    case kAMM_MediaPlayback:
        category = AudioSessionCategory::Playback;
        break;
    case kAMM_PlayAndRecord:
        category = AudioSessionCategory::PlayAndRecord;
        break;
    // Covers mode 2 and any unknown value. Example: mode 2 while another program plays audio gives
    // Ambient with music off; with nothing else playing it stays SoloAmbient with music allowed.
    default:
        // Another program's music wins: ours is never started this run.
        if (isOtherAudioPlaying()) {
            category = AudioSessionCategory::Ambient;
            music = false;
        }
        break;
    }
    _audioSessionCategory = category;
    _willPlayBackgroundMusic = music;
    audioSessionSetCategory(category);
}

bool KSAudioManager::isOtherAudioPlaying() {
    return AudioSession::isOtherAudioPlaying();
}

bool KSAudioManager::audioSessionSetActive(bool active) {
    // The cached flag changes only when the session accepted the change, so a failed activation
    // leaves it false.
    if (!AudioSession::setActive(active)) {
        return false;
    }
    _audioSessionActive = active;
    return true;
}

bool KSAudioManager::audioSessionSetCategory(AudioSessionCategory category) {
    return AudioSession::setCategory(category);
}

// ---------------------------------------------------------------------------
// Music

void KSAudioManager::preloadBackgroundMusic(const std::string& filePath) {
    _backgroundMusic->load(filePath);
}

void KSAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    _backgroundMusic->load(filePath);
    // -1 loops for ever, 0 plays the track once.
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    // The track is loaded even when it is not started.
    if (_willPlayBackgroundMusic && !_mute) {
        _backgroundMusic->play();
    }
}

void KSAudioManager::stopBackgroundMusic() {
    _backgroundMusic->stop();
}

void KSAudioManager::pauseBackgroundMusic() {
    _backgroundMusic->pause();
}

void KSAudioManager::resumeBackgroundMusic() {
    // Does nothing unless the music is paused, so it never restarts a stopped track.
    if (!_willPlayBackgroundMusic || _mute || !_backgroundMusic->paused()) {
        return;
    }
    _backgroundMusic->resume();
}

void KSAudioManager::rewindBackgroundMusic() {
    _backgroundMusic->rewind();
}

bool KSAudioManager::isBackgroundMusicPlaying() const {
    return _backgroundMusic->isPlaying();
}

void KSAudioManager::setBackgroundMusicCompletionListener(Ref* listener, KSCallFunc selector) {
    _backgroundMusicCompletionListener = listener;
    _backgroundMusicCompletionSelector = selector;
}

void KSAudioManager::ksAudioSourceDidFinishPlaying(KSLongAudioSource*) {
    // Both the listener and the selector must be set; the listener is called through the member
    // pointer with no arguments.
    if (_backgroundMusicCompletionSelector && _backgroundMusicCompletionListener) {
        (_backgroundMusicCompletionListener->*_backgroundMusicCompletionSelector)();
    }
}

// ---------------------------------------------------------------------------
// Channels and switches

KSLongAudioSource* KSAudioManager::audioSourceForChannel(int channel) const {
    if (channel < 0 || channel >= kChannelCount) {
        return nullptr;
    }
    return _audioSourceChannels[channel];
}

KSLongAudioSource* KSAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    KSLongAudioSource* source = audioSourceForChannel(channel);
    if (source) {
        source->load(filePath);
    }
    return source;
}

void KSAudioManager::setMute(bool mute) {
    if (mute == _mute) {
        return;
    }
    _mute = mute;
    // The engine gets the setting first, then each channel in index order; an unchanged value
    // reaches none of them.
    _soundEngine->setMute(mute);
    for (KSLongAudioSource* channel : _audioSourceChannels) {
        channel->setMute(mute);
    }
}

void KSAudioManager::setEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    _soundEngine->setEnabled(enabled);
    for (KSLongAudioSource* channel : _audioSourceChannels) {
        channel->setEnabled(enabled);
    }
}

bool KSAudioManager::isDeviceMuted() {
    return AudioSession::currentRoute().empty();
}

// ---------------------------------------------------------------------------
// Session and application events

void KSAudioManager::beginInterruption() {
    audioSessionInterrupted();
}

void KSAudioManager::endInterruption() {
    audioSessionResumed();
}

void KSAudioManager::audioSessionInterrupted() {
    // A second begin without an end does nothing, so the session is deactivated once.
    if (_interrupted) {
        return;
    }
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        alcMakeContextCurrent(nullptr);
        // Clears the OpenAL error flag the context switch may have left, so a later error check
        // does not see it.
        alGetError();
    }
}

void KSAudioManager::audioSessionResumed() {
    if (_interrupted) {
        _interrupted = false;
        // Up to 1 + kActivationRetries tries: with 10 retries 0.5 s apart that is 11 tries and at
        // most 5 s of sleeping; after that the code goes on to the context step even if the
        // session stayed inactive.
        bool active = audioSessionSetActive(true);
        for (int attempt = 0; !active && attempt < kActivationRetries; ++attempt) {
            sleepBeforeRetry(kActivationRetryDelay);
            active = audioSessionSetActive(true);
        }
    }
    // Runs whether or not an interruption was pending, so it also reattaches a context that was
    // lost some other way, provided the engine has one.
    if (!alcGetCurrentContext() && _soundEngine && _soundEngine->openALContext()) {
        alcMakeContextCurrent(_soundEngine->openALContext());
        alGetError();
    }
}

void KSAudioManager::badAlContextHandler() {
    // A play failure outside an interruption, or one that still has a current context, is left
    // alone.
    if (_interrupted && !alcGetCurrentContext()) {
        audioSessionResumed();
    }
}

void KSAudioManager::setResignBehavior(int behavior, bool autoHandle) {
    // The observer is registered once; a later call with autoHandle false keeps it, and only the
    // behaviour is replaced. The lambda captures this, which the destructor covers by removing the
    // observer.
    if (autoHandle && !_isObservingAppEvents) {
        _appObserverId = ApplicationNotices::addObserver([this](ApplicationNotice notice) {
            switch (notice) {
            case ApplicationNotice::WillResignActive:
                applicationWillResignActive();
                break;
            case ApplicationNotice::DidBecomeActive:
                applicationDidBecomeActive();
                break;
            case ApplicationNotice::WillTerminate:
                applicationWillTerminate();
                break;
            }
        });
        _isObservingAppEvents = true;
    }
    _resignBehavior = behavior;
}

void KSAudioManager::applicationWillResignActive() {
    _resigned = true;
    // The category changes on every resign, whatever the behaviour.
    audioSessionSetCategory(AudioSessionCategory::Ambient);
    switch (_resignBehavior) {
    case kAMRBStop:
        for (KSLongAudioSource* channel : _audioSourceChannels) {
            channel->stop();
        }
        break;
    case kAMRBStopPlay:
        for (KSLongAudioSource* channel : _audioSourceChannels) {
            bool playing = channel->isPlaying();
            channel->setSystemPaused(playing);
            if (playing) {
                // The position is read before stop() and restored on return.
                channel->setSystemPauseLocation(channel->audioSourcePlayer()->currentTime());
            }
            channel->stop();
        }
        break;
    default:
        break;
    }
}

void KSAudioManager::applicationDidBecomeActive() {
    if (!_resigned) {
        return;
    }
    _resigned = false;
    // Recomputes the category and whether music may play, so in mode 2 another program's audio
    // playing at this moment keeps every channel from restarting.
    setMode(_mode);
    // Only the stop-play behaviour restarts channels; the stop behaviour leaves them stopped.
    if (_resignBehavior != kAMRBStopPlay || !_willPlayBackgroundMusic) {
        return;
    }
    for (KSLongAudioSource* channel : _audioSourceChannels) {
        if (channel->systemPaused()) {
            // Without a player the channel plays from wherever it is, and the pause flag is still
            // cleared.
            if (AudioPlayer* player = channel->audioSourcePlayer()) {
                player->setCurrentTime(channel->systemPauseLocation());
            }
            channel->play();
            channel->setSystemPaused(false);
        }
    }
}

void KSAudioManager::applicationWillTerminate() {
    // Only the music channel is stopped; channel 1 is left as it is.
    stopBackgroundMusic();
}

} // namespace kite

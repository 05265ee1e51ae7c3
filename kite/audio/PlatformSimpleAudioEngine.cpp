/*
 * Implements the platform audio engine as a singleton over file-scope pointers. The constructor
 * stores the shared audio manager, its sound engine and a new buffer manager in statics, and each
 * method forwards to one of them. Music calls reach the audio manager, while effect calls load
 * through the buffer manager and play on the sound engine. The forwarding methods use the statics
 * without checking them, so they may only run between sharedEngine() and end(), which sets the
 * statics to null again.
 */
#include "audio/PlatformSimpleAudioEngine.h"

#include <mutex>

#include "audio/FfmpegLibraries.h"
#include "audio/KSAudioManager.h"
#include "audio/KSBufferManager.h"
#include "audio/KSSoundEngine.h"
#include "audio/KSSoundSource.h"
#include "base/Macros.h"

namespace kite {

namespace {

// A function-local static, so the lock exists on its first use whatever the order of static
// initialisation.
std::recursive_mutex& engineClassMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

SimpleAudioEngine* s_sharedEngine = nullptr;
// Set by the constructor and cleared by the destructor, so the constructor's assert rejects a
// second instance only while one exists.
bool s_engineConstructed = false;
KSAudioManager* s_audioManager = nullptr;
KSSoundEngine* s_soundEngine = nullptr;
KSBufferManager* s_bufferManager = nullptr;

// Effects play on the one group that holds every source.
constexpr int kEffectsGroup = 0;

} // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard<std::recursive_mutex> lock(engineClassMutex());
    if (!s_sharedEngine) {
        s_sharedEngine = new SimpleAudioEngine();
    }
    return s_sharedEngine;
}

void SimpleAudioEngine::end() {
    std::lock_guard<std::recursive_mutex> lock(engineClassMutex());
    // The audio manager and the sound engine are only borrowed here, so they are just forgotten
    // and left to KSAudioManager::end() below.
    s_audioManager = nullptr;
    s_soundEngine = nullptr;
    // The buffer manager refers to the engine: it goes first.
    KT_SAFE_RELEASE_NULL(s_bufferManager);
    KSAudioManager::end();
    // Drops the instance's reference. Once its destructor runs, it clears s_engineConstructed, so
    // the assert no longer blocks a new instance.
    KT_SAFE_RELEASE_NULL(s_sharedEngine);
    // The engine started the libraries' loader: no thread of it outlives it.
    finishLoadingFfmpegInBackground();
}

SimpleAudioEngine::SimpleAudioEngine() {
    KT_ASSERT(!s_engineConstructed, "Attempted to allocate a second instance of a singleton.");
    s_engineConstructed = true;
    // The sounds this engine will load are decoded by FFmpeg, whose
    // libraries take a while to open: that starts now, beside the rest of
    // the program's start-up, rather than at the first sound.
    startLoadingFfmpegInBackground();
    s_audioManager = KSAudioManager::sharedManager();
    s_soundEngine = s_audioManager->soundEngine();
    // The buffer manager is the only part this engine creates with new, and end() releases it.
    s_bufferManager = new KSBufferManager(s_soundEngine);
    _mute = false;
    _enabled = true;
}

SimpleAudioEngine::~SimpleAudioEngine() {
    s_engineConstructed = false;
}

KSAudioManager* SimpleAudioEngine::audioManager() {
    return s_audioManager;
}

KSSoundEngine* SimpleAudioEngine::soundEngine() {
    return s_soundEngine;
}

KSBufferManager* SimpleAudioEngine::bufferManager() {
    return s_bufferManager;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    s_audioManager->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) {
    s_audioManager->playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    s_audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic() {
    s_audioManager->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    s_audioManager->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    s_audioManager->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    s_audioManager->rewindBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return s_audioManager->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    return s_audioManager->willPlayBackgroundMusic();
}

unsigned int SimpleAudioEngine::playEffect(const std::string& filePath, bool loop) {
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

unsigned int SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan,
                                           float gain) {
    // A file loads on its first use here. A result of -1 means it could not be loaded, and that is
    // reported as KS_SOUND_NOT_STARTED instead of being played.
    int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) {
        return KS_SOUND_NOT_STARTED;
    }
    // The value returned is the id that stopEffect, pauseEffect and resumeEffect take.
    return s_soundEngine->playSound(soundId, kEffectsGroup, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
    s_soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
    s_soundEngine->pauseSound(soundId);
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
    s_soundEngine->resumeSound(soundId);
}

void SimpleAudioEngine::stopAllEffects() {
    s_soundEngine->stopAllSounds();
}

void SimpleAudioEngine::pauseAllEffects() {
    s_soundEngine->pauseAllSounds();
}

void SimpleAudioEngine::resumeAllEffects() {
    s_soundEngine->resumeAllSounds();
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    s_bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    s_bufferManager->releaseBufferForFile(filePath);
}

float SimpleAudioEngine::backgroundMusicVolume() {
    // Music volume lives on the audio manager's music object, separate from the effects gain.
    return s_audioManager->backgroundMusic()->volume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    s_audioManager->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngine::effectsVolume() {
    // The effects volume is the sound engine's single master gain, not a per-sound value.
    return s_soundEngine->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    s_soundEngine->setMasterGain(volume);
}

void SimpleAudioEngine::setMute(bool mute) {
    // Setting the current state again returns early, so the audio manager only sees changes.
    if (mute == _mute) {
        return;
    }
    _mute = mute;
    s_audioManager->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled) {
    // Same early return as setMute: only real changes reach the audio manager.
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    s_audioManager->setEnabled(enabled);
}

KSSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    // Loads the file like playEffect but hands back a reserved source instead of playing. Failure
    // here gives null, not KS_SOUND_NOT_STARTED.
    int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) {
        return nullptr;
    }
    return s_soundEngine->soundSourceForSound(soundId, kEffectsGroup);
}

} // namespace kite

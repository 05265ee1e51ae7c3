// kite::SimpleAudioEngine: the platform side of the simple audio interface
// (KiteSound::SimpleAudioEngine forwards every call here). Music goes to the
// audio manager and its music channel; effects go through the buffer
// manager (loading a file on its first use) to the sound engine, all on
// source group 0, which holds every source.
//
// Ownership: sharedEngine() creates the one instance on first use, and with
// it the shared audio manager (and so the sound engine) and a buffer
// manager over that engine; end() tears all of it down. Pointers it hands
// out stay valid until end(). Main thread only (sharedEngine() and end()
// hold a class lock).
#pragma once

#include <string>

#include "audio/KSAudioTypes.h"
#include "base/Ref.h"

namespace kite {

class KSAudioManager;
class KSBufferManager;
class KSSoundEngine;
class KSSoundSource;

class SimpleAudioEngine : public Ref, public KSAudioInterruptProtocol {
public:
    static SimpleAudioEngine* sharedEngine();
    // Drops the audio manager (KSAudioManager::end), the buffer manager and
    // the shared instance.
    static void end();

    // Use sharedEngine(); a second instance is a programming error.
    SimpleAudioEngine();
    ~SimpleAudioEngine() override;

    void preloadBackgroundMusic(const std::string& filePath);
    // Loops for ever.
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();

    // Pitch 1, pan 0, gain 1.
    unsigned int playEffect(const std::string& filePath, bool loop);
    // The sound id: the source playing it, or KS_SOUND_NOT_STARTED (the file
    // could not be loaded, the engine is off) or KS_NO_SOURCE.
    unsigned int playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(unsigned int soundId);
    void pauseEffect(unsigned int soundId);
    void resumeEffect(unsigned int soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);

    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float effectsVolume();
    void setEffectsVolume(float volume);

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    // A handle on a source of group 0 with the file loaded (autoreleased),
    // or null.
    KSSoundSource* soundSourceForFile(const std::string& filePath);

    // The shared parts (tests); null before sharedEngine() or after end().
    static KSAudioManager* audioManager();
    static KSSoundEngine* soundEngine();
    static KSBufferManager* bufferManager();

private:
    bool _mute = false;
    bool _enabled = true;
};

} // namespace kite

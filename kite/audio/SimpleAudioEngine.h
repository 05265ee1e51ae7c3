// KiteSound::SimpleAudioEngine: the audio interface the game calls: one
// background-music track and short sound effects named by a sound id. Every
// operation forwards to the platform side (kite::SimpleAudioEngine,
// PlatformSimpleAudioEngine.h), which creates the audio manager and the
// sound engine on the first call. This side adds two things: it resolves
// file names to full paths through kite::FileUtils (a full path comes back
// unchanged; a name found nowhere is passed on as it is and fails to load),
// and it clamps volumes to 0..1 (a value that is not a number becomes 1).
//
// Ownership: getInstance() makes the one object on first use; it is never
// destroyed. Main thread only.
#pragma once

#include <string>

namespace KiteSound {

class SimpleAudioEngine {
public:
    // The facade; null only when it cannot be allocated.
    static SimpleAudioEngine* getInstance();

    virtual ~SimpleAudioEngine();

    virtual void preloadBackgroundMusic(const char* filePath);
    // Loads the track and plays it when music is allowed (no other program
    // played audio when the audio layer started) and sound is not muted.
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // The data is kept either way.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    // Only after pauseBackgroundMusic (not after a stop).
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);
    // The sound id: the source that plays it, or 0xFEEDBAB (nothing could
    // be started) or 0xFEEDFAC (no source free). A later effect may take the
    // same source once this one has stopped.
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                    float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

protected:
    SimpleAudioEngine() = default;
};

} // namespace KiteSound

// Sound effects, music and the two switches. Sounds and music are named
// without extension; the extension follows the platform.
#include "shell/GameManagerBase.h"

#include <string>

#include "audio/SimpleAudioEngine.h"
#include "base/FileUtils.h"
#include "platform/UserDefault.h"

// Each call asks the engine for its instance; every caller here checks the result for null.
KiteSound::SimpleAudioEngine* GameManagerBase::GetAudioEngine() { return KiteSound::SimpleAudioEngine::getInstance(); }

// Any unknown platform, including -1 when there is no application object, gets an empty extension,
// so the name is looked up bare.
const char* GameManagerBase::GetSoundEffectExtension(int platform) {
    switch (platform) {
    case kPlatformWindows:
    case kPlatformLinux:
    case kPlatformAndroid: return ".wav";
    case kPlatformMac:
    case kPlatformPhone:
    case kPlatformTablet: return ".caf";
    default: return "";
    }
}

// Music differs from effects only on Android (.mp3) and on Mac, phone and tablet (.m4a).
const char* GameManagerBase::GetMusicExtension(int platform) {
    switch (platform) {
    case kPlatformWindows:
    case kPlatformLinux: return ".wav";
    case kPlatformAndroid: return ".mp3";
    case kPlatformMac:
    case kPlatformPhone:
    case kPlatformTablet: return ".m4a";
    default: return "";
    }
}

namespace {

// The file's full path; a name found nowhere comes back as it is (the audio
// interface then fails to load it, which is its own matter).
std::string resolve(const std::string& name, const char* extension) {
    // Example: "ui_btn_tap" with ".wav" is looked up as "ui_btn_tap.wav".
    return kite::FileUtils::getInstance()->fullPathForFilename(name + extension);
}

} // namespace

// Returns early when nothing changes, so the store is not rewritten. PlayCurrentSceneMusic runs
// even when music is switched off, since PlayMusic itself returns early then. SaveSettings(false)
// does not flush.
void GameManagerBase::SetMusicOn(bool on) {
    if (on == m_musicOn) return;
    m_musicOn = on;
    if (!on) {
        if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) audio->stopBackgroundMusic(false);
    }
    kite::UserDefault::getInstance()->setBoolForKey("MusicOn", on);
    PlayCurrentSceneMusic();
    SaveSettings(false);
}

// Mirrors SetMusicOn: switching off stops every playing effect, and OnSoundsSwitched runs in both
// directions.
void GameManagerBase::SetSoundsOn(bool on) {
    if (on == m_soundsOn) return;
    m_soundsOn = on;
    if (!on) {
        if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) audio->stopAllEffects();
    }
    kite::UserDefault::getInstance()->setBoolForKey("SoundsOn", on);
    OnSoundsSwitched();
    SaveSettings(false);
}

void GameManagerBase::PreloadSoundEffect(const std::string& name) {
    // The platform is read once and cached; preload and play keep separate caches, each filled on
    // its own first call.
    if (m_preloadPlatform == kPlatformUnread) m_preloadPlatform = GetPlatform();
    KiteSound::SimpleAudioEngine* audio = GetAudioEngine();
    if (audio == nullptr) return;
    audio->preloadEffect(resolve(name, GetSoundEffectExtension(m_preloadPlatform)).c_str());
}

unsigned int GameManagerBase::PlaySoundEffect(const std::string& name, bool loop) {
    // Sounds off and a missing engine both return kNoSound, so a caller cannot tell the two apart.
    if (!m_soundsOn) return kNoSound;
    if (m_playPlatform == kPlatformUnread) m_playPlatform = GetPlatform();
    KiteSound::SimpleAudioEngine* audio = GetAudioEngine();
    if (audio == nullptr) return kNoSound;
    return audio->playEffect(resolve(name, GetSoundEffectExtension(m_playPlatform)).c_str(), loop, 1.0f, 0.0f, 1.0f);
}

void GameManagerBase::PlayMusic(const std::string& name, bool loop) {
    // Switching music off does not stop it here; SetMusicOn has already done that. The track
    // already playing is stopped before the new one starts.
    if (!m_musicOn) return;
    KiteSound::SimpleAudioEngine* audio = GetAudioEngine();
    if (audio == nullptr) return;
    audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic(resolve(name, GetMusicExtension(GetPlatform())).c_str(), loop);
}

void GameManagerBase::PauseMusic() {
    if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) audio->pauseBackgroundMusic();
}

void GameManagerBase::ResumeMusic() {
    // Pausing works whatever the switch says, but music resumes only while it is on.
    if (!m_musicOn) return;
    if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) audio->resumeBackgroundMusic();
}

void GameManagerBase::PauseAllSoundEffects() {
    if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) audio->pauseAllEffects();
}

void GameManagerBase::ResumeAllSoundEffects() {
    if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) audio->resumeAllEffects();
}

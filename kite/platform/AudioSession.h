// kite::AudioSession: the platform's shared audio session as the audio
// manager uses it: its category, activation, whether another program plays
// audio, the output route, and the one delegate told about interruptions.
// On this device it is a stand-in (platform/device/AudioSession.h).
//
// The delegate is not owned; it is called on the main thread until it is
// replaced (null removes it). Main thread only.
#pragma once

#include <string>

namespace kite {

enum class AudioSessionCategory {
    Ambient,       // mixes with other programs' audio, silenced by the switch
    SoloAmbient,   // silences other programs' audio
    Playback,
    PlayAndRecord,
};

class AudioSessionDelegate {
public:
    virtual ~AudioSessionDelegate() = default;
    virtual void beginInterruption() = 0;
    virtual void endInterruption() = 0;
};

class AudioSession {
public:
    static void setDelegate(AudioSessionDelegate* delegate);
    // False when the session refused it.
    static bool setCategory(AudioSessionCategory category);
    static bool setActive(bool active);
    static bool isOtherAudioPlaying();
    // The output route's name; empty when there is no output.
    static std::string currentRoute();
};

} // namespace kite

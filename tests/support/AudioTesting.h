// Helpers of the audio tests: waiting for the real-time mixer, holding its
// output still, and putting the audio layer's process-wide state back
// between tests.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h> // ALC_SOFT_device_clock

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "audio/KSAudioManager.h"
#include "audio/KSSoundFileDecoder.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "platform/AudioOutput.h"
#include "platform/device/AudioSession.h"
#include "platform/device/OpenALOutput.h"

namespace kitetest {

// AL_PLAYING, AL_STOPPED and so on: where an OpenAL source is.
inline ALint sourceState(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// How long a wait for the audio layer may take before it gives up: only a
// broken build reaches it. The mixer and the music's streaming run on
// threads of their own, which a busy machine can leave without a core for
// seconds, so the bound is far above the fraction of a second any wait
// here needs.
constexpr double kLongestAudioWait = 60.0;

// Runs the main thread's posted tasks and sleeps in short steps until the
// condition holds or `seconds` of real time passed. OpenAL mixes in real
// time, so tests of playback wait for it; the limit only keeps a broken
// build from hanging.
inline bool waitForAudio(const std::function<bool()>& condition, double seconds = kLongestAudioWait) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        kite::AudioOutput::runMainThreadTasks();
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Nanoseconds of sound the current context's device has mixed so far (its
// ALC_SOFT_device_clock), or -1 when there is no such clock to read.
inline int64_t mixedNanoseconds() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) {
        return -1;
    }
    auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    ALCint64SOFT clock = -1;
    if (get) {
        get(device, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
    }
    return clock;
}

// Runs the main thread's tasks until the output has mixed `seconds` more of
// sound. The mixer follows real time on a thread of its own, and on a busy
// machine it can fall behind and catch up later in one go, so what counts
// is the sound it has mixed (its device clock), not the time that passed:
// a state set before the call holds for that much of the output, less the
// one update the mixer may have under way. Without a device clock, real
// time passes instead. Bounded by kLongestAudioWait.
inline void letAudioRun(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(kLongestAudioWait);
    const int64_t mixedBefore = mixedNanoseconds();
    const auto wanted = static_cast<int64_t>(seconds * 1e9);
    for (;;) {
        kite::AudioOutput::runMainThreadTasks();
        const auto now = std::chrono::steady_clock::now();
        const int64_t mixed = mixedNanoseconds();
        const bool enough = mixedBefore >= 0 && mixed >= 0 ? mixed - mixedBefore >= wanted
                                                           : now - start >= std::chrono::duration<double>(seconds);
        if (enough || now > deadline) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// While it lives, the output of every sound engine is paused (as while the
// program is in the background): nothing is mixed, so no source moves on
// or ends by itself. For checks of what a call left, read right after it:
// a busy machine can keep the test from its next line for longer than a
// short sound lasts. Not for OpenAL's wave writer, whose file loses its
// header when its output is paused and resumed. Main thread only.
class HeldOutput {
public:
    HeldOutput() { kite::device::suspendOpenALOutput(); }
    ~HeldOutput() { kite::device::resumeOpenALOutput(); }
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;
};

// Ends the simple audio interface and the audio manager and forgets the
// session's test settings and the decoder's logged paths.
inline void resetAudioLayer() {
    kite::SimpleAudioEngine::end();
    kite::KSAudioManager::end();
    kite::AudioOutput::runMainThreadTasks();
    kite::KSAudioManager::setRetrySleepForTesting(nullptr);
    kite::device::AudioSession::shared().resetForTesting();
    kite::KSResetSoundFileLogForTesting();
}

} // namespace kitetest

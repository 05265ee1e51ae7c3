// Helpers of the audio tests: waiting for the real-time mixer, and putting
// the audio layer's process-wide state back between tests.
#pragma once

#include <AL/al.h>

#include <chrono>
#include <functional>
#include <thread>

#include "audio/KSAudioManager.h"
#include "audio/KSSoundFileDecoder.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "platform/AudioOutput.h"
#include "platform/device/AudioSession.h"

namespace kitetest {

// AL_PLAYING, AL_STOPPED and so on: where an OpenAL source is.
inline ALint sourceState(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Runs the main thread's posted tasks and sleeps in short steps until the
// condition holds or `seconds` of real time passed. OpenAL mixes in real
// time, so tests of playback wait for it; the limit only keeps a broken
// build from hanging.
inline bool waitForAudio(const std::function<bool()>& condition, double seconds = 10.0) {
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

// Lets real time pass while running the main thread's tasks.
inline void letAudioRun(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        kite::AudioOutput::runMainThreadTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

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

// The phone's audio player for long sounds (music), stood in for on this
// device: it decodes a file through the effects' converting front end
// (KSAudioFile) and streams it through a few queued buffers on an OpenAL
// source of its own, made in the OpenAL context current at creation (the
// sound engine's), outside the engine's pool of effect sources.
//
// A streaming thread keeps the queue filled while playing; looping seeks
// back to the start inside the stream, so the repeats follow each other
// without a gap. numberOfLoops: 0 plays once, n plays n + 1 times, any
// negative value loops for ever. stop() keeps the position (play() goes on
// from there); the natural end rewinds to the start and is reported once,
// on the main thread (MainThreadQueue.h). A session interruption pauses a
// playing player and tells it through the interruption callback; the end of
// the interruption only tells it (the owner decides whether to play).
//
// Ownership: create() returns the only owner; destroy it on the main
// thread. Callbacks are called on the main thread and never after the
// player is destroyed. When the OpenAL context goes away first, the player
// drops its source and buffers and plays nothing more. Control calls are
// main-thread only; the streaming thread shares the state under a lock.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/KSAudioFile.h" // the converting front end it decodes through
#include "platform/device/OpenALOutput.h"

namespace kite {
namespace device {

class MusicPlayer : public OpenALContextClient {
public:
    using FinishedCallback = std::function<void(bool successfully)>;
    using InterruptionCallback = std::function<void(bool began)>;

    // Null, with the reason in `error`, when the file cannot be opened or
    // decoded, has more than two channels, or no OpenAL context is current
    // or it has no source left.
    static std::unique_ptr<MusicPlayer> create(const std::string& path, std::string& error);
    ~MusicPlayer() override;
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // True when the player can play (its OpenAL objects exist).
    bool prepareToPlay();
    // Starts or resumes; false when it cannot play.
    bool play();
    void pause();
    // Stops and lets the queue go, keeping the position.
    void stop();
    bool isPlaying() const;

    // Seconds from the start of the file (of the current repeat).
    double currentTime() const;
    // Clamped to 0..duration (when the duration is known); a playing
    // player goes on from there.
    void setCurrentTime(double seconds);
    // The container's duration in seconds; 0 when unknown.
    double duration() const;

    float volume() const;
    void setVolume(float volume);
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);

    void setFinishedCallback(FinishedCallback callback);
    void setInterruptionCallback(InterruptionCallback callback);

    // The OpenAL source it streams on (0 once the context has gone).
    ALuint sourceName() const;
    int sampleRate() const { return _rate; }
    int channels() const { return _channels; }

private:
    MusicPlayer() = default;

    struct Queued {
        ALuint buffer;
        int64_t start; // frame of the file where the buffer begins
        int frames;
    };
    enum class State { Stopped, Playing, Paused };
    // Shared with posted notices, which run only while the player lives.
    struct Callbacks {
        FinishedCallback finished;
        InterruptionCallback interruption;
    };

    void openALContextClosing() override;
    void run();
    void serviceLocked();
    void fillLocked();
    void unqueueProcessedLocked();
    void dropQueueLocked();
    void seekLocked(int64_t frame);
    void finishLocked(bool successfully);
    int64_t positionLocked() const;
    void deleteOpenALObjectsLocked();
    void onInterruption(bool began);

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::thread _thread;
    bool _quit = false;

    std::string _path;
    KSAudioFile _file;
    int _rate = 0;
    int _channels = 0;
    double _duration = 0.0;

    ALCcontext* _context = nullptr;
    bool _alive = false; // the source and buffers exist
    ALuint _source = 0;
    std::vector<ALuint> _buffers;
    std::vector<ALuint> _freeBuffers;
    std::deque<Queued> _queue;
    std::vector<int16_t> _chunk;

    State _state = State::Stopped;
    bool _interrupted = false;
    int64_t _decodePosition = 0; // frame of the next decoded sample
    int64_t _framesThisPass = 0;
    bool _passFromStart = true;
    bool _decoderDone = false;
    bool _decodeFailed = false;
    int _loopsDone = 0;
    int _numberOfLoops = 0;
    float _volume = 1.0f;

    std::shared_ptr<Callbacks> _callbacks = std::make_shared<Callbacks>();
    int _interruptionObserver = 0;
};

} // namespace device
} // namespace kite

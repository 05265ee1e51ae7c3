/*
 * Streams a decoded audio file through one OpenAL source from a worker thread: the file is read in
 * chunks of 16-bit frames into a small set of buffers the source plays, and the thread takes back
 * played buffers, refills them and restarts the source when it ran dry. Members are shared by the
 * worker, the control calls and the audio session's interruption notice, so the methods here touch
 * them under _mutex and make the player's context current for their thread only through
 * ContextScope. At the end of the file the player loops or stops and posts its finished callback
 * to the main thread.
 */
#include "platform/device/MusicPlayer.h"

#define AL_ALEXT_PROTOTYPES // alcSetThreadContext, alcGetThreadContext
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/Log.h"
#include "platform/device/AudioSession.h"
#include "platform/device/MainThreadQueue.h"

namespace kite {
namespace device {

namespace {

// Four buffers of 4096 frames: about 0.37 s queued at 44.1 kHz, refilled
// every few milliseconds.
constexpr int kBufferCount = 4;
// One chunk is 4096 frames: 16384 bytes in stereo (4096 × 2 channels × 2 bytes) and 8192 in mono.
constexpr int kChunkFrames = 4096;
// The worker polls this often only while playing; otherwise it sleeps until notified.
constexpr auto kServiceInterval = std::chrono::milliseconds(5);

// Makes the player's context current on this thread only, whatever the
// process-wide current context is (the audio manager clears that during an
// interruption), and puts the previous thread context back.
class ContextScope {
public:
    // The previous thread context is read before the new one is set, so the destructor can put it
    // back.
    explicit ContextScope(ALCcontext* context) : _previous(alcGetThreadContext()) {
        alcSetThreadContext(context);
    }
    ~ContextScope() { alcSetThreadContext(_previous); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ALCcontext* _previous;
};

} // namespace

std::unique_ptr<MusicPlayer> MusicPlayer::create(const std::string& path, std::string& error) {
    // The process-wide context current at creation is the one the player keeps for its whole life;
    // with none, creation fails before the file is opened.
    ALCcontext* context = alcGetCurrentContext();
    if (!context) {
        error = "no audio output";
        return nullptr;
    }
    std::unique_ptr<MusicPlayer> player(new MusicPlayer());
    if (!player->_file.open(path, error)) {
        return nullptr;
    }
    const KSAudioFile::Info& info = player->_file.info();
    // Only AL_FORMAT_MONO16 and AL_FORMAT_STEREO16 are used when buffers are filled, so wider
    // files are refused here.
    if (info.channels > 2) {
        error = std::to_string(info.channels) + " channels (at most 2 are played)";
        return nullptr;
    }
    player->_path = path;
    player->_rate = info.sampleRate;
    player->_channels = info.channels;
    player->_duration = info.duration;
    player->_context = context;
    // Room for one chunk of interleaved samples: 4096 × 2 = 8192 int16 values for stereo.
    player->_chunk.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(info.channels));
    {
        ContextScope scope(context);
        // Clears any pending error, so the check below sees only what alGenSources raised.
        alGetError();
        alGenSources(1, &player->_source);
        if (alGetError() != AL_NO_ERROR) {
            error = "no OpenAL source left for music";
            return nullptr;
        }
        player->_buffers.resize(kBufferCount);
        alGenBuffers(kBufferCount, player->_buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &player->_source);
            error = "no OpenAL buffers for music";
            return nullptr;
        }
        // Music is not placed in space: it plays as it was recorded.
        alSourcei(player->_source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(player->_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(player->_source, AL_GAIN, player->_volume);
        alGetError();
    }
    // Every buffer starts free; from here on each one is either in _freeBuffers or in _queue.
    player->_freeBuffers = player->_buffers;
    player->_alive = true;
    // Registers the player with its context; openALContextClosing below deletes the OpenAL objects
    // while _alive is set.
    addOpenALContextClient(context, player.get());
    MusicPlayer* raw = player.get();
    player->_interruptionObserver =
        AudioSession::shared().addInterruptionObserver([raw](bool began) { raw->onInterruption(began); });
    // The thread starts only after every member it reads has been set.
    player->_thread = std::thread(&MusicPlayer::run, raw);
    return player;
}

MusicPlayer::~MusicPlayer() {
    AudioSession::shared().removeInterruptionObserver(_interruptionObserver);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // _quit is set under the lock so the worker cannot miss the notify between its check of
        // _quit and its wait.
        _quit = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) {
        _thread.join();
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // When the context closed first, openALContextClosing has already deleted the objects and
    // cleared _alive, so they are not deleted twice.
    if (_alive) {
        removeOpenALContextClient(this);
        deleteOpenALObjectsLocked();
    }
}

void MusicPlayer::deleteOpenALObjectsLocked() {
    ContextScope scope(_context);
    alSourceStop(_source);
    // Detaches every queued buffer from the source so the buffers can be deleted.
    alSourcei(_source, AL_BUFFER, 0);
    alDeleteSources(1, &_source);
    alDeleteBuffers(static_cast<ALsizei>(_buffers.size()), _buffers.data());
    alGetError();
    _source = 0;
    _buffers.clear();
    _freeBuffers.clear();
    _queue.clear();
    _alive = false;
    // With _alive false every control call returns early, so the deleted source name is not used
    // again.
    _state = State::Stopped;
}

void MusicPlayer::openALContextClosing() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_alive) {
        deleteOpenALObjectsLocked();
    }
}

// ---------------------------------------------------------------------------
// Streaming

void MusicPlayer::run() {
    // The lock is held for the whole loop except inside the waits, which release it.
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        serviceLocked();
        if (_alive && _state == State::Playing) {
            // While playing, the worker wakes every 5 ms; otherwise it waits until play,
            // setCurrentTime or the destructor notifies it.
            _wake.wait_for(lock, kServiceInterval);
        } else {
            _wake.wait(lock);
        }
    }
}

void MusicPlayer::serviceLocked() {
    if (!_alive || _state != State::Playing) {
        return;
    }
    ContextScope scope(_context);
    // Played buffers are taken back first so they can be refilled in this same pass.
    unqueueProcessedLocked();
    fillLocked();
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) {
        return;
    }
    if (!_queue.empty()) {
        // The first start, or the queue ran dry before it was refilled.
        alSourcePlay(_source);
    } else if (_decoderDone) {
        finishLocked(!_decodeFailed);
    }
}

void MusicPlayer::fillLocked() {
    // Reads until no buffer is free or the decoder is done; got is a frame count or one of the two
    // negative markers.
    while (!_freeBuffers.empty() && !_decoderDone) {
        std::string error;
        int got = _file.readS16(_chunk.data(), kChunkFrames, error);
        if (got == KSAudioFile::kError) {
            log("MusicPlayer: \"%s\" stops: %s", _path.c_str(), error.c_str());
            _decoderDone = true;
            _decodeFailed = true;
            break;
        }
        if (got == KSAudioFile::kEnd) {
            // A negative count loops for ever; with _numberOfLoops 2, _loopsDone goes 0 to 1 to 2
            // and the third end stops, so the file plays three passes.
            bool again = _numberOfLoops < 0 || _loopsDone < _numberOfLoops;
            // A whole pass that gave nothing would loop for ever in silence.
            if (!again || (_passFromStart && _framesThisPass == 0)) {
                _decoderDone = true;
                break;
            }
            ++_loopsDone;
            seekLocked(0);
            continue;
        }
        ALuint buffer = _freeBuffers.back();
        _freeBuffers.pop_back();
        ALenum format = _channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        alBufferData(buffer, format, _chunk.data(),
                     static_cast<ALsizei>(static_cast<size_t>(got) * _channels * sizeof(int16_t)), _rate);
        alSourceQueueBuffers(_source, 1, &buffer);
        // Each buffer remembers the file frame it starts at and its length, which positionLocked
        // uses to map the source's offset back to the file.
        _queue.push_back(Queued{buffer, _decodePosition, got});
        _decodePosition += got;
        _framesThisPass += got;
    }
}

void MusicPlayer::unqueueProcessedLocked() {
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    // Also bounded by _queue, so the source's queue and _queue stay in step.
    while (processed-- > 0 && !_queue.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        _queue.pop_front();
        _freeBuffers.push_back(buffer);
    }
}

void MusicPlayer::dropQueueLocked() {
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    alGetError();
    for (const Queued& q : _queue) {
        _freeBuffers.push_back(q.buffer);
    }
    _queue.clear();
}

void MusicPlayer::seekLocked(int64_t frame) {
    std::string error;
    // On failure the decoder is marked done and failed, so the worker ends playback with an
    // unsuccessful finish once the queue is empty.
    if (!_file.seekToFrame(frame, error)) {
        log("MusicPlayer: \"%s\" cannot move to frame %lld: %s", _path.c_str(), static_cast<long long>(frame),
            error.c_str());
        _decoderDone = true;
        _decodeFailed = true;
        return;
    }
    _decodePosition = frame;
    _framesThisPass = 0;
    _passFromStart = frame == 0;
    _decoderDone = false;
    _decodeFailed = false;
}

void MusicPlayer::finishLocked(bool successfully) {
    dropQueueLocked();
    _state = State::Stopped;
    _loopsDone = 0;
    // Rewinds so a later play starts from the beginning.
    seekLocked(0);
    // A weak pointer, so a player destroyed before the main thread runs the task gives no
    // callback.
    std::weak_ptr<Callbacks> callbacks = _callbacks;
    postToMainThread([callbacks, successfully] {
        if (std::shared_ptr<Callbacks> c = callbacks.lock()) {
            if (c->finished) {
                c->finished(successfully);
            }
        }
    });
}

int64_t MusicPlayer::positionLocked() const {
    // With nothing queued, the decode position is where playback would resume.
    if (_queue.empty() || !_alive) {
        return _decodePosition;
    }
    ContextScope scope(_context);
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
        // Everything queued has played; the thread has not caught up yet.
        return _queue.back().start + _queue.back().frames;
    }
    ALint offset = 0;
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    // The offset counts frames from the first still-queued buffer: with buffers starting at 8192
    // and 12288, each 4096 frames, an offset of 5000 passes the first and gives 12288 + 904 =
    // 13192.
    int64_t rest = std::max<ALint>(offset, 0);
    for (const Queued& q : _queue) {
        if (rest < q.frames) {
            return q.start + rest;
        }
        rest -= q.frames;
    }
    return _queue.back().start + _queue.back().frames;
}

// ---------------------------------------------------------------------------
// Control

bool MusicPlayer::prepareToPlay() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _alive;
}

bool MusicPlayer::play() {
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_alive) {
        return false;
    }
    if (_state == State::Playing) {
        return true;
    }
    ContextScope scope(_context);
    // Filling first gives a fresh or paused player something to play.
    fillLocked();
    // Stopped with nothing left to fill means the decoder sits at the end of the file.
    if (_queue.empty() && _state == State::Stopped) {
        // Stopped at the very end: a new play starts from the beginning.
        _loopsDone = 0;
        seekLocked(0);
        fillLocked();
    }
    if (_queue.empty()) {
        return false;
    }
    alGetError();
    alSourcePlay(_source);
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    _state = State::Playing;
    // Clearing the mark means an interruption that ends after this play no longer reports to the
    // callback.
    _interrupted = false;
    // Unlocked before the notify so the woken worker can take the lock at once.
    lock.unlock();
    _wake.notify_all();
    return true;
}

void MusicPlayer::pause() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_alive || _state != State::Playing) {
        return;
    }
    ContextScope scope(_context);
    // The queue is kept, so play resumes at the same frame; the worker then waits with no timeout.
    alSourcePause(_source);
    alGetError();
    _state = State::Paused;
}

void MusicPlayer::stop() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_alive || _state == State::Stopped) {
        return;
    }
    ContextScope scope(_context);
    // The position is read before the queue is dropped and then becomes the decode position, so a
    // later play resumes where the stop happened.
    int64_t position = positionLocked();
    dropQueueLocked();
    seekLocked(position);
    _state = State::Stopped;
}

bool MusicPlayer::isPlaying() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _alive && _state == State::Playing;
}

double MusicPlayer::currentTime() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // Frames over the rate: 88200 frames at 44100 Hz gives 2.0 seconds.
    return _rate > 0 ? static_cast<double>(positionLocked()) / _rate : 0.0;
}

void MusicPlayer::setCurrentTime(double seconds) {
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_alive || !std::isfinite(seconds)) {
        return;
    }
    // Clamped into range: -1 becomes 0, and 500 becomes 180 for a 180-second file.
    seconds = std::max(seconds, 0.0);
    if (_duration > 0.0) {
        seconds = std::min(seconds, _duration);
    }
    ContextScope scope(_context);
    bool playing = _state == State::Playing;
    dropQueueLocked();
    // Seconds become frames: 1.5 s at 44100 Hz is frame 66150.
    seekLocked(static_cast<int64_t>(std::llround(seconds * _rate)));
    // Only a playing player restarts here; a paused or stopped one stays put and fills from the
    // new frame at its next play.
    if (playing) {
        fillLocked();
        alSourcePlay(_source);
        alGetError();
    }
    lock.unlock();
    _wake.notify_all();
}

double MusicPlayer::duration() const {
    return _duration;
}

float MusicPlayer::volume() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _volume;
}

void MusicPlayer::setVolume(float volume) {
    std::lock_guard<std::mutex> lock(_mutex);
    // NaN or infinity becomes 1, a negative volume 0; the value is stored even when the source is
    // gone.
    _volume = std::isfinite(volume) ? std::max(volume, 0.0f) : 1.0f;
    if (_alive) {
        ContextScope scope(_context);
        alSourcef(_source, AL_GAIN, _volume);
        alGetError();
    }
}

int MusicPlayer::numberOfLoops() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _numberOfLoops;
}

void MusicPlayer::setNumberOfLoops(int loops) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Read each time the file ends, so a change during playback applies to the passes still to
    // come.
    _numberOfLoops = loops;
}

void MusicPlayer::setFinishedCallback(FinishedCallback callback) {
    // The finished callback is read on the main thread when a posted finish task runs.
    _callbacks->finished = std::move(callback);
}

void MusicPlayer::setInterruptionCallback(InterruptionCallback callback) {
    _callbacks->interruption = std::move(callback);
}

ALuint MusicPlayer::sourceName() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _source;
}

void MusicPlayer::onInterruption(bool began) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A start pauses only a playing player and marks it; an end reports only for a player that
        // the interruption paused.
        if (began) {
            if (!_alive || _state != State::Playing) {
                return;
            }
            ContextScope scope(_context);
            alSourcePause(_source);
            alGetError();
            _state = State::Paused;
            _interrupted = true;
        } else {
            if (!_interrupted) {
                return;
            }
            _interrupted = false;
        }
    }
    // Called without the lock: the callback may well call play().
    std::shared_ptr<Callbacks> callbacks = _callbacks;
    if (callbacks->interruption) {
        callbacks->interruption(began);
    }
}

} // namespace device
} // namespace kite

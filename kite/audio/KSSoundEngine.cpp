/*
 * Owns one OpenAL device and context, a fixed set of sources split into groups, and a growable
 * table of buffers addressed by sound id. Buffers are filled from decoded files or raw data under
 * a recursive mutex, so a batch-loader thread and the playing thread can share the table; sources,
 * groups and gain are used without a lock. To play, a loaded buffer is attached to the group's
 * next free source, chosen round-robin; handles instead lock a source in its group until they go.
 * If the device or context cannot be opened, the engine does not function and most calls do
 * nothing.
 */
#include "audio/KSSoundEngine.h"

#include <algorithm>
#include <new>

#include "audio/KSAsynchBufferLoader.h"
#include "audio/KSAudioNotifications.h"
#include "audio/KSSoundFileDecoder.h"
#include "audio/KSSoundSource.h"
#include "audio/KSUtilities.h"
#include "base/Log.h"
#include "platform/AudioOutput.h"

namespace kite {

namespace {

// 0 until a rate is given or the first engine remembers the default.
float s_mixerSampleRate = 0.0f;

// Buffer ids beyond this are refused: each record owns an OpenAL buffer
// name, and a stray huge id would otherwise make millions of them.
constexpr int kMaxBufferTotal = 65536;

} // namespace

void KSSoundEngine::setMixerSampleRate(float hz) {
    // Read by initOpenAL, so it affects engines created afterwards. Zero or less means the
    // default.
    s_mixerSampleRate = hz;
}

KSSoundEngine::KSSoundEngine() {
    _asynchLoadProgress.store(0.0f);
    try {
        // A failed allocation is only logged; generateBuffers then makes nothing for the empty
        // table.
        _buffers.resize(kInitialBufferTotal);
        _bufferTotal = kInitialBufferTotal;
    } catch (const std::bad_alloc&) {
        log("KSSoundEngine: out of memory for the buffer table");
    }
    if (initOpenAL()) {
        // All sources go into one group 0, so playing in group 0 works before any call to
        // defineSourceGroups.
        int total = _sourceTotal;
        defineSourceGroups(&total, 1);
        _functioning = true;
        _preMuteGain = masterGain();
        _mute = false;
        _enabled = true;
        if (_sourceTotal > 0) {
            // testGetGain needs source 0, so it runs only when at least one source was made.
            testGetGain();
        }
    } else {
        _functioning = false;
    }
}

KSSoundEngine::~KSSoundEngine() {
    // Sounds stop and groups go first. Every remaining handle has its engine pointer cleared, so a
    // handle that outlives the engine no longer points at it.
    stopAllSounds();
    freeSourceGroups();
    for (KSSoundSource* handle : _handles) {
        handle->_engine = nullptr;
    }
    _handles.clear();
    if (_context) {
        for (SourceInfo& source : _sources) {
            if (source.usable) {
                // Each source is emptied before deletion, and buffers are deleted only after all
                // sources, so no buffer is still attached when it is deleted.
                alSourcei(source.sourceId, AL_BUFFER, 0);
                alDeleteSources(1, &source.sourceId);
                _lastErrorCode = alGetError();
            }
        }
        for (BufferInfo& buffer : _buffers) {
            alDeleteBuffers(1, &buffer.bufferId);
        }
        // Errors from deleting names, such as those of records whose generation failed, are
        // cleared and ignored.
        alGetError();
    }
    _buffers.clear();
    if (_device) {
        // Players streaming in this context let go of it first.
        AudioOutput::unregisterDevice(_device);
        // The context stops being current before it is destroyed, and the device closes last.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(_context);
        alcCloseDevice(_device);
        _context = nullptr;
        _device = nullptr;
    }
    _sources.clear();
}

bool KSSoundEngine::initOpenAL() {
    _context = nullptr;
    // The first engine with no rate set fixes the default for all later ones, because the static
    // keeps it.
    if (s_mixerSampleRate <= 0.0f) {
        s_mixerSampleRate = kDefaultMixerRate;
    }
    using MixerRateFunction = ALvoid (*)(const ALdouble);
    static bool lookedUp = false;
    static MixerRateFunction setMixerRate = nullptr;
    // The extension is looked up once per process. When the lookup gives null the rate is not set,
    // and the lookup's error is cleared.
    if (!lookedUp) {
        lookedUp = true;
        setMixerRate = reinterpret_cast<MixerRateFunction>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
        alcGetError(nullptr);
    }
    if (setMixerRate) {
        setMixerRate(s_mixerSampleRate);
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        log("KSSoundEngine: no audio output device; sound is off");
        return false;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        // Without a context nothing can ever play or load.
        log("KSSoundEngine: the audio device gives no context; sound is off");
        // The device is closed here because nothing else holds it yet.
        alcCloseDevice(device);
        return false;
    }
    _device = device;
    _context = context;
    // The context must be current before buffers and sources are generated, since those calls act
    // on the current context.
    alcMakeContextCurrent(context);
    AudioOutput::registerDevice(device, context);
    // Names every record from 0 to _bufferTotal - 1.
    generateBuffers(0, _bufferTotal - 1);
    generateSources();
    alGetError();
    return true;
}

void KSSoundEngine::generateBuffers(int first, int last) {
    if (_buffers.empty()) {
        return;
    }
    for (int i = first; i <= last; ++i) {
        BufferInfo& buffer = _buffers[static_cast<size_t>(i)];
        alGetError();
        alGenBuffers(1, &buffer.bufferId);
        // A failed record is not empty, so a later load first runs unloadBufferLocked, which
        // deletes and regenerates its name.
        buffer.state = alGetError() == AL_NO_ERROR ? kBufferEmpty : kBufferFailed;
    }
}

void KSSoundEngine::generateSources() {
    // Generation stops at the first failure, so the usable sources are exactly indices 0 to
    // _sourceTotal - 1.
    _sources.assign(kMaxSources, SourceInfo());
    _sourceTotal = 0;
    for (int i = 0; i < kMaxSources; ++i) {
        SourceInfo& source = _sources[static_cast<size_t>(i)];
        alGetError();
        alGenSources(1, &source.sourceId);
        if (alGetError() != AL_NO_ERROR) {
            source.sourceId = 0;
            break;
        }
        // A source that cannot be emptied of buffers is deleted and also ends the loop.
        alSourcei(source.sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &source.sourceId);
            source.sourceId = 0;
            break;
        }
        source.usable = true;
        ++_sourceTotal;
    }
    alGetError();
}

void KSSoundEngine::testGetGain() {
    ALuint source = _sources[0].sourceId;
    // Sets 0, then 0.7, and reads the gain back. _getGainWorks is true only if the read returns
    // exactly 0.7, showing whether the implementation reports the gain last set.
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat value = 0.0f;
    alGetSourcef(source, AL_GAIN, &value);
    _getGainWorks = value == 0.7f;
    alGetError();
}

ALuint KSSoundEngine::sourceName(int index) const {
    // Out-of-range or unusable indices give 0.
    if (index < 0 || index >= static_cast<int>(_sources.size()) || !_sources[static_cast<size_t>(index)].usable) {
        return 0;
    }
    return _sources[static_cast<size_t>(index)].sourceId;
}

// ---------------------------------------------------------------------------
// Buffers

bool KSSoundEngine::resizeBuffers(int soundId) {
    // Grows in whole increments until soundId fits. With _bufferTotal 64, kBufferTotalIncrement 32
    // and soundId 100: needed is 101, steps = (101 - 64 + 31) / 32 = 2, and the table grows to
    // 128. The 64-bit arithmetic keeps soundId + 1 from overflowing at INT_MAX.
    int64_t needed = static_cast<int64_t>(soundId) + 1;
    int64_t steps = (needed - _bufferTotal + kBufferTotalIncrement - 1) / kBufferTotalIncrement;
    int64_t newTotal = _bufferTotal + steps * kBufferTotalIncrement;
    // Checked before any allocation; a refusal leaves the table unchanged.
    if (newTotal > kMaxBufferTotal) {
        log("KSSoundEngine: buffer id %d is beyond the %d buffers an engine keeps", soundId, kMaxBufferTotal);
        return false;
    }
    try {
        _buffers.resize(static_cast<size_t>(newTotal));
    } catch (const std::bad_alloc&) {
        log("KSSoundEngine: out of memory growing the buffer table");
        return false;
    }
    int oldTotal = _bufferTotal;
    _bufferTotal = static_cast<int>(newTotal);
    // Only the new records get names; existing buffers keep their names and data.
    generateBuffers(oldTotal, _bufferTotal - 1);
    return true;
}

bool KSSoundEngine::loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadMutex);
    if (soundId < 0 || !_functioning) {
        return false;
    }
    // An id past the table grows it first. A refused or failed growth fails the load.
    if (soundId >= _bufferTotal && !resizeBuffers(soundId)) {
        return false;
    }
    BufferInfo& record = _buffers[static_cast<size_t>(soundId)];
    // Null data marks the record failed (for example after a failed decode), so bufferState
    // reports the failure.
    if (!soundData) {
        record.state = kBufferFailed;
        return false;
    }
    // A record that holds a buffer or has failed is first reset to a fresh name, which also
    // detaches it from every source using it.
    if (record.state != kBufferEmpty && !unloadBufferLocked(soundId)) {
        return false;
    }
    BufferInfo& buffer = _buffers[static_cast<size_t>(soundId)];
    alGetError();
    alBufferData(buffer.bufferId, format, soundData, size, freq);
    _lastErrorCode = alGetError();
    // On error the record is marked failed but keeps its OpenAL name.
    if (_lastErrorCode != AL_NO_ERROR) {
        buffer.state = kBufferFailed;
        return false;
    }
    buffer.format = format;
    buffer.size = size;
    buffer.frequency = freq;
    buffer.state = kBufferLoaded;
    return true;
}

bool KSSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    if (!_functioning) {
        return false;
    }
    std::string path = KSUtilities::fullPathFromRelativePath(filePath);
    // An empty resolved path fails before anything is decoded or changed.
    if (path.empty()) {
        return false;
    }
    KSDecodedSound sound;
    bool decoded = KSDecodeSoundFile(path, sound);
    // A failed decode passes null data, so the record is marked failed rather than left as it was.
    return loadBufferFromData(soundId, decoded ? sound.data.data() : nullptr, sound.format,
                              static_cast<int>(sound.data.size()), sound.frequency);
}

bool KSSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadMutex);
    return unloadBufferLocked(soundId);
}

bool KSSoundEngine::unloadBufferLocked(int soundId) {
    if (soundId < 0 || soundId >= _bufferTotal) {
        return false;
    }
    BufferInfo& buffer = _buffers[static_cast<size_t>(soundId)];
    for (SourceInfo& source : _sources) {
        // Every source holding this buffer is stopped and emptied first, because OpenAL will not
        // delete a buffer that is still attached to a source.
        if (source.usable && source.attachedBufferId == buffer.bufferId) {
            alSourceStop(source.sourceId);
            alGetError();
            alSourcei(source.sourceId, AL_BUFFER, 0);
            if (alGetError() == AL_NO_ERROR) {
                // Cleared only when the detach succeeded.
                source.attachedBufferId = 0;
            }
        }
    }
    alGetError();
    alDeleteBuffers(1, &buffer.bufferId);
    if (alGetError() != AL_NO_ERROR) {
        buffer.state = kBufferFailed;
        return false;
    }
    // A new name replaces the deleted one, so the record is empty and ready for the next load.
    alGenBuffers(1, &buffer.bufferId);
    if (alGetError() != AL_NO_ERROR) {
        buffer.state = kBufferFailed;
        return false;
    }
    buffer.state = kBufferEmpty;
    buffer.format = 0;
    buffer.size = 0;
    buffer.frequency = 0;
    return true;
}

bool KSSoundEngine::validateBufferId(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadMutex);
    return soundId >= 0 && soundId < _bufferTotal && _buffers[static_cast<size_t>(soundId)].state == kBufferLoaded;
}

float KSSoundEngine::bufferDurationInSeconds(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadMutex);
    // validateBufferId locks the same mutex again, which the recursive mutex allows.
    if (!validateBufferId(soundId)) {
        return -1.0f;
    }
    const BufferInfo& buffer = _buffers[static_cast<size_t>(soundId)];
    // The factor divides by the bytes per frame. For example, 176400 bytes of 16-bit stereo at
    // 44100 Hz gives 176400 / 44100 × 0.25 = 1 second. An unknown format gives factor 0, so 0
    // seconds.
    float factor = 0.0f;
    switch (buffer.format) {
    case KS_FORMAT_MONO8:
        factor = 1.0f;
        break;
    case KS_FORMAT_MONO16:
    case KS_FORMAT_STEREO8:
        factor = 0.5f;
        break;
    case KS_FORMAT_STEREO16:
        factor = 0.25f;
        break;
    default:
        break;
    }
    return static_cast<float>(buffer.size) / static_cast<float>(buffer.frequency) * factor;
}

int KSSoundEngine::bufferSizeInBytes(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadMutex);
    return validateBufferId(soundId) ? _buffers[static_cast<size_t>(soundId)].size : -1;
}

int KSSoundEngine::bufferFrequencyInHertz(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadMutex);
    return validateBufferId(soundId) ? _buffers[static_cast<size_t>(soundId)].frequency : -1;
}

int KSSoundEngine::bufferTotal() {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadMutex);
    return _bufferTotal;
}

int KSSoundEngine::bufferState(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadMutex);
    // -1 for an id outside the table; otherwise the record's raw state.
    if (soundId < 0 || soundId >= _bufferTotal) {
        return -1;
    }
    return _buffers[static_cast<size_t>(soundId)].state;
}

void KSSoundEngine::loadBuffersAsynchronously(const Vector<KSBufferLoadRequest*>& requests) {
    // _engineMutex serialises the start of batches, and progress is reset to 0 before the loader
    // begins.
    std::lock_guard<std::mutex> lock(_engineMutex);
    setAsynchLoadProgress(0.0f);
    KSAsynchBufferLoader::start(requests, this);
}

// ---------------------------------------------------------------------------
// Groups

void KSSoundEngine::defineSourceGroups(const ValueVector& totals) {
    std::vector<int> counts;
    counts.reserve(totals.size());
    for (const Value& value : totals) {
        // Numeric values are truncated by asInt. Any other type counts as a group of 0, so group
        // ids still match positions in the array.
        switch (value.getType()) {
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            counts.push_back(value.asInt());
            break;
        default:
            counts.push_back(0);
            break;
        }
    }
    defineSourceGroups(counts.data(), counts.size());
}

void KSSoundEngine::defineSourceGroups(const int* totals, uint64_t count) {
    // All sources stop before the old groups go. The new groups start with every source unlocked.
    if (!_sourceGroups.empty()) {
        stopAllSounds();
        freeSourceGroups();
    }
    int next = 0;
    std::vector<SourceGroup> groups(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        // Counts beyond the sources made would name sources that do not exist.
        int total = std::max(0, std::min(totals[i], _sourceTotal - next));
        SourceGroup& group = groups[static_cast<size_t>(i)];
        group.totalSources = total;
        group.statuses.resize(static_cast<size_t>(total));
        for (int j = 0; j < total; ++j) {
            // A status is the source index shifted left by one, with bit 0 as the lock flag:
            // source 5 is 10 when unlocked and 11 when locked.
            group.statuses[static_cast<size_t>(j)] = (next + j) << 1;
        }
        next += total;
    }
    _sourceGroups.swap(groups);
}

void KSSoundEngine::freeSourceGroups() {
    _sourceGroups.clear();
}

int KSSoundEngine::sourceGroupSize(int sourceGroupId) const {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) {
        return 0;
    }
    return _sourceGroups[static_cast<size_t>(sourceGroupId)].totalSources;
}

void KSSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (sourceGroupId >= 0 && sourceGroupId < static_cast<int>(_sourceGroups.size())) {
        _sourceGroups[static_cast<size_t>(sourceGroupId)].nonInterruptible = isNonInterruptible;
    }
}

void KSSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (sourceGroupId >= 0 && sourceGroupId < static_cast<int>(_sourceGroups.size())) {
        _sourceGroups[static_cast<size_t>(sourceGroupId)].blocked = !enabled;
    }
}

bool KSSoundEngine::sourceGroupEnabled(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) {
        return false;
    }
    return !_sourceGroups[static_cast<size_t>(sourceGroupId)].blocked;
}

void KSSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!_functioning || sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) {
        return;
    }
    for (int status : _sourceGroups[static_cast<size_t>(sourceGroupId)].statuses) {
        // Stops every source of the group, including sources locked by handles.
        alSourceStop(_sources[static_cast<size_t>(status >> 1)].sourceId);
    }
    alGetError();
}

int KSSoundEngine::nextAvailableSourceIndex(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) {
        return static_cast<int>(KS_NO_SOURCE);
    }
    SourceGroup& group = _sourceGroups[static_cast<size_t>(sourceGroupId)];
    if (group.totalSources <= 0) {
        return static_cast<int>(KS_NO_SOURCE);
    }
    // Each search starts where the last one ended, so sources are handed out round-robin. In a
    // group of 3 with startIndex 1, slots 1, 2 and 0 are tried in turn.
    group.currentIndex = group.startIndex;
    do {
        int status = group.statuses[static_cast<size_t>(group.currentIndex)];
        // Locked slots are skipped. An unlocked slot is taken even while it plays, unless the
        // group is non-interruptible; then only a source that is not playing is taken.
        if ((status & 1) == 0) {
            int index = status >> 1;
            bool take = true;
            if (group.nonInterruptible) {
                ALint state = AL_STOPPED;
                alGetSourcei(_sources[static_cast<size_t>(index)].sourceId, AL_SOURCE_STATE, &state);
                take = state != AL_PLAYING;
            }
            if (take) {
                // The next search starts after the slot taken, wrapping to 0.
                group.startIndex = group.currentIndex + 1;
                if (group.startIndex >= group.totalSources) {
                    group.startIndex = 0;
                }
                return index;
            }
        }
        group.currentIndex = (group.currentIndex + 1) % group.totalSources;
    } while (group.currentIndex != group.startIndex);
    return static_cast<int>(KS_NO_SOURCE);
}

void KSSoundEngine::lockSource(int sourceIndex, bool lock) {
    // Finds the status naming this source in any group and flips only its lock bit. A source that
    // is in no group is left as is.
    for (SourceGroup& group : _sourceGroups) {
        for (int& status : group.statuses) {
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Playback

ALuint KSSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
    // A disabled or non-functioning engine, an unloaded buffer or a blocked group gives
    // KS_SOUND_NOT_STARTED. Only no free source or a failed start gives KS_NO_SOURCE.
    if (!_enabled || !_functioning) {
        return KS_SOUND_NOT_STARTED;
    }
    ALuint bufferId = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(_bufferLoadMutex);
        if (soundId < 0 || soundId >= _bufferTotal || _buffers[static_cast<size_t>(soundId)].state != kBufferLoaded) {
            return KS_SOUND_NOT_STARTED;
        }
        bufferId = _buffers[static_cast<size_t>(soundId)].bufferId;
    }
    // An out-of-range group passes this check; nextAvailableSourceIndex then rejects it.
    if (sourceGroupId >= 0 && sourceGroupId < static_cast<int>(_sourceGroups.size()) &&
        _sourceGroups[static_cast<size_t>(sourceGroupId)].blocked) {
        return KS_SOUND_NOT_STARTED;
    }
    int index = nextAvailableSourceIndex(sourceGroupId);
    if (index == static_cast<int>(KS_NO_SOURCE)) {
        return KS_NO_SOURCE;
    }
    SourceInfo& source = _sources[static_cast<size_t>(index)];
    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(source.sourceId, AL_SOURCE_STATE, &state);
    // In an interruptible group the source taken may still be playing; it is stopped so the new
    // buffer can be attached.
    if (state == AL_PLAYING) {
        alSourceStop(source.sourceId);
    }
    alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Pan is the x position, with y and z at 0.
    alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    alGetError();
    alSourcePlay(source.sourceId);
    _lastErrorCode = alGetError();
    if (_lastErrorCode == AL_NO_ERROR) {
        // Recorded so that unloading this buffer later stops and empties the source. The OpenAL
        // source name is returned and is what stopSound and the other per-sound calls take.
        source.attachedBufferId = bufferId;
        return source.sourceId;
    }
    // Posted on this thread, only when the start failed with no current context.
    if (!alcGetCurrentContext()) {
        postAudioNotification(kKSN_BadAlContext);
    }
    return KS_NO_SOURCE;
}

void KSSoundEngine::stopSound(ALuint sourceId) {
    if (_functioning) {
        alSourceStop(sourceId);
        alGetError();
    }
}

void KSSoundEngine::pauseSound(ALuint sourceId) {
    if (_functioning) {
        alSourcePause(sourceId);
        alGetError();
    }
}

void KSSoundEngine::resumeSound(ALuint sourceId) {
    if (!_functioning) {
        return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Only a paused source restarts; a stopped one stays stopped.
    if (state == AL_PAUSED) {
        alSourcePlay(sourceId);
    }
    alGetError();
}

void KSSoundEngine::stopAllSounds() {
    for (const SourceInfo& source : _sources) {
        if (source.usable) {
            alSourceStop(source.sourceId);
        }
    }
    alGetError();
}

void KSSoundEngine::pauseAllSounds() {
    for (const SourceInfo& source : _sources) {
        if (source.usable) {
            pauseSound(source.sourceId);
        }
    }
    alGetError();
}

void KSSoundEngine::resumeAllSounds() {
    for (const SourceInfo& source : _sources) {
        if (source.usable) {
            resumeSound(source.sourceId);
        }
    }
    alGetError();
}

KSSoundSource* KSSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!_functioning) {
        return nullptr;
    }
    int index = nextAvailableSourceIndex(sourceGroupId);
    if (index == static_cast<int>(KS_NO_SOURCE)) {
        return nullptr;
    }
    // With nothrow, a failed allocation returns null instead of throwing.
    auto* handle = new (std::nothrow) KSSoundSource(_sources[static_cast<size_t>(index)].sourceId, index, this);
    if (!handle) {
        log("KSSoundEngine: out of memory for a sound source handle");
        return nullptr;
    }
    // The source is locked in its group, so playSound and other handles skip it while the handle
    // lives.
    lockSource(index, true);
    if (!soundSourceAttachToBuffer(handle, soundId)) {
        handle->release();
        return nullptr;
    }
    handle->setPitch(1.0f);
    handle->setPan(0.0f);
    handle->setGain(1.0f);
    handle->setLooping(false);
    handle->autorelease();
    return handle;
}

bool KSSoundEngine::soundSourceAttachToBuffer(KSSoundSource* handle, int soundId) {
    ALuint bufferId = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(_bufferLoadMutex);
        // Any record in range is accepted, whatever its load state.
        if (soundId < 0 || soundId >= _bufferTotal) {
            return false;
        }
        bufferId = _buffers[static_cast<size_t>(soundId)].bufferId;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(handle->_sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        alSourceStop(handle->_sourceId);
    }
    alGetError();
    alSourcei(handle->_sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) {
        return false;
    }
    // The source record and the handle are updated only on success; a failed attach leaves the
    // handle's previous sound id.
    _sources[static_cast<size_t>(handle->_sourceIndex)].attachedBufferId = bufferId;
    handle->_soundId = soundId;
    return true;
}

void KSSoundEngine::soundSourcePreRelease(KSSoundSource* handle) {
    // Unlocks the handle's source so groups can hand it out again, and drops the handle from the
    // engine's set.
    lockSource(handle->_sourceIndex, false);
    _handles.erase(handle);
}

// ---------------------------------------------------------------------------
// Gain and switches

float KSSoundEngine::masterGain() {
    // While muted or not functioning, the gain is the stored pre-mute value; otherwise it is read
    // from the listener.
    if (_mute || !_functioning) {
        return _preMuteGain;
    }
    ALfloat gain = _preMuteGain;
    alGetListenerf(AL_GAIN, &gain);
    alGetError();
    return gain;
}

void KSSoundEngine::setMasterGain(float gain) {
    // While muted the new gain is only stored; setMute(false) applies it.
    if (_mute || !_functioning) {
        _preMuteGain = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
    alGetError();
}

void KSSoundEngine::setMute(bool mute) {
    if (mute == _mute) {
        return;
    }
    if (mute) {
        // Read while _mute is still false, so the saved gain comes from the listener before it is
        // set to 0.
        _preMuteGain = masterGain();
        if (_functioning) {
            alListenerf(AL_GAIN, 0.0f);
            alGetError();
        }
        _mute = true;
    } else {
        _mute = false;
        if (_functioning) {
            alListenerf(AL_GAIN, _preMuteGain);
            alGetError();
        }
    }
}

void KSSoundEngine::setEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    if (!enabled) {
        // Disabling stops every source; enabling again restarts nothing.
        stopAllSounds();
    }
}

} // namespace kite

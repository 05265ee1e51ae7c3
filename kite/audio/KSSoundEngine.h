// kite::KSSoundEngine: plays short sound effects through OpenAL. Each effect
// file is decoded whole into one numbered OpenAL buffer (its buffer id, a
// slot of the buffer table: 64 at start, growing 16 at a time), and buffers
// play on a pool of at most 32 OpenAL sources divided into source groups.
// A play returns the OpenAL source that plays the sound (the sound id that
// stop, pause and resume take) or KS_SOUND_NOT_STARTED / KS_NO_SOURCE.
//
// The engine opens the default OpenAL device and makes its context current.
// Without a device, or with a device that gives no context (the device is
// then closed), the engine exists but is not functioning: plays return
// KS_SOUND_NOT_STARTED and loads fail; a log line says why. OpenAL errors
// go to lastErrorCode() and are not logged.
//
// Ownership: a Ref. The audio manager creates the one engine of the program
// and keeps it (one reference) for the life of the program; destroying it
// stops every sound, deletes its sources and buffers, destroys its context
// and closes its device. soundSourceForSound returns an autoreleased handle
// that reserves one source until the handle is destroyed; handles still
// alive when the engine goes are cut loose from it.
//
// Threads: the main thread; loadBuffer may also run on the batch loader's
// thread (buffer-table changes hold the buffer-load lock).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "audio/KSAudioTypes.h"
#include "base/Ref.h"
#include "base/Value.h"  // ValueVector for defineSourceGroups
#include "base/Vector.h" // Vector<KSBufferLoadRequest*>

namespace kite {

class KSSoundSource;
class KSBufferLoadRequest;

class KSSoundEngine : public Ref, public KSAudioInterruptProtocol {
public:
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferTotalIncrement = 16;
    static constexpr float kDefaultMixerRate = 44100.0f;

    enum BufferState { kBufferEmpty = 0, kBufferLoaded = 1, kBufferFailed = 2 };

    // A mixer rate for engines made later (the platform's mixer-rate
    // extension, where it exists, is given it).
    static void setMixerSampleRate(float hz);

    // Opens OpenAL and defines one group of every source it could make.
    // The caller owns the one reference.
    KSSoundEngine();
    ~KSSoundEngine() override;

    // --- Buffers
    // Decodes the file (resolved with KSUtilities) into the buffer id.
    bool loadBuffer(int soundId, const std::string& filePath);
    // Uploads PCM into the buffer id, growing the table when the id is
    // beyond it. Null data marks the buffer failed.
    bool loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId);
    // -1 for an id that is not loaded.
    float bufferDurationInSeconds(int soundId);
    int bufferSizeInBytes(int soundId);
    int bufferFrequencyInHertz(int soundId);
    int bufferTotal();
    // State of a buffer record (tests); -1 outside the table.
    int bufferState(int soundId);
    // Loads each request on a thread of its own; progress goes 0 to 1, then
    // kKSN_AsynchLoadComplete is posted (on that thread). The requests and
    // the engine are retained until the loader is done.
    void loadBuffersAsynchronously(const Vector<KSBufferLoadRequest*>& requests);
    float asynchLoadProgress() const { return _asynchLoadProgress.load(); }
    void setAsynchLoadProgress(float progress) { _asynchLoadProgress.store(progress); }

    // --- Groups
    // One group per element: a number's integer value sources, anything
    // else none.
    void defineSourceGroups(const ValueVector& totals);
    // Replaces the groups (stopping every sound and dropping source
    // reservations). Group 0 takes the first sources, group 1 the next, and
    // so on; a group gets no more than the sources left.
    void defineSourceGroups(const int* totals, uint64_t count);
    uint64_t sourceGroupTotal() const { return _sourceGroups.size(); }
    // A non-interruptible group never takes a source that is playing.
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // A disabled group plays nothing.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId);
    void stopSourceGroup(int sourceGroupId);
    // Sources of a group (tests); 0 for an unknown group.
    int sourceGroupSize(int sourceGroupId) const;

    // --- Playback
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(ALuint sourceId);
    void pauseSound(ALuint sourceId);
    void resumeSound(ALuint sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    // A handle reserving a free source of the group with the buffer
    // attached (autoreleased), or null.
    KSSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    // --- Gain and switches
    float masterGain();
    void setMasterGain(float gain);
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    // --- Queries
    bool functioning() const { return _functioning; }
    ALenum lastErrorCode() const { return _lastErrorCode; }
    bool getGainWorks() const { return _getGainWorks; }
    int sourceTotal() const { return _sourceTotal; }
    ALCcontext* openALContext() const { return _context; }
    // The OpenAL source name of pool entry `index` (tests); 0 outside.
    ALuint sourceName(int index) const;

private:
    friend class KSSoundSource;

    struct BufferInfo {
        ALuint bufferId = 0;
        int state = kBufferEmpty;
        int format = 0;
        int size = 0;
        int frequency = 0;
    };
    struct SourceInfo {
        bool usable = false;
        ALuint sourceId = 0;
        ALuint attachedBufferId = 0;
    };
    struct SourceGroup {
        int startIndex = 0;
        int currentIndex = 0;
        int totalSources = 0;
        bool blocked = false;
        bool nonInterruptible = true;
        // (source index x 2) + lock bit.
        std::vector<int> statuses;
    };

    bool initOpenAL();
    void generateBuffers(int first, int last);
    void generateSources();
    bool resizeBuffers(int soundId);
    void testGetGain();
    void freeSourceGroups();
    // A source index of the group, or KS_NO_SOURCE.
    int nextAvailableSourceIndex(int sourceGroupId);
    void lockSource(int sourceIndex, bool lock);
    bool soundSourceAttachToBuffer(KSSoundSource* handle, int soundId);
    void soundSourcePreRelease(KSSoundSource* handle);
    bool unloadBufferLocked(int soundId);

    std::vector<BufferInfo> _buffers;
    std::vector<SourceInfo> _sources;
    std::vector<SourceGroup> _sourceGroups;
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    float _preMuteGain = 1.0f;
    std::recursive_mutex _bufferLoadMutex;
    std::mutex _engineMutex;
    bool _mute = false;
    bool _enabled = true;
    ALenum _lastErrorCode = AL_NO_ERROR;
    bool _functioning = false;
    std::atomic<float> _asynchLoadProgress{0.0f};
    bool _getGainWorks = false;
    int _sourceTotal = 0;
    int _bufferTotal = 0;
    std::set<KSSoundSource*> _handles;
};

} // namespace kite

// Loading a batch of effect buffers off the main thread.
//
// kite::KSBufferLoadRequest: one buffer id and the file to load into it.
// kite::KSAsynchBufferLoader: loads every request of a batch, in order, on a
// thread of its own, moving the engine's progress from 0 to 1 and posting
// kKSN_AsynchLoadComplete at the end; failures are not reported. Nothing in
// the game starts one: effects are loaded on the main thread.
//
// Ownership: requests are Refs (create() hands them out autoreleased). A
// loader retains the engine and the requests from start() until its thread
// is done; it is then joined and released on the main thread (the next run
// of the main thread's tasks), or at once by finishAll(), which the audio
// manager's end calls so that no loader thread outlives the audio layer. A
// loader a program never finishes is joined at process exit. Main thread,
// except the loading itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "base/Ref.h"
#include "base/Vector.h"

namespace kite {

class KSSoundEngine;

class KSBufferLoadRequest : public Ref {
public:
    // Autoreleased.
    static KSBufferLoadRequest* create(int soundId, const std::string& filePath);
    KSBufferLoadRequest(int soundId, const std::string& filePath) : _filePath(filePath), _soundId(soundId) {}

    const std::string& filePath() const { return _filePath; }
    int soundId() const { return _soundId; }

private:
    std::string _filePath;
    int _soundId;
};

class KSAsynchBufferLoader : public Ref {
public:
    // Starts a loader over a copy of the batch.
    static void start(const Vector<KSBufferLoadRequest*>& requests, KSSoundEngine* engine);
    // Waits for every loader still running or not yet handed back, joins
    // its thread and releases it.
    static void finishAll();
    // Loaders started and not yet joined and released.
    static size_t activeCount();
    ~KSAsynchBufferLoader() override;

    // The loading itself (the loader's thread).
    void main();

private:
    KSAsynchBufferLoader(const Vector<KSBufferLoadRequest*>& requests, KSSoundEngine* engine);
    // Joins and releases the loader with that serial if it is still listed
    // (the main thread's task after its thread is done).
    static void finish(uint64_t serial);
    struct List;
    static List& loaderList();

    Vector<KSBufferLoadRequest*> _loadRequests;
    KSSoundEngine* _soundEngine;
    std::thread _thread;
    // Told apart from a later loader at the same address.
    uint64_t _serial = 0;
};

} // namespace kite

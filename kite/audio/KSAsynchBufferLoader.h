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
// of the main thread's tasks). Main thread, except the loading itself.
#pragma once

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
    ~KSAsynchBufferLoader() override;

    // The loading itself (the loader's thread).
    void main();

private:
    KSAsynchBufferLoader(const Vector<KSBufferLoadRequest*>& requests, KSSoundEngine* engine);

    Vector<KSBufferLoadRequest*> _loadRequests;
    KSSoundEngine* _soundEngine;
    std::thread _thread;
};

} // namespace kite

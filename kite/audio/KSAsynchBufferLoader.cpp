#include "audio/KSAsynchBufferLoader.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "audio/KSAudioNotifications.h"
#include "audio/KSSoundEngine.h"
#include "platform/AudioOutput.h"

namespace kite {

// The loaders started and not yet joined and released. A program that never
// runs its main thread's tasks again (nor ends the audio manager) has their
// threads joined at exit, not left running while the process tears down;
// their references are then left alone, as the engine they hold must not
// close its device during exit.
struct KSAsynchBufferLoader::List {
    std::mutex lock;
    std::vector<KSAsynchBufferLoader*> loaders;
    uint64_t nextSerial = 1;
    ~List() {
        std::lock_guard<std::mutex> guard(lock);
        for (KSAsynchBufferLoader* loader : loaders) {
            if (loader->_thread.joinable()) loader->_thread.join();
        }
    }
};

KSAsynchBufferLoader::List& KSAsynchBufferLoader::loaderList() {
    static List list;
    return list;
}

KSBufferLoadRequest* KSBufferLoadRequest::create(int soundId, const std::string& filePath) {
    auto* request = new KSBufferLoadRequest(soundId, filePath);
    request->autorelease();
    return request;
}

KSAsynchBufferLoader::KSAsynchBufferLoader(const Vector<KSBufferLoadRequest*>& requests, KSSoundEngine* engine)
    : _loadRequests(requests), _soundEngine(engine) {
    _soundEngine->retain();
}

KSAsynchBufferLoader::~KSAsynchBufferLoader() {
    if (_thread.joinable()) {
        _thread.join();
    }
    _soundEngine->release();
}

void KSAsynchBufferLoader::start(const Vector<KSBufferLoadRequest*>& requests, KSSoundEngine* engine) {
    auto* loader = new KSAsynchBufferLoader(requests, engine);
    List& list = loaderList();
    std::lock_guard<std::mutex> guard(list.lock);
    const uint64_t serial = list.nextSerial++;
    loader->_serial = serial;
    // Started under the lock, so that finishAll() finds it with its thread.
    loader->_thread = std::thread([loader, serial] {
        loader->main();
        // Retain counts belong to the main thread: the loader goes there
        // (unless finishAll() has taken it meanwhile; the serial, not the
        // pointer, says which loader is meant).
        AudioOutput::postToMainThread([serial] { finish(serial); });
    });
    list.loaders.push_back(loader);
}

void KSAsynchBufferLoader::finish(uint64_t serial) {
    KSAsynchBufferLoader* loader = nullptr;
    {
        List& list = loaderList();
        std::lock_guard<std::mutex> guard(list.lock);
        auto found = std::find_if(list.loaders.begin(), list.loaders.end(),
                                  [serial](const KSAsynchBufferLoader* l) { return l->_serial == serial; });
        if (found == list.loaders.end()) {
            return;
        }
        loader = *found;
        list.loaders.erase(found);
    }
    // The destructor joins the thread (done, or about to be).
    loader->release();
}

void KSAsynchBufferLoader::finishAll() {
    std::vector<KSAsynchBufferLoader*> loaders;
    {
        List& list = loaderList();
        std::lock_guard<std::mutex> guard(list.lock);
        loaders.swap(list.loaders);
    }
    for (KSAsynchBufferLoader* loader : loaders) {
        loader->release();
    }
}

size_t KSAsynchBufferLoader::activeCount() {
    List& list = loaderList();
    std::lock_guard<std::mutex> guard(list.lock);
    return list.loaders.size();
}

void KSAsynchBufferLoader::main() {
    _soundEngine->setAsynchLoadProgress(0.0f);
    const float step = _loadRequests.empty() ? 0.0f : 1.0f / static_cast<float>(_loadRequests.size());
    for (KSBufferLoadRequest* request : _loadRequests) {
        _soundEngine->loadBuffer(request->soundId(), request->filePath());
        _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + step);
    }
    _soundEngine->setAsynchLoadProgress(1.0f);
    postAudioNotification(kKSN_AsynchLoadComplete);
}

} // namespace kite

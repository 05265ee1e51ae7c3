#include "audio/KSAsynchBufferLoader.h"

#include "audio/KSAudioNotifications.h"
#include "audio/KSSoundEngine.h"
#include "platform/AudioOutput.h"

namespace kite {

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
    loader->_thread = std::thread([loader] {
        loader->main();
        // Retain counts belong to the main thread: the loader goes there.
        AudioOutput::postToMainThread([loader] { loader->release(); });
    });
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

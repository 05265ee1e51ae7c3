/*
 * Maps file paths to engine buffer ids, loading a file through the engine the first time its id is
 * asked for with create set. Ids of released files and failed loads are reused before new ones are
 * taken.
 */
#include "audio/KSBufferManager.h"

#include "audio/KSSoundEngine.h"

namespace kite {

KSBufferManager::KSBufferManager(KSSoundEngine* engine) : _soundEngine(engine) {
    // Room for 64 paths before the map rehashes.
    _loadedBuffers.reserve(64);
}

int KSBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto found = _loadedBuffers.find(filePath);
    if (found != _loadedBuffers.end()) {
        return found->second;
    }
    if (!create) {
        return -1;
    }
    int soundId = 0;
    // Taken from the back: after releasing ids 3 then 5, the next new file gets 5.
    if (!_freedBuffers.empty()) {
        soundId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        soundId = _nextBufferId++;
    }
    if (_soundEngine && _soundEngine->loadBuffer(soundId, filePath)) {
        _loadedBuffers[filePath] = soundId;
        return soundId;
    }
    // The id goes back on the free list, so a failed load uses up no id.
    _freedBuffers.push_back(soundId);
    return -1;
}

void KSBufferManager::releaseBufferForFile(const std::string& filePath) {
    int soundId = bufferForFile(filePath, false);
    if (soundId == -1) {
        return;
    }
    if (_soundEngine) {
        _soundEngine->unloadBuffer(soundId);
    }
    _loadedBuffers.erase(filePath);
    _freedBuffers.push_back(soundId);
}

} // namespace kite

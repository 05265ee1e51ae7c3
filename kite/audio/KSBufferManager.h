// kite::KSBufferManager: gives effect files buffer ids of the sound engine,
// loading a file on its first use. Ids of released files are reused, the
// most recently released first.
//
// Ownership: a Ref; the simple audio interface keeps the one it makes. The
// engine is not retained and must outlive the manager. Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace kite {

class KSSoundEngine;

class KSBufferManager : public Ref {
public:
    // The caller owns the one reference.
    explicit KSBufferManager(KSSoundEngine* engine);

    // The buffer id of the file; without `create` -1 for a file not loaded.
    // With `create` a new file is loaded; -1 when that fails (its id is kept
    // for the next load).
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer and frees its id; unknown files are ignored.
    void releaseBufferForFile(const std::string& filePath);

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    KSSoundEngine* _soundEngine;
    int _nextBufferId = 0;
};

} // namespace kite

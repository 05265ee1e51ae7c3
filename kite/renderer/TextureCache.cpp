/*
 * Maps full file paths, or caller keys, to textures it holds one reference to. Textures are made
 * synchronously, by one loader thread, or with a deferred upload for mapped files. For
 * asynchronous loads, the main thread queues requests under _queueLock and wakes the loader. The
 * loader decodes each one and queues a result, and a callback scheduled every frame hands one
 * result back per call: it makes the texture, caches it and calls the caller. _pendingCount counts
 * requests not yet handed back and keeps that callback scheduled while it is above zero. A second
 * scheduled callback uploads deferred textures band by band within a per-frame time budget.
 */
#include "renderer/TextureCache.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "base/StringUtils.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"

namespace kite {

namespace {

// The result is empty without FileUtils, and callers treat an empty path as not found.
std::string resolve(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    return files ? files->fullPathForFilename(path) : std::string();
}

Scheduler* directorScheduler() {
    return Director::hasInstance() ? Director::getInstance()->getScheduler() : nullptr;
}

} // namespace

TextureCache::TextureCache() = default;

// The loader is joined first, so it no longer touches the queues and they can be emptied without
// the lock. The scheduled callbacks are removed so the scheduler cannot call into a destroyed
// cache. Queued requests are freed without calling their callbacks.
TextureCache::~TextureCache() {
    waitForQuit();
    _deferredUploads.clear();
    unscheduleDeferredUploads();
    // Nothing will hand these back any more.
    for (AsyncResult& result : _resultQueue) {
        KT_SAFE_RELEASE(result.request->image);
        delete result.request;
    }
    _resultQueue.clear();
    for (AsyncRequest* request : _requestQueue) {
        KT_SAFE_RELEASE(request->image);
        delete request;
    }
    _requestQueue.clear();
    if (_pendingCount > 0) {
        unscheduleHandBack();
        _pendingCount = 0;
    }
    for (auto& entry : _entries) {
        KT_SAFE_RELEASE(entry.second);
    }
    _entries.clear();
}

std::string TextureCache::description() const {
    return StringUtils::format("<TextureCache | Number of textures = %d>", static_cast<int>(_entries.size()));
}

// A hit returns the cached texture without retaining it. A miss decodes the file and uploads it at
// once, unless the file is mapped and a director exists, in which case the upload is deferred. The
// result is null for an unresolved path, a failed allocation, a failed decode or a failed texture.
// The image's own reference is dropped in every case.
Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = resolve(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    auto found = _entries.find(fullPath);
    if (found != _entries.end() && found->second != nullptr) {
        return found->second;
    }
    Image* image = new (std::nothrow) Image();
    if (image == nullptr) {
        log("TextureCache: out of memory loading %s", fullPath.c_str());
        return nullptr;
    }
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath)) {
        texture = new (std::nothrow) Texture2D();
        // A mapped file costs nothing to hold: its GPU copy can wait.
        const bool deferred = image->isFileMapped() && Director::hasInstance();
        if (texture != nullptr &&
            (deferred ? texture->initWithImageDeferred(image) : texture->initWithImage(image))) {
            // The creation reference becomes the cache's.
            _entries[fullPath] = texture;
            // The first pending texture schedules the upload callback to run every frame. Later
            // ones only join the list. The frame number lets the callback skip the loading frame.
            if (texture->isUploadPending()) {
                _deferredUploads.push_back(texture);
                _deferredInFrame = Director::getInstance()->getTotalFrames();
                if (_deferredUploads.size() == 1) {
                    if (Scheduler* scheduler = directorScheduler()) {
                        scheduler->schedule(static_cast<SEL_SCHEDULE>(&TextureCache::uploadDeferredTexture), this,
                                            0.0f, false);
                    }
                }
            }
        } else {
            log("TextureCache: cannot make a texture of %s", fullPath.c_str());
            KT_SAFE_RELEASE_NULL(texture);
        }
    }
    image->release();
    return texture;
}

// The key is used as given, not resolved. An existing entry wins, and the image is then ignored.
// Textures made here upload at once.
Texture2D* TextureCache::addImageForKey(Image* image, const std::string& key) {
    auto found = _entries.find(key);
    if (found != _entries.end() && found->second != nullptr) {
        return found->second;
    }
    Texture2D* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr || !texture->initWithImage(image)) {
        log("TextureCache: cannot make a texture for key %s", key.c_str());
        KT_SAFE_RELEASE(texture);
        return nullptr;
    }
    _entries[key] = texture;
    return texture;
}

// The first band of a frame is always uploaded, because the time is checked after it. A budget of
// 0 therefore means one band per frame.
void TextureCache::setDeferredUploadPace(int bandRows, double frameBudgetMs) {
    KT_ASSERT(bandRows >= 1 && frameBudgetMs >= 0.0, "a band has rows and a budget is not negative");
    _uploadBandRows = bandRows;
    _uploadBudgetMs = frameBudgetMs;
}

// Each call works only on the front texture, after dropping front textures that were uploaded
// meanwhile. When the list ends empty, the callback unschedules itself.
void TextureCache::uploadDeferredTexture(float /*dt*/) {
    // Not in the frame that loaded them: that frame is busy enough.
    if (!Director::hasInstance() || Director::getInstance()->getTotalFrames() == _deferredInFrame) {
        return;
    }
    // One drawn meanwhile has its copy already: the next one then.
    while (!_deferredUploads.empty() && !_deferredUploads.front()->isUploadPending()) {
        _deferredUploads.pop_front();
    }
    if (!_deferredUploads.empty()) {
        // Bands of one texture while the frame's budget lasts; the next
        // texture starts in a later frame, so that making it (the driver
        // allocates and clears its storage) is not added to this one.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        Texture2D* texture = _deferredUploads.front();
        // The loop body is empty. It stops when a band fails, when the texture is complete, or
        // when the budget is spent.
        while (texture->uploadPendingRows(_uploadBandRows) && texture->isUploadPending() &&
               std::chrono::duration<double, std::milli>(Clock::now() - start).count() < _uploadBudgetMs) {
        }
        // Complete, or given up (logged by the texture).
        if (!texture->isUploadPending()) {
            _deferredUploads.pop_front();
        }
    }
    if (_deferredUploads.empty()) {
        unscheduleDeferredUploads();
    }
}

// Counts only the listed textures whose upload is still pending.
size_t TextureCache::getDeferredUploadCount() const {
    // One drawn meanwhile stays listed until its turn, but has its copy.
    size_t count = 0;
    for (const Texture2D* texture : _deferredUploads) {
        if (texture->isUploadPending()) ++count;
    }
    return count;
}

// Called before a release, so the list never keeps a pointer the release may free. Only the first
// match is removed.
void TextureCache::forgetDeferredUpload(Texture2D* texture) {
    for (auto it = _deferredUploads.begin(); it != _deferredUploads.end(); ++it) {
        if (*it == texture) {
            _deferredUploads.erase(it);
            break;
        }
    }
    if (_deferredUploads.empty()) {
        unscheduleDeferredUploads();
    }
}

void TextureCache::unscheduleDeferredUploads() {
    if (Scheduler* scheduler = directorScheduler()) {
        scheduler->unschedule(static_cast<SEL_SCHEDULE>(&TextureCache::uploadDeferredTexture), this);
    }
}

// Without a director nothing is scheduled, and results then wait in the queue.
void TextureCache::scheduleHandBack() {
    if (Scheduler* scheduler = directorScheduler()) {
        scheduler->schedule(static_cast<SEL_SCHEDULE>(&TextureCache::addImageAsyncCallBack), this, 0.0f, false);
    } else {
        log("TextureCache: no director to hand asynchronous loads back");
    }
}

void TextureCache::unscheduleHandBack() {
    if (Scheduler* scheduler = directorScheduler()) {
        scheduler->unschedule(static_cast<SEL_SCHEDULE>(&TextureCache::addImageAsyncCallBack), this);
    }
}

// A cached path calls the callback at once, before returning; every other outcome calls it on a
// later frame. The loader thread is started the first time there is a readable request.
// _pendingCount is touched only on the main thread, and its first increment schedules the
// hand-back.
void TextureCache::addImageAsync(const std::string& path, const LoadedCallback& callback) {
    const std::string fullPath = resolve(path);
    auto found = _entries.find(fullPath);
    if (!fullPath.empty() && found != _entries.end() && found->second != nullptr) {
        if (callback) callback(found->second);
        return;
    }

    std::unique_lock<std::mutex> lock(_queueLock);
    if (_quitRequested) {
        lock.unlock();
        log("TextureCache: the loader has ended; %s is not loaded", path.c_str());
        return;
    }
    AsyncRequest* request = new (std::nothrow) AsyncRequest();
    Image* image = new (std::nothrow) Image();
    if (request == nullptr || image == nullptr) {
        lock.unlock();
        delete request;
        KT_SAFE_RELEASE(image);
        log("TextureCache: out of memory queuing %s", path.c_str());
        return;
    }
    request->path = fullPath;
    request->onLoaded = callback;
    request->image = image;
    FileUtils* files = FileUtils::getInstance();
    // An unresolved or relative path is queued straight as a result with no image, so its callback
    // later receives null.
    if (fullPath.empty() || files == nullptr || !files->isAbsolutePath(fullPath)) {
        // Not found: the loader may only read absolute paths, and there is
        // nothing to read. The callback still comes on a later frame.
        _resultQueue.push_back(AsyncResult{request, nullptr});
    } else {
        if (!_loaderThread.joinable()) {
            _loaderThread = std::thread(&TextureCache::loadImage, this);
        }
        _requestQueue.push_back(request);
    }
    lock.unlock();
    _wakeSignal.notify_one();

    if (_pendingCount == 0) {
        scheduleHandBack();
    }
    ++_pendingCount;
}

// Runs on the loader thread. A quit request ends the loop only once the request queue is empty, so
// everything queued is still decoded before join returns. Decoding happens outside the lock.
void TextureCache::loadImage() {
    for (;;) {
        AsyncRequest* request = nullptr;
        bool duplicate = false;
        {
            std::unique_lock<std::mutex> lock(_queueLock);
            _wakeSignal.wait(lock, [this] { return !_requestQueue.empty() || _quitRequested; });
            if (_requestQueue.empty()) {
                return; // asked to quit, and nothing is left to do
            }
            request = _requestQueue.front();
            _requestQueue.pop_front();
            // A result for the same file waiting for hand-back will be cached
            // by then: no need to decode it twice. (Whether the file is
            // cached already is the main thread's question.)
            for (const AsyncResult& waiting : _resultQueue) {
                if (waiting.decoded != nullptr && waiting.request->path == request->path) {
                    duplicate = true;
                    break;
                }
            }
        }
        Image* decoded = nullptr;
        if (!duplicate && request->image->initWithImageFileThreadSafe(request->path)) {
            decoded = request->image;
        }
        std::lock_guard<std::mutex> lock(_queueLock);
        _resultQueue.push_back(AsyncResult{request, decoded});
    }
}

// Pops one result per call, so one per frame. The cache is checked first, which reuses the texture
// from an earlier result or a synchronous load. A failed decode passes null to the callback.
void TextureCache::addImageAsyncCallBack(float /*dt*/) {
    AsyncResult result;
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        if (_resultQueue.empty()) {
            return;
        }
        result = _resultQueue.front();
        _resultQueue.pop_front();
    }
    AsyncRequest* request = result.request;
    Texture2D* texture = nullptr;
    auto found = _entries.find(request->path);
    if (found != _entries.end() && found->second != nullptr) {
        // Cached meanwhile (by an earlier result or a synchronous load).
        texture = found->second;
    } else if (result.decoded != nullptr) {
        texture = new (std::nothrow) Texture2D();
        if (texture != nullptr && texture->initWithImage(result.decoded)) {
            _entries[request->path] = texture;
        } else {
            log("TextureCache: cannot make a texture of %s", request->path.c_str());
            KT_SAFE_RELEASE_NULL(texture);
        }
    }
    // The callback may queue more requests or unbind others: nothing is
    // locked while it runs.
    LoadedCallback callback = std::move(request->onLoaded);
    KT_SAFE_RELEASE(request->image);
    delete request;
    if (callback) {
        callback(texture);
    }

    // The decrement comes after the callback. A request queued inside the callback therefore finds
    // the count above zero, does not schedule again, and keeps the hand-back running.
    --_pendingCount;
    if (_pendingCount == 0) {
        unscheduleHandBack();
    }
}

size_t TextureCache::getWaitingResultCount() const {
    std::lock_guard<std::mutex> lock(_queueLock);
    return _resultQueue.size();
}

// Only results already decoded are unbound. A request still waiting for the loader keeps its
// callback, and only the first matching result is changed.
void TextureCache::unbindImageAsync(const std::string& path) {
    const std::string fullPath = resolve(path);
    std::lock_guard<std::mutex> lock(_queueLock);
    for (AsyncResult& result : _resultQueue) {
        if (result.request->path == fullPath) {
            result.request->onLoaded = nullptr;
            return;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    std::lock_guard<std::mutex> lock(_queueLock);
    for (AsyncResult& result : _resultQueue) {
        result.request->onLoaded = nullptr;
    }
}

// Tries the key as given, then its resolved full path, so a short name finds an entry stored under
// its full path.
std::unordered_map<std::string, Texture2D*>::const_iterator TextureCache::findEntry(const std::string& key) const {
    auto found = _entries.find(key);
    if (found == _entries.end()) {
        found = _entries.find(resolve(key));
    }
    return found;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = findEntry(key);
    return found == _entries.end() ? nullptr : found->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto found = findEntry(key);
    if (found != _entries.end()) {
        forgetDeferredUpload(found->second);
        KT_SAFE_RELEASE(found->second);
        _entries.erase(found);
    }
}

// Releases every entry whatever other owners hold. Asynchronous results still waiting will create
// and cache new textures later.
void TextureCache::removeAllTextures() {
    _deferredUploads.clear();
    unscheduleDeferredUploads();
    for (auto& entry : _entries) {
        KT_SAFE_RELEASE(entry.second);
    }
    _entries.clear();
}

// A reference count of 1 means only the cache holds the texture. Null entries are erased as well.
void TextureCache::removeUnusedTextures() {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second == nullptr || it->second->getReferenceCount() == 1) {
            forgetDeferredUpload(it->second);
            KT_SAFE_RELEASE(it->second);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

// The flag is set under the lock so the loader's wait condition sees it. The join blocks until the
// queue is drained, and from then on addImageAsync refuses new paths.
void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        _quitRequested = true;
    }
    _wakeSignal.notify_one();
    if (_loaderThread.joinable()) {
        _loaderThread.join();
    }
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    char line[4096];
    uint64_t totalBytes = 0;
    for (const auto& entry : _entries) {
        const Texture2D* texture = entry.second;
        if (texture == nullptr) continue;
        // Computed in 32 bits: 1024x1024 at 32 bpp gives 33554432 bits, which is 4194304 bytes and
        // 4096 KB (bits / 8192). Each line is cut at 4096 characters.
        const uint32_t bits = static_cast<uint32_t>(texture->getPixelsWide()) *
                              static_cast<uint32_t>(texture->getPixelsHigh()) * texture->bitsPerPixel();
        totalBytes += bits / 8;
        std::snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
                      static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()),
                      static_cast<unsigned long>(texture->getPixelsWide()),
                      static_cast<unsigned long>(texture->getPixelsHigh()),
                      static_cast<long>(texture->bitsPerPixel()), static_cast<unsigned long>(bits / 8192));
        info += line;
    }
    std::snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(_entries.size()), static_cast<unsigned long>(totalBytes / 1024),
                  static_cast<double>(static_cast<float>(totalBytes) / (1024.0f * 1024.0f)));
    info += line;
    return info;
}

} // namespace kite

// kite::TextureCache: one Texture2D per key, so every sprite, frame, font and
// label naming the same image file shares one GPU texture. Keys are full
// paths for textures loaded from files and free strings for textures made
// from images the caller holds. Besides the synchronous load, a loader
// thread decodes image files in the background; a per-frame callback on the
// main thread turns one decoded image per frame into a texture, caches it
// and calls the requester.
//
// Ownership: the director owns the single cache (Director::getTextureCache)
// and destroys it at its purge, after waitForQuit. The cache holds one
// reference to each cached texture: addImage and addImageForKey return the
// cached texture without a reference for the caller (retain it to keep it
// past removeUnusedTextures, removeTextureForKey or removeAllTextures);
// textures handed to asynchronous callbacks are the cached ones, likewise
// unretained. Callbacks are copied and run on the main thread.
//
// A file that needs no decoding (an uncompressed PVR, such as a sprite
// sheet) is mapped rather than read, and its texture is made at once but
// gets its GPU copy later (Texture2D::initWithImageDeferred): when it is
// first drawn, or in the frames after the one that loaded it, in load order,
// a band of rows at a time (Texture2D::uploadPendingRows): each frame copies
// bands of one texture while its time budget lasts (at least one band).
// Loading a game's sheets thus does not hold up the frame that loads them,
// and a large sheet's copy is spread over several later frames (making its
// texture, which the driver clears, still falls in the first of them), while
// a sheet a frame draws is copied whole (the rest of it) as it is drawn.
//
// Threads: every public operation runs on the main thread. The loader
// thread only decodes images (Image::initWithImageFileThreadSafe); requests
// and results travel through two queues guarded by one mutex. The loader is
// started by the first asynchronous request and joined by waitForQuit (or
// the destructor).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/Ref.h"

namespace kite {

class Image;
class Texture2D;

class TextureCache : public Ref {
public:
    using LoadedCallback = std::function<void(Texture2D*)>;

    // One asynchronous request: the resolved path, the callback (may be
    // empty) and the image the loader decodes into (made on the main thread,
    // released there).
    struct AsyncRequest {
        std::string path;
        LoadedCallback onLoaded;
        Image* image = nullptr;
    };
    // A request handed back by the loader; `decoded` is null when nothing
    // was decoded (a failed decode, or the path was already being handed
    // back).
    struct AsyncResult {
        AsyncRequest* request = nullptr;
        Image* decoded = nullptr;
    };

    TextureCache();
    ~TextureCache() override;

    // "<TextureCache | Number of textures = %d>"
    std::string description() const;

    // The texture of a file, loaded and cached on first use. Null for a name
    // that resolves to nothing, an undecodable file or a failed upload
    // (nothing is cached then; a later call tries again). A deferred GPU
    // copy (see above) that fails later is logged and leaves the cached
    // texture without a GL name.
    Texture2D* addImage(const std::string& path);
    // The texture cached under `key`, or a new one made from `image` and
    // cached under it. Null when the upload fails (nothing is cached).
    Texture2D* addImageForKey(Image* image, const std::string& key);
    // Loads a file on the loader thread. A texture already cached is handed
    // to the callback at once; otherwise the callback runs on a later frame
    // (one result per frame, in request order) with the cached texture, or
    // null for a missing or undecodable file or a failed upload.
    virtual void addImageAsync(const std::string& path, const LoadedCallback& callback);
    // Drops the callback of the first decoded result waiting for hand-back
    // with that path; the texture is still made and cached.
    virtual void unbindImageAsync(const std::string& path);
    // Drops the callbacks of all decoded results waiting for hand-back.
    virtual void unbindAllImageAsync();

    // The texture under the key as given, else under its resolved full
    // path; null when neither is cached.
    Texture2D* getTextureForKey(const std::string& key) const;
    // Releases and forgets the texture found as getTextureForKey finds it.
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Releases and forgets every texture held only by the cache.
    void removeUnusedTextures();

    // Ends the loader thread once it has handled the requests it has, and
    // waits for it. No asynchronous request is taken afterwards.
    void waitForQuit();

    // One line per cached texture (key, reference count, GL name, size, bits
    // per pixel, kilobytes), then a line with the totals.
    std::string getCachedTextureInfo() const;

    // Requests not yet handed back (tests and the statistics).
    int getPendingCount() const { return _pendingCount; }
    // Textures whose deferred GPU copy the cache has still to make.
    size_t getDeferredUploadCount() const;
    // Decoded results waiting for their frame (takes the queue lock).
    size_t getWaitingResultCount() const;
    size_t getTextureCount() const { return _entries.size(); }

    // How deferred copies are spread (see above): rows per band (at least
    // 1) and the wall time in milliseconds a frame may spend on bands (0:
    // one band a frame). The defaults keep a frame's share to a few ms.
    void setDeferredUploadPace(int bandRows, double frameBudgetMs);
    static constexpr int DEFAULT_UPLOAD_BAND_ROWS = 64;
    static constexpr double DEFAULT_UPLOAD_BUDGET_MS = 4.0;

private:
    // The loader thread's body.
    void loadImage();
    // The per-frame hand-back on the main thread.
    void addImageAsyncCallBack(float dt);
    void scheduleHandBack();
    void unscheduleHandBack();
    // The per-frame copy of bands of one deferred texture (see above).
    void uploadDeferredTexture(float dt);
    // Takes a texture the cache lets go of off the upload list.
    void forgetDeferredUpload(Texture2D* texture);
    void unscheduleDeferredUploads();
    std::unordered_map<std::string, Texture2D*>::const_iterator findEntry(const std::string& key) const;

    std::thread _loaderThread;
    std::deque<AsyncRequest*> _requestQueue;
    std::deque<AsyncResult> _resultQueue;
    // Guards both queues and _quitRequested.
    mutable std::mutex _queueLock;
    std::condition_variable _wakeSignal;
    bool _quitRequested = false;
    // Touched on the main thread only.
    int32_t _pendingCount = 0;
    std::unordered_map<std::string, Texture2D*> _entries;
    // Cached textures waiting for their GPU copy, in load order (the
    // entries hold them); and the director's frame that loaded the last.
    std::deque<Texture2D*> _deferredUploads;
    unsigned int _deferredInFrame = 0;
    int _uploadBandRows = DEFAULT_UPLOAD_BAND_ROWS;
    double _uploadBudgetMs = DEFAULT_UPLOAD_BUDGET_MS;
};

} // namespace kite

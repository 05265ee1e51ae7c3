#include "audio/FfmpegLibraries.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "base/Log.h"

namespace kite {

namespace {

#define KITE_STRINGIFY_VALUE(x) #x
#define KITE_STRINGIFY(x) KITE_STRINGIFY_VALUE(x)

// The sonames of the major versions the engine was compiled against, in the
// order they depend on each other.
const char* const kLibraries[] = {
    "libavutil.so." KITE_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." KITE_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." KITE_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." KITE_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

std::once_flag s_loadOnce;
std::atomic<const FfmpegCalls*> s_calls{nullptr};

// Opens the libraries and resolves every entry point; null (logged) when
// something is missing. Handles stay open for the process's life.
const FfmpegCalls* openLibraries() {
    void* handles[sizeof kLibraries / sizeof kLibraries[0]] = {};
    for (size_t i = 0; i < sizeof kLibraries / sizeof kLibraries[0]; ++i) {
        handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) {
            const char* why = dlerror();
            log("Audio: the sound decoding library %s cannot be loaded (%s); no sound is decoded", kLibraries[i],
                why ? why : "no reason given");
            return nullptr;
        }
    }
    static FfmpegCalls calls;
    std::string missing;
    auto resolve = [&handles, &missing](const char* name) -> void* {
        for (void* handle : handles) {
            if (void* symbol = dlsym(handle, name)) return symbol;
        }
        missing += missing.empty() ? name : std::string(", ") + name;
        return nullptr;
    };
#define KITE_FFMPEG_RESOLVE(name) calls.name = reinterpret_cast<decltype(&::name)>(resolve(#name));
    KITE_FFMPEG_FUNCTIONS(KITE_FFMPEG_RESOLVE)
#undef KITE_FFMPEG_RESOLVE
    if (!missing.empty()) {
        log("Audio: the sound decoding libraries lack %s; no sound is decoded", missing.c_str());
        return nullptr;
    }
    return &calls;
}

void load() {
    std::call_once(s_loadOnce, [] { s_calls.store(openLibraries(), std::memory_order_release); });
}

// The background loader: joined by the audio engine's end, or when the
// process exits for a program that never ends it.
struct BackgroundLoader {
    std::mutex lock;
    std::thread thread;
    ~BackgroundLoader() { join(); }
    void join() {
        // Joined outside the lock: a caller of start meanwhile finds no
        // thread, and the libraries either open or opening (call_once).
        std::thread running;
        {
            std::lock_guard<std::mutex> guard(lock);
            running.swap(thread);
        }
        if (running.joinable()) running.join();
    }
};

BackgroundLoader& backgroundLoader() {
    static BackgroundLoader loader;
    return loader;
}

} // namespace

const FfmpegCalls* ffmpegCalls() {
    load();
    return s_calls.load(std::memory_order_acquire);
}

const FfmpegCalls* ffmpegCallsIfLoaded() {
    return s_calls.load(std::memory_order_acquire);
}

void startLoadingFfmpegInBackground() {
    BackgroundLoader& loader = backgroundLoader();
    std::lock_guard<std::mutex> guard(loader.lock);
    if (loader.thread.joinable() || s_calls.load(std::memory_order_acquire) != nullptr) return;
    try {
        loader.thread = std::thread(load);
    } catch (const std::system_error&) {
        // No thread to be had: the first sound opens the libraries itself.
    }
}

void finishLoadingFfmpegInBackground() {
    backgroundLoader().join();
}

} // namespace kite

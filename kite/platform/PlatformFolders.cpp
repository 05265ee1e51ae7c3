/*
 * Holds the three folder overrides in one process-wide record under a mutex. Each setter stores
 * the device layer's absolute form of the path it is given. Each getter returns the override, or
 * the device default when the override is empty. The documents and caches getters also create an
 * override folder on every call.
 */
#include "platform/PlatformFolders.h"

#include <mutex>

#include "platform/device/Folders.h"  // the default folders, absolute paths

namespace kite {

namespace {

struct Folders {
    std::mutex lock;
    std::string bundle;    // empty: default
    std::string documents; // empty: default
    std::string caches;    // empty: default
};

Folders& folders() {
    // A function-local static is built on first use, whatever order static initialisation runs in.
    static Folders f;
    return f;
}

// The overridden folder, created when missing; otherwise the device layer's.
std::string writableFolder(const std::string& configured, std::string (*deviceDefault)()) {
    // Only an override is created here; the device layer's default is returned exactly as it is
    // given.
    if (configured.empty()) return deviceDefault();
    device::makeDirectories(configured);
    return configured;
}

} // namespace

void PlatformFolders::setBundlePath(const std::string& path) {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    f.bundle = device::absoluteDirectory(path);
}

void PlatformFolders::setDocumentsPath(const std::string& path) {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    f.documents = device::absoluteDirectory(path);
}

void PlatformFolders::setCachesPath(const std::string& path) {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    f.caches = device::absoluteDirectory(path);
}

std::string PlatformFolders::getBundlePath() {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    // The bundle is read-only, so unlike the writable folders its override is never created.
    return f.bundle.empty() ? device::bundleDirectory() : f.bundle;
}

std::string PlatformFolders::getDocumentsPath() {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    return writableFolder(f.documents, device::documentsDirectory);
}

std::string PlatformFolders::getCachesPath() {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    return writableFolder(f.caches, device::cachesDirectory);
}

void PlatformFolders::reset() {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    f.bundle.clear();
    f.documents.clear();
    f.caches.clear();
}

} // namespace kite

#include "platform/PlatformFolders.h"

#include <unistd.h>

#include <mutex>

#include "platform/device/Folders.h"  // the default folders

namespace kite {

namespace {

struct Folders {
    std::mutex lock;
    std::string bundle;    // empty: default
    std::string documents; // empty: default
    std::string caches;    // empty: default
};

Folders& folders() {
    static Folders f;
    return f;
}

std::string withTrailingSlash(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

std::string currentDirectory() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) return withTrailingSlash(buffer);
    return "./";
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return withTrailingSlash(path);
    return withTrailingSlash(currentDirectory() + path);
}

// The overridden folder, created when missing; otherwise the device layer's.
std::string writableFolder(const std::string& configured, std::string (*deviceDefault)()) {
    if (configured.empty()) return deviceDefault();
    device::makeDirectories(configured);
    return configured;
}

} // namespace

void PlatformFolders::setBundlePath(const std::string& path) {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    f.bundle = path.empty() ? std::string() : absolute(path);
}

void PlatformFolders::setDocumentsPath(const std::string& path) {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    f.documents = path.empty() ? std::string() : absolute(path);
}

void PlatformFolders::setCachesPath(const std::string& path) {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    f.caches = path.empty() ? std::string() : absolute(path);
}

std::string PlatformFolders::getBundlePath() {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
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

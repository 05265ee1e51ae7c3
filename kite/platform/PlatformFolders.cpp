#include "platform/PlatformFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/Log.h"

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

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string defaultBundle() {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string path(exe, static_cast<size_t>(n));
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) {
            std::string resources = path.substr(0, slash + 1) + "Resources/";
            if (isDirectory(resources)) return resources;
        }
    }
    return currentDirectory();
}

// $XDG_DATA_HOME/kite/, else ~/.local/share/kite/.
std::string defaultDataRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withTrailingSlash(xdg) + "kite/";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        struct passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (home && home[0] == '/') return withTrailingSlash(home) + ".local/share/kite/";
    return currentDirectory() + ".kite/";
}

// mkdir -p; logs a failure.
void makeFolders(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos < path.size() && path[pos] != '/') continue;
        std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            kite::log("PlatformFolders: cannot create %s: %s", prefix.c_str(), std::strerror(errno));
            return;
        }
    }
}

std::string writableFolder(const std::string& configured, const char* leaf) {
    std::string path = configured.empty() ? defaultDataRoot() + leaf : configured;
    if (!isDirectory(path)) makeFolders(path);
    return path;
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
    if (f.bundle.empty()) f.bundle = defaultBundle();
    return f.bundle;
}

std::string PlatformFolders::getDocumentsPath() {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    return writableFolder(f.documents, "Documents/");
}

std::string PlatformFolders::getCachesPath() {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    return writableFolder(f.caches, "Caches/");
}

void PlatformFolders::reset() {
    Folders& f = folders();
    std::lock_guard<std::mutex> guard(f.lock);
    f.bundle.clear();
    f.documents.clear();
    f.caches.clear();
}

} // namespace kite

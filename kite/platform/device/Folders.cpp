/*
 * Keeps the game name and the bundle and data overrides in one shared state and turns them into
 * absolute folder paths ending in a slash. Setters store overrides already made absolute; getters
 * fall back to defaults when an override is empty. The data getters create their folders on each
 * call and only log failures, while prepareDataDirectories creates and test-writes them and
 * returns the reason.
 */
#include "platform/device/Folders.h"

#include <fcntl.h>  // O_CLOEXEC for the write test
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Log.h"

namespace kite {
namespace device {

namespace {

// An empty bundle or data string means no override; the default data root follows the current game
// name.
struct FolderState {
    std::string game = "kite";
    std::string bundle;
    std::string data;
};

FolderState& folderState() {
    static FolderState folders;
    return folders;
}

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

} // namespace

std::string absoluteDirectory(const std::string& path) {
    if (path.empty() || path[0] == '/') {
        return withSlash(path);
    }
    // On ERANGE the buffer doubles (4096, 8192, ...) until the path fits; any other error keeps
    // the path relative.
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) {
            log("Folders: the current directory is unknown (%s); keeping \"%s\" relative", std::strerror(errno),
                path.c_str());
            return withSlash(path);
        }
        buffer.resize(buffer.size() * 2);
    }
    // For current directory /home/u and path res, gives /home/u/res/.
    return withSlash(withSlash(buffer.data()) + path);
}

namespace {

std::string executableDirectory() {
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return "./";
    }
    std::string path(buffer.data(), static_cast<size_t>(length));
    // Keeps the path up to its last slash: /opt/game/bin/kite gives /opt/game/bin/.
    return path.substr(0, path.rfind('/') + 1);
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid())) {
        if (entry->pw_dir && entry->pw_dir[0] == '/') {
            return entry->pw_dir;
        }
    }
    return "/tmp";
}

std::string defaultDataDirectory() {
    // XDG base directory rules: a relative value is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME unset, home /home/u and game kite, gives /home/u/.local/share/kite/.
    std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : homeDirectory() + "/.local/share";
    return withSlash(base) + folderState().game + "/";
}

std::string ensured(const std::string& path) {
    // The result is dropped: a failure is only logged and the path returned anyway.
    makeDirectories(path);
    return path;
}

} // namespace

bool setGameName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        log("Folders: \"%s\" cannot be a folder name; keeping \"%s\"", name.c_str(),
            folderState().game.c_str());
        return false;
    }
    folderState().game = name;
    return true;
}

const std::string& gameName() {
    return folderState().game;
}

std::string bundleDirectory() {
    const std::string& bundle = folderState().bundle;
    return bundle.empty() ? executableDirectory() + "Resources/" : bundle;
}

void setBundleDirectory(const std::string& path) {
    folderState().bundle = absoluteDirectory(path);
}

std::string dataDirectory() {
    const std::string& data = folderState().data;
    return ensured(data.empty() ? defaultDataDirectory() : data);
}

void setDataDirectory(const std::string& path) {
    folderState().data = absoluteDirectory(path);
}

std::string documentsDirectory() {
    return ensured(dataDirectory() + "Documents/");
}

std::string cachesDirectory() {
    return ensured(dataDirectory() + "Caches/");
}

bool makeDirectories(const std::string& path, std::string* why) {
    std::string reason;
    if (path.empty()) {
        reason = "cannot create a directory with an empty path";
    } else {
        size_t position = 0;
        // Starts past the first character so a leading slash makes no empty prefix: /a/b/ tries
        // /a, /a/b, then /a/b/, stopping at the first failure.
        while (position != std::string::npos && reason.empty()) {
            position = path.find('/', position + 1);
            const std::string partial = path.substr(0, position);
            // An existing prefix gives EEXIST and is passed over, even when it is a file; the stat
            // below catches that case.
            if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                reason = "cannot create " + partial + ": " + std::strerror(errno);
            }
        }
        struct stat info;
        if (reason.empty() && (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
            reason = path + " is not a directory";
        }
    }
    if (reason.empty()) {
        return true;
    }
    if (why) {
        *why = reason;
    } else {
        log("Folders: %s", reason.c_str());
    }
    return false;
}

namespace {

// Whether a file can be made in the folder: the only sure test, as the
// folder's mode says nothing of a read-only mount, and nothing to root.
bool canCreateFilesIn(const std::string& folder, std::string& why) {
    std::string pattern = folder + ".write-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // The six X become a unique suffix; the file is closed and removed at once.
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "no file can be created in " + folder + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(name.data());
    return true;
}

} // namespace

bool prepareDataDirectories(std::string& root, std::string& why) {
    const std::string& data = folderState().data;
    // Creates the root only as the parent of Documents/.
    root = data.empty() ? defaultDataDirectory() : data;
    for (const std::string& folder : {root + "Documents/", root + "Caches/"}) {
        if (!makeDirectories(folder, &why) || !canCreateFilesIn(folder, why)) {
            return false;
        }
    }
    return true;
}

// A fresh state clears both overrides and restores the game name.
void resetFolders() {
    folderState() = FolderState();
}

} // namespace device
} // namespace kite

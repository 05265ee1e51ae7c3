// The directory and file operations of kite::FileUtils. Removing and renaming
// are confined to the writable folder.
#include "base/FileUtils.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace kite {

std::string FileUtils::realPathOf(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::string();
    std::string result(real);
    std::free(real);
    return result;
}

namespace {

// The folder with every symbolic link resolved, ending with "/"; "" (and
// errno set) when it cannot be resolved.
std::string resolvedFolder(const std::string& folder) {
    std::string result = FileUtils::realPathOf(folder);
    if (!result.empty() && result.back() != '/') result += '/';
    return result;
}

} // namespace

bool FileUtils::isInsideWritablePath(const std::string& path, const char* operation) const {
    const std::string writable = getWritablePath();
    // Any ".." component is refused outright: lexical checks cannot tell
    // where it leads once symbolic links are involved.
    size_t start = 0;
    bool climbs = false;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) climbs = true;
        start = end + 1;
    }
    if (climbs) {
        kite::log("FileUtils: refusing to %s \"%s\": the path climbs out with \"..\"", operation,
                  path.c_str());
        return false;
    }
    bool inside = false;
    if (!writable.empty() && writable.back() == '/' && path.size() > writable.size() &&
        path.compare(0, writable.size(), writable) == 0) {
        // Something other than separators and "." must follow the folder,
        // or the path names the writable folder itself.
        for (size_t i = writable.size(); i < path.size(); ++i) {
            if (path[i] == '/') continue;
            if (path[i] == '.' && (i + 1 == path.size() || path[i + 1] == '/') &&
                path[i - 1] == '/') {
                continue;
            }
            inside = true;
            break;
        }
    }
    if (!inside) {
        kite::log("FileUtils: refusing to %s \"%s\": not inside the writable folder \"%s\"",
                  operation, path.c_str(), writable.c_str());
        return false;
    }
    // A symbolic link on the way may still lead out. The folder that holds
    // the named entry (a path ending with "/" names a folder, which is then
    // itself examined, as removing it follows a link there) must resolve to
    // a place inside the resolved writable folder. The entry itself may be
    // a link: removing or renaming one acts on the link.
    const bool namesFolder = path.back() == '/';
    const std::string container = namesFolder ? path : path.substr(0, path.find_last_of('/') + 1);
    const std::string realWritable = resolvedFolder(writable);
    const std::string realContainer = realWritable.empty() ? std::string() : resolvedFolder(container);
    if (realContainer.empty()) {
        kite::log("FileUtils: cannot %s \"%s\": %s", operation, path.c_str(), std::strerror(errno));
        return false;
    }
    const bool within = realContainer.compare(0, realWritable.size(), realWritable) == 0 &&
                        (namesFolder ? realContainer.size() > realWritable.size()
                                     : realContainer.size() >= realWritable.size());
    if (!within) {
        kite::log("FileUtils: refusing to %s \"%s\": a symbolic link leads it to \"%s\", outside "
                  "the writable folder",
                  operation, path.c_str(), realContainer.c_str());
    }
    return within;
}

bool FileUtils::createDirectory(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    if (isDirectoryExist(dirPath)) return true;

    // Cut after each separator, keeping it; a remainder is the last part.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < dirPath.size()) {
        size_t sep = dirPath.find_first_of("/\\", start);
        if (sep == std::string::npos) {
            parts.push_back(dirPath.substr(start));
            break;
        }
        parts.push_back(dirPath.substr(start, sep + 1 - start));
        start = sep + 1;
    }

    std::string prefix;
    for (const std::string& part : parts) {
        prefix += part;
        DIR* dir = ::opendir(prefix.c_str());
        if (dir) {
            ::closedir(dir);
            continue;
        }
        if (::mkdir(prefix.c_str(), 0777) == 0) continue;
        int error = errno;
        struct stat st;
        if (error == EEXIST && (::stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
            error = ENOTDIR; // something other than a folder is in the way
        }
        if (error != EEXIST) {
            kite::log("FileUtils: cannot create the folder %s: %s", prefix.c_str(),
                      std::strerror(error));
            return false;
        }
    }
    return true;
}

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    if (::remove(path) != 0) {
        kite::log("Fail to remove: %s ", path);
        return 1;
    }
    return 0;
}

} // namespace

bool FileUtils::removeDirectory(const std::string& dirPath) const {
    if (dirPath.empty() || dirPath.back() != '/') return false;
    if (!isInsideWritablePath(dirPath, "remove the folder")) return false;
    // Depth-first, children before their folder, never following links.
    return ::nftw(dirPath.c_str(), removeEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath) const {
    if (!isInsideWritablePath(filepath, "remove the file")) return false;
    return ::unlink(filepath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname,
                           const std::string& name) const {
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string oldPath = folder + oldname;
    const std::string newPath = folder + name;
    if (!isInsideWritablePath(oldPath, "rename") || !isInsideWritablePath(newPath, "rename")) {
        return false;
    }
    if (::rename(oldPath.c_str(), newPath.c_str()) != 0) {
        kite::log("FileUtils: cannot rename %s to %s: %s", oldPath.c_str(), newPath.c_str(),
                  std::strerror(errno));
        return false;
    }
    return true;
}

int64_t FileUtils::getFileSize(const std::string& filepath) const {
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = searchFullPathForFilename(filepath);
        if (fullPath.empty()) return 0;
    }
    struct stat st;
    if (::stat(fullPath.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

} // namespace kite

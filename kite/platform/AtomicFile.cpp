#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Log.h"

namespace kite {

namespace {

// A write of "name" goes through "name.tmpXXXXXX" (six random characters).
constexpr const char* kTemporarySuffix = ".tmp";
constexpr size_t kTemporaryRandomLength = 6;

// The folder part of a path ("." for none, "/" for the root) and the name.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const unsigned char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable. Failing to is not fatal: the rename
// has happened, only its durability across a power loss is uncertain.
void syncFolder(const std::string& path) {
    std::string folder, name;
    splitPath(path, folder, name);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool writeFileAtomically(const std::string& path, const void* bytes, size_t length) {
    if (path.empty() || (length > 0 && !bytes)) {
        kite::log("writeFileAtomically: nothing to write to \"%s\"", path.c_str());
        return false;
    }
    std::string pattern = path + kTemporarySuffix + std::string(kTemporaryRandomLength, 'X');
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        kite::log("Cannot write %s: cannot create a temporary file: %s", path.c_str(),
                  std::strerror(errno));
        return false;
    }
    const char* failedStep = nullptr;
    int savedErrno = 0;
    if (::fchmod(fd, 0644) != 0) {
        failedStep = "set permissions";
    } else if (!writeAll(fd, static_cast<const unsigned char*>(bytes), length)) {
        failedStep = "write";
    } else if (::fsync(fd) != 0) {
        failedStep = "flush to disk";
    }
    if (failedStep) savedErrno = errno;
    if (::close(fd) != 0 && !failedStep) {
        failedStep = "close";
        savedErrno = errno;
    }
    if (!failedStep && ::rename(tempName.data(), path.c_str()) != 0) {
        failedStep = "replace the file";
        savedErrno = errno;
    }
    if (failedStep) {
        ::unlink(tempName.data());
        kite::log("Cannot write %s: %s failed: %s", path.c_str(), failedStep,
                  std::strerror(savedErrno));
        return false;
    }
    syncFolder(path);
    return true;
}

int removeLeftoverTemporaryFiles(const std::string& path) {
    std::string folder, name;
    splitPath(path, folder, name);
    const std::string prefix = name + kTemporarySuffix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> leftovers;
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName.size() == prefix.size() + kTemporaryRandomLength &&
            entryName.compare(0, prefix.size(), prefix) == 0) {
            leftovers.push_back(folder + "/" + entryName);
        }
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& leftover : leftovers) {
        struct stat st;
        if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(leftover.c_str()) == 0) {
            ++removed;
        }
    }
    if (removed > 0) {
        kite::log("Removed %d temporary file%s left by unfinished writes of %s", removed, removed == 1 ? "" : "s",
                  path.c_str());
    }
    return removed;
}

} // namespace kite

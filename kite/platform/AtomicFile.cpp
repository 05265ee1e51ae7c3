#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>  // kill(pid, 0): is a temporary file's writer still running
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>  // PATH_MAX, the longest link text
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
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

namespace {

// Fills the new file open on `fd` (named `tempName`, beside `path`) and
// renames it over `path`; on any failure removes it and logs why, or puts
// the line in `*failure` when it is given. Closes `fd`.
bool fillAndReplace(const std::string& path, int fd, const std::string& tempName, const void* bytes,
                    size_t length, std::string* failure = nullptr) {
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
    if (!failedStep && ::rename(tempName.c_str(), path.c_str()) != 0) {
        failedStep = "replace the file";
        savedErrno = errno;
    }
    if (failedStep) {
        ::unlink(tempName.c_str());
        const std::string line =
            "Cannot write " + path + ": " + failedStep + " failed: " + std::strerror(savedErrno);
        if (failure) {
            *failure = line;
        } else {
            kite::log("%s", line.c_str());
        }
        return false;
    }
    syncFolder(path);
    return true;
}

// A call with no target or no bytes: true, with the line that says so.
bool nothingToWrite(const std::string& path, const void* bytes, size_t length, std::string& failure) {
    if (path.empty() || (length > 0 && !bytes)) {
        failure = "writeFileAtomically: nothing to write to \"" + path + "\"";
        return true;
    }
    return false;
}

// "<stem>.tmp-<pid>-<n>": the writer's process id tells whether it still runs.
constexpr const char* kProcessMark = ".tmp-";

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The process id in a temporary name of `stem`, or 0 when it is none.
pid_t writerOf(const std::string& name, const std::string& stem) {
    const std::string prefix = stem + kProcessMark;
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string::npos) return 0;
    const std::string pid = rest.substr(0, dash);
    if (!allDigits(pid) || pid.size() > 9 || !allDigits(rest.substr(dash + 1))) return 0;
    return static_cast<pid_t>(std::atol(pid.c_str()));
}

// The temporary files this process's writeFileAtomicallyAs calls have open,
// by name (unique in the process, whatever the folder): the ones of its own
// id that are not leftovers.
class InFlight {
public:
    static void add(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex());
        paths().insert(path);
    }
    static void remove(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex());
        paths().erase(path);
    }
    static bool holds(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex());
        return paths().count(path) != 0;
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::set<std::string>& paths() {
        static std::set<std::string> s;
        return s;
    }
};

// Null outside tests; see setTemporaryFileHookForTests.
std::atomic<TemporaryFileHook> temporaryFileHook{nullptr};

// Removes the regular files of `folder` whose name `isLeftover` picks (never
// a link or a folder that took such a name); how many it removed.
template <typename Pick>
int removeLeftoversIn(const std::string& folder, Pick isLeftover) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> leftovers;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (isLeftover(std::string(entry->d_name))) leftovers.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& path : leftovers) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

} // namespace

bool writeFileAtomically(const std::string& path, const void* bytes, size_t length, std::string& failure) {
    failure.clear();
    if (nothingToWrite(path, bytes, length, failure)) return false;
    std::string pattern = path + kTemporarySuffix + std::string(kTemporaryRandomLength, 'X');
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        failure = "Cannot write " + path + ": cannot create a temporary file: " + std::strerror(errno);
        return false;
    }
    return fillAndReplace(path, fd, tempName.data(), bytes, length, &failure);
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t length) {
    std::string failure;
    const bool written = writeFileAtomically(path, bytes, length, failure);
    if (!written) kite::log("%s", failure.c_str());
    return written;
}

bool writeFileAtomicallyAs(const std::string& path, const std::string& stem, const void* bytes, size_t length) {
    std::string nothing;
    if (nothingToWrite(path, bytes, length, nothing)) {
        kite::log("%s", nothing.c_str());
        return false;
    }
    static std::atomic<unsigned> counter{0};
    std::string folder, name;
    splitPath(path, folder, name);
    const std::string prefix = stem + kProcessMark + std::to_string(::getpid()) + "-";
    // Exclusive: never writes through a file or link already there. A name
    // taken (by what an earlier process of the same id left, say, that
    // cannot be removed) only moves the write on to the next number.
    constexpr int kMostTries = 1000;
    std::string tempName;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < kMostTries; ++tries) {
        tempName = prefix + std::to_string(counter++);
        // Known before it exists, so that no clearing of leftovers in
        // another thread takes it for one.
        InFlight::add(tempName);
        fd = ::open((folder + "/" + tempName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int failure = errno;
            InFlight::remove(tempName);
            errno = failure;
            if (failure != EEXIST) break;
        }
    }
    if (fd < 0) {
        kite::log("Cannot write %s: cannot create a temporary file: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    if (const TemporaryFileHook hook = temporaryFileHook.load(std::memory_order_acquire)) {
        hook(folder + "/" + tempName);
    }
    const bool written = fillAndReplace(path, fd, folder + "/" + tempName, bytes, length);
    InFlight::remove(tempName);
    return written;
}

bool isTemporaryNameOf(const std::string& name, const std::string& stem) {
    return writerOf(name, stem) > 0;
}

int removeTemporaryFilesOfStoppedWriters(const std::string& folder, const std::string& stem) {
    const pid_t self = ::getpid();
    const int removed = removeLeftoversIn(folder, [&](const std::string& name) {
        const pid_t writer = writerOf(name, stem);
        if (writer <= 0) return false;
        // A file of this process's id that none of its writes has open was
        // left by an earlier process that had the same id (a container's
        // process 1 after a restart).
        if (writer == self) return !InFlight::holds(name);
        // kill(pid, 0) fails with ESRCH only when no such process exists.
        return ::kill(writer, 0) != 0 && errno == ESRCH;
    });
    if (removed > 0) {
        kite::log("Removed %d temporary file%s that stopped writers left in %s", removed, removed == 1 ? "" : "s",
                  folder.c_str());
    }
    return removed;
}

bool linkedFile(const std::string& path, std::string& target, std::string& why) {
    // As many links as the kernel follows in one path.
    constexpr int kMostLinks = 40;
    target = path;
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t n = ::readlink(target.c_str(), text.data(), text.size());
        if (n <= 0 || static_cast<size_t>(n) >= text.size()) {
            why = n < 0 ? std::strerror(errno) : "its link cannot be read";
            return false;
        }
        std::string next(text.data(), static_cast<size_t>(n));
        if (next[0] != '/') {
            std::string folder, name;
            splitPath(target, folder, name);
            next = folder + "/" + next;
        }
        target = std::move(next);
    }
    why = std::strerror(ELOOP);
    return false;
}

void setTemporaryFileHookForTests(TemporaryFileHook hook) {
    temporaryFileHook.store(hook, std::memory_order_release);
}

int removeLeftoverTemporaryFiles(const std::string& path) {
    std::string folder, name;
    splitPath(path, folder, name);
    const std::string prefix = name + kTemporarySuffix;
    const int removed = removeLeftoversIn(folder, [&](const std::string& entry) {
        return entry.size() == prefix.size() + kTemporaryRandomLength && entry.compare(0, prefix.size(), prefix) == 0;
    });
    if (removed > 0) {
        kite::log("Removed %d temporary file%s left by unfinished writes of %s", removed, removed == 1 ? "" : "s",
                  path.c_str());
    }
    return removed;
}

} // namespace kite

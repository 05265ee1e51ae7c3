#include "FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace assetgen {

namespace {

constexpr char kTemporaryMark[] = ".tmp-";

// Names made by this process never repeat; the process id keeps two runs
// writing into one folder apart.
std::string temporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The process id in a name made by temporaryNameFor ("<name>.tmp-<pid>-<n>"),
// or 0 when the name is not one of those.
pid_t writerOf(const std::string& name) {
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) return 0;
    const std::string rest = name.substr(mark + sizeof(kTemporaryMark) - 1);
    const size_t dash = rest.find('-');
    if (dash == std::string::npos) return 0;
    const std::string pid = rest.substr(0, dash);
    if (!allDigits(pid) || !allDigits(rest.substr(dash + 1)) || pid.size() > 9) return 0;
    return static_cast<pid_t>(std::atol(pid.c_str()));
}

// Whether a process with this id exists (one of another user counts too).
bool isRunning(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

FileReplacement::FileReplacement(std::string path) : _path(std::move(path)), _temporary(temporaryNameFor(_path)) {
    // Exclusive: never writes through a file or link that is already there.
    const int fd = ::open(_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) _file = ::fdopen(fd, "wb");
    if (!_file) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", _path.c_str(), std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
            ::unlink(_temporary.c_str());
        }
    }
}

FileReplacement::~FileReplacement() {
    if (_file) {
        std::fclose(_file);
        ::unlink(_temporary.c_str());
    }
}

bool FileReplacement::commit() {
    if (!_file) return false;
    const bool written = std::fflush(_file) == 0 && !std::ferror(_file);
    const bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    if (!written || !closed || std::rename(_temporary.c_str(), _path.c_str()) != 0) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", _path.c_str(), std::strerror(errno));
        ::unlink(_temporary.c_str());
        return false;
    }
    return true;
}

int removeLeftoverReplacements(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> leftovers;
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t writer = writerOf(name);
        if (writer > 0 && (writer == ::getpid() || !isRunning(writer))) leftovers.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& path : leftovers) {
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    if (removed > 0) {
        std::printf("assetgen: removed %d unfinished file%s that stopped runs left in %s\n", removed,
                    removed == 1 ? "" : "s", folder.c_str());
    }
    return removed;
}

} // namespace assetgen

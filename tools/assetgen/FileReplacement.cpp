#include "FileReplacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace assetgen {

namespace {

// Names made by this process never repeat; the process id keeps two runs
// writing into one folder apart.
std::string temporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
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

} // namespace assetgen

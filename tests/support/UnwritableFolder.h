// A folder in which no file can be created, for as long as the object
// lives. A folder's mode stops no one running as root (as CI does), so there
// the folder is marked immutable instead, which stops root too. ok() is false
// where neither works (a file system without the mark, no right to set it);
// a test then has nothing to try and skips.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>  // FS_IOC_GETFLAGS, FS_IOC_SETFLAGS, FS_IMMUTABLE_FL
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace kitetest {

class UnwritableFolder {
public:
    explicit UnwritableFolder(std::string path) : _path(std::move(path)) {
        if (::geteuid() != 0) {
            _byMode = ::chmod(_path.c_str(), 0500) == 0;
        } else {
            setImmutable(true);
        }
        // Only a folder that really refuses a new file is one.
        const std::string probe = _path + "/.probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
        } else {
            _ok = _byMode || _immutable;
        }
    }
    ~UnwritableFolder() {
        if (_byMode) ::chmod(_path.c_str(), 0700);
        if (_immutable) setImmutable(false);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool ok() const { return _ok; }

private:
    void setImmutable(bool on) {
        const int fd = ::open(_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) _immutable = on;
        }
        ::close(fd);
    }

    std::string _path;
    bool _byMode = false;
    bool _immutable = false;
    bool _ok = false;
};

} // namespace kitetest

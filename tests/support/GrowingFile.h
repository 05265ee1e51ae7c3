// A file whose size is 0 when it is opened but that gives more than a bound
// when it is read, as a file that grows while it is read does: a file of
// /proc/self/ that lists the process's mappings ("maps", "smaps"), once the
// process has enough mappings of its own. Every other page of a region is
// made readable, so that no two of them merge into one line.
//
// The mappings are the object's: they last as long as it does.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>  // mmap, mprotect: the mappings the file lists
#include <unistd.h>

#include <string>
#include <vector>

namespace kitetest {

class GrowingFile {
public:
    // Maps regions until `path` gives more than `most` bytes, with a quarter
    // to spare: the mappings may change a little before the reader looks (a
    // thread's stack comes and goes). ok() tells whether it got there.
    GrowingFile(const std::string& path, size_t most)
        : _path(path), _page(static_cast<size_t>(::sysconf(_SC_PAGESIZE))) {
        const size_t enough = most + most / 4;
        for (int block = 0; block < 64 && !holdsMoreThan(enough); ++block) {
            void* region = ::mmap(nullptr, kRegionPages * _page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (region == MAP_FAILED) return;
            _regions.push_back(region);
            for (size_t i = 0; i < kRegionPages; i += 2) {
                if (::mprotect(static_cast<char*>(region) + i * _page, _page, PROT_READ) != 0) return;
            }
        }
        _ok = holdsMoreThan(enough);
    }
    ~GrowingFile() {
        for (void* region : _regions) ::munmap(region, kRegionPages * _page);
    }
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    bool ok() const { return _ok; }
    const std::string& path() const { return _path; }

private:
    static constexpr size_t kRegionPages = 2048;

    bool holdsMoreThan(size_t bytes) const {
        const int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        char block[64 * 1024];
        size_t read = 0;
        ssize_t n;
        while (read <= bytes && (n = ::read(fd, block, sizeof block)) > 0) read += static_cast<size_t>(n);
        ::close(fd);
        return read > bytes;
    }

    const std::string _path;
    const size_t _page;
    std::vector<void*> _regions;
    bool _ok = false;
};

} // namespace kitetest

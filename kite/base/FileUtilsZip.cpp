// Reading one entry of a zip archive for kite::FileUtils, through minizip.
// The sizes an archive declares are untrusted: they are checked against the
// archive's real size and the inflation limit before anything is allocated.
#include "base/FileUtils.h"

#include <unistd.h>
#include <unzip.h> // minizip

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Log.h"
#include "base/ZipUtils.h"

namespace kite {

namespace {

// deflate cannot expand data by more than about 1032:1.
constexpr uint64_t kMaxDeflateRatio = 1032;

class ArchiveCloser {
public:
    explicit ArchiveCloser(unzFile file) : _file(file) {}
    ~ArchiveCloser() { unzClose(_file); }
    ArchiveCloser(const ArchiveCloser&) = delete;
    ArchiveCloser& operator=(const ArchiveCloser&) = delete;

private:
    unzFile _file;
};

// How minizip opens the archive: as a FILE on the descriptor already opened
// (without waiting on it) and passed in `opaque`, which the FILE then owns.
voidpf ZCALLBACK openOpenedArchive(voidpf opaque, const void* /*filename*/, int /*mode*/) {
    int& fd = *static_cast<int*>(opaque);
    FILE* fp = ::fdopen(fd, "rb");
    if (fp) fd = -1;
    return fp;
}

} // namespace

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath,
                                             const std::string& filename, int64_t* size) const {
    if (size) *size = 0;
    if (zipFilePath.empty()) return nullptr;

    int64_t openedSize = 0;
    int fd = openUsableFile(zipFilePath, openedSize);
    if (fd < 0) return nullptr;
    const uint64_t archiveSize = static_cast<uint64_t>(openedSize);

    zlib_filefunc64_def io;
    fill_fopen64_filefunc(&io);
    io.zopen64_file = openOpenedArchive;
    io.opaque = &fd;
    unzFile file = unzOpen2_64(zipFilePath.c_str(), &io);
    if (fd >= 0) ::close(fd); // never handed over
    if (!file) {
        kite::log("FileUtils: %s is not a readable zip archive", zipFilePath.c_str());
        return nullptr;
    }
    ArchiveCloser closer(file);

    if (unzLocateFile(file, filename.c_str(), 1) != UNZ_OK) return nullptr;

    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        kite::log("FileUtils: cannot read the entry %s of %s", filename.c_str(),
                  zipFilePath.c_str());
        return nullptr;
    }
    if (info.flag & 1) {
        kite::log("FileUtils: the entry %s of %s is encrypted", filename.c_str(),
                  zipFilePath.c_str());
        return nullptr;
    }
    const uint64_t declared = info.uncompressed_size;
    bool plausible = declared <= static_cast<uint64_t>(ZipUtils::MAX_INFLATED_SIZE) &&
                     info.compressed_size <= archiveSize;
    if (plausible && info.compression_method == 0) plausible = declared == info.compressed_size;
    if (plausible && info.compression_method != 0) {
        plausible = declared <= info.compressed_size * kMaxDeflateRatio + 64;
    }
    if (!plausible) {
        kite::log("FileUtils: the entry %s of %s declares implausible sizes (%llu from %llu bytes)",
                  filename.c_str(), zipFilePath.c_str(), static_cast<unsigned long long>(declared),
                  static_cast<unsigned long long>(info.compressed_size));
        return nullptr;
    }

    if (unzOpenCurrentFile(file) != UNZ_OK) {
        kite::log("FileUtils: cannot open the entry %s of %s", filename.c_str(),
                  zipFilePath.c_str());
        return nullptr;
    }
    // One spare byte so that an empty entry still yields a buffer.
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(declared) + 1));
    if (!buffer) {
        kite::log("FileUtils: out of memory reading the entry %s of %s", filename.c_str(),
                  zipFilePath.c_str());
        unzCloseCurrentFile(file);
        return nullptr;
    }
    uint64_t total = 0;
    bool failed = false;
    while (total < declared) {
        uint64_t chunk = declared - total;
        if (chunk > static_cast<uint64_t>(INT_MAX)) chunk = INT_MAX;
        int got = unzReadCurrentFile(file, buffer + total, static_cast<unsigned>(chunk));
        if (got <= 0) {
            failed = true;
            break;
        }
        total += static_cast<uint64_t>(got);
    }
    // Closing after the whole entry was read also checks its CRC.
    int closeStatus = unzCloseCurrentFile(file);
    if (failed || closeStatus != UNZ_OK) {
        kite::log("FileUtils: the entry %s of %s is damaged", filename.c_str(),
                  zipFilePath.c_str());
        std::free(buffer);
        return nullptr;
    }
    if (size) *size = static_cast<int64_t>(declared);
    return buffer;
}

} // namespace kite

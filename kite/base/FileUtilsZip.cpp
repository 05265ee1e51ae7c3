// Reading one entry of a zip archive for kite::FileUtils, through minizip.
// The sizes an archive declares are untrusted: they are checked against the
// archive's real size and the inflation limit before anything is allocated.
#include "base/FileUtils.h"

#include <sys/stat.h>
#include <unzip.h> // minizip

#include <climits>
#include <cstdlib>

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

} // namespace

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath,
                                             const std::string& filename, int64_t* size) const {
    if (size) *size = 0;
    if (zipFilePath.empty()) return nullptr;

    struct stat st;
    if (::stat(zipFilePath.c_str(), &st) != 0) return nullptr;
    const uint64_t archiveSize = static_cast<uint64_t>(st.st_size);

    unzFile file = unzOpen64(zipFilePath.c_str());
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

// Zip entries through kite::FileUtils::getFileDataFromZip: the bytes become
// an archive file, and every entry it lists (and one it does not) is read.
#include <unzip.h> // minizip, only to list the entry names

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/FileUtils.h"
#include "base/ZipUtils.h"
#include "platform/PlatformFolders.h"

namespace {

// A handful is enough to reach every code path; more only slows the run.
constexpr int kMaxEntries = 8;

std::vector<std::string> entryNames(const std::string& path) {
    std::vector<std::string> names;
    unzFile file = unzOpen64(path.c_str());
    if (!file) return names;
    for (int status = unzGoToFirstFile(file); status == UNZ_OK && names.size() < kMaxEntries;
         status = unzGoToNextFile(file)) {
        char name[256];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(file, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            break;
        }
        names.emplace_back(name);
    }
    unzClose(file);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The file utilities' folders, away from the user's own.
    kite::PlatformFolders::setBundlePath(kitefuzz::scratchFolder());
    kite::PlatformFolders::setDocumentsPath(kitefuzz::scratchFolder() + "documents");
    kite::PlatformFolders::setCachesPath(kitefuzz::scratchFolder() + "caches");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = kitefuzz::scratchFolder() + "input.zip";
    kitefuzz::writeFile(path, data, size);
    kite::FileUtils* files = kite::FileUtils::getInstance();
    FUZZ_CHECK(files != nullptr);

    std::vector<std::string> names = entryNames(path);
    names.push_back("not-in-the-archive");
    for (const std::string& name : names) {
        int64_t length = -1;
        unsigned char* bytes = files->getFileDataFromZip(path, name, &length);
        FUZZ_CHECK(bytes != nullptr || length == 0); // an empty entry gives a buffer
        FUZZ_CHECK(length >= 0 && length <= kite::ZipUtils::MAX_INFLATED_SIZE);
        std::free(bytes);
    }
    return 0;
}

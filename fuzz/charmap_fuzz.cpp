// Character-map property lists: a file of arbitrary bytes read as the list
// of a character map. Reading never fails the process; the image is always
// looked up in the list's own folder.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/FontCharMap.h"
#include "FuzzSupport.h"
#include "base/FileUtils.h"
#include "platform/PlatformFolders.h"

namespace {
std::string maps() { return kitefuzz::scratchFolder() + "maps/"; }
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kite::PlatformFolders::setBundlePath(kitefuzz::scratchFolder());
    ::mkdir(maps().c_str(), 0777);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kitefuzz::writeFile(maps() + "digits.plist", data, size);
    kite::FileUtils::getInstance()->purgeCachedEntries();
    kite::CharMapSpec spec;
    FUZZ_CHECK(kite::readCharMapSpec("maps/digits.plist", spec));
    FUZZ_CHECK(spec.imageFile.compare(0, maps().size(), maps()) == 0);
    return 0;
}

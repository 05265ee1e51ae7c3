// Character-map property lists: a file of arbitrary bytes read as the list
// of a character map. Reading never fails the process; the image is looked
// up in the list's own folder or the resource folder, and a name leaving the
// resource folder is refused.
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
    // Refused only when the image's name would leave the resource folders;
    // otherwise the image is looked up in the list's own folder or below,
    // or is a full path into the resource folder.
    if (kite::readCharMapSpec("maps/digits.plist", spec)) {
        const std::string& image = spec.imageFile;
        const bool beside = image.compare(0, maps().size(), maps()) == 0;
        FUZZ_CHECK(beside || (!image.empty() && image[0] == '/'));
        const std::string named = beside ? image.substr(maps().size()) : image;
        FUZZ_CHECK(kite::FileUtils::getInstance()->isNameInsideResources(maps(), named));
    }
    return 0;
}

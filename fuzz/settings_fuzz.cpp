// The settings store (kite::UserDefault) starting from a file of arbitrary
// bytes: its own property list, the older XML file, both, or the previous
// good copy beside a damaged or missing file. Whatever the files held, a
// value set and flushed must be there after a reload, in a file (and a
// previous copy) of UTF-8 text that XML 1.0 can hold and that the store
// reads back strictly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "base/FileUtils.h"
#include "base/StringUtils.h"
#include "platform/PlatformFolders.h"
#include "platform/PropertyList.h"
#include "platform/UserDefault.h"

namespace {

std::string documents() { return kitefuzz::scratchFolder() + "documents/"; }
std::string caches() { return kitefuzz::scratchFolder() + "caches/"; }

// Empties both folders: damaged files are moved aside, not deleted.
void clearFolders() {
    for (const std::string& folder : {documents(), caches()}) {
        kitefuzz::clearFolder(folder);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kite::PlatformFolders::setBundlePath(kitefuzz::scratchFolder());
    kite::PlatformFolders::setDocumentsPath(documents());
    kite::PlatformFolders::setCachesPath(caches());
    // Asking for the folders creates them.
    kite::PlatformFolders::getDocumentsPath();
    kite::PlatformFolders::getCachesPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte says which file the rest becomes: 3 is the previous
    // good copy, beside a damaged settings file or (odd multiples of 4 in
    // the byte) where the settings file is missing.
    const int which = data[0] % 4;
    clearFolders();
    if (which == 0 || which == 2) kitefuzz::writeFile(documents() + "UserDefault.plist", data + 1, size - 1);
    if (which == 1 || which == 2) kitefuzz::writeFile(caches() + "UserDefault.xml", data + 1, size - 1);
    if (which == 3) {
        if ((data[0] / 4) % 2 == 0) kitefuzz::writeFile(documents() + "UserDefault.plist", "<plist><dict>", 13);
        kitefuzz::writeFile(documents() + "UserDefault.plist.previous", data + 1, size - 1);
    }

    kite::UserDefault* store = kite::UserDefault::getInstance();
    for (const char* key : {"key", "name", "level", "sound", ""}) {
        store->getBoolForKey(key);
        store->getIntegerForKey(key, 7);
        store->getStringForKey(key, "default");
    }
    store->setIntegerForKey("score", 1234);
    store->setStringForKey("name", "survivor");
    const bool flushed = store->flush();
    kite::UserDefault::destroyInstance();

    store = kite::UserDefault::getInstance();
    if (flushed) {
        FUZZ_CHECK(store->getIntegerForKey("score") == 1234);
        FUZZ_CHECK(store->getStringForKey("name") == "survivor");
        // What the store writes is XML text throughout, whatever it read,
        // and so is the previous copy it keeps: never the bytes of a file
        // it did not read as they stand, but what it read, written afresh.
        for (const char* name : {"UserDefault.plist", "UserDefault.plist.previous"}) {
            const std::string path = documents() + name;
            if (!kite::FileUtils::getInstance()->isFileExist(path)) continue;
            const std::string text = kite::FileUtils::getInstance()->getStringFromFile(path);
            FUZZ_CHECK(kite::StringUtils::isValidXMLText(text));
            kite::ValueMap root;
            std::string error;
            FUZZ_CHECK(kite::PropertyList::parseMapStrictly(text.data(), text.size(), root, error));
        }
    }
    kite::UserDefault::destroyInstance();
    return 0;
}

// kite::PlatformFolders: where the platform file utilities find resources and
// where they write. This is the one place the device layer (or a test)
// configures the folders, at start-up, before the first
// kite::FileUtils::getInstance() or kite::UserDefault::getInstance().
//
//   bundle     read-only resources.
//   documents  the writable folder (FileUtils::getWritablePath) and the
//              settings store's file.
//   caches     where older versions kept "UserDefault.xml".
// Without an override each folder is the device layer's (device/Folders.h:
// Resources/ beside the executable, $XDG_DATA_HOME/<game>/Documents/ and
// .../Caches/).
//
// Every getter answers an absolute path ending with "/". The documents and
// caches folders are created (with their parents) whenever they are asked
// for and missing; a failure is logged and the path still answered. Setting
// an empty path restores the default. A relative path is taken relative to
// the current directory at the time it is set.
//
// Changing a folder after the file utilities have resolved names does not
// empty their full-path cache; call FileUtils::purgeCachedEntries() (or
// destroy and re-create the instances, as tests do).
//
// The overrides are guarded by a lock; the defaults come from the device
// layer, which is configured on the main thread, so set its folders before
// any other thread asks.
#pragma once

#include <string>

namespace kite {

class PlatformFolders {
public:
    static void setBundlePath(const std::string& path);
    static void setDocumentsPath(const std::string& path);
    static void setCachesPath(const std::string& path);

    static std::string getBundlePath();
    static std::string getDocumentsPath();
    static std::string getCachesPath();

    // Back to the defaults (tests).
    static void reset();
};

} // namespace kite

// kite::FileUtilsApple: the platform half of kite::FileUtils. Resources live
// in the bundle folder, writable files in the documents folder (both named by
// kite::PlatformFolders), and resource descriptions are XML property lists
// (kite::PropertyList).
//
// A relative path is looked up inside the bundle; an absolute one on the file
// system. The default resource root stays empty, so after init a name is
// looked up once, relative to the bundle.
//
// Ownership: created and owned by kite::FileUtils::getInstance(); deleted by
// kite::FileUtils::destroyInstance(). Main thread only.
#pragma once

#include <string>

#include "base/FileUtils.h"

namespace kite {

class FileUtilsApple : public FileUtils {
public:
    FileUtilsApple();
    ~FileUtilsApple() override;

    // The documents folder, ending with "/".
    std::string getWritablePath() const override;

    // The map readers take a property list whose root is a dictionary, the
    // vector reader one whose root is an array. A name is resolved first. A
    // missing or malformed file, or another root, gives an empty result and
    // a log line naming the file.
    ValueMap getValueMapFromFile(const std::string& filename) const override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) const override;
    ValueVector getValueVectorFromFile(const std::string& filename) const override;
    // Writes the map as an XML property list, atomically (a temporary file
    // in the same folder, flushed to disk, then renamed over the target).
    // False (and a log line) when the write failed; the old file is then
    // untouched.
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) const override;

protected:
    // Absolute: something exists at the path. Relative: the bundle holds it.
    bool isFileExistInternal(const std::string& path) const override;
    // Relative folders are looked for inside the bundle.
    bool isDirectoryExistInternal(const std::string& dirPath) const override;
    // Absolute directory: directory + filename when it exists. Relative:
    // the bundle's full path of that resource. "" when not found.
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;
    // A relative directory names a folder of the bundle.
    std::string searchedFolder(const std::string& directory) const override;

private:
    // The absolute path of a bundle resource (directory relative to the
    // bundle root, ending with "/" or empty), or "" when it does not exist.
    std::string bundleResourcePath(const std::string& directory,
                                   const std::string& filename) const;
};

} // namespace kite

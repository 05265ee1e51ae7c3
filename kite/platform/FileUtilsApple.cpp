/*
 * Maps resource names onto the bundle folder, or onto the file system for absolute paths, and
 * reads and writes XML property lists. getInstance builds the shared instance and runs its init.
 * The lookup overrides send relative paths through bundleResourcePath or the bundle path and check
 * absolute paths with stat. The readers resolve a name with fullPathForFilename, load its bytes
 * and hand them to a PropertyList parser.
 */
#include "platform/FileUtilsApple.h"

#include <sys/stat.h>

#include <new>

#include "base/Log.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformFolders.h"
#include "platform/PropertyList.h"

namespace kite {

// The shared pointer is set before init runs, so during init getInstance returns the instance
// being initialised. A failed init deletes it, clears the pointer and returns null, and a later
// call tries again.
FileUtils* FileUtils::getInstance() {
    if (!s_sharedFileUtils) {
        FileUtilsApple* instance = new (std::nothrow) FileUtilsApple();
        if (!instance) {
            kite::log("FileUtils: out of memory creating the file utilities");
            return nullptr;
        }
        s_sharedFileUtils = instance;
        if (!instance->init()) {
            delete instance;
            s_sharedFileUtils = nullptr;
            kite::log("FileUtils: the file utilities failed to initialise");
        }
    }
    return s_sharedFileUtils;
}

FileUtilsApple::FileUtilsApple() = default;

FileUtilsApple::~FileUtilsApple() = default;

std::string FileUtilsApple::getWritablePath() const {
    return PlatformFolders::getDocumentsPath();
}

namespace {

// True when stat succeeds, whether the path is a file or a folder.
bool pathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The property list in the file as `parse` (PropertyList::parseMap or
// parseVector) reads it; a file that cannot be read gives an empty result, and
// one that cannot be parsed whatever the parser left, each with a log line.
template <typename Container>
Container readPropertyList(const FileUtils& files, const std::string& filename,
                           bool (*parse)(const char*, size_t, Container&, std::string&)) {
    Container result;
    const std::string fullPath = files.fullPathForFilename(filename);
    const Data data = files.getDataFromFile(fullPath);
    // A name that does not resolve gives an empty path; when the read then fails, the log line
    // shows "(no name)".
    if (data.isNull()) {
        kite::log("Cannot read the property list %s", fullPath.empty() ? "(no name)" : fullPath.c_str());
        return result;
    }
    std::string error;
    // On a parse failure the partly filled result is still returned.
    if (!parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()), result,
               error)) {
        kite::log("The property list %s cannot be read: %s", fullPath.c_str(), error.c_str());
    }
    return result;
}

} // namespace

std::string FileUtilsApple::bundleResourcePath(const std::string& directory,
                                               const std::string& filename) const {
    if (filename.empty()) return std::string();
    // Directory "fonts" and filename "a.ttf" give the bundle path + "fonts/a.ttf". A directory
    // that already ends with "/" gets no second one.
    std::string path = PlatformFolders::getBundlePath() + directory;
    if (!directory.empty() && directory.back() != '/') path += '/';
    path += filename;
    return pathExists(path) ? path : std::string();
}

bool FileUtilsApple::isFileExistInternal(const std::string& path) const {
    if (path.empty()) return false;
    if (path[0] == '/') return pathExists(path);
    // Splits at the last slash, so "images/ui/a.png" looks up "a.png" in the bundle folder
    // "images/ui/". A name with no slash is looked up at the bundle root.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return !bundleResourcePath("", path).empty();
    return !bundleResourcePath(path.substr(0, slash + 1), path.substr(slash + 1)).empty();
}

bool FileUtilsApple::isDirectoryExistInternal(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    if (dirPath[0] == '/') return FileUtils::isDirectoryExistInternal(dirPath);
    // A relative folder is prefixed with the bundle path before the base class checks it.
    return FileUtils::isDirectoryExistInternal(PlatformFolders::getBundlePath() + dirPath);
}

std::string FileUtilsApple::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    // An absolute directory is joined to the filename with no slash added, so it must end with
    // "/".
    if (!directory.empty() && directory[0] == '/') {
        std::string path = directory + filename;
        return pathExists(path) ? path : std::string();
    }
    return bundleResourcePath(directory, filename);
}

std::string FileUtilsApple::searchedFolder(const std::string& directory) const {
    // An absolute directory is searched as given; anything else is taken under the bundle.
    if (!directory.empty() && directory[0] == '/') return directory;
    return PlatformFolders::getBundlePath() + directory;
}

ValueMap FileUtilsApple::getValueMapFromFile(const std::string& filename) const {
    return readPropertyList(*this, filename, &PropertyList::parseMap);
}

ValueMap FileUtilsApple::getValueMapFromData(const char* filedata, int filesize) const {
    ValueMap result;
    std::string error;
    // Null data or a size of zero or less logs and returns an empty map without parsing.
    if (!filedata || filesize <= 0) {
        kite::log("The property list data is empty");
        return result;
    }
    if (!PropertyList::parseMap(filedata, static_cast<size_t>(filesize), result, error)) {
        kite::log("The property list data cannot be read: %s", error.c_str());
    }
    return result;
}

ValueVector FileUtilsApple::getValueVectorFromFile(const std::string& filename) const {
    return readPropertyList(*this, filename, &PropertyList::parseVector);
}

bool FileUtilsApple::writeToFile(const ValueMap& dict, const std::string& fullPath) const {
    std::string xml = PropertyList::toXML(dict);
    // The result is that of writeFileAtomically on the serialised XML.
    return writeFileAtomically(fullPath, xml.data(), xml.size());
}

} // namespace kite

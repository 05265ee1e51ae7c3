#include "base/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Log.h"

namespace kite {

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {

// The missing-file notice flag; process-wide like the instance.
bool s_popupNotify = true;

std::string withTrailingSlash(const std::string& s) {
    if (!s.empty() && s.back() != '/') return s + "/";
    return s;
}

} // namespace

void FileUtils::destroyInstance() {
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

FileUtils::FileUtils() {
    _filenameLookupDict.max_load_factor(1.0f);
    _fullPathCache.max_load_factor(1.0f);
}

FileUtils::~FileUtils() = default;

bool FileUtils::init() {
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

void FileUtils::purgeCachedEntries() {
    _fullPathCache.clear();
}

// ---------------------------------------------------------------------------
// Whole-file reads

namespace {

// Closes the descriptor keeping the errno of what failed before.
int closeKeepingErrno(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

} // namespace

const char* FileUtils::kindOfNonFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "something else";
}

int FileUtils::openRegularFile(const std::string& path, int64_t& size, std::string& notAFile) {
    size = 0;
    notAFile.clear();
    // O_NONBLOCK: a FIFO opens at once, writer or not; O_NOCTTY: a terminal
    // is never taken as the program's own.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd < 0) {
        // A socket, or a device without a driver behind it, refuses the open
        // itself (ENXIO): what has the name still tells what it is.
        const int error = errno;
        if (error != ENOENT && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            notAFile = std::string(kindOfNonFile(st.st_mode)) + ", not a file";
        }
        errno = error;
        return -1;
    }
    if (::fstat(fd, &st) != 0) return closeKeepingErrno(fd);
    if (!S_ISREG(st.st_mode)) {
        notAFile = std::string(kindOfNonFile(st.st_mode)) + ", not a file";
        return closeKeepingErrno(fd);
    }
    // A regular file is read as one opened plainly.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return closeKeepingErrno(fd);
    size = static_cast<int64_t>(st.st_size);
    return fd;
}

int FileUtils::openUsableFile(const std::string& path, int64_t& size) {
    std::string notAFile;
    const int fd = openRegularFile(path, size, notAFile);
    if (fd < 0 && !notAFile.empty()) {
        const int error = errno;
        kite::log("FileUtils: cannot use \"%s\": %s", path.c_str(), notAFile.c_str());
        errno = error;
    }
    return fd;
}

namespace {

// Reads what is left of the open file `fd` into `bytes`: at most `most` + 1
// bytes, so that a file holding more than `most` shows as bytes.size() > most
// without being read to its end. False on a read error, with errno saying
// why and what came before it in `bytes`.
bool readUpToOnePast(int fd, size_t most, std::string& bytes) {
    bytes.clear();
    char block[64 * 1024];
    while (bytes.size() <= most) {
        const size_t want = std::min(sizeof block, most + 1 - bytes.size());
        const ssize_t n = ::read(fd, block, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        bytes.append(block, static_cast<size_t>(n));
    }
    return true;
}

} // namespace

FileUtils::BoundedRead FileUtils::readRegularFileAtMost(const std::string& path, size_t most, std::string& bytes) {
    BoundedRead read;
    bytes.clear();
    const int fd = openRegularFile(path, read.size, read.notAFile);
    if (fd < 0) {
        read.error = errno;
        return read;
    }
    if (static_cast<uint64_t>(read.size) > most) {
        read.outcome = BoundedRead::Outcome::TooLarge;
    } else {
        bytes.reserve(static_cast<size_t>(read.size) + 1);
        if (!readUpToOnePast(fd, most, bytes)) {
            read.error = errno;
            read.outcome = BoundedRead::Outcome::ReadFailed;
        } else if (bytes.size() > most) {
            read.outcome = BoundedRead::Outcome::TooLarge;
            read.grew = true;
            read.size = static_cast<int64_t>(bytes.size());
        } else {
            read.outcome = BoundedRead::Outcome::Read;
        }
    }
    ::close(fd);
    return read;
}

namespace {

// Opens a regular file that holds bytes with the given fopen mode and gives
// its size; null for anything else, with a line when something other than
// a file has the name.
FILE* openForReading(const std::string& path, const char* mode, size_t& size) {
    int64_t fileSize = 0;
    const int fd = FileUtils::openUsableFile(path, fileSize);
    if (fd < 0) return nullptr;
    FILE* fp = fileSize > 0 ? ::fdopen(fd, mode) : nullptr;
    if (!fp) {
        ::close(fd);
        return nullptr;
    }
    size = static_cast<size_t>(fileSize);
    return fp;
}

// Reads the whole file at `fullPath` into a malloc'd buffer with `extra`
// spare bytes after the data. Null when nothing could be read.
unsigned char* readWholeFile(const std::string& fullPath, const char* mode, size_t extra,
                             size_t& readSize) {
    readSize = 0;
    size_t size = 0;
    FILE* fp = openForReading(fullPath, mode, size);
    if (!fp) return nullptr;
    auto* buffer = static_cast<unsigned char*>(std::malloc(size + extra));
    if (!buffer) {
        kite::log("FileUtils: out of memory reading %s (%zu bytes)", fullPath.c_str(), size);
        std::fclose(fp);
        return nullptr;
    }
    readSize = std::fread(buffer, 1, size, fp);
    std::fclose(fp);
    if (readSize == 0) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

} // namespace

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    if (filename.empty()) return std::string();
    size_t size = 0;
    unsigned char* bytes = readWholeFile(fullPathForReading(filename), "rt", 1, size);
    if (!bytes) return std::string();
    bytes[size] = '\0';
    // Stops at the first zero byte of the file, or at the one put behind it.
    std::string text(reinterpret_cast<const char*>(bytes));
    std::free(bytes);
    return text;
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    Data data;
    if (filename.empty()) return data;
    size_t size = 0;
    unsigned char* bytes = readWholeFile(fullPathForReading(filename), "rb", 0, size);
    if (bytes) data.fastSet(bytes, static_cast<int64_t>(size));
    return data;
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode,
                                      int64_t* size) const {
    if (size) *size = 0;
    if (filename.empty() || !mode) return nullptr;
    size_t readSize = 0;
    unsigned char* bytes = readWholeFile(fullPathForReading(filename), mode, 0, readSize);
    if (bytes && size) *size = static_cast<int64_t>(readSize);
    return bytes;
}

// ---------------------------------------------------------------------------
// Resolution

std::string FileUtils::getNewFilename(const std::string& filename) const {
    auto it = _filenameLookupDict.find(filename);
    if (it == _filenameLookupDict.end()) return filename;
    return it->second.asString();
}

std::string FileUtils::getPathForFilename(const std::string& filename,
                                          const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
    std::string file = filename;
    std::string filePath;
    size_t pos = filename.find_last_of('/');
    if (pos != std::string::npos) {
        filePath = filename.substr(0, pos + 1);
        file = filename.substr(pos + 1);
    }
    std::string directory = searchPath + filePath + resolutionDirectory;
    return getFullPathForDirectoryAndFilename(directory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
    std::string path = withTrailingSlash(directory) + filename;
    if (!isFileExistInternal(path)) return std::string();
    return path;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    if (isAbsolutePath(filename)) return filename;

    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) return cached->second;

    const std::string newFilename = getNewFilename(filename);
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    // Not found: the flag is consulted, but nothing is shown in this system.
    (void)isPopupNotify();
    return filename;
}

std::string FileUtils::fullPathForReading(const std::string& filename) const {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath != filename || isAbsolutePath(filename) || isFileExistInternal(filename)) return fullPath;
    noticeMissing(filename);
    return fullPath;
}

void FileUtils::noticeMissing(const std::string& filename) const {
    if (!isPopupNotify() || !_missingNoticed.insert(filename).second) return;
    // Where a reader would look for it, so that a wrong or incomplete
    // resource folder shows itself in the first line that needs it.
    std::string folders;
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            folders += (folders.empty() ? "\"" : ", \"") + searchedFolder(searchPath + resolution) + "\"";
        }
    }
    kite::log("FileUtils: cannot find \"%s\" in the resource folders searched: %s", filename.c_str(),
              folders.empty() ? "(none)" : folders.c_str());
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) const {
    size_t pos = relativeFile.find_last_of('/');
    std::string folder = pos == std::string::npos ? std::string() : relativeFile.substr(0, pos + 1);
    const std::string name = getNewFilename(filename);
    if (!isNameInsideResources(folder, name)) {
        logOnce("FileUtils: %s, named in %s, leaves the resource folders; refused", name.c_str(), relativeFile.c_str());
        return std::string();
    }
    // A full path that stays inside needs no folder in front.
    return isAbsolutePath(name) ? name : folder + name;
}

void FileUtils::logOnce(const char* format, ...) const {
    char line[MAX_LOG_LENGTH];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (_loggedOnce.insert(line).second) log("%s", line);
}

namespace {

// Applies the "." and ".." segments of a path (empty segments are dropped).
// False when a ".." climbs above the path's start.
bool normalizePath(const std::string& path, std::vector<std::string>& segments) {
    segments.clear();
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (segments.empty()) return false;
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    return true;
}

// True when the normalized `path` lies inside the normalized folder `root`.
bool isInside(const std::vector<std::string>& path, const std::string& root) {
    std::vector<std::string> rootSegments;
    if (!normalizePath(root, rootSegments) || rootSegments.size() > path.size()) return false;
    for (size_t i = 0; i < rootSegments.size(); ++i) {
        if (rootSegments[i] != path[i]) return false;
    }
    return true;
}

// The segments joined again, under "/" when the path was absolute.
std::string joinSegments(const std::vector<std::string>& segments, bool absolute) {
    std::string path = absolute ? "/" : "";
    for (size_t i = 0; i < segments.size(); ++i) path += (i ? "/" : "") + segments[i];
    return path;
}

} // namespace

bool FileUtils::liesInSearchedFolder(const std::vector<std::string>& segments) const {
    for (const std::string& searchPath : _searchPathArray) {
        const std::string folder = searchedFolder(searchPath);
        if (isAbsolutePath(folder) && isInside(segments, folder)) return true;
    }
    return false;
}

bool FileUtils::isNameInsideResources(const std::string& folder, const std::string& name) const {
    if (name.empty()) return true; // names the folder itself, which is no file
    if (name.find('\0') != std::string::npos) return false;
    std::vector<std::string> segments;
    if (isAbsolutePath(name)) {
        // By its spelling: a full path into a resource folder, or into the
        // folder of a resource file the program named by its full path.
        if (!normalizePath(name, segments)) return false;
        return liesInSearchedFolder(segments) || (isAbsolutePath(folder) && isInside(segments, folder));
    }
    // Staying within the naming file's own folder is always inside.
    if (normalizePath(name, segments)) return true;
    if (!normalizePath(folder + name, segments)) return false;
    // A relative folder is below every search path: so is the joined name.
    if (!isAbsolutePath(folder)) return true;
    return liesInSearchedFolder(segments);
}

std::string FileUtils::fullPathOfNameInResourceFile(const std::string& name, const std::string& namingFile) const {
    if (name.empty()) return std::string();
    const bool absolute = isAbsolutePath(name);
    // The joined name is checked as a whole: relative, it may not climb
    // above its start; absolute, it lies in a resource folder or beside a
    // naming file the program named by its full path.
    const std::string namingFolder =
        absolute && isAbsolutePath(namingFile) ? namingFile.substr(0, namingFile.rfind('/') + 1) : std::string();
    if (!isNameInsideResources(namingFolder, name)) {
        logOnce("FileUtils: %s, named in %s, leaves the resource folders; refused", name.c_str(),
                namingFile.c_str());
        return std::string();
    }
    // ".." is applied as spelt: after a linked folder it climbs back to the
    // folder that holds the link, never to the parent of the link's target.
    std::vector<std::string> segments;
    normalizePath(name, segments);
    if (segments.empty()) return std::string(); // the folder itself, no file
    const std::string path = joinSegments(segments, absolute);
    if (absolute) {
        if (isFileExistInternal(path)) return path;
        logOnce("FileUtils: %s, named in %s, does not exist", path.c_str(), namingFile.c_str());
        return std::string();
    }
    // Found by resolution only: a relative name the search paths do not
    // hold is never tried in the working directory. Symbolic links inside
    // a resource folder belong to it and are followed wherever they point.
    const std::string fullPath = fullPathForFilename(path);
    if (fullPath == path && !isFileExistInternal(path)) {
        noticeMissing(path);
        return std::string();
    }
    return fullPath;
}

std::string FileUtils::searchFullPathForFilename(const std::string& filename) const {
    if (isAbsolutePath(filename)) return filename;
    std::string path = fullPathForFilename(filename);
    if (path == filename) return std::string();
    return path;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) return;
    auto metadata = dict.find("metadata");
    if (metadata == dict.end()) return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) {
        kite::log("FileUtils: %s is not a lookup dictionary of version 1", fullPath.c_str());
        return;
    }
    auto filenames = dict.find("filenames");
    if (filenames == dict.end()) return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    _fullPathCache.clear();
    _filenameLookupDict = filenameLookupDict;
}

// ---------------------------------------------------------------------------
// Configuration

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    bool existDefault = false;
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();
    for (const std::string& entry : searchResolutionsOrder) {
        if (entry.empty()) existDefault = true;
        _searchResolutionsOrderArray.push_back(withTrailingSlash(entry));
    }
    if (!existDefault) _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::string entry = withTrailingSlash(order);
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), entry);
    } else {
        _searchResolutionsOrderArray.push_back(entry);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const {
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    bool existDefaultRootPath = false;
    _fullPathCache.clear();
    _missingNoticed.clear();
    _loggedOnce.clear();
    _searchPathArray.clear();
    for (const std::string& path : searchPaths) {
        std::string entry = isAbsolutePath(path) ? path : _defaultResRootPath + path;
        entry = withTrailingSlash(entry);
        if (entry == _defaultResRootPath) existDefaultRootPath = true;
        _searchPathArray.push_back(entry);
    }
    if (!existDefaultRootPath) _searchPathArray.push_back(_defaultResRootPath);
}

const std::vector<std::string>& FileUtils::getSearchPaths() const {
    return _searchPathArray;
}

void FileUtils::setPopupNotify(bool notify) {
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const {
    return s_popupNotify;
}

// ---------------------------------------------------------------------------
// Property lists: the platform subclass reads and writes them.

ValueMap FileUtils::getValueMapFromFile(const std::string& /*filename*/) const {
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char* /*filedata*/, int /*filesize*/) const {
    return ValueMap();
}

bool FileUtils::writeToFile(const ValueMap& /*dict*/, const std::string& /*fullPath*/) const {
    return false;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& /*filename*/) const {
    return ValueVector();
}

// ---------------------------------------------------------------------------
// File system

bool FileUtils::isFileExist(const std::string& filename) const {
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    return !searchFullPathForFilename(filename).empty();
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
    struct stat st;
    return ::stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);

    auto cached = _fullPathCache.find(dirPath);
    if (cached != _fullPathCache.end()) return isDirectoryExistInternal(cached->second);

    // "levels" with the resolution directory "hd/" is "levels/hd/".
    const std::string folder = withTrailingSlash(dirPath);
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = searchPath + (resolution.empty() ? dirPath : folder + resolution);
            if (isDirectoryExistInternal(fullPath)) {
                _fullPathCache.emplace(dirPath, fullPath);
                return true;
            }
        }
    }
    return false;
}

} // namespace kite

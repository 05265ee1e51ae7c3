// kite::FileUtils: turns the short resource names the engine and the game use
// ("font.fnt", "sprites/hero.plist") into full paths, reads whole files, and
// offers directory and file operations on the writable folder.
//
// A name goes through the optional lookup dictionary (name -> replacement),
// then is tried under every search path combined with every resolution
// directory; the first existing file wins and is remembered in the full-path
// cache under the requested name. Names found nowhere come back unchanged and
// are not cached.
//
// The class is abstract: the platform subclass (kite::FileUtilsApple) answers
// whether a file exists, finds files in the resource folder, names the
// writable folder and reads and writes property lists. getInstance() makes
// the one process-wide object.
//
// Ownership: the instance belongs to the class; destroyInstance() deletes it
// (the director does this when it is purged). Buffers returned as raw
// pointers come from malloc and belong to the caller, who frees them with
// free(). References returned by the list getters stay valid until the list
// is next changed.
//
// Threads: main thread only, except getDataFromFile with an absolute path,
// which touches no shared state and may run on the texture loader thread.
#pragma once

#include <sys/types.h> // mode_t

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"

namespace kite {

class FileUtils {
public:
    // The process-wide object, created on first use (a FileUtilsApple). When
    // its init fails it is deleted and null is returned; the next call tries
    // again.
    static FileUtils* getInstance();
    // Deletes the instance (if any) and forgets it; the next getInstance()
    // makes a fresh one with empty caches.
    static void destroyInstance();

    virtual ~FileUtils();

    // Forgets every remembered full path.
    virtual void purgeCachedEntries();

    // Whole-file reads. The string stops at the first zero byte; the data
    // holds every byte. Both are empty for an empty name, a file that cannot
    // be opened, or an empty file. A relative name found in no search path
    // is logged once, with the folders searched (see setPopupNotify); a
    // name held by a FIFO, a device, a socket or a folder is read as a file
    // that cannot be used, at once (see openRegularFile), with a line naming
    // it and what it is.
    virtual std::string getStringFromFile(const std::string& filename) const;
    virtual Data getDataFromFile(const std::string& filename) const;
    // Resolves the name, reads the file with the given fopen mode and returns
    // the bytes read (malloc'd, the caller frees them), storing their count in
    // *size. Null (and *size 0) when the file cannot be opened or holds no
    // bytes.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode,
                                       int64_t* size) const;
    // Opens a file to read without waiting on whatever has its name: an
    // open of a FIFO waits for a writer (for ever, and no signal ends it),
    // a device's bytes are no file's, a folder holds none. Only a regular
    // file (symbolic links followed) is kept: its descriptor, close-on-exec
    // and with reads that wait as usual (the caller closes it), and its size
    // in `size`. Otherwise -1: when something else has the name, `notAFile`
    // says what ("a FIFO, not a file", "a folder, not a file", "a device,
    // not a file", "a socket, not a file"); when the name cannot be opened
    // at all, `notAFile` is empty and errno says why. Every reader of the
    // program's files opens through it (resources, sounds, fonts, the
    // settings store, the older save), so each kind is named alike
    // everywhere. Any thread.
    static int openRegularFile(const std::string& path, int64_t& size, std::string& notAFile);
    // openRegularFile for the resource reads: when something other than a
    // file has the name, the line "FileUtils: cannot use "<path>": a FIFO,
    // not a file" (or what else it is) is logged. Same result and errno.
    static int openUsableFile(const std::string& path, int64_t& size);
    // What readRegularFileAtMost found at a path.
    struct BoundedRead {
        enum class Outcome {
            Read,       // the whole file is in `bytes`
            NotOpened,  // no regular file could be opened; `bytes` is empty
            TooLarge,   // it holds more than the bound (see `size`)
            ReadFailed, // a read failed; `bytes` holds what came before it
        };
        Outcome outcome = Outcome::NotOpened;
        // NotOpened: what has the name when it is no regular file ("a FIFO,
        // not a file", as openRegularFile says); empty when the name cannot
        // be opened at all.
        std::string notAFile;
        // TooLarge: the file's size when it was opened (`bytes` is empty);
        // or, when it grew past the bound while it was read (`grew`), the
        // count of bytes read, always the bound plus one (they are in
        // `bytes`), not what the file holds.
        int64_t size = 0;
        bool grew = false;
        // The errno of a failed open (NotOpened) or read (ReadFailed).
        int error = 0;
    };
    // Reads the regular file at `path` (opened through openRegularFile, so
    // nothing else is waited on or read) when it holds at most `most` bytes.
    // A file larger when opened is not read at all; one that grows while it
    // is read is read up to `most` + 1 bytes, the one byte more showing that
    // it holds more, and not to its end. Any thread.
    static BoundedRead readRegularFileAtMost(const std::string& path, size_t most, std::string& bytes);
    // What has a name where a regular file was looked for, by its stat
    // mode, in words: "a folder", "a FIFO", "a socket", "a device", or
    // "something else".
    static const char* kindOfNonFile(mode_t mode);
    // Reads one entry (exact-case name) of a zip archive. Null (and *size 0)
    // when the archive or the entry cannot be read (an archive's name held
    // by something other than a file is logged, as a whole-file read logs
    // it), when the entry is encrypted, or when its declared sizes are
    // implausible (more than 256 MiB, or more than the archive can hold).
    // The bytes are malloc'd and belong to the caller.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath,
                                              const std::string& filename, int64_t* size) const;

    // Name resolution (see the class note). An empty name gives ""; an
    // absolute name comes back unchanged.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    // Reads a lookup dictionary from a property list of the form
    // {metadata: {version: 1}, filenames: {name: replacement, ...}}; any other
    // content leaves the current dictionary in place.
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    // Replaces the lookup dictionary and empties the full-path cache.
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    // The folder of `relativeFile` (up to its last "/") followed by the
    // (looked-up) name: how a resource file (a sheet, a font) names its
    // texture. Such names come from files, so a name whose spelling leaves
    // the resource folders (isNameInsideResources) gives "" and a log line
    // (once). An absolute name that stays inside comes back as it is.
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile) const;
    // Whether a name read from a resource file in `folder` stays inside the
    // resource folders by its spelling: its ".." segments never climb above
    // the folder, or (from there) above the resource folder that holds it,
    // and an absolute name lies inside a resource folder (a search path's
    // folder, or `folder` itself when it is absolute: the program named the
    // resource file by its full path). Symbolic links play no part: a link
    // inside a resource folder belongs to that installation.
    bool isNameInsideResources(const std::string& folder, const std::string& name) const;
    // The full path to load a file by that a resource file names (a sheet
    // its texture, a font its page or image): `name` as joined to the
    // naming file's folder (fullPathFromRelativeFile's result), and
    // `namingFile`, the name the program loaded the naming file by. The
    // spelling is checked again (a relative name never climbs above its
    // start, an absolute one lies inside a resource folder or inside the
    // folder of a naming file named by its full path) and its "." and ".."
    // segments applied as spelt, so that ".." never climbs back out of a
    // linked folder. A relative name must then be found in a resource folder
    // (never in the working directory), an absolute one must exist; symbolic
    // links on the way are followed wherever they point. Otherwise "" and a
    // log line, once per name (a missing relative name as a read notices
    // one).
    std::string fullPathOfNameInResourceFile(const std::string& name, const std::string& namingFile) const;
    // Logs the line unless this object has logged the same line since the
    // search paths last changed: a resource file loaded again and again (a
    // font made for every label) reports what is wrong with it once.
    void logOnce(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // The path with every symbolic link resolved, "" (and errno set) when it
    // cannot be.
    static std::string realPathOf(const std::string& path);

    // Resolution directories, tried in order within each search path. Each
    // entry ends with "/" or is empty; an empty entry is always kept last
    // when the caller gave none. Setting them empties the full-path cache.
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    // Adds one directory at the front or the end; the cache is kept.
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    // Search paths, tried in order. Relative entries are prefixed with the
    // default resource root; the root itself is appended when missing.
    // Setting them empties the full-path cache.
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;

    // The folder the application may write to, ending with "/".
    virtual std::string getWritablePath() const = 0;

    // The missing-file notice flag (process-wide, initially true): while it
    // is set, a read of a name found in no search path logs one line naming
    // the name and the folders searched, the first time that name is asked
    // for. Lookups alone (fullPathForFilename, isFileExist) never log.
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // Property lists. This class reads and writes nothing (empty results,
    // false); the platform subclass implements them.
    virtual ValueMap getValueMapFromFile(const std::string& filename) const;
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize) const;
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename) const;

    // An absolute name is tested directly; any other is looked up through
    // the search paths and resolution directories.
    virtual bool isFileExist(const std::string& filename) const;
    // True when the path begins with "/".
    virtual bool isAbsolutePath(const std::string& path) const;
    // An absolute path is tested directly; a relative one as search path +
    // path + "/" + resolution directory, in resolution order (the first hit
    // is cached under the path).
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    // Creates every missing folder along the path, the part after the last
    // separator included (permissions 0777 less the umask). True when the
    // folder exists afterwards; a failure is logged.
    virtual bool createDirectory(const std::string& dirPath) const;

    // The following three act only strictly inside the writable folder:
    // anything else, any path with a ".." component, and any path whose
    // folder a symbolic link leads out of the writable folder, is refused
    // with a log line and false. (A link that is itself the named entry is
    // removed or renamed as a link.)
    //
    // Removes the folder (which must be named with a trailing "/") and
    // everything in it, without following symbolic links.
    virtual bool removeDirectory(const std::string& dirPath) const;
    virtual bool removeFile(const std::string& filepath) const;
    // Renames path + oldname to path + name; `path` ends with "/".
    virtual bool renameFile(const std::string& path, const std::string& oldname,
                            const std::string& name) const;

    // The size in bytes; 0 for a relative name found nowhere, -1 when the
    // file cannot be examined.
    virtual int64_t getFileSize(const std::string& filepath) const;

    // The full-path cache (requested name -> full path), for reports.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const {
        return _fullPathCache;
    }

protected:
    FileUtils();

    // Puts the default resource root in the search paths and the empty
    // directory in the resolution order.
    virtual bool init();

    // The lookup dictionary's replacement for the name, or the name itself.
    virtual std::string getNewFilename(const std::string& filename) const;
    virtual bool isFileExistInternal(const std::string& path) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    // One trial: the name's own folder part goes between the search path and
    // the resolution directory.
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    // directory + filename when that file exists, else "".
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;
    // The resolved path, or "" when the name is found nowhere.
    virtual std::string searchFullPathForFilename(const std::string& filename) const;

    // The name resolved for a read; a relative name found nowhere is
    // noticed (logged once) and comes back unchanged.
    std::string fullPathForReading(const std::string& filename) const;
    // Logs, once per name while the notice flag is set, that a relative name
    // is in none of the folders searched.
    void noticeMissing(const std::string& filename) const;
    // The folder a trial directory (search path plus resolution directory)
    // stands for, as a message names it and as the spelling of a full path
    // is compared with: the directory itself here; the platform subclass
    // looks relative ones up in the bundle.
    virtual std::string searchedFolder(const std::string& directory) const { return directory; }

    // True when `path` lies strictly inside the writable folder, climbs
    // nowhere and is not led out of it by a symbolic link; otherwise logs
    // why `operation` was refused.
    bool isInsideWritablePath(const std::string& path, const char* operation) const;
    // Whether the normalized segments of a full path lie inside the folder
    // of one of the search paths.
    bool liesInSearchedFolder(const std::vector<std::string>& segments) const;

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::string _defaultResRootPath;
    // Filled by lookups, which are logically const.
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    // Names already reported missing, and lines logOnce has logged; both
    // emptied when the search paths change.
    mutable std::unordered_set<std::string> _missingNoticed;
    mutable std::unordered_set<std::string> _loggedOnce;

    static FileUtils* s_sharedFileUtils;
};

} // namespace kite

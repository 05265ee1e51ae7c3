#include "platform/UserDefault.h"

#include <fcntl.h>     // open: O_NONBLOCK, so that a FIFO in the file's place cannot hang the start
#include <tinyxml2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformFolders.h"
#include "platform/PropertyList.h"

namespace kite {

namespace {

constexpr const char* kFileName = "UserDefault.plist";
// The last good file before the current one, replaced on every write.
constexpr const char* kPreviousSuffix = ".previous";
constexpr const char* kLegacyFileName = "UserDefault.xml";
// Entries of the settings file's root dictionary.
constexpr const char* kValuesKey = "values";
constexpr const char* kTakenKey = "legacyKeysTaken";

// The largest settings file read. The store's own files take a few
// kilobytes; anything far larger is not one of them, and reading it would
// only cost the memory and the time.
constexpr off_t kMostFileBytes = 16 * 1024 * 1024;

UserDefault* s_userDefault = nullptr;
std::string s_xmlFilePath;
bool s_exitHookInstalled = false;

void flushAtExit() {
    if (s_userDefault) s_userDefault->flush();
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Like the C library's atoi, but clamped instead of undefined on overflow.
int textToInteger(const char* text) {
    errno = 0;
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// An unused name beside `path` for keeping a damaged file.
std::string asideName(const std::string& path) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    for (int n = 1; fileExists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// True when every text in the value (strings, at any depth of its
// containers, and map keys) is XML text: what a property list that strict
// readers accept may hold. An embedded NUL fails too, so no text is cut.
bool holdsOnlyValidText(const Value& value) {
    switch (value.getType()) {
    case Value::Type::STRING:
        return StringUtils::isValidXMLText(value.asString());
    case Value::Type::VECTOR:
        for (const Value& item : value.asValueVector()) {
            if (!holdsOnlyValidText(item)) return false;
        }
        return true;
    case Value::Type::MAP:
        for (const auto& [key, item] : value.asValueMap()) {
            if (!StringUtils::isValidXMLText(key) || !holdsOnlyValidText(item)) return false;
        }
        return true;
    case Value::Type::INT_KEY_MAP:
        for (const auto& entry : value.asIntKeyMap()) {
            if (!holdsOnlyValidText(entry.second)) return false;
        }
        return true;
    default:
        return true;
    }
}

enum class FileRead { Read, Missing, NotAFile, TooLarge, Unreadable };

// Reads a whole settings file: a regular file (links followed) of at most
// kMostFileBytes. Anything else cannot be read: a device such as /dev/zero,
// a FIFO (opened without blocking, never read) or a folder is NotAFile; a
// file past the bound, which the store never writes, is TooLarge, so that
// reading it costs neither the memory nor the time. `why` says why.
FileRead readSettingsFile(const std::string& path, std::string& bytes, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        if (errno == ENOENT) return FileRead::Missing;
        // A socket, or a device with no driver behind it, refuses the open
        // itself (ENXIO); what is there still tells.
        struct stat st;
        if (errno != EACCES && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            why = std::string("it is ") + FileUtils::kindOfNonFile(st.st_mode) + ", not a regular file";
            return FileRead::NotAFile;
        }
        return FileRead::Unreadable;
    }
    struct stat st;
    FileRead result = FileRead::Read;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        result = FileRead::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        why = std::string("it is ") + FileUtils::kindOfNonFile(st.st_mode) + ", not a regular file";
        result = FileRead::NotAFile;
    } else if (st.st_size > kMostFileBytes) {
        why = "it holds " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(kMostFileBytes) +
              " a settings file may";
        result = FileRead::TooLarge;
    } else {
        bytes.resize(static_cast<size_t>(st.st_size) + 1);
        size_t used = 0;
        // One byte more than the size, so that a file that grew shows.
        while (used < bytes.size()) {
            const ssize_t n = ::read(fd, &bytes[used], bytes.size() - used);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                result = FileRead::Unreadable;
                break;
            }
            if (n == 0) break;
            used += static_cast<size_t>(n);
            if (used == bytes.size() && bytes.size() <= static_cast<size_t>(kMostFileBytes)) {
                bytes.resize(std::min(bytes.size() * 2, static_cast<size_t>(kMostFileBytes) + 1));
            }
        }
        if (result == FileRead::Read && used > static_cast<size_t>(kMostFileBytes)) {
            why = "it grew past the " + std::to_string(kMostFileBytes) + " bytes a settings file may hold";
            result = FileRead::TooLarge;
        }
        bytes.resize(result == FileRead::Read ? used : 0);
    }
    ::close(fd);
    return result;
}

// The settings file's text for the values and the keys taken from the old
// XML file.
std::string settingsText(const ValueMap& values, const std::set<std::string>& taken) {
    ValueMap root;
    root[kValuesKey] = Value(values);
    ValueVector list;
    list.reserve(taken.size());
    for (const std::string& key : taken) list.emplace_back(key);
    root[kTakenKey] = Value(std::move(list));
    return PropertyList::toXML(root);
}

// Parses a settings file: its "values" dictionary and the keys already
// taken from the old XML file. The store reads its own files strictly: it
// knows what it writes, so anything else in them (an unknown element or
// root entry, a key without a value, text between entries) is damage, as
// malformed XML is. False, with the reason, when it is damaged.
bool parseSettings(const std::string& bytes, ValueMap& values, std::set<std::string>& taken, std::string& error) {
    ValueMap root;
    if (!PropertyList::parseMapStrictly(bytes.data(), bytes.size(), root, error)) return false;
    auto found = root.find(kValuesKey);
    if (found == root.end() || found->second.getType() != Value::Type::MAP) {
        error = "it holds no settings";
        return false;
    }
    auto listed = root.find(kTakenKey);
    if (listed != root.end() && listed->second.getType() != Value::Type::VECTOR) {
        error = "its list of keys taken from the old file is not a list";
        return false;
    }
    if (root.size() != (listed == root.end() ? 1u : 2u)) {
        error = "it holds an entry the store never writes";
        return false;
    }
    values = std::move(found->second.asValueMap());
    if (listed != root.end()) {
        for (const Value& key : listed->second.asValueVector()) {
            if (key.getType() != Value::Type::STRING) {
                error = "its list of keys taken from the old file holds something other than keys";
                values.clear();
                return false;
            }
            if (StringUtils::isValidXMLText(key.asString())) taken.insert(key.asString());
        }
    }
    // Whatever the store takes in it must be able to write back: written
    // afresh a file can grow (each raw ">" becomes "&gt;", other
    // indentation), and values whose file would pass the read bound could
    // never be saved again, run after run. Such a file is not one the
    // store wrote.
    const size_t written = settingsText(values, taken).size();
    if (written > static_cast<size_t>(kMostFileBytes)) {
        error = "written back it would hold " + std::to_string(written) + " bytes, more than the " +
                std::to_string(kMostFileBytes) + " a settings file may";
        values.clear();
        taken.clear();
        return false;
    }
    return true;
}

// Moves a damaged file aside under a new name (never deleting it). The new
// name, or empty (with the reason in `failure`) when it could not be moved.
// A file that is a symbolic link is moved aside where the link leads, so the
// link stays for the copy written back.
std::string keepAside(const std::string& path, std::string& failure) {
    std::string file;
    if (!linkedFile(path, file, failure)) return std::string();
    std::string aside = asideName(file);
    if (std::rename(file.c_str(), aside.c_str()) == 0) return aside;
    failure = std::strerror(errno);
    return std::string();
}

// The temporary files of writes cut short by a crash, beside the file that a
// link at `path` leads to, where the writes went.
void removeLeftoversOfWrites(const std::string& path) {
    std::string file;
    std::string why;
    if (linkedFile(path, file, why)) removeLeftoverTemporaryFiles(file);
}

} // namespace

// --- instance -------------------------------------------------------------

UserDefault* UserDefault::getInstance() {
    if (!s_userDefault) {
        initXMLFilePath();
        if (!s_exitHookInstalled) {
            // The exit hook logs when a write fails, so the log's sink must
            // still exist when it runs: statics made before the hook is
            // registered are destroyed after it runs.
            kite::setLogSink(kite::setLogSink(nullptr));
            std::atexit(flushAtExit);
            s_exitHookInstalled = true;
        }
        s_userDefault = new (std::nothrow) UserDefault();
        if (!s_userDefault) kite::log("UserDefault: out of memory creating the settings store");
    }
    return s_userDefault;
}

UserDefault* UserDefault::sharedUserDefault() {
    return getInstance();
}

void UserDefault::destroyInstance() {
    if (!s_userDefault) return;
    s_userDefault->flush();
    delete s_userDefault;
    s_userDefault = nullptr;
}

void UserDefault::onEnterBackground() {
    if (s_userDefault) s_userDefault->flush();
}

UserDefault::UserDefault() {
    _filePath = PlatformFolders::getDocumentsPath() + kFileName;
    _previousPath = _filePath + kPreviousSuffix;
    load();
}

UserDefault::~UserDefault() = default;

const std::string& UserDefault::getXMLFilePath() {
    return s_xmlFilePath;
}

// --- the settings file ----------------------------------------------------

void UserDefault::load() {
    _values.clear();
    _migratedKeys.clear();
    _unreadablePath.clear();
    _previousIsACopy = false;
    _previousRefusal.clear();
    _goodBytes.clear();
    _haveGoodBytes = false;
    _loadedFromFile = false;
    // Writes that a killed process left unfinished; the files themselves are whole.
    removeLeftoversOfWrites(_filePath);
    removeLeftoversOfWrites(_previousPath);

    // Why the settings file could not serve, for the log line of the fallback.
    std::string lost = "it is missing";
    bool damaged = false;
    std::string bytes;
    std::string why;
    const FileRead read = readSettingsFile(_filePath, bytes, why);
    if (read == FileRead::Unreadable || read == FileRead::NotAFile) {
        // It may hold progress newer than the previous copy: it is
        // never written over, moved or deleted; a later run reads it.
        _unreadablePath = _filePath;
        kite::log("UserDefault: cannot open or read %s: %s; it is not replaced, and nothing is "
                  "saved in this run",
                  _filePath.c_str(), why.c_str());
        loadPreviousForReading();
        return;
    }
    if (read == FileRead::Read || read == FileRead::TooLarge) {
        // The store never writes a file past the bound: one that is has
        // been damaged (or is not the store's), like one that does not parse.
        std::string error = why;
        if (read == FileRead::Read && parseSettings(bytes, _values, _migratedKeys, error)) {
            dropInvalidText(_filePath);
            // What the next write keeps as the previous copy: the values
            // as read, written afresh, never the file's own bytes, which
            // may hold what a strict reader refuses (or what was dropped).
            _goodBytes = toFileText();
            _haveGoodBytes = true;
            _loadedFromFile = true;
            return;
        }
        _values.clear();
        _migratedKeys.clear();
        // Keep the damaged file for inspection; never delete saved progress.
        std::string failure;
        const std::string aside = keepAside(_filePath, failure);
        lost = "it is damaged (" + error + "); " +
               (aside.empty() ? "it could not be moved aside (" + failure + ")" : "kept it as " + aside);
        damaged = true;
    }
    loadPreviousCopy(lost, damaged);
}

bool UserDefault::readPreviousCopy(ValueMap& values, std::set<std::string>& taken, std::string& failure) const {
    std::string bytes;
    const FileRead read = readSettingsFile(_previousPath, bytes, failure);
    if (read == FileRead::Missing) failure = "it is missing";
    if (read != FileRead::Read && read != FileRead::TooLarge) return false;
    if (read == FileRead::Read && parseSettings(bytes, values, taken, failure)) return true;
    values.clear();
    taken.clear();
    failure = "it is damaged (" + failure + ")";
    return false;
}

void UserDefault::loadPreviousCopy(const std::string& lost, bool damaged) {
    std::string previous;
    std::string why;
    const FileRead read = readSettingsFile(_previousPath, previous, why);
    if (read == FileRead::Missing) {
        // A fresh install has neither file: nothing to say.
        if (damaged) {
            kite::log("UserDefault: the settings file %s: %s; there is no previous copy, the store starts empty",
                      _filePath.c_str(), lost.c_str());
        }
        return;
    }
    if (read == FileRead::NotAFile) {
        // A folder or a device holds no progress: it is left alone, and the
        // settings are saved without a previous copy.
        kite::log("UserDefault: the settings file %s: %s; the previous copy %s is no copy (%s): it is left alone, "
                  "and the store starts empty",
                  _filePath.c_str(), lost.c_str(), _previousPath.c_str(), why.c_str());
        return;
    }
    if (read == FileRead::Unreadable) {
        // Progress that cannot be read now is never replaced; a later run reads it.
        _unreadablePath = _previousPath;
        kite::log("UserDefault: the settings file %s: %s; the previous copy %s cannot be opened or read (%s): "
                  "the store starts empty, and nothing is saved in this run",
                  _filePath.c_str(), lost.c_str(), _previousPath.c_str(), why.c_str());
        return;
    }
    std::string error = why;
    if (read == FileRead::TooLarge || !parseSettings(previous, _values, _migratedKeys, error)) {
        _values.clear();
        _migratedKeys.clear();
        // Kept aside as well, before a write replaces it.
        std::string failure;
        const std::string aside = keepAside(_previousPath, failure);
        const std::string kept = aside.empty() ? "could not be moved aside (" + failure + ")" : "was kept as " + aside;
        kite::log("UserDefault: the settings file %s: %s; the previous copy is unusable too (%s): %s %s; "
                  "the store starts empty",
                  _filePath.c_str(), lost.c_str(), error.c_str(), _previousPath.c_str(), kept.c_str());
        return;
    }
    _previousIsACopy = true;
    dropInvalidText(_previousPath);
    restoreFromPreviousCopy(lost);
}

void UserDefault::restoreFromPreviousCopy(const std::string& lost) {
    // Recovered: the previous copy becomes the settings file again at once,
    // so that the next run finds a current file and no later write can
    // replace the only good copy before this one is on disk.
    _goodBytes = toFileText();
    _haveGoodBytes = true;
    _loadedFromFile = false;
    _dirty = true;
    const bool written = flush();
    kite::log("UserDefault: the settings file %s: %s; loaded the previous good copy %s and %s", _filePath.c_str(),
              lost.c_str(), _previousPath.c_str(),
              written ? "wrote it back as the settings file" : "could not write it back yet (it stays pending)");
}

void UserDefault::loadPreviousForReading() {
    std::string failure;
    if (!readPreviousCopy(_values, _migratedKeys, failure)) {
        kite::log("UserDefault: no usable previous copy %s either (%s); the store starts empty",
                  _previousPath.c_str(), failure.c_str());
        return;
    }
    dropInvalidText(_previousPath);
    kite::log("UserDefault: loaded the previous good copy %s for this run", _previousPath.c_str());
}

bool UserDefault::fallBackToPreviousCopy(const std::string& why, const std::function<bool()>& accept) {
    // Only values read from the settings file itself have another copy to
    // fall back to; a store that already runs on the previous copy has none.
    if (!_loadedFromFile || !_unreadablePath.empty()) return false;
    ValueMap values;
    std::set<std::string> taken;
    std::string failure;
    if (!readPreviousCopy(values, taken, failure)) {
        kite::log("UserDefault: the settings file %s: %s; the previous copy %s cannot stand in for it: %s",
                  _filePath.c_str(), why.c_str(), _previousPath.c_str(), failure.c_str());
        return false;
    }
    _previousIsACopy = true;
    // The store answers from the previous copy while the caller looks; it
    // goes back to the file's values unless the caller takes it.
    std::swap(values, _values);
    std::swap(taken, _migratedKeys);
    const bool wasDirty = _dirty;
    _trying = true;
    dropInvalidText(_previousPath);
    const bool accepted = accept ? accept() : false;
    _trying = false;
    if (!accepted) {
        std::swap(values, _values);
        std::swap(taken, _migratedKeys);
        _dirty = wasDirty;
        return false;
    }
    std::string asideFailure;
    const std::string aside = keepAside(_filePath, asideFailure);
    restoreFromPreviousCopy(why + "; " +
                            (aside.empty() ? "it could not be moved aside (" + asideFailure + ")" : "kept it as " + aside));
    return true;
}

bool UserDefault::dropInvalidText(const std::string& source) {
    bool dropped = false;
    for (auto it = _values.begin(); it != _values.end();) {
        if (StringUtils::isValidXMLText(it->first) && holdsOnlyValidText(it->second)) {
            ++it;
            continue;
        }
        kite::log("UserDefault: dropped an entry of %s whose key or text is not valid UTF-8 XML text",
                  source.c_str());
        it = _values.erase(it);
        // The next write leaves it out.
        _dirty = true;
        dropped = true;
    }
    return dropped;
}

std::string UserDefault::toFileText() const {
    return settingsText(_values, _migratedKeys);
}

bool UserDefault::previousCopyPlace(std::string& place) {
    // The previous copy may be a link, as the settings file may: it is
    // written where the link leads, and the link stays. But what it leads to
    // is only ever replaced when it is a copy of settings, or nothing yet:
    // a player's file, a folder or a device (a link to /dev/null) is not the
    // store's to replace. When there is no place for a copy, the settings
    // are saved without one; a save is never lost for it.
    std::string why;
    std::string refusal;
    struct stat st;
    if (!linkedFile(_previousPath, place, why)) {
        refusal = "its link cannot be followed (" + why + ")";
    } else if (::lstat(place.c_str(), &st) != 0) {
        std::string folder = place.substr(0, place.find_last_of('/') + 1);
        struct stat holder;
        if (errno == ENOENT && ::stat(folder.empty() ? "." : folder.c_str(), &holder) == 0 &&
            S_ISDIR(holder.st_mode)) {
            return true; // nothing there yet, in a folder that exists
        }
        refusal = place == _previousPath ? std::string(std::strerror(errno))
                                         : "its link leads to " + place + ", which cannot be made (" +
                                               std::strerror(errno) + ")";
    } else if (!S_ISREG(st.st_mode)) {
        refusal = (place == _previousPath ? "it is " : "its link leads to " + place + ", ") +
                  FileUtils::kindOfNonFile(st.st_mode) + ", which is left alone";
    } else if (_previousIsACopy) {
        return true;
    } else {
        std::string bytes;
        ValueMap values;
        std::set<std::string> taken;
        std::string error;
        const FileRead read = readSettingsFile(place, bytes, error);
        if (read == FileRead::Read && parseSettings(bytes, values, taken, error)) {
            _previousIsACopy = true;
            return true;
        }
        if (read == FileRead::Read || read == FileRead::TooLarge) {
            // Not a copy of settings: kept under a new name where it lies,
            // as a damaged settings file is, and the copy takes its place.
            std::string failure;
            const std::string aside = keepAside(_previousPath, failure);
            if (!aside.empty()) {
                kite::log("UserDefault: %s is no copy of settings (%s); kept it as %s", _previousPath.c_str(),
                          error.c_str(), aside.c_str());
                return true;
            }
            refusal = "it is no copy of settings (" + error + ") and could not be moved aside (" + failure + ")";
        } else {
            refusal = "it cannot be read (" + error + "), so it is left as it is";
        }
    }
    // Said once a run for each reason, not at every save.
    if (refusal != _previousRefusal) {
        kite::log("UserDefault: no previous copy can be kept as %s: %s; the settings are saved without one",
                  _previousPath.c_str(), refusal.c_str());
        _previousRefusal = refusal;
    }
    place.clear();
    return false;
}

bool UserDefault::writeFile() {
    std::string xml = toFileText();
    // A file past the read bound would be refused by every later run, which
    // would then save nothing at all: the store never writes one. (What it
    // read, it can write back: a file that would grow past the bound is
    // refused as it is read.)
    const size_t most = static_cast<size_t>(kMostFileBytes);
    assert(!_haveGoodBytes || _goodBytes.size() <= most);
    if (xml.size() > most) {
        kite::log("UserDefault: %s would hold %zu bytes, more than the %zu a settings file may; nothing is written",
                  _filePath.c_str(), xml.size(), most);
        return false;
    }
    // A player may keep the file elsewhere and link it here: the write
    // replaces the file the link leads to, never the link, so the link
    // stays and what it leads to holds the new settings.
    std::string file;
    std::string why;
    if (!linkedFile(_filePath, file, why)) {
        kite::log("UserDefault: the link at %s cannot be followed (%s); nothing is written", _filePath.c_str(),
                  why.c_str());
        return false;
    }
    // The file about to be replaced becomes the previous good copy first, so
    // whenever the process stops, one of the two is whole and the previous
    // copy is at most one write old. When it cannot be written, the file is
    // not replaced either: a previous copy left two or more writes behind is
    // one that a later fallback would roll the player back to without a word.
    std::string previous;
    if (_haveGoodBytes && previousCopyPlace(previous)) {
        if (!writeFileAtomically(previous, _goodBytes.data(), _goodBytes.size())) {
            kite::log("UserDefault: could not keep the previous settings as %s, so %s is not replaced either",
                      _previousPath.c_str(), _filePath.c_str());
            return false;
        }
        _previousIsACopy = true;
    }
    if (!writeFileAtomically(file, xml.data(), xml.size())) return false;
    _goodBytes = std::move(xml);
    _haveGoodBytes = true;
    return true;
}

bool UserDefault::flush() {
    if (!_dirty) return true;
    if (_trying) {
        kite::log("UserDefault: nothing is written while the previous copy is being looked at");
        return false;
    }
    if (!_unreadablePath.empty()) {
        // It may hold progress this store never saw; a later run reads it.
        kite::log("UserDefault: %s could not be read when the store started; not replacing it, "
                  "the changes stay pending",
                  _unreadablePath.c_str());
        return false;
    }
    if (!writeFile()) {
        kite::log("UserDefault: the settings could not be saved to %s; they stay pending",
                  _filePath.c_str());
        return false;
    }
    _dirty = false;
    return true;
}

const Value* UserDefault::find(const char* key) const {
    if (!key) return nullptr;
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

void UserDefault::store(const char* key, Value&& value) {
    if (_trying) {
        kite::log("UserDefault: nothing is stored while the previous copy is being looked at");
        return;
    }
    if (!key) {
        kite::log("UserDefault: a value without a key is not stored");
        return;
    }
    // The file is a property list: text that is not UTF-8, or holds
    // characters XML 1.0 forbids, would make it one that strict readers refuse.
    if (!StringUtils::isValidXMLText(key) || !holdsOnlyValidText(value)) {
        kite::log("UserDefault: a key or text that is not valid UTF-8 XML text is not stored");
        return;
    }
    auto it = _values.find(key);
    if (it == _values.end() || it->second != value) {
        _values[key] = std::move(value);
        _dirty = true;
    }
    supersedeLegacyValue(key);
}

// --- the old XML file -----------------------------------------------------

void UserDefault::initXMLFilePath() {
    s_xmlFilePath = PlatformFolders::getCachesPath() + kLegacyFileName;
}

bool UserDefault::isXMLFileExist() {
    if (s_xmlFilePath.empty()) return false;
    // Only a regular file of a settings file's size is one: a FIFO or a
    // device in its place would hang or exhaust the reading at every get.
    const int fd = ::open(s_xmlFilePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMostFileBytes;
    ::close(fd);
    return usable;
}

tinyxml2::XMLElement* UserDefault::getXMLNodeForKey(const char* key, tinyxml2::XMLDocument* doc) {
    if (!key || !isXMLFileExist()) return nullptr;
    FileUtils* files = FileUtils::getInstance();
    std::string text = files ? files->getStringFromFile(s_xmlFilePath) : std::string();
    if (text.empty()) {
        kite::log("can not read xml file");
        return nullptr;
    }
    tinyxml2::XMLElement* root = nullptr;
    if (doc->Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS) root = doc->RootElement();
    if (!root) {
        kite::log("read root node error");
        return nullptr;
    }
    tinyxml2::XMLElement* node = root->FirstChildElement();
    if (!node) {
        // Every value has been taken over.
        std::remove(s_xmlFilePath.c_str());
        return nullptr;
    }
    for (; node; node = node->NextSiblingElement()) {
        if (std::strcmp(node->Name(), key) == 0) return node;
    }
    return nullptr;
}

bool UserDefault::deleteNode(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* node) {
    if (!node) return false;
    tinyxml2::XMLNode* parent = node->Parent();
    if (parent) parent->DeleteChild(node);
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc->Print(&printer);
    return writeFileAtomically(s_xmlFilePath, printer.CStr(),
                               static_cast<size_t>(printer.CStrSize() - 1));
}

bool UserDefault::migrateLegacyValue(const char* key, Value::Type kind) {
    // A look at the previous copy only reads what that copy holds.
    if (_trying) return false;
    if (!key || _migratedKeys.count(key) || !StringUtils::isValidXMLText(key)) return false;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* node = getXMLNodeForKey(key, &doc);
    if (!node) return false;
    const tinyxml2::XMLNode* first = node->FirstChild();
    if (!first) {
        // An empty element carries no value: drop it, the store answers.
        deleteNode(&doc, node);
        return false;
    }
    const char* text = first->Value();
    Value value;
    switch (kind) {
    case Value::Type::BOOLEAN:
        value = Value(std::strcmp(text, "true") == 0);
        break;
    case Value::Type::INTEGER:
        value = Value(textToInteger(text));
        break;
    default:
        value = Value(text);
        break;
    }
    if (!holdsOnlyValidText(value)) {
        // Left in the old file, never taken into the store.
        kite::log("UserDefault: the old value of a key is not valid UTF-8 XML text; it is not taken over");
        return false;
    }
    // The old value wins over the store's. It is made durable, with the
    // mark that keeps it from being taken again, before the old copy goes.
    _values[key] = std::move(value);
    _migratedKeys.insert(key);
    _dirty = true;
    if (flush()) deleteNode(&doc, node);
    return true;
}

void UserDefault::supersedeLegacyValue(const char* key) {
    if (_migratedKeys.count(key)) return;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* node = getXMLNodeForKey(key, &doc);
    if (!node) return;
    // The new value (already stored) and the mark become durable first, so
    // neither a crash nor a failed rewrite of the old file can bring the
    // stale value back.
    _migratedKeys.insert(key);
    _dirty = true;
    if (flush()) deleteNode(&doc, node);
}

// --- getters and setters --------------------------------------------------

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    migrateLegacyValue(key, Value::Type::BOOLEAN);
    const Value* v = find(key);
    return v ? v->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    migrateLegacyValue(key, Value::Type::INTEGER);
    const Value* v = find(key);
    return v ? v->asInt() : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    migrateLegacyValue(key, Value::Type::STRING);
    const Value* v = find(key);
    return v ? v->asString() : defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    store(key, Value(value));
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    store(key, Value(value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    store(key, Value(value));
}

} // namespace kite

#include "platform/UserDefault.h"

#include <tinyxml2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>
#include <vector>

#include "base/FileUtils.h"  // readRegularFileAtMost: a FIFO in a file's place never hangs the start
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

// The largest settings file read: a file past it is not read to its end,
// so it costs neither the memory nor the time, and it is damage. It stands
// above the write bound, so every file the store writes is read back. What
// is read is parsed and written afresh, and taken in only when that written
// form is within the write bound (parseSettings); written afresh a file can
// grow (each raw ">" becomes "&gt;") or shrink (less white space between
// entries, a reference such as "&#65;" written as its character). So a
// file's size on disk does not decide: one in the mebibyte between the two
// bounds is read, and taken in when its written form fits.
constexpr off_t kMostFileBytes = 16 * 1024 * 1024;
// The most a settings file's written form may hold, both when a file is
// taken in (its values written afresh) and when the store writes one, so
// that every file it writes is taken in by the next run. No room is kept
// under it for the program's own values: when a run's values do not fit
// beside those read, leaveOutValuesRead makes room.
constexpr off_t kMostTakenOrWrittenBytes = 15 * 1024 * 1024;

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

// An unused name beside `path` for keeping a file ("damaged", or "kept"
// for a whole one whose largest values were left out).
std::string asideName(const std::string& path, const char* why = "damaged") {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + "." + why + "-" + stamp;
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
    // What the store takes in, it writes afresh as it was read: as the
    // previous copy that its next write keeps, and as the file kept aside
    // when values read are left out to fit (leaveOutValuesRead, which saves
    // the run's own values whatever was read). Each must be a file the next
    // run can take in, so the written form of what is read must be within
    // the write bound. Written afresh a file can grow (each raw ">" becomes
    // "&gt;", other indentation), so its size on disk does not tell. Such a
    // file is not one the store wrote.
    const size_t written = settingsText(values, taken).size();
    if (written > static_cast<size_t>(kMostTakenOrWrittenBytes)) {
        error = "written back it would hold " + std::to_string(written) + " bytes, more than the " +
                std::to_string(kMostTakenOrWrittenBytes) +
                " a settings file may hold when it is written";
        values.clear();
        taken.clear();
        return false;
    }
    return true;
}

enum class FileRead { Read, Missing, NotAFile, NoPlace, Unreadable, Damaged };

// Reads the settings file at `path` and parses it as settings: a regular
// file (links followed) of at most kMostFileBytes. Read: `values` and
// `taken` hold what it holds. Otherwise both are empty and `why` says why:
// a device such as /dev/zero, a FIFO (opened without blocking, never read),
// a socket or a folder is NotAFile; a link that loops, leads through a file
// or names a path too long is NoPlace, where no file can ever be; a file
// past the bound, which the store never writes (it is not read to its end,
// so it costs neither the memory nor the time), or one that does not parse
// as settings is Damaged.
FileRead readSettings(const std::string& path, ValueMap& values, std::set<std::string>& taken, std::string& why) {
    using Outcome = FileUtils::BoundedRead::Outcome;
    values.clear();
    taken.clear();
    std::string bytes;
    const FileUtils::BoundedRead read =
        FileUtils::readRegularFileAtMost(path, static_cast<size_t>(kMostFileBytes), bytes);
    switch (read.outcome) {
    case Outcome::NotOpened:
        if (!read.notAFile.empty()) {
            why = "it is " + read.notAFile;
            return FileRead::NotAFile;
        }
        why = std::strerror(read.error);
        if (read.error == ENOENT) return FileRead::Missing;
        if (read.error == ELOOP || read.error == ENOTDIR || read.error == ENAMETOOLONG) return FileRead::NoPlace;
        return FileRead::Unreadable;
    case Outcome::ReadFailed:
        why = std::strerror(read.error);
        return FileRead::Unreadable;
    case Outcome::TooLarge:
        why = read.grew ? "it grew while it was read, past the " + std::to_string(kMostFileBytes) +
                              " bytes a settings file may hold when it is read"
                        : "it holds " + std::to_string(read.size) + " bytes, more than the " +
                              std::to_string(kMostFileBytes) + " a settings file may hold when it is read";
        return FileRead::Damaged;
    case Outcome::Read:
        break;
    }
    if (!parseSettings(bytes, values, taken, why)) {
        values.clear();
        taken.clear();
        return FileRead::Damaged;
    }
    return FileRead::Read;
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

// Whether the file at `path` reads as settings: a file the store wrote.
bool holdsSettings(const std::string& path) {
    std::string why;
    ValueMap values;
    std::set<std::string> taken;
    return readSettings(path, values, taken, why) == FileRead::Read;
}

// The temporary files of writes cut short by a crash, beside the file that a
// link at `path` leads to, where the writes went. Beside a link's end only
// when what is there is the store's own, a copy of settings: the link may
// lead to a player's notes.txt, and a notes.txt.tmpABCDEF beside it is theirs.
void removeLeftoversOfWrites(const std::string& path) {
    std::string file;
    std::string why;
    if (!linkedFile(path, file, why)) return;
    if (file == path || holdsSettings(file)) removeLeftoverTemporaryFiles(file);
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
    _setThisRun.clear();
    _goodBytes.clear();
    _haveGoodBytes = false;
    _loadedFromFile = false;
    // Writes that a killed process left unfinished; the files themselves are whole.
    removeLeftoversOfWrites(_filePath);
    removeLeftoversOfWrites(_previousPath);

    // Why the settings file could not serve, for the log line of the fallback.
    std::string lost = "it is missing";
    bool damaged = false;
    std::string why;
    const FileRead read = readSettings(_filePath, _values, _migratedKeys, why);
    if (read == FileRead::Unreadable || read == FileRead::NotAFile || read == FileRead::NoPlace) {
        // It may hold progress newer than the previous copy: it is
        // never written over, moved or deleted; a later run reads it.
        _unreadablePath = _filePath;
        kite::log("UserDefault: cannot open or read %s: %s; it is not replaced, and nothing is "
                  "saved in this run",
                  _filePath.c_str(), why.c_str());
        loadPreviousForReading();
        return;
    }
    if (read == FileRead::Read) {
        dropInvalidText(_filePath);
        // What the next write keeps as the previous copy: the values as
        // read, written afresh, never the file's own bytes, which may hold
        // what a strict reader refuses (or what was dropped).
        _goodBytes = toFileText();
        _haveGoodBytes = true;
        _loadedFromFile = true;
        return;
    }
    if (read == FileRead::Damaged) {
        // Keep the damaged file for inspection; never delete saved progress.
        std::string failure;
        const std::string aside = keepAside(_filePath, failure);
        lost = "it is damaged (" + why + "); " +
               (aside.empty() ? "it could not be moved aside (" + failure + ")" : "kept it as " + aside);
        damaged = true;
    }
    loadPreviousCopy(lost, damaged);
}

bool UserDefault::readPreviousCopy(ValueMap& values, std::set<std::string>& taken, std::string& failure) const {
    const FileRead read = readSettings(_previousPath, values, taken, failure);
    if (read == FileRead::Missing) failure = "it is missing";
    if (read == FileRead::Damaged) failure = "it is damaged (" + failure + ")";
    return read == FileRead::Read;
}

void UserDefault::loadPreviousCopy(const std::string& lost, bool damaged) {
    std::string why;
    const FileRead read = readSettings(_previousPath, _values, _migratedKeys, why);
    if (read == FileRead::Missing) {
        // A fresh install has neither file: nothing to say.
        if (damaged) {
            kite::log("UserDefault: the settings file %s: %s; there is no previous copy, the store starts empty",
                      _filePath.c_str(), lost.c_str());
        }
        return;
    }
    if (read == FileRead::NotAFile || read == FileRead::NoPlace) {
        // A folder or a device holds no progress, nor does a link that leads
        // where no file can be: it is left alone, and the settings are
        // saved without a previous copy.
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
    if (read == FileRead::Damaged) {
        // Kept aside as well, before a write replaces it.
        std::string failure;
        const std::string aside = keepAside(_previousPath, failure);
        const std::string kept = aside.empty() ? "could not be moved aside (" + failure + ")" : "was kept as " + aside;
        kite::log("UserDefault: the settings file %s: %s; the previous copy is unusable too (%s): %s %s; "
                  "the store starts empty",
                  _filePath.c_str(), lost.c_str(), why.c_str(), _previousPath.c_str(), kept.c_str());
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
        ValueMap values;
        std::set<std::string> taken;
        std::string error;
        const FileRead read = readSettings(place, values, taken, error);
        if (read == FileRead::Read) {
            _previousIsACopy = true;
            return true;
        }
        if (read == FileRead::Damaged) {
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
    refusePreviousCopy(refusal);
    place.clear();
    return false;
}

void UserDefault::refusePreviousCopy(const std::string& why) {
    // Said once a run for each reason, not at every save.
    if (why == _previousRefusal) return;
    kite::log("UserDefault: no previous copy can be kept as %s: %s; the settings are saved without one",
              _previousPath.c_str(), why.c_str());
    _previousRefusal = why;
}

bool UserDefault::leaveOutValuesRead(std::string& xml) {
    const size_t most = static_cast<size_t>(kMostTakenOrWrittenBytes);
    // What was read that this run did not set, what takes the most room
    // first (as one entry written alone takes it; the written form is
    // measured again until it fits): values, and the keys taken from the
    // old file once that file is gone, when they keep nothing from coming
    // back.
    struct Read {
        size_t room;
        std::string key;
        bool taken;
    };
    std::vector<Read> read;
    const size_t emptySize = PropertyList::toXML(ValueMap()).size();
    for (const auto& [key, value] : _values) {
        if (!_setThisRun.count(key)) {
            read.push_back({PropertyList::toXML(ValueMap{{key, value}}).size() - emptySize, key, false});
        }
    }
    if (!isXMLFileExist()) {
        for (const std::string& key : _migratedKeys) {
            if (!_setThisRun.count(key)) read.push_back({key.size() + 16, key, true});
        }
    }
    std::sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.room > b.room; });
    ValueMap kept = _values;
    std::set<std::string> keptTaken = _migratedKeys;
    size_t estimate = xml.size();
    size_t next = 0;
    std::string fitting = xml;
    while (fitting.size() > most) {
        if (next == read.size()) return false;
        for (; next < read.size() && estimate > most; ++next) {
            estimate -= std::min(estimate, read[next].room);
            if (read[next].taken) {
                keptTaken.erase(read[next].key);
            } else {
                kept.erase(read[next].key);
            }
        }
        fitting = settingsText(kept, keptTaken);
        estimate = fitting.size();
    }
    // What is left out stays on disk: the file as it stands is kept aside
    // first, under a new name beside it.
    std::string file;
    std::string why;
    if (!_haveGoodBytes || !linkedFile(_filePath, file, why)) return false;
    const std::string aside = asideName(file, "kept");
    if (!writeFileAtomically(aside, _goodBytes.data(), _goodBytes.size())) return false;
    std::string names;
    for (size_t i = 0; i < next && i < 3; ++i) names += (i ? ", " : "") + read[i].key;
    if (next > 3) names += " and " + std::to_string(next - 3) + " more";
    kite::log("UserDefault: %s would hold %zu bytes, more than the %zu a settings file may hold when it is written; "
              "left out what was read that takes the most room and was not set in this run (%s), the file as it "
              "stood kept as %s",
              _filePath.c_str(), xml.size(), most, names.c_str(), aside.c_str());
    _values = std::move(kept);
    _migratedKeys = std::move(keptTaken);
    xml = std::move(fitting);
    return true;
}

bool UserDefault::writeFile() {
    std::string xml = toFileText();
    // A file the store would not take in is never written, or every later
    // run would set it aside. (What it read is within the same bound: a
    // file that is not is refused as it is read.) When the values of this
    // run do not fit beside those read, the values read that take the most
    // room are left out, kept on disk; only values set in this run that
    // alone pass the bound stop the write.
    const size_t most = static_cast<size_t>(kMostTakenOrWrittenBytes);
    assert(!_haveGoodBytes || _goodBytes.size() <= most);
    if (xml.size() > most && !leaveOutValuesRead(xml)) {
        kite::log("UserDefault: %s would hold %zu bytes, more than the %zu a settings file may hold when it is "
                  "written; nothing is written",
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
    // copy is at most one write old. Where no copy can be kept, or its write
    // fails (a folder nothing can be made in), the settings are still saved:
    // their own write is atomic, so the file is never lost for want of a
    // copy. Each save tries the copy again; why it failed is said once.
    std::string previous;
    if (_haveGoodBytes && previousCopyPlace(previous)) {
        std::string failure;
        if (writeFileAtomically(previous, _goodBytes.data(), _goodBytes.size(), failure)) {
            _previousIsACopy = true;
        } else {
            refusePreviousCopy("it cannot be written (" + failure + ")");
        }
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
    _setThisRun.insert(key);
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
    int64_t size = 0;
    std::string notAFile;
    const int fd = FileUtils::openRegularFile(s_xmlFilePath, size, notAFile);
    if (fd < 0) return false;
    ::close(fd);
    return size <= kMostFileBytes;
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
    _setThisRun.insert(key);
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

#include "platform/UserDefault.h"

#include <tinyxml2.h>
#include <sys/stat.h>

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

// Reads a whole file. False, with errno set, when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& bytes) {
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return false;
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0) bytes.append(chunk, n);
    const bool readError = std::ferror(fp) != 0;
    std::fclose(fp);
    if (readError) {
        errno = EIO;
        return false;
    }
    return true;
}

// Parses a settings file: its "values" dictionary and the keys already
// taken from the old XML file. False, with the reason, when it is damaged.
bool parseSettings(const std::string& bytes, ValueMap& values, std::set<std::string>& taken, std::string& error) {
    ValueMap root;
    if (!PropertyList::parseMap(bytes.data(), bytes.size(), root, error)) return false;
    auto found = root.find(kValuesKey);
    if (found == root.end() || found->second.getType() != Value::Type::MAP) {
        error = "it holds no settings";
        return false;
    }
    values = std::move(found->second.asValueMap());
    auto listed = root.find(kTakenKey);
    if (listed != root.end() && listed->second.getType() == Value::Type::VECTOR) {
        for (const Value& key : listed->second.asValueVector()) {
            if (key.getType() == Value::Type::STRING && StringUtils::isValidXMLText(key.asString())) {
                taken.insert(key.asString());
            }
        }
    }
    return true;
}

// Moves a damaged file aside under a new name (never deleting it). The new
// name, or empty (with the reason in `failure`) when it could not be moved.
std::string keepAside(const std::string& path, std::string& failure) {
    std::string aside = asideName(path);
    if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
    failure = std::strerror(errno);
    return std::string();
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
    _goodBytes.clear();
    _haveGoodBytes = false;
    // Writes that a killed process left unfinished; the files themselves are whole.
    removeLeftoverTemporaryFiles(_filePath);
    removeLeftoverTemporaryFiles(_previousPath);

    // Why the settings file could not serve, for the log line of the fallback.
    std::string lost = "it is missing";
    bool damaged = false;
    if (fileExists(_filePath)) {
        std::string bytes;
        if (!readWholeFile(_filePath, bytes)) {
            if (errno != ENOENT) {
                // It may hold progress newer than the previous copy: it is
                // never written over, moved or deleted; a later run reads it.
                _unreadablePath = _filePath;
                kite::log("UserDefault: cannot open or read %s: %s; it is not replaced, and nothing is "
                          "saved in this run",
                          _filePath.c_str(), std::strerror(errno));
                loadPreviousForReading();
                return;
            }
        } else {
            std::string error;
            if (parseSettings(bytes, _values, _migratedKeys, error)) {
                // Text that is not XML text is not kept, not even in the previous copy.
                _goodBytes = dropInvalidText(_filePath) ? toFileText() : std::move(bytes);
                _haveGoodBytes = true;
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
    }
    loadPreviousCopy(lost, damaged);
}

void UserDefault::loadPreviousCopy(const std::string& lost, bool damaged) {
    if (!fileExists(_previousPath)) {
        // A fresh install has neither file: nothing to say.
        if (damaged) {
            kite::log("UserDefault: the settings file %s: %s; there is no previous copy, the store starts empty",
                      _filePath.c_str(), lost.c_str());
        }
        return;
    }
    std::string previous;
    if (!readWholeFile(_previousPath, previous)) {
        // Progress that cannot be read now is never replaced; a later run reads it.
        _unreadablePath = _previousPath;
        kite::log("UserDefault: the settings file %s: %s; the previous copy %s cannot be opened or read (%s): "
                  "the store starts empty, and nothing is saved in this run",
                  _filePath.c_str(), lost.c_str(), _previousPath.c_str(), std::strerror(errno));
        return;
    }
    std::string error;
    if (!parseSettings(previous, _values, _migratedKeys, error)) {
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
    dropInvalidText(_previousPath);
    // Recovered: the previous copy becomes the settings file again at once,
    // so that the next run finds a current file and no later write can
    // replace the only good copy before this one is on disk.
    _goodBytes = toFileText();
    _haveGoodBytes = true;
    _dirty = true;
    const bool written = flush();
    kite::log("UserDefault: the settings file %s: %s; loaded the previous good copy %s and %s", _filePath.c_str(),
              lost.c_str(), _previousPath.c_str(),
              written ? "wrote it back as the settings file" : "could not write it back yet (it stays pending)");
}

void UserDefault::loadPreviousForReading() {
    std::string previous;
    std::string error;
    if (!fileExists(_previousPath) || !readWholeFile(_previousPath, previous) ||
        !parseSettings(previous, _values, _migratedKeys, error)) {
        _values.clear();
        _migratedKeys.clear();
        kite::log("UserDefault: no usable previous copy %s either; the store starts empty", _previousPath.c_str());
        return;
    }
    dropInvalidText(_previousPath);
    kite::log("UserDefault: loaded the previous good copy %s for this run", _previousPath.c_str());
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
    ValueMap root;
    root[kValuesKey] = Value(_values);
    ValueVector taken;
    taken.reserve(_migratedKeys.size());
    for (const std::string& key : _migratedKeys) taken.emplace_back(key);
    root[kTakenKey] = Value(std::move(taken));
    return PropertyList::toXML(root);
}

bool UserDefault::writeFile() {
    std::string xml = toFileText();
    // The file about to be replaced becomes the previous good copy first, so
    // whenever the process stops, one of the two is whole and the previous
    // copy is at most one write old. When it cannot be kept, the file is not
    // replaced either: a previous copy left two or more writes behind is one
    // that a later fallback would roll the player back to without a word.
    if (_haveGoodBytes && !writeFileAtomically(_previousPath, _goodBytes.data(), _goodBytes.size())) {
        kite::log("UserDefault: could not keep the previous settings as %s, so %s is not replaced either",
                  _previousPath.c_str(), _filePath.c_str());
        return false;
    }
    if (!writeFileAtomically(_filePath, xml.data(), xml.size())) return false;
    _goodBytes = std::move(xml);
    _haveGoodBytes = true;
    return true;
}

bool UserDefault::flush() {
    if (!_dirty) return true;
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
    FILE* fp = std::fopen(s_xmlFilePath.c_str(), "r");
    if (!fp) return false;
    std::fclose(fp);
    return true;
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

// kite::UserDefault: the persistent key/value store for small settings and
// saved progress: booleans, integers and strings under string keys.
//
// The values live in memory and in one XML property list, "UserDefault.plist"
// in the documents folder (kite::PlatformFolders), which is loaded when the
// store is created and replaced atomically when written (the temporary
// files of writes cut short by a crash are removed when it is loaded,
// beside a link's end only when a copy of settings is there). Setters only
// change memory; the file is written:
//   - by flush() (the game calls it after saving);
//   - by onEnterBackground(), which the application object calls when the
//     application goes to the background;
//   - by destroyInstance() (the director's purge) and, as a safety net, at
//     process exit (std::exit or a return from main) while an instance
//     still exists.
// Every write first keeps the file it replaces as "UserDefault.plist.previous"
// (itself written atomically), so the previous good settings are on disk
// beside the current ones, one write behind at most.
// Either file may be a symbolic link to a file kept elsewhere: writes
// replace the file the link leads to (a dangling link's too, when its
// folder exists), never the link, and a damaged file is moved aside there.
// The previous copy's place is only ever written when it holds nothing or
// a copy of settings: a file that is none is moved aside first, and a
// folder, FIFO, socket or device (a link to /dev/null), or a link that
// loops or leads nowhere a file can be made, is left alone. There, and
// when the copy's write fails (a folder nothing can be made in), the
// settings are saved without a previous copy (logged once a run): the
// settings file's own write is atomic, so a session is never lost for
// want of a copy. A copy that could not be written stays as it was, older.
// The store reads no file past 16 MiB, and takes in a file only when its
// written form (its values written afresh, which can grow: each raw ">"
// becomes "&gt;") holds at most 15 MiB, the most it ever writes: a file
// past either bound is damage. So every file it wrote is read back by the
// next run. When the values of a run do not fit beside those read, what
// was read that takes the most room and was not set in this run is left
// out, the file as it stood kept aside first (logged); only values set in
// this run that alone pass the bound stop a write, which then writes
// nothing and fails until they fit again.
// The store reads its own files strictly: anything in them that it never
// writes (an unknown element, a key without a value, text between entries,
// malformed XML) means damage. When the file is missing or damaged (it is
// then moved aside under a new name, never deleted), the store loads the
// previous copy, says so in the log and writes it back as the file at once;
// it starts empty only when there is no previous copy that parses (a
// damaged one is moved aside too; a folder, a device, or a link that loops
// or leads where no file can be, in its place is left alone). A settings
// file that is there but cannot be read (permissions, no free file
// descriptor, an I/O error, or something other than a regular file, such
// as a FIFO or a device) may hold progress newer than its
// previous copy: the store reads the previous copy for this run but never
// replaces the file, every flush failing with a log line, so that a later
// run can read it. The same holds for a previous copy that cannot be read
// when the settings file is missing or damaged.
// Damage that still reads well (a changed digit) only the caller can see,
// by its own check; fallBackToPreviousCopy then offers the previous copy.
// Keys and texts must be valid UTF-8 holding only characters XML 1.0 allows
// (no NUL, no control characters but tab, line feed and carriage return, no
// U+FFFE or U+FFFF): entries of a file that are not are dropped (logged) as
// it is loaded, and setters refuse them (logged).
//
// Older versions kept the settings in "UserDefault.xml" in the caches folder
// (an XML root element with one child element per key, the text being the
// value). Every get and set first looks there: a value found is taken over
// into the store (it wins over the store's value), made durable, and its
// element removed from the old file; the old file is deleted once it is
// empty. A key whose value has been taken over or overwritten is remembered
// in the store file and never taken from the old file again, even when the
// old file could not be rewritten.
//
// Ownership: the instance belongs to the class (getInstance creates it,
// destroyInstance deletes it). Main thread only.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "base/Value.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace kite {

class UserDefault {
public:
    // The store, created (and its file loaded) on first use.
    static UserDefault* getInstance();
    // The same as getInstance.
    static UserDefault* sharedUserDefault();
    // Writes pending changes, deletes the store and forgets it. The next
    // getInstance() loads the values again from the file.
    static void destroyInstance();
    // For the application object: call when the application enters the
    // background. Writes pending changes when a store exists; creates none.
    static void onEnterBackground();

    // The value stored under the key, or the default when there is none (or
    // the key is null). A value of another kind is converted as
    // kite::Value converts it.
    bool getBoolForKey(const char* key, bool defaultValue = false);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");

    // Stores the value under the key, replacing any earlier value of any kind.
    // A null key is ignored (logged).
    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes the values to the file when something changed since the last
    // write. False (logged) when the write failed, or when the file or its
    // previous copy could not be read at start-up; the changes then stay
    // pending.
    bool flush();

    // For a caller whose own check finds the values read from the settings
    // file wrong (a digest over them that does not match): offers the
    // previous copy in their place. `accept` is called while the getters
    // answer from the previous copy (nothing can be stored or written
    // meanwhile); when it returns true, the settings file is moved aside as
    // damaged (`why` says why, in the log line) and the previous copy
    // becomes the store's values and is written back as the file, as for a
    // file that does not parse; pending changes go with the file's values.
    // Otherwise the store answers from the file's values again. False, and
    // `accept` never called, when the values did not come from the file
    // (they are the previous copy already) or the previous copy is missing,
    // unreadable or damaged (logged).
    bool fallBackToPreviousCopy(const std::string& why, const std::function<bool()>& accept);

    // The settings file, and the old XML file, of the current instance.
    const std::string& getFilePath() const { return _filePath; }
    static const std::string& getXMLFilePath();

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

protected:
    UserDefault();
    ~UserDefault();

    // Builds the old XML file's path from the caches folder.
    static void initXMLFilePath();
    // Whether the old XML file can be opened for reading.
    static bool isXMLFileExist();
    // Parses the old file into `doc` and returns the element for the key, or
    // null. Deletes the file when its root holds no element.
    static tinyxml2::XMLElement* getXMLNodeForKey(const char* key, tinyxml2::XMLDocument* doc);
    // Removes the element from the document and saves the document back.
    // False when the save failed.
    static bool deleteNode(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* node);

private:
    void load();
    // The fallback when the settings file is missing or damaged (`lost` says
    // which, for the log): loads the previous copy and writes it back as the
    // file, or starts empty.
    void loadPreviousCopy(const std::string& lost, bool damaged);
    // The fallback when the settings file is there but unreadable: the
    // previous copy's values, for reading only.
    void loadPreviousForReading();
    // Reads and parses the previous copy. False, with the reason, when it is
    // missing, unreadable or damaged.
    bool readPreviousCopy(ValueMap& values, std::set<std::string>& taken, std::string& failure) const;
    // With the previous copy's values loaded: writes them back as the
    // settings file at once and logs why (`lost`).
    void restoreFromPreviousCopy(const std::string& lost);
    // Drops (logged) the loaded entries whose key or text is not XML text.
    // True when it dropped any.
    bool dropInvalidText(const std::string& source);
    // The settings file's text for the values in memory.
    std::string toFileText() const;
    // Where the previous copy is written (the end of its chain of links):
    // true when nothing is there yet in a folder that exists, or a copy of
    // settings is, or a file that is none was moved aside (logged). False,
    // with `place` empty and the reason logged once, when there is no place
    // for a copy (a folder, a device, a FIFO, a file that cannot be read or
    // moved aside, a link that leads nowhere a file can be made): the
    // settings are then saved without one.
    bool previousCopyPlace(std::string& place);
    // Logs why no previous copy is kept, unless that was the last reason
    // logged.
    void refusePreviousCopy(const std::string& why);
    // Keeps the last good file as the previous copy, then writes the values.
    bool writeFile();
    // For a write whose text `xml` passes the bound: leaves out what was
    // read and not set in this run (values, and keys taken from an old file
    // that is gone), what takes the most room first, until the text fits,
    // after keeping the file as it stood aside (logged), and puts the text
    // that fits in `xml`. False when it cannot: values set in this run alone
    // would pass the bound, or the file could not be kept.
    bool leaveOutValuesRead(std::string& xml);
    // Takes the old file's value for the key over into the store, when there
    // is one to take. True when a value was taken (then it is in _values).
    bool migrateLegacyValue(const char* key, Value::Type kind);
    // Removes the old file's element for the key before a set, making sure
    // the stale value can never come back.
    void supersedeLegacyValue(const char* key);
    // What every setter does: refuses a null key (logged); otherwise stores
    // the value (the store turns dirty only when the value changed) and
    // supersedes the old file's value for the key.
    void store(const char* key, Value&& value);
    const Value* find(const char* key) const;

    std::string _filePath;
    std::string _previousPath;
    // The bytes of the last good settings file (read or written): what the
    // next write keeps as the previous copy.
    std::string _goodBytes;
    bool _haveGoodBytes = false;
    ValueMap _values;
    // Keys never to be taken from the old file again.
    std::set<std::string> _migratedKeys;
    bool _dirty = false;
    // The values came from the settings file itself (not its previous copy).
    bool _loadedFromFile = false;
    // fallBackToPreviousCopy is showing the previous copy to its caller.
    bool _trying = false;
    // What is at the previous copy's place is known to be a copy of
    // settings (read as one, or written by this store).
    bool _previousIsACopy = false;
    // Why no previous copy could be kept, as last logged.
    std::string _previousRefusal;
    // Keys whose values this run set (or took from the old file): what a
    // write that would pass the bound never leaves out.
    std::set<std::string> _setThisRun;
    // A file (the settings or its previous copy) that exists but could not
    // be read when the store started: nothing is written in this run, so it
    // is never replaced. Empty when both could be read.
    std::string _unreadablePath;
};

} // namespace kite

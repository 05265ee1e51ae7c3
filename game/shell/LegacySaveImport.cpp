#include "shell/LegacySaveImport.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "base/FileUtils.h"  // readRegularFileAtMost: a FIFO or device in the save's place is never waited on
#include "base/Log.h"
#include "platform/PlatformFolders.h"
#include "platform/UserDefault.h"

namespace {

enum class LegacyKind { kInteger, kBoolean, kIndexedBoolean };

struct LegacyName {
    const char* name;
    LegacyKind kind;
    // kIndexedBoolean: indexes 0 to count - 1 exist.
    int count;
};

// The recognised names in matching order: the first one a key contains wins.
const LegacyName kLegacyNames[] = {
    {"BestScore", LegacyKind::kInteger, 0},
    {"BestWavesSurvived", LegacyKind::kInteger, 0},
    {"TotalKills", LegacyKind::kInteger, 0},
    {"TotalHeadshotKills", LegacyKind::kInteger, 0},
    {"TotalBodyshotKills", LegacyKind::kInteger, 0},
    {"TotalLegshotKills", LegacyKind::kInteger, 0},
    {"TotalThrowingKills", LegacyKind::kInteger, 0},
    {"TotalFallingKills", LegacyKind::kInteger, 0},
    {"TotalBombieKills", LegacyKind::kInteger, 0},
    {"TotalHeadKills", LegacyKind::kInteger, 0},
    {"TotalMultiKills", LegacyKind::kInteger, 0},
    {"TotalChainKills", LegacyKind::kInteger, 0},
    {"TotalCriticalKills", LegacyKind::kInteger, 0},
    {"TotalHeadJuggleKills", LegacyKind::kInteger, 0},
    {"TotalHeadBowlingKills", LegacyKind::kInteger, 0},
    {"StageUnlocked", LegacyKind::kIndexedBoolean, 3},
    {"MusicUnlocked", LegacyKind::kIndexedBoolean, 10},
    {"TutorialDone", LegacyKind::kBoolean, 0},
    {"SavegameWave", LegacyKind::kInteger, 0},
    {"SavegameScore", LegacyKind::kInteger, 0},
    {"SavegameStage", LegacyKind::kInteger, 0},
    {"SavegameLives", LegacyKind::kInteger, 0},
    {"SavegameMaxLives", LegacyKind::kInteger, 0},
    {"SavegameBullets", LegacyKind::kInteger, 0},
    {"SavegameMaxBullets", LegacyKind::kInteger, 0},
    {"SavegameKills", LegacyKind::kInteger, 0},
    {"SavegameHeadshotKills", LegacyKind::kInteger, 0},
    {"SavegameBodyshotKills", LegacyKind::kInteger, 0},
    {"SavegameLegshotKills", LegacyKind::kInteger, 0},
    {"SavegameThrowingKills", LegacyKind::kInteger, 0},
    // Before "SavegameFallingKills", which it contains.
    {"SavegameFallingKillsInRow", LegacyKind::kInteger, 0},
    {"SavegameFallingKills", LegacyKind::kInteger, 0},
    {"SavegameBombieKills", LegacyKind::kInteger, 0},
    {"SavegameCriticalKills", LegacyKind::kInteger, 0},
    {"SavegameHeadJuggleKills", LegacyKind::kInteger, 0},
    {"SavegameHeadBowlingKills", LegacyKind::kInteger, 0},
    {"SavegameNewHighscoreMsgDone", LegacyKind::kBoolean, 0},
    // Taken into the store although nothing in this game reads these two.
    {"FVTotalWaves", LegacyKind::kInteger, 0},
    {"FVEveryWaves", LegacyKind::kInteger, 0},
    // Statistics and the last track played, which the game reads.
    {"TotalBackKills", LegacyKind::kInteger, 0},
    {"LastPlayedMusicTrack", LegacyKind::kInteger, 0},
    {"UnlockMusicBombieKills", LegacyKind::kInteger, 0},
    {"UnlockMusicFallingKills", LegacyKind::kInteger, 0},
};

// The decimal prefix as the C library's atoi reads it (leading white space,
// a sign, digits), but clamped where atoi's overflow is undefined.
int legacyInteger(const std::string& text) {
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// An older save is a few dozen short lines; a file far larger is none, and
// reading it (a sparse file of gigabytes) would only hold up the start.
constexpr int64_t kMostLegacySaveBytes = 64 * 1024;

// The bytes of the older save at `path`, read only when it is a regular file
// within the bound. False when there is none to read: nothing is said of a
// missing file (most installations never had one), a line of anything else.
bool ReadLegacySaveBytes(const std::string& path, std::string& bytes) {
    using Outcome = kite::FileUtils::BoundedRead::Outcome;
    const kite::FileUtils::BoundedRead read =
        kite::FileUtils::readRegularFileAtMost(path, static_cast<size_t>(kMostLegacySaveBytes), bytes);
    switch (read.outcome) {
    case Outcome::NotOpened:
        if (!read.notAFile.empty()) {
            kite::log("ImportLegacySave: cannot use \"%s\": %s; the game starts without it", path.c_str(),
                      read.notAFile.c_str());
        } else if (read.error != ENOENT) {
            kite::log("ImportLegacySave: cannot open \"%s\": %s; the game starts without it", path.c_str(),
                      std::strerror(read.error));
        }
        return false;
    case Outcome::TooLarge:
        // Of a file that grew past the bound while it was read, only the
        // bytes read are known (the bound and one), not what it holds.
        if (read.grew) {
            kite::log("ImportLegacySave: \"%s\" grew while it was read, past the %lld bytes an older save may "
                      "hold; the game starts without it",
                      path.c_str(), static_cast<long long>(kMostLegacySaveBytes));
        } else {
            kite::log("ImportLegacySave: \"%s\" holds %lld bytes, more than the %lld an older save may; the game "
                      "starts without it",
                      path.c_str(), static_cast<long long>(read.size), static_cast<long long>(kMostLegacySaveBytes));
        }
        return false;
    case Outcome::ReadFailed:
        // What was read before the error stands; it is as good as the rest.
        kite::log("ImportLegacySave: %s could not be read to its end: %s", path.c_str(), std::strerror(read.error));
        return true;
    case Outcome::Read:
        break;
    }
    return true;
}

// Whether the store holds the key, whatever the kind of its value: a missing
// key answers each default, a stored one the same value twice.
bool storeHolds(kite::UserDefault* store, const char* key) {
    return store->getBoolForKey(key, false) == store->getBoolForKey(key, true);
}

} // namespace

bool ReadLegacyLine(std::FILE* file, std::string& line) {
    line.clear();
    bool tooLong = false;
    int c = std::getc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n' && c != '\r' && c != '\0'; c = std::getc(file)) {
        if (line.size() < kMaxLegacyLineLength) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
    }
    if (tooLong) line.clear();
    return true;
}

void SplitLegacyLine(const std::string& line, std::string& key, std::string& value) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return;
    key = line.substr(0, equals);
    value = line.substr(equals + 1);
}

bool ParseLegacyIndex(const std::string& key, int& index) {
    if (key.empty()) return false;
    const char last = key.back();
    if (last < '0' || last > '9') return false;
    index = last - '0';
    return true;
}

bool ConvertLegacyLine(const std::string& line, LegacySaveEntry& entry) {
    if (line.find('=') == std::string::npos) return false;
    std::string key;
    std::string value;
    SplitLegacyLine(line, key, value);
    for (const LegacyName& name : kLegacyNames) {
        if (key.find(name.name) == std::string::npos) continue;
        switch (name.kind) {
        case LegacyKind::kInteger:
            entry.key = name.name;
            entry.value = kite::Value(legacyInteger(value));
            return true;
        case LegacyKind::kBoolean:
            entry.key = name.name;
            entry.value = kite::Value(value == "true");
            return true;
        case LegacyKind::kIndexedBoolean: {
            int index = 0;
            // A key naming no flag of the list imports nothing.
            if (!ParseLegacyIndex(key, index) || index >= name.count) return false;
            entry.key = std::string(name.name) + std::to_string(index);
            entry.value = kite::Value(value == "true");
            return true;
        }
        }
    }
    return false;
}

std::vector<LegacySaveEntry> ReadLegacySave(std::FILE* file) {
    std::vector<LegacySaveEntry> entries;
    std::string line;
    LegacySaveEntry entry;
    while (ReadLegacyLine(file, line)) {
        if (ConvertLegacyLine(line, entry)) entries.push_back(entry);
    }
    return entries;
}

int ImportLegacySave() {
    const std::string path = kite::PlatformFolders::getDocumentsPath() + "game.dat";
    kite::log("ImportLegacySave: %s", path.c_str());
    std::string bytes;
    if (!ReadLegacySaveBytes(path, bytes) || bytes.empty()) return 0;
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    if (file == nullptr) {
        kite::log("ImportLegacySave: cannot read %s: %s", path.c_str(), std::strerror(errno));
        return 0;
    }
    std::vector<LegacySaveEntry> entries = ReadLegacySave(file);
    std::fclose(file);

    kite::UserDefault* store = kite::UserDefault::getInstance();
    if (store == nullptr) {
        kite::log("ImportLegacySave: no settings store; nothing imported");
        return 0;
    }
    // Later lines win, as the old game read them; each key once, in the order
    // it first came.
    std::vector<LegacySaveEntry> last;
    std::unordered_map<std::string, size_t> position;
    for (LegacySaveEntry& entry : entries) {
        auto found = position.find(entry.key);
        if (found != position.end()) {
            last[found->second].value = std::move(entry.value);
        } else {
            position.emplace(entry.key, last.size());
            last.push_back(std::move(entry));
        }
    }
    int written = 0;
    for (const LegacySaveEntry& entry : last) {
        // A value the store holds is newer than the old file.
        if (storeHolds(store, entry.key.c_str())) continue;
        if (entry.value.getType() == kite::Value::Type::BOOLEAN) {
            store->setBoolForKey(entry.key.c_str(), entry.value.asBool());
        } else {
            store->setIntegerForKey(entry.key.c_str(), entry.value.asInt());
        }
        ++written;
    }
    if (written > 0) kite::log("ImportLegacySave: %d values taken from the older save", written);
    return written;
}

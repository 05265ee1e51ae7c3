// The reader of the older text save "game.dat" on arbitrary bytes: every
// entry it returns is a key the import may write, with a value of that key's
// kind, and there are never more entries than "key=value" lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "shell/LegacySaveImport.h"

namespace {

// The keys the import writes, split by the kind of their value.
struct ImportKeys {
    std::set<std::string> integers;
    std::set<std::string> booleans;
    ImportKeys() {
        for (const char* key :
             {"BestScore", "BestWavesSurvived", "TotalKills", "TotalHeadshotKills", "TotalBodyshotKills",
              "TotalLegshotKills", "TotalThrowingKills", "TotalFallingKills", "TotalBombieKills", "TotalHeadKills",
              "TotalMultiKills", "TotalChainKills", "TotalCriticalKills", "TotalHeadJuggleKills",
              "TotalHeadBowlingKills", "SavegameWave", "SavegameScore", "SavegameStage", "SavegameLives",
              "SavegameMaxLives", "SavegameBullets", "SavegameMaxBullets", "SavegameKills",
              "SavegameHeadshotKills", "SavegameBodyshotKills", "SavegameLegshotKills", "SavegameThrowingKills",
              "SavegameFallingKillsInRow", "SavegameFallingKills", "SavegameBombieKills", "SavegameCriticalKills",
              "SavegameHeadJuggleKills", "SavegameHeadBowlingKills", "FVTotalWaves", "FVEveryWaves",
              "TotalBackKills", "LastPlayedMusicTrack", "UnlockMusicBombieKills", "UnlockMusicFallingKills"}) {
            integers.insert(key);
        }
        booleans = {"TutorialDone", "SavegameNewHighscoreMsgDone"};
        for (int i = 0; i < 3; ++i) booleans.insert("StageUnlocked" + std::to_string(i));
        for (int i = 0; i < 10; ++i) booleans.insert("MusicUnlocked" + std::to_string(i));
    }
};

// Lines of at most the reader's limit that hold an "=", counted apart from
// the reader.
size_t countEntryLines(const uint8_t* data, size_t size) {
    size_t count = 0;
    size_t length = 0;
    bool equals = false;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n' || data[i] == '\r' || data[i] == '\0') {
            if (equals && length <= kMaxLegacyLineLength) ++count;
            length = 0;
            equals = false;
        } else {
            ++length;
            equals = equals || data[i] == '=';
        }
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ImportKeys keys;
    if (size == 0) return 0;  // fmemopen takes no empty buffer
    std::vector<uint8_t> bytes(data, data + size);
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    FUZZ_CHECK(file != nullptr);
    const std::vector<LegacySaveEntry> entries = ReadLegacySave(file);
    std::fclose(file);

    FUZZ_CHECK(entries.size() <= countEntryLines(data, size));
    for (const LegacySaveEntry& entry : entries) {
        if (keys.integers.count(entry.key)) {
            FUZZ_CHECK(entry.value.getType() == kite::Value::Type::INTEGER);
        } else {
            FUZZ_CHECK(keys.booleans.count(entry.key) == 1);
            FUZZ_CHECK(entry.value.getType() == kite::Value::Type::BOOLEAN);
        }
    }
    return 0;
}

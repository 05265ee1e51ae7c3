// A settings store that is damaged but still reads (a flipped bit in a
// tag, in a key or in a digit) never costs the player the progress the
// previous copy holds: the store refuses what it never writes, and the
// digest check takes the previous copy when the file's values do not match.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SavesTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// A settings file of tests/data/settings: a game's store with progress
// (stages 1 to 3, best score 23456, the saved game at wave 2) and its
// previous copy (stages 1 and 2, best score 12345, wave 1).
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(KITE_TEST_DATA_DIR) + "/settings/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Covered {
    bool stages[3];
    int bestScore;
    int bestWaves;
    int totalKills;
    bool operator==(const Covered& o) const {
        return stages[0] == o.stages[0] && stages[1] == o.stages[1] && stages[2] == o.stages[2] &&
               bestScore == o.bestScore && bestWaves == o.bestWaves && totalKills == o.totalKills;
    }
};

Covered coveredOf(const GameProgress& p) {
    return Covered{{p.IsStageUnlocked(1), p.IsStageUnlocked(2), p.IsStageUnlocked(3)},
                   p.GetBestScore(),
                   p.GetBestWavesSurvived(),
                   p.GetTotalKills()};
}

const Covered kCurrent{{true, true, true}, 23456, 21, 2};
const Covered kPrevious{{true, true, false}, 12345, 17, 1};

// Makes TempDir use `base` (when it can be written) while it lives.
class TemporaryFolderBase {
public:
    explicit TemporaryFolderBase(const char* base) {
        const char* old = std::getenv("TMPDIR");
        _had = old != nullptr;
        if (_had) _old = old;
        if (::access(base, W_OK) == 0) ::setenv("TMPDIR", base, 1);
    }
    ~TemporaryFolderBase() {
        if (_had) {
            ::setenv("TMPDIR", _old.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    TemporaryFolderBase(const TemporaryFolderBase&) = delete;
    TemporaryFolderBase& operator=(const TemporaryFolderBase&) = delete;

private:
    bool _had = false;
    std::string _old;
};

class SaveRecovery : public savestest::SavesTest {
protected:
    void install(const std::string& file) {
        relaunch();
        folder.write("docs/UserDefault.plist", fixture(file));
        folder.write("docs/UserDefault.plist.previous", fixture("progress.previous.plist"));
    }
};

} // namespace

// The three kinds of damage the fixtures hold: flipped tags, which a
// lenient reading would take as a missing stage-3 or stage-2 unlock, and a
// flipped digit, which only the digest sees. Each brings back the previous
// copy's progress, never a reset that the next saves would write into both
// files.
TEST_F(SaveRecovery, ADamagedStoreBringsBackTheLastHonestProgress) {
    for (const char* file : {"flipped_tag.plist", "flipped_bracket.plist", "flipped_digit.plist"}) {
        SCOPED_TRACE(file);
        install(file);
        kitetest::LogCapture log;
        ASSERT_TRUE(manager->LoadSettings());
        EXPECT_TRUE(coveredOf(*manager) == kPrevious) << manager->GetBestScore();
        EXPECT_EQ(manager->GetSavegameWave(), 1) << "the previous copy's saved game";
        EXPECT_TRUE(log.contains("damaged") || log.contains("does not match its digest"));
        EXPECT_FALSE(log.contains("start over"));

        // A session of saves later, and after another launch, it is still there.
        manager->SetBestScore(manager->GetBestScore() + 1);
        manager->SaveSettings(true);
        manager->SaveSettings(true);
        relaunch();
        ASSERT_TRUE(manager->LoadSettings());
        EXPECT_EQ(manager->GetBestScore(), 12346);
        EXPECT_TRUE(manager->IsStageUnlocked(2));
        EXPECT_EQ(manager->GetTotalKills(), 1);
    }
    // The store as it was saved loads as it is.
    install("progress.plist");
    ASSERT_TRUE(manager->LoadSettings());
    EXPECT_TRUE(coveredOf(*manager) == kCurrent);
    EXPECT_EQ(manager->GetSavegameWave(), 2);
}

// Every single-bit flip of a store with progress, as the load reads it:
// the progress kept is the file's or its previous copy's, never a reset.
// (Flips in values the digest does not cover, such as the saved game's,
// can still change those values; nothing tells them from a real save.)
TEST_F(SaveRecovery, NoSingleBitFlipOfTheStoreResetsTheProgress) {
    const std::string good = fixture("progress.plist");
    const std::string previous = fixture("progress.previous.plist");
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(previous.empty());
    // The digest check alone, without the manager's scenes and sounds.
    GameManager::DestroyInstance();
    kite::UserDefault::destroyInstance();
    // Thousands of fall-backs, each written with fsync: on a memory file
    // system where there is one.
    TemporaryFolderBase onMemory("/dev/shm");
    int fellBack = 0;
    int flips = 0;
    for (size_t at = 0; at < good.size(); ++at) {
        // Every byte, each with one of its bits, all eight bits in turn.
        const int bit = static_cast<int>(at % 8);
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
        kitetest::TempDir dir;
        kite::PlatformFolders::setDocumentsPath(dir / "docs/");
        dir.write("docs/UserDefault.plist", bytes);
        dir.write("docs/UserDefault.plist.previous", previous);
        GameProgress progress;
        {
            kitetest::LogCapture quiet;
            kite::UserDefault* store = kite::UserDefault::getInstance();
            ASSERT_NE(store, nullptr);
            progress.LoadCheckedProgress(store, false);
            kite::UserDefault::destroyInstance();
        }
        ++flips;
        const Covered kept = coveredOf(progress);
        if (kept == kPrevious) ++fellBack;
        EXPECT_TRUE(kept == kCurrent || kept == kPrevious)
            << "byte " << at << " bit " << bit << ": best score " << kept.bestScore;
    }
    EXPECT_EQ(flips, static_cast<int>(good.size()));
    EXPECT_GT(fellBack, 0);
}

// The import of the older text save "game.dat": how lines are read and
// matched, and the import through the load: only keys the store does not
// hold, the file left as it was, once per installation.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>  // mkfifo
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SavesTestSupport.h"
#include "shell/LegacySaveImport.h"
#include "support/GrowingFile.h"
#include "support/LogCapture.h"
#include "support/NotAFile.h"

using kite::Value;
using shelltest::Journal;

namespace {

// The entries of a file with these bytes.
std::vector<LegacySaveEntry> readBytes(const std::string& bytes) {
    // The copy gives fmemopen a writable buffer that outlives the stream until the fclose below,
    // and the explicit size lets zero bytes inside the text, such as the NUL line breaks of a
    // later test, reach the reader as data.
    std::string copy = bytes;
    std::FILE* file = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "r");
    if (file == nullptr) return {};  // fmemopen refuses a size of 0
    // The stream must stay open for the whole read, so the entries are taken before fclose and
    // only then returned.
    std::vector<LegacySaveEntry> entries = ReadLegacySave(file);
    std::fclose(file);
    return entries;
}

// Matching is by containment and case-sensitive: "xBestScorex" imports as BestScore, "bestscore"
// imports nothing. Only the lowercase "true" with nothing after it reads as true, so "TRUE" and
// "true " give false. The index is the last digit before '=', so "MusicUnlocked10" lands on
// MusicUnlocked0, and "StageUnlocked2x" has no index at all.
TEST(LegacySaveLines, EachLineImportsUnderTheFirstNameItContains) {
    struct Case {
        const char* line;
        const char* key;  // null: imports nothing
        Value value;
    };
    const Case cases[] = {
        {"BestScore=12", "BestScore", Value(12)},
        {"xBestScorex=12", "BestScore", Value(12)},
        {"StageUnlocked2=true", "StageUnlocked2", Value(true)},
        {"StageUnlocked0=false", "StageUnlocked0", Value(false)},
        {"StageUnlocked1=TRUE", "StageUnlocked1", Value(false)},
        {"StageUnlocked3=true", nullptr, Value()},
        {"StageUnlocked=true", nullptr, Value()},
        {"StageUnlocked2x=true", nullptr, Value()},
        {"MusicUnlocked10=true", "MusicUnlocked0", Value(true)},
        {"MusicUnlocked9=true", "MusicUnlocked9", Value(true)},
        {"SavegameFallingKillsInRow=3", "SavegameFallingKillsInRow", Value(3)},
        {"SavegameFallingKills=4", "SavegameFallingKills", Value(4)},
        {"TutorialDone=true", "TutorialDone", Value(true)},
        {"TutorialDone=true ", "TutorialDone", Value(false)},
        {"SavegameNewHighscoreMsgDone=true", "SavegameNewHighscoreMsgDone", Value(true)},
        {"FVTotalWaves=3", "FVTotalWaves", Value(3)},
        {"UnlockMusicFallingKills=8", "UnlockMusicFallingKills", Value(8)},
        // Integers: the C library's decimal prefix, clamped to the int range.
        {"TotalKills=abc", "TotalKills", Value(0)},
        {"TotalKills=", "TotalKills", Value(0)},
        {"TotalKills= -7xyz", "TotalKills", Value(-7)},
        {"TotalKills=+15", "TotalKills", Value(15)},
        {"TotalKills=99999999999", "TotalKills", Value(INT_MAX)},
        {"TotalKills=-99999999999", "TotalKills", Value(INT_MIN)},
        {"BestScore=1=2", "BestScore", Value(1)},
        // Not imported.
        {"TotalRisingHeadKills=5", nullptr, Value()},
        {"TutorialGrenadeDone=true", nullptr, Value()},
        {"InterstitialAdWaves=2", nullptr, Value()},
        {"BestScore", nullptr, Value()},
        {"bestscore=3", nullptr, Value()},
        {"=BestScore", nullptr, Value()},
        {"", nullptr, Value()},
    };
    // SCOPED_TRACE names the failing line, because one table drives every check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LegacySaveEntry entry;
        const bool imported = ConvertLegacyLine(c.line, entry);
        // ASSERT stops this case on a mismatch, so the key and value of an entry that was never
        // filled are not compared.
        ASSERT_EQ(imported, c.key != nullptr);
        if (!imported) continue;
        EXPECT_EQ(entry.key, c.key);
        EXPECT_EQ(entry.value, c.value);
    }
}

// SplitLegacyLine writes nothing when there is no '=' and otherwise splits at the first one, so
// "a=b=c" keeps "b=c" whole. ParseLegacyIndex takes only the last character as the index, so
// "Music12" gives 2, and it leaves the index as it was when there is no digit.
TEST(LegacySaveLines, SplitAndIndexLeaveOutputsAloneWhenThereIsNothingToTake) {
    std::string key = "k";
    std::string value = "v";
    SplitLegacyLine("no equals sign", key, value);
    EXPECT_EQ(key, "k");
    EXPECT_EQ(value, "v");
    SplitLegacyLine("a=b=c", key, value);
    EXPECT_EQ(key, "a");
    EXPECT_EQ(value, "b=c");
    int index = -1;
    EXPECT_FALSE(ParseLegacyIndex("", index));
    EXPECT_FALSE(ParseLegacyIndex("Stage", index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(ParseLegacyIndex("Music12", index));
    EXPECT_EQ(index, 2);
}

// Each break style must give the same four entries as plain "\n": "\r\n", a lone "\r", a NUL byte
// and runs of empty lines, with and without a break after the last line.
TEST(LegacySaveLines, EveryLineBreakReadsTheSameEntries) {
    const std::vector<std::string> lines = {"BestScore=12", "StageUnlocked2=true", "TotalKills=40",
                                            "SavegameFallingKillsInRow=3"};
    // With finalBreak false the last line ends at the end of the file, which must still count as
    // the end of a line.
    auto join = [&](const std::string& lineBreak, bool finalBreak) {
        std::string bytes;
        for (size_t i = 0; i < lines.size(); ++i) {
            bytes += lines[i];
            if (i + 1 < lines.size() || finalBreak) bytes += lineBreak;
        }
        return bytes;
    };
    const std::vector<LegacySaveEntry> expected = readBytes(join("\n", true));
    // The reference must hold all four lines, or matching it would prove nothing.
    ASSERT_EQ(expected.size(), 4u);
    for (const std::string& lineBreak : {std::string("\r\n"), std::string("\r"), std::string(1, '\0'),
                                         std::string("\n\n\n")}) {
        for (bool finalBreak : {true, false}) {
            const std::vector<LegacySaveEntry> got = readBytes(join(lineBreak, finalBreak));
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].key, expected[i].key);
                EXPECT_EQ(got[i].value, expected[i].value);
            }
        }
    }
}

TEST(LegacySaveLines, AnOverlongLineIsSkippedAndTheNextOneRead) {
    // The run of 'x' and "BestScore=5" sit on one line of limit+21 bytes, so the whole line is
    // dropped, its BestScore with it, and reading resumes at TotalKills.
    const std::string bytes = std::string(kMaxLegacyLineLength + 10, 'x') + "BestScore=5\nTotalKills=2\n";
    const std::vector<LegacySaveEntry> entries = readBytes(bytes);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, "TotalKills");
    // A line of exactly the limit still counts.
    const std::string longest = std::string(kMaxLegacyLineLength - 11, 'y') + "BestScore=5";
    ASSERT_EQ(longest.size(), kMaxLegacyLineLength);
    ASSERT_EQ(readBytes(longest).size(), 1u);
}

class LegacyImport : public savestest::SavesTest {
protected:
    void writeSave(const std::string& bytes) { folder.write("docs/game.dat", bytes); }
    // Reading with defaults 1 and 2 gives equal results only when the store answers with a held
    // value rather than the default, so this tests presence without knowing the value.
    bool stored(const char* key) {
        return store()->getIntegerForKey(key, 1) == store()->getIntegerForKey(key, 2);
    }
};

TEST_F(LegacyImport, NoFileEmptyOrUnrecognisedFilesWriteNothing) {
    EXPECT_EQ(ImportLegacySave(), 0);
    // A missing file stays missing; the import does not create it.
    EXPECT_FALSE(folder.exists("docs/game.dat"));
    writeSave("");
    EXPECT_EQ(ImportLegacySave(), 0);
    writeSave("hello\nworld=1\r\nTotalRisingHeadKills=4\n");
    EXPECT_EQ(ImportLegacySave(), 0);
    // game.dat as a folder: opened, nothing readable.
    std::remove((folder / "docs/game.dat").c_str());
    folder.makeFolders("docs/game.dat/");
    EXPECT_EQ(ImportLegacySave(), 0);
    for (const char* key : {"BestScore", "TotalKills", "TotalRisingHeadKills"}) EXPECT_FALSE(stored(key)) << key;
}

// An older save is a few lines: only a regular file of at most 64 KiB is
// read. A FIFO (never waited on), a folder, a device whose bytes never end,
// a socket, a sparse file of a gigabyte, a file a byte past the bound or
// one that grows past it while it is read is named in one line, at once,
// and the game starts without it; so does a file whose read fails, the
// line naming the error. The load goes on and marks the import done.
TEST_F(LegacyImport, OnlyARegularFileOfAtMost64KiBIsReadAndAnythingElseIsNamedAtOnce) {
    // Each case builds something at game.dat, runs the import under a guard that fails if the call
    // blocks, and expects nothing written and exactly one log line containing its text.
    const std::string path = folder / "docs/game.dat";
    folder.makeFolders("docs/");
    struct Case {
        std::string name;
        std::function<bool()> make;
        std::string says;
    };
    std::vector<Case> cases;
    for (const kitetest::NotAFile& kind : kitetest::notAFileKinds()) {
        cases.push_back({kind.name, [&path, kind] { return kind.make(path); },
                         "cannot use \"" + path + "\": " + kind.kind + "; the game starts without it"});
    }
    cases.push_back({"a sparse file of a gigabyte",
                     [&path] {
                         const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                         // 1 << 30 is 1073741824 bytes, the count the expected line names;
                         // ftruncate extends the file without writing data, so it is sparse.
                         const bool made = fd >= 0 && ::ftruncate(fd, off_t(1) << 30) == 0;
                         if (fd >= 0) ::close(fd);
                         return made;
                     },
                     "holds 1073741824 bytes, more than the 65536 an older save may; the game starts without it"});
    cases.push_back({"a byte past 64 KiB",
                     [this] {
                         std::string bytes = "BestScore=5\n";
                         // One line of content padded with newlines to 65537 bytes, one byte over
                         // the bound, so the size alone rejects it.
                         bytes.resize(65537, '\n');
                         writeSave(bytes);
                         return true;
                     },
                     "holds 65537 bytes, more than the 65536"});
    std::unique_ptr<kitetest::GrowingFile> growing;
    cases.push_back({"a file that grows past 64 KiB while it is read",
                     [&path, &growing] {
                         growing = std::make_unique<kitetest::GrowingFile>("/proc/self/maps", 65536);
                         // game.dat becomes a symlink to the growing file's path.
                         return growing->ok() && ::symlink(growing->path().c_str(), path.c_str()) == 0;
                     },
                     "\"" + path + "\" grew while it was read, past the 65536 bytes an older save may hold; the game "
                     "starts without it"});
    // A regular file of size 0 that opens, but whose first read fails (EIO).
    cases.push_back({"a link to /proc/self/mem",
                     [&path] { return ::symlink("/proc/self/mem", path.c_str()) == 0; },
                     path + " could not be read to its end: Input/output error"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the made object the case would test an empty path, so it stops here.
        ASSERT_TRUE(c.make());
        kitetest::LogCapture log;
        int written = -1;
        // The guard matters most for the FIFO, where an open for reading would wait for a writer.
        EXPECT_TRUE(kitetest::returnsWithoutWaiting(path, [&] { written = ImportLegacySave(); }));
        EXPECT_EQ(written, 0);
        int saying = 0;
        // Counting matches rather than testing for any match also catches the message being logged
        // twice.
        for (const std::string& line : log.lines()) saying += line.find(c.says) != std::string::npos;
        // On failure the last logged line shows what was said instead.
        EXPECT_EQ(saying, 1) << (log.lines().empty() ? std::string("no line") : log.lines().back());
        // No case may leave BestScore behind, not even the oversized file that holds a valid
        // BestScore line.
        EXPECT_FALSE(stored("BestScore"));
        ::unlink(path.c_str());
        ::rmdir(path.c_str());
    }
    // The whole load, as a first launch runs it, with a FIFO there.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    bool loaded = false;
    // A FIFO during the full load must not stop it: the load succeeds and still records
    // ImportDone, so later launches skip the file.
    EXPECT_TRUE(kitetest::returnsWithoutWaiting(path, [&] { loaded = manager->LoadSettings(); }));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(diskValues()["ImportDone"], Value(true));
}

TEST_F(LegacyImport, RandomBytesImportOnlyKnownKeysAndTheFileStaysAsItWas) {
    // A fixed seed gives the same noise on every run.
    std::mt19937 random(20240611u);
    // 1 << 16 is 65536 bytes, the largest size accepted, so the file is read and not rejected.
    std::string bytes(1 << 16, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xff);
    // Some recognisable pieces among the noise, in a file of the largest
    // size an older save may have.
    const std::string pieces = "\nBestScore=77\nMusicUnlocked3=true\n";
    // The leading newline ends whatever noise line comes before, so the pieces are lines of their
    // own; the last newline ends the MusicUnlocked3 line.
    bytes.replace(100, pieces.size(), pieces);
    ASSERT_EQ(bytes.size(), 65536u);
    writeSave(bytes);
    std::FILE* file = std::fopen((folder / "docs/game.dat").c_str(), "r");
    ASSERT_NE(file, nullptr);
    // The entries read straight from the file bound the import from above: noise may add entries,
    // and duplicates or held keys can only lower the count written.
    const std::vector<LegacySaveEntry> entries = ReadLegacySave(file);
    std::fclose(file);
    const int written = ImportLegacySave();
    // At least the two planted keys are written.
    EXPECT_GE(written, 2);
    EXPECT_LE(written, static_cast<int>(entries.size()));
    EXPECT_EQ(store()->getIntegerForKey("BestScore"), 77);
    EXPECT_TRUE(store()->getBoolForKey("MusicUnlocked3"));
    // The import only reads; the bytes on disk are unchanged.
    EXPECT_EQ(folder.read("docs/game.dat"), bytes);
}

TEST_F(LegacyImport, KeysTheStoreHoldsKeepTheirValuesAndTheLastLineWins) {
    store()->setIntegerForKey("BestScore", 50);
    store()->setBoolForKey("StageUnlocked1", false);
    writeSave("BestScore=12\nStageUnlocked1=true\nTotalKills=3\nTotalKills=4\n");
    // Only TotalKills is new, so one key is written even though four lines match.
    EXPECT_EQ(ImportLegacySave(), 1);
    EXPECT_EQ(store()->getIntegerForKey("BestScore"), 50);
    EXPECT_FALSE(store()->getBoolForKey("StageUnlocked1", true));
    // Of two lines for one key the later one wins: 4, not 3.
    EXPECT_EQ(store()->getIntegerForKey("TotalKills"), 4);
}

TEST_F(LegacyImport, TheLoadImportsOnceAndSavesTheImportWithADigest) {
    writeSave(
        "xBestScorex=12\r\n"
        "StageUnlocked2=true\r\n"
        "MusicUnlocked10=true\r\n"
        "MusicUnlocked4=true\r\n"
        "SavegameFallingKillsInRow=3\r\n"
        "SavegameWave=6\r\n"
        "SavegameStage=9\r\n"
        "TotalKills=250\r\n"
        "TutorialDone=true\r\n"
        "FVEveryWaves=5\r\n");
    kitetest::LogCapture log;
    ASSERT_TRUE(manager->LoadSettings());
    // The import names game.dat in the log; the second launch checks that it no longer does.
    EXPECT_TRUE(log.contains("game.dat"));
    // One save with a flush, after the import has written its keys.
    EXPECT_EQ(manager->journal, (Journal{"SaveSettings flush"}));
    EXPECT_EQ(manager->GetBestScore(), 12);
    // StageUnlocked2 unlocks stage 3 and not stage 2, an offset of one between stored index and
    // stage number.
    EXPECT_TRUE(manager->IsStageUnlocked(3));
    EXPECT_FALSE(manager->IsStageUnlocked(2));
    // MusicUnlocked4 gives track 5; MusicUnlocked10 imports as MusicUnlocked0, so the count is 2.
    EXPECT_TRUE(manager->IsMusicTrackUnlocked(5));
    EXPECT_EQ(manager->GetUnlockedMusicTrackCount(), 2);
    EXPECT_EQ(manager->GetSavegameFallingKillsInRow(), 3);
    // No line sets this counter, so it stays at 0.
    EXPECT_EQ(manager->GetSavegameFallingKills(), 0);
    EXPECT_EQ(manager->GetSavegameWave(), 6);
    EXPECT_EQ(manager->GetSavegameStage(), 0);  // 9 names no stage
    EXPECT_EQ(manager->GetTotalKills(), 250);
    EXPECT_TRUE(manager->GetTutorialDone());
    kite::ValueMap disk = diskValues();
    EXPECT_EQ(disk["ImportDone"], Value(true));
    // FVEveryWaves is kept in the saved values even though no getter here reads it.
    EXPECT_EQ(disk["FVEveryWaves"], Value(5));
    // The saved digest must equal what the manager computes from 3 and 10.
    EXPECT_EQ(disk["ImpSC"], Value(std::string(manager->ComputeSaveDigest(3, 10))));

    // The next launch neither opens the file nor rejects what it imported.
    writeSave("BestScore=999\nTotalKills=1\n");
    relaunch();
    log.clear();
    ASSERT_TRUE(manager->LoadSettings());
    // No mention of game.dat means the file was not opened again.
    EXPECT_FALSE(log.contains("game.dat"));
    // The values are still those of the first import, and the digest saved with them lets this
    // load accept them.
    EXPECT_EQ(manager->GetBestScore(), 12);
    EXPECT_EQ(manager->GetTotalKills(), 250);
    EXPECT_TRUE(manager->IsStageUnlocked(3));
    // The second launch did not rewrite or remove the file.
    EXPECT_EQ(folder.read("docs/game.dat"), "BestScore=999\nTotalKills=1\n");
}

} // namespace

// The save digest: SHA-1 against the FIPS 180-1 test vectors, which values it
// covers and how they are written into the hashed text.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "shell/GameProgress.h"
#include "shell/SaveDigest.h"

namespace {

std::string zeros(size_t n) { return std::string(n, '0'); }

// HashString hashes the text followed directly by the salt, so each of the three "abc" splits must
// give one digest. The cases cover a one-block message, a 56-byte message that spills into a
// second block, a million bytes and empty input.
TEST(SaveDigest, HashStringMatchesTheFips180Vectors) {
    const std::string million(1000000, 'a');
    struct Case {
        std::string text;
        std::string salt;
        const char* sha1;
    };
    const Case cases[] = {
        {"abc", "", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // The salt follows the text with nothing in between.
        {"ab", "c", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {million.substr(20), million.substr(0, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const Case& c : cases) {
        // Only the first 16 characters of each part are traced, which keeps the million-byte
        // case's failure message short.
        SCOPED_TRACE(c.text.substr(0, 16) + " + " + c.salt.substr(0, 16));
        // The pointer is compared before the next call, because every call reuses one buffer.
        const char* digest = HashString(c.text.c_str(), c.salt.c_str());
        ASSERT_NE(digest, nullptr);
        EXPECT_STREQ(digest, c.sha1);
    }
}

// Both calls return the same address, and the first pointer now reads as the empty input's digest.
// A caller must copy a digest before hashing again.
TEST(SaveDigest, EveryDigestOverwritesTheOneBuffer) {
    const char* first = HashString("abc", "");
    const char* second = HashString("", "");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// The fresh game's values, as the load leaves them before anything is played.
GameProgress freshProgress() {
    GameProgress progress;
    // Sets the first stage flag and the first track flag, which is why the fresh text starts with
    // "1" twice.
    progress.UnlockFirstStageAndTrack();
    return progress;
}

// With 3 stage flags and 10 track flags, a fresh game writes "100" then "1000000000", then
// nineteen ints each written as "0". There are no separators, so the hashed text is 32 characters.
TEST(SaveDigest, TheTextIsTheFlagsThenTheNineteenIntsInDecimal) {
    GameProgress progress = freshProgress();
    // "100" + "1000000000" + nineteen "0": 32 characters.
    const std::string freshText = "100" "1000000000" + zeros(19);
    ASSERT_EQ(freshText.size(), 32u);
    EXPECT_EQ(std::string(progress.ComputeSaveDigest(3, 10)), HashSaveDigestText(freshText.c_str()));
    // Smaller counts take the first flags only.
    EXPECT_EQ(std::string(progress.ComputeSaveDigest(1, 2)), HashSaveDigestText(("1" "10" + zeros(19)).c_str()));
    // With both counts 0, no flags are written and the text is just the nineteen ints.
    EXPECT_EQ(std::string(progress.ComputeSaveDigest(0, 0)), HashSaveDigestText(zeros(19).c_str()));

    // A negative value keeps its minus sign; the ints follow in field order.
    progress.SetBestScore(-5);
    progress.SetBestWavesSurvived(12);
    // The bombie statistic is the last of the nineteen ints. Best score "-5" and best waves "12"
    // come first, then sixteen "0", then this "1".
    progress.IncrementStatistic(GameProgress::kUnlockMusicBombieKills);
    EXPECT_EQ(std::string(progress.ComputeSaveDigest(3, 10)),
              HashSaveDigestText(("100" "1000000000" "-5" "12" + zeros(16) + "1").c_str()));
}

// Forty lowercase hex digits is the 160-bit SHA-1 written out. A second fresh progress gives the
// same string, so the digest depends only on the values.
TEST(SaveDigest, DigestIsFortyLowerCaseHexDigitsAndStable) {
    GameProgress progress = freshProgress();
    const std::string digest = progress.ComputeSaveDigest(3, 10);
    ASSERT_EQ(digest.size(), 40u);
    for (char c : digest) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << c;
    EXPECT_EQ(std::string(freshProgress().ComputeSaveDigest(3, 10)), digest);
}

TEST(SaveDigest, EachOfTheThirteenFlagsAndNineteenIntsChangesIt) {
    // The base is a default progress without the first-stage-and-track unlock, so unlocking stage
    // 1 or track 1 also counts as a change.
    const std::string base = GameProgress().ComputeSaveDigest(3, 10);
    std::set<std::string> digests{base};
    int changes = 0;
    auto expectNew = [&](const GameProgress& changed, const std::string& what) {
        SCOPED_TRACE(what);
        const std::string digest = changed.ComputeSaveDigest(3, 10);
        EXPECT_NE(digest, base);
        // Insertion into the set fails on a repeat, which proves no two single changes give the
        // same text.
        EXPECT_TRUE(digests.insert(digest).second) << "the same digest as another change";
        ++changes;
    };
    for (int stage = 1; stage <= 3; ++stage) {
        GameProgress p;
        p.UnlockStage(stage);
        expectNew(p, "stage " + std::to_string(stage));
    }
    for (int track = 1; track <= 10; ++track) {
        GameProgress p;
        p.UnlockMusicTrack(track);
        expectNew(p, "track " + std::to_string(track));
    }
    {
        GameProgress p;
        p.SetBestScore(1);
        expectNew(p, "best score");
    }
    {
        GameProgress p;
        p.SetBestWavesSurvived(1);
        expectNew(p, "best waves survived");
    }
    for (int i = 0; i < GameProgress::kStatisticCount; ++i) {
        GameProgress p;
        p.IncrementStatistic(static_cast<GameProgress::Statistic>(i));
        expectNew(p, "statistic " + std::to_string(i));
    }
    // 3 stages and 10 tracks make 13 flags. Best score, best waves and the statistics make 19
    // ints.
    EXPECT_EQ(changes, 13 + 19);
}

// Every saved-game value and every tutorial, advertising and next-track setting changes here, yet
// the digest stays equal. A load never checks these values.
TEST(SaveDigest, TheSavedGameTutorialAndAdvertisingValuesAreNotCovered) {
    GameProgress p = freshProgress();
    const std::string base = p.ComputeSaveDigest(3, 10);
    for (int i = 0; i < GameProgress::kSavegameValueCount; ++i) {
        p.SetSavegameValue(static_cast<GameProgress::SavegameValue>(i), 1000 + i);
    }
    p.SetSavegameScore(777);
    p.SetTutorialDone(true);
    p.SetTutorialGrenadeDone(true);
    p.SetSavegameNewHighscoreMsgDone(true);
    p.SetInterstitialAdWaves(4);
    p.SetExtrelInterstitialTurn(false);
    p.SetEarnLifeAlreadyUsed(true);
    p.SetNextMusicTrack(3);
    EXPECT_EQ(std::string(p.ComputeSaveDigest(3, 10)), base);
}

} // namespace

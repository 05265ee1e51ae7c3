// The game manager's load and save of the player's progress: the fresh
// store, the round trip, the digest check against edited settings, the
// unlocks and the save that has nothing loaded to write.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "SavesTestSupport.h"
#include "shell/SaveDigest.h"
#include "support/LogCapture.h"

using kite::Value;
using shelltest::Journal;

namespace {

class SaveLoad : public savestest::SavesTest {
protected:
    // A store that starts empty (no previous copy either, which would stand
    // in for a missing file) and then holds a few games' progress, saved.
    void saveSomeGamesOnAnEmptyStore() {
        // Relaunching first means the removals hit files that no live store instance will write
        // back.
        relaunch();
        std::remove((folder / "docs/UserDefault.plist").c_str());
        std::remove((folder / "docs/UserDefault.plist.previous").c_str());
        // With both files gone, this load is a first launch, which saves the defaults at once.
        ASSERT_TRUE(manager->LoadSettings());
        savestest::playSomeGames(*manager);
        // The flush leaves the played progress on disk with its digest, as the starting point each
        // edit case works from.
        manager->SaveSettings(true);
    }
};

// Every key a save writes, with its value for a fresh game.
std::vector<std::pair<std::string, Value>> freshKeys() {
    // The table holds 18 keys, then 9 track keys and 37 int keys, for 64 in all. Stage and track
    // keys are numbered from 0: "StageUnlocked1" is stage 2.
    std::vector<std::pair<std::string, Value>> keys = {
        {"Version", Value(100)},
        {"ImportDone", Value(true)},
        {"LastPlayedMusicTrack", Value(0)},
        {"TutorialDone", Value(false)},
        {"TutorialGrenadeDone", Value(false)},
        {"EarnLifeAlreadyUsed", Value(false)},
        {"StageUnlocked0", Value(true)},
        {"StageUnlocked1", Value(false)},
        {"StageUnlocked2", Value(false)},
        {"MusicUnlocked0", Value(true)},
        {"BestScore", Value(0)},
        {"BestWavesSurvived", Value(0)},
        {"SavegameNewHighscoreMsgDone", Value(false)},
        {"InterstitialAdWaves", Value(0)},
        {"ExtrelInterstitialTurn", Value(true)},
        {"ImpSCS", Value(3)},
        {"ImpSCM", Value(10)},
        {"ImpSC", Value(HashSaveDigestText(("100" "1000000000" + std::string(19, '0')).c_str()))},
    };
    // "MusicUnlocked0" is track 1, so tracks 2 to 10 take keys 1 to 9, all locked.
    for (int i = 1; i <= 9; ++i) keys.emplace_back("MusicUnlocked" + std::to_string(i), Value(false));
    // These are the 17 statistics followed by the 20 saved-game values, each 0 on a fresh game.
    for (const char* key : {"TotalKills", "TotalHeadshotKills", "TotalBodyshotKills", "TotalLegshotKills",
                            "TotalThrowingKills", "TotalFallingKills", "TotalBombieKills", "TotalRisingHeadKills",
                            "TotalHeadKills", "TotalMultiKills", "TotalChainKills", "TotalCriticalKills",
                            "TotalHeadJuggleKills", "TotalHeadBowlingKills", "TotalBackKills",
                            "UnlockMusicFallingKills", "UnlockMusicBombieKills", "SavegameWave", "SavegameScore",
                            "SavegameStage", "SavegameLives", "SavegameMaxLives", "SavegameBullets",
                            "SavegameMaxBullets", "SavegameGrenades", "SavegameMaxGrenades", "SavegameKills",
                            "SavegameHeadshotKills", "SavegameBodyshotKills", "SavegameLegshotKills",
                            "SavegameThrowingKills", "SavegameFallingKills", "SavegameBombieKills",
                            "SavegameCriticalKills", "SavegameHeadJuggleKills", "SavegameHeadBowlingKills",
                            "SavegameFallingKillsInRow"}) {
        keys.emplace_back(key, Value(0));
    }
    return keys;
}

TEST_F(SaveLoad, AFreshLoadStoresEveryKeyWithTheDefaultsAndTheirDigest) {
    kitetest::LogCapture log;
    EXPECT_TRUE(manager->LoadSettings());
    EXPECT_TRUE(manager->IsLoaded());
    // Nothing to import and nothing to check: a first launch saves at once,
    // without a word about a digest.
    EXPECT_EQ(manager->journal, (Journal{"SaveSettings flush"}));
    EXPECT_FALSE(log.contains("digest"));

    kite::ValueMap disk = diskValues();
    const auto expected = freshKeys();
    // 18 named keys, 9 more track keys and 37 int keys make 64.
    EXPECT_EQ(expected.size(), 64u);
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(disk[key], value) << key;
    }
    // The per-key loop only reads keys in the table, so this size check is what catches extra keys
    // on disk.
    EXPECT_EQ(disk.size(), expected.size()) << "the save writes keys outside the table";

    EXPECT_TRUE(manager->IsStageUnlocked(1));
    EXPECT_FALSE(manager->IsStageUnlocked(2));
    EXPECT_TRUE(manager->IsMusicTrackUnlocked(1));
    EXPECT_EQ(manager->GetUnlockedMusicTrackCount(), 1);
    EXPECT_TRUE(manager->GetExtrelInterstitialTurn());
}

// Exact journal equality checks both the order of the 38 ".caf" preloads and that no other audio
// call happens.
TEST_F(SaveLoad, TheLoadPreloadsEveryEffectInOrder) {
    ASSERT_TRUE(manager->LoadSettings());
    Journal expected;
    for (const char* name :
         {"ui_btn_tap", "disabled", "item_pickup", "achievement_unlocked", "clean_stage", "multikill", "shotgun_shot",
          "shotgun_pump", "shotgun_reload", "shotgun_full", "player_grunt1", "player_grunt2", "noammo", "explode_s1",
          "explode_s2", "explode_b1", "explode_b2", "explode_head", "zombie01", "zombie02", "zombie03", "zombie04",
          "zombie05", "zombie06", "zombie07", "zombie08", "zombie09", "zombie10", "zombie_die01", "zombie_die02",
          "zombie_die03", "zombie_die04", "zombie_die05", "grenade_pin", "grenade_throw", "grenade_bounce",
          "grenade_explode", "respawn_count"}) {
        expected.push_back(std::string("preloadEffect ") + name + ".caf");
    }
    ASSERT_EQ(expected.size(), 38u);
    EXPECT_EQ(manager->audio.calls, expected);
}

TEST_F(SaveLoad, TheLoadPutsEveryFrameOfEverySheetInTheFrameCache) {
    const char* const sheets[] = {"game_sprites.plist", "misc.plist"};
    kite::SpriteFrameCache* cache = kite::SpriteFrameCache::getInstance();
    // The sheets must not be loaded yet, or the later checks would pass without the load doing
    // anything.
    for (const char* sheet : sheets) ASSERT_FALSE(cache->isSpriteFramesWithFileLoaded(sheet)) << sheet;
    ASSERT_TRUE(manager->LoadSettings());
    for (const char* sheet : sheets) {
        SCOPED_TRACE(sheet);
        EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(sheet));
        const std::string text = kite::FileUtils::getInstance()->getStringFromFile(sheet);
        kite::ValueMap root;
        std::string error;
        // The sheet is parsed here independently of the cache, so the expected frame names come
        // from the file itself.
        ASSERT_TRUE(kite::PropertyList::parseMap(text.data(), text.size(), root, error)) << error;
        const kite::ValueMap& frames = root["frames"].asValueMap();
        EXPECT_FALSE(frames.empty());
        for (const auto& frame : frames) EXPECT_NE(cache->getSpriteFrameByName(frame.first), nullptr) << frame.first;
    }
}

// The store is changed after the first load. The second load must ignore those values and make no
// save and no audio calls.
TEST_F(SaveLoad, ASecondLoadDoesNothing) {
    ASSERT_TRUE(manager->LoadSettings());
    manager->journal.clear();
    manager->audio.calls.clear();
    store()->setIntegerForKey("TotalKills", 99);
    store()->setBoolForKey("MusicOn", false);
    EXPECT_TRUE(manager->LoadSettings());
    EXPECT_EQ(manager->GetTotalKills(), 0);
    EXPECT_TRUE(manager->IsMusicOn());
    EXPECT_TRUE(manager->journal.empty());
    EXPECT_TRUE(manager->audio.calls.empty());
}

// A distinct value for each saved-game int, within what play can produce:
// the player's counts (lives to maximum grenades) below their maxima.
int savedValue(int i) {
    // Indices kSavegameLives to kSavegameMaxGrenades take these six counts in order, each count
    // below its maximum. For example, bullets is 5 with a maximum of 9, so the load's clamping
    // leaves them as they are.
    static const int kCounts[] = {2, 4, 5, 9, 1, 3}; // lives, max, shells, max, grenades, max
    if (i >= GameProgress::kSavegameLives && i <= GameProgress::kSavegameMaxGrenades) {
        return kCounts[i - GameProgress::kSavegameLives];
    }
    // Every other index gets 100 + i, so no two values are equal and a swapped key would show.
    return 100 + i;
}

TEST_F(SaveLoad, ProgressSurvivesARelaunchAndEveryLoadSavesAgain) {
    ASSERT_TRUE(manager->LoadSettings());
    savestest::playSomeGames(*manager);
    // A negative value is in the digest as it is stored (so the load resets
    // nothing), then clamped to 0 like every value no play can produce.
    manager->SetBestScore(-3);
    manager->SetTutorialGrenadeDone(true);
    manager->SetEarnLifeAlreadyUsed(true);
    manager->SetExtrelInterstitialTurn(false);
    manager->SetInterstitialAdWaves(6);
    manager->SetSavegameNewHighscoreMsgDone(true);
    for (int i = 0; i < GameProgress::kSavegameValueCount; ++i) {
        // The saved-game stage is left to what playSomeGames set, which reloads as 1.
        if (i != GameProgress::kSavegameStage) {
            manager->SetSavegameValue(static_cast<GameProgress::SavegameValue>(i), savedValue(i));
        }
    }
    manager->SaveSettings(true);
    // These three statistics are read before the relaunch, to compare the reloaded values with
    // what was actually saved.
    const int stats[] = {manager->GetTotalKills(), manager->GetTotalBackKills(), manager->GetUnlockMusicBombieKills()};

    relaunch();
    ASSERT_TRUE(manager->LoadSettings());
    // The digest matched: the load saves straight away, nothing is reset.
    EXPECT_EQ(manager->journal, (Journal{"SaveSettings flush"}));
    EXPECT_TRUE(manager->IsStageUnlocked(2));
    EXPECT_FALSE(manager->IsStageUnlocked(3));
    // playSomeGames unlocked tracks up to 4, and 5 to 10 must stay locked.
    for (int track = 1; track <= 10; ++track) EXPECT_EQ(manager->IsMusicTrackUnlocked(track), track <= 4) << track;
    EXPECT_EQ(manager->GetBestScore(), 0);
    EXPECT_EQ(manager->GetBestWavesSurvived(), 17);
    for (int i = 0; i < GameProgress::kStatisticCount; ++i) {
        // Statistic i reloads as i + 1, from index 0 (total kills, 1) up to index 16 (music bombie
        // kills, 17).
        EXPECT_EQ(manager->GetStatistic(static_cast<GameProgress::Statistic>(i)), i + 1) << i;
    }
    EXPECT_EQ(manager->GetTotalKills(), stats[0]);
    EXPECT_EQ(manager->GetTotalBackKills(), stats[1]);
    EXPECT_EQ(manager->GetUnlockMusicBombieKills(), stats[2]);
    for (int i = 0; i < GameProgress::kSavegameValueCount; ++i) {
        // The stage reloads as 1, and every other saved-game value reloads as written.
        const int expected = i == GameProgress::kSavegameStage ? 1 : savedValue(i);
        EXPECT_EQ(manager->GetSavegameValue(static_cast<GameProgress::SavegameValue>(i)), expected) << i;
    }
    EXPECT_TRUE(manager->GetTutorialDone());
    EXPECT_TRUE(manager->GetTutorialGrenadeDone());
    EXPECT_TRUE(manager->GetEarnLifeAlreadyUsed());
    EXPECT_FALSE(manager->GetExtrelInterstitialTurn());
    EXPECT_EQ(manager->GetInterstitialAdWaves(), 6);
    EXPECT_TRUE(manager->GetSavegameNewHighscoreMsgDone());
    EXPECT_EQ(diskValues()["BestScore"], Value(0)) << "the load's save stores the clamped value";
}

// The covered progress of playSomeGames as the manager holds it.
void expectPlayedProgress(const GameManager& m) {
    EXPECT_TRUE(m.IsStageUnlocked(2));
    EXPECT_TRUE(m.IsMusicTrackUnlocked(4));
    EXPECT_EQ(m.GetBestScore(), 12345);
    EXPECT_EQ(m.GetBestWavesSurvived(), 17);
    EXPECT_EQ(m.GetTotalKills(), 1);
    EXPECT_EQ(m.GetUnlockMusicBombieKills(), 17);
}

// Everything the digest covers back at the start: stage 1 and track 1 only,
// the nineteen ints zero.
void expectResetProgress(const GameManager& m) {
    // Only stage 1 and track 1 stay unlocked after a reset; every other flag is cleared.
    for (int stage = 1; stage <= 3; ++stage) EXPECT_EQ(m.IsStageUnlocked(stage), stage == 1) << stage;
    for (int track = 1; track <= 10; ++track) EXPECT_EQ(m.IsMusicTrackUnlocked(track), track == 1) << track;
    EXPECT_EQ(m.GetBestScore(), 0);
    EXPECT_EQ(m.GetBestWavesSurvived(), 0);
    for (int i = 0; i < GameProgress::kStatisticCount; ++i) {
        EXPECT_EQ(m.GetStatistic(static_cast<GameProgress::Statistic>(i)), 0) << i;
    }
}

// Each case runs twice, with and without the honest previous copy. A covered edit, a damaged
// digest, or counts outside 0 to 3 and 0 to 10 fail the check. The uncovered saved-game stage and
// a smaller pair of counts with a matching digest pass.
TEST_F(SaveLoad, EditedSettingsBringBackTheHonestCopyOrResetTheCoveredProgressOnly) {
    struct Case {
        const char* name;
        std::function<void(kite::UserDefault*)> edit;
        bool reset;
        int savegameStage;
    };
    const Case cases[] = {
        {"TotalKills edited", [](kite::UserDefault* s) { s->setIntegerForKey("TotalKills", 500); }, true, 1},
        {"StageUnlocked1 edited", [](kite::UserDefault* s) { s->setBoolForKey("StageUnlocked1", false); }, true, 1},
        {"StageUnlocked2 edited", [](kite::UserDefault* s) { s->setBoolForKey("StageUnlocked2", true); }, true, 1},
        {"ImpSC missing", [](kite::UserDefault* s) { s->setStringForKey("ImpSC", ""); }, true, 1},
        {"ImpSC shortened",
         [](kite::UserDefault* s) { s->setStringForKey("ImpSC", s->getStringForKey("ImpSC").substr(0, 39)); }, true, 1},
        {"ImpSC an integer", [](kite::UserDefault* s) { s->setIntegerForKey("ImpSC", 5); }, true, 1},
        {"ImpSCS 4", [](kite::UserDefault* s) { s->setIntegerForKey("ImpSCS", 4); }, true, 1},
        {"ImpSCM 11", [](kite::UserDefault* s) { s->setIntegerForKey("ImpSCM", 11); }, true, 1},
        {"ImpSCS -1", [](kite::UserDefault* s) { s->setIntegerForKey("ImpSCS", -1); }, true, 1},
        {"ImpSCM -1", [](kite::UserDefault* s) { s->setIntegerForKey("ImpSCM", -1); }, true, 1},
        // Not covered: the digest still matches, the stage loads as 0.
        {"SavegameStage 7", [](kite::UserDefault* s) { s->setIntegerForKey("SavegameStage", 7); }, false, 0},
        {"SavegameStage -1", [](kite::UserDefault* s) { s->setIntegerForKey("SavegameStage", -1); }, false, 0},
        // Smaller counts are used as they stand.
        {"counts 2 and 5 with their digest",
         [](kite::UserDefault* s) {
             // The same progress playSomeGames leaves is signed with counts 2 and 5, so the stored
             // digest matches the counts stored beside it.
             GameProgress p;
             p.UnlockFirstStageAndTrack();
             savestest::playSomeGames(p);
             s->setIntegerForKey("ImpSCS", 2);
             s->setIntegerForKey("ImpSCM", 5);
             s->setStringForKey("ImpSC", p.ComputeSaveDigest(2, 5));
         },
         false, 1},
    };
    for (const Case& c : cases) {
        for (const bool honestCopy : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (honestCopy ? ", the previous copy honest" : ", no previous copy"));
            // Each case and variant starts again from an empty store holding the played games.
            saveSomeGamesOnAnEmptyStore();

            // The edit is written like a save: the honest file becomes the
            // previous copy.
            relaunch();
            c.edit(store());
            relaunch();
            // Without the previous copy there is nothing honest to return to, so a failed check
            // can only reset.
            if (!honestCopy) std::remove((folder / "docs/UserDefault.plist.previous").c_str());
            kitetest::LogCapture log;
            ASSERT_TRUE(manager->LoadSettings());
            // Uncovered edits of 7 or -1 clamp the stage to 0. Every other case keeps the stored
            // 1.
            EXPECT_EQ(manager->GetSavegameStage(), c.savegameStage);
            // The interrupted game and the tutorial flags stay as stored.
            EXPECT_EQ(manager->GetSavegameWave(), 5);
            EXPECT_EQ(manager->GetSavegameScore(), 4321);
            EXPECT_TRUE(manager->GetTutorialDone());
            if (!c.reset) {
                expectPlayedProgress(*manager);
                EXPECT_EQ(manager->journal, (Journal{"SaveSettings flush"}));
                continue;
            }
            if (honestCopy) {
                // The last honest progress comes back, never the edit; the
                // edited file is kept aside, and the store holds the honest
                // copy with its digest again.
                expectPlayedProgress(*manager);
                EXPECT_TRUE(log.contains("does not match its digest"));
                EXPECT_TRUE(log.contains("loaded the previous good copy"));
                EXPECT_EQ(manager->journal, (Journal{"SaveSettings flush"}));
                EXPECT_EQ(diskValues()["BestScore"], Value(12345));
                // Exactly one ".damaged-" file must exist, holding the edited store that was set
                // aside.
                std::vector<std::string> damaged;
                for (const std::string& name : folder.list("docs/")) {
                    if (name.find(".damaged-") != std::string::npos) damaged.push_back(name);
                }
                ASSERT_EQ(damaged.size(), 1u);
                // The damaged file is removed so the next case's count starts from zero again.
                std::remove((folder / ("docs/" + damaged[0])).c_str());
                // A relaunch after the restore loads the honest store again with its digest
                // accepted.
                relaunch();
                ASSERT_TRUE(manager->LoadSettings());
                expectPlayedProgress(*manager);
                continue;
            }
            expectResetProgress(*manager);
            // Said, but nothing saved yet.
            EXPECT_TRUE(log.contains("no earlier copy of it does"));
            // The reset path saves nothing at load, so the disk still shows 12345 until the next
            // save.
            EXPECT_TRUE(manager->journal.empty());
            EXPECT_EQ(diskValues()["BestScore"], Value(12345));

            // The next save stores the reset; the load after it keeps it.
            manager->SaveSettings(true);
            relaunch();
            ASSERT_TRUE(manager->LoadSettings());
            EXPECT_EQ(manager->journal, (Journal{"SaveSettings flush"}));
            expectResetProgress(*manager);
            EXPECT_EQ(manager->GetSavegameWave(), 5);
        }
    }
}

// Only an older save that was read and gave something counts as an
// import, which goes unchecked: with "ImportDone" false, or its key gone
// from the file, and no older save, the digest is checked as usual, so an
// edited best score and an unlocked stage are never signed. The honest
// previous copy comes back, or without one the covered progress starts
// over.
TEST_F(SaveLoad, ClearingImportDoneLeavesTheDigestCheckOn) {
    for (const bool deleted : {false, true}) {
        for (const bool honestCopy : {true, false}) {
            SCOPED_TRACE(std::string(deleted ? "ImportDone deleted" : "ImportDone false") +
                         (honestCopy ? ", the previous copy honest" : ", no previous copy"));
            saveSomeGamesOnAnEmptyStore();
            // The honest store's digest is kept, to show later that the edited values never get
            // signed.
            const Value honestDigest = diskValues()["ImpSC"];

            relaunch();
            store()->setIntegerForKey("BestScore", 99999);
            store()->setBoolForKey("StageUnlocked2", true);
            store()->setBoolForKey("ImportDone", false);
            relaunch();
            // The in-memory store is dropped before the file on disk is rewritten directly.
            kite::UserDefault::destroyInstance();
            if (deleted) {
                const std::string text = folder.read("docs/UserDefault.plist");
                kite::ValueMap root;
                std::string error;
                ASSERT_TRUE(kite::PropertyList::parseMap(text.data(), text.size(), root, error)) << error;
                // Erase returns 1 only if "ImportDone" was present in the values dictionary, so
                // the case really removes it.
                ASSERT_EQ(root["values"].asValueMap().erase("ImportDone"), 1u);
                folder.write("docs/UserDefault.plist", kite::PropertyList::toXML(root));
            }
            if (!honestCopy) std::remove((folder / "docs/UserDefault.plist.previous").c_str());
            // There is no older save to read, so neither variant can count as an import.
            ASSERT_FALSE(folder.exists("docs/game.dat"));

            kitetest::LogCapture log;
            ASSERT_TRUE(manager->LoadSettings());
            EXPECT_TRUE(log.contains("does not match its digest"));
            // Key "StageUnlocked2" is stage 3, the one the edit unlocked.
            EXPECT_FALSE(manager->IsStageUnlocked(3));
            EXPECT_NE(manager->GetBestScore(), 99999);
            // The edit is never signed.
            EXPECT_EQ(diskValues()["ImpSC"], honestDigest);
            if (honestCopy) {
                expectPlayedProgress(*manager);
                EXPECT_EQ(diskValues()["BestScore"], Value(12345));
                // The restored previous copy brings "ImportDone" back as true.
                EXPECT_EQ(diskValues()["ImportDone"], Value(true));
                for (const std::string& name : folder.list("docs/")) {
                    // Set-aside damaged files are removed, so the next iteration starts with none.
                    if (name.find(".damaged-") != std::string::npos) std::remove((folder / ("docs/" + name)).c_str());
                }
            } else {
                expectResetProgress(*manager);
                EXPECT_TRUE(manager->journal.empty()) << "nothing is saved at the load";
                manager->SaveSettings(true);
                // The saved reset writes best score 0 over the edited 99999.
                EXPECT_EQ(diskValues()["BestScore"], Value(0));
            }
            EXPECT_EQ(manager->GetSavegameWave(), 5);
        }
    }
}

TEST_F(SaveLoad, UnlocksOutsideTheirRangeDoNothing) {
    ASSERT_TRUE(manager->LoadSettings());
    // The digest over all 13 flags shows whether any out-of-range call set a flag.
    const std::string before = manager->ComputeSaveDigest(3, 10);
    for (int n : {-1, 0, 4, 11, 1000}) {
        manager->UnlockStage(n);
        // 4 is a valid track, so the track call maps it to 11 and only out-of-range numbers are
        // tried.
        manager->UnlockMusicTrack(n == 4 ? 11 : n);
    }
    EXPECT_EQ(std::string(manager->ComputeSaveDigest(3, 10)), before);
    EXPECT_FALSE(manager->IsStageUnlocked(0));
    EXPECT_FALSE(manager->IsStageUnlocked(4));
    EXPECT_FALSE(manager->IsMusicTrackUnlocked(0));
    EXPECT_FALSE(manager->IsMusicTrackUnlocked(11));
    manager->UnlockStage(3);
    manager->UnlockMusicTrack(10);
    EXPECT_TRUE(manager->IsStageUnlocked(3));
    EXPECT_TRUE(manager->IsMusicTrackUnlocked(10));
    // Tracks 1 and 10 are unlocked. Unlocked track number 2 is therefore 10, and asking for a
    // third gives 0.
    EXPECT_EQ(manager->GetUnlockedMusicTrackCount(), 2);
    EXPECT_EQ(manager->GetUnlockedMusicTrack(2), 10);
    EXPECT_EQ(manager->GetUnlockedMusicTrack(3), 0);
}

TEST_F(SaveLoad, ASaveBeforeTheLoadLeavesTheStoredProgressAlone) {
    ASSERT_TRUE(manager->LoadSettings());
    savestest::playSomeGames(*manager);
    manager->SaveSettings(true);

    relaunch();
    kitetest::LogCapture log;
    // A switch toggled before the load saves without the progress.
    store()->setBoolForKey("SoundsOn", false);
    manager->SaveSettings(true);
    // The log reports the missing load, while the progress keys on disk keep the saved values.
    EXPECT_TRUE(log.contains("not been loaded"));
    kite::ValueMap disk = diskValues();
    EXPECT_EQ(disk["BestScore"], Value(12345));
    EXPECT_EQ(disk["StageUnlocked1"], Value(true));
    EXPECT_EQ(disk["SoundsOn"], Value(false));

    relaunch();
    ASSERT_TRUE(manager->LoadSettings());
    expectPlayedProgress(*manager);
}

// Values no play can produce (an edited or damaged store) are clamped after
// they are read; values inside their ranges stay as stored.
TEST_F(SaveLoad, StoredValuesOutsideTheirRangesAreClampedOnRead) {
    // Each row pairs a stored key with its getter through a member pointer, so one loop can check
    // every clamp.
    const struct {
        const char* key;
        int stored;
        int (GameProgress::*get)() const;
        int expected;
    } rows[] = {
        {"SavegameWave", INT_MAX, &GameProgress::GetSavegameWave, GameProgress::kMostWave},
        {"SavegameScore", -5, &GameProgress::GetSavegameScore, 0},
        {"SavegameStage", 7, &GameProgress::GetSavegameStage, 0},
        {"SavegameMaxLives", 6, &GameProgress::GetSavegameMaxLives, 5},
        {"SavegameLives", 6, &GameProgress::GetSavegameLives, 5},
        {"SavegameMaxBullets", 4, &GameProgress::GetSavegameMaxBullets, 4},
        {"SavegameBullets", 9, &GameProgress::GetSavegameBullets, 4},
        {"SavegameMaxGrenades", 3, &GameProgress::GetSavegameMaxGrenades, 3},
        {"SavegameGrenades", 2, &GameProgress::GetSavegameGrenades, 2},
        {"SavegameHeadshotKills", INT_MIN, &GameProgress::GetSavegameHeadshotKills, 0},
        {"SavegameFallingKillsInRow", INT_MAX, &GameProgress::GetSavegameFallingKillsInRow, INT_MAX},
        {"BestScore", -1, &GameProgress::GetBestScore, 0},
        {"BestWavesSurvived", INT_MAX, &GameProgress::GetBestWavesSurvived, GameProgress::kMostWave - 1},
        {"TotalKills", INT_MAX, &GameProgress::GetTotalKills, INT_MAX},
        {"TotalBackKills", -100, &GameProgress::GetTotalBackKills, 0},
        {"InterstitialAdWaves", -3, &GameProgress::GetInterstitialAdWaves, 0},
        {"LastPlayedMusicTrack", 11, &GameProgress::GetLastPlayedMusicTrack, 10},
    };
    for (const auto& row : rows) store()->setIntegerForKey(row.key, row.stored);
    GameProgress progress;
    progress.ReadFromStore(store());
    // Clamping runs as its own step after the read, which is the order this test relies on.
    progress.ClampStoredValues();
    for (const auto& row : rows) EXPECT_EQ((progress.*row.get)(), row.expected) << row.key;

    // A statistic at the top stays there.
    progress.IncrementStatistic(GameProgress::kTotalKills);
    // Incrementing at INT_MAX leaves the value at INT_MAX rather than wrapping to a negative.
    EXPECT_EQ(progress.GetTotalKills(), INT_MAX);
}

} // namespace

// The saved game the tests of the game program start from, written and read
// through the game's own save code (GameProgress on the settings store) in
// a data folder laid out as `--data` lays it out. Each call makes the store
// for that folder and lets it go before returning, so the program can use
// the folder in between.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/PlatformFolders.h"
#include "platform/UserDefault.h"
#include "shell/GameProgress.h"

namespace savedgame {

constexpr const char* kStoreName = "UserDefault.plist";
constexpr int kSavedWave = 3;
constexpr int kSavedScore = 1234;
constexpr int kSavedLives = 2;

// The store of a data folder, read as the game reads it at its load.
struct SavedGame {
    bool digestMatches = false;
    int wave = 0, stage = 0, score = 0, lives = 0, maxLives = 0;
    int bestWaves = 0;
};

// Points the store at `data` (as --data does), runs `work` on the game's
// progress read from it, and lets the store go without writing.
template <typename Work> void withStore(const std::string& data, Work work) {
    kite::UserDefault::destroyInstance();
    kite::PlatformFolders::setDocumentsPath(data + "Documents/");
    kite::PlatformFolders::setCachesPath(data + "Caches/");
    kite::UserDefault* store = kite::UserDefault::getInstance();
    ASSERT_NE(store, nullptr);
    work(store);
    kite::UserDefault::destroyInstance();
    kite::PlatformFolders::reset();
}

// A player's progress with a game interrupted at wave 3, as the game saves
// it at that wave's start: best waves 2 (the two survived), the tutorials
// done.
inline void saveInterruptedGame(const std::string& data) {
    withStore(data, [](kite::UserDefault* store) {
        GameProgress progress;
        progress.ReadFromStore(store);
        progress.SetTutorialDone(true);
        progress.SetTutorialGrenadeDone(true);
        progress.SetBestScore(kSavedScore);
        progress.SetBestWavesSurvived(kSavedWave - 1);
        progress.SetSavegameWave(kSavedWave);
        progress.SetSavegameStage(0);
        progress.SetSavegameScore(kSavedScore);
        progress.SetSavegameLives(kSavedLives);
        progress.SetSavegameMaxLives(3);
        progress.SetSavegameBullets(6);
        progress.SetSavegameMaxBullets(6);
        progress.SetSavegameGrenades(1);
        progress.SetSavegameMaxGrenades(3);
        ASSERT_TRUE(progress.WriteToStore(store));
        ASSERT_TRUE(store->flush());
    });
}

inline SavedGame readSavedGame(const std::string& data) {
    SavedGame saved;
    withStore(data, [&saved](kite::UserDefault* store) {
        GameProgress progress;
        progress.ReadFromStore(store);
        saved.digestMatches = progress.CheckStoredDigest(store) == GameProgress::kDigestMatches;
        saved.wave = progress.GetSavegameWave();
        saved.stage = progress.GetSavegameStage();
        saved.score = progress.GetSavegameScore();
        saved.lives = progress.GetSavegameLives();
        saved.maxLives = progress.GetSavegameMaxLives();
        saved.bestWaves = progress.GetBestWavesSurvived();
    });
    return saved;
}

} // namespace savedgame

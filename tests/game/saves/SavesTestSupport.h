// Shared pieces of the saved-progress tests: the game-shell fixture (a
// headless engine, the settings store in a temporary folder, a recording
// game manager, the generated resources as the bundle) with a relaunch, the settings file as it is on disk, and a
// few games' worth of progress.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/FileUtils.h"
#include "base/Value.h"
#include "game/shell/ShellTestSupport.h"
#include "platform/PlatformFolders.h"
#include "platform/PropertyList.h"
#include "platform/UserDefault.h"
#include "shell/GameManager.h"

namespace savestest {

// The generated resources are the bundle, so the load finds its sprite
// sheets and sounds.
inline void useGameResources() {
    kite::PlatformFolders::setBundlePath(GAME_RESOURCE_DIR);
    kite::FileUtils::getInstance()->purgeCachedEntries();
}

class SavesTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        useGameResources();
    }

    kite::UserDefault* store() { return kite::UserDefault::getInstance(); }

    // A new launch: the manager and the store go (pending store changes are
    // written), a fresh manager comes that has loaded nothing.
    void relaunch() {
        GameManager::DestroyInstance();
        kite::UserDefault::destroyInstance();
        manager = shelltest::TestManager::Create();
    }

    // The values of the settings file on disk; empty when there is none.
    kite::ValueMap diskValues() const {
        if (!folder.exists("docs/UserDefault.plist")) return {};
        const std::string text = folder.read("docs/UserDefault.plist");
        kite::ValueMap root;
        std::string error;
        EXPECT_TRUE(kite::PropertyList::parseMap(text.data(), text.size(), root, error)) << error;
        return root["values"].asValueMap();
    }
};

// Progress of a few games: stage 2 and tracks 2 to 4 unlocked, best results,
// every statistic counted i + 1 times, an interrupted game at wave 5 of stage
// 1 and the tutorial done.
inline void playSomeGames(GameProgress& p) {
    p.UnlockStage(2);
    for (int track = 2; track <= 4; ++track) p.UnlockMusicTrack(track);
    p.SetBestScore(12345);
    p.SetBestWavesSurvived(17);
    for (int i = 0; i < GameProgress::kStatisticCount; ++i) {
        for (int n = 0; n <= i; ++n) p.IncrementStatistic(static_cast<GameProgress::Statistic>(i));
    }
    p.SetSavegameWave(5);
    p.SetSavegameStage(1);
    p.SetSavegameScore(4321);
    p.SetTutorialDone(true);
}

} // namespace savestest

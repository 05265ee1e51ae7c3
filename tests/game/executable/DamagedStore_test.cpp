// The game program on a settings store damaged between runs. A player's
// store holds a game interrupted at wave 3 and its previous copy; the store
// is then cut to 100 bytes, as a full disk or a crash of the device might
// leave it, and the program is launched to the title twice, then twice
// more. The first launch falls back on the previous copy and writes it back
// as the store; the later ones find that store: the saved game is offered
// after every launch, whole and with a matching digest, and the damaged
// file is kept aside.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ExecutableTestSupport.h"
#include "SavedGameSupport.h"
#include "support/TempDir.h"

namespace {

using namespace savedgame;

// Past the loading screen's load of the store (near frame 140) and into the
// title.
constexpr int kFramesToTheTitle = 240;

TEST(DamagedStore, ATruncatedStoreLaunchedAgainAndAgainKeepsTheSavedGame) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    const std::string data = folder / "data/";
    saveInterruptedGame(data);
    // One more write, so that the saved game is in the previous copy too.
    withStore(data, [](kite::UserDefault* store) {
        store->setIntegerForKey("QBKAdCount", 1);
        ASSERT_TRUE(store->flush());
    });
    ASSERT_TRUE(folder.exists("data/Documents/UserDefault.plist.previous"));
    const std::string store = folder.read("data/Documents/UserDefault.plist");
    folder.write("data/Documents/UserDefault.plist", store.substr(0, 100));

    for (int launch = 1; launch <= 4; ++launch) {
        SCOPED_TRACE(launch);
        ASSERT_NO_FATAL_FAILURE(exetest::runToACleanEnd(
            {"--offscreen", "--scale=1", "--frames=" + std::to_string(kFramesToTheTitle), "--data=" + data,
             "--resources=" + exetest::resourcePath()},
            folder / "output.txt"));
        if (launch == 1) {
            std::ifstream in(folder / "output.txt");
            const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(output.find("loaded the previous good copy"), std::string::npos) << "the log says it";
        }
        const SavedGame saved = readSavedGame(data);
        EXPECT_TRUE(saved.digestMatches);
        EXPECT_EQ(saved.wave, kSavedWave);
        EXPECT_EQ(saved.score, kSavedScore);
        EXPECT_EQ(saved.lives, kSavedLives);
        EXPECT_EQ(saved.bestWaves, kSavedWave - 1);
    }
    int damaged = 0;
    for (const std::string& name : folder.list("data/Documents/")) {
        if (name.rfind("UserDefault.plist.damaged-", 0) == 0) {
            ++damaged;
            EXPECT_EQ(folder.read("data/Documents/" + name), store.substr(0, 100)) << "kept byte for byte";
        }
    }
    EXPECT_EQ(damaged, 1);
}

} // namespace

// The game program's saves survive a SIGKILL. A game interrupted at wave 3
// of stage 1 is saved beforehand through the game's own save code (a script
// that plays there from a new game would cost minutes of frames); then, run
// after run on the same data folder, `dreadmoor` (off-screen, the generated
// resources) continues it from the title with a touch script that fights on
// and is killed at a seeded moment of its play. Some kills wait for a moment
// given in frames shown (watched through its screenshots), the others for a
// write of the settings store to begin (watched through the store's
// temporary file), so that they land inside a save. After every kill the
// store, read by the game's own code, passes its digest check and holds a
// game that the title offers to continue, at wave 3 or later, with the score
// and lives of its wave's start; at the end the game itself, launched on the
// folder, continues it from the title at that wave, score and lives.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ExecutableTestSupport.h"
#include "game/menus/MenuTestSupport.h"
#include "play/Player.h"
#include "platform/PlatformFolders.h"
#include "platform/UserDefault.h"
#include "shell/GameProgress.h"
#include "shell/MainMenuLayer.h"
#include "shell/MyMenuItem.h"
#include "shell/TextButton.h"
#include "support/TempDir.h"

namespace {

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
void saveInterruptedGame(const std::string& data) {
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

SavedGame readSavedGame(const std::string& data) {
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

// Temporary files of the store's writes left in the folder (a write cut
// short); the store's next start removes them.
int leftoverWrites(const std::string& documents) {
    int count = 0;
    if (DIR* dir = ::opendir(documents.c_str())) {
        const std::string prefix = std::string(kStoreName) + ".tmp";
        while (const dirent* entry = ::readdir(dir)) {
            if (std::string(entry->d_name).rfind(prefix, 0) == 0) ++count;
        }
        ::closedir(dir);
    }
    return count;
}

} // namespace

namespace {

// What a kill waits for.
enum class KillAt {
    Frame,     // the screenshot of a chosen frame
    StoreWrite // a write of the settings store beginning
};

// A run of the program on the folder, continuing the saved game, killed at
// the moment asked for. Reads the program's screenshots (every 10th frame)
// and the store's folder through inotify, so the kill follows the event by
// no more than a wake-up. Returns the frame last seen; fails the test when
// the program ends by itself or the moment never comes.
int runAndKill(const kitetest::TempDir& folder, const std::string& data, KillAt at, int frame) {
    const std::string shots = folder / "shots";
    const std::string documents = data + "Documents";
    // Fresh screenshots each run; the store's folder made before the watch.
    if (DIR* dir = ::opendir(shots.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') ::unlink((shots + "/" + entry->d_name).c_str());
        }
        ::closedir(dir);
    }
    ::mkdir(shots.c_str(), 0755);
    ::mkdir(data.c_str(), 0755);
    ::mkdir(documents.c_str(), 0755);

    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    EXPECT_GE(watch, 0);
    if (watch < 0) return -1;
    const int shotsWatch = ::inotify_add_watch(watch, shots.c_str(), IN_CLOSE_WRITE);
    const int storeWatch = ::inotify_add_watch(watch, documents.c_str(), IN_CREATE);
    EXPECT_GE(shotsWatch, 0);
    EXPECT_GE(storeWatch, 0);

    exetest::Child child;
    // The frame limit stops a run whose moment never came, before the
    // script's fight is lost (the player dies a little after frame 480).
    EXPECT_TRUE(child.start({"--offscreen", "--scale=1", "--frames=470",
                             "--touch-script=" + exetest::scriptPath("continue_and_fight.txt"),
                             "--screenshots=" + shots, "--screenshot-every=10", "--data=" + data,
                             "--resources=" + exetest::resourcePath()},
                            folder / "output.txt"))
        << child.error();
    int lastFrame = 0;
    bool killed = false;
    alignas(inotify_event) char buffer[4096];
    // Bounded: a run that neither reaches its moment nor ends is a failure.
    for (int waits = 0; waits < 1200 && !killed && child.running(); ++waits) {
        pollfd p{watch, POLLIN, 0};
        ::poll(&p, 1, 100);
        ssize_t length;
        while (!killed && (length = ::read(watch, buffer, sizeof buffer)) > 0) {
            for (char* e = buffer; e < buffer + length && !killed;) {
                const auto* event = reinterpret_cast<const inotify_event*>(e);
                const std::string name = event->len > 0 ? event->name : "";
                if (event->wd == storeWatch && name.rfind(std::string(kStoreName) + ".tmp", 0) == 0) {
                    if (at == KillAt::StoreWrite) {
                        ::kill(child.pid(), SIGKILL);
                        killed = true;
                    }
                } else if (event->wd == shotsWatch && std::sscanf(name.c_str(), "frame_%d.png", &lastFrame) == 1) {
                    if (at == KillAt::Frame && lastFrame >= frame) {
                        ::kill(child.pid(), SIGKILL);
                        killed = true;
                    }
                }
                e += sizeof(inotify_event) + event->len;
            }
        }
        // Ended by itself (the limit, or a crash)?
        int status = 0;
        if (!killed && ::waitpid(child.pid(), &status, WNOHANG) == child.pid()) {
            ADD_FAILURE() << "the program ended before its moment (" << exetest::describeStatus(status)
                          << ", last frame seen " << lastFrame << "); its last lines:\n"
                          << child.logTail();
            ::close(watch);
            return lastFrame;
        }
    }
    ::close(watch);
    EXPECT_TRUE(killed) << "the moment never came (last frame seen " << lastFrame << ")";
    const int status = child.kill();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << exetest::describeStatus(status);
    return lastFrame;
}

} // namespace

// The fixture of the final check: the game launched in this process.
class SavesAcrossAKill : public launchtest::Menus {};

TEST_F(SavesAcrossAKill, EveryRestartAfterAKillContinuesTheSavedWave) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    const std::string data = folder / "data/";
    saveInterruptedGame(data);
    if (HasFatalFailure()) return;

    // Seeded moments; KITE_KILL_SEED tries others.
    const char* seedText = std::getenv("KITE_KILL_SEED");
    const unsigned seed = seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 22u;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    // The first run's load writes the store (its first start of this game
    // version); that write is killed. Then kills in play: the continue page
    // opens at 1.5 s (frame 90), the game goes on at 2.5 s (frame 150).
    const KillAt kills[] = {KillAt::StoreWrite, KillAt::Frame, KillAt::Frame, KillAt::Frame, KillAt::Frame};
    int insideWrites = 0;
    for (size_t run = 0; run < sizeof kills / sizeof kills[0]; ++run) {
        const int frame = 160 + 10 * static_cast<int>(random() % 29); // frames 160 to 440
        SCOPED_TRACE("run " + std::to_string(run) +
                     (kills[run] == KillAt::StoreWrite ? " killed in a store write" : " killed at frame " +
                                                                                           std::to_string(frame)));
        const int seen = runAndKill(folder, data, kills[run], frame);
        if (HasFailure()) return;
        if (kills[run] == KillAt::Frame) {
            EXPECT_GE(seen, 160) << "killed before the game went on";
        }

        // Cut short inside the write, it leaves its temporary file.
        if (leftoverWrites(data + "Documents/") > 0) ++insideWrites;
        const SavedGame saved = readSavedGame(data);
        EXPECT_TRUE(saved.digestMatches);
        // The title offers to continue a saved wave above 1: this one.
        EXPECT_EQ(saved.wave, kSavedWave);
        EXPECT_EQ(saved.stage, 0);
        EXPECT_EQ(saved.score, kSavedScore);
        EXPECT_EQ(saved.lives, kSavedLives);
        EXPECT_EQ(saved.bestWaves, kSavedWave - 1);
        if (HasFailure()) return;
    }
    RecordProperty("kills_inside_a_write", insideWrites);

    // The game on the folder: the title offers to continue, and the game
    // goes on at the saved wave with its score and lives.
    Start();
    kite::PlatformFolders::setDocumentsPath(data + "Documents/");
    kite::PlatformFolders::setCachesPath(data + "Caches/");
    LaunchToMenu();
    auto* title = dynamic_cast<MainMenuLayer*>(Menu()->GetMenuLayer(0));
    ASSERT_NE(title, nullptr);
    TapItem(title->GetPlayItem());
    ASSERT_EQ(title->GetPage(), MainMenuLayer::kPageContinue);
    TapAt(title->GetYesButton()->GetBasePosition());
    ASSERT_EQ(Running(), manager->GetGameScene());
    PlayLayer* play = Play();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetWave(), kSavedWave);
    EXPECT_EQ(play->GetScore(), kSavedScore);
    ASSERT_NE(play->GetPlayerFigure(), nullptr);
    EXPECT_EQ(play->GetPlayerFigure()->GetLives(), kSavedLives);
}

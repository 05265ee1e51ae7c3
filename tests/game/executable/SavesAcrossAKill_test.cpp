// The game program's saves survive a SIGKILL. A game interrupted at wave 3
// of stage 1 is saved beforehand through the game's own save code (a script
// that plays there from a new game would cost minutes of frames); then, run
// after run on the same data folder, `dreadmoor` (off-screen, the generated
// resources) continues it from the title and fights on with a touch script
// that clears wave 3 (tests/data/executable/wave3_fight.txt, made by
// FightScript_test.cpp), and is killed: the first run as soon as its settings
// store begins a write at the load, the next ones at seeded frames of play,
// the last as soon as the store begins the write of the wave-4 save. Kills
// follow events watched through inotify: the store's temporary file
// appearing, or the program's screenshot of a frame. After every kill the
// store, read by the game's own code, passes its digest check and holds one
// whole saved game that the title offers to continue: wave 3 with the score
// and lives saved at its start, or after the last kill, when the write got
// through, wave 4 with those of its start; at the end the game itself,
// launched on the folder, continues it from the title at that wave, score
// and lives.
//
// The program plays freely while the test watches, so on a busy machine a
// kill can come late. Each run's frame limit stops the program before a
// late kill could meet a state the test would misread: the runs meant for
// wave 3 end inside it, the last run just past the wave-4 save. A run that
// reaches its limit ends by itself, as the program does, saving on the way
// out; the test counts it as a kill that came too late, and checks the
// saved game the same way.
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
#include "SavedGameSupport.h"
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

using namespace savedgame;

// The fight script, in frames shown: the store's load write comes near
// frame 150, the game goes on before frame 300, and wave 4 starts, saved by
// the store's next write, at frame 2558 (the script's first lines say so;
// a new script needs this figure from it). The player is alive well past
// the last run's limit.
constexpr int kWaveFourSaveFrame = 2558;
constexpr int kScreenshotEvery = 20;
// Kills in play come at frames 300 to 700, well inside wave 3 (and keep
// the test's cost down: a frame of play costs some 10 ms of CPU here).
constexpr int kFirstKillFrame = 300;
constexpr int kKillFrameSteps = 21;
// The runs meant for wave 3 end by themselves before the wave-4 save, the
// last run once it is written and before anything else is.
constexpr int kWaveThreeFrameLimit = 2400;
constexpr int kWaveFourFrameLimit = 2600;
// The last screenshot before the wave-4 save: the first write of the store
// after it is that save.
constexpr int kLastShotBeforeWaveFour = kWaveFourSaveFrame / kScreenshotEvery * kScreenshotEvery;
// A run that ends by itself ends on a screenshot.
static_assert(kWaveThreeFrameLimit % kScreenshotEvery == 0 && kWaveFourFrameLimit % kScreenshotEvery == 0, "");
static_assert(kFirstKillFrame + kScreenshotEvery * kKillFrameSteps < kWaveThreeFrameLimit, "");
static_assert(kWaveThreeFrameLimit < kLastShotBeforeWaveFour && kWaveFourSaveFrame < kWaveFourFrameLimit, "");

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

// What a kill waits for.
struct KillAt {
    enum Kind {
        Frame,     // the screenshot of frame `frame`
        StoreWrite // a write of the settings store beginning after the screenshot of frame `frame`
    } kind;
    int frame;
    // Where the run ends by itself when the kill comes too late; the moment
    // comes before it.
    int frameLimit;
};

// How a run ended.
struct RunEnd {
    int lastFrame = 0;   // the last screenshot the program wrote
    bool byItself = false; // at its frame limit, before the kill could land
};

// Reads every inotify event waiting on `watch`: screenshots move
// `lastFrame` on, and `seen` is told of each screenshot and each write of
// the store beginning, in the order they came.
template <typename Seen> void readEvents(int watch, int shotsWatch, int storeWatch, int& lastFrame, Seen seen) {
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (char* e = buffer; e < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(e);
            const std::string name = event->len > 0 ? event->name : "";
            e += sizeof(inotify_event) + event->len;
            if (event->wd == storeWatch && name.rfind(std::string(kStoreName) + ".tmp", 0) == 0) {
                seen(KillAt::StoreWrite);
            } else if (event->wd == shotsWatch && std::sscanf(name.c_str(), "frame_%d.png", &lastFrame) == 1) {
                seen(KillAt::Frame);
            }
        }
    }
}

// A run of the program on the folder, continuing the saved game, killed at
// the moment asked for. Reads the program's screenshots (every 20th frame)
// and the store's folder through inotify, so the kill follows the event by
// no more than a wake-up, or by much more when this process gets little of
// the machine. A program that reaches its frame limit first ends by itself.
// Fails the test when the program ends otherwise (a crash) or the moment
// never comes.
RunEnd runAndKill(const kitetest::TempDir& folder, const std::string& data, KillAt at) {
    RunEnd end;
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
    if (watch < 0) return end;
    const int shotsWatch = ::inotify_add_watch(watch, shots.c_str(), IN_CLOSE_WRITE);
    const int storeWatch = ::inotify_add_watch(watch, documents.c_str(), IN_CREATE);
    EXPECT_GE(shotsWatch, 0);
    EXPECT_GE(storeWatch, 0);

    exetest::Child child;
    EXPECT_TRUE(child.start({"--offscreen", "--scale=1", "--frames=" + std::to_string(at.frameLimit),
                             "--touch-script=" + exetest::scriptPath("wave3_fight.txt"), "--screenshots=" + shots,
                             "--screenshot-every=" + std::to_string(kScreenshotEvery), "--data=" + data,
                             "--resources=" + exetest::resourcePath()},
                            folder / "output.txt"))
        << child.error();
    if (!child.running()) {
        ::close(watch);
        return end;
    }
    bool momentCame = false;
    bool killed = false;
    bool ended = false;
    // The moment comes before the limit's screenshot: the write of the
    // program's way out, after it, is never the moment. Once the program is
    // reaped its id is no longer its own, so nothing is sent then.
    bool reaped = false;
    const auto atTheMoment = [&](KillAt::Kind kind) {
        if (momentCame || kind != at.kind || end.lastFrame < at.frame || end.lastFrame >= at.frameLimit) return;
        momentCame = true;
        if (!reaped) {
            ::kill(child.pid(), SIGKILL);
            killed = true;
        }
    };
    // Bounded: a run that neither reaches its moment nor ends is a failure.
    for (int waits = 0; waits < 6000 && !killed && !ended; ++waits) {
        pollfd p{watch, POLLIN, 0};
        ::poll(&p, 1, 100);
        readEvents(watch, shotsWatch, storeWatch, end.lastFrame, atTheMoment);
        // Ended by itself? Looked at, not reaped: the wait below reaps it.
        siginfo_t info{};
        ended = !killed && ::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == child.pid();
    }
    const int status = child.kill();
    reaped = true;
    // What the program wrote before its end: the moment, when the kill came
    // too late to see it first, and the last screenshot.
    readEvents(watch, shotsWatch, storeWatch, end.lastFrame, atTheMoment);
    ::close(watch);

    end.byItself = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && (killed || !ended)) {
        EXPECT_TRUE(killed) << "the program neither reached its moment nor ended (last frame seen " << end.lastFrame
                            << ")";
    } else if (!end.byItself) {
        ADD_FAILURE() << "the program ended by itself, " << exetest::describeStatus(status)
                      << " (last frame seen " << end.lastFrame << "); its last lines:\n"
                      << child.logTail();
    } else {
        EXPECT_EQ(end.lastFrame, at.frameLimit) << "the program ended before its frame limit; its last lines:\n"
                                                << child.logTail();
        EXPECT_TRUE(momentCame) << "the program reached its frame limit, " << at.frameLimit
                                << ", and its moment never came (if the game's play changed, remake the fight "
                                   "script: FightScript_test.cpp)";
    }
    return end;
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

    // Seeded frames; KITE_KILL_SEED tries others.
    const char* seedText = std::getenv("KITE_KILL_SEED");
    const unsigned seed = seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 22u;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto playFrame = [&random] {
        return kFirstKillFrame + kScreenshotEvery * static_cast<int>(random() % kKillFrameSteps);
    };

    // The first start on the folder writes the store at its load (it marks
    // the old save format's import done); the wave-4 save is the first write
    // after the screenshot before it.
    const KillAt kills[] = {{KillAt::StoreWrite, 0, kWaveThreeFrameLimit},
                            {KillAt::Frame, playFrame(), kWaveThreeFrameLimit},
                            {KillAt::Frame, playFrame(), kWaveThreeFrameLimit},
                            {KillAt::Frame, playFrame(), kWaveThreeFrameLimit},
                            {KillAt::StoreWrite, kLastShotBeforeWaveFour, kWaveFourFrameLimit}};
    const size_t runs = sizeof kills / sizeof kills[0];
    int insideWrites = 0;
    int tooLate = 0;
    SavedGame saved;
    for (size_t run = 0; run < runs; ++run) {
        const KillAt at = kills[run];
        SCOPED_TRACE("run " + std::to_string(run) +
                     (at.kind == KillAt::StoreWrite ? " killed in a store write after frame "
                                                    : " killed at frame ") +
                     std::to_string(at.frame));
        const RunEnd end = runAndKill(folder, data, at);
        if (HasFailure()) return;
        if (at.kind == KillAt::Frame) {
            EXPECT_GE(end.lastFrame, at.frame);
        }
        if (end.byItself) {
            ++tooLate;
            std::printf("run %zu: the kill came too late; the program ended by itself at frame %d\n", run,
                        at.frameLimit);
        }

        // Cut short inside the write, it leaves its temporary file.
        if (leftoverWrites(data + "Documents/") > 0) ++insideWrites;
        saved = readSavedGame(data);
        EXPECT_TRUE(saved.digestMatches);
        const bool lastRun = run + 1 == runs;
        // The wave-4 save got through unless the kill cut it short.
        const bool waveFour = lastRun && (end.byItself || saved.wave == kSavedWave + 1);
        if (!waveFour) {
            // The title offers to continue a saved wave above 1: this one.
            EXPECT_EQ(saved.wave, kSavedWave) << "(0: the game was lost; if the game's play changed, remake the "
                                                 "fight script: FightScript_test.cpp)";
            EXPECT_EQ(saved.score, kSavedScore);
            EXPECT_EQ(saved.lives, kSavedLives);
            EXPECT_EQ(saved.bestWaves, kSavedWave - 1);
        } else {
            // The wave-4 save, whole: its start's score (wave 3's kills and
            // the wave's bonus on top), a live player, three waves survived.
            EXPECT_EQ(saved.wave, kSavedWave + 1) << "(0: the game was lost; if the game's play changed, remake "
                                                     "the fight script: FightScript_test.cpp)";
            EXPECT_GT(saved.score, kSavedScore);
            EXPECT_GE(saved.lives, 1);
            EXPECT_LE(saved.lives, saved.maxLives);
            EXPECT_EQ(saved.bestWaves, kSavedWave);
        }
        EXPECT_EQ(saved.stage, 0);
        if (HasFailure()) return;
    }
    // How many kills landed inside a write, and how many came too late to
    // land before the program's frame limit (shown by --gtest_output=xml).
    RecordProperty("kills_inside_a_write", insideWrites);
    RecordProperty("kills_too_late", tooLate);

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
    EXPECT_EQ(play->GetWave(), saved.wave);
    EXPECT_EQ(play->GetScore(), saved.score);
    ASSERT_NE(play->GetPlayerFigure(), nullptr);
    EXPECT_EQ(play->GetPlayerFigure()->GetLives(), saved.lives);
}

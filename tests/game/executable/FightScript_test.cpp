// Makes tests/data/executable/wave3_fight.txt, the touch script with which
// the program, continuing the saved wave-3 game of SavesAcrossAKill, clears
// wave 3 and so starts (and saves) wave 4. The game runs here as the program
// runs it (ApplicationHost off-screen on the phone at scale 1, virtual time,
// the same saved game), with a bot that reads the field each frame and taps:
// at the zombie nearest the player, or on the player to reload. Every touch
// goes through the device's event queue with the time it is written with, so
// the program replaying the file sees each one at the same frame; off-screen
// the game is the same run after run.
//
// Run by hand after a change to the game's play, then check the file in:
//   test_game_executable --gtest_also_run_disabled_tests --gtest_filter='FightScript.*'
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ExecutableTestSupport.h"
#include "SavedGameSupport.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "base/Director.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "platform/ApplicationHost.h"
#include "platform/device/Clock.h"
#include "platform/device/RunLoop.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/CommonScene.h"
#include "shell/GameManager.h"
#include "support/TempDir.h"

namespace {

// The fixed start: the title's PLAY, then YES on the continue page.
const char* const kOpening =
    "1.50 began 1 426 109\n1.55 ended 1 426 109\n2.50 began 1 284 227\n2.55 ended 1 284 227\n";
constexpr double kFirstBotTime = 3.0;
constexpr int kShotFrames = 20;   // between shots
constexpr int kReloadFrames = 45; // after a reload tap
constexpr double kRefresh = 1.0 / 60.0;

class Bot {
public:
    // The script text so far.
    std::string script = kOpening;
    int bestWave = 0;
    // The frame shown when the wave after the saved one began, and the
    // game saved it.
    int64_t nextWaveFrame = 0;

    void onFrame(int64_t frame) {
        auto* clock = dynamic_cast<kite::device::VirtualClock*>(&kite::device::clock());
        if (clock == nullptr) return;
        // Seconds since the run's start, as the script counts them.
        const double elapsed = static_cast<double>(clock->refreshes()) * kRefresh;
        GameManager* m = GameManager::GetInstance();
        if (elapsed < kFirstBotTime || m == nullptr || m->GetGameScene() == nullptr) return;
        if (kite::Director::getInstance()->getRunningScene() != m->GetGameScene()) return;
        auto* play = dynamic_cast<PlayLayer*>(m->GetGameScene()->getChildByTag(0));
        if (play == nullptr) return;
        if (nextWaveFrame == 0 && play->GetWave() > savedgame::kSavedWave) nextWaveFrame = frame;
        if (play->GetPlayState() != PlayLayer::kPlayStatePlaying) return;
        if (play->GetWave() > bestWave) bestWave = play->GetWave();
        Player* player = play->GetPlayerFigure();
        if (player == nullptr || player->IsDead()) return;
        if (--_wait > 0) return;

        if (player->GetShells() == 0) {
            tap(elapsed, player->GetPosition(), m);
            _wait = kReloadFrames;
            return;
        }
        const Zombie* target = nullptr;
        for (auto* node = play->GetActiveObjects(PlayLayer::kPoolZombie).front; node != nullptr; node = node->next) {
            const auto* zombie = static_cast<const Zombie*>(node->value);
            if (zombie->IsDying()) continue;
            if (target == nullptr || zombie->GetPositionX() < target->GetPositionX()) target = zombie;
        }
        if (target == nullptr) return;
        tap(elapsed, target->GetPosition(), m);
        _wait = kShotFrames;
    }

private:
    // A tap at a field position: down at the next refresh, up one later,
    // each half a refresh early so that rounding never moves it.
    void tap(double elapsed, const kite::Vec2& at, GameManager* m) {
        const float s = m->GetScale();
        const float x = at.x * s;
        const float y = 320.0f - at.y * s; // scale 1: points are pixels, 320 high
        char line[96];
        const double down = elapsed + 0.5 * kRefresh;
        std::snprintf(line, sizeof line, "%.4f began 1 %.1f %.1f\n%.4f ended 1 %.1f %.1f\n", down, x, y,
                      down + kRefresh, x, y);
        script += line;
        // Pushed as the program's script loader would schedule it: read
        // back from the text, from the run's start (time 0 here).
        std::istringstream in(line);
        double t1, t2;
        std::string word;
        int id;
        float x1, y1, x2, y2;
        in >> t1 >> word >> id >> x1 >> y1 >> t2 >> word >> id >> x2 >> y2;
        kite::device::EventQueue& events = kite::device::RunLoop::main().events();
        events.pushTouch(kite::device::TouchPhase::Began, 1, x1, y1, t1);
        events.pushTouch(kite::device::TouchPhase::Ended, 1, x2, y2, t2);
    }

    int _wait = 0;
};

TEST(FightScript, DISABLED_MakeTheWaveThreeFightScript) {
    kitetest::TempDir folder;
    const std::string data = folder / "data/";
    savedgame::saveInterruptedGame(data);
    if (HasFatalFailure()) return;
    const std::string opening = folder / "opening.txt";
    {
        std::ofstream out(opening);
        out << kOpening;
    }

    AppDelegate app;
    kite::ApplicationHost::Options options;
    options.name = "dreadmoor";
    options.resourceDirectory = exetest::resourcePath();
    const std::vector<std::string> args{"dreadmoor", "--offscreen", "--scale=1", "--frames=7200",
                                        "--touch-script=" + opening, "--data=" + data};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    int status = 0;
    std::unique_ptr<kite::ApplicationHost> host =
        kite::ApplicationHost::create(static_cast<int>(argv.size()), argv.data(), options, status);
    ASSERT_NE(host, nullptr) << status;
    Bot bot;
    host->setFrameCallback([&bot](const kite::ApplicationHost::Frame& frame) { bot.onFrame(frame.number); });
    {
        AppController controller;
        controller.DidFinishLaunching();
        EXPECT_EQ(host->run(app), 0);
        GameManager::DestroyInstance();
    }
    kite::SimpleAudioEngine::end();
    host.reset();

    EXPECT_GE(bot.bestWave, savedgame::kSavedWave + 1) << "the bot did not clear the wave";
    std::ofstream out(std::string(KITE_TEST_DATA_DIR) + "/executable/wave3_fight.txt");
    out << "# Made by FightScript_test.cpp (see there): the saved wave-3 game continued\n"
           "# from the title and fought by a bot into wave "
        << bot.bestWave << "; wave " << savedgame::kSavedWave + 1 << " starts, and is saved, at frame "
        << bot.nextWaveFrame << ".\n"
        << bot.script;
}

} // namespace

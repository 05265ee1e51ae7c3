// Start-up time of the game: from main()'s first step (the application
// object) to the first frame that shows the title menu, off-screen on a
// 1136 x 640 phone, in a fresh data folder each time: the host's start (the
// surface, the views), the platform delegate's launch, the loading scene's
// frame, the load behind it (settings, sprite sheets, the menu and game
// scenes, the sound effects) and the first menu frame.
//
// Reference, in the same run: the smallest program on the same host that
// shows the title picture: its start, one picture loaded, its first frame.
// The difference is what the game's own loading costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "base/Director.h"
#include "platform/ApplicationHost.h"
#include "platform/device/NotificationCenter.h"
#include "services/AdManager.h"
#include "services/AdSettings.h"
#include "services/GameCenterHelper.h"
#include "services/LocalizationManager.h"
#include "services/RatingPrompt.h"
#include "services/networks/NetworkJournal.h"
#include "shell/AppConfig.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/GameManager.h"
#include "shell/MenuScene.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string freshFolder() {
    char pattern[] = "/tmp/launch-bench.XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "/tmp";
}

kite::ApplicationHost::Options hostOptions(const std::string& data) {
    kite::ApplicationHost::Options options;
    options.name = "dreadmoor";
    options.surface = kite::ApplicationHost::Options::Surface::Offscreen;
    options.pixelWidth = 1136;
    options.pixelHeight = 640;
    options.dataDirectory = data;
    options.resourceDirectory = GAME_RESOURCE_DIR;
    return options;
}

// Every process-wide object of the game back to its first state, as in a
// new process.
void forgetTheGame() {
    GameManager::DestroyInstance();
    AppConfig::ResetForTesting();
    AdManager::ResetForTesting();
    adnet::ResetAllNetworksForTesting();
    AdSettings::ResetForTesting();
    GameCenterHelper::ResetForTesting();
    RatingPrompt::ResetForTesting();
    LocalizationManager::ResetForTesting();
    kite::device::NotificationCenter::instance().reset();
}

// True once the frame being presented shows the title menu.
bool titleMenuShown() {
    GameManager* manager = GameManager::GetInstance();
    auto* menu = dynamic_cast<MenuScene*>(manager->GetMenuScene());
    return menu != nullptr && kite::Director::getInstance()->getRunningScene() == menu &&
           menu->GetMainLayerTag() == 0;
}

void BM_LaunchToTitleMenu(benchmark::State& state) {
    for (auto _ : state) {
        const std::string data = freshFolder();
        const Clock::time_point start = Clock::now();
        Clock::time_point shown = start;
        {
            AppDelegate app;
            std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(hostOptions(data));
            if (!host) {
                state.SkipWithError("the host cannot start");
                return;
            }
            kite::ApplicationHost* raw = host.get();
            host->setFrameCallback([&shown, raw](const kite::ApplicationHost::Frame&) {
                if (titleMenuShown()) {
                    shown = Clock::now();
                    raw->requestQuit();
                }
            });
            {
                AppController controller;
                controller.DidFinishLaunching();
                host->run(app);
                GameManager::DestroyInstance();
            }
            kite::SimpleAudioEngine::end();
            host.reset();
        }
        forgetTheGame();
        if (shown == start) {
            state.SkipWithError("the title menu was never shown");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}

class PictureApp : public kite::Application {
public:
    bool applicationDidFinishLaunching() override {
        kite::Scene* scene = kite::Scene::create();
        kite::Sprite* picture = kite::Sprite::create("ui_main.pvr");
        if (scene == nullptr || picture == nullptr) return false;
        picture->setPosition(kite::Vec2(568.0f, 320.0f));
        scene->addChild(picture);
        kite::Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

void BM_ReferencePictureProgram(benchmark::State& state) {
    for (auto _ : state) {
        const std::string data = freshFolder();
        const Clock::time_point start = Clock::now();
        Clock::time_point shown = start;
        {
            PictureApp app;
            std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(hostOptions(data));
            if (!host) {
                state.SkipWithError("the host cannot start");
                return;
            }
            kite::ApplicationHost* raw = host.get();
            host->setFrameCallback([&shown, raw](const kite::ApplicationHost::Frame&) {
                shown = Clock::now();
                raw->requestQuit();
            });
            host->run(app);
            host.reset();
        }
        if (shown == start) {
            state.SkipWithError("no frame was shown");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}

// No sound card is needed to measure the start: OpenAL's silent output.
const int kSilentAudio = setenv("ALSOFT_DRIVERS", "null", 0);

} // namespace

BENCHMARK(BM_LaunchToTitleMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_ReferencePictureProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

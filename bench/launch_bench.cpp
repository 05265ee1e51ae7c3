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
#include "BenchSmoke.h"
#include "GameBenchSupport.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "base/Director.h"
#include "platform/ApplicationHost.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/GameManager.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

kite::ApplicationHost::Options hostOptions(const std::string& data) {
    return gamebench::hostOptions(data, kite::ApplicationHost::Options::Device::Phone, 1136, 640);
}

void BM_LaunchToTitleMenu(benchmark::State& state) {
    for (auto _ : state) {
        kitetest::TempDir folder;
        const std::string data = folder.path();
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
                if (gamebench::titleMenuShown()) {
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
        gamebench::forgetTheGame();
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
        kitetest::TempDir folder;
        const std::string data = folder.path();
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

} // namespace

BENCHMARK(BM_LaunchToTitleMenu)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::smokeOrFull(5))
    ->Repetitions(benchsupport::smokeOrFull(3));
BENCHMARK(BM_ReferencePictureProgram)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::smokeOrFull(5))
    ->Repetitions(benchsupport::smokeOrFull(3));

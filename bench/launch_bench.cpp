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
//
// Besides the wall time (the manual time), each reports the CPU time from
// the start to that frame: `cpu_s` of the whole process (every thread, the
// engine's loader and Mesa's included) and `main_cpu_s` of the main thread.
// KITE_BENCH_SMOKE=1 runs each once (BenchSmoke.h).
//
// `bench_launch --picture-program [host options]` runs the reference as a
// program of its own (off-screen or in a window, --mark-frame to time it
// from outside), for bench/launch.py.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of the process and of the calling thread from its making to mark().
class CpuToFrame {
public:
    CpuToFrame() : _process(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID)), _thread(cpuSeconds(CLOCK_THREAD_CPUTIME_ID)) {}
    void mark() {
        _processSpent = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - _process;
        _threadSpent = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - _thread;
    }
    double process() const { return _processSpent; }
    double thread() const { return _threadSpent; }

private:
    double _process;
    double _thread;
    double _processSpent = 0.0;
    double _threadSpent = 0.0;
};

// Sums per iteration; the counters show the mean of an iteration.
struct CpuTotals {
    double process = 0.0;
    double thread = 0.0;
    void add(const CpuToFrame& cpu) {
        process += cpu.process();
        thread += cpu.thread();
    }
    void report(benchmark::State& state) const {
        state.counters["cpu_s"] = benchmark::Counter(process, benchmark::Counter::kAvgIterations);
        state.counters["main_cpu_s"] = benchmark::Counter(thread, benchmark::Counter::kAvgIterations);
    }
};

kite::ApplicationHost::Options hostOptions(const std::string& data) {
    return gamebench::hostOptions(data, kite::ApplicationHost::Options::Device::Phone, 1136, 640);
}

void BM_LaunchToTitleMenu(benchmark::State& state) {
    CpuTotals totals;
    for (auto _ : state) {
        kitetest::TempDir folder;
        const std::string data = folder.path();
        const Clock::time_point start = Clock::now();
        Clock::time_point shown = start;
        CpuToFrame cpu;
        {
            AppDelegate app;
            std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(hostOptions(data));
            if (!host) {
                state.SkipWithError("the host cannot start");
                return;
            }
            kite::ApplicationHost* raw = host.get();
            host->setFrameCallback([&shown, &cpu, raw](const kite::ApplicationHost::Frame&) {
                if (gamebench::titleMenuShown()) {
                    shown = Clock::now();
                    cpu.mark();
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
        totals.add(cpu);
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
    totals.report(state);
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
    CpuTotals totals;
    for (auto _ : state) {
        kitetest::TempDir folder;
        const std::string data = folder.path();
        const Clock::time_point start = Clock::now();
        Clock::time_point shown = start;
        CpuToFrame cpu;
        {
            PictureApp app;
            std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(hostOptions(data));
            if (!host) {
                state.SkipWithError("the host cannot start");
                return;
            }
            kite::ApplicationHost* raw = host.get();
            host->setFrameCallback([&shown, &cpu, raw](const kite::ApplicationHost::Frame&) {
                shown = Clock::now();
                cpu.mark();
                raw->requestQuit();
            });
            host->run(app);
            host.reset();
        }
        if (shown == start) {
            state.SkipWithError("no frame was shown");
            return;
        }
        totals.add(cpu);
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
    totals.report(state);
}

// The reference as a program: the host's options from the command line over
// the benchmark's (the generated resources, a data folder of its own).
int runPictureProgram(int argc, char** argv) {
    PictureApp app; // made first, destroyed last
    kitetest::TempDir folder;
    kite::ApplicationHost::Options options = hostOptions(folder.path());
    options.surface = kite::ApplicationHost::Options::Surface::Auto;
    int status = 0;
    std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(argc, argv, options, status);
    if (!host) return status;
    return host->run(app);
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

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--picture-program") == 0) {
        // The program's own arguments follow; argv[1] gives way to argv[0].
        argv[1] = argv[0];
        return runPictureProgram(argc - 1, argv + 1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

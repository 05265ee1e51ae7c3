// The game's heaviest frames: the main thread's CPU time per frame of the
// play screen at its busiest, against the engine drawing as many plain
// moving sprites.
//
// The game runs as the program runs it (ApplicationHost, off-screen, a
// 1024 x 768 tablet at scale 1, a fresh data folder, the generated
// resources, OpenAL's silent output). Each episode starts a new game with
// rand() seeded, goes to wave 30 and lets the field fill (lives topped up)
// until the wave's live-zombie cap is reached; then the player throws a
// grenade, sets it off in the air over the crowd and fires at the zombies'
// heads (shells topped up), every tap going through the device's input
// queue. Over the episode's next 300 frames each frame's CPU time (one
// refresh of the run loop and, off-screen, glFinish; CLOCK_THREAD_CPUTIME_ID) and the
// renderer's counters (quads drawn, draw calls) are taken; the figure is
// the mean over the 30 frames with the most quads drawn.
//
// Two marker nodes, first and last among the game scene's children, split
// each frame: before the visit (input, timers, the game's update), the visit,
// and the rendering after it. Beside the main thread's time, each frame's CPU
// time of the whole process is taken (CLOCK_PROCESS_CPUTIME_ID, so Mesa's
// rasterizer threads count too). No frame rate is derived from CPU times:
// what a window shows is measured by the window benchmark below.
//
// With a display (DISPLAY set, for example under xvfb-run: see
// bench/window_busiest_wave.sh) a second benchmark plays one episode in a
// real window on the real clock and reports the frame rate it showed, once
// with the window's context made the fastest way (GLX where the X server
// makes OpenGL ES 2.0 contexts) and once through EGL.
//
// Each of the three iterations pairs a game with the bouncing-sprites
// measurement (BouncingSpritesRun, as bench_sprites) at that episode's quad
// count N: the game is started, plays a warm-up and a measured episode and
// is taken down, then the sprites run 300 frames; the pair's halves run back
// to back, so the machine's load falls on both alike. Reported: N, the draw
// calls, the game's CPU per frame and its split, the engine's bouncing
// sprites at N and the plain GL reference at N (means over the pairs), and
// the ratios (medians of the pairs' ratios; the largest too). Run with
//   LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 ./bench_game_frame
// GAME_FRAME_PNG=<file> also writes the busiest frame of an extra episode as
// a PNG; GAME_FRAME_PERF_FIFO, see profiler(). Figures are in
// bench/README.md.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSmoke.h"
#include "BouncingSpritesRun.h"
#include "CpuMarker.h"
#include "GameBenchSupport.h"
#include "2d/Sprite.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "base/Director.h"
#include "platform/ApplicationHost.h"
#include "platform/GL.h"
#include "platform/device/Clock.h"
#include "platform/device/EventQueue.h"
#include "platform/device/Input.h"
#include "platform/device/PngFile.h"
#include "platform/device/RunLoop.h"
#include "platform/device/Surface.h"
#include "platform/device/WindowSurface.h"
#include "play/Grenade.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "renderer/Renderer.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/GameManager.h"
#include "support/TempDir.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kWave = 30;
constexpr int kFillFrameLimit = 60 * 120;  // two minutes of game time
constexpr int kMeasuredFrames = 300;
constexpr int kBusiestFrames = 30;
constexpr int kSpriteFrames = 300;  // of the bouncing sprites at N
constexpr unsigned kSeed = 2026;

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using benchsupport::BouncingSpritesRun;

// One measured frame: main-thread CPU, quads and draw calls.
struct FrameStat {
    double cpuMs = 0;
    double processMs = 0;      // every thread of the process, Mesa's rasterizers included
    double wallMs = 0;         // the refresh's wall time, the wait for it included
    double beforeVisitMs = 0;  // input, timers, scheduler (the game's update), actions
    double visitMs = 0;        // transforms, culling, queueing
    int quads = 0;
    int draws = 0;
};

// The busiest frames' means.
struct Busiest {
    double cpuMs = 0;
    double processMs = 0;
    double wallMs = 0;
    double beforeVisitMs = 0;
    double visitMs = 0;
    double quads = 0;
    double draws = 0;
    double allFramesCpuMs = 0;  // the mean over every measured frame
    int maxQuads = 0;
};

Busiest busiest(std::vector<FrameStat> frames) {
    Busiest out;
    for (const FrameStat& f : frames) out.allFramesCpuMs += f.cpuMs / static_cast<double>(frames.size());
    std::stable_sort(frames.begin(), frames.end(),
                     [](const FrameStat& a, const FrameStat& b) { return a.quads > b.quads; });
    const size_t n = std::min(frames.size(), static_cast<size_t>(kBusiestFrames));
    for (size_t i = 0; i < n; ++i) {
        out.cpuMs += frames[i].cpuMs / static_cast<double>(n);
        out.processMs += frames[i].processMs / static_cast<double>(n);
        out.wallMs += frames[i].wallMs / static_cast<double>(n);
        out.beforeVisitMs += frames[i].beforeVisitMs / static_cast<double>(n);
        out.visitMs += frames[i].visitMs / static_cast<double>(n);
        out.quads += frames[i].quads / static_cast<double>(n);
        out.draws += frames[i].draws / static_cast<double>(n);
    }
    out.maxQuads = frames.empty() ? 0 : frames.front().quads;
    return out;
}

// The game on its host, on the play screen, and its episodes.
class HeavyWave {
public:
    // Starts the game (off-screen on the virtual clock, or in a window on
    // the real clock) and takes it to the title menu, then to the play
    // screen; see error().
    using WindowContext = kite::ApplicationHost::Options::WindowContext;
    explicit HeavyWave(bool windowed = false, WindowContext context = WindowContext::Fastest) : _windowed(windowed) {
        if (!_folder.ok()) {
            _error = "no temporary folder";
            return;
        }
        kite::ApplicationHost::Options options =
            gamebench::hostOptions(_folder.path(), kite::ApplicationHost::Options::Device::Tablet, kWidth, kHeight);
        options.scale = 1.0f;
        if (windowed) options.surface = kite::ApplicationHost::Options::Surface::Window;
        options.windowContext = context;
        options.frames = int64_t{1} << 40;  // the run loop's own limit never ends an episode
        _host = kite::ApplicationHost::create(options);
        if (!_host) {
            _error = "the host cannot start";
            return;
        }
        _controller = std::make_unique<AppController>();
        _controller->DidFinishLaunching();
        _app.run();
        for (int i = 0; i < 3000 && !gamebench::titleMenuShown(); ++i) refresh();
        if (!gamebench::titleMenuShown()) {
            _error = "the title menu was never shown";
            return;
        }
        _manager = GameManager::GetInstance();
        _manager->SetTutorialDone(true);
        _manager->SetTutorialGrenadeDone(true);
        _manager->ChangeScene(GameManagerBase::kSceneGame, -1);
        for (int i = 0; i < 120 && running() != _manager->GetGameScene(); ++i) refresh();
        _play = _manager->GetGameScene() ? dynamic_cast<PlayLayer*>(_manager->GetGameScene()->getChildByTag(
                                               PlayLayer::kTag))
                                         : nullptr;
        if (running() != _manager->GetGameScene() || _play == nullptr) {
            _error = "the play screen was never shown";
            return;
        }
        // First and last of the scene's children: they split each frame.
        _manager->GetGameScene()->addChild(benchsupport::CpuMarker::create(&_markMs[0]), -(1 << 30));
        _manager->GetGameScene()->addChild(benchsupport::CpuMarker::create(&_markMs[1]), 1 << 30);
    }

    ~HeavyWave() {
        // As the program ends: the manager lets its scenes go while the
        // engine still runs, the sound output closes before the engine goes.
        if (_controller) {
            GameManager::DestroyInstance();
            _controller.reset();
        }
        kite::SimpleAudioEngine::end();
        _host.reset();
        gamebench::forgetTheGame();
    }

    const std::string& error() const { return _error; }
    // Frames the last episode took to reach the live-zombie cap.
    int fillFrames() const { return _fillFrames; }

    // One episode; false with error() set when the field never filled.
    // With `capture`, the busiest frame's pixels land there (reading them
    // back costs time: such an episode is not measured).
    bool episode(std::vector<FrameStat>& frames, std::vector<uint8_t>* capture = nullptr) {
        std::srand(kSeed);
        _play->SetStage(0);
        _play->StartNewGame();
        refresh();
        _play->StartWave(kWave);
        int filled = 0;
        while (filled < kFillFrameLimit && _play->CountLiveZombies() < _play->GetWavePlan().maxAlive) {
            keepAlive();
            refresh();
            ++filled;
        }
        _fillFrames = filled;
        if (_play->CountLiveZombies() < _play->GetWavePlan().maxAlive) {
            // What the field was doing, for a run that never filled.
            _error = "the live-zombie cap was not reached (" + std::to_string(_play->CountLiveZombies()) + " of " +
                     std::to_string(_play->GetWavePlan().maxAlive) + " alive after " + std::to_string(filled) +
                     " frames; wave " + std::to_string(_play->GetWave()) + ", game in progress " +
                     (_play->IsGameInProgress() ? "yes" : "no") + ", paused " +
                     (_play->IsGamePaused() ? "yes" : "no") + ")";
            return false;
        }

        kite::device::Surface* surface = kite::device::RunLoop::main().surface();
        int capturedQuads = -1;
        if (capture != nullptr) {
            surface->setBeforePresent([&](kite::device::Surface& s) {
                const int quads = quadsDrawn();
                if (quads > capturedQuads) {
                    capturedQuads = quads;
                    *capture = s.readScreenPixels();
                }
            });
        }
        throwGrenade();
        frames.clear();
        profiler("enable");
        for (int i = 0; i < kMeasuredFrames; ++i) {
            keepAlive();
            if (!detonateOverCrowd()) shootAHead();
            frames.push_back(measuredRefresh());
        }
        profiler("disable");
        if (capture != nullptr) surface->setBeforePresent(nullptr);
        return true;
    }

private:
    kite::Scene* running() const { return kite::Director::getInstance()->getRunningScene(); }
    Player* player() const { return _play->GetPlayerFigure(); }
    static int quadsDrawn() {
        return static_cast<int>(kite::Director::getInstance()->getRenderer()->getDrawnVertices() / 6);
    }

    // With GAME_FRAME_PERF_FIFO naming the control fifo of a
    //   perf record --control=fifo:<fifo> -D -1 ...
    // only the measured frames are sampled.
    static void profiler(const char* command) {
        static FILE* fifo = [] {
            const char* path = std::getenv("GAME_FRAME_PERF_FIFO");
            return path != nullptr ? std::fopen(path, "w") : nullptr;
        }();
        if (fifo == nullptr) return;
        std::fprintf(fifo, "%s\n", command);
        std::fflush(fifo);
    }

    void refresh() {
        kite::device::RunLoop::main().runOnce();
        ++_refreshes;
    }

    FrameStat measuredRefresh() {
        kite::device::RunLoop& loop = kite::device::RunLoop::main();
        const int64_t before = loop.frames();
        const double wallStart = wallMs();
        const double processStart = processCpuMs();
        const double start = benchsupport::threadCpuMs();
        refresh();
        // Off-screen, the frame's drawing is waited for so that it counts in
        // its own frame. A window draws a presented frame while the run loop
        // waits for the refresh that shows it, as the program runs: its walls
        // add up to the time the frames took on screen.
        if (!_windowed) glFinish();
        FrameStat stat;
        stat.cpuMs = benchsupport::threadCpuMs() - start;
        stat.processMs = processCpuMs() - processStart;
        stat.wallMs = wallMs() - wallStart;
        stat.beforeVisitMs = _markMs[0] - start;
        stat.visitMs = _markMs[1] - _markMs[0];
        if (loop.frames() != before) {
            stat.quads = quadsDrawn();
            stat.draws = static_cast<int>(kite::Director::getInstance()->getRenderer()->getDrawnBatches());
        }
        return stat;
    }

    // The player never dies and never runs dry: the field stays full.
    void keepAlive() {
        if (Player* p = player()) {
            p->SetLives(p->GetMaxLives());
            p->SetShells(p->GetMaxShells());
            p->SetGrenades(std::max(p->GetGrenades(), 1));
        }
    }

    // A tap at a point of the design area (from the bottom left), through
    // the device's input queue: down now, up a refresh later.
    void tapDesign(const kite::Vec2& at) {
        const float s = _manager->GetScale();
        const float x = at.x * s;
        const float y = static_cast<float>(kHeight) - at.y * s;
        const double now = kite::device::clock().now();
        kite::device::EventQueue& events = kite::device::RunLoop::main().events();
        events.pushTouch(kite::device::TouchPhase::Began, 1, x, y, now);
        events.pushTouch(kite::device::TouchPhase::Ended, 1, x, y, now + 1.0 / 60.0);
        _lastTap = _refreshes;
    }
    bool tapSettled() const { return _refreshes - _lastTap >= 2; }

    void throwGrenade() {
        kite::Sprite* icon = _play->GetGrenadeIcon();
        tapDesign(icon->getPosition());
    }

    // The live zombies' mean x, or a negative value for none.
    float crowdX() const {
        float sum = 0;
        int n = 0;
        for (auto* node = _play->GetActiveObjects(PlayLayer::kPoolZombie).front; node; node = node->next) {
            auto* zombie = static_cast<Zombie*>(node->value);
            if (zombie->IsDying()) continue;
            sum += zombie->GetPositionX();
            ++n;
        }
        return n ? sum / static_cast<float>(n) : -1.0f;
    }

    // A grenade still in its first flight that has reached the crowd is
    // tapped; true when a tap was made.
    bool detonateOverCrowd() {
        if (!tapSettled()) return false;
        const float x = crowdX();
        for (auto* node = _play->GetActiveObjects(PlayLayer::kPoolGrenade).front; node; node = node->next) {
            auto* grenade = static_cast<Grenade*>(node->value);
            if (grenade->GetBounceCount() != 0 || grenade->IsKilled()) continue;
            if (x >= 0 && grenade->GetPositionX() >= x) {
                tapDesign(grenade->GetPosition());
                return true;
            }
        }
        return false;
    }

    // A shot at the top of a live zombie's box (its head), the zombies
    // taken in turn.
    void shootAHead() {
        Player* p = player();
        if (!tapSettled() || p == nullptr || p->GetState() != Player::kStateIdle) return;
        std::vector<Zombie*> live;
        for (auto* node = _play->GetActiveObjects(PlayLayer::kPoolZombie).front; node; node = node->next) {
            auto* zombie = static_cast<Zombie*>(node->value);
            if (!zombie->IsDying()) live.push_back(zombie);
        }
        if (live.empty()) return;
        Zombie* target = live[static_cast<size_t>(_shots++) % live.size()];
        const kite::Rect box = target->GetShapeBounds(0);
        tapDesign(kite::Vec2(box.getMidX(), box.getMaxY() - 0.1f * box.size.height));
    }

    kitetest::TempDir _folder;  // the data root, removed last
    AppDelegate _app;  // made before the host, destroyed after it
    std::unique_ptr<kite::ApplicationHost> _host;
    std::unique_ptr<AppController> _controller;
    GameManager* _manager = nullptr;
    PlayLayer* _play = nullptr;
    std::string _error;
    double _markMs[2] = {0, 0};
    int64_t _refreshes = 0;
    int64_t _lastTap = -100;
    int _shots = 0;
    int _fillFrames = 0;
    bool _windowed = false;
};

// The bouncing sprites at `quads` quads over `frames` frames: the means.
struct SpritesAtN {
    double engineMs = 0;
    double beforeVisitMs = 0;
    double visitMs = 0;
    double referenceMs = 0;
    double draws = 0;
};

bool measureSprites(int quads, int frames, SpritesAtN& out, std::string& error) {
    BouncingSpritesRun sprites(quads);
    if (!sprites.ok()) {
        error = sprites.error();
        return false;
    }
    out = SpritesAtN{};
    for (int i = 0; i < frames; ++i) {
        const benchsupport::BouncingFrame f = sprites.frame();
        out.engineMs += f.engineMs / frames;
        out.beforeVisitMs += f.engineBeforeVisitMs / frames;
        out.visitMs += f.engineVisitMs / frames;
        out.referenceMs += f.referenceAllMs / frames;
        out.draws += static_cast<double>(f.engineDraws) / frames;
    }
    return true;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Each iteration: the game (started afresh, a warm-up episode, then the
// measured one), taken down, then the bouncing sprites at the busiest
// frames' quad count. The two halves of a pair run back to back, so a
// change in the machine's load between iterations falls on both; the
// ratios are the medians of the pairs' ratios.
void BM_GameFrameOverSprites(benchmark::State& state) {
    std::vector<Busiest> episodes;
    std::vector<SpritesAtN> spriteRuns;
    std::vector<double> overSprites, overReference;
    int fillFrames = 0;
    const int spriteFrames = benchsupport::smokeRun() ? 10 : kSpriteFrames;
    for (auto _ : state) {
        std::vector<FrameStat> frames;
        {
            HeavyWave game;
            if (!game.error().empty()) {
                state.SkipWithError(game.error().c_str());
                return;
            }
            // Warm-up (shaders, textures, pools); a smoke run measures cold.
            if (!benchsupport::smokeRun() && !game.episode(frames)) {
                state.SkipWithError(game.error().c_str());
                return;
            }
            if (!game.episode(frames)) {
                state.SkipWithError(game.error().c_str());
                return;
            }
            fillFrames = game.fillFrames();
            if (const char* png = std::getenv("GAME_FRAME_PNG"); png != nullptr && episodes.empty()) {
                std::vector<FrameStat> unmeasured;
                std::vector<uint8_t> pixels;
                if (game.episode(unmeasured, &pixels)) kite::device::writePng(png, pixels, kWidth, kHeight);
            }
        }
        episodes.push_back(busiest(frames));
        SpritesAtN sprites;
        std::string error;
        if (!measureSprites(static_cast<int>(std::lround(episodes.back().quads)), spriteFrames, sprites, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        spriteRuns.push_back(sprites);
        overSprites.push_back(episodes.back().cpuMs / sprites.engineMs);
        overReference.push_back(episodes.back().cpuMs / sprites.referenceMs);
        state.SetIterationTime(episodes.back().cpuMs / 1e3);
    }

    const double n = static_cast<double>(episodes.size());
    Busiest game;
    SpritesAtN sprites;
    for (size_t i = 0; i < episodes.size(); ++i) {
        const Busiest& e = episodes[i];
        game.cpuMs += e.cpuMs / n;
        game.processMs += e.processMs / n;
        game.quads += e.quads / n;
        game.draws += e.draws / n;
        game.beforeVisitMs += e.beforeVisitMs / n;
        game.visitMs += e.visitMs / n;
        game.allFramesCpuMs += e.allFramesCpuMs / n;
        game.maxQuads = std::max(game.maxQuads, e.maxQuads);
        const SpritesAtN& s = spriteRuns[i];
        sprites.engineMs += s.engineMs / n;
        sprites.beforeVisitMs += s.beforeVisitMs / n;
        sprites.visitMs += s.visitMs / n;
        sprites.referenceMs += s.referenceMs / n;
        sprites.draws += s.draws / n;
    }
    state.counters["fill_frames"] = fillFrames;
    state.counters["sprites_N"] = game.quads;
    state.counters["sprites_max"] = game.maxQuads;
    state.counters["draws"] = game.draws;
    state.counters["game_ms"] = game.cpuMs;
    state.counters["process_ms"] = game.processMs;
    state.counters["game_before_visit_ms"] = game.beforeVisitMs;
    state.counters["game_visit_ms"] = game.visitMs;
    state.counters["game_rest_ms"] = game.cpuMs - game.beforeVisitMs - game.visitMs;
    state.counters["game_all_frames_ms"] = game.allFramesCpuMs;
    state.counters["sprites_at_N_ms"] = sprites.engineMs;
    state.counters["sprites_before_visit_ms"] = sprites.beforeVisitMs;
    state.counters["sprites_visit_ms"] = sprites.visitMs;
    state.counters["sprites_at_N_draws"] = sprites.draws;
    state.counters["ref_at_N_ms"] = sprites.referenceMs;
    state.counters["game_over_sprites"] = median(overSprites);
    state.counters["game_over_sprites_max"] =
        overSprites.empty() ? 0 : *std::max_element(overSprites.begin(), overSprites.end());
    state.counters["game_over_ref"] = median(overReference);
}

// One episode in a real window (after a warm-up one): the frame rate shown
// over the busiest frames and over all measured frames, with the main
// thread's and the whole process's CPU per busiest frame, and whether the
// window's context came through GLX.
void BM_GameFrameInWindow(benchmark::State& state, HeavyWave::WindowContext context) {
    HeavyWave game(true, context);
    if (!game.error().empty()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    std::vector<FrameStat> frames;
    if (!game.episode(frames)) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    Busiest result;
    for (auto _ : state) {
        if (!game.episode(frames)) {
            state.SkipWithError(game.error().c_str());
            return;
        }
        result = busiest(frames);
        double wall = 0;
        for (const FrameStat& f : frames) wall += f.wallMs;
        state.counters["fps_all"] = wall > 0 ? 1000.0 * static_cast<double>(frames.size()) / wall : 0;
        state.SetIterationTime(wall / 1e3);
    }
    state.counters["fps_busiest"] = result.wallMs > 0 ? 1000.0 / result.wallMs : 0;
    state.counters["sprites_N"] = result.quads;
    state.counters["draws"] = result.draws;
    state.counters["game_ms"] = result.cpuMs;
    state.counters["process_ms"] = result.processMs;
    const auto* window = dynamic_cast<kite::device::WindowSurface*>(kite::device::RunLoop::main().surface());
    state.counters["context_glx"] = window != nullptr && std::string(window->contextApi()) == "GLX" ? 1 : 0;
}

} // namespace

BENCHMARK(BM_GameFrameOverSprites)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchsupport::smokeOrFull(3));

namespace {
// Only where a window can open (bench/window_busiest_wave.sh provides one),
// and never in the short smoke run.
bool registerWindowRun(const char* name, HeavyWave::WindowContext context) {
    return benchmark::RegisterBenchmark(name, BM_GameFrameInWindow, context)
               ->UseManualTime()
               ->Unit(benchmark::kMillisecond)
               ->Iterations(1) != nullptr;
}
[[maybe_unused]] const bool kWindowRegistered =
    std::getenv("DISPLAY") != nullptr && !benchsupport::smokeRun() &&
    registerWindowRun("BM_GameFrameInWindow/fastest", HeavyWave::WindowContext::Fastest) &&
    registerWindowRun("BM_GameFrameInWindow/egl", HeavyWave::WindowContext::Egl);
} // namespace

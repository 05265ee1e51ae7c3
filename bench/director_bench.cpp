// Cost of one main-loop tick of the director (clock read, scheduler update,
// frame events, scene visit, clear and present of a small off-screen
// surface, pool clearing) with a number of per-frame updates scheduled.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/Application.h"
#include "platform/GLViewImpl.h"
#include "platform/KTDirectorCaller.h"
#include "platform/KTEAGLView.h"
#include "platform/device/Clock.h"
#include "platform/device/RunLoop.h"
#include "platform/device/Surface.h"

namespace {

class BenchApplication : public kite::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class UpdateTarget : public kite::Ref {
public:
    void update(float dt) { total += dt; }
    float total = 0.0f;
};

// range(0): per-frame updates scheduled; range(1): 1 to present each frame
// through the GL view, 0 to draw without a view (only the context is
// current), which leaves the frame's own work without the buffer swap.
void BM_MainLoopTick(benchmark::State& state) {
    const int updates = static_cast<int>(state.range(0));
    const bool present = state.range(1) != 0;
    kite::device::VirtualClock clock;
    kite::device::ScopedClock installClock(clock);

    kite::device::SurfaceConfig config;
    config.pixelWidth = 64; // small: the tick, not the GPU fill, is measured
    config.pixelHeight = 64;
    config.pointScale = 1.0f;
    std::unique_ptr<kite::device::Surface> surface = kite::device::createOffscreenSurface(config);
    if (!surface) {
        state.SkipWithError("no off-screen surface");
        return;
    }
    kite::device::RunLoop& loop = kite::device::RunLoop::main();
    loop.reset();
    loop.setSurface(surface.get());
    {
        BenchApplication application;
        kite::Director* director = kite::Director::getInstance();
        if (present) {
            kite::KTEAGLView* view =
                kite::KTEAGLView::viewWithFrame(surface.get(), kite::KTEAGLView::surfaceFrame(*surface));
            view->addToRunLoop(loop);
            director->setOpenGLView(kite::GLViewImpl::createWithEAGLView(view));
        }
        director->runWithScene(kite::Scene::create());

        std::vector<UpdateTarget*> targets;
        for (int i = 0; i < updates; ++i) {
            targets.push_back(new UpdateTarget());
            director->getScheduler()->scheduleUpdate(targets.back(), 0, false);
        }
        for (int i = 0; i < 2; ++i) { // the scene enters on the second tick
            clock.waitForNextRefresh();
            director->mainLoop();
        }

        for (auto _ : state) {
            clock.waitForNextRefresh();
            director->mainLoop();
        }
        state.SetItemsProcessed(state.iterations() * updates);

        for (UpdateTarget* target : targets) {
            director->getScheduler()->unscheduleUpdate(target);
            target->release();
        }
        kite::Director::destroyInstance();
        kite::KTDirectorCaller::destroy();
    }
    loop.reset();
}

} // namespace

BENCHMARK(BM_MainLoopTick)
    ->ArgNames({"updates", "present"})
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({0, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

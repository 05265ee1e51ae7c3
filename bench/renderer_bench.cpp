// CPU time of one renderer frame for many quad commands of one material:
// initialising and queueing the commands (as nodes do in draw), sorting the
// queue, filling the batch with the positions moved into model-view space,
// uploading it and issuing the draw calls, on a small off-screen surface
// (Mesa), so the renderer's work rather than the GPU fill is measured. The
// driver is drained after each frame outside the timed part.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/Director.h"
#include "base/Types.h"
#include "base/math/Mat4.h"
#include "platform/GL.h"
#include "platform/device/Surface.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"

namespace {

kite::TexturedQuad smallQuad() {
    kite::TexturedQuad quad;
    const kite::Color4B white(255, 255, 255, 255);
    quad.tl.vertices = kite::Vec3(0, 2, 0);
    quad.bl.vertices = kite::Vec3(0, 0, 0);
    quad.tr.vertices = kite::Vec3(2, 2, 0);
    quad.br.vertices = kite::Vec3(2, 0, 0);
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = white;
    return quad;
}

// range(0): quad commands per frame (one quad each, one material);
// range(1): 1 with the GPU configuration read (vertex array objects and
// mapped buffers where the driver has them), 0 with plain buffers;
// range(2): 1 to give the commands non-zero global orders (so the queue
// sorts them), 0 for order 0 (arrival order, no sorting).
void BM_RendererFrame(benchmark::State& state) {
    const int commands = static_cast<int>(state.range(0));
    const bool configured = state.range(1) != 0;
    const bool ordered = state.range(2) != 0;

    kite::device::SurfaceConfig config;
    config.pixelWidth = 64;
    config.pixelHeight = 64;
    config.pointScale = 1.0f;
    std::unique_ptr<kite::device::Surface> surface = kite::device::createOffscreenSurface(config);
    if (!surface) {
        state.SkipWithError("no off-screen surface");
        return;
    }
    kite::GLStateCache::invalidateStateCache();
    kite::Configuration::destroyInstance();
    if (configured) kite::Configuration::getInstance()->gatherGPUInfo();
    {
        kite::GLProgramState* programState =
            kite::GLProgramState::getOrCreateWithGLProgramName(kite::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
        if (programState == nullptr) {
            state.SkipWithError("no built-in program");
            return;
        }
        kite::Renderer renderer;
        renderer.initGLView();

        const kite::TexturedQuad quad = smallQuad();
        std::vector<kite::QuadCommand> quadCommands(static_cast<size_t>(commands));
        std::vector<kite::Mat4> transforms(static_cast<size_t>(commands));
        std::vector<float> orders(static_cast<size_t>(commands), 0.0f);
        std::srand(7);
        for (int i = 0; i < commands; ++i) {
            kite::Mat4::createTranslation(float(i % 62), float((i / 62) % 62), 0, &transforms[size_t(i)]);
            if (ordered) orders[size_t(i)] = float(std::rand() % 200 - 100) + 0.5f;
        }

        for (auto _ : state) {
            for (int i = 0; i < commands; ++i) {
                kite::QuadCommand& command = quadCommands[size_t(i)];
                command.init(orders[size_t(i)], 0, programState, kite::BlendFunc::PREMULTIPLIED_ALPHA, &quad, 1,
                             transforms[size_t(i)]);
                renderer.addCommand(&command);
            }
            renderer.render();
            state.PauseTiming();
            glFinish();
            state.ResumeTiming();
        }
        state.counters["draws/frame"] =
            benchmark::Counter(double(renderer.getDrawnBatches()), benchmark::Counter::kAvgIterations);
        state.SetItemsProcessed(state.iterations() * commands);
    }
    kite::GLProgramStateCache::destroyInstance();
    kite::GLProgramCache::destroyInstance();
    kite::Director::destroyInstance();
    kite::Configuration::destroyInstance();
    kite::GLStateCache::invalidateStateCache();
}

BENCHMARK(BM_RendererFrame)
    ->ArgNames({"commands", "configured", "ordered"})
    ->Args({10000, 1, 0})
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

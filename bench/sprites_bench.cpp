// The bouncing-sprites test: N sprites of one 26 x 37 frame of a sheet, each
// moved every frame and bounced off the edges of a 1024 x 768 off-screen
// window, then visited, queued, batched and drawn by the engine. In the same
// run, a plain OpenGL ES 2.0 reference written for this benchmark does the
// same work per sprite with no engine (move, write the four corners into one
// client buffer, one upload, indexed drawing) in three variants: one draw
// call for all quads; one draw call per 128 quads; and one draw for all with
// each sprite's position kept in a heap object of an engine sprite's size,
// set through a virtual call and read back in a second pass (the cost of
// reaching an object per sprite, which any scene graph pays, without the
// engine's work). Each size runs twice: the sprites as children of the
// moving node (each queues its own quad command), and as children of batch
// nodes of their texture (each rewrites its quad in the batch's atlas, which
// draws in one command), the engine's two ways of drawing a sprite.
//
// Every iteration draws one frame of each of the four, in turn, each in its
// own GL context, so machine load hits all four alike. Reported per frame:
// the main thread's CPU milliseconds (CLOCK_THREAD_CPUTIME_ID, the frame
// finished with glFinish inside the measured part) and the draw calls made;
// and the engine's time over each reference's. The engine's frame is also
// split at two marker nodes drawn first and last in the scene: before the
// visit (clock, scheduler with the sprites' update, events), the visit
// (transforms, culling, queueing) and the rest (the renderer's batching,
// upload and draws, the buffer swap, glFinish); and the reference's own CPU
// work (moving and writing the corners) is shown beside its total. Run with
//   LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 ./bench_sprites
// The measurement itself is BouncingSpritesRun, which bench_game_frame
// shares. Figures and what was learnt are in bench/README.md.
#include <benchmark/benchmark.h>

#include "BouncingSpritesRun.h"

namespace {

// range(0): sprites; range(1): 1 when the engine's sprites sit in batch nodes.
void BM_BouncingSprites(benchmark::State& state) {
    benchsupport::BouncingSpritesRun run(static_cast<int>(state.range(0)), state.range(1) != 0);
    if (!run.ok()) {
        state.SkipWithError(run.error().c_str());
        return;
    }
    benchsupport::BouncingFrame sum;
    for (auto _ : state) {
        const benchsupport::BouncingFrame f = run.frame();
        sum.engineMs += f.engineMs;
        sum.engineBeforeVisitMs += f.engineBeforeVisitMs;
        sum.engineVisitMs += f.engineVisitMs;
        sum.referenceAllMs += f.referenceAllMs;
        sum.referenceChunkedMs += f.referenceChunkedMs;
        sum.referenceObjectsMs += f.referenceObjectsMs;
        sum.referenceFillMs += f.referenceFillMs;
        sum.referenceObjectsFillMs += f.referenceObjectsFillMs;
        sum.engineDraws += f.engineDraws;
        sum.referenceAllDraws += f.referenceAllDraws;
        sum.referenceChunkedDraws += f.referenceChunkedDraws;
        sum.referenceObjectsDraws += f.referenceObjectsDraws;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = sum.engineMs / frames;
    state.counters["ref_all_ms"] = sum.referenceAllMs / frames;
    state.counters["ref_128_ms"] = sum.referenceChunkedMs / frames;
    state.counters["ref_objects_ms"] = sum.referenceObjectsMs / frames;
    state.counters["engine_before_visit_ms"] = sum.engineBeforeVisitMs / frames;
    state.counters["engine_visit_ms"] = sum.engineVisitMs / frames;
    state.counters["engine_rest_ms"] = (sum.engineMs - sum.engineBeforeVisitMs - sum.engineVisitMs) / frames;
    state.counters["ref_fill_ms"] = sum.referenceFillMs / frames;
    state.counters["ref_objects_fill_ms"] = sum.referenceObjectsFillMs / frames;
    state.counters["engine_draws"] = sum.engineDraws / frames;
    state.counters["ref_all_draws"] = sum.referenceAllDraws / frames;
    state.counters["ref_128_draws"] = sum.referenceChunkedDraws / frames;
    state.counters["ref_objects_draws"] = sum.referenceObjectsDraws / frames;
    state.counters["engine_over_all"] = sum.engineMs / sum.referenceAllMs;
    state.counters["engine_over_128"] = sum.engineMs / sum.referenceChunkedMs;
    state.counters["engine_over_objects"] = sum.engineMs / sum.referenceObjectsMs;
}

} // namespace

BENCHMARK(BM_BouncingSprites)
    ->ArgNames({"sprites", "batched"})
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

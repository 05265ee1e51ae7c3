// Matrix products and point transforms: the per-node and per-vertex work of
// every frame.
#include <benchmark/benchmark.h>

#include "base/math/AffineTransform.h"
#include "base/math/Mat4.h"

namespace {

kite::Mat4 nodeTransform() {
    kite::Mat4 m;
    m.translate(120, 80, 0);
    m.rotateZ(0.3f);
    m.scale(1.5f, 1.5f, 1);
    return m;
}

// Both operands stay fixed and the product goes to a third matrix, so every iteration does
// identical work; DoNotOptimize and ClobberMemory keep the store from being dropped or hoisted out
// of the loop.
void BM_Mat4Multiply(benchmark::State& state) {
    const kite::Mat4 parent = nodeTransform();
    const kite::Mat4 local = nodeTransform();
    kite::Mat4 out;
    for (auto _ : state) {
        kite::Mat4::multiply(parent, local, &out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4Multiply);

// The destination is the first operand, as when a node accumulates in place.
void BM_Mat4MultiplyInPlace(benchmark::State& state) {
    const kite::Mat4 local = nodeTransform();
    kite::Mat4 acc;
    for (auto _ : state) {
        // Each product compounds the 1.5 scale of local, so acc's entries keep growing; the reset
        // below keeps them finite.
        acc.multiply(local);
        benchmark::DoNotOptimize(acc);
        // Keep the values bounded.
        if (acc.m[0] > 1e20f) acc.setIdentity();
    }
}
BENCHMARK(BM_Mat4MultiplyInPlace);

void BM_Mat4Inverse(benchmark::State& state) {
    const kite::Mat4 m = nodeTransform();
    for (auto _ : state) {
        // A fresh copy of m on each pass means every iteration inverts the same matrix.
        kite::Mat4 inv = m;
        benchmark::DoNotOptimize(inv.inverse());
        benchmark::DoNotOptimize(inv);
    }
}
BENCHMARK(BM_Mat4Inverse);

// One quad's four corners through a model-view matrix.
void BM_Vec2TransformByMat4(benchmark::State& state) {
    const kite::Mat4 m = nodeTransform();
    kite::Vec2 corners[4] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}};
    for (auto _ : state) {
        for (kite::Vec2& c : corners) {
            benchmark::DoNotOptimize(kite::PointApplyTransform(c, m));
        }
    }
    // Four corners per iteration, so the items rate counts single points.
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_Vec2TransformByMat4);

void BM_Vec2TransformByAffine(benchmark::State& state) {
    // The same node matrix in affine form, so this and the Mat4 benchmark transform the same four
    // corners and their times compare directly.
    const kite::AffineTransform t = kite::mat4ToAffineTransform(nodeTransform());
    kite::Vec2 corners[4] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}};
    for (auto _ : state) {
        for (kite::Vec2& c : corners) {
            benchmark::DoNotOptimize(kite::PointApplyAffineTransform(c, t));
        }
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_Vec2TransformByAffine);

void BM_RectApplyAffineTransform(benchmark::State& state) {
    const kite::AffineTransform t = kite::mat4ToAffineTransform(nodeTransform());
    const kite::Rect r(0, 0, 64, 32);
    for (auto _ : state) {
        benchmark::DoNotOptimize(kite::RectApplyAffineTransform(r, t));
    }
}
BENCHMARK(BM_RectApplyAffineTransform);

} // namespace

// Cost of one Scheduler::update with many per-frame updates or timers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/Scheduler.h"

namespace {

class Ticker : public kite::Ref {
public:
    void update(float dt) { total += dt; }
    void tick(float elapsed) { total += elapsed; }
    float total = 0.0f;
};

constexpr int kTargets = 1000;
constexpr float kFrame = 1.0f / 60.0f;

// 1,000 targets with a per-frame update each, spread over the three
// priority classes.
void BM_UpdatePerFrameUpdates(benchmark::State& state) {
    auto* scheduler = new kite::Scheduler();
    std::vector<Ticker> targets(kTargets);
    for (int i = 0; i < kTargets; ++i) {
        scheduler->scheduleUpdate(&targets[static_cast<size_t>(i)], (i % 3) - 1, false);
    }
    for (auto _ : state) {
        scheduler->update(kFrame);
    }
    benchmark::DoNotOptimize(targets.front().total);
    state.SetItemsProcessed(state.iterations() * kTargets);
    scheduler->release();
}
BENCHMARK(BM_UpdatePerFrameUpdates);

// 1,000 interval timers spread over targetCount targets; interval 0 makes
// every timer fire every frame, a long interval measures the bookkeeping only.
void BM_UpdateIntervalTimers(benchmark::State& state) {
    const int targetCount = static_cast<int>(state.range(0));
    const float interval = state.range(1) ? 0.0f : 3600.0f;
    auto* scheduler = new kite::Scheduler();
    std::vector<Ticker> targets(static_cast<size_t>(targetCount));
    // Several timers on one target need distinct keys.
    const int perTarget = kTargets / targetCount;
    for (int t = 0; t < targetCount; ++t) {
        for (int k = 0; k < perTarget; ++k) {
            scheduler->schedule([&ticker = targets[static_cast<size_t>(t)]](float e) { ticker.tick(e); },
                                &targets[static_cast<size_t>(t)], interval, false, "timer" + std::to_string(k));
        }
    }
    scheduler->update(kFrame);  // starts every timer
    for (auto _ : state) {
        scheduler->update(kFrame);
    }
    benchmark::DoNotOptimize(targets.front().total);
    state.SetItemsProcessed(state.iterations() * kTargets);
    scheduler->release();
}
BENCHMARK(BM_UpdateIntervalTimers)
    ->ArgNames({"targets", "firing"})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({10, 1});

// The selector form, one timer per target, every timer firing every frame.
void BM_UpdateSelectorTimers(benchmark::State& state) {
    auto* scheduler = new kite::Scheduler();
    std::vector<Ticker> targets(kTargets);
    for (auto& t : targets) {
        scheduler->schedule(static_cast<kite::SEL_SCHEDULE>(&Ticker::tick), &t, 0.0f, false);
    }
    scheduler->update(kFrame);
    for (auto _ : state) {
        scheduler->update(kFrame);
    }
    benchmark::DoNotOptimize(targets.front().total);
    state.SetItemsProcessed(state.iterations() * kTargets);
    scheduler->release();
}
BENCHMARK(BM_UpdateSelectorTimers);

} // namespace

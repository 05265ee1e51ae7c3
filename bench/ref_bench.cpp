// Reference-counting costs per object: retain/release pairs, and the
// create-autorelease-clear cycle every create function goes through.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"

namespace {

class Thing : public kite::Ref {};

void BM_RetainRelease(benchmark::State& state) {
    auto* obj = new Thing();
    for (auto _ : state) {
        obj->retain();
        obj->release();
        benchmark::DoNotOptimize(obj);
    }
    obj->release();
}
BENCHMARK(BM_RetainRelease);

// A frame's worth of create functions: new, autorelease, then one pool
// clear that deletes them all. Reported per object.
void BM_AutoreleaseAndClear(benchmark::State& state) {
    const int perFrame = static_cast<int>(state.range(0));
    kite::AutoreleasePool* pool = kite::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        for (int i = 0; i < perFrame; ++i) {
            benchmark::DoNotOptimize((new Thing())->autorelease());
        }
        pool->clear();
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_AutoreleaseAndClear)->Arg(1)->Arg(64)->Arg(1024);

// An object kept past the frame: autoreleased, retained by an owner, pool
// cleared, then released by the owner.
void BM_AutoreleaseRetainedByOwner(benchmark::State& state) {
    kite::AutoreleasePool* pool = kite::PoolManager::getInstance()->getCurrentPool();
    std::vector<Thing*> owned(64);
    for (auto _ : state) {
        for (Thing*& t : owned) {
            t = new Thing();
            t->autorelease();
            t->retain();
        }
        pool->clear();
        for (Thing* t : owned) t->release();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(owned.size()));
}
BENCHMARK(BM_AutoreleaseRetainedByOwner);

} // namespace

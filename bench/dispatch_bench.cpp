// Cost of dispatching one touch through 1,000 scene-graph listeners, each on
// its own node of a running tree.
#include <benchmark/benchmark.h>

#include <vector>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace {

// The tree is built as kListeners / 100 layers of 100 nodes, so this must stay a multiple of 100
// for the listener count and nodes.size() to equal kListeners, which the items-processed counts
// assume.
constexpr int kListeners = 1000;

// A running tree: a root with 10 layers of 100 nodes each, one one-by-one
// listener per leaf node.
struct Stage {
    // With claim false, onTouchBegan declines, so a BEGAN reaches every listener; with claim true,
    // each listener claims the touch, so later MOVED events go to all of them.
    explicit Stage(bool claim) {
        dispatcher = new kite::EventDispatcher();
        dispatcher->setEnabled(true);
        root = kite::Node::create();
        root->retain();
        root->setEventDispatcher(dispatcher);
        // The lambdas here and below capture this, so a Stage must stay where it was built.
        dispatcher->setSceneRootProviderForTesting([this] { return root; });
        for (int layerIndex = 0; layerIndex < kListeners / 100; ++layerIndex) {
            kite::Node* layer = kite::Node::create();
            layer->setEventDispatcher(dispatcher);
            // Layers get z 0, 1, 2, 0, … and nodes get i % 7 - 3 (i = 0 gives -3, i = 4 gives 1),
            // so the drawing order differs from insertion order and the sort has real work to do.
            root->addChild(layer, layerIndex % 3);
            for (int i = 0; i < 100; ++i) {
                kite::Node* node = kite::Node::create();
                node->setEventDispatcher(dispatcher);
                layer->addChild(node, i % 7 - 3);
                nodes.push_back(node);
                auto* listener = kite::EventListenerTouchOneByOne::create();
                listener->onTouchBegan = [this, claim](kite::Touch*, kite::Event*) {
                    ++calls;
                    return claim;
                };
                listener->onTouchMoved = [this](kite::Touch*, kite::Event*) { ++calls; };
                dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
            }
        }
        root->onEnter();
        // Draining the pool here releases the create() autoreleases before timing starts, not
        // inside the first measured iterations.
        kite::PoolManager::getInstance()->getCurrentPool()->clear();
        touch = new kite::Touch();
        touch->setTouchInfo(0, 10.0f, 10.0f);
    }
    // The tree exits before its root is released, and the dispatcher is released last.
    ~Stage() {
        root->onExit();
        root->release();
        touch->release();
        dispatcher->release();
    }

    // A fresh event per call, carrying the same touch each time.
    void dispatch(kite::EventTouch::EventCode code) {
        kite::EventTouch event;
        event.setEventCode(code);
        event.addTouch(touch);
        dispatcher->dispatchEvent(&event);
    }

    kite::EventDispatcher* dispatcher = nullptr;
    kite::Node* root = nullptr;
    kite::Touch* touch = nullptr;
    std::vector<kite::Node*> nodes;
    // Bumped by every callback and kept alive by DoNotOptimize, so the callbacks are not optimised
    // away.
    long calls = 0;
};

// BEGAN offered to every listener; nobody claims, so all 1,000 are asked.
void BM_TouchBeganThroughSceneGraphListeners(benchmark::State& state) {
    Stage stage(false);
    stage.dispatch(kite::EventTouch::EventCode::BEGAN);  // first dispatch sorts
    for (auto _ : state) {
        stage.dispatch(kite::EventTouch::EventCode::BEGAN);
    }
    benchmark::DoNotOptimize(stage.calls);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(BM_TouchBeganThroughSceneGraphListeners);

// MOVED of a touch every listener claimed (none swallows).
void BM_TouchMovedThroughClaimingListeners(benchmark::State& state) {
    Stage stage(true);
    // With claim true, this BEGAN makes all 1,000 listeners claim the touch before MOVED is timed.
    stage.dispatch(kite::EventTouch::EventCode::BEGAN);
    for (auto _ : state) {
        stage.dispatch(kite::EventTouch::EventCode::MOVED);
    }
    benchmark::DoNotOptimize(stage.calls);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(BM_TouchMovedThroughClaimingListeners);

// BEGAN after a z-order change each time: includes the scene-graph re-sort.
void BM_TouchBeganAfterZOrderChange(benchmark::State& state) {
    Stage stage(false);
    int z = 0;
    for (auto _ : state) {
        // Moves one node per iteration through the nodes in turn and cycles its z over -5..5 (z =
        // 12 gives node 12 the z -4), so every dispatch follows a change.
        stage.nodes[static_cast<size_t>(z % kListeners)]->setLocalZOrder(z % 11 - 5);
        ++z;
        stage.dispatch(kite::EventTouch::EventCode::BEGAN);
    }
    benchmark::DoNotOptimize(stage.calls);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(BM_TouchBeganAfterZOrderChange);

} // namespace

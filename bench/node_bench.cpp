// Cost of visiting a tree of 10,000 nodes: with every transform clean (the
// common frame: flag tests only), with every node moved since the last frame
// (every local and model-view transform recomputed), and with only the root
// moved (every model-view recomputed, the local transforms cached).
#include <benchmark/benchmark.h>

#include <vector>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/math/Mat4.h"

namespace {

constexpr int kNodes = 10000;
constexpr int kFanOut = 10;  // children per inner node

// Counts draws so the visit cannot be optimised away.
class CountingNode : public kite::Node {
public:
    void draw(kite::Renderer*, const kite::Mat4& transform, uint32_t) override {
        ++draws;
        last = transform.m[12];
    }
    static long draws;
    static float last;
};
long CountingNode::draws = 0;
float CountingNode::last = 0.0f;

// A tree of kNodes nodes, kFanOut children per node, breadth first, each with
// a non-trivial transform (anchor, scale, rotation) and a mix of z-orders.
struct Tree {
    Tree() {
        nodes.reserve(kNodes);
        for (int i = 0; i < kNodes; ++i) {
            auto* node = new CountingNode();
            node->setContentSize(kite::Size(32.0f, 32.0f));
            node->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
            node->setPosition(static_cast<float>(i % 97), static_cast<float>(i % 89));
            node->setRotation(static_cast<float>(i % 360));
            node->setScale(1.0f + static_cast<float>(i % 5) * 0.1f);
            if (i > 0) nodes[static_cast<size_t>((i - 1) / kFanOut)]->addChild(node, (i % 3) - 1);
            nodes.push_back(node);
        }
        // Settle: sort the children and compute every transform once.
        visit();
    }
    ~Tree() {
        for (kite::Node* node : nodes) node->release();
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    void visit() { nodes.front()->visit(nullptr, kite::Mat4::IDENTITY, 0); }

    std::vector<kite::Node*> nodes;
};

void BM_VisitClean(benchmark::State& state) {
    Tree tree;
    for (auto _ : state) tree.visit();
    benchmark::DoNotOptimize(CountingNode::last);
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VisitClean);

void BM_VisitEveryNodeMoved(benchmark::State& state) {
    Tree tree;
    float offset = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        offset = offset == 0.0f ? 1.0f : 0.0f;
        for (kite::Node* node : tree.nodes) node->setPositionX(offset);
        state.ResumeTiming();
        tree.visit();
    }
    benchmark::DoNotOptimize(CountingNode::last);
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VisitEveryNodeMoved);

void BM_VisitRootMoved(benchmark::State& state) {
    Tree tree;
    float offset = 0.0f;
    for (auto _ : state) {
        offset = offset == 0.0f ? 1.0f : 0.0f;
        tree.nodes.front()->setPositionX(offset);
        tree.visit();
    }
    benchmark::DoNotOptimize(CountingNode::last);
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VisitRootMoved);

} // namespace

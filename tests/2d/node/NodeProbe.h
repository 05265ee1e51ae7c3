// Test helpers for the scene graph: a node that journals its lifecycle calls,
// draws and updates, and a fixture that drains the autorelease pool after
// each test so every node made in a test is gone before the next.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "support/DrainPool.h"

namespace kitetest {

using Journal = std::vector<std::string>;

// Records "<what> <label>" for every lifecycle call, draw and update. Hooks
// run inside the call (before the node's own work for enter and draw, after
// it for exit), so tests can change the tree from a callback.
class ProbeNode : public kite::Node {
public:
    static ProbeNode* create(const std::string& label, Journal* journal) {
        auto* node = new ProbeNode(label, journal);
        node->autorelease();
        return node;
    }

    ProbeNode(std::string label, Journal* journal) : _label(std::move(label)), _journal(journal) {
        setName(_label);
    }
    ~ProbeNode() override { note("~"); }

    void onEnter() override {
        note("enter");
        if (onEnterHook) onEnterHook();
        kite::Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("finish");
        kite::Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("exitstart");
        kite::Node::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        kite::Node::onExit();
        if (onExitHook) onExitHook();
    }
    void cleanup() override {
        note("cleanup");
        kite::Node::cleanup();
    }
    void update(float dt) override {
        note("update");
        updates.push_back(dt);
        kite::Node::update(dt);
    }
    void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) override {
        note("draw");
        if (onDrawHook) onDrawHook();
        lastDrawTransform = transform;
        lastDrawFlags = flags;
        const kite::Camera* camera = kite::Camera::getVisitingCamera();
        drawCameraFlags.push_back(camera ? camera->getCameraFlag() : 0);
        drawCameras.push_back(camera);
        kite::Node::draw(renderer, transform, flags);
    }
    void updateColor() override { ++colorUpdates; }

    std::function<void()> onEnterHook;
    std::function<void()> onExitHook;
    std::function<void()> onDrawHook;  // runs first thing in draw
    std::vector<float> updates;
    kite::Mat4 lastDrawTransform;
    uint32_t lastDrawFlags = 0;
    std::vector<uint16_t> drawCameraFlags;
    std::vector<const kite::Camera*> drawCameras;
    int colorUpdates = 0;

    const std::string& label() const { return _label; }

private:
    void note(const char* what) {
        if (_journal) _journal->push_back(std::string(what) + " " + _label);
    }

    std::string _label;
    Journal* _journal;
};

// Entries of the journal that start with `what` (e.g. "draw"), labels only.
inline std::vector<std::string> entries(const Journal& journal, const std::string& what) {
    std::vector<std::string> out;
    const std::string prefix = what + " ";
    for (const std::string& line : journal) {
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
    }
    return out;
}

class NodeTest : public ::testing::Test {
protected:
    void TearDown() override { drainPool(); }

    ProbeNode* probe(const std::string& label) { return ProbeNode::create(label, &journal); }

    // The journal outlives TearDown's drain, which destroys the probes.
    Journal journal;
};

} // namespace kitetest

// Shared pieces of the director tests: a scene that records its life-cycle
// calls, and a fixture with a headless engine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "support/HeadlessApp.h"

namespace directortest {

// Appends "<name>:<call>" to a shared log for every life-cycle call.
class RecordingScene : public kite::Scene {
public:
    // An initialised, autoreleased scene.
    static RecordingScene* create(const std::string& name, std::vector<std::string>* log) {
        RecordingScene* scene = new RecordingScene(name, log);
        scene->init();
        scene->autorelease();
        return scene;
    }

    void onEnter() override {
        record("onEnter");
        kite::Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        record("onEnterTransitionDidFinish");
        kite::Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        record("onExitTransitionDidStart");
        kite::Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        record("onExit");
        if (onExitHook) onExitHook();
        kite::Scene::onExit();
    }
    void cleanup() override {
        record("cleanup");
        kite::Scene::cleanup();
    }
    ~RecordingScene() override { record("destroyed"); }

    // Runs inside onExit, before the node's own exit.
    std::function<void()> onExitHook;

private:
    RecordingScene(const std::string& name, std::vector<std::string>* log) : _name(name), _log(log) {}
    void record(const char* what) {
        if (_log) _log->push_back(_name + ":" + what);
    }

    std::string _name;
    std::vector<std::string>* _log;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.ok()) << app.error(); }

    kite::Director* director() { return app.director(); }
    // Runs a first scene and ticks until it is running.
    RecordingScene* runFirstScene(const std::string& name = "A") {
        RecordingScene* scene = RecordingScene::create(name, &log);
        director()->runWithScene(scene);
        app.tick(2);
        return scene;
    }

    // Declared first so it outlives the engine: scenes log while it tears down.
    std::vector<std::string> log;
    kitetest::HeadlessApp app;
};

} // namespace directortest

// Scenes run by the director, driven one tick at a time on a virtual clock:
// entry on the frame after runWithScene, per-frame updates with the tick's
// delta, drawing every frame, and the order of calls when a scene is
// replaced.
#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "2d/node/NodeProbe.h"
#include "base/Director.h"
#include "platform/device/Clock.h"
#include "support/GLTableOverride.h"

using kite::Director;
using kite::Scene;
using kitetest::entries;
using kitetest::NodeTest;
using kitetest::ProbeNode;

using Labels = std::vector<std::string>;

namespace {

// No GL context in these tests: the frame's clear goes nowhere.
void GL_APIENTRY ignoreClear(GLbitfield) {}

class DirectorSceneTest : public NodeTest {
protected:
    void SetUp() override {
        _gl.table().Clear = &ignoreClear;
        director = Director::getInstance();
    }

    void TearDown() override {
        Director::destroyInstance();  // exits and cleans up the running scene
        NodeTest::TearDown();
    }

    // One display-link tick after `seconds` of virtual time.
    void tick(double seconds) {
        clock.advance(seconds);
        director->mainLoop();
    }

    Scene* sceneWith(ProbeNode* child) {
        Scene* scene = Scene::create();
        scene->addChild(child);
        return scene;
    }

    kite::device::VirtualClock clock{1000.0};
    Director* director = nullptr;

private:
    kite::device::ScopedClock _useClock{clock};
    kitetest::GLTableOverride _gl;
};

} // namespace

TEST_F(DirectorSceneTest, RunningSceneEntersUpdatesAndDrawsTickByTick) {
    ProbeNode* node = probe("n");
    node->scheduleUpdate();
    director->runWithScene(sceneWith(node));

    tick(0.0);  // the first tick after starting measures nothing
    EXPECT_FALSE(node->isRunning());
    EXPECT_TRUE(journal.empty());

    tick(1.0 / 60);
    EXPECT_TRUE(node->isRunning());
    EXPECT_EQ(journal, (Labels{"enter n", "finish n", "draw n"}))
        << "the scheduler ran before the scene switch, so no update yet";

    journal.clear();
    tick(0.5);
    EXPECT_EQ(journal, (Labels{"update n", "draw n"}));
    ASSERT_EQ(node->updates.size(), 1u);
    EXPECT_NEAR(node->updates[0], 0.5f, 1e-4f);

    tick(0.25);
    ASSERT_EQ(node->updates.size(), 2u);
    EXPECT_NEAR(node->updates[1], 0.25f, 1e-4f);
}

TEST_F(DirectorSceneTest, ReplacedSceneExitsAndCleansUpBeforeTheNewOneEnters) {
    ProbeNode* first = probe("first");
    first->retain();
    first->scheduleUpdate();
    director->runWithScene(sceneWith(first));
    tick(0.0);
    tick(1.0 / 60);

    ProbeNode* second = probe("second");  // made after the ticks drained the pool
    director->replaceScene(sceneWith(second));
    journal.clear();
    tick(1.0 / 60);
    EXPECT_EQ(journal, (Labels{"update first", "exitstart first", "exit first", "cleanup first", "enter second",
                               "finish second", "draw second"}));
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());

    journal.clear();
    tick(1.0 / 60);
    EXPECT_TRUE(entries(journal, "update").empty()) << "cleanup removed the old scene's update";
    first->release();
}

TEST_F(DirectorSceneTest, NodesAddedToTheRunningSceneStartAtOnce) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    tick(0.0);
    tick(1.0 / 60);

    ProbeNode* late = probe("late");
    late->retain();  // ticks drain the autorelease pool
    late->scheduleUpdate();
    scene->addChild(late);
    EXPECT_EQ(journal, (Labels{"enter late", "finish late"}));
    tick(0.1);
    ASSERT_EQ(late->updates.size(), 1u);
    EXPECT_NEAR(late->updates[0], 0.1f, 1e-4f);

    late->removeFromParent();
    tick(0.1);
    EXPECT_EQ(late->updates.size(), 1u);
    late->release();
}

// Scene switching (runWithScene, replaceScene) and the teardown that end()
// asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DirectorTestSupport.h"
#include "base/EventDispatcher.h"
#include "base/Scheduler.h"
#include "platform/KTDirectorCaller.h"
#include "platform/device/RunLoop.h"
#include "support/TrackedRef.h"

using directortest::DirectorTest;
using directortest::RecordingScene;

namespace {

// Keeps the lines that begin with prefix; any line shorter than the prefix compares unequal and is
// dropped. For example, "B:" keeps "B:cleanup" but not "A:onExit".
std::vector<std::string> entriesOf(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : log) {
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// replaceScene

TEST_F(DirectorTest, ReplacedSceneExitsAndCleansUpBeforeTheNewOneEnters) {
    runFirstScene("A");
    log.clear();
    RecordingScene* b = RecordingScene::create("B", &log);
    // replaceScene only records the pending scene; the switch happens during the next tick.
    director()->replaceScene(b);
    EXPECT_TRUE(log.empty()); // nothing happens before the next frame

    app.tick();
    // A is destroyed before B enters, so the outgoing scene is fully released before the incoming
    // one starts.
    EXPECT_EQ(log, (std::vector<std::string>{"A:onExitTransitionDidStart", "A:onExit", "A:cleanup",
                                             "A:destroyed", "B:onEnter", "B:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director()->getRunningScene(), b);
}

TEST_F(DirectorTest, TwoReplacesInOneFrameOnlyCleanUpTheFirst) {
    runFirstScene("A");
    log.clear();
    // B is still pending when C replaces it, so B gets an immediate cleanup, but no exit, because
    // it never entered.
    director()->replaceScene(RecordingScene::create("B", &log));
    RecordingScene* c = RecordingScene::create("C", &log);
    director()->replaceScene(c);
    // B never ran: it is cleaned up only, and dropped from the stack.
    EXPECT_EQ(log, (std::vector<std::string>{"B:cleanup"}));

    app.tick();
    // B is destroyed at the tick, not at the second replace, so something keeps it alive until the
    // frame.
    EXPECT_EQ(entriesOf(log, "B:"), (std::vector<std::string>{"B:cleanup", "B:destroyed"}));
    EXPECT_EQ(entriesOf(log, "C:"), (std::vector<std::string>{"C:onEnter", "C:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director()->getRunningScene(), c);
}

TEST_F(DirectorTest, ReplacingWithThePendingSceneAgainDoesNothing) {
    runFirstScene("A");
    log.clear();
    RecordingScene* b = RecordingScene::create("B", &log);
    director()->replaceScene(b);
    // Replacing with the scene that is already pending adds no cleanup, so B later enters
    // normally.
    director()->replaceScene(b);
    EXPECT_TRUE(log.empty());
    app.tick();
    EXPECT_EQ(entriesOf(log, "B:"), (std::vector<std::string>{"B:onEnter", "B:onEnterTransitionDidFinish"}));
}

TEST_F(DirectorTest, ReplaceWithoutRunningSceneActsAsRunWithScene) {
    RecordingScene* a = RecordingScene::create("A", &log);
    director()->replaceScene(a);
    // The first tick after the animation starts measures a zero frame and does not switch scenes;
    // the second tick runs A.
    app.tick(); // the animation was started: this frame measures 0
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    app.tick();
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_EQ(log, (std::vector<std::string>{"A:onEnter", "A:onEnterTransitionDidFinish"}));
}

TEST_F(DirectorTest, FirstSceneReplacedBeforeItRanIsDroppedNotKeptUntilTheEnd) {
    director()->runWithScene(RecordingScene::create("A", &log));
    RecordingScene* b = RecordingScene::create("B", &log);
    director()->replaceScene(b);
    // Repeating the pending scene must not add a second reference; the count checked below shows
    // this.
    director()->replaceScene(b);  // the pending one again: still one reference
    app.tick(2);
    EXPECT_EQ(director()->getRunningScene(), b);
    // A never entered, so its only entry is its destruction, made during the switch rather than
    // kept until end().
    EXPECT_EQ(log, (std::vector<std::string>{"A:destroyed", "B:onEnter", "B:onEnterTransitionDidFinish"}));
    // The stack's reference and the running scene's own.
    EXPECT_EQ(b->getReferenceCount(), 2u);
}

TEST_F(DirectorTest, SceneReplacingItselfIsExitedCleanedUpAndEnteredAgain) {
    RecordingScene* a = runFirstScene("A");
    log.clear();
    // Replacing with itself exits and cleans up A, then enters it again; A is never destroyed and
    // stays running.
    director()->replaceScene(a);
    app.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"A:onExitTransitionDidStart", "A:onExit", "A:cleanup", "A:onEnter",
                                             "A:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
}

TEST_F(DirectorTest, ReplaceFromAScheduledUpdateSwitchesInTheSameFrame) {
    runFirstScene("A");
    RecordingScene* b = RecordingScene::create("B", &log);
    // Retained so that b outlives the autorelease drains of the ticks before the timer fires;
    // released at the end.
    b->retain();
    kitetest::TrackedRef target;
    director()->getScheduler()->schedule([&](float) { director()->replaceScene(b); }, &target, 0.0f, 0, 0.0f,
                                         false, "switch");
    app.tick(); // starts the timer
    // The switch requested inside the update takes effect in this same frame, because the pending
    // scene is applied after the scheduler runs.
    app.tick(); // fires: the switch happens after the update of this frame
    EXPECT_EQ(director()->getRunningScene(), b);
    b->release();
}

namespace {

// Notes which scene the director calls running while this node is destroyed.
class WitnessNode : public kite::Node {
public:
    explicit WitnessNode(kite::Scene** seen) : _seen(seen) {}
    // Reads the director's running scene at the moment the node dies, which lets a test see what
    // the director reports during teardown.
    ~WitnessNode() override { *_seen = kite::Director::getInstance()->getRunningScene(); }

private:
    kite::Scene** _seen;
};

} // namespace

TEST_F(DirectorTest, OutgoingSceneIsNoLongerTheRunningSceneWhileItIsDestroyed) {
    RecordingScene* a = RecordingScene::create("A", &log);
    kite::Scene* seen = nullptr;
    auto* witness = new WitnessNode(&seen);
    a->addChild(witness);
    // After new and addChild, this release leaves the scene holding the only reference, so the
    // witness dies together with A.
    witness->release();
    director()->runWithScene(a);
    app.tick(2);
    ASSERT_EQ(director()->getRunningScene(), a);

    RecordingScene* b = RecordingScene::create("B", &log);
    director()->replaceScene(b);
    app.tick();
    ASSERT_EQ(entriesOf(log, "A:destroyed").size(), 1u);
    EXPECT_EQ(seen, b) << "a scene being destroyed must not be handed out as the running one";

    // The same during the teardown.
    seen = b;
    auto* last = new WitnessNode(&seen);
    b->addChild(last);
    last->release();
    director()->end();
    app.tick();
    EXPECT_EQ(seen, nullptr);
}

// ---------------------------------------------------------------------------
// end and the purge

TEST_F(DirectorTest, EndLetsTheFrameFinishAndPurgesAtTheNextTick) {
    runFirstScene("A");
    kitetest::TrackedRef target;
    unsigned framesAtEnd = 0;
    director()->getScheduler()->schedule(
        [&](float) {
            director()->end();
            // Records the frame count at the moment end() is called, from inside the update.
            framesAtEnd = director()->getTotalFrames();
        },
        &target, 0.0f, 0, 0.0f, false, "end");
    app.tick(); // starts the timer
    // Snapshot taken before the frame that calls end(), so the purge frame can be shown to present
    // nothing.
    const uint64_t presented = app.surface().presentedFrames();
    app.tick(); // end() inside the update: this frame is still drawn and shown
    ASSERT_TRUE(kite::Director::hasInstance());
    EXPECT_TRUE(director()->isPurgeRequested());
    // The frame that called end() is still finished: one more frame is counted and one more is
    // presented.
    EXPECT_EQ(director()->getTotalFrames(), framesAtEnd + 1);
    EXPECT_EQ(app.surface().presentedFrames(), presented + 1);
    ASSERT_NE(director()->getRunningScene(), nullptr);
    EXPECT_TRUE(director()->getRunningScene()->isRunning());

    // The purge happens on the tick after end(), and that tick presents no frame.
    app.tick(); // the purge
    EXPECT_FALSE(kite::Director::hasInstance());
    EXPECT_EQ(app.surface().presentedFrames(), presented + 1);
}

TEST_F(DirectorTest, PurgeUnschedulesAndDisablesEventsBeforeTheSceneExits) {
    RecordingScene* a = runFirstScene("A");
    kitetest::TrackedRef target;
    kite::Scheduler* scheduler = director()->getScheduler();
    kite::EventDispatcher* dispatcher = director()->getEventDispatcher();
    // A one-second interval keeps the timer scheduled when end() runs, so the hook can see whether
    // the purge removed it.
    scheduler->schedule([](float) {}, &target, 1.0f, false, "timer");
    ASSERT_TRUE(dispatcher->isEnabled());

    bool timerAtExit = true;
    bool eventsAtExit = true;
    // Captures the state at the moment of exit, before the scene's own onExit runs.
    a->onExitHook = [&] {
        timerAtExit = scheduler->isScheduled("timer", &target);
        eventsAtExit = dispatcher->isEnabled();
    };
    ASSERT_TRUE(kite::KTDirectorCaller::hasSharedInstance());
    ASSERT_NE(kite::device::RunLoop::main().inputHandler(), nullptr);

    director()->end();
    app.tick();

    EXPECT_FALSE(timerAtExit);
    EXPECT_FALSE(eventsAtExit);
    // The purge skips onExitTransitionDidStart: the scene goes straight to exit, cleanup and
    // destruction.
    EXPECT_EQ(entriesOf(log, "A:"), (std::vector<std::string>{"A:onEnter", "A:onEnterTransitionDidFinish",
                                                               "A:onExit", "A:cleanup", "A:destroyed"}));
    // The GL view ended: the frame driver is gone and the surface view left
    // its run loop.
    EXPECT_FALSE(kite::KTDirectorCaller::hasSharedInstance());
    EXPECT_EQ(kite::device::RunLoop::main().inputHandler(), nullptr);
    EXPECT_EQ(kite::device::RunLoop::main().scheduledLinkCount(), 0u);
    EXPECT_FALSE(kite::Director::hasInstance());
}

TEST_F(DirectorTest, GetInstanceAfterThePurgeBuildsAFreshDirector) {
    runFirstScene("A");
    director()->end();
    app.tick();
    ASSERT_FALSE(kite::Director::hasInstance());

    // After the purge, getInstance builds a new director with no scene, no view, no frames and
    // events off.
    kite::Director* fresh = kite::Director::getInstance();
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
    EXPECT_EQ(fresh->getOpenGLView(), nullptr);
    EXPECT_EQ(fresh->getTotalFrames(), 0u);
    EXPECT_FALSE(fresh->getEventDispatcher()->isEnabled());
}

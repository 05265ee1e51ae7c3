// The director's frame loop driven tick by tick on the virtual clock: which
// ticks draw, what a frame runs and in which order, pause and resume, the
// scheduler's timers and the hand-over from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "DirectorTestSupport.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/Scheduler.h"
#include "platform/KTDirectorCaller.h"
#include "platform/device/Clock.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"
#include "support/TrackedRef.h"

using directortest::DirectorTest;
using directortest::RecordingScene;

namespace {

// One refresh of the virtual clock at 60 Hz. The delta checks below expect each app.tick() to
// advance the clock by this much, and they compare with a tolerance because the value is a float.
constexpr float kRefresh = 1.0f / 60.0f;

// A device clock that follows another but can be made unreadable.
class FlakyClock : public kite::device::Clock {
public:
    // Holds a reference to the base clock, so the base must outlive this object. Here the base is
    // the fixture's own clock, which does.
    explicit FlakyClock(kite::device::VirtualClock& base) : _base(base) {}
    double now() const override { return _base.now(); }
    // While failing is set, only the time-of-day read fails. now() keeps following the base, so
    // the clock never stops moving.
    bool timeOfDay(kite::device::TimeOfDay& out) const override {
        return !failing && _base.timeOfDay(out);
    }
    void waitForNextRefresh() override { _base.waitForNextRefresh(); }
    bool isVirtual() const override { return true; }

    // Public so a test can flip it between ticks.
    bool failing = false;

private:
    kite::device::VirtualClock& _base;
};

// Counts its per-frame updates.
class Counter : public kite::Ref {
public:
    // Run by the scheduler after scheduleUpdate. It counts the calls and keeps the last delta, so
    // a test can check how many frames ran the scheduler and what time the last one passed.
    void update(float dt) {
        ++updates;
        lastDt = dt;
    }
    int updates = 0;
    float lastDt = 0.0f;
};

// An interval action that remembers the last progress it was given.
class ProgressAction : public kite::ActionInterval {
public:
    // The action is returned autoreleased, so it must be handed to something that keeps it before
    // the pool is cleared at the end of a frame.
    static ProgressAction* create(float duration) {
        ProgressAction* action = new ProgressAction();
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    // Keeps the normalized progress t. It starts at -1 so an action that was never stepped can be
    // told apart.
    void update(float t) override { progress = t; }
    float progress = -1.0f;
};

// Queues one command per draw that notes when the renderer runs it.
class CommandNode : public kite::Node {
public:
    // The order vector is borrowed and must outlive the node. The command's callback captures
    // this, so the node must stay alive until the renderer has run the queued command.
    explicit CommandNode(std::vector<std::string>* order) : _order(order) {
        _command.init(0.0f);
        _command.func = [this] { _order->push_back("command"); };
    }
    // Logs "draw" when the node is drawn and queues the same command object each time. The
    // "command" entry is added only when the renderer later runs its queue, which lets tests see
    // where that happens relative to the director's events. With a null renderer only "draw" is
    // logged.
    void draw(kite::Renderer* renderer, const kite::Mat4&, uint32_t) override {
        _order->push_back("draw");
        if (renderer) renderer->addCommand(&_command);
    }

private:
    std::vector<std::string>* _order;
    kite::CustomCommand _command;
};

} // namespace

// ---------------------------------------------------------------------------
// Which ticks draw

TEST_F(DirectorTest, FirstTickAfterRunWithSceneDrawsNothingAndTheSceneEntersOnTheNext) {
    RecordingScene* scene = RecordingScene::create("A", &log);
    const uint64_t presentedBefore = app.surface().presentedFrames();
    // runWithScene does not make the scene current at once; getRunningScene stays null until a
    // frame swaps the scene in.
    director()->runWithScene(scene);
    EXPECT_EQ(director()->getRunningScene(), nullptr);

    // The first tick measures no elapsed time, so nothing is counted or presented, the scene is
    // not entered and nothing is logged.
    app.tick();
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    EXPECT_EQ(app.surface().presentedFrames(), presentedBefore);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_TRUE(log.empty());

    // The second tick measures one refresh and draws frame 1. Entering the scene calls onEnter and
    // then onEnterTransitionDidFinish.
    app.tick();
    EXPECT_EQ(director()->getTotalFrames(), 1u);
    EXPECT_EQ(app.surface().presentedFrames(), presentedBefore + 1);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"A:onEnter", "A:onEnterTransitionDidFinish"}));
    EXPECT_NEAR(director()->getDeltaTime(), kRefresh, 1e-5);
}

TEST_F(DirectorTest, TickWithoutMeasurableTimeDrawsNothingButClearsThePool) {
    runFirstScene();
    const unsigned frames = director()->getTotalFrames();
    const uint64_t presented = app.surface().presentedFrames();

    std::vector<int> destroyed;
    (new kitetest::TrackedRef(7, &destroyed))->autorelease();
    // Calling mainLoop directly without advancing the clock measures zero time, so no frame is
    // drawn or presented. The pool is still cleared, as the destroyed id 7 shows.
    director()->mainLoop(); // the clock did not move

    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_EQ(app.surface().presentedFrames(), presented);
    EXPECT_EQ(destroyed, std::vector<int>{7});
}

TEST_F(DirectorTest, ClockGoingBackwardsSkipsOneFrame) {
    runFirstScene();
    const unsigned frames = director()->getTotalFrames();

    // Moving the clock back one second makes the measured time negative. The director reports a
    // delta of 0 and skips the frame. The following tick measures one refresh from the earlier
    // time.
    app.clock().advance(-1.0);
    app.tick();
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_EQ(director()->getDeltaTime(), 0.0f);

    app.tick();
    EXPECT_EQ(director()->getTotalFrames(), frames + 1);
    EXPECT_NEAR(director()->getDeltaTime(), kRefresh, 1e-5);
}

TEST_F(DirectorTest, UnreadableClockSkipsFramesAndKeepsTheLastFrameTime) {
    runFirstScene();
    const unsigned frames = director()->getTotalFrames();

    FlakyClock flaky(app.clock());
    // ScopedClock installs flaky as the device clock for the rest of the test. flaky is declared
    // first, so it is destroyed after install.
    kite::device::ScopedClock install(flaky);
    flaky.failing = true;
    // Three ticks with an unreadable time of day draw nothing.
    app.tick(3);
    EXPECT_EQ(director()->getTotalFrames(), frames);

    // The next readable frame measures from the last frame that was drawn.
    flaky.failing = false;
    app.tick();
    EXPECT_EQ(director()->getTotalFrames(), frames + 1);
    // The failed reads do not move the last-frame time. Three failed ticks plus this one make four
    // refreshes since the last drawn frame, so the delta is 4 * kRefresh.
    EXPECT_NEAR(director()->getDeltaTime(), 4 * kRefresh, 1e-5);
}

TEST_F(DirectorTest, StoppedAnimationDrawsNothingAndLeavesThePoolUntilStarted) {
    runFirstScene();
    // stopAnimation and startAnimation belong to DisplayLinkDirector, hence the cast from the
    // fixture's director.
    auto* director = static_cast<kite::DisplayLinkDirector*>(this->director());
    const unsigned frames = director->getTotalFrames();

    director->stopAnimation();
    std::vector<int> destroyed;
    (new kitetest::TrackedRef(1, &destroyed))->autorelease();
    // While stopped, ticks neither draw nor clear the pool, so the TrackedRef survives.
    app.tick(3);
    EXPECT_EQ(director->getTotalFrames(), frames);
    EXPECT_TRUE(destroyed.empty());

    director->startAnimation();
    // Restarting resets the frame time, so this tick measures zero. It clears the pool but draws
    // nothing; only the next tick draws.
    app.tick(); // measures 0, but the pool is cleared
    EXPECT_EQ(director->getTotalFrames(), frames);
    EXPECT_EQ(destroyed, std::vector<int>{1});
    app.tick();
    EXPECT_EQ(director->getTotalFrames(), frames + 1);
}

TEST(DirectorWithoutApplication, StartAnimationOnlyLogs) {
    kitetest::HeadlessOptions options;
    options.withApplication = false;
    // Uses its own HeadlessApp without the application object instead of the fixture. The ASSERT
    // ends the test with app.error() if setup failed.
    kitetest::HeadlessApp app(options);
    ASSERT_TRUE(app.ok()) << app.error();

    auto* director = static_cast<kite::DisplayLinkDirector*>(app.director());
    director->stopAnimation();
    kitetest::LogCapture capture;
    // With no application object, startAnimation only logs. The director is marked invalid and no
    // shared KTDirectorCaller is created.
    director->startAnimation();
    EXPECT_TRUE(capture.contains("without an application object"));
    EXPECT_TRUE(director->isInvalid());
    EXPECT_FALSE(kite::KTDirectorCaller::hasSharedInstance());
}

// ---------------------------------------------------------------------------
// What one frame runs

TEST_F(DirectorTest, FrameSendsItsEventsInOrderAndPushesOneModelViewMatrix) {
    runFirstScene();
    kite::EventDispatcher* dispatcher = director()->getEventDispatcher();
    std::vector<std::string> events;
    std::vector<size_t> depths;
    for (const char* name : {kite::Director::EVENT_AFTER_UPDATE, kite::Director::EVENT_AFTER_VISIT,
                             kite::Director::EVENT_AFTER_DRAW}) {
        // name is captured by value because each loop variable ends with its iteration. events,
        // depths and the fixture are captured by reference and outlive the tick. Each event must
        // carry the director as its user data.
        dispatcher->addCustomEventListener(name, [&, name](kite::EventCustom* event) {
            events.push_back(name);
            depths.push_back(director()->getMatrixStackDepth(kite::MatrixStackType::MODELVIEW));
            EXPECT_EQ(event->getUserData(), director());
        });
    }

    app.tick();
    EXPECT_EQ(events, (std::vector<std::string>{"director_after_update", "director_after_visit",
                                                "director_after_draw"}));
    // After the update the frame has not pushed yet; during visit and draw it has.
    EXPECT_EQ(depths, (std::vector<size_t>{1, 2, 2}));
    EXPECT_EQ(director()->getMatrixStackDepth(kite::MatrixStackType::MODELVIEW), 1u);
}

TEST_F(DirectorTest, CommandsQueuedByTheSceneAreDrawnInTheSameFrame) {
    RecordingScene* scene = runFirstScene();
    ASSERT_NE(director()->getRenderer(), nullptr);
    EXPECT_TRUE(director()->getRenderer()->isGLViewReady());
    std::vector<std::string> order;
    // new gives a reference count of 1, addChild takes another, and release drops the test's own,
    // which leaves the scene as the only owner.
    CommandNode* node = new CommandNode(&order);
    node->init();
    scene->addChild(node);
    node->release();
    director()->getEventDispatcher()->addCustomEventListener(
        kite::Director::EVENT_AFTER_VISIT, [&](kite::EventCustom*) { order.push_back("after_visit"); });
    director()->getEventDispatcher()->addCustomEventListener(
        kite::Director::EVENT_AFTER_DRAW, [&](kite::EventCustom*) { order.push_back("after_draw"); });

    app.tick();
    // The node's command is run by the renderer before EVENT_AFTER_VISIT fires, not after the draw
    // event.
    EXPECT_EQ(order, (std::vector<std::string>{"draw", "command", "after_visit", "after_draw"}));
}

TEST_F(DirectorTest, NotificationNodeIsDrawnOverTheSceneEveryFrameWhileSet) {
    RecordingScene* scene = runFirstScene();
    std::vector<std::string> sceneOrder;
    CommandNode* inScene = new CommandNode(&sceneOrder);
    scene->addChild(inScene);
    inScene->release();
    std::vector<std::string> order;
    CommandNode* notification = new CommandNode(&order);
    director()->setNotificationNode(notification);
    // setNotificationNode keeps a reference, so after the test's release the director is the only
    // owner.
    EXPECT_EQ(notification->getReferenceCount(), 2u);  // the director keeps one
    notification->release();
    director()->getEventDispatcher()->addCustomEventListener(
        kite::Director::EVENT_AFTER_VISIT, [&](kite::EventCustom*) { order.push_back("after_visit"); });
    director()->getEventDispatcher()->addCustomEventListener(
        kite::Director::EVENT_AFTER_DRAW, [&](kite::EventCustom*) { order.push_back("after_draw"); });

    app.tick();
    // After the scene's own drawing, and its commands run in the same frame.
    EXPECT_EQ(sceneOrder, (std::vector<std::string>{"draw", "command"}));
    // The notification node is drawn after after_visit and before after_draw, and its command runs
    // within that span.
    EXPECT_EQ(order, (std::vector<std::string>{"after_visit", "draw", "command", "after_draw"}));

    order.clear();
    // That was the last reference, so the node is destroyed and must not be touched again; the
    // order vector outlives it.
    director()->setNotificationNode(nullptr);  // releases the director's reference: gone
    EXPECT_EQ(director()->getNotificationNode(), nullptr);
    app.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"after_visit", "after_draw"}));
}

TEST_F(DirectorTest, ActionManagerStepsActionsOfTheRunningScene) {
    RecordingScene* scene = runFirstScene();
    // The node is autoreleased; addChild keeps it past the pool clear.
    kite::Node* node = kite::Node::create();
    scene->addChild(node);
    ProgressAction* action = ProgressAction::create(10 * kRefresh);
    node->runAction(action);

    // The action lasts 10 refreshes. The first step only starts it, so six ticks give five
    // refreshes of progress: 5 / 10 = 0.5.
    app.tick(6); // the first step only starts the action
    EXPECT_NEAR(action->progress, 0.5f, 1e-3);
}

// ---------------------------------------------------------------------------
// Pause and resume

TEST_F(DirectorTest, PauseDrawsAtFifteenRefreshesWithoutRunningTheScheduler) {
    runFirstScene();
    Counter counter;
    // Priority 0, not paused. counter lives on the stack, which is why it is unscheduled before
    // the test ends.
    director()->getScheduler()->scheduleUpdate(&counter, 0, false);
    int afterUpdates = 0;
    int afterDraws = 0;
    director()->getEventDispatcher()->addCustomEventListener(kite::Director::EVENT_AFTER_UPDATE,
                                                             [&](kite::EventCustom*) { ++afterUpdates; });
    director()->getEventDispatcher()->addCustomEventListener(kite::Director::EVENT_AFTER_DRAW,
                                                             [&](kite::EventCustom*) { ++afterDraws; });

    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 0.25);
    // Pausing sets a 0.25 s interval, which the caller turns into 0.25 * 60 = 15 refreshes.
    EXPECT_EQ(kite::KTDirectorCaller::sharedDirectorCaller()->interval(), 15);

    const unsigned frames = director()->getTotalFrames();
    app.tick(); // the restart measures 0
    // After the zero-time tick, each of these three ticks draws a frame. The scheduler does not
    // run and after_update never fires, but after_draw does.
    app.tick(3);
    EXPECT_EQ(director()->getTotalFrames(), frames + 3);
    EXPECT_EQ(counter.updates, 0);
    EXPECT_EQ(afterUpdates, 0);
    EXPECT_EQ(afterDraws, 3);

    director()->getScheduler()->unscheduleUpdate(&counter);
}

TEST_F(DirectorTest, SecondPauseKeepsTheIntervalFromBeforeTheFirst) {
    runFirstScene();
    director()->setAnimationInterval(1.0 / 30);
    director()->pause();
    // The second pause must not save 0.25 over the interval saved by the first.
    director()->pause();
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 0.25);

    director()->resume();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30);
    // Resume restores 1/30 s, which the caller turns into 2 refreshes (1/30 divided by 1/60).
    EXPECT_EQ(kite::KTDirectorCaller::sharedDirectorCaller()->interval(), 2);
}

TEST_F(DirectorTest, ResumeSkipsOneFrameAndRestartsTheScheduler) {
    runFirstScene();
    Counter counter;
    director()->getScheduler()->scheduleUpdate(&counter, 0, false);
    director()->pause();
    app.tick(5);
    ASSERT_EQ(counter.updates, 0);

    director()->resume();
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(kite::KTDirectorCaller::sharedDirectorCaller()->interval(), 1);
    const unsigned frames = director()->getTotalFrames();
    // The first tick after resume draws nothing and runs no update.
    app.tick();
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_EQ(counter.updates, 0);
    app.tick();
    // The next tick runs the scheduler with a delta of one refresh.
    EXPECT_EQ(counter.updates, 1);
    // Only one refresh counts, not the time spent paused.
    EXPECT_NEAR(counter.lastDt, kRefresh, 1e-5);

    director()->getScheduler()->unscheduleUpdate(&counter);
}

TEST_F(DirectorTest, ResumeWithoutPauseChangesNothing) {
    runFirstScene();
    const unsigned frames = director()->getTotalFrames();
    director()->resume();
    app.tick();
    // Without a prior pause, resume neither skips a frame nor changes the interval.
    EXPECT_EQ(director()->getTotalFrames(), frames + 1); // no frame skipped
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
}

// ---------------------------------------------------------------------------
// Timers and threads through the director

TEST_F(DirectorTest, TimerFiresAfterItsDelayThenEveryIntervalRepeatPlusOneTimes) {
    runFirstScene();
    kitetest::TrackedRef target;
    std::vector<int> firedAtTick;
    std::vector<float> elapsed;
    // tick is read by reference in the callback, so each firing records the loop index it happened
    // on.
    int tick = 0;
    // Delay 0.21 s, then every 0.09 s, repeated twice: three firings. The
    // first frame only starts the timer.
    director()->getScheduler()->schedule(
        [&](float dt) {
            firedAtTick.push_back(tick);
            elapsed.push_back(dt);
        },
        &target, 0.09f, 2, 0.21f, false, "timer");
    for (tick = 1; tick <= 60; ++tick) {
        app.tick();
    }
    // The timer starts on tick 1 and counts from tick 2. Twelve refreshes are 0.2 s, short of 0.21
    // s, and thirteen are about 0.217 s, so it first fires on tick 14.
    EXPECT_EQ(firedAtTick, (std::vector<int>{14, 20, 26}));
    ASSERT_EQ(elapsed.size(), 3u);
    // The delay's overshoot counts towards the first interval; an interval's
    // does not count towards the next.
    EXPECT_NEAR(elapsed[0], 13 * kRefresh, 1e-4);
    // The 0.0067 s overshoot plus six refreshes gives about 0.107 s, reaching 0.09 s on tick 20.
    EXPECT_NEAR(elapsed[1], 13 * kRefresh - 0.21f + 6 * kRefresh, 1e-4);
    // No overshoot is carried, so the third firing comes exactly six refreshes later, on tick 26.
    EXPECT_NEAR(elapsed[2], 6 * kRefresh, 1e-4);
    // After repeat + 1 firings the timer removes itself.
    EXPECT_FALSE(director()->getScheduler()->isScheduled("timer", &target));
}

TEST_F(DirectorTest, FunctionHandedFromAnotherThreadRunsOnTheMainThreadInTheNextFrame) {
    runFirstScene();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    kite::Scheduler* scheduler = director()->getScheduler();

    std::thread worker([&] {
        // Called from the worker thread, this only queues the function. join makes sure the
        // queueing is done before the check, and the function has not run yet.
        scheduler->performFunctionInKiteThread([&] {
            ranOn = std::this_thread::get_id();
            ++runs;
        });
    });
    worker.join();
    EXPECT_EQ(runs.load(), 0);

    // The next frame runs the queued function on the main thread exactly once.
    app.tick();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(ranOn, mainThread);
    app.tick();
    // The queue was emptied, so a later tick does not run the function again.
    EXPECT_EQ(runs.load(), 1);
}

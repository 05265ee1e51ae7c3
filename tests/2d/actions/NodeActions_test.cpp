// Actions driven through a node: runAction, pausing with the node's running
// state, counting, lookups by tag and stopping, including RepeatForever.
#include <gtest/gtest.h>

#include "2d/ActionInterval.h"
#include "ManagerFixture.h"
#include "base/Scheduler.h"

using kite::Node;
using kite::RepeatForever;
using kitetest::drainPool;
using kitetest::Journal;
using kitetest::ManagerTest;
using kitetest::ProbeAction;

using NodeActions = ManagerTest;

TEST_F(NodeActions, ActionsOfANodeThatIsNotRunningWaitForItsEnter) {
    Node* node = keptNode();
    ASSERT_FALSE(node->isRunning());
    auto* action = ProbeAction::create(1.0f, "a", &journal);
    // runAction returns its argument, and the action counts at once. A node that has not entered
    // is not stepped.
    EXPECT_EQ(node->runAction(action), action);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    EXPECT_EQ(frame(0.5f), (Journal{}));

    // onEnter lets stepping begin; the first step is the first tick, so update sees 0.
    node->onEnter();
    EXPECT_EQ(frame(0.5f), (Journal{"a"}));
    EXPECT_EQ(action->updates, (std::vector<float>{0.0f}));

    // onExit stops stepping but keeps the action on the node.
    node->onExit();
    EXPECT_EQ(frame(0.5f), (Journal{}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
}

TEST_F(NodeActions, RunningNodeStepsNewActionsAtOnce) {
    Node* node = keptNode();
    node->onEnter();
    node->runAction(ProbeAction::create(1.0f, "a", &journal));
    EXPECT_EQ(frame(0.5f), (Journal{"a"}));
    node->onExit();
}

TEST_F(NodeActions, CountDropsToZeroInTheFrameTheLastActionEnds) {
    Node* node = keptNode();
    node->onEnter();
    node->runAction(ProbeAction::create(0.25f, "a", &journal));
    drainPool();

    // With a duration of 0.25, the first frame is the first tick and the second reaches 0.1. The
    // third adds 0.2, giving 0.3, which is past the end.
    frame(0.1f);  // first tick
    frame(0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    EXPECT_EQ(frame(0.2f), (Journal{"a", "a.stop", "~a"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->onExit();
}

TEST_F(NodeActions, RepeatForeverKeepsRunningUntilStopped) {
    Node* node = keptNode();
    node->onEnter();
    auto* inner = ProbeAction::create(0.25f, "inner", &journal);
    // RepeatForever holds inner. Over twenty frames of 0.1, inner, lasting 0.25, is restarted
    // again and again, while the node keeps one running action.
    auto* repeat = RepeatForever::create(inner);
    repeat->setTag(3);
    node->runAction(repeat);
    drainPool();

    for (int i = 0; i < 20; ++i) frame(0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    // Twenty frames give 2.0 seconds of deltas; the test asks for at least eight starts of inner.
    EXPECT_GE(inner->starts, 8);
    EXPECT_EQ(node->getActionByTag(3), repeat);

    journal.clear();
    node->stopAllActions();
    EXPECT_EQ(journal, (Journal{"~inner"}));  // released with the RepeatForever, not stopped
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    node->onExit();
}

TEST_F(NodeActions, CleanupRemovesTheNodesActionsWithoutStoppingThem) {
    Node* node = keptNode();
    node->runAction(ProbeAction::create(1.0f, "a", &journal));
    drainPool();
    journal.clear();
    // cleanup releases the action without calling its stop.
    node->cleanup();
    EXPECT_EQ(journal, (Journal{"~a"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(NodeActions, PauseAndResumeReachTheManager) {
    Node* node = keptNode();
    node->onEnter();
    node->runAction(ProbeAction::create(1.0f, "a", &journal));
    // The pause reaches the manager, so the running node's action is not stepped until resume.
    node->pause();
    EXPECT_EQ(frame(0.1f), (Journal{}));
    node->resume();
    EXPECT_EQ(frame(0.1f), (Journal{"a"}));
    node->onExit();
}

namespace {
// A node journaling its per-frame update.
class UpdatingNode : public Node {
public:
    explicit UpdatingNode(Journal* journal) : _journal(journal) {}
    void update(float) override { _journal->push_back("node.update"); }

private:
    Journal* _journal;
};
} // namespace

TEST(DirectorActions, TheDirectorsSchedulerStepsActionsBeforeAnyOtherPerFrameUpdate) {
    Journal journal;
    auto* node = new UpdatingNode(&journal);  // the director's managers
    node->onEnter();
    // Priority -1000 asks for the node's update early, yet the journal below still shows the
    // action stepped first.
    node->scheduleUpdateWithPriority(-1000);
    node->runAction(ProbeAction::create(1.0f, "a", &journal));

    // One scheduler update steps the action and then calls the node's update.
    node->getScheduler()->update(0.1f);
    EXPECT_EQ(journal, (Journal{"a", "node.update"}));

    node->onExit();
    // cleanup removes the action from the director's manager before the release destroys the node.
    node->cleanup();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->release();
    drainPool();
}

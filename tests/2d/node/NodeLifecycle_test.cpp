// Entering and leaving the running tree: call order, the running and
// transition flags, paused updates until entry, and changes to the tree made
// from inside the callbacks.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "NodeProbe.h"
#include "base/Scheduler.h"

using kite::Node;
using kitetest::entries;
using kitetest::NodeTest;
using kitetest::ProbeNode;

using Labels = std::vector<std::string>;

// The tree is root{a{a1}, b}; the expected orders are depth-first and pre-order.
TEST_F(NodeTest, EnterReachesChildrenBeforeTheParentRuns) {
    ProbeNode* root = probe("root");
    ProbeNode* a = probe("a");
    ProbeNode* b = probe("b");
    ProbeNode* a1 = probe("a1");
    root->addChild(a);
    root->addChild(b);
    a->addChild(a1);

    bool rootRunningWhenChildEntered = true;
    // The hook reads root's flag while a1 is entering: root's base onEnter walks its children
    // before marking root itself running.
    a1->onEnterHook = [&] { rootRunningWhenChildEntered = root->isRunning(); };
    root->onEnter();
    EXPECT_EQ(entries(journal, "enter"), (Labels{"root", "a", "a1", "b"}));
    EXPECT_FALSE(rootRunningWhenChildEntered) << "children enter before the parent resumes";
    for (Node* n : {static_cast<Node*>(root), static_cast<Node*>(a), static_cast<Node*>(b),
                    static_cast<Node*>(a1)}) {
        EXPECT_TRUE(n->isRunning());
    }

    root->onEnterTransitionDidFinish();
    EXPECT_EQ(entries(journal, "finish"), (Labels{"root", "a", "a1", "b"}));

    bool rootRunningWhenChildExited = true;
    // ProbeNode runs this hook after a1's base exit; root is already not running by then, so
    // root's base onExit clears its flag before walking its children.
    a1->onExitHook = [&] { rootRunningWhenChildExited = root->isRunning(); };
    root->onExitTransitionDidStart();
    root->onExit();
    EXPECT_EQ(entries(journal, "exitstart"), (Labels{"root", "a", "a1", "b"}));
    EXPECT_EQ(entries(journal, "exit"), (Labels{"root", "a", "a1", "b"}));
    EXPECT_FALSE(rootRunningWhenChildExited) << "the parent pauses before its children exit";
    EXPECT_FALSE(a1->isRunning());

    root->cleanup();
    EXPECT_EQ(entries(journal, "cleanup"), (Labels{"root", "a", "a1", "b"}));
}

TEST_F(NodeTest, AddingToARunningParentEntersTheChild) {
    ProbeNode* root = probe("root");
    // The parent is running but its transition has not finished, so children added now get onEnter
    // only.
    root->onEnter();

    // Transition not finished: the child enters without the finish call.
    ProbeNode* early = probe("early");
    root->addChild(early);
    EXPECT_TRUE(early->isRunning());
    EXPECT_EQ(entries(journal, "enter"), (Labels{"root", "early"}));
    EXPECT_TRUE(entries(journal, "finish").empty());

    root->onEnterTransitionDidFinish();
    journal.clear();
    ProbeNode* late = probe("late");
    root->addChild(late);
    EXPECT_TRUE(late->isRunning());
    // After the transition has finished, a new child gets both onEnter and
    // onEnterTransitionDidFinish, in that order.
    EXPECT_EQ(journal, (Labels{"enter late", "finish late"}));

    // Removing from a running parent exits first, then cleans up.
    journal.clear();
    root->removeChild(late, true);
    EXPECT_EQ(journal, (Labels{"exitstart late", "exit late", "cleanup late"}));
    EXPECT_FALSE(late->isRunning());

    // A new onEnter starts a new transition.
    root->onExit();
    root->onEnter();
    journal.clear();
    root->addChild(probe("again"));
    EXPECT_EQ(journal, (Labels{"enter again"}));
    root->onExit();
}

TEST_F(NodeTest, UpdatesAndTimersWaitForEnterAndPauseOnExit) {
    ProbeNode* node = probe("n");
    kite::Scheduler* scheduler = node->getScheduler();
    // Scheduled while the node is not running, so the scheduler holds the update paused until
    // onEnter.
    node->scheduleUpdate();
    scheduler->update(0.1f);
    EXPECT_TRUE(node->updates.empty()) << "scheduled before entering: paused";

    node->onEnter();
    scheduler->update(0.1f);
    scheduler->update(0.2f);
    ASSERT_EQ(node->updates.size(), 2u);
    // The update receives the delta passed to the scheduler for that frame.
    EXPECT_FLOAT_EQ(node->updates[1], 0.2f);

    node->onExit();
    // After onExit the update is only paused, not dropped: the frame passes without a call.
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates.size(), 2u) << "exited: paused again";

    node->onEnter();
    // After unscheduling, the node is running again yet gets no update.
    node->unscheduleUpdate();
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates.size(), 2u);
    node->onExit();
}

TEST_F(NodeTest, UpdatePrioritiesOrderTheFrame) {
    ProbeNode* late = probe("late");
    ProbeNode* early = probe("early");
    late->onEnter();
    early->onEnter();
    // The lower priority value runs first, whatever the order of scheduling.
    late->scheduleUpdateWithPriority(5);
    early->scheduleUpdateWithPriority(-5);
    late->getScheduler()->update(0.1f);
    EXPECT_EQ(entries(journal, "update"), (Labels{"early", "late"}));
    // Exit and cleanup take both nodes out of the shared scheduler before TearDown drains the
    // pool.
    late->onExit();
    early->onExit();
    late->cleanup();
    early->cleanup();
}

TEST_F(NodeTest, CleanupUnschedulesEverythingRecursively) {
    ProbeNode* root = probe("root");
    ProbeNode* child = probe("child");
    root->addChild(child);
    root->onEnter();
    child->scheduleUpdate();
    int ticks = 0;
    // A keyed timer on the child; the isScheduled check below looks it up by the same key and
    // target.
    child->getScheduler()->schedule([&](float) { ++ticks; }, child, 0.0f, false, "tick");
    child->getScheduler()->update(0.1f);
    ASSERT_EQ(child->updates.size(), 1u);

    root->onExit();
    root->cleanup();
    // Entering again would resume anything merely paused, so no new ticks shows that cleanup
    // removed both the update and the timer.
    root->onEnter();  // running again, but nothing is scheduled any more
    child->getScheduler()->update(0.1f);
    child->getScheduler()->update(0.1f);
    EXPECT_EQ(child->updates.size(), 1u);
    EXPECT_FALSE(child->getScheduler()->isScheduled("tick", child));
    root->onExit();
}

TEST_F(NodeTest, EnterWalkToleratesSiblingsRemovedOrAddedMeanwhile) {
    ProbeNode* root = probe("root");
    ProbeNode* a = probe("a");
    ProbeNode* b = probe("b");
    ProbeNode* c = probe("c");
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);

    // a's entry removes b and adds d: b must not enter (it left), d must
    // (otherwise it would sit idle under a running parent).
    ProbeNode* d = probe("d");
    // The hook runs before a's base onEnter while root is still walking its children and is not
    // yet running; d is added during that walk and must be entered by it, after c.
    a->onEnterHook = [&] {
        root->removeChild(b);
        root->addChild(d);
    };
    root->onEnter();
    EXPECT_EQ(entries(journal, "enter"), (Labels{"root", "a", "c", "d"}));
    EXPECT_FALSE(b->isRunning());
    EXPECT_TRUE(d->isRunning());
    EXPECT_TRUE(c->isRunning());
    root->onExit();
    EXPECT_FALSE(d->isRunning());
}

namespace {

// Leaves its parent again as soon as it has entered.
class Leaver : public ProbeNode {
public:
    using ProbeNode::ProbeNode;
    // Runs the full base entry first, then leaves; removeFromParent then sends the exit-start,
    // exit and cleanup calls.
    void onEnter() override {
        ProbeNode::onEnter();
        removeFromParent();
    }
};

} // namespace

TEST_F(NodeTest, ChildLeavingFromItsOwnEnterIsNotToldTheTransitionFinished) {
    ProbeNode* root = probe("root");
    // The extra reference keeps root alive through the pool drain, which empties the pool before
    // the journal is compared.
    root->retain();
    root->onEnter();
    root->onEnterTransitionDidFinish();
    kitetest::drainPool();

    auto* leaver = new Leaver("leaver", &journal);
    root->addChild(leaver);
    // root's transition has finished, so addChild would normally finish the child's transition;
    // the child left during its own entry, so that call is skipped.
    EXPECT_EQ(root->getChildrenCount(), 0);
    EXPECT_FALSE(leaver->isRunning());
    EXPECT_EQ(journal, (Labels{"enter root", "finish root", "enter leaver", "exitstart leaver", "exit leaver",
                               "cleanup leaver"}))
        << "no transition call for a child that already left";
    leaver->release();
    root->onExit();
    root->release();
}

TEST_F(NodeTest, ExitWalkExitsAChildThatASiblingRemoved) {
    ProbeNode* root = probe("root");
    ProbeNode* a = probe("a");
    ProbeNode* b = probe("b");
    root->addChild(a);
    root->addChild(b);
    root->onEnter();
    // The extra reference keeps b alive after the hook removes it without cleanup, so its flag can
    // still be checked.
    b->retain();
    // The hook fires after a's base exit, in the middle of root's walk; b is taken out before the
    // walk reaches it, yet the walk still exits it.
    a->onExitHook = [&] { root->removeChild(b, false); };
    root->onExit();
    EXPECT_FALSE(b->isRunning()) << "b must not be left running after it was taken out mid-walk";
    EXPECT_EQ(entries(journal, "exit"), (Labels{"root", "a", "b"}));
    b->release();
}

TEST_F(NodeTest, ReplacingTheSchedulerDropsTheOldRegistrations) {
    ProbeNode* node = probe("n");
    node->onEnter();
    node->scheduleUpdate();
    kite::Scheduler* old = node->getScheduler();
    // A new Scheduler starts with one reference; setScheduler takes another.
    auto* fresh = new kite::Scheduler();
    node->setScheduler(fresh);
    fresh->release();  // the node holds it now
    // Only the old scheduler ticks here: the switch dropped the node's update registration from
    // it.
    old->update(0.1f);
    EXPECT_TRUE(node->updates.empty()) << "the old scheduler forgot the node";

    // The update must be scheduled again, this time on the fresh scheduler, which then delivers
    // its own delta.
    node->scheduleUpdate();
    node->getScheduler()->update(0.2f);
    ASSERT_EQ(node->updates.size(), 1u);
    EXPECT_FLOAT_EQ(node->updates[0], 0.2f);
    node->onExit();
}

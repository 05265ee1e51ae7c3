// Components through their node: addComponent / removeComponent, updates that
// run only with the node's scheduled per-frame update, and the node's death.
#include <gtest/gtest.h>

#include <algorithm>

#include "2d/Node.h"
#include "ComponentProbe.h"
#include "base/Scheduler.h"
#include "support/DrainPool.h"

using kite::Node;
using kitetest::drainPool;
using kitetest::Journal;
using kitetest::ProbeComponent;

namespace {

class NodeComponents : public ::testing::Test {
protected:
    // The retain balances the autorelease from create, so the node survives drainPool until
    // TearDown. The onEnter here is matched by the onExit there.
    void SetUp() override {
        scheduler = new kite::Scheduler();
        node = Node::create();
        node->retain();
        node->setScheduler(scheduler);
        node->onEnter();
    }
    // The null check covers the test that exits and releases the node itself and then clears the
    // pointer.
    void TearDown() override {
        if (node) {
            node->onExit();
            node->release();
        }
        drainPool();
        scheduler->release();
    }

    ProbeComponent* make(const std::string& name) { return ProbeComponent::create(name, &journal); }

    kite::Scheduler* scheduler = nullptr;
    Node* node = nullptr;
    Journal journal;
};

} // namespace

TEST_F(NodeComponents, ComponentsAreUpdatedOnlyWhileTheNodesUpdateIsScheduled) {
    auto* c = make("c");
    EXPECT_TRUE(node->addComponent(c));
    scheduler->update(0.1f);
    EXPECT_TRUE(c->updates.empty());  // adding does not schedule anything

    // Once the node's per-frame update is scheduled, each scheduler step passes its delta on to
    // the component, giving 0.2 and then 0.3.
    node->scheduleUpdate();
    scheduler->update(0.2f);
    scheduler->update(0.3f);
    EXPECT_EQ(c->updates, (std::vector<float>{0.2f, 0.3f}));
}

TEST_F(NodeComponents, RemovalsWithoutAContainerAreFalse) {
    auto* c = make("c");
    // The node has never had a component, so both removals return false and removeAllComponents
    // does nothing.
    EXPECT_FALSE(node->removeComponent("c"));
    EXPECT_FALSE(node->removeComponent(c));
    node->removeAllComponents();  // nothing to do
}

TEST_F(NodeComponents, AddAndRemoveGoThroughTheNodesContainer) {
    auto* a = make("a");
    EXPECT_TRUE(node->addComponent(a));
    // The node applies the container's rule: a second "a" is refused, and the accepted one has the
    // node as owner.
    EXPECT_FALSE(node->addComponent(make("a")));
    EXPECT_EQ(a->getOwner(), node);

    EXPECT_TRUE(node->removeComponent("a"));
    EXPECT_EQ(a->getOwner(), nullptr);
    // After removal by name, removal by that same object is also false, since it is no longer
    // held.
    EXPECT_FALSE(node->removeComponent("a"));
    EXPECT_FALSE(node->removeComponent(a));

    auto* b = make("b");
    node->addComponent(b);
    EXPECT_TRUE(node->removeComponent(b));
}

TEST_F(NodeComponents, RemovingAllComponentsAlsoDropsTheNodesOwnUpdate) {
    node->scheduleUpdate();
    auto* c = make("c");
    node->addComponent(c);
    // Besides clearing owners, this unschedules the node's update, so the component added later
    // gets nothing from the next step.
    node->removeAllComponents();
    EXPECT_EQ(c->getOwner(), nullptr);

    auto* later = make("later");
    node->addComponent(later);
    scheduler->update(0.1f);
    EXPECT_TRUE(later->updates.empty());  // the node's update was unscheduled
}

TEST_F(NodeComponents, ADyingNodeDetachesItsComponentsWithTheirHooks) {
    auto* kept = make("kept");
    kept->retain();
    node->addComponent(kept);
    node->addComponent(make("other"));
    drainPool();
    journal.clear();

    // Exit followed by the last release destroys the node. Its components get exit and remove
    // hooks, "other" dies with it, and kept, retained by the test, survives with no owner.
    node->onExit();
    node->release();
    node = nullptr;
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (Journal{"kept.exit(owned)", "kept.remove(owned)", "other.exit(owned)",
                                "other.remove(owned)", "~other"}));
    EXPECT_EQ(kept->getOwner(), nullptr);
    kept->release();
}

TEST_F(NodeComponents, AComponentMayTakeItsOwnerOutOfTheTreeDuringItsUpdate) {
    Node* parent = Node::create();
    parent->retain();
    parent->setScheduler(scheduler);
    parent->onEnter();
    Node* child = Node::create();
    child->setScheduler(scheduler);
    parent->addChild(child);  // the parent holds the only reference from now on
    // Draining leaves the child held by the parent alone, so removing it from the parent drops its
    // last reference.
    drainPool();

    auto* c = make("c");
    auto* after = make("after");
    bool ownerAliveAfterRemoval = false;
    // The callback takes its own owner out of the tree mid-update and then reads it again.
    // Reaching that read with a null parent shows the owner outlived the call.
    c->onUpdate = [&](ProbeComponent* self) {
        Node* owner = self->getOwner();
        owner->removeFromParent();  // cleanup unschedules it; the parent releases it
        ownerAliveAfterRemoval = owner->getParent() == nullptr;
    };
    child->addComponent(c);
    // A second component after the one that removes the owner, so the test can see that both are
    // detached exactly once.
    child->addComponent(after);
    child->scheduleUpdate();

    scheduler->update(0.1f);
    EXPECT_TRUE(ownerAliveAfterRemoval);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    // The owner died when the visit ended, detaching both components.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c.remove(owned)"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "after.remove(owned)"), 1);

    // Balances the parent's onEnter and retain from the start of the test.
    parent->onExit();
    parent->release();
}
